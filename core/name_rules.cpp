// Rules for names of installed files and of the application.
#include "core/name_rules.hpp"

#include <cstring>

#include "core/letter_case.hpp"
#include "core/text_codes.hpp"

// Every byte below 0x20, NUL included, is refused before strchr looks at the list of printable
// ones.
bool IsForbiddenInNames(unsigned char c) { return c < 0x20 || std::strchr("<>:\"|?*", c); }

bool HasFolderPart(const std::string& name) {
  // ':' counts as well, so a drive-qualified name such as "c:x.txt" is not bare either.
  return name.find_first_of("\\/:") != std::string::npos;
}

bool IsDeviceName(const std::string& name) {
  // Only the text before the first dot counts, with trailing blanks dropped: "CON .txt" and
  // "com1.log" are devices, while "com10" (two digits) and "com" (none) are not.
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  stem = AsciiLower(stem);
  for (const char* device : {"con", "prn", "aux", "nul"})
    if (stem == device) return true;
  if (stem.size() < 4 || (stem.compare(0, 3, "com") != 0 && stem.compare(0, 3, "lpt") != 0))
    return false;
  const std::string digit = stem.substr(3);
  // Windows takes the superscript digits 1 to 3 for ports as well.
  return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" ||
         digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

namespace {

// What is wrong with one part of a path, or nullptr.
const char* PartProblem(const std::string& part) {
  if (part.empty()) return "has an empty part (a doubled, leading or trailing \\)";
  if (part == "." || part == "..") return "climbs out of its folder (a . or .. part)";
  for (const char c : part)
    if (IsForbiddenInNames(static_cast<unsigned char>(c)))
      return "holds <, >, :, \", |, ?, * or a control character, which Windows allows in no "
             "file name";
  // Tested after the characters, so a part such as "a?." is reported for its "?".
  if (part.back() == '.' || part.back() == ' ')
    return "has a part that ends in a dot or blank, which Windows drops";
  if (IsDeviceName(part)) return "has a part that Windows keeps for a device (such as CON or AUX)";
  return nullptr;
}

// Sets why only when the caller passed one, and always answers with the empty string that means
// refusal.
std::string Refuse(std::string* why, const char* problem) {
  if (why) *why = problem;
  return "";
}

}  // namespace

std::string RelativePath(const std::string& name, std::string* why) {
  if (name.empty()) return Refuse(why, "is empty");
  // A leading separator names a root, and ':' as the second character names a drive, as in
  // "c:app.exe".
  if (name[0] == '\\' || name[0] == '/' || (name.size() > 1 && name[1] == ':'))
    return Refuse(why, "names a drive or a root, not a path below its folder");
  std::string path;
  for (size_t start = 0;;) {
    const size_t end = name.find_first_of("\\/", start);
    // With end at npos, substr takes the rest of name, so the last part is checked like the
    // others; "a\" leaves an empty last part and is refused.
    const std::string part = name.substr(start, end - start);
    if (const char* problem = PartProblem(part)) return Refuse(why, problem);
    path += part;
    if (end == std::string::npos) return path;
    // Every separator, "/" or "\", comes out as "\": "locale/de/app.mo" becomes
    // "locale\de\app.mo".
    path += '\\';
    start = end + 1;
  }
}

std::string MemberName(const std::string& relativePath) {
  std::string member = relativePath;
  for (char& c : member)
    if (c == '\\') c = '/';
  return member;
}

std::string RelativeParent(const std::string& relativePath) {
  const size_t sep = relativePath.rfind('\\');
  return sep == std::string::npos ? std::string() : relativePath.substr(0, sep);
}

std::string AppNameProblem(const std::string& name) {
  if (name.find_first_not_of(' ') == std::string::npos) return "empty or all blanks";
  // Counted in UTF-16 units, so each character beyond U+FFFF uses two of the 255.
  if (Utf16Length(name) > 255)
    return "longer than the 255 UTF-16 units Windows allows in a registry key's name";
  for (const char c : name)
    if (c == '\\' || c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return "holds \\, / or a control character, so it would name another registry key";
  for (const char c : name)
    if (IsForbiddenInNames(static_cast<unsigned char>(c)))
      return "holds one of < > : \" | ? *, which Windows allows in no folder name";
  // "." and ".." are refused here because they end in a dot; back() has a character to read, since
  // the first check rules out an empty name.
  if (name.back() == '.' || name.back() == ' ')
    return "ends in a dot or blank, so it names no folder of its own";
  if (IsDeviceName(name))
    return "is a name Windows keeps for a device, so it names no folder of its own";
  return "";
}

bool IsValidAppName(const std::string& name) { return AppNameProblem(name).empty(); }
