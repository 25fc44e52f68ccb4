#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

// The platform's way to open a web address in the user's browser. Tests
// install the recording stand-in and assert on what would have opened.
class IUrlOpener {
 public:
  virtual ~IUrlOpener() = default;
  // True when the platform took the address.
  virtual bool Open(const std::string& url) = 0;
};

class RecordingUrlOpener final : public IUrlOpener {
 public:
  bool Open(const std::string& url) override {
    _opened.push_back(url);
    return true;
  }
  const std::vector<std::string>& opened() const { return _opened; }

 private:
  std::vector<std::string> _opened;
};

class UrlOpener {
 public:
  // Opens through the installed opener (the system browser by default).
  static bool Open(const std::string& url);
  static void Set(std::shared_ptr<IUrlOpener> opener);
  // Back to the system browser.
  static void Reset();
};

}  // namespace engine
