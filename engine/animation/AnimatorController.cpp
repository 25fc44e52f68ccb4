/*
 * Turns controller JSON into the data that animators share, and finds states and parameters in it
 * by name. Load maps an asset name to a file, has FromJson parse it and caches the result.
 * FromJson reads the clips before the layers, because states refer to clips by name, and checks
 * transition targets once a layer's states are all known. Bad input does not stop the parse: the
 * problem goes into an error list, the field keeps its default or the entry is dropped, and Load
 * logs the list.
 */
#include "engine/animation/AnimatorController.h"

#include <cmath>
#include <fstream>
#include <map>

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Paths.h"

namespace engine {

const AnimatorState* AnimatorLayer::FindState(std::string_view stateName) const {
  const int i = IndexOf(stateName);
  return i >= 0 ? &states[static_cast<size_t>(i)] : nullptr;
}

// The result is a position in `states`, which the animator uses as its state index. Names must
// match exactly, and of two states with the same name the first is found.
int AnimatorLayer::IndexOf(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

const AnimatorParameter* AnimatorController::FindParameter(std::string_view parameterName) const {
  for (const AnimatorParameter& p : parameters)
    if (p.name == parameterName) return &p;
  return nullptr;
}

namespace {
using json = nlohmann::json;

// Reads optional fields, recording a problem (and keeping the default)
// when one has the wrong type.
class Reader {
 public:
  // Holds references to the object and the error list, so both must outlive the reader. `where` is
  // the path put before each message, as in "layers[0].states[2].speed: expected a number".
  Reader(const json& object, std::string where, std::vector<std::string>& errors)
      : _j(object), _where(std::move(where)), _errors(errors) {}

  // Must be true before `_j[key]` is read, because indexing a const json object with a missing key
  // is undefined. A list entry that is not an object counts as having no fields.
  bool Has(const char* key) const { return _j.is_object() && _j.contains(key); }
  void Problem(const std::string& field, const std::string& what) { _errors.push_back(_where + field + ": " + what); }

  void Text(const char* key, std::string& out) {
    if (!Has(key)) return;
    if (_j[key].is_string())
      out = _j[key].get<std::string>();
    else
      Problem(key, "expected text");
  }
  // Whole numbers pass too. A bad value leaves `out` as it was, so the default the caller put
  // there stands.
  void Number(const char* key, float& out) {
    if (!Has(key)) return;
    if (_j[key].is_number() && std::isfinite(_j[key].get<double>()))
      out = _j[key].get<float>();
    else
      Problem(key, "expected a number");
  }
  void Flag(const char* key, bool& out) {
    if (!Has(key)) return;
    if (_j[key].is_boolean())
      out = _j[key].get<bool>();
    else
      Problem(key, "expected true or false");
  }
  const json* List(const char* key) {
    if (!Has(key)) return nullptr;
    if (_j[key].is_array()) return &_j[key];
    Problem(key, "expected a list");
    return nullptr;
  }
  const std::string& where() const { return _where; }

 private:
  const json& _j;
  std::string _where;
  std::vector<std::string>& _errors;
};

bool ParseParameterType(const std::string& s, AnimatorParameterType& out) {
  static const std::map<std::string, AnimatorParameterType, std::less<>> types = {
      {"Float", AnimatorParameterType::Float},
      {"Int", AnimatorParameterType::Int},
      {"Bool", AnimatorParameterType::Bool},
      {"Trigger", AnimatorParameterType::Trigger}};
  auto it = types.find(s);
  if (it == types.end()) return false;
  out = it->second;
  return true;
}

bool ParseConditionMode(const std::string& s, AnimatorConditionMode& out) {
  static const std::map<std::string, AnimatorConditionMode, std::less<>> modes = {
      {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
      {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
      {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual}};
  auto it = modes.find(s);
  if (it == modes.end()) return false;
  out = it->second;
  return true;
}

// Reads the transitions of one state or a layer's any-state list. A destination only has to be
// present here, since the state it names may come later in the file; FromJson checks it once the
// layer is read.
std::vector<AnimatorTransition> ReadTransitions(const json* list, const std::string& where,
                                                std::vector<std::string>& errors) {
  std::vector<AnimatorTransition> out;
  if (!list) return out;
  for (size_t i = 0; i < list->size(); ++i) {
    Reader r((*list)[i], where + "[" + std::to_string(i) + "].", errors);
    AnimatorTransition t;
    r.Text("to", t.destination);
    if (t.destination.empty()) {
      r.Problem("to", "expected the name of the destination state");
      continue;
    }
    r.Number("duration", t.duration);
    r.Flag("fixedDuration", t.fixedDuration);
    r.Flag("hasExitTime", t.hasExitTime);
    r.Number("exitTime", t.exitTime);
    r.Number("offset", t.offset);
    if (const json* conditions = r.List("conditions")) {
      for (size_t c = 0; c < conditions->size(); ++c) {
        Reader cr((*conditions)[c], r.where() + "conditions[" + std::to_string(c) + "].", errors);
        AnimatorCondition cond;
        // The mode may be left out: a condition with just a parameter holds when that parameter is
        // true.
        std::string mode = "If";
        cr.Text("parameter", cond.parameter);
        cr.Text("mode", mode);
        cr.Number("threshold", cond.threshold);
        if (!ParseConditionMode(mode, cond.mode)) {
          cr.Problem("mode", "expected If, IfNot, Greater, Less, Equals or NotEqual");
          continue;
        }
        t.conditions.push_back(std::move(cond));
      }
    }
    out.push_back(std::move(t));
  }
  return out;
}
}  // namespace

// The result is never null, even for input that is not an object; problems show only in `errors`.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& j, std::vector<std::string>& errors) {
  auto controller = std::make_shared<AnimatorController>();
  if (!j.is_object()) {
    errors.push_back("controller: expected an object");
    return controller;
  }
  Reader root(j, "", errors);
  root.Text("name", controller->name);

  if (const json* params = root.List("parameters")) {
    for (size_t i = 0; i < params->size(); ++i) {
      const json& pj = (*params)[i];
      Reader r(pj, "parameters[" + std::to_string(i) + "].", errors);
      AnimatorParameter p;
      std::string type = "Bool";
      r.Text("name", p.name);
      r.Text("type", type);
      if (p.name.empty() || !ParseParameterType(type, p.type)) {
        r.Problem("type", "expected a name and a type of Float, Int, Bool or Trigger");
        continue;
      }
      // An Int takes 3 but not 3.5, while a Float takes both. A default of the wrong type is
      // reported, and the parameter is kept with its built-in default.
      if (r.Has("default")) {
        const json& d = pj["default"];
        if (p.type == AnimatorParameterType::Float && d.is_number())
          p.defaultFloat = d.get<float>();
        else if (p.type == AnimatorParameterType::Int && d.is_number_integer())
          p.defaultInt = d.get<int>();
        else if ((p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger) && d.is_boolean())
          p.defaultBool = d.get<bool>();
        else
          r.Problem("default", "does not match the parameter's type");
      }
      controller->parameters.push_back(std::move(p));
    }
  }

  // Of two clips with the same name, the later one replaces the earlier.
  std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips;
  if (const json* list = root.List("clips")) {
    for (const json& cj : *list) {
      std::shared_ptr<AnimationClip> clip = AnimationClip::FromJson(cj, errors);
      if (clip->name.empty())
        errors.push_back("clips: a clip without a name cannot be used");
      else
        clips[clip->name] = clip;
    }
  }

  if (const json* layers = root.List("layers")) {
    for (size_t li = 0; li < layers->size(); ++li) {
      Reader lr((*layers)[li], "layers[" + std::to_string(li) + "].", errors);
      AnimatorLayer layer;
      lr.Text("name", layer.name);
      lr.Text("defaultState", layer.defaultState);
      lr.Number("weight", layer.weight);
      if (const json* states = lr.List("states")) {
        for (size_t si = 0; si < states->size(); ++si) {
          const json& sj = (*states)[si];
          Reader sr(sj, lr.where() + "states[" + std::to_string(si) + "].", errors);
          AnimatorState state;
          sr.Text("name", state.name);
          // Entries without a name are dropped, so positions in `states` can differ from those in
          // the messages: if entry 1 has no name, entry 2 of the file becomes index 1.
          if (state.name.empty()) {
            sr.Problem("name", "a state needs a name");
            continue;
          }
          std::string clipName;
          sr.Text("clip", clipName);
          // The controller's own clips come before clip assets of the same name. If neither has
          // it, the state is kept without a clip.
          if (!clipName.empty()) {
            if (auto it = clips.find(clipName); it != clips.end())
              state.clip = it->second;
            else
              state.clip = AnimationClip::Load(clipName);
            if (!state.clip) sr.Problem("clip", "no clip named '" + clipName + "'");
          }
          sr.Number("length", state.length);
          sr.Number("speed", state.speed);
          if (const json* behaviours = sr.List("behaviours")) {
            for (size_t bi = 0; bi < behaviours->size(); ++bi) {
              const json& bj = (*behaviours)[bi];
              Reader br(bj, sr.where() + "behaviours[" + std::to_string(bi) + "].", errors);
              AnimatorStateBehaviourSpec spec;
              // The type name is not looked up here; MakeBehaviour does that when an animator
              // builds its layers from the controller.
              br.Text("type", spec.type);
              if (spec.type.empty()) {
                br.Problem("type", "expected the behaviour's type name");
                continue;
              }
              if (br.Has("fields")) {
                if (bj["fields"].is_object())
                  spec.fields = bj["fields"];
                else
                  br.Problem("fields", "expected an object");
              }
              state.behaviours.push_back(std::move(spec));
            }
          }
          state.transitions = ReadTransitions(sr.List("transitions"), sr.where() + "transitions", errors);
          layer.states.push_back(std::move(state));
        }
      }
      layer.anyStateTransitions =
          ReadTransitions(lr.List("anyStateTransitions"), lr.where() + "anyStateTransitions", errors);
      // Transitions must lead to states of their layer.
      auto check = [&](std::vector<AnimatorTransition>& list, const std::string& from) {
        // Runs after all states of the layer are read, so a transition may lead to a state further
        // down the list. With the others dropped, the animator's index lookup for a destination
        // finds a state.
        std::erase_if(list, [&](const AnimatorTransition& t) {
          if (layer.FindState(t.destination)) return false;
          errors.push_back(lr.where() + from + ": no state named '" + t.destination + "'");
          return true;
        });
      };
      for (AnimatorState& s : layer.states) check(s.transitions, "states '" + s.name + "' transitions");
      check(layer.anyStateTransitions, "anyStateTransitions");
      // The animator takes an empty name to mean the layer's first state, so a wrong default falls
      // back to that one.
      if (!layer.defaultState.empty() && !layer.FindState(layer.defaultState)) {
        errors.push_back(lr.where() + "defaultState: no state named '" + layer.defaultState + "'");
        layer.defaultState.clear();
      }
      controller->layers.push_back(std::move(layer));
    }
  }
  return controller;
}

namespace {
// As a local static the map is made at first use, whatever the order of static setup. The
// std::less<> comparison lets Load search with a string_view without building a string.
std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>& ControllerCache() {
  static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache;
  return cache;
}
}  // namespace

// A refused name or a missing file is not cached, so a file added later is found by the next Load.
std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view name) {
  auto& cache = ControllerCache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  if (!Content::IsSafeName(name)) {
    Log::Error("[AnimatorController] Load: refused asset name '" + std::string(name) + "'");
    return nullptr;
  }
  const std::string file = Paths::ContentPath() + "/assets/" + std::string(name) + ".controller.json";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return nullptr;
  std::vector<std::string> errors;
  std::string error;
  // Read as the content loader reads its files, within its nesting limit.
  const std::optional<json> doc = Content::ReadJson(file, error);
  std::shared_ptr<AnimatorController> controller;
  if (!doc) {
    errors.push_back(error);
  } else {
    controller = FromJson(*doc, errors);
    if (controller->name.empty()) controller->name = std::string(name);
  }
  for (const std::string& e : errors) Log::Error("[AnimatorController] " + file + ": " + e);
  // When the file could not be parsed, null is cached as well: later calls return it without
  // reading the file or logging again until the cache is cleared.
  cache.emplace(std::string(name), controller);
  return controller;
}

// Clearing drops just the cache's share; an animator that holds a controller keeps it alive
// through its own pointer.
ENGINE_STATIC_RESET("engine.AnimatorControllerCache", [] { ControllerCache().clear(); });

}  // namespace engine
