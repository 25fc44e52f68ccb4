#pragma once

#include <chrono>
#include <string>

namespace VeltoEngine {

// Asset reports as files in the persistent data folder, and the time
// stamps the report page shows.
namespace AssetReportFile {

// "asset_report_" + day-month-year_hours.minutes.seconds (two digits each,
// 24-hour clock, local time) + ".txt".
std::string FileName(std::chrono::system_clock::time_point when);
// "27/12/2026 22:05:09", local time.
std::string DefaultDateTimeText(std::chrono::system_clock::time_point when);

struct Result {
  bool _saved = false;
  std::string _path;
};
// Writes a report of the present assets to the data folder under the file
// name of `when`. A write that fails is logged and answers _saved = false.
Result SaveReport(std::chrono::system_clock::time_point when);

// What the report page shows afterwards: "File saved to \"PATH\"", or
// "Failed to save file \"PATH\"".
std::string Message(const Result& result);

}  // namespace AssetReportFile

}  // namespace VeltoEngine
