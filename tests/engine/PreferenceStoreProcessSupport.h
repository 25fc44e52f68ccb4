#pragma once

// What the store's tests that start a second program on the same store
// share: the store fixture, the helper program and the names they use.

#include <filesystem>

#include "PreferenceStoreTestSupport.h"
#include "engine/core/Application.h"
#include "engine/testing/ChildProcess.h"

namespace prefs_test::process {

namespace fs = std::filesystem;
using engine::LogType;
using engine::PreferenceStore;
using engine::testing::ChildProcess;
using engine::testing::HelperProgram;
using prefs_test::RawDatabase;

}  // namespace prefs_test::process
