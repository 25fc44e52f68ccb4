#pragma once

namespace engine {

// How deep the content loader is, over every file being loaded at once:
// object entries, field values and files loaded from inside other files
// (a template naming a template, an asset naming an asset) all count on
// one shared count. A file's own limits alone would let a chain of files,
// each naming the next, run the stack out.
class LoadDepth {
 public:
  // Levels of objects and values over the whole chain of files.
  static constexpr int MAX_LEVELS = 128;
  // Files loaded from inside other files.
  static constexpr int MAX_FILES = 32;
  // JSON nesting a content file may have at all; deeper files are refused
  // before anything walks them.
  static constexpr int MAX_JSON_NESTING = 512;

  // One more level (or file) while alive.
  class Level {
   public:
    Level();
    ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    bool tooDeep() const;
  };
  class File {
   public:
    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    bool tooDeep() const;
  };
};

}  // namespace engine
