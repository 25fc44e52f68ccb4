#include "engine/testing/DocumentedFrame.h"

#include <charconv>
#include <fstream>
#include <vector>

namespace engine::testing {

namespace {

constexpr const char* TABLE_HEADER = "| Stage | Order | Hook | Module | Why there |";

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// "`name`" -> "name"
std::string Unquoted(const std::string& cell) {
  if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') return cell.substr(1, cell.size() - 2);
  return cell;
}

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  size_t at = row.find('|');
  while (at != std::string::npos) {
    const size_t next = row.find('|', at + 1);
    if (next == std::string::npos) break;
    cells.push_back(Trim(row.substr(at + 1, next - at - 1)));
    at = next;
  }
  return cells;
}

std::optional<FrameStage> StageNamed(const std::string& name) {
  for (int s = static_cast<int>(FrameStage::Input); s <= static_cast<int>(FrameStage::Destroy); ++s)
    if (name == FrameStageName(static_cast<FrameStage>(s))) return static_cast<FrameStage>(s);
  return std::nullopt;
}

}  // namespace

std::filesystem::path ArchitectureDocPath() {
  return std::filesystem::path(WAREHOUSE_CONTENT_DIR).parent_path() / "docs" / "architecture.md";
}

std::optional<FrameDescription> ReadDocumentedFrame(const std::filesystem::path& architectureDoc, std::string& error) {
  std::ifstream in(architectureDoc);
  if (!in) {
    error = "cannot read " + architectureDoc.string();
    return std::nullopt;
  }
  FrameDescription frame;
  for (int s = static_cast<int>(FrameStage::Input); s <= static_cast<int>(FrameStage::Destroy); ++s)
    frame.stages.push_back({static_cast<FrameStage>(s), {}});

  std::string line;
  bool inTable = false;
  bool found = false;
  int lastStage = 0;
  while (std::getline(in, line)) {
    if (!inTable) {
      if (Trim(line) == TABLE_HEADER) inTable = found = true;
      continue;
    }
    if (Trim(line).empty() || Trim(line).front() != '|') break;
    const std::vector<std::string> cells = Cells(line);
    if (cells.size() != 5) {
      error = "a row of the frame's table does not have five cells: " + line;
      return std::nullopt;
    }
    if (cells[0].find_first_not_of("-: ") == std::string::npos) continue;  // the header's rule
    const std::optional<FrameStage> stage = StageNamed(cells[0]);
    int order = 0;
    const std::string& orderText = cells[1];
    const auto [end, failure] = std::from_chars(orderText.data(), orderText.data() + orderText.size(), order);
    if (!stage || failure != std::errc() || end != orderText.data() + orderText.size()) {
      error = "a row of the frame's table has an unknown stage or order: " + line;
      return std::nullopt;
    }
    if (static_cast<int>(*stage) < lastStage) {
      error = "the frame's table is not in run order at: " + line;
      return std::nullopt;
    }
    lastStage = static_cast<int>(*stage);
    frame.stages[static_cast<size_t>(*stage)].hooks.push_back({Unquoted(cells[2]), order, Unquoted(cells[3])});
  }
  if (!found) {
    error = architectureDoc.string() + " has no table headed " + TABLE_HEADER;
    return std::nullopt;
  }
  return frame;
}

}  // namespace engine::testing
