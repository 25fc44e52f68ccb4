// Persistence's editor-set fields, set from a content file: the resource
// template that the session events are made from on demand.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/platform/Paths.h"
#include "persistence/sessions/AppSessionEvents.h"
#include "PersistenceTestSupport.h"

namespace {

using VeltoEngine::AppSessionEvents;

class ContentFieldsTest : public persistence_test::PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    const std::filesystem::path content = dataFolder() / "content";
    std::filesystem::create_directories(content / "templates");
    std::ofstream(content / "templates" / "AppSessionEvents.template.json", std::ios::binary)
        << R"({"components": [{"type": "AppSessionEvents", "fields": {"_appClosedLengthMaxSecs": 30}}]})";
    Run();
  }
  void TearDown() override {
    AppSessionEvents::ResetForTests();
    PersistenceTest::TearDown();
  }
  // One run of the application: the start-up, a subscriber that makes the
  // session events from their template, and the first frame.
  void Run() {
    engine::Paths::SetContentPath((dataFolder() / "content").string());
    StartUp();
    trace.clear();
    AppSessionEvents::_pOnBeginSession().Add([this] { trace.push_back("begin"); });
    AppSessionEvents::_pOnEndSession().Add([this] { trace.push_back("end"); });
    AppSessionEvents::_pOnResumeSession().Add([this] { trace.push_back("resume"); });
    Frame(0.0);
  }
  void RestartAfter(double closedSeconds) {
    engine::Application::NotifyQuit();
    engine::ResetEngine();
    AppSessionEvents::ResetForTests();
    _clock->Advance(closedSeconds);
    PrepareProcess();
    Run();
  }
  std::vector<std::string> trace;
};

TEST_F(ContentFieldsTest, TheTemplateSetsTheLongestClosedSpanThatResumes) {
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u) << "the template was refused";
  EXPECT_EQ(trace, (std::vector<std::string>{"begin"}));
  // 30 seconds from the template, not the default 600.
  RestartAfter(30.0);
  EXPECT_EQ(trace, (std::vector<std::string>{"resume"}));
  RestartAfter(45.0);
  EXPECT_EQ(trace, (std::vector<std::string>{"end", "begin"}));
}

}  // namespace
