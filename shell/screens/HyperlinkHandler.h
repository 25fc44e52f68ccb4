#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Camera;
}
namespace engine::ui {
class Text;
}

namespace VeltoEngine {

// Sits on a rich-text label: a click on a link passes the link's id to the
// listeners of _OnHandleLink, or, when there are none, handles it (by
// default: the shared opener when one is set, else the platform's URL
// opener). Link ids come from label text, which may be downloaded, so the
// platform opener is given only http and https addresses.
class HyperlinkHandler : public engine::Behaviour, public engine::ui::IPointerClickHandler {
  ENGINE_TYPE(HyperlinkHandler, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[HyperlinkHandler] ";
  using DOpenUrl = std::function<void(const std::string& link)>;

  // Set or clear (nullptr) the opener shared by every handler.
  static void SetOpenURLFunction(DOpenUrl openUrlFunc);

  engine::Event<const std::string&> _OnHandleLink;
  // Set in the scene: the camera to hit-test with.
  engine::Ref<engine::Camera> _uiCameraOverride;

  void OnPointerClick(engine::ui::PointerEventData& eventData) override;

  // Whether the platform opener may be given this link.
  static bool IsOpenableUrl(const std::string& link);

 protected:
  virtual void OnHandleLink(const std::string& link);
  void DefaultHandleLink(const std::string& link);

 private:
  engine::ui::Text* Label();
  engine::Ref<engine::ui::Text> _text;
};

}  // namespace VeltoEngine
