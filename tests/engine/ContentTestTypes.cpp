/*
 * Registers the test types with the reflection registry under the string names that content files
 * use as keys, and defines the event log that CtProbe writes to. A loader that meets a key such as
 * "_count" finds the member through these entries, so renaming a string here breaks the JSON in
 * the tests even though the code still compiles.
 */
#include "ContentTestTypes.h"

namespace content_test {

// The numbers must match the enum. The gap between 1 and 5 makes a mix-up of position and value
// show.
ENGINE_REGISTER_ENUM(CtColour, {{"BLUE", 0}, {"RED", 1}, {"GREEN", 5}});

ENGINE_REGISTER_STRUCT(CtObjective) {
  t.Field("_colour", &CtObjective::_colour);
  t.Field("_count", &CtObjective::_count);
  t.Field("_slots", &CtObjective::_slots);
  t.Field("_marker", &CtObjective::_marker);
}

ENGINE_REGISTER_STRUCT(CtTagged) { t.Field("_label", &CtTagged::_label); }

ENGINE_REGISTER_TYPE(CtAsset) {
  t.Field("_threshold", &CtAsset::_threshold);
  t.Field("_names", &CtAsset::_names);
  t.Field("_next", &CtAsset::_next);
}

// The list is created on first use and returned by reference, so tests can clear it in place.
std::vector<std::string>& CtProbe::Events() {
  static std::vector<std::string> events;
  return events;
}

// Logs the peer's value as it stands at this moment, for example "awake A value=1 peer=B:2", or
// "peer=none" when the reference is empty.
void CtProbe::Awake() {
  const CtProbe* peer = _peer.Get();
  Events().push_back("awake " + GetName() + " value=" + std::to_string(_value) +
                     " peer=" + (peer ? peer->GetName() + ":" + std::to_string(peer->_value) : std::string("none")));
  if (_keep) engine::DontDestroyOnLoad(gameObject());
}

ENGINE_REGISTER_TYPE(CtProbe) {
  t.Field("_peer", &CtProbe::_peer);
  t.Field("_value", &CtProbe::_value);
  t.Field("_keep", &CtProbe::_keep);
}

ENGINE_REGISTER_TYPE(CtEverything) {
  t.Field("_flag", &CtEverything::_flag);
  t.Field("_int32", &CtEverything::_int32);
  t.Field("_int64", &CtEverything::_int64);
  t.Field("_uint64", &CtEverything::_uint64);
  t.Field("_float", &CtEverything::_float);
  t.Field("_double", &CtEverything::_double);
  t.Field("_text", &CtEverything::_text);
  t.Field("_colour", &CtEverything::_colour);
  t.Field("_v2", &CtEverything::_v2);
  t.Field("_v3", &CtEverything::_v3);
  t.Field("_v4", &CtEverything::_v4);
  t.Field("_rotation", &CtEverything::_rotation);
  t.Field("_tint", &CtEverything::_tint);
  t.Field("_objective", &CtEverything::_objective);
  t.Field("_objectives", &CtEverything::_objectives);
  t.Field("_weights", &CtEverything::_weights);
  t.Field("_other", &CtEverything::_other);
  t.Field("_probe", &CtEverything::_probe);
  t.Field("_anchor", &CtEverything::_anchor);
  t.Field("_asset", &CtEverything::_asset);
  t.Field("_template", &CtEverything::_template);
  t.Field("_note", &CtEverything::_note);
  t.Field("_targets", &CtEverything::_targets);
  t.Field("_speed", &CtEverything::_speed);
  // Setting this name runs SetSpeed and raises speedSets, while the field entry above names the
  // same storage directly.
  t.Property("_pSpeed", &CtEverything::GetSpeed, &CtEverything::SetSpeed);
  // There is a getter but no setter. The text is computed on each read: "ab" gives "ab!".
  t.Property("_pReadOnlyText", [](const CtEverything& e) { return e._text + "!"; });
}

ENGINE_REGISTER_TYPE(CtBase) {
  t.Field("_shared", &CtBase::_shared);
  t.Field("_hidden", &CtBase::_hidden);
}

ENGINE_REGISTER_TYPE(CtDerived) {
  // This is a separate member that hides the base's one of the same name; an object holds both, 1
  // in the base and 10 here.
  t.Field("_shared", &CtDerived::_shared);
  t.Field("_own", &CtDerived::_own);
}

}  // namespace content_test
