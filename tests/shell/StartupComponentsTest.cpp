/*
 * Checks the small start-up components: first-launch detection, boot parameters, the run-from-main
 * record, the sleep setting and objects kept across loads. Each test has its own preference store
 * in the test's data folder, and first-launch detection reads and writes it. Many components act
 * as soon as they wake, so objects are created inactive, given their fields and then activated.
 * State held for the whole process outlives a component, which is why the tests call the
 * ResetForTests functions to imitate a new run.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Screen.h"
#include "engine/testing/EngineTest.h"
#include "shell/startup/BootParams.h"
#include "shell/startup/DontDestroyOnLoad.h"
#include "shell/startup/FirstLaunchChecker.h"
#include "shell/startup/InitialisationFacade.h"
#include "shell/startup/InitialisationProxy.h"
#include "shell/startup/RunFromMain.h"
#include "shell/startup/SetScreenSleepTimeout.h"
#include "shell/startup/WebGLBootParams.h"

namespace {

using engine::GameObject;
using engine::LogType;
using engine::PreferenceStore;
using VeltoEngine::FirstLaunchChecker;

class StartupComponentsTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(PreferenceStore::Open((dataFolder() / PreferenceStore::FILE_NAME).string()));
  }
  void TearDown() override {
    PreferenceStore::Close();
    EngineTest::TearDown();
  }

  // The object stays inactive until the alternative key is set, because activating it wakes the
  // checker, which then finds its key in place.
  static FirstLaunchChecker* PlaceChecker(const std::string& altKey = "") {
    GameObject* object = GameObject::Create("FirstLaunchChecker");
    object->SetActive(false);
    auto* checker = object->AddComponent<FirstLaunchChecker>();
    checker->_altCheckPlayerPrefsKey = altKey;
    object->SetActive(true);
    return checker;
  }

  // A new run: the process-wide decision is gone, the store's file stays.
  void Relaunch() {
    // What the first run stored has to be in the file before the store closes, as the next run
    // reads it from there.
    PreferenceStore::Flush();
    PreferenceStore::Close();
    // Destroyed at once and not at a frame's end: no frame runs before the next checker is placed,
    // and that one would be rejected as a second instance.
    for (GameObject* object : {GameObject::Find("FirstLaunchChecker")})
      if (object) engine::DestroyImmediate(object);
    FirstLaunchChecker::ResetForTests();
    ASSERT_TRUE(PreferenceStore::Open((dataFolder() / PreferenceStore::FILE_NAME).string()));
  }
};

TEST_F(StartupComponentsTest, FirstLaunchIsTrueForTheWholeFirstRunOnly) {
  PlaceChecker();
  EXPECT_TRUE(FirstLaunchChecker::_pIsFirstLaunch());
  // Asked again because the answer must hold for the whole run, even once the launch has been
  // recorded in the store.
  EXPECT_TRUE(FirstLaunchChecker::_pIsFirstLaunch());
  // The fallback -1 tells a missing key from a stored value.
  EXPECT_EQ(PreferenceStore::GetInt("FLC_HDFL", -1), 1);

  Relaunch();
  EXPECT_EQ(PreferenceStore::GetInt("FLC_HDFL", -1), 1);  // it reached the file
  PlaceChecker();
  EXPECT_FALSE(FirstLaunchChecker::_pIsFirstLaunch());
}

TEST_F(StartupComponentsTest, OlderKeyMeansTheFirstLaunchWasDoneAndWritesNothing) {
  // Stored before the checker wakes, as an earlier installation would have left it.
  PreferenceStore::SetInt("OLD_INSTALL", 1);
  PlaceChecker("OLD_INSTALL");
  EXPECT_FALSE(FirstLaunchChecker::_pIsFirstLaunch());
  EXPECT_FALSE(PreferenceStore::HasKey("FLC_HDFL"));
}

TEST_F(StartupComponentsTest, SecondCheckerIsRemovedAndTheFirstStays) {
  FirstLaunchChecker* first = PlaceChecker();
  EXPECT_TRUE(first->gameObject()->IsKeptAcrossLoads());
  GameObject* later = GameObject::Create("Later");
  // Added to an active object, so it wakes here and reports the clash at once. The Ref reads as
  // empty after the component is destroyed, where a raw pointer would dangle.
  engine::Ref<FirstLaunchChecker> second(later->AddComponent<FirstLaunchChecker>());
  EXPECT_TRUE(log().Contains(LogType::Error, "[FirstLaunchChecker] Instance already exists"));
  StepFrame();
  EXPECT_FALSE(second.Get());
  // The duplicate component is removed but the object that carried it stays, since it may hold
  // other components.
  EXPECT_TRUE(engine::IsPresent(later));
  EXPECT_TRUE(FirstLaunchChecker::_pIsFirstLaunch());
  EXPECT_FALSE(log().Contains(LogType::Error, "Missing singleton instance"));
}

TEST_F(StartupComponentsTest, AskingWithoutACheckerIsReportedButStillAnswered) {
  EXPECT_TRUE(FirstLaunchChecker::_pIsFirstLaunch());
  EXPECT_TRUE(log().Contains(
      LogType::Error, "[FirstLaunchChecker] Missing singleton instance.  Please ensure placement in Main scene."));
}

TEST_F(StartupComponentsTest, StartUpJobsOfTheSmallComponentsEndInThePassTheyStart) {
  GameObject* startup = GameObject::Create("Startup");
  auto* facade = startup->AddComponent<InitialisationFacade>();
  GameObject* checkerObject = GameObject::Create("FirstLaunchChecker");
  checkerObject->SetActive(false);
  checkerObject->transform()->SetParent(startup->transform());
  auto* checker = checkerObject->AddComponent<FirstLaunchChecker>();
  // The checker is not a queue job itself; the proxy stands in the queue for it. The target has to
  // be set before the object is activated below.
  checkerObject->AddComponent<InitialisationProxy>()->_targetScript = checker;
  checkerObject->SetActive(true);
  GameObject* bootObject = GameObject::Create("BootParams");
  bootObject->transform()->SetParent(startup->transform());
  auto* boot = bootObject->AddComponent<WebGLBootParams>();
  EXPECT_EQ(boot->_editorBootParams, "lang=EN");

  // A single frame must carry both jobs from start to finish, so neither holds up later jobs.
  StepFrame();
  EXPECT_EQ(checker->_pInitialisationState(), InitialisationState::FINISHED);
  EXPECT_EQ(boot->_pInitialisationState(), InitialisationState::FINISHED);
  EXPECT_TRUE(facade->_pHasFinished());
}

TEST_F(StartupComponentsTest, ValidateUrlAppendsRelativePathsAndRefusesThoseThatLeaveTheDataFolder) {
  // The folder holds a literal %20. FULL_DATA_PATH keeps it as given, while ValidateURL decodes
  // the joined result to "ware house".
  engine::Paths::SetContentPath("/opt/ware%20house/content");
  BootParams::ResetForTests();
  EXPECT_EQ(BootParams::FULL_DATA_PATH(), "file:///opt/ware%20house/content");
  struct Case {
    const char* url;
    const char* expected;
  };
  // Decoding comes before the check, so "%2E%2E%2Fprefs.sqlite" is refused just like
  // "../prefs.sqlite". Only a whole ".." segment counts: "sub..name/x..txt" passes, yet "sub/.."
  // is refused although it would end in the folder itself. Backslashes separate segments too. Full
  // http and https addresses are decoded without the folder in front. Cut-off escapes, non-hex
  // digits and an encoded zero byte give an empty string.
  const Case cases[] = {
      {"level%20one.json", "file:///opt/ware house/content/level one.json"},
      {"https://example.org/a%20b?x=1", "https://example.org/a b?x=1"},
      {"http%3A%2F%2Fexample.org", "http://example.org"},
      {"../prefs.sqlite", ""},
      {"%2E%2E%2Fprefs.sqlite", ""},
      {"sub/file.txt", "file:///opt/ware house/content/sub/file.txt"},
      {"sub%2Fdeeper/a%20b.txt", "file:///opt/ware house/content/sub/deeper/a b.txt"},
      {"./file.txt", "file:///opt/ware house/content/./file.txt"},
      {"sub..name/x..txt", "file:///opt/ware house/content/sub..name/x..txt"},
      {"", "file:///opt/ware house/content/"},
      {"sub/../../prefs.sqlite", ""},
      {"sub/..", ""},
      {"..\\file.txt", ""},
      {"sub\\..\\..\\file.txt", ""},
      {"/etc/passwd", ""},
      {"%2Fetc%2Fpasswd", ""},
      {"\\server\\share", ""},
      {"C:file", ""},
      {"..", ""},
      {"bad%2", ""},
      {"bad%zzname", ""},
      {"nul%00byte", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BootParams::ValidateURL(c.url), c.expected) << c.url;
  EXPECT_TRUE(log().Contains(LogType::Error, "[BootParams] ValidateURL: Refused a path that leaves the data folder"));
  EXPECT_TRUE(log().Contains(LogType::Error, "[BootParams] ValidateURL: Malformed escape"));
  EXPECT_FALSE(BootParams::GetBootParam("lang", true).has_value());
}

TEST_F(StartupComponentsTest, RunFromMainRecordsTheFirstScene) {
  EXPECT_FALSE(VeltoEngine::RunFromMain::_pDidRunFromMain());
  EXPECT_TRUE(log().Contains(LogType::Warning, "[RunFromMain] Did not run from Main"));
  GameObject::Create("Main")->AddComponent<VeltoEngine::RunFromMain>();
  // The warning from the first question is still in the log and would spoil the count below.
  log().Clear();
  EXPECT_TRUE(VeltoEngine::RunFromMain::_pDidRunFromMain());
  EXPECT_EQ(log().Count(LogType::Warning), 0u);
}

TEST_F(StartupComponentsTest, SleepSettingAndKeptObjects) {
  int handled = 0;
  engine::Screen::SetSleepHandler([&](int timeout) { handled = timeout; });
  GameObject* object = GameObject::Create("Sleep");
  // Kept inactive until the setting is filled in, because the component applies it on waking.
  object->SetActive(false);
  object->AddComponent<SetScreenSleepTimeout>()->_sleepTimeout = SetScreenSleepTimeout::ESleepTimeout::NEVER_SLEEP;
  object->SetActive(true);
  EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::NEVER_SLEEP);
  // The setting must be stored in Screen and also reach the platform handler.
  EXPECT_EQ(handled, engine::Screen::NEVER_SLEEP);

  GameObject* kept = GameObject::Create("Kept");
  kept->AddComponent<DontDestroyOnLoad>();
  EXPECT_TRUE(kept->IsKeptAcrossLoads());
}

}  // namespace
