/*
 * Registers the text resource type with reflection, listing no fields.
 */
#include "engine/content/TextAsset.h"

namespace engine {

ENGINE_REGISTER_TYPE(TextAsset) {}

}  // namespace engine
