// Installation log lines, file form and record grammar.
#include "engine/install_log.hpp"

#include "core/letter_case.hpp"

#include <set>
#include <utility>

std::string InstallLog::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

}  // namespace

std::string InstallLog::FileBytes(const AnsiCodec& codec) const {
  std::string ansi;
  // The code page form is kept only when every character converts exactly; otherwise the text goes
  // out as UTF-8 behind the mark.
  if (codec.toAnsi(Text(), ansi)) return ansi;
  return kUtf8Mark + Text();
}

std::vector<std::string> InstallLog::LinesOfFile(const std::string& bytes, const AnsiCodec& codec) {
  // A file with the UTF-8 mark skips its three bytes and is not converted; any other is read in
  // the code page.
  if (bytes.compare(0, 3, kUtf8Mark) == 0) return SplitLines(bytes.substr(3));
  return SplitLines(codec.fromAnsi(bytes));
}

std::vector<std::string> InstallLog::SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // CR LF is one break, so "a\r\n\nb" gives "a", "", "b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text after the last break is still a line, but a final break adds no empty one.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

LogRecord InstallLog::Classify(const std::string& line, std::string& path) {
  if (line.compare(0, 5, ">>>> ") == 0) {
    path = line.substr(5);
    // Read as a file, it would also remove just that folder once empty.
    if (path.size() > 1 && path.back() == '\\') {
      path.pop_back();
      return LogRecord::Folder;
    }
    return LogRecord::FileAndDir;
  }
  if (line.compare(0, 3, ">> ") == 0) {
    path = line.substr(3);
    return LogRecord::File;
  }
  path.clear();
  return LogRecord::None;
}

namespace {

// A record as the uninstaller acts on it; Windows paths ignore case.
std::pair<LogRecord, std::string> RecordKey(const std::string& line) {
  std::string path;
  const LogRecord kind = InstallLog::Classify(line, path);
  return {kind, AsciiLower(path)};
}

}  // namespace

size_t InstallLog::KeepEarlierRecords(const std::vector<std::string>& earlier) {
  std::set<std::pair<LogRecord, std::string>> known;
  // This log's own records go in first, so an earlier line naming the same kind and path is never
  // added.
  for (const std::string& line : lines_) known.insert(RecordKey(line));
  size_t kept = 0;
  for (const std::string& line : earlier) {
    const auto key = RecordKey(line);
    // ">>>> " does all that ">> " does for the same path.
    if (key.first == LogRecord::None || known.count({LogRecord::FileAndDir, key.second}) ||
        !known.insert(key).second)
      continue;
    // The heading is added once, just before the first kept line, so nothing at all is added when
    // no line is kept.
    if (kept++ == 0) Add("Kept from the earlier installation:");
    Add(line);
  }
  return kept;
}
