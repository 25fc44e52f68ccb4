/*
 * Keeps shader sources and state by name and builds a Shader object only when Find asks for one.
 * Registering a name again overwrites its entry and updates the live object in place. The built-in
 * shaders are registered on the first access to the registry, and again on the first access after
 * a static reset.
 */
#include "engine/render/Shader.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ENGINE_REGISTER_TYPE(Shader) {}

// Definitions by name; the Shader objects are made on demand, so they come
// back after the engine's objects have been cleared.
struct ShaderRegistry {
  struct Entry {
    std::string vertex;
    std::string fragment;
    ShaderState state;
    // Empty until the first Find. Find makes a new object from the entry whenever this no longer
    // leads to a live one.
    Ref<Shader> instance;
  };
  std::map<std::string, Entry, std::less<>> entries;
  bool builtinsRegistered = false;

  static ShaderRegistry& Get() {
    static ShaderRegistry registry;
    if (!registry.builtinsRegistered) {
      // Register calls Get as well, so with the flag still false a registration made from
      // RegisterAll would come back here and recurse without end.
      registry.builtinsRegistered = true;
      BuiltinShaders::RegisterAll();
    }
    return registry;
  }

  static Shader* Make(const std::string& name, Entry& e) {
    Shader* s = ObjectTable::Create<Shader>();
    s->SetName(name);
    s->_vertexSource = e.vertex;
    s->_fragmentSource = e.fragment;
    s->_state = e.state;
    e.instance = s;
    return s;
  }
};

ENGINE_STATIC_RESET("Shader", [] {
  ShaderRegistry& r = ShaderRegistry::Get();
  r.entries.clear();
  r.builtinsRegistered = false;
});

Shader::~Shader() { RenderSystem::ReleaseGpuResources(GetInstanceID()); }

Shader* Shader::Find(std::string_view name) {
  ShaderRegistry& r = ShaderRegistry::Get();
  auto it = r.entries.find(name);
  if (it == r.entries.end()) return nullptr;
  if (Shader* s = it->second.instance.Get()) return s;
  return ShaderRegistry::Make(it->first, it->second);
}

void Shader::Register(std::string name, std::string vertexSource, std::string fragmentSource, ShaderState state) {
  ShaderRegistry& r = ShaderRegistry::Get();
  auto& e = r.entries[name];
  e.vertex = std::move(vertexSource);
  e.fragment = std::move(fragmentSource);
  e.state = state;
  if (Shader* old = e.instance.Get()) {
    // Materials keep the object: give it the new program.
    old->_vertexSource = e.vertex;
    old->_fragmentSource = e.fragment;
    old->_state = e.state;
    // New sources get a fresh chance: the old failure is forgotten, and releasing the GPU
    // resources under this id stops a program built from the previous sources from being kept.
    old->_supported = true;
    old->_failure.clear();
    RenderSystem::ReleaseGpuResources(old->GetInstanceID());
  }
}

std::vector<std::string> Shader::RegisteredNames() {
  std::vector<std::string> out;
  for (const auto& [name, entry] : ShaderRegistry::Get().entries) out.push_back(name);
  return out;
}

void Shader::MarkUnsupported(std::string reason) {
  // The first failure is the one kept and logged. Later calls do nothing until Register sets the
  // flag back to true.
  if (!_supported) return;
  _supported = false;
  _failure = std::move(reason);
  Log::Error("[Shader] " + GetName() + " cannot be used: " + _failure);
}

}  // namespace engine
