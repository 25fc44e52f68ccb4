#pragma once

#include <string>
#include <string_view>

namespace engine {

// Collects the errors met while loading one content file. Every error goes
// to the log at once, naming the file and where in it (object path,
// component, field), so that a broken file can be fixed from the message.
class LoadReport {
 public:
  explicit LoadReport(std::string file) : _file(std::move(file)) {}

  // "[Content] FILE: WHERE: MESSAGE" (WHERE left out when empty).
  void Error(std::string_view where, std::string_view message);

  const std::string& file() const { return _file; }
  int errorCount() const { return _errors; }
  bool ok() const { return _errors == 0; }

 private:
  std::string _file;
  int _errors = 0;
};

}  // namespace engine
