/*
 * Starts the Boot scene with a master volume already in the preference store, then steps frames
 * until the start-up queue has finished and the sound facade exists. Both facades are read after
 * that loop, so the checks see the state the jobs leave behind.
 */
#include "engine/content/Content.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"
#include "shell/fidelity/FidelityFacade.h"
#include "shell/sound/SoundFacade.h"
#include "shell/startup/InitialisationFacade.h"

namespace {

using VeltoEngine::FidelityFacade;
using VeltoEngine::SoundFacade;

// The shipped first scene runs the fidelity choice and the sound facade as
// start-up jobs, and the stored sound levels apply when it does.
class BootStartupJobsTest : public engine::testing::EngineTest {};

TEST_F(BootStartupJobsTest, FidelityAndSoundAreReadyWhenStartUpFinishes) {
  engine::PreferenceStore::SetFloat("sfv_0", 0.5f);
  engine::Content::Initialise();
  ASSERT_NE(engine::SceneManager::LoadScene("Boot"), nullptr);
  InitialisationFacade* queue = InitialisationFacade::_pInstance();
  ASSERT_NE(queue, nullptr);
  // The jobs need frames to run. The limit of 120 ends the wait if one never finishes, and the
  // checks below then run on whatever is there.
  for (int i = 0; i < 120 && !(SoundFacade::_pExists() && queue->_pHasFinished()); ++i) StepFrame();
  ASSERT_TRUE(SoundFacade::_pExists());
  EXPECT_TRUE(SoundFacade::_pInstance()->_pInitialised());
  EXPECT_FLOAT_EQ(SoundFacade::GetVolumeLevel(SoundFacade::MASTER), 0.5f);
  ASSERT_TRUE(FidelityFacade::_pExists());
  EXPECT_EQ(FidelityFacade::_pInstance()->_pInitialisationState(), InitialisationState::FINISHED);
  EXPECT_GE(FidelityFacade::_pInstance()->_pDeviceScore(), 0);
  // Each logged error becomes a failure of its own, with its text.
  for (const auto& e : log().Entries())
    if (e.type == engine::LogType::Error) ADD_FAILURE() << e.message;
}

}  // namespace
