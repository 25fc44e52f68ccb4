/*
 * Checks where a clicked text link goes and how a purchase cost is turned into text and button
 * contents. A click on a link is offered to the handler's own listeners first, then to a
 * replacement open function, and last to the platform opener, which accepts only web addresses.
 * The link tests compute a click position from the label's laid-out glyphs and call the handler
 * directly, with a recording opener to show what got through. The cost tests need no clicks: they
 * compare text, sprite visibility and log messages.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/UrlOpener.h"
#include "engine/ui/Text.h"
#include "shell/screens/HyperlinkHandler.h"
#include "shell/screens/PurchaseCost.h"
#include "tests/engine/UiTestSupport.h"

namespace {

using VeltoEngine::HyperlinkHandler;
using VeltoEngine::PurchaseCost;

// A label with a link laid out by the engine's text layout; clicks land on
// its glyphs. The platform opener is the recording stand-in.
class HyperlinkHandlerTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    opener = std::make_shared<engine::RecordingUrlOpener>();
    engine::UrlOpener::Set(opener);
  }
  // Each call builds a new canvas and points `label` at the new text, so Click must be used with
  // the handler returned last.
  HyperlinkHandler* Label(const std::string& link) {
    engine::ui::Canvas* canvas = MakeCanvas("Canvas");
    label = MakeRect(canvas, "Label", {100, 100, 600, 50})->gameObject()->AddComponent<engine::ui::Text>();
    label->SetText("read <link=\"" + link + "\">this</link> now");
    label->SetFontSize(20);
    return label->gameObject()->AddComponent<HyperlinkHandler>();
  }
  // A click on the first glyph of the link, or on the first plain glyph.
  void Click(HyperlinkHandler* handler, bool onLink) {
    for (const auto& glyph : label->layout().glyphs) {
      // A glyph outside any link has a negative link index, so this skips glyphs until one of the
      // wanted sort is found.
      if ((glyph.link >= 0) != onLink) continue;
      engine::ui::PointerEventData data;
      // Half the advance puts the point in the middle of the glyph horizontally, and 4 units along
      // y move it off the pen line. The result is in the label's local space and has to be
      // transformed before it can serve as a pointer position.
      const engine::Vector2 local = glyph.pen + engine::Vector2(glyph.advance / 2, 4);
      const engine::Vector3 screen = label->transform()->TransformPoint(engine::Vector3(local.x, local.y, 0));
      data.position = engine::Vector2(screen.x, screen.y);
      handler->OnPointerClick(data);
      return;
    }
    FAIL() << "no such glyph";
  }
  std::shared_ptr<engine::RecordingUrlOpener> opener;
  engine::ui::Text* label = nullptr;
};

TEST_F(HyperlinkHandlerTest, ListenersTakeTheLinkBeforeAnyOpener) {
  HyperlinkHandler* handler = Label("https://example.org/help");
  std::vector<std::string> raised;
  HyperlinkHandler::SetOpenURLFunction([&](const std::string& id) { raised.push_back("override:" + id); });
  const engine::EventToken token = handler->_OnHandleLink.Add([&](const std::string& id) { raised.push_back(id); });
  Click(handler, false);
  EXPECT_TRUE(raised.empty()) << "plain text holds no link";
  Click(handler, true);
  // A single entry without the prefix shows that the listener took the link and that the
  // replacement function was not called as well.
  EXPECT_EQ(raised, (std::vector<std::string>{"https://example.org/help"}));

  handler->_OnHandleLink.Remove(token);
  Click(handler, true);
  EXPECT_EQ(raised.back(), "override:https://example.org/help");
  EXPECT_TRUE(opener->opened().empty());
}

TEST_F(HyperlinkHandlerTest, ThePlatformOpenerGetsOnlyWebAddresses) {
  struct Case {
    const char* link;
    bool opens;
  };
  // The scheme is matched without regard to case, but a scheme alone is not enough: an address
  // with nothing after it is refused, and so is one that contains a space. A plain identifier such
  // as the shop item is of use only to listeners or a replacement function.
  const Case cases[] = {{"https://example.org/a?b=c", true}, {"HTTP://example.org", true},
                        {"file:///etc/passwd", false},       {"javascript:alert(1)", false},
                        {"intent://scan/#Intent;end", false}, {"shop-item-42", false},
                        {"https://", false},                  {"https://example.org/ --help", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    HyperlinkHandler* handler = Label(c.link);
    // The opener keeps its list across cases, so the check is on growth: one more entry for an
    // accepted link, none for a refused one.
    const size_t before = opener->opened().size();
    log().Clear();
    Click(handler, true);
    EXPECT_EQ(opener->opened().size(), before + (c.opens ? 1 : 0));
    if (c.opens) {
      EXPECT_EQ(opener->opened().back(), c.link);
    } else {
      EXPECT_TRUE(log().Contains(engine::LogType::Warning, "only http and https links are opened"));
    }
  }
}

class PurchaseCostTest : public uitest::UiTest {};

TEST_F(PurchaseCostTest, TextFormsByType) {
  using T = PurchaseCost::EType;
  struct Case {
    PurchaseCost cost;
    const char* text;
  };
  // The text is a type prefix followed by what identifies the cost: the amount for soft and hard
  // currency, the third argument for real currency and the fourth for a video ad.
  const Case cases[] = {{PurchaseCost::NULL_COST(), "NULL"},
                        {PurchaseCost(T::SOFT_CURRENCY, 40), "SOFT:40"},
                        {PurchaseCost(T::HARD_CURRENCY, 250), "HARD:250"},
                        {PurchaseCost(T::REAL_CURRENCY, 0, "gems_small"), "REAL:gems_small"},
                        {PurchaseCost(T::REWARD_VIDEO_AD, 0, "", "rv_shop"), "RVAD:rv_shop"}};
  for (const Case& c : cases) EXPECT_EQ(c.cost.ToString(), c.text);
  // A type value outside the handled ones throws instead of giving some default text.
  EXPECT_THROW(PurchaseCost(static_cast<T>(9), 1).ToString(), std::logic_error);
}

TEST_F(PurchaseCostTest, ButtonHelperSetsSpritesAndTheCostText) {
  using T = PurchaseCost::EType;
  engine::ui::Canvas* canvas = MakeCanvas("Canvas");
  std::vector<engine::ui::Image*> images;
  for (int i = 0; i < 3; ++i) images.push_back(MakeImage(canvas, "Icon", {0, 0, 10, 10}, engine::Color::White()));
  auto* text = MakeRect(canvas, "Cost", {0, 0, 100, 20})->gameObject()->AddComponent<engine::ui::Text>();
  auto sprite = std::make_shared<engine::ui::Sprite>();
  // Sprites are matched to images by position, so two sprites for three images leave the last one
  // disabled.
  PurchaseCost::SpriteSets sets{{T::HARD_CURRENCY, {sprite, sprite}}};

  PurchaseCost::SetupPurchaseButtonHelper(images, &sets, text, PurchaseCost(T::HARD_CURRENCY, 250));
  EXPECT_EQ(text->text(), "250");
  EXPECT_TRUE(images[0]->enabled());
  EXPECT_TRUE(images[1]->enabled());
  EXPECT_FALSE(images[2]->enabled()) << "a set shorter than the images leaves the rest without a sprite";

  // The extra argument becomes the button text. The map has no entry for this type, so the images
  // enabled by the previous call must be switched off again.
  PurchaseCost::SetupPurchaseButtonHelper(images, &sets, text, PurchaseCost(T::REWARD_VIDEO_AD, 0, "", "rv"), "Watch");
  EXPECT_EQ(text->text(), "Watch");
  for (auto* image : images) EXPECT_FALSE(image->enabled()) << "no sprites for the type";

  // Real currency shows a price, not the amount or the identifier. The sprite map may be null.
  PurchaseCost::SetupPurchaseButtonHelper(images, nullptr, text, PurchaseCost(T::REAL_CURRENCY, 0, "gems"));
  EXPECT_EQ(text->text(), "$2.99");
  // No images, no map and no text object must all be tolerated in one call.
  PurchaseCost::SetupPurchaseButtonHelper({}, nullptr, nullptr, PurchaseCost(T::SOFT_CURRENCY, 5));
  // A null cost is reported as an error and also clears the text, which still held the price from
  // the earlier call.
  PurchaseCost::SetupPurchaseButtonHelper(images, nullptr, text, PurchaseCost::NULL_COST());
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[PurchaseCost] SetupPurchaseButtonHelper: Unexpected cost type: NULL"));
  EXPECT_EQ(text->text(), "");
}

}  // namespace
