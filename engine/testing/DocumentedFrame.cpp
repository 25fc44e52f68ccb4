/*
 * Reads the hook table out of a Markdown file into a FrameDescription. ReadDocumentedFrame skips
 * lines until the table header, then splits each row with Cells, reduces the cells to single words
 * with Word and files the hook under its stage. The first bad row ends the reading with an error,
 * so a caller gets a whole table or nothing.
 */
#include "engine/testing/DocumentedFrame.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace engine::testing {

namespace {

constexpr const char* TABLE_HEADER = "| Stage | Order | Hook | Module | Why there |";

// The cells of a table row "| a | b |", as written between the bars.
std::vector<std::string> Cells(const std::string& row) {
  // Each bar closes one cell and opens the next, so "| a | b |" gives " a " and " b " with their
  // spaces. Text after the last bar is dropped.
  std::vector<std::string> cells;
  size_t at = row.find('|');
  while (at != std::string::npos) {
    const size_t next = row.find('|', at + 1);
    if (next == std::string::npos) break;
    cells.push_back(row.substr(at + 1, next - at - 1));
    at = next;
  }
  return cells;
}

// The one word of a cell, without the backticks around code ("`name`" -> "name");
// empty when the cell holds no word or more than one.
std::string Word(const std::string& cell) {
  std::istringstream in(cell);
  std::string word, more;
  if (!(in >> word) || (in >> more)) return "";
  if (word.size() >= 2 && word.front() == '`' && word.back() == '`') word = word.substr(1, word.size() - 2);
  return word;
}

// Compares with the names from FrameStageName, so spelling and case must match exactly.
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
  // One entry per stage, in enum order, lets the stage's value serve as index below; this relies
  // on Input being zero.
  for (int s = static_cast<int>(FrameStage::Input); s <= static_cast<int>(FrameStage::Destroy); ++s)
    frame.stages.push_back({static_cast<FrameStage>(s), {}});

  std::string line;
  bool inTable = false;
  bool found = false;
  int lastStage = 0;
  while (std::getline(in, line)) {
    if (!inTable) {
      // Only the start of the line is compared, so trailing spaces after the header do no harm.
      if (line.rfind(TABLE_HEADER, 0) == 0) inTable = found = true;
      continue;
    }
    // The first line that does not start with a bar ends the table; later tables in the document
    // are not read.
    if (line.empty() || line.front() != '|') break;
    const std::vector<std::string> cells = Cells(line);
    if (cells.size() != 5) {
      error = "a row of the frame's table does not have five cells: " + line;
      return std::nullopt;
    }
    if (cells[0].find_first_not_of("-: ") == std::string::npos) continue;  // the header's rule
    const std::optional<FrameStage> stage = StageNamed(Word(cells[0]));
    int order = 0;
    const std::string orderText = Word(cells[1]);
    const auto [end, failure] = std::from_chars(orderText.data(), orderText.data() + orderText.size(), order);
    // Requiring the number to use up the whole word rejects "1.5", where parsing stops at the
    // point, and an empty word fails as well.
    if (!stage || failure != std::errc() || end != orderText.data() + orderText.size()) {
      error = "a row of the frame's table has an unknown stage or order: " + line;
      return std::nullopt;
    }
    // Stages may repeat or be skipped but not go back. Order values within a stage are not
    // compared here.
    if (static_cast<int>(*stage) < lastStage) {
      error = "the frame's table is not in run order at: " + line;
      return std::nullopt;
    }
    lastStage = static_cast<int>(*stage);
    const std::string name = Word(cells[2]);
    const std::string module = Word(cells[3]);
    if (name.empty() || module.empty()) {
      error = "a row of the frame's table needs one hook name and one module file: " + line;
      return std::nullopt;
    }
    frame.stages[static_cast<size_t>(*stage)].hooks.push_back({name, order, module});
  }
  // A header with no rows under it still counts as found and gives stages without hooks.
  if (!found) {
    error = architectureDoc.string() + " has no table headed " + TABLE_HEADER;
    return std::nullopt;
  }
  return frame;
}

}  // namespace engine::testing
