#pragma once

#include <optional>
#include <string>
#include <string_view>

// Start-up parameters handed to the application from outside. This platform
// passes none; ValidateURL turns a parameter into a URL or a path in the
// application's data folder.
class BootParams {
 public:
  static constexpr const char* LOG_TAG = "[BootParams] ";
  static constexpr const char* PREPEND_FILE_PATH = "file:///";

  // PREPEND_FILE_PATH + the application's data folder.
  static const std::string& FULL_DATA_PATH();

  // None on this platform.
  static std::optional<std::string> GetBootParam(std::string_view name, bool validate);

  // Decodes the URL's escapes. A URL beginning with "http" is returned
  // decoded; anything else names a file in the data folder and gives
  // FULL_DATA_PATH (with "%20" as blanks) + "/" + the relative path. A path
  // that would leave the folder (a ".." step, an absolute or drive path, a
  // NUL byte) or that does not decode is refused with an error and gives the
  // empty text.
  static std::string ValidateURL(std::string_view url);

  static void ResetForTests();
};
