// The objective lines must read on their panel: every colour's text, as the
// rich-text label resolves its tag, has a WCAG contrast of at least 4.5:1
// with the shipped objectives panel (whatever shows through the panel's
// slight transparency), and keeps the hue of the colour the world draws.
#include <algorithm>
#include <cmath>
#include <functional>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/platform/Paths.h"
#include "engine/ui/RichText.h"
#include "gameplay/screens/LevelObjective.h"
#include "gameplay/warehouse/Box.h"

namespace {

using EBoxColour = Box::EBoxColour;

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
double Luminance(const engine::Color& c) {
  return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}
double Contrast(const engine::Color& a, const engine::Color& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
engine::Color Over(const engine::Color& top, const engine::Color& below) {
  const float a = top.a;
  return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a), top.b * a + below.b * (1 - a), 1};
}
double Hue(const engine::Color& c) {
  const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
  if (d <= 0) return 0;
  double h = mx == c.r ? std::fmod((c.g - c.b) / d, 6.0) : mx == c.g ? (c.b - c.r) / d + 2 : (c.r - c.g) / d + 4;
  h *= 60;
  return h < 0 ? h + 360 : h;
}

// The colour of the named object's image in a template of the content.
engine::Color TemplateImageColour(const std::string& templateName, const std::string& objectName) {
  std::ifstream in(std::string(WAREHOUSE_CONTENT_DIR) + "/templates/" + templateName + ".template.json");
  const nlohmann::json root = nlohmann::json::parse(in);
  std::function<const nlohmann::json*(const nlohmann::json&)> find = [&](const nlohmann::json& node) -> const nlohmann::json* {
    if (node.value("name", "") == objectName) return &node;
    if (node.contains("children"))
      for (const nlohmann::json& child : node.at("children"))
        if (const nlohmann::json* found = find(child)) return found;
    return nullptr;
  };
  const nlohmann::json* object = find(root);
  if (!object) return {0, 0, 0, 0};
  for (const nlohmann::json& c : object->at("components"))
    if (c.value("type", "") == "Image") {
      const auto& v = c.at("fields").at("color");
      return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
    }
  return {0, 0, 0, 0};
}

TEST(ObjectiveColourContrast, EveryObjectiveColourReadsOnTheShippedPanel) {
  const engine::Color panel = TemplateImageColour("ScreenInGame", "ObjectivesPanel");
  ASSERT_GT(panel.a, 0.5f) << "no objectives panel colour in the in-game screen template";
  // The panel over the darkest and the brightest level behind it.
  const engine::Color panels[] = {Over(panel, {0, 0, 0, 1}), Over(panel, {1, 1, 1, 1})};
  for (EBoxColour colour : {EBoxColour::BLUE, EBoxColour::RED, EBoxColour::GREEN, EBoxColour::CYAN,
                            EBoxColour::YELLOW, EBoxColour::PURPLE}) {
    SCOPED_TRACE(Box::ColourName(colour));
    const std::string text = LevelObjective::FormatObjective(2, colour);
    const size_t open = text.find("<color="), close = text.find('>', open);
    ASSERT_NE(open, std::string::npos);
    const std::optional<engine::Color> tint = engine::ui::ParseColorValue(text.substr(open + 7, close - open - 7));
    ASSERT_TRUE(tint.has_value()) << text;
    for (const engine::Color& behind : panels) EXPECT_GE(Contrast(*tint, behind), 4.5);
    double hueGap = std::abs(Hue(*tint) - Hue(Box::ColourOf(colour)));
    hueGap = std::min(hueGap, 360 - hueGap);
    EXPECT_LT(hueGap, 25) << "the text's hue strays from the colour the level draws";
    EXPECT_NE(text.find(Box::ColourName(colour)), std::string::npos);
  }
}

}  // namespace
