/*
 * Converts between WAVE bytes and interleaved float samples. Decoding first walks the chunks to
 * find the format and the data, then validates the format fields, and only then converts samples,
 * so the two chunks may come in either order. Encoding writes a fixed header followed by 16-bit
 * samples.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

namespace {
constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_FLOAT = 3;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
// Caps the file size at 1 GiB before memory is reserved for it.
constexpr size_t MAX_WAV_BYTES = size_t{1} << 30;

// The file's numbers are little-endian; building them from single bytes works on any host and at
// any alignment.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  // Each byte is widened to unsigned before the shift, since a high byte of 0x80 or more shifted
  // by 24 would not fit a signed int.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

float SampleAt(const uint8_t* p, uint16_t format, int bits) {
  if (format == FORMAT_FLOAT) {
    if (bits == 32) {
      float f;
      // Copied rather than cast, because a sample may lie at an address not aligned for its type.
      std::memcpy(&f, p, 4);
      // NaN and infinities become silence, which keeps them out of later mixing.
      return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
    }
    double d;
    std::memcpy(&d, p, 8);
    return std::isfinite(d) ? static_cast<float>(std::clamp(d, -1.0, 1.0)) : 0.0f;
  }
  switch (bits) {
    // 8-bit samples are unsigned with silence at 128: 0 gives -1, and 255 gives about 0.992.
    case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16: return static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.0f;
    case 24: {
      int32_t v = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
      // Extends the sign from bit 23: 0xFFFFFF is 16777215, and subtracting 16777216 gives -1.
      if (v & 0x800000) v -= 0x1000000;
      return static_cast<float>(v) / 8388608.0f;
    }
    default: return static_cast<float>(static_cast<double>(static_cast<int32_t>(U32(p))) / 2147483648.0);
  }
}
}  // namespace

bool DecodeWav(std::span<const uint8_t> bytes, PcmData& out, std::string& error) {
  // Cleared first, so a failed decode leaves no samples from an earlier one.
  out = {};
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  const uint8_t* fmt = nullptr;
  size_t fmtSize = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  // Both the tag and the size field must fit, which also keeps the subtraction for available from
  // wrapping. If a chunk type occurs twice, the later one counts.
  while (pos + 8 <= bytes.size()) {
    const uint8_t* header = bytes.data() + pos;
    const size_t size = U32(header + 4);
    const size_t available = bytes.size() - pos - 8;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      if (size > available) {
        error = "the format chunk runs past the end of the file";
        return false;
      }
      fmt = header + 8;
      fmtSize = size;
    } else if (std::memcmp(header, "data", 4) == 0) {
      data = header + 8;
      dataSize = std::min(size, available);  // a truncated data chunk keeps what is there
      if (size > available) break;
    }
    // A chunk that claims more than is left cannot be stepped over, so the walk ends with what was
    // found. Past this check, size is bounded by the file and pos cannot overflow.
    if (size > available) break;
    // A chunk of 5 bytes moves pos by 14: 8 for the header, 5 for the content and 1 for padding.
    pos += 8 + size + (size & 1);  // chunks are padded to even sizes
  }
  if (!fmt || fmtSize < 16) {
    error = "no format chunk";
    return false;
  }
  if (!data) {
    error = "no data chunk";
    return false;
  }
  uint16_t format = U16(fmt);
  const int channels = U16(fmt + 2);
  const uint32_t rate = U32(fmt + 4);
  const int bits = U16(fmt + 14);
  if (format == FORMAT_EXTENSIBLE) {
    if (fmtSize < 40) {
      error = "extensible format chunk too short";
      return false;
    }
    format = U16(fmt + 24);  // first two bytes of the sub-format GUID
  }
  if (channels < 1 || channels > 8) {
    error = "unsupported channel count " + std::to_string(channels);
    return false;
  }
  if (rate < 1000 || rate > 384000) {
    error = "unsupported sample rate " + std::to_string(rate);
    return false;
  }
  const bool intOk = format == FORMAT_PCM && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool floatOk = format == FORMAT_FLOAT && (bits == 32 || bits == 64);
  if (!intOk && !floatOk) {
    error = "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits";
    return false;
  }
  const size_t frameBytes = static_cast<size_t>(channels) * static_cast<size_t>(bits / 8);
  // A partial frame at the end is dropped: 10 bytes of 16-bit stereo make 2 frames of 4 bytes. The
  // checks above keep frameBytes above zero, and an empty data chunk decodes to zero samples.
  const size_t frames = dataSize / frameBytes;
  out.channels = channels;
  out.sampleRate = static_cast<int>(rate);
  out.samples.resize(frames * static_cast<size_t>(channels));
  const size_t sampleBytes = static_cast<size_t>(bits / 8);
  for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = SampleAt(data + i * sampleBytes, format, bits);
  return true;
}

// Loads the whole file and hands it to DecodeWav. When opening or reading fails, out keeps its
// earlier content, as only DecodeWav clears it.
bool ReadWavFile(const std::string& path, PcmData& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<size_t>(size) > MAX_WAV_BYTES) {
    error = "file too large: " + path;
    return false;
  }
  in.seekg(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  return DecodeWav(bytes, out, error);
}

std::vector<uint8_t> EncodeWav16(const PcmData& pcm) {
  std::vector<uint8_t> b;
  auto put16 = [&](uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
  const uint32_t channels = static_cast<uint32_t>(std::max(pcm.channels, 1));
  tag("RIFF");
  // The RIFF size leaves out its own 8 bytes of tag and size, so it is the 44-byte header less 8,
  // plus the data.
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(FORMAT_PCM);
  put16(channels);
  put32(static_cast<uint32_t>(pcm.sampleRate));
  // Bytes per second: 48000 Hz stereo gives 192000.
  put32(static_cast<uint32_t>(pcm.sampleRate) * channels * 2);
  put16(channels * 2);
  put16(16);
  tag("data");
  put32(dataBytes);
  for (float s : pcm.samples) {
    const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    // Scaling by 32767 keeps +1 within int16_t. DecodeWav divides by 32768, so 1.0 comes back as
    // about 0.99997.
    put16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
  }
  return b;
}

}  // namespace engine
