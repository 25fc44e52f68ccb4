#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/reflect/TypeInfo.h"
#include "shell/requests/BooleanStateRequests.h"
#include "shell/screens/ScreenBase.h"
#include "shell/startup/InitialisationObject.h"


// One entry of the screen loader's list: a screen template, and whether it
// is a candidate for the first screen.
struct ScreenLoaderInfo {
  ENGINE_STRUCT(ScreenLoaderInfo)
  ScreenLoaderInfo() = default;
  explicit ScreenLoaderInfo(ScreenBase* screenTemplate) : screenBase(screenTemplate) {}

  engine::Ref<ScreenBase> screenBase;
  bool immediatelyShowOnLoad = false;
};

// A start-up job that has the screen manager copy a list of screen
// templates, one per frame, as one registration batch, and then shows the
// first entry marked for it on the main flow. Without a screen manager it
// logs that and finishes (the start-up queue must not wait for it forever).
class ScreenLoader : public InitialisationObject {
  ENGINE_TYPE(ScreenLoader, InitialisationObject)

 public:
  static constexpr const char* LOG_TAG = "[ScreenLoader] ";

  bool dontDestroyOnLoad = true;
  std::vector<ScreenLoaderInfo> screensToLoad;

  bool _pIsLoading() const { return _isLoading; }

  void Update() override;

 protected:
  void Awake() override;
  void startInitialising() override;

 private:
  int _currentScreenLoad = 0;
  int _numScreensToLoad = 0;
  bool _isLoading = false;
};

// A start-up job that shows one screen by name on the main flow when its
// turn comes, unless the scene loader has asked these jobs to hold back.
// Without a screen manager it logs that and finishes.
class ScreenFlowInit : public InitialisationObject {
  ENGINE_TYPE(ScreenFlowInit, InitialisationObject)

 public:
  static constexpr const char* LOG_TAG = "[ScreenFlowInit] ";

  // While any requester holds one, every ScreenFlowInit that starts finishes
  // without showing anything (one request per requester).
  static void DisableAll(VeltoEngine::BooleanStateRequests::Source requester);
  static void ReenableAll(VeltoEngine::BooleanStateRequests::Source requester);
  static bool _pIsDisableAll();

  std::string _screenName;
  bool _doClearHistory = false;

 protected:
  void startInitialising() override;
};

// Kept beside the screen jobs; it has no behaviour.
class ScreenDownloader : public engine::Behaviour {
  ENGINE_TYPE(ScreenDownloader, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[ScreenDownloader] ";
  engine::Ref<ScreenLoader> _loader;
};
