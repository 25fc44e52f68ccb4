#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The build variables that the build pipeline writes into the packaged text
// resource "BuildInfo", one "KEY=value" line each. The resource is read once,
// on the first read of a variable; every variable has a default for a
// missing resource, key or value.
class QuillBuildInfo {
 public:
  // Parses the text and replaces the stored variables. Lines end with "\r\n"
  // or "\n"; the key is the text before the first "=", the value the text
  // between the first and a second "="; nothing is trimmed.
  static void Initialize(std::string_view data);

  // The value of the first line with this key, or the default when there is
  // none or its value is empty.
  static std::string GetVar(std::string_view key, std::string_view defaultValue);
  // The rest after partialKey of the first build define that starts with
  // it, or the default.
  static std::string GetDefine(std::string_view partialKey, std::string_view defaultValue);
  // The whole text last parsed; empty before the first load (it does not load).
  static std::string GetData();
  // The language codes, or a list of the default alone when there are none.
  static std::vector<std::string> GetLanguages(std::string_view defaultLang);

  static std::string _pAppName();
  static std::string _pBambooVersion();
  static std::string _pBuildDate();
  static std::string _pBuildId();
  static std::string _pBundleId();
  static std::string _pBundleVersion();
  static std::string _pCertificate();
  static std::string _pDefines();
  static std::string _pDeviceCapabilities();
  static std::string _pOsVersion();
  static std::string _pPlatform();
  static std::string _pProject();
  static std::string _pProjectCode();
  // "true" or "false" in any letter case, with blanks around; anything else is false.
  static bool _pSplitApk();
  static std::string _pTitle();
  static std::string _pVersion();
  // Read once and kept: the screen size by default, 0 for a value that is
  // not an integer.
  static int _pWidth();
  static int _pHeight();
  static std::string _pColour();
  static std::string _pExportFormat();
  static bool _pWantAab();
  static bool _pWantBitcode();
  // Codes separated by "|"; empty for no value.
  static std::vector<std::string> _pLanguages();

  static constexpr const char* RESOURCE_NAME = "BuildInfo";

  // Forgets what was loaded and the cached sizes.
  static void ResetForTests();
};

// The application's version, taken from the bundle version.
class AppVersionFacade {
 public:
  // major.minor[.build[.revision]]; build and revision are -1 when absent.
  struct VersionNumber {
    int major = 0;
    int minor = 0;
    int build = -1;
    int revision = -1;
    bool operator==(const VersionNumber&) const = default;
  };

  static std::string _pAppVersionString();
  // The bundle version as two to four non-negative numbers separated by
  // "."; nothing (with a logged error) for text of any other form, the
  // default "0" included.
  static std::optional<VersionNumber> _pAppVersion();
  // The same parse for any text.
  static std::optional<VersionNumber> ParseVersion(std::string_view text);
};
