#pragma once

#include <memory>
#include <string>

#include "tests/debug/DebugMenuFixture.h"

namespace debugmenu_test {

// A live manager for tests of one built-in page: finds the page the manager
// registered, closes the menu before the engine resets.
class DebugPageTest : public DebugMenuTest {
 protected:
  void SetUp() override {
    DebugMenuTest::SetUp();
    manager = MakeManager();
    ASSERT_NE(manager, nullptr);
  }
  void TearDown() override {
    if (VeltoDebugMenuManager* m = VeltoDebugMenuManager::_pInstance()) m->ExitAllMenus();
    DebugMenuTest::TearDown();
  }

  // The registered root page of that class (built through its builder).
  template <typename PageT>
  static std::shared_ptr<PageT> RootPage() {
    for (const auto& page : VeltoDebugMenuManager::_pRootMenus())
      if (auto p = std::dynamic_pointer_cast<PageT>(page)) return p;
    return nullptr;
  }

  // A press that rebuilds the page stops that frame's drawing; the next
  // frame draws the new buttons.
  void Go(const std::string& text) {
    EXPECT_TRUE(Press(text)) << text;
    Frame();
  }

  VeltoDebugMenuManager* manager = nullptr;
};

}  // namespace debugmenu_test
