// Writes generation after generation into the preference store at the path
// given, flushing each, and reports each flushed generation on standard
// output. Its parent kills it at random moments and checks the file.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"

namespace {

constexpr int KEYS = 50;

void Report(const std::string& line) {
  const std::string text = line + "\n";
  // One write per line, unbuffered: whatever was reported before a kill is in the pipe.
  if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <store file>\n", argv[0]);
    return 1;
  }
  using engine::PreferenceStore;
  if (!PreferenceStore::Open(argv[1])) {
    Report("open failed");
    return 2;
  }
  int32_t generation = PreferenceStore::GetInt("gen", 0);
  for (;;) {
    ++generation;
    const std::string text = "generation " + std::to_string(generation) + std::string(200, '.');
    for (int i = 0; i < KEYS; ++i) {
      PreferenceStore::SetInt("int/" + std::to_string(i), generation);
      PreferenceStore::SetString("text/" + std::to_string(i), text);
    }
    PreferenceStore::SetFloat("float", static_cast<float>(generation));
    PreferenceStore::SetInt("gen", generation);
    if (!PreferenceStore::Flush()) {
      Report("flush failed");
      return 2;
    }
    Report(std::to_string(generation));
  }
}
