#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace VeltoEngine {
class JobCounter;
}
class ScreenBase;
class ScreenFlow;

// The two-stage change of a flow from a leaving to an arriving screen. In the
// OUT stage the leaving screen and its layers exit, in the IN stage the
// arriving screen and its layers show; the order is OUT_IN or IN_OUT. The
// first stage waits for the soft completion of its screens (each holds the
// stage until then), the second for their hard completion. Layers both
// screens carry stay shown throughout.
//
// Every stage has a generation number: completions that arrive from a stage
// that was cancelled, reset or replaced are ignored, so a screen still
// exiting for an abandoned transition cannot end a stage of a newer one.
class ScreenTransition {
 public:
  static constexpr const char* LOG_TAG = "[ScreenTransition] ";
  using DCallback = std::function<void()>;

  enum class EOrder { NULL_ = 0, OUT_IN = 1, IN_OUT = 2 };
  enum class EStage { NULL_ = 0, OUT = 1, IN = 2 };

  // `owner` is the flow the transition belongs to (used when the leaving
  // screen no longer names one).
  explicit ScreenTransition(ScreenFlow* owner = nullptr);
  ~ScreenTransition();
  ScreenTransition(const ScreenTransition&) = delete;
  ScreenTransition& operator=(const ScreenTransition&) = delete;

  // From no screen to screenIn (one IN stage).
  void Init(ScreenFlow* screenFlow, ScreenBase* screenIn, DCallback onComplete);
  // From screenOut to screenIn.
  void Init(ScreenBase* screenOut, ScreenBase* screenIn, EOrder order, DCallback onComplete);
  // Changes the arriving screen (and callback) of a transition in its OUT
  // stage; the earlier callback is never called.
  void Modify(ScreenBase* screenIn, DCallback onComplete);
  void Modify(ScreenBase* screenIn);
  void Modify(DCallback onComplete);
  // Abandons a transition in its IN stage; its callback is never called.
  void Cancel();
  void BlockSecondStage();
  void UnblockSecondStage();
  void Reset();

  EOrder _pOrder() const { return _order; }
  EStage _pCurrentStage() const { return _currStage; }
  ScreenBase* _pScreenOut() const;
  ScreenBase* _pScreenIn() const;
  EStage _pFirstStage() const;
  EStage _pSecondStage() const;
  bool _pIsInFirstStage() const { return _currStage != EStage::NULL_ && _currStage == _pFirstStage(); }
  bool _pIsInSecondStage() const { return _currStage != EStage::NULL_ && _currStage == _pSecondStage(); }
  ScreenBase* _pCurrentScreen() const;
  ScreenFlow* _pScreenFlow() const { return _screenFlow; }
  // Running, but every screen it was given has been destroyed: nothing is
  // left to complete it.
  bool _pHasLostItsScreens() const;

 private:
  friend class ScreenBase;

  // Holds the first stage; the returned call releases the hold, and does
  // nothing once the stage it held is over.
  DCallback HoldSecondStage();
  bool IsPersistent(ScreenBase* layer) const;
  void FindPersistentLayers();
  void BeginStage(EStage stage);
  void BeginStageAsFirst(EStage stage, ScreenBase* screen);
  void BeginStageAsSecond(EStage stage, ScreenBase* screen);
  void EndStage(uint64_t generation);
  // A call that ends the stage of this generation, if it is still running.
  DCallback StageEnder(uint64_t generation);

  ScreenFlow* _owner = nullptr;
  ScreenFlow* _screenFlow = nullptr;
  engine::Ref<ScreenBase> _screenOut;
  engine::Ref<ScreenBase> _screenIn;
  EOrder _order = EOrder::NULL_;
  std::vector<engine::Ref<ScreenBase>> _keepLayers;
  DCallback _onComplete;
  EStage _currStage = EStage::NULL_;
  std::shared_ptr<VeltoEngine::JobCounter> _currJobs;
  uint64_t _generation = 0;
  // Callbacks handed to screens hold a weak copy; they do nothing once the
  // transition is gone.
  std::shared_ptr<ScreenTransition*> _self;
};

const char* ScreenTransitionOrderName(ScreenTransition::EOrder order);
const char* ScreenTransitionStageName(ScreenTransition::EStage stage);
