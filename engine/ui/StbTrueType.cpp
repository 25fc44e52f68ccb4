// The font rasteriser and the rectangle packer, compiled once for the
// engine; the UI's font atlases and the debug GUI library both use them.
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
