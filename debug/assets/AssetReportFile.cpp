/*
 * Writes a text report of the current assets to a time-stamped file and words the message shown
 * afterwards. The path is kept in the result even when the write fails, so that Message can name
 * the file in both cases.
 */
#include "debug/assets/AssetReportFile.h"

#include <ctime>

#include "debug/assets/AssetLogger.h"
#include "engine/platform/Paths.h"
#include "foundation/io/FileHelper.h"

namespace VeltoEngine::AssetReportFile {

namespace {
std::string LocalText(std::chrono::system_clock::time_point when, const char* format) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  // strftime returns 0 when the text and its terminator do not fit, which gives an empty string;
  // the longer format used here needs 19 characters for a four-digit year.
  char text[64];
  const size_t n = std::strftime(text, sizeof text, format, &local);
  return std::string(text, n);
}
}  // namespace

std::string FileName(std::chrono::system_clock::time_point when) {
  return "asset_report_" + LocalText(when, "%d-%m-%y_%H.%M.%S") + ".txt";
}

std::string DefaultDateTimeText(std::chrono::system_clock::time_point when) {
  return LocalText(when, "%d/%m/%Y %H:%M:%S");
}

Result SaveReport(std::chrono::system_clock::time_point when) {
  Result result;
  result._path = FileHelper::CombinePaths({engine::Paths::PersistentDataPath(), FileName(when)});
  result._saved = FileHelper::WriteTextFile(result._path, AssetLogger::CreateSnapshot()->ToString());
  return result;
}

std::string Message(const Result& result) {
  return (result._saved ? "File saved to \"" : "Failed to save file \"") + result._path + "\"";
}

}  // namespace VeltoEngine::AssetReportFile
