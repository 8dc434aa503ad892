// Setup record, line lists, macros.
#include "engine/setup_rec.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "core/letter_case.hpp"
#include "core/name_rules.hpp"
#include "core/text_codes.hpp"

namespace {

// Text that TryStrToInt rejects reads as false, and any nonzero number reads as true, "2" as well
// as "1".
bool ReadBool(ProfileSource& p, const char* key) {
  int value = 0;
  return TryStrToInt(p.ReadString("MAIN", key, "0"), value) && value != 0;
}

// Keys that differ only in letter case end up on one line, with the later value replacing the
// earlier one; a key with an empty value is not stored.
void ReadSection(ProfileSource& p, const char* section, LineList& list) {
  for (const std::string& key : p.ReadKeys(section)) list.Set(key, p.ReadString(section, key, ""));
}

}  // namespace

std::string ShortString(const std::string& s) { return CutToCharacters(s, kShortStringMax); }

ptrdiff_t LineList::Find(const std::string& key) const {
  // The index is built lazily at the first lookup after it was marked stale, and it takes only
  // lines that hold an "="; emplace keeps an existing entry, so among duplicate keys the first
  // line wins.
  if (!indexed_) {
    index_.clear();
    for (size_t i = 0; i < lines_.size(); ++i) {
      const size_t eq = lines_[i].find('=');
      if (eq != std::string::npos) index_.emplace(AsciiLower(lines_[i].substr(0, eq)), i);
    }
    indexed_ = true;
  }
  const auto it = index_.find(AsciiLower(key));
  return it == index_.end() ? -1 : static_cast<ptrdiff_t>(it->second);
}

std::string LineList::Get(const std::string& key) const {
  const ptrdiff_t i = Find(key);
  // The value is everything after the first "=", so "Dir0=C:\a=b" gives "C:\a=b".
  return i < 0 ? std::string() : lines_[i].substr(lines_[i].find('=') + 1);
}

void LineList::Set(const std::string& key, const std::string& value) {
  const ptrdiff_t i = Find(key);
  if (value.empty()) {
    if (i >= 0) {
      lines_.erase(lines_.begin() + i);
      indexed_ = false;  // later lines moved up
    }
  } else if (i >= 0) {
    lines_[i] = key + "=" + value;  // same key but for letter case
  } else {
    // Appending leaves every earlier position as it was, so the new line is added to the index and
    // nothing is rebuilt.
    lines_.push_back(key + "=" + value);
    const std::string& line = lines_.back();
    index_.emplace(AsciiLower(line.substr(0, line.find('='))), lines_.size() - 1);
  }
}

std::string ScriptError(const TSetupRec& rec) {
  // The checks run in this order, and only the first problem found is reported.
  if (!rec.TextProblem.empty()) return "Setup script error: setup.ini " + rec.TextProblem + ".";
  if (!IsValidAppName(rec.AppName)) return "Setup script error: AppName is missing or invalid.";
  if (!rec.Program.empty() && RelativePath(rec.Program).empty())
    return "Setup script error: Program must name a file below the installation directory.";
  return "";
}

void LoadSetupRec(TSetupRec& rec, ProfileSource& p) {
  rec.TextProblem = p.TextProblem();
  rec.AppName = ShortString(p.ReadString("MAIN", "AppName", ""));
  rec.InstPath = ShortString(p.ReadString("MAIN", "InstPath", ""));
  rec.FolderName = ShortString(p.ReadString("MAIN", "FolderName", ""));
  rec.DiskSpace = ShortString(p.ReadString("MAIN", "DiskSpace", "0"));
  rec.RunOnStart = ReadBool(p, "RunOnStart");
  rec.OnDesktop = ReadBool(p, "OnDesktop");
  rec.OnQuickLaunch = ReadBool(p, "OnQuickLaunch");
  rec.OnStartMenu = ReadBool(p, "OnStartMenu");
  rec.Version = ShortString(p.ReadString("MAIN", "Version", ""));
  rec.Publisher = ShortString(p.ReadString("MAIN", "Publisher", ""));
  rec.URL = ShortString(p.ReadString("MAIN", "URL", ""));
  rec.FastInstall = ReadBool(p, "FastInstall");
  rec.Rollback = ReadBool(p, "Rollback");
  rec.UserScope = AsciiLower(p.ReadString("MAIN", "Scope", "")) == "user";
  // AppName is read first because Program's default is built from it: AppName "Demo" with no
  // Program key gives "Demo.exe".
  rec.Program = ShortString(p.ReadString("MAIN", "Program", rec.AppName + ".exe"));
  ReadSection(p, "GROUPS", rec.Groups);
  ReadSection(p, "FILES", rec.Files);
  // Scripts write one extra character after every FILES value.
  for (std::string& line : rec.Files.Lines())
    if (!line.empty()) {
      // One character, not one byte: "東" is three bytes of UTF-8.
      size_t last = line.size() - 1;
      while (last > 0 && (static_cast<unsigned char>(line[last]) & 0xC0) == 0x80) --last;
      // UTF-8 continuation bytes have the form 10xxxxxx, so stepping back over them reaches the
      // lead byte of the last character; erasing from there turns "File0=abcX" into "File0=abc".
      // Lines() has marked the index stale.
      line.erase(last);
    }
}

void ReplaceMacro(std::string& text, size_t capacity, const std::string& macro,
                  const std::string& replacement) {
  // The position found in the lower-cased copy is used in text itself, which holds while
  // AsciiLower moves no byte.
  const size_t at = AsciiLower(text).find(AsciiLower(macro));
  if (at == std::string::npos) return;
  text.replace(at, macro.size(), replacement);
  text = CutToCharacters(text, capacity);
}

void ExpandGroupDirs(TSetupRec& rec, const std::string& appPath, const std::string& windowsDir) {
  const std::pair<const char*, std::string> macros[] = {
      {"<application path>", appPath},
      {"<system>", windowsDir + "\\System"},
      {"<windir>", windowsDir},
  };
  // Two stored lines make one group, so five lines give three groups, keyed Dir0 to Dir2.
  for (size_t n = 0; n < rec.GroupCount(); ++n) {
    const std::string key = "Dir" + std::to_string(n);
    std::string dir = ShortString(rec.Groups.Get(key));
    for (const auto& [macro, value] : macros)
      if (dir.find(macro) != std::string::npos) ReplaceMacro(dir, kShortStringMax, macro, value);
    // A missing Dir<n> reads as empty and stays missing, since Set with an empty value would only
    // delete.
    if (!dir.empty()) rec.Groups.Set(key, dir);
  }
}

std::string GroupDir(const TSetupRec& rec, const std::string& groupName,
                     const std::string& instPath) {
  // Names compare exactly, letter case included, unlike the keys, and the first match wins.
  for (size_t k = 0; k < rec.GroupCount(); ++k)
    if (rec.Groups.Get("Name" + std::to_string(k)) == groupName)
      return rec.Groups.Get("Dir" + std::to_string(k));
  return instPath;
}
