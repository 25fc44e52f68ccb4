#pragma once

// The start-up vocabulary shared by the components that join the start-up
// queue and by the queue itself: a job's state, when a component initialises
// itself, and the interface a component implements to be driven as a job
// through a start-up proxy.

// A start-up job's state.
enum class InitialisationState { WAITING_TO_START = 0, INITIALISING = 1, FINISHED = 2 };

namespace VeltoEngine {

// When a component initialises itself.
enum class EInitializeType {
  AWAKE = 0,        // at its creation
  START = 1,        // at its first frame
  MANUAL = 2,       // only when told
  INIT_FACADE = 3,  // as a start-up job, through InitialisationProxy::ITarget
};

}  // namespace VeltoEngine

// Holds the target interface of the start-up proxy. The proxy component (a
// start-up job of the start-up queue) derives from this, so that
// InitialisationProxy::ITarget names the interface below.
class InitialisationProxyBase {
 public:
  // A component that joins the start-up queue through a proxy. Members in
  // slot order: the state read and write, the start call and the per-frame
  // call that returns the new state.
  class ITarget {
   public:
    virtual ~ITarget() = default;
    virtual InitialisationState _pInitialisationState() const = 0;
    virtual void _pInitialisationState(InitialisationState state) = 0;
    virtual void OnStartInitialising() = 0;
    virtual InitialisationState OnUpdateInitialising() = 0;
  };

 protected:
  ~InitialisationProxyBase() = default;
};
