#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Runtime.h"

namespace engine::testing {

// The frame's hooks as docs/architecture.md lists them: the rows of its table
// headed "| Stage | Order | Hook | Module | Why there |", in the order
// written, as a description to compare with Runtime::DescribeFrame(). Every
// stage is present, with no hooks where the table has none.
// Empty, with `error` set, when the file or the table cannot be read or a row
// names an unknown stage or an order that is not a whole number.
std::optional<FrameDescription> ReadDocumentedFrame(const std::filesystem::path& architectureDoc, std::string& error);

// The project's docs/architecture.md (beside the packaged content folder).
std::filesystem::path ArchitectureDocPath();

}  // namespace engine::testing
