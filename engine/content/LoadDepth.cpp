#include "engine/content/LoadDepth.h"

namespace engine {

namespace {
// Content loads on the main thread only.
int sLevels = 0;
int sFiles = 0;
}  // namespace

LoadDepth::Level::Level() { ++sLevels; }
LoadDepth::Level::~Level() { --sLevels; }
bool LoadDepth::Level::tooDeep() const { return sLevels > MAX_LEVELS; }

LoadDepth::File::File() { ++sFiles; }
LoadDepth::File::~File() { --sFiles; }
bool LoadDepth::File::tooDeep() const { return sFiles > MAX_FILES; }

}  // namespace engine
