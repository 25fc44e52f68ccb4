// Images name their sprite in the content's images folder. A good picture
// is shown; a missing, broken or unsafe one leaves a plain rectangle of the
// image's colour, with one error of the content loader that names it.
#include <fstream>

#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

namespace {

class UiSpriteContentTest : public content_test::ContentTest {
 protected:
  // A 4 x 2 picture, red on the left half, blue on the right.
  void WritePicture(const std::string& name) {
    engine::Image image;
    image.width = 4;
    image.height = 2;
    image.rgba.resize(4 * 2 * 4);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        uint8_t* p = &image.rgba[static_cast<size_t>((y * 4 + x) * 4)];
        p[0] = x < 2 ? 255 : 0, p[1] = 0, p[2] = x < 2 ? 0 : 255, p[3] = 255;
      }
    std::filesystem::create_directories(_root / "images");
    ASSERT_TRUE(engine::ImageFile::SavePng(image, (_root / "images" / (name + ".png")).string()));
  }
  engine::ui::Image* LoadImageNamed(const std::string& sprite) {
    engine::Scene* scene = LoadObjects(R"([{"name": "Picture", "components": [{"type": "RectTransform"},
        {"type": "Image", "fields": {"color": [1, 1, 1, 1], "sprite": ")" + sprite + R"("}}]}])");
    engine::GameObject* object = scene ? Root(scene, "Picture") : nullptr;
    return object ? object->GetComponent<engine::ui::Image>() : nullptr;
  }
};

TEST_F(UiSpriteContentTest, AnImageShowsTheNamedPictureOfTheContent) {
  WritePicture("Finger");
  engine::ui::Image* image = LoadImageNamed("Finger");
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->sprite(), nullptr);
  const engine::Texture2D* texture = image->sprite()->texture.Get();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width(), 4);
  EXPECT_EQ(texture->GetPixel(0, 0).r, 1.0f);
  EXPECT_EQ(texture->GetPixel(3, 1).b, 1.0f);
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
  // A second image of the same picture shares its texture.
  const engine::Ref<engine::Texture2D> first = image->sprite()->texture;
  engine::ui::Image* again = LoadImageNamed("Finger");
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->sprite(), nullptr);
  EXPECT_EQ(again->sprite()->texture.Get(), first.Get());
}

TEST_F(UiSpriteContentTest, AMissingBrokenOrUnsafePictureLeavesAPlainImageAndOneError) {
  std::filesystem::create_directories(_root / "images");
  std::ofstream(_root / "images" / "Broken.png") << "not a picture";
  const struct {
    const char* sprite;
    const char* named;
  } cases[] = {{"Missing", "Missing.png"}, {"Broken", "Broken.png"}, {"../Outside", "../Outside"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sprite);
    log().Clear();
    engine::ui::Image* image = LoadImageNamed(c.sprite);
    ASSERT_NE(image, nullptr) << "the object is made without its picture";
    EXPECT_EQ(image->sprite(), nullptr);
    // The content loader's error names the object, the field and the picture.
    int naming = 0;
    for (const auto& e : log().Entries())
      if (e.type == engine::LogType::Error && e.message.starts_with("[Content]") &&
          e.message.find("'Picture'") != std::string::npos && e.message.find("'sprite'") != std::string::npos &&
          e.message.find(c.named) != std::string::npos)
        ++naming;
    EXPECT_EQ(naming, 1);
  }
}

}  // namespace
