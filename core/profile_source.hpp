// What the script reader needs of a profile (INI) file: Windows' own
// profile calls in setup, the portable reader elsewhere. Portable.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The largest buffer key names are read into: 16 MiB, far beyond any script.
constexpr size_t kMaxKeysBuffer = size_t{16} << 20;

// What the reader needs of a profile (INI) file.
class ProfileSource {
 public:
  virtual ~ProfileSource() = default;
  // Value of key in section, or def; at most 1,023 characters.
  virtual std::string ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) = 0;
  // Key names of section in file order, as far as kMaxKeysBuffer bytes
  // (names with their terminators) hold them.
  virtual std::vector<std::string> ReadKeys(const std::string& section) = 0;
  // Why the file's text cannot be read exactly as its byte order mark
  // says, or empty.
  virtual std::string TextProblem() const = 0;
};
