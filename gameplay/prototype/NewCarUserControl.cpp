/*
 * Reads three input axes in each physics step and hands them to the car controller that Awake
 * looked up on the same object. Without one, Awake logs an error and the steps do nothing.
 */
#include "gameplay/prototype/NewCarUserControl.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

ENGINE_REGISTER_TYPE(NewCarUserControl) {}

void NewCarUserControl::Awake() {
  m_Car = GetComponent<NewCarController>();
  if (!m_Car)
    engine::Log::Error(std::string(DEBUG_LOG_PREFIX) + "Awake: no NewCarController on " + gameObject()->GetName() +
                       "; the keys drive nothing");
}

void NewCarUserControl::FixedUpdate() {
  NewCarController* car = m_Car.Get();
  if (!car) return;
  const float h = engine::Input::GetAxis("Horizontal");
  const float v = engine::Input::GetAxis("Vertical");
  const float handbrake = engine::Input::GetAxis("Jump");
  // The vertical axis goes in twice; Move keeps its positive part as throttle and its negative
  // part as brake.
  car->Move(h, v, v, handbrake);
}
