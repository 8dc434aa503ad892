// The record of installed files.
#include "engine/file_sums.hpp"

#include <cctype>

#include "core/text_codes.hpp"

void FileSums::Set(const std::string& path, const FileSum& sum) {
  // The key is the folded path, while the entry keeps the spelling given; a later path that folds
  // alike replaces both the sum and the spelling.
  byPath_[FoldCase(path)] = {path, sum};
}

const FileSum* FileSums::Find(const std::string& path) const {
  const auto it = byPath_.find(FoldCase(path));
  return it == byPath_.end() ? nullptr : &it->second.sum;
}

std::string FileSums::FileBytes() const {
  std::string out;
  // The map runs in folded-key order, so lines come out sorted by folded path, not in the order
  // Set was called.
  for (const auto& [key, e] : byPath_)
    out += std::to_string(e.sum.size) + " " + e.sum.sha256 + " " + e.path + "\r\n";
  return out;
}

FileSums FileSums::FromBytes(const std::string& bytes) {
  FileSums sums;
  for (size_t pos = 0; pos < bytes.size();) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t a = line.find(' ');
    const size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
    // A line needs two spaces, a size of 1 to 20 characters, a hash of exactly 64 and a path after
    // it: for "12 <64 hex> a.txt", a is 2 and b is 67.
    if (b == std::string::npos || a == 0 || a > 20 || b - a - 1 != 64 || b + 1 >= line.size())
      continue;
    FileSum sum;
    bool digits = true;
    for (size_t i = 0; i < a; ++i) {
      digits = digits && std::isdigit(static_cast<unsigned char>(line[i]));
      // The size is summed even past a non-digit; the line is then dropped below.
      sum.size = sum.size * 10 + static_cast<uint64_t>(line[i] - '0');
    }
    sum.sha256 = line.substr(a + 1, 64);
    for (const char c : sum.sha256) digits = digits && std::isxdigit(static_cast<unsigned char>(c));
    // The path is everything after the second space, spaces included.
    if (digits) sums.Set(line.substr(b + 1), sum);
  }
  return sums;
}
