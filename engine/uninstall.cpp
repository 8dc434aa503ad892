// The uninstaller's file side.
#include "engine/uninstall.hpp"

#include <windows.h>

#include <algorithm>

#include "engine/install_log.hpp"
#include "engine/log_file.hpp"
#include "shell/file_ops.hpp"
#include "shell/path_rules.hpp"
#include "shell/wide_text.hpp"

namespace {

std::string WithoutTrailingSlash(std::string dir) {
  while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  return dir;
}

// Deletes a file even while it runs: the platform keeps a running program's
// file, so it is renamed out of its directory, onto the same volume (a move
// to another volume would copy it and leave it in place), and deleted at
// restart. True only when the name is really gone.
bool DeleteRunningFile(const std::string& path, const std::string& dir) {
  if (DeleteFileAt(path) || !FileExists(path)) return true;
  const std::string parent = ParentOnSameVolume(dir);
  wchar_t reserved[MAX_PATH] = {};
  if (!parent.empty() && GetTempFileNameW(Wide(parent).c_str(), L"~un", 0, reserved)) {
    const std::string parking = Narrow(reserved);
    if (MoveFileTo(path, parking, MOVEFILE_REPLACE_EXISTING) && !FileExists(path)) {
      SetAttributes(parking, FILE_ATTRIBUTE_HIDDEN);
      if (!MoveFileTo(parking, "", MOVEFILE_DELAY_UNTIL_REBOOT)) DeleteAtNextLogon(parking);
      return true;
    }
    DeleteFileAt(parking);  // the name reserved for the move
  }
  // Not movable: at least it goes at the next restart.
  MoveFileTo(path, "", MOVEFILE_DELAY_UNTIL_REBOOT);
  return false;
}

}  // namespace

std::vector<std::string> RemoveLoggedFiles(const std::vector<std::string>& lines,
                                           const FileSums& sums) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    std::string path;
    const LogRecord kind = InstallLog::Classify(line, path);
    // "\\name" comes from a group without a directory; it would name a file
    // at the root of whatever drive is current now, which is not ours.
    if (kind == LogRecord::None || IsRootFileOfNoDrive(path)) continue;
    if (kind == LogRecord::Folder) {
      if (!ContainingDirectory(path + "\\x").empty()) RemoveDirectoryAt(path);
      continue;
    }
    if (const FileSum* recorded = sums.Find(path); recorded && FileExists(path)) {
      FileSum now;
      if (!SumOfFile(path, now) || !(now == *recorded)) {
        kept.push_back(path);
        continue;
      }
    }
    DeleteFileAt(path);
    if (kind != LogRecord::FileAndDir) continue;
    const std::string dir = ContainingDirectory(path);
    if (!dir.empty()) RemoveDirectoryAt(dir);  // only if empty
  }
  return kept;
}

Removal RemoveInstallation(const std::string& programDir) {
  std::string dir = programDir;
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  const std::string logPath = dir + "setup.log";
  if (!FileExists(logPath)) return {UninstallOutcome::LogMissing, {}};
  std::vector<std::string> lines;
  LoadLog(logPath, lines);
  const std::string sumsPath = dir + FileSums::kFileName;
  Removal removal{UninstallOutcome::Removed, RemoveLoggedFiles(lines, LoadSums(sumsPath))};
  DeleteFileAt(logPath);
  DeleteFileAt(sumsPath);
  DeleteRunningFile(dir + "setup.exe", dir);
  // The current directory must not hold the directory either.
  if (const std::string tmp = TempDirectory(); !tmp.empty()) SetCurrentDirectoryTo(tmp);
  RemoveDirectoryAt(WithoutTrailingSlash(dir));
  // Whatever the log names and was not kept on purpose must be gone.
  bool left = DirectoryExists(WithoutTrailingSlash(dir)) && removal.kept.empty();
  for (const std::string& line : lines) {
    std::string path;
    const LogRecord kind = InstallLog::Classify(line, path);
    if ((kind == LogRecord::File || kind == LogRecord::FileAndDir) && FileExists(path) &&
        std::find(removal.kept.begin(), removal.kept.end(), path) == removal.kept.end())
      left = true;
  }
  if (left)
    removal.outcome = UninstallOutcome::SomeLeft;
  else if (!removal.kept.empty())
    removal.outcome = UninstallOutcome::KeptChanged;
  return removal;
}

std::string OutcomeMessage(UninstallOutcome outcome) {
  switch (outcome) {
    case UninstallOutcome::LogMissing:
      return "ERROR - Setup Log File Missing!\r\nFiles must be removed manually.";
    case UninstallOutcome::Removed:
      return "Application removed!";
    case UninstallOutcome::KeptChanged:
      return "Application removed!\r\nFiles you changed were kept:";
    default:
      return "Some files could not be removed!";
  }
}

std::string RemovalMessage(const Removal& removal) {
  std::string text = OutcomeMessage(removal.outcome);
  if (removal.outcome == UninstallOutcome::KeptChanged)
    for (const std::string& path : removal.kept) text += "\r\n" + path;
  return text;
}
