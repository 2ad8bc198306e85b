// Reading the thank-yous' pack file (spoken_thanks.h), which make_thanks.sh writes beside the
// generated source and the web build fetches after its first frame.
#include <cstring>

#include "content/audio/spoken_thanks.h"

namespace egg::content {
namespace {

// Parses a pack held in memory into strings and byte vectors it owns, then lends them out as plain
// pointer records. One offset moves through the bytes: past the header, then for each recording
// past a text line and the run of bytes that line announces. A fault at any point drops what was
// read before it, so the caller gets a whole pack or none.
constexpr char kPackHeader[] = "egg-voices 1\n";
// More than this is no pack of a few words.
constexpr size_t kMostRecordings = 16;

}  // namespace

std::vector<SpokenRecording> SpokenPack::Recordings() const {
  std::vector<SpokenRecording> out;
  for (size_t i = 0; i < wavs.size() && i < words.size(); ++i) {
    out.push_back({words[i].c_str(), wavs[i].data(), wavs[i].size()});
  }
  return out;
}

std::optional<SpokenPack> ReadSpokenPack(const unsigned char* bytes, size_t size, std::string& error) {
  // sizeof counts the terminating zero, which the file does not hold, so 13 bytes are compared.
  const size_t headerSize = sizeof kPackHeader - 1;
  if (bytes == nullptr || size < headerSize || std::memcmp(bytes, kPackHeader, headerSize) != 0) {
    error = "not a voice pack (no \"egg-voices 1\" line)";
    return std::nullopt;
  }
  SpokenPack pack;
  size_t at = headerSize;
  while (at < size) {
    if (pack.wavs.size() == kMostRecordings) {
      error = "more than " + std::to_string(kMostRecordings) + " recordings";
      return std::nullopt;
    }
    const std::string which = "recording " + std::to_string(pack.wavs.size() + 1);
    const void* found = std::memchr(bytes + at, '\n', size - at);
    if (found == nullptr) {
      error = which + ": its line has no end";
      return std::nullopt;
    }
    const std::string line(reinterpret_cast<const char*>(bytes + at),
                           static_cast<const unsigned char*>(found) - (bytes + at));
    at += line.size() + 1;
    size_t digits = 0;
    size_t length = 0;
    // Nine digits at most keep the length below 10^9, so it cannot overflow; a tenth digit fails
    // the space test below. "1200 thank you" gives length 1200 and digits 4.
    while (digits < line.size() && digits < 9 && line[digits] >= '0' && line[digits] <= '9') {
      length = length * 10 + static_cast<size_t>(line[digits] - '0');
      ++digits;
    }
    if (digits == 0 || digits >= line.size() || line[digits] != ' ' || digits + 1 == line.size()) {
      error = which + ": the line \"" + line.substr(0, 40) + "\" is not \"<bytes> <words>\"";
      return std::nullopt;
    }
    // The newline was found inside the buffer, so at is no more than size and the subtraction
    // cannot wrap.
    if (length == 0 || length > size - at) {
      error = which + ": " + std::to_string(length) + " bytes said, " + std::to_string(size - at) + " left";
      return std::nullopt;
    }
    pack.words.push_back(line.substr(digits + 1));
    pack.wavs.emplace_back(bytes + at, bytes + at + length);
    at += length;
  }
  if (pack.wavs.empty()) {
    error = "no recordings";
    return std::nullopt;
  }
  return pack;
}

}  // namespace egg::content
