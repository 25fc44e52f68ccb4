// The start-up jobs that copy the screen templates and show the first screen.
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "engine/core/Log.h"
#include "shell/screens/ScreenFacade.h"
#include "shell/screens/ScreenLoader.h"

using namespace screentest;

// Runs the two start-up jobs by hand and reads their initialisation state: ScreenLoader copies
// templates into the ScreenFacade, and ScreenFlowInit shows a first screen by name. MakeFacade has
// to come first, because without a facade both jobs log an error and stay INITIALISING. This third
// type is needed because the screen manager maps one screen per type, so three templates must have
// three types.
class ThirdScreen : public RecordingScreen {
  ENGINE_TYPE(ThirdScreen, RecordingScreen)
};
ENGINE_REGISTER_TYPE(ThirdScreen) {}

namespace {

class ScreenJobsTest : public ScreenTest {
 protected:
  ScreenFacade* facade = nullptr;

  void MakeFacade() {
    facade = engine::GameObject::Create("Screens")->AddComponent<ScreenFacade>();
    StepFrame();
  }
  // A template (an inactive object outside the facade) of its own type.
  template <typename T>
  ScreenBase* Template(const std::string& name) {
    return MakeScreen<T>(name);
  }
  ScreenLoader* Loader(std::vector<ScreenLoaderInfo> entries) {
    engine::GameObject* go = engine::GameObject::Create("ScreenLoader");
    // The object is inactive while the list is filled, so whatever runs on activation already sees
    // the entries.
    go->SetActive(false);
    auto* loader = go->AddComponent<ScreenLoader>();
    loader->screensToLoad = std::move(entries);
    go->SetActive(true);
    return loader;
  }
  static void Start(InitialisationObject* job) { job->AsJob().Start(); }
};

TEST_F(ScreenJobsTest, ThreeTemplatesTakeFourFramesAndTheFirstMarkedOneShows) {
  MakeFacade();
  ScreenLoaderInfo a(Template<RecordingScreen>("A")), b(Template<OtherScreen>("B")), c(Template<ThirdScreen>("C"));
  b.immediatelyShowOnLoad = true;
  c.immediatelyShowOnLoad = true;  // only the first marked entry shows
  ScreenLoader* loader = Loader({a, b, c});
  Start(loader);
  // One copy is registered per frame: after frame 2 the facade holds two screens. The job still
  // counts as unfinished when all three are there and ends with the fourth frame.
  for (int frame = 1; frame <= 3; ++frame) {
    StepFrame();
    EXPECT_EQ(facade->_pScreens().size(), static_cast<size_t>(frame));
    EXPECT_EQ(loader->_pInitialisationState(), InitialisationState::INITIALISING);
  }
  StepFrame();
  EXPECT_EQ(loader->_pInitialisationState(), InitialisationState::FINISHED);
  ASSERT_NE(facade->_pCurrentScreen(), nullptr);
  EXPECT_EQ(facade->_pCurrentScreen()->_pScreenName(), "B");
  EXPECT_NE(facade->_pCurrentScreen(), b.screenBase.Get());  // the copy, not the template
}

TEST_F(ScreenJobsTest, AnEmptyListFinishesAtTheFirstFrameAndWithoutAManagerTheJobsNeverFinish) {
  MakeFacade();
  ScreenLoader* loader = Loader({});
  Start(loader);
  StepFrame();
  EXPECT_EQ(loader->_pInitialisationState(), InitialisationState::FINISHED);
  EXPECT_EQ(facade->_pCurrentScreen(), nullptr);

  engine::DestroyImmediate(facade->gameObject());
  ScreenLoader* orphan = Loader({ScreenLoaderInfo(Template<RecordingScreen>("A"))});
  Start(orphan);
  StepFrames(3);
  EXPECT_EQ(orphan->_pInitialisationState(), InitialisationState::INITIALISING);
  // Three frames ran but one entry is expected, so the error is logged once and not again on each
  // frame.
  EXPECT_EQ(std::count_if(log().Entries().begin(), log().Entries().end(),
                          [](const engine::LogCapture::Entry& e) {
                            return e.message.find("[ScreenLoader] Screen Facade not found!") != std::string::npos;
                          }),
            1);

  auto* init = engine::GameObject::Create("FirstScreen")->AddComponent<ScreenFlowInit>();
  Start(init);
  StepFrames(3);
  EXPECT_EQ(init->_pInitialisationState(), InitialisationState::INITIALISING);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[ScreenFlowInit] Screen Facade not found!"));
}

TEST_F(ScreenJobsTest, TheFirstScreenJobHoldsBackWhileARequesterAsksAndShowsAgainAfter) {
  MakeFacade();
  RecordingScreen* title = MakeScreen("Title", facade->transform());
  // Registered by hand, as no loader runs in this test.
  facade->RegisterScreen(title);
  VeltoEngine::BooleanStateRequests::Context requester("loader");

  auto makeJob = [] {
    auto* job = engine::GameObject::Create("FirstScreen")->AddComponent<ScreenFlowInit>();
    job->_screenName = "Title";
    return job;
  };
  // The switch is static and holds back jobs of the whole class, so the test must release it again
  // or later tests would be held too.
  ScreenFlowInit::DisableAll(&requester);
  ScreenFlowInit::DisableAll(&requester);  // one request per requester
  ScreenFlowInit* held = makeJob();
  Start(held);
  // A held job still finishes, and does so inside Start; it only skips showing the screen.
  EXPECT_EQ(held->_pInitialisationState(), InitialisationState::FINISHED);
  EXPECT_FALSE(title->_pIsShowing());

  // One release undoes both DisableAll calls, because the same requester counts once.
  ScreenFlowInit::ReenableAll(&requester);
  EXPECT_FALSE(ScreenFlowInit::_pIsDisableAll());
  // A second job is made because the held one has already finished.
  ScreenFlowInit* later = makeJob();
  Start(later);
  EXPECT_EQ(later->_pInitialisationState(), InitialisationState::FINISHED);
  EXPECT_TRUE(title->_pIsShowing());
}

}  // namespace
