/*
 * Turns a click on a label into a link id and passes it on. OnPointerClick hit-tests the label,
 * then either raises the event or calls the virtual OnHandleLink, whose base version goes to
 * DefaultHandleLink. There a shared opener takes the link, or IsOpenableUrl decides whether the
 * platform gets it.
 */
#include "shell/screens/HyperlinkHandler.h"

#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Text.h"
#include "foundation/singletons/Facades.h"
#include "shell/screens/ScreenFacade.h"

namespace VeltoEngine {

ENGINE_REGISTER_TYPE(HyperlinkHandler) { t.Field("_uiCameraOverride", &HyperlinkHandler::_uiCameraOverride); }

namespace {
HyperlinkHandler::DOpenUrl& OpenUrlOverride() {
  // A function-local static is built on first use, so the order of static initialisation across
  // files does not matter.
  static HyperlinkHandler::DOpenUrl opener;
  return opener;
}
}  // namespace

ENGINE_STATIC_RESET("VeltoEngine.HyperlinkHandler", [] { OpenUrlOverride() = nullptr; });

void HyperlinkHandler::SetOpenURLFunction(DOpenUrl openUrlFunc) { OpenUrlOverride() = std::move(openUrlFunc); }

engine::ui::Text* HyperlinkHandler::Label() {
  // The lookup is kept once it succeeds; until then each call tries again.
  if (!_text) _text = GetComponent<engine::ui::Text>();
  return _text.Get();
}

void HyperlinkHandler::OnPointerClick(engine::ui::PointerEventData& eventData) {
  engine::ui::Text* label = Label();
  if (!label) return;
  // The scene's override wins over the main UI camera, and the hit test still runs with a null
  // camera when neither exists.
  const engine::Camera* camera = _uiCameraOverride.Get();
  if (!camera) {
    if (ScreenFacade* screens = Facades<ScreenFacade>::Instance()) camera = screens->_pMainUICamera();
  }
  const int link = label->FindIntersectingLink(eventData.position, camera);
  // A negative index means the click hit no link.
  if (link < 0) return;
  const std::string id = label->LinkId(link);
  if (_OnHandleLink.Count() > 0) {
    _OnHandleLink.Raise(id);
    // Listeners replace the default handling, so a link is not opened as well.
    return;
  }
  OnHandleLink(id);
}

void HyperlinkHandler::OnHandleLink(const std::string& link) { DefaultHandleLink(link); }

void HyperlinkHandler::DefaultHandleLink(const std::string& link) {
  // The scheme check below applies only to the platform path; the shared opener receives the link
  // as it is.
  if (const DOpenUrl& opener = OpenUrlOverride()) {
    opener(link);
    return;
  }
  if (!IsOpenableUrl(link)) {
    engine::Log::Warning(std::string(LOG_TAG) + "DefaultHandleLink: refused '" + link +
                         "': only http and https links are opened");
    return;
  }
  engine::UrlOpener::Open(link);
}

bool HyperlinkHandler::IsOpenableUrl(const std::string& link) {
  std::string scheme;
  const size_t colon = link.find(':');
  if (colon == std::string::npos) return false;
  for (size_t i = 0; i < colon; ++i) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(link[i])));
  if (scheme != "http" && scheme != "https") return false;
  // A host must follow, and nothing the platform might read as a second
  // command or option (control characters, blanks).
  if (link.compare(colon, 3, "://") != 0 || link.size() == colon + 3) return false;
  // Read as unsigned, bytes from 0x80 up pass; as signed chars they would be negative and count as
  // blanks.
  for (unsigned char c : link)
    if (c <= ' ' || c == 0x7f) return false;
  return true;
}

}  // namespace VeltoEngine
