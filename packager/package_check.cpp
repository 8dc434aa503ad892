// The package check.
#include "packager/package_check.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>

#include "core/ini_file.hpp"
#include "core/letter_case.hpp"
#include "core/name_rules.hpp"
#include "core/text_codes.hpp"
#include "engine/destination.hpp"
#include "engine/setup_rec.hpp"
#include "engine/unzip_command.hpp"
#include "packager/folder.hpp"
#include "packager/install_names.hpp"
#include "packager/safe_files.hpp"
#include "packager/zip_archive.hpp"
#include "shell/link_rules.hpp"

namespace qpack {

namespace {

const std::vector<std::string> kGroupStems = {"Name", "Dir"};
const std::vector<std::string> kFileStems = {"Name", "Group", "ShortCut", "Descritpion"};

// "Name12" is stem "Name", number 12; numbers are written without leading
// zeros, as setup builds the keys it looks up.
bool SplitKey(const std::string& key, const std::vector<std::string>& stems, std::string& stem,
              size_t& number) {
  // The stem ends after the last non-digit, so "Name12" gives 4 and number 12; an all-digit key
  // makes find_last_not_of return npos and the sum 0, which is rejected, as is a key with no
  // digits at its end. At most nine digits keeps the number within what std::stoul returns on any
  // platform.
  const size_t digits = key.find_last_not_of("0123456789") + 1;
  if (digits == 0 || digits == key.size() || key.size() - digits > 9) return false;
  // A lone "0" is allowed, but "Name07" is rejected because setup would never look up that
  // spelling.
  if (key[digits] == '0' && key.size() - digits > 1) return false;
  // The stem is compared with SameAsciiText, and the spelling from stems is returned, so callers
  // can look stems up in one spelling whatever case the script uses.
  for (const std::string& s : stems)
    if (SameAsciiText(key.substr(0, digits), s)) {
      stem = s;
      number = std::stoul(key.substr(digits));
      return true;
    }
  return false;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// A Windows path as the system resolves it, for comparing: letter case,
// doubled or trailing backslashes and "." parts make no difference, and
// ".." goes up.
std::string PathKey(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Running while start equals the size handles the last part even when the path ends in a
  // separator; find_first_of gives npos there, which std::min turns into the size.
  while (start <= path.size()) {
    const size_t end = std::min(path.find_first_of("\\/", start), path.size());
    const std::string part = FoldCase(path.substr(start, end - start));
    // ".." never pops the first part, so "C:\\a\\..\\..\\b" gives "c:\\b" (case folded), keeping
    // the drive as the root.
    if (part == "..") {
      if (parts.size() > 1) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string key;
  for (const std::string& part : parts) key += (key.empty() ? "" : "\\") + part;
  return key;
}

// The script, or an empty one (with an error) when it cannot be read as a
// regular file within the size limit.
IniFile ReadScript(const std::string& path, Report& report, bool& unread) {
  // A missing script yields an empty one without an error, because Run reports the missing file
  // itself and stops.
  if (!IsFile(path)) return IniFile("");
  try {
    // A read failure sets unread, so Run stops before LoadSetupRec instead of checking an empty
    // script as if it were real.
    return IniFile(ReadRegularFile(path, kMaxScriptBytes));
  } catch (const std::exception& e) {
    report.Error("setup.ini", 0, "", e.what());
    unread = true;
    return IniFile("");
  }
}

// Holds one package's state while the functions in Checks() run over it in order; each check reads
// fields that earlier ones fill (members_, instPath_, expanded_, filesNumbered_, used_,
// unpacked_).
class Checker {
 public:
  // ini_'s initializer writes scriptUnread_, which works because scriptUnread_ is declared before
  // ini_ and so is already false when ReadScript runs.
  Checker(const std::string& dir, const CheckOptions& opt, Report& report)
      : dir_(dir),
        opt_(opt),
        report_(report),
        ini_(ReadScript(dir + "/setup.ini", report, scriptUnread_)) {}

  void Run();

  void CheckScriptText() {
    if (!rec_.TextProblem.empty())
      report_.Error("setup.ini", 0, "", rec_.TextProblem + ": setup refuses to install");
  }
  // The count passed is how many entries setup visits, which CheckKeys compares with the numbers
  // the keys carry.
  void CheckGroupKeys() { CheckKeys("GROUPS", kGroupStems, rec_.GroupCount()); }
  void CheckFileKeys() { CheckKeys("FILES", kFileStems, rec_.FileCount()); }
  void CheckScriptCode() {
    if (ini_.AnsiAbove127())
      report_.Warning("setup.ini", 0, "",
                      "holds bytes above 127 but no byte order mark: setup reads it in the end "
                      "user's ANSI code page, which may show other letters; save it as UTF-8 "
                      "with a mark");
  }
  void CheckLicenceFile() {
    if (!IsFile(dir_ + "/license.txt"))
      report_.Warning("license.txt", 0, "", "missing: the package shows no licence agreement");
    else
      CheckLicence();
  }

  // The licence is read under the same size limit as the script; a non-empty reason from
  // MarkedTextProblem means the text would display wrongly.
  void CheckLicence() {
    try {
      const std::string why =
          MarkedTextProblem(ReadRegularFile(dir_ + "/license.txt", kMaxScriptBytes));
      if (!why.empty())
        report_.Error("license.txt", 0, "", why + ": the licence window would show other text");
    } catch (const std::exception& e) {
      report_.Error("license.txt", 0, "", e.what());
    }
  }

  // Falls back to the section header's line, so a message about a key that is absent still points
  // somewhere in the script.
  size_t Line(const std::string& section, const std::string& key) const {
    const std::vector<size_t> lines = ini_.LinesOf(section, key);
    return lines.empty() ? ini_.SectionLine(section) : lines.front();
  }
  void Error(const std::string& section, const std::string& key, const std::string& text) {
    report_.Error("setup.ini", Line(section, key), section + " " + key, text);
  }
  void Warning(const std::string& section, const std::string& key, const std::string& text) {
    report_.Warning("setup.ini", Line(section, key), section + " " + key, text);
  }
  // The value as written in the script; rec_ holds what LoadSetupRec read, and comparing the two
  // shows FILES values that lost their extra last character.
  std::string Raw(const std::string& section, const std::string& key) {
    return ini_.ReadString(section, key, "");
  }

  void ReadArchive() {
    // Without the archive haveArchive_ stays false, and the member, disk-space and Name checks
    // that need it skip their work.
    if (!IsFile(dir_ + "/setup.dat")) {
      report_.Error("setup.dat", 0, "", "missing from the package: no file can be installed");
      return;
    }
    try {
      for (ZipMember& m : ReadZip(dir_ + "/setup.dat")) {
        // Method 0 is stored and 8 is deflated; each member gets at most one of these three
        // reports, the method error taking precedence.
        if (m.method != 0 && m.method != 8)
          report_.Error("setup.dat", 0, m.name,
                        "compressed by method " + std::to_string(m.method) +
                            ", which the unzip tool cannot read (only stored or deflated)");
        else if (m.unverified)
          report_.Warning("setup.dat", 0, m.name,
                          "not read through: it unpacks to " + std::to_string(m.size) +
                              " bytes, more than the check reads of an archive this size; setup "
                              "still checks its CRC as it installs it");
        else if (!m.intact)
          report_.Error("setup.dat", 0, m.name, m.problem);
        // The unzip tool matches without regard to case and extracts the
        // later of two: the check would judge the other.
        const std::string name = m.name;
        // byBase_ keeps the first member seen for each file-name part; it only serves the "inside
        // a folder" hint in CheckMember.
        byBase_.emplace(FoldCase(BaseName(name)), name);
        // On a duplicate the first member stays in members_ and the later one is dropped, so every
        // later lookup sees the first.
        if (!members_.emplace(FoldCase(name), std::move(m)).second)
          report_.Error("setup.dat", 0, name,
                        "a second member of this name (letter case aside): setup would install "
                        "one of the two, and the check judges the other");
      }
      // Set only after the whole archive was read; a failure partway leaves it false.
      haveArchive_ = true;
    } catch (const std::exception& e) {
      report_.Error("setup.dat", 0, "", e.what());
    }
  }
  const ZipMember* Member(const std::string& name) const {
    const auto it = members_.find(FoldCase(name));  // the tool matches with -C
    return it == members_.end() ? nullptr : &it->second;
  }

  // Must run before CheckEntries and CheckDiskSpace, since it fills instPath_ and expanded_, which
  // give the default install folders.
  void CheckMain() {
    if (Raw("MAIN", "AppName").empty())
      Error("MAIN", "AppName", "missing or empty: setup refuses to install");
    else if (const std::string why = AppNameProblem(rec_.AppName); !why.empty())
      Error("MAIN", "AppName", why + ": setup refuses to install");
    if (rec_.Program.empty())
      Warning("MAIN", "Program",
              "empty: the package has no program of its own, so nothing is started at the end "
              "and no App Paths key or StartUp shortcut is written");
    else if (std::string why; RelativePath(rec_.Program, &why).empty())
      Error("MAIN", "Program", Quote(rec_.Program) + " " + why + ": setup refuses to install");
    // Both sides are folded, so "User" or "MACHINE" pass; an empty Scope passes too.
    if (const std::string scope = FoldCase(Raw("MAIN", "Scope"));
        !scope.empty() && scope != FoldCase("user") && scope != FoldCase("machine"))
      Warning("MAIN", "Scope",
              Quote(Raw("MAIN", "Scope")) +
                  " is neither user nor machine: setup installs for all users (machine)");
    if (rec_.InstPath.empty())
      Warning("MAIN", "InstPath",
              "missing or empty: the user must type a path, and /S without /D= fails");
    instPath_ = rec_.InstPath;
    // With "<program files>" replaced by the configured folder, later length checks measure a
    // concrete default path.
    ReplaceMacro(instPath_, kShortStringMax, "<program files>", opt_.programFiles);
    expanded_ = rec_;
    ExpandGroupDirs(expanded_, instPath_, opt_.windowsDir);
  }

  // Keys of a numbered section: unknown ones, missing ones, gaps, and
  // entries beyond the count that setup takes from the number of lines.
  void CheckKeys(const std::string& section, const std::vector<std::string>& stems,
                 size_t visited) {
    // Entry number to the stems present with a non-empty value; "Name2" and "Group2" give
    // present[2] = {Name, Group}.
    std::map<size_t, std::set<std::string>> present;
    std::set<std::string> seen;
    for (const std::string& key : ini_.ReadKeys(section)) {
      // Keys are compared in lower case, so "name0" after "Name0" is handled once, warned about at
      // its second line.
      if (!seen.insert(AsciiLower(key)).second) continue;
      const std::vector<size_t> lines = ini_.LinesOf(section, key);
      if (lines.size() > 1)
        report_.Warning(
            "setup.ini", lines[1], section + " " + key,
            "written twice: setup uses the first value, on line " + std::to_string(lines[0]));
      if (Raw(section, key).empty()) continue;  // an empty value is not stored
      std::string stem;
      size_t number = 0;
      if (SplitKey(key, stems, stem, number)) {
        present[number].insert(stem);
      } else {
        std::string text = "not a key of [" + section + "] (" + stems[0] + "<n>";
        for (size_t i = 1; i < stems.size(); ++i) text += ", " + stems[i] + "<n>";
        text += "), but setup counts its line, which shifts the number of entries it reads";
        // The hint fires for keys such as "Description0", whose stem matches none of kFileStems.
        if (AsciiLower(key).rfind("description", 0) == 0)
          text += " (the key is spelled Descritpion<n>)";
        Error(section, key, text);
      }
    }
    // One past the highest number present: keys numbered 0, 1 and 5 give 6.
    const size_t numbered = present.empty() ? 0 : present.rbegin()->first + 1;
    // The key that stands for entry n in messages: its first present stem.
    auto keyOf = [&](size_t n) {
      for (const std::string& stem : stems)
        if (present[n].count(stem)) return stem + std::to_string(n);
      return stems[0] + std::to_string(n);
    };
    const std::string entry = section == "FILES" ? "file " : "group ";
    // Only the numbers that are there are visited: a key may carry a number
    // in the billions.
    size_t next = 0;  // the number that should come next
    for (const auto& [n, here] : present) {
      const std::string num = std::to_string(n);
      // Keys numbered 0 and 3 give one error, "no file 1 to 2", at key Name1.
      if (n > next)  // one line for a whole gap
        Error(section, stems[0] + std::to_string(next),
              "no " + entry + std::to_string(next) +
                  (n - 1 > next ? " to " + std::to_string(n - 1) : "") +
                  ": entries are numbered from 0 without gaps");
      next = n + 1;
      // Each stem absent from an entry is reported at the line of that entry's first present key.
      for (const std::string& stem : stems)
        if (!here.count(stem))
          report_.Error("setup.ini", Line(section, keyOf(n)), section + " " + stem + num,
                        "missing or empty: every entry needs all its keys with a value, or "
                        "setup counts too few entries");
    }
    const size_t lines = section == "FILES" ? rec_.Files.Count() : rec_.Groups.Count();
    // Entries numbered at or above the visited count are never read: with 3 visited and entries up
    // to 5, entries 3, 4 and 5 each get an error.
    for (auto it = present.lower_bound(visited); it != present.end(); ++it)
      Error(section, keyOf(it->first),
            entry + std::to_string(it->first) + " is never read: setup counts " +
                std::to_string(visited) + " entries from the " + std::to_string(lines) +
                " lines of [" + section + "]");
    if (section == "FILES") {
      // CheckEntries walks only this many entries, so CheckFileKeys must run before it.
      filesNumbered_ = numbered;
      // Numbers setup visits but no key carries each get an error: numbered 2 and visited 4 report
      // Name2 and Name3. With no lines at all the bound is at least 1, so entry 0 is reported.
      for (size_t n = numbered; n < std::max<size_t>(visited, lines == 0 ? 1 : 0); ++n)
        Error(section, "Name" + std::to_string(n),
              lines == 0 ? "no files: setup fails on an empty entry 0"
                         : "setup reads file " + std::to_string(n) +
                               ", which has no keys (other lines count too): it fails to "
                               "extract it");
    }
  }

  void CheckGroupDirs() {
    for (size_t k = 0; k < rec_.GroupCount(); ++k) {
      const std::string key = "Dir" + std::to_string(k);
      const std::string dir = AsciiLower(rec_.Groups.Get(key));
      // Lowering the value finds a macro in any case; if the original does not hold it in small
      // letters it was written with capitals, for example "<System>".
      for (const char* macro : {"<application path>", "<system>", "<windir>"})
        if (dir.find(macro) != std::string::npos &&
            rec_.Groups.Get(key).find(macro) == std::string::npos)
          Error("GROUPS", key,
                std::string("writes ") + macro +
                    " in capitals: setup replaces it only in small letters");
    }
  }

  // The comparison is exact, so letter case counts in group names.
  bool IsGroupName(const std::string& name) const {
    for (size_t k = 0; k < rec_.GroupCount(); ++k)
      if (rec_.Groups.Get("Name" + std::to_string(k)) == name) return true;
    return false;
  }

  void CheckEntries() {
    // Folded target path to the first entry installing there; it serves both the duplicate and the
    // file-versus-folder checks.
    std::map<std::string, size_t> targets;
    bool launchable = false, mainShortcut = false;
    // Without FastInstall setup takes the paced road that runs the unzip tool, which changes what
    // names and command lengths are allowed.
    const bool toolRoad = !rec_.FastInstall;
    const std::string program = RelativePath(rec_.Program);
    const std::string launch = program.empty() ? "" : PathKey(instPath_ + "\\" + program);
    // Only entries that setup visits and that keys number are walked.
    for (size_t n = 0; n < std::min(rec_.FileCount(), filesNumbered_); ++n) {
      const std::string num = std::to_string(n);
      const std::string name = rec_.Files.Get("Name" + num);
      const std::string group = rec_.Files.Get("Group" + num);
      const std::string shortcut = rec_.Files.Get("ShortCut" + num);
      // The shortcut named after AppName is what OnDesktop, OnQuickLaunch and OnStartMenu copy;
      // its presence is judged after the loop.
      if (shortcut == "Yes" && rec_.Files.Get("Descritpion" + num) == rec_.AppName)
        mainShortcut = true;
      if (!shortcut.empty() && shortcut != "Yes" && shortcut != "No")
        Warning("FILES", "ShortCut" + num,
                "reads " + Quote(shortcut) + ": only Yes makes a shortcut (letter case counts)");
      if (group != "Main" && !group.empty() && !IsGroupName(group)) {
        std::string text =
            "names no [GROUPS] entry (nor Main): the file goes into the "
            "installation path";
        // If the raw value, with its extra character, names a group, setup's dropping of the last
        // character is what broke it.
        if (IsGroupName(Raw("FILES", "Group" + num)))
          text += "; the value lacks its extra last character";
        Error("FILES", "Group" + num, text);
      }
      if (name.empty()) {
        // A raw value of one character leaves nothing once setup drops it.
        if (!Raw("FILES", "Name" + num).empty())
          Error("FILES", "Name" + num, "holds only the extra character: setup reads no name");
        continue;
      }
      // An entry with a bad name is not looked up, measured or compared further.
      if (const std::string problem = NameProblem(name, toolRoad); !problem.empty()) {
        Error("FILES", "Name" + num, problem);
        continue;
      }
      const std::string path = HasFolderPart(name) ? RelativePath(name) : name;
      CheckMember(num, path);
      const std::string dir = GroupDir(expanded_, group, instPath_);
      const std::string target = PathKey(dir + "\\" + path);
      // The first entry keeps the target; for Name0 and Name3 both resolving to "c:\\app\\a.txt",
      // Name3 is reported against Name0.
      if (const auto [it, added] = targets.emplace(target, n); !added)
        Error("FILES", "Name" + num,
              "installs to the same file as Name" + std::to_string(it->second) + " (" + dir + "\\" +
                  path + ")");
      if (target == launch) launchable = true;
      // One is added for the backslash between folder and name; lengths are counted in UTF-16
      // units.
      if (const size_t full = Utf16Length(dir) + 1 + Utf16Length(path); full > kMaxInstalledPath)
        Error("FILES", "Name" + num,
              "installs to a path of " + std::to_string(full) +
                  " characters with the default "
                  "path " +
                  dir + ": setup stops with \"Path too long!\" beyond " +
                  std::to_string(kMaxInstalledPath));
      // Only the paced road runs the unzip tool, whose command line is limited,
      // and only for ASCII names; the limit counts the bytes it gets in the
      // ANSI code page, one per character.
      const std::string parameters = UnzipParameters(opt_.archive, MemberName(path), dir);
      // Counting every byte that is not a UTF-8 continuation byte counts characters, so "é" (two
      // bytes) counts once.
      const size_t length = static_cast<size_t>(std::count_if(
          parameters.begin(), parameters.end(), [](char c) { return (c & 0xC0) != 0x80; }));
      const bool toolGets = toolRoad && std::all_of(name.begin(), name.end(), [](char c) {
                              return static_cast<unsigned char>(c) < 0x80;
                            });
      if (toolGets && length >= kUnzipParametersLimit)
        Error("FILES", "Name" + num,
              "the unzip command line for this file takes " + std::to_string(length) +
                  " characters (setup stops with \"Path too long!\" from " +
                  std::to_string(kUnzipParametersLimit) + " on) with the default path " + dir +
                  " and setup.dat in a download folder; shorten InstPath or the group's Dir, or "
                  "set FastInstall=1");
    }
    // Windows tells no file from a folder of the same name, letter case aside.
    for (const auto& [target, n] : targets)
      for (size_t sep = target.rfind('\\'); sep != std::string::npos && sep > 0;
           sep = target.rfind('\\', sep - 1))
        if (const auto it = targets.find(target.substr(0, sep)); it != targets.end())
          Error("FILES", "Name" + std::to_string(it->second),
                "installs a file where Name" + std::to_string(n) +
                    " needs a folder (letter case makes no difference on Windows)");
    // launch is empty when Program is, and then nothing needs installing for the launch.
    if (!launch.empty() && !launchable)
      Error("MAIN", "Program",
            "no FILES entry installs " + Quote(rec_.Program) +
                " below the installation path: setup's launch at the end fails");
    // The message names the first of the three options that is set.
    if ((rec_.OnDesktop || rec_.OnQuickLaunch || rec_.OnStartMenu) && !mainShortcut)
      Warning("MAIN",
              rec_.OnDesktop       ? "OnDesktop"
              : rec_.OnQuickLaunch ? "OnQuickLaunch"
                                   : "OnStartMenu",
              "these shortcuts copy the program-folder shortcut named after AppName, which no "
              "FILES entry makes (ShortCut<n> Yes with Descritpion<n> equal to AppName)");
  }

  // Marks the member used and adds its unpacked size, which CheckLeftoverMembers and
  // CheckDiskSpace read afterwards.
  void CheckMember(const std::string& num, const std::string& path) {
    if (!haveArchive_) return;
    const std::string name = MemberName(path);
    if (const ZipMember* m = Member(name)) {
      unpacked_ += m->size;
      used_.insert(FoldCase(m->name));
      return;
    }
    std::string text = "no member " + Quote(name) + " in setup.dat";
    const std::string raw = Raw("FILES", "Name" + num);
    std::string nested;
    // The folder hint is offered only for names without a folder of their own; byBase_ supplies
    // the first member with that file-name part.
    if (const auto it = byBase_.find(FoldCase(name)); it != byBase_.end() && !HasFolderPart(name))
      nested = it->second;
    // If the raw value, extra character included, is a member, setup's shortened name is what
    // misses; the text suggests adding "*" as the character to drop.
    if (Member(raw))
      text += ": the value lacks its extra last character (setup reads " + Quote(name) +
              "; write " + Quote(raw + "*") + ")";
    else if (!nested.empty())
      text += ": it is there inside a folder, as " + Quote(nested) +
              "; a name with its folder installs it (" + Backslashed(nested) + ")";
    Error("FILES", "Name" + num, text);
  }

  // Whether the value of a FILES key, its last character dropped, is shown
  // right by the package: a member, a group, Yes or No.
  bool ReadsRight(const std::string& key) const {
    std::string stem;
    size_t number = 0;
    const std::string value = rec_.Files.Get(key);
    // Keys outside the FILES stems, and empty values, are never shown right.
    if (!SplitKey(key, kFileStems, stem, number) || value.empty()) return false;
    if (stem == "Name")
      return haveArchive_ && Member(MemberName(HasFolderPart(value) ? RelativePath(value) : value));
    if (stem == "Group") return value == "Main" || IsGroupName(value);
    if (stem == "ShortCut") return value == "Yes" || value == "No";
    // A Descritpion value has nothing in the package to compare with, so it is never shown right.
    return false;
  }

  // Setup drops the last character of every FILES value: one that does
  // not end like the others most likely lacks it, unless what remains is
  // shown to be right.
  void CheckFilesValueEnds() {
    std::vector<std::pair<std::string, char>> ends;
    std::map<char, size_t> counts;
    std::set<std::string> seen;
    for (const std::string& key : ini_.ReadKeys("FILES")) {
      std::string stem;
      size_t number = 0;
      const std::string raw = Raw("FILES", key);
      // Only the first spelling of each key, with a value and a known stem, takes part.
      if (!seen.insert(AsciiLower(key)).second || raw.empty() ||
          !SplitKey(key, kFileStems, stem, number))
        continue;
      ends.emplace_back(key, raw.back());
      ++counts[raw.back()];
    }
    // With one ending or none there is no odd one out.
    if (counts.size() < 2) return;
    // The most frequent last character wins; on a tie max_element keeps the first, the smallest
    // character in map order.
    const char common = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                          return a.second < b.second;
                        })->first;
    for (const auto& [key, end] : ends)
      if (end != common && !ReadsRight(key))
        Error("FILES", key,
              std::string("ends in '") + end + "' where the other values end in '" + common +
                  "': setup drops the last character of every FILES value, so each needs one "
                  "extra character");
  }

  void CheckDiskSpace() {
    // Without the archive unpacked_ is zero and the comparison would mean nothing.
    if (!haveArchive_) return;
    const std::string& text = rec_.DiskSpace;
    int64_t space = 0;
    const bool number = TryStrToInt64(text, space);
    // A negative value whose text holds '$' is reported as out of range too, not as a negative
    // amount.
    if (IsOutOfRangeNumber(text) || (number && space < 0 && text.find('$') != std::string::npos)) {
      Error("MAIN", "DiskSpace",
            "beyond the 64-bit range: setup asks for more space than any drive has");
      return;
    }
    if (!number) {
      space = kDefaultDiskSpace;
      Warning("MAIN", "DiskSpace", "not a number: setup assumes " + std::to_string(space));
    }
    // DiskSpace 1000 with 4096 bytes unpacked is an error, as is any negative value.
    if (space < 0 || static_cast<uint64_t>(space) < unpacked_)
      Error("MAIN", "DiskSpace",
            std::to_string(space) + " is less than the " + std::to_string(unpacked_) +
                " bytes that the files take unpacked");
  }

  void CheckLeftoverMembers() {
    // members_ and used_ are both keyed by the folded name, so an entry matching with other letter
    // case still counts as using the member.
    for (const auto& [lower, m] : members_)
      if (!used_.count(lower))
        report_.Warning("setup.dat", 0, m.name, "no FILES entry installs this member");
  }

  void VerifySignature() {
    // Verification is an optional callback; when none is set nothing is checked or reported.
    if (!opt_.verifySignature) return;
    Report found;
    opt_.verifySignature(dir_, found);
    // Found under the program's path; the report names it as the package does.
    for (Problem p : found.Problems()) {
      // Each problem's file is renamed so it reads as the package names its program.
      p.file = "setup.exe";
      report_.Add(std::move(p));
    }
  }

 private:
  const std::string dir_;
  // opt_ and report_ are references, so the caller's objects must outlive the Checker.
  const CheckOptions& opt_;
  Report& report_;
  bool scriptUnread_ = false;
  IniFile ini_;
  // rec_ holds the script as setup reads it; expanded_ is its copy with group folders expanded
  // against the installation path.
  TSetupRec rec_, expanded_;
  std::string instPath_;
  std::map<std::string, ZipMember> members_;   // by lower-case name
  std::map<std::string, std::string> byBase_;  // lower-case file-name part to a member
  // Folded names of the members that some FILES entry installs.
  std::set<std::string> used_;
  bool haveArchive_ = false;
  size_t filesNumbered_ = 0;
  // Sum of member sizes over every entry that names one; compared with DiskSpace.
  uint64_t unpacked_ = 0;
};

// What the help says a check finds: Errors, then on the paced road, then
// Warnings, each list in its rank's order; a Note is a sentence of its own.
// Line breaks are where the help breaks its lines.
enum class Kind { Error, Paced, Warning, Note };

// rank orders texts within a kind; a text starting with a newline begins a line in the help.
struct Finding {
  Kind kind;
  int rank;
  const char* text;
};

// One check method paired with the findings the help credits to it.
struct Check {
  void (Checker::*run)();
  std::vector<Finding> finds;
};

// The checks in the order they run: later ones use what earlier ones
// found, and problems on one line are printed in this order.
const std::vector<Check>& Checks() {
  // Built once on first use. ReadArchive, CheckMain and CheckFileKeys precede CheckEntries, which
  // precedes CheckDiskSpace and CheckLeftoverMembers, because each uses fields the earlier ones
  // fill.
  static const std::vector<Check> checks = {
      {&Checker::CheckScriptText, {}},
      {&Checker::ReadArchive,
       {{Kind::Error, 6,
         "a member missing from setup.dat, damaged (its CRC or\n"
         "declared size, or data it shares with another entry) or there twice (letter case\n"
         "aside)"}}},
      {&Checker::CheckMain,
       {{Kind::Error, 1, "a missing or invalid AppName"},
        {Kind::Error, 2,
         "a Program that is no path\nbelow the installation path, or that no FILES entry "
         "installs"},
        {Kind::Warning, 1, "an empty Program"}}},
      {&Checker::CheckGroupKeys,
       {{Kind::Error, 4, "numbering gaps, missing or unknown keys"},
        {Kind::Warning, 6, "keys written twice"}}},
      {&Checker::CheckGroupDirs, {}},
      {&Checker::CheckFileKeys, {}},
      {&Checker::CheckEntries,
       {{Kind::Error, 5, "a group that no [GROUPS]\nentry names (other than Main)"},
        {Kind::Error, 7, "two entries installing to one path"},
        {Kind::Error, 8,
         "a name that climbs out of its folder\n(.., a drive, a root) or holds a character "
         "Windows forbids"},
        {Kind::Error, 9, "an installed path beyond\n259 characters"},
        {Kind::Paced, 1, "\na name with [ (which the unzip tool reads as a pattern)"},
        {Kind::Paced, 2, "an unzip command line of\n256 characters or more"},
        {Kind::Warning, 3, "ShortCut values other than\nYes/No"}}},
      {&Checker::CheckFilesValueEnds,
       {{Kind::Error, 3, "FILES values without their\nextra last character"}}},
      {&Checker::CheckDiskSpace, {}},
      {&Checker::CheckLeftoverMembers, {{Kind::Warning, 2, "members that nothing installs"}}},
      {&Checker::CheckScriptCode, {{Kind::Warning, 4, "non-ASCII names"}}},
      {&Checker::CheckLicenceFile, {{Kind::Warning, 5, "no license.txt"}}},
      {&Checker::VerifySignature,
       {{Kind::Note, 1,
         "A signed setup.exe must verify (osslsigncode), against the certificates in FILE when\n"
         "--ca is given, else the system's."}}},
  };
  return checks;
}

void Checker::Run() {
  // A missing setup.exe is reported but the script is still checked; without setup.ini nothing
  // else can be.
  if (!IsFile(dir_ + "/setup.exe")) report_.Error("setup.exe", 0, "", "missing from the package");
  if (!IsFile(dir_ + "/setup.ini")) {
    report_.Error("setup.ini", 0, "", "missing from the package: setup stops at start");
    return;
  }
  // The read failure was already reported by ReadScript.
  if (scriptUnread_) return;
  // rec_ must be loaded before any check, since all of them read it.
  LoadSetupRec(rec_, ini_);
  for (const Check& check : Checks()) (this->*check.run)();
}

// The texts of one kind in rank order, joined by sep; one that starts a
// line takes sep without its blank.
std::string Listed(Kind kind, const std::string& sep) {
  std::vector<const Finding*> found;
  for (const Check& check : Checks())
    for (const Finding& f : check.finds)
      if (f.kind == kind) found.push_back(&f);
  // Ranks within each kind are distinct in the table, so this order is fixed.
  std::sort(found.begin(), found.end(),
            [](const Finding* a, const Finding* b) { return a->rank < b->rank; });
  std::string text;
  for (const Finding* f : found) {
    // With sep "; " a text starting with a newline is joined by ";" alone, so no blank ends the
    // line before it.
    if (!text.empty()) text += f->text[0] == '\n' ? sep.substr(0, sep.size() - 1) : sep;
    text += f->text;
  }
  return text;
}

}  // namespace

std::string CheckList() {
  const std::string paced = Listed(Kind::Paced, " and ");
  // The first paced text starts with a newline, so no blank is put before it.
  return "Errors break an installation: " + Listed(Kind::Error, "; ") +
         ". On the paced road (interactive installs without FastInstall=1) also" +
         (paced[0] == '\n' ? "" : " ") + paced + ".\nWarnings: " + Listed(Kind::Warning, ", ") +
         ".\n" + Listed(Kind::Note, "\n") + "\n";
}

void CheckPackage(const std::string& dir, const CheckOptions& options, Report& report) {
  // The Checker is a temporary; everything it finds is left in report.
  Checker(dir, options, report).Run();
}

}  // namespace qpack
