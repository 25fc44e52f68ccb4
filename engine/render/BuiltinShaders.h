#pragma once

namespace engine::BuiltinShaders {

// Registers the engine's own programs (the shader registry does this once).
void RegisterAll();

}  // namespace engine::BuiltinShaders
