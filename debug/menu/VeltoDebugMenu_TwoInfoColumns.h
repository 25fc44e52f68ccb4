#pragma once

#include <optional>
#include <string>

#include "debug/menu/VeltoDebugMenu.h"

// A page whose information area is split into a left and a right half, each
// with its own text and scroll view. The left text is the base page's
// information text. Nothing at all is drawn while the left text has never
// been defined; the column scroll offsets are kept between openings.
class VeltoDebugMenu_TwoInfoColumns : public VeltoDebugMenu {
 public:
  explicit VeltoDebugMenu_TwoInfoColumns(std::string menuName);

  using VeltoDebugMenu::AddInfoTextFunction;
  void AddInfoTextFunction(DTextFunction textAreaFunction, DTextFunction secondTextAreaFunction, bool addTextRefreshButton);

  void RefreshText() override;

  const std::optional<std::string>& _pSecondColumnDebugInfo() const { return _secondColumnDebugInfo; }
  const engine::Rect& _pLeftSide() const { return _leftSide; }
  const engine::Rect& _pRightSide() const { return _rightSide; }
  const engine::Rect& _pLeftTextContentRect() const { return _leftTextContentRect; }
  const engine::Rect& _pRightTextContentRect() const { return _rightTextContentRect; }

 protected:
  void OnPreShow() override;
  void DrawInfoText() override;

 private:
  DTextFunction _secondColoumTextFunction;
  std::optional<std::string> _secondColumnDebugInfo;
  bool _hasDefinedSecondColoumn = false;
  engine::Rect _leftSide{};
  engine::Rect _rightSide{};
  engine::Vector2 _leftScrollPosition{0, 0};
  engine::Rect _leftTextContentRect{};
  engine::Vector2 _rightScrollPosition{0, 0};
  engine::Rect _rightTextContentRect{};
};

// The main page: two columns whose texts are empty; the manager rebuilds its
// buttons at every opening.
class VeltoDebugMenu_MainMenu : public VeltoDebugMenu_TwoInfoColumns {
 public:
  explicit VeltoDebugMenu_MainMenu(std::string menuName);
};
