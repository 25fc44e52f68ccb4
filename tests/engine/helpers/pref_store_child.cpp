// Runs steps against the preference store at the path given, one per
// argument, and reports each result on standard output:
//   nobody     give up root (uid and gid 65534), so that folder permissions hold
//   open       open the store
//   get:KEY    print KEY=value (an int, -1 when missing)
//   inc:KEY    set KEY to its value plus one
//   flush      print flush=true or flush=false
//   writable   let the store's folder be written
//   set:KEY=N  set KEY to N
//   await:FILE say "waiting" and wait until FILE exists (the parent's go)
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/platform/PreferenceStore.h"

namespace {

void Report(const std::string& line) {
  const std::string text = line + "\n";
  if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <store file> <step>...\n", argv[0]);
    return 1;
  }
  using engine::PreferenceStore;
  const std::string path = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string step = argv[i];
    if (step == "nobody") {
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 4;
    } else if (step == "open") {
      Report(std::string("open=") + (PreferenceStore::Open(path) ? "true" : "false"));
    } else if (step.rfind("get:", 0) == 0) {
      Report(step.substr(4) + "=" + std::to_string(PreferenceStore::GetInt(step.substr(4), -1)));
    } else if (step.rfind("inc:", 0) == 0) {
      PreferenceStore::SetInt(step.substr(4), PreferenceStore::GetInt(step.substr(4), 0) + 1);
    } else if (step == "flush") {
      Report(std::string("flush=") + (PreferenceStore::Flush() ? "true" : "false"));
    } else if (step == "writable") {
      if (::chmod(std::filesystem::path(path).parent_path().c_str(), 0755) != 0) return 5;
    } else if (step.rfind("set:", 0) == 0 && step.find('=') != std::string::npos) {
      const size_t equals = step.find('=');
      PreferenceStore::SetInt(step.substr(4, equals - 4), std::stoi(step.substr(equals + 1)));
    } else if (step.rfind("await:", 0) == 0) {
      Report("waiting");
      // The parent creates the file; a parent that died leaves no one to wait for.
      while (!std::filesystem::exists(step.substr(6))) {
        if (::getppid() == 1) return 6;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    } else {
      return 1;
    }
  }
  return 0;
}
