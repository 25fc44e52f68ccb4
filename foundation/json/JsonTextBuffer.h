#pragma once

// The growing text of a JSON writer. Writers claim room for the longest
// form of what they write and then store bytes directly, so the common case
// costs one capacity check per value instead of one per byte.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace VeltoEngine {

class JsonTextBuffer {
 public:
  // Room for at least `n` more bytes; write them, then Commit the end.
  char* Claim(size_t n) {
    if (_data.size() - _size < n) Grow(n);
    return _data.data() + _size;
  }
  void Commit(const char* end) { _size = static_cast<size_t>(end - _data.data()); }

  void Put(char c) { *Claim(1) = c, ++_size; }
  void Put(std::string_view s) {
    char* p = Claim(s.size());
    if (!s.empty()) std::memcpy(p, s.data(), s.size());
    _size += s.size();
  }
  void PutRepeated(char c, size_t count) {
    std::memset(Claim(count), c, count);
    _size += count;
  }

  size_t Size() const { return _size; }
  // The text written so far.
  const std::string& Str() {
    _data.resize(_size);
    return _data;
  }
  std::string Take() {
    _data.resize(_size);
    std::string text = std::move(_data);
    Clear();
    return text;
  }
  void Clear() {
    _data.clear();
    _size = 0;
  }

 private:
  void Grow(size_t n) { _data.resize(std::max(_data.size() * 2, _size + n + 256)); }

  std::string _data;  // its size is the room; _size the bytes written
  size_t _size = 0;
};

}  // namespace VeltoEngine
