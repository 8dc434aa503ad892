// Unattended installation and removal.
#include "setup/unattended.hpp"
#include "shell/wide_text.hpp"

#include <windows.h>

#include <exception>
#include <memory>

#include "engine/install_sequence.hpp"
#include "engine/install_session.hpp"
#include "engine/registry_entries.hpp"
#include "engine/uninstall.hpp"
#include "setup/application.hpp"
#include "setup/progress_window.hpp"
#include "setup/setup_script.hpp"
#include "setup/start_up.hpp"
#include "shell/file_ops.hpp"
#include "shell/owned.hpp"

namespace {

// The plain-text progress log (/LOG=file): one line per step.
class RunLog {
 public:
  // With an empty path, file_ stays empty and Line writes nothing. Append mode opens or creates
  // the file and writes at its end. Otherwise CREATE_ALWAYS empties any earlier log.
  explicit RunLog(const std::string& path, bool append = false) {
    if (!path.empty())
      file_.Reset(CreateFileW(LongPath(path).c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
                              FILE_SHARE_READ, nullptr, append ? OPEN_ALWAYS : CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  void Line(const std::string& text) {
    // Multi-line messages stay on one line of the log.
    std::string line;
    // "\n" is dropped and "\r" becomes a space, so "a\r\nb" is logged as "a b" followed by one
    // CRLF.
    for (const char c : text) {
      if (c == '\n') continue;
      line += c == '\r' ? ' ' : c;
    }
    line += "\r\n";
    DWORD written = 0;
    if (file_)
      WriteFile(file_.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }

 private:
  OwnedHandle file_;
};

// Every question gets its safe answer: create the path, abort at an error.
class LoggedPrompts : public Prompts {
 public:
  // Each answer is written after the question text, so the log shows what was decided.
  explicit LoggedPrompts(RunLog& log) : log_(log) {}
  void Message(const std::string& text) override { log_.Line(text); }
  Answer Question(const std::string& text) override {
    log_.Line(text + " Yes");
    return Yes;
  }
  Answer AbortOrIgnore(const std::string& text) override {
    log_.Line(text + " Abort");
    return Abort;
  }

 private:
  RunLog& log_;
};

// Sends status text to both the log and the optional window. The installer pointer is set only
// after the Installer is built, because the Installer takes this object in its constructor. Until
// then, a cancel from the window is ignored.
class LoggedProgress : public InstallProgress {
 public:
  LoggedProgress(RunLog& log, ProgressWindow* window) : log_(log), window_(window) {}
  Installer* installer = nullptr;

  void Status(const std::string& text) override {
    log_.Line(text);
    if (window_) window_->SetText(text);
  }
  void FileProgress(int percent) override {
    if (window_) window_->SetPercent(percent);
  }
  void ProcessPendingInput() override {
    // Cancel runs once, when Pump returns true; the CancelRequested check keeps later pumps from
    // logging "Setup cancelled!" again.
    if (window_ && window_->Pump() && installer && !installer->CancelRequested()) {
      log_.Line("Setup cancelled!");
      installer->Cancel();
    }
  }

 private:
  RunLog& log_;
  ProgressWindow* window_;
};

// Returns null when no progress window was asked for or none could be made. Callers treat null as
// having no window, so the run goes on without one.
std::unique_ptr<ProgressWindow> OpenWindow(const RunSwitches& sw, const std::string& caption) {
  if (!sw.Progress) return nullptr;
  auto window = std::make_unique<ProgressWindow>();
  if (!window->Create(caption)) return nullptr;
  return window;
}

// Logs text and returns code, so callers can end with a single return statement.
int Refuse(RunLog& log, const std::string& text, int code) {
  log.Line(text);
  return code;
}

// The checks run in a fixed order, and the first one that fails sets the exit code. A missing or
// bad script, or a package problem, gives kExitBadInput even when the application is also running.
int Install(const RunSwitches& sw, RunLog& log) {
  // Unattended runs read setup.dat in-process: the stored unzip tool is
  // never written out.
  ShellFolders folders;
  for (const std::string& problem : ReadShellFolders(folders)) log.Line(problem);
  const PackagePlace& package = Application::Package;
  TSetupRec rec;
  PrivateProfile source(package.script);
  std::string why;
  const InstallStart start = CheckInstallStart(package.script, source, rec, why);
  if (start == InstallStart::ScriptMissing)
    return Refuse(log, "Error - setup.ini File Missing!", kExitBadInput);
  if (start == InstallStart::BadScript) return Refuse(log, why, kExitBadInput);
  if (const std::string problem = UnattendedPackageProblem(package, sw.AcceptLicense);
      !problem.empty())
    return Refuse(log, problem, kExitBadInput);
  if (start == InstallStart::AppRunning)
    return Refuse(log, "The Application you are attempting to install is active.", kExitRunning);

  // Switches override the script. An empty /Path takes the default for the chosen scope. When
  // shortcut switches are present, all four shortcuts come from them; otherwise all four come from
  // the script.
  InstallOptions opt = PackageOptions(package, folders, ScopeOf(rec, sw.CurrentUser, sw.AllUsers));
  opt.InstPath = !sw.Path.empty() ? sw.Path : DefaultInstallPath(rec, opt.Scope, folders);
  opt.Folder = sw.HasFolder ? sw.Folder : rec.FolderName;
  opt.StartUp = sw.HasShortcuts ? sw.StartUp : rec.RunOnStart;
  opt.Desktop = sw.HasShortcuts ? sw.Desktop : rec.OnDesktop;
  opt.SendTo = sw.HasShortcuts ? sw.SendTo : rec.OnStartMenu;
  opt.QuickLaunch = sw.HasShortcuts ? sw.QuickLaunch : rec.OnQuickLaunch;
  opt.AllUsers = sw.AllUsers;
  // Either an explicit NoLaunch or a missing Launch switch suppresses starting the application.
  opt.NoLaunch = sw.NoLaunch || !sw.Launch;
  opt.Fast = true;
  opt.Rollback = true;  // no one is there to clean up after a failure
  log.Line("Installing " + rec.AppName + " into " + opt.InstPath);

  const auto window = OpenWindow(sw, ShortString("Setup [" + rec.AppName + "]"));
  LoggedPrompts prompts(log);
  LoggedProgress progress(log, window.get());
  InstallLog installLog;
  Installer installer(rec, opt, installLog, prompts, progress);
  progress.installer = &installer;
  // A failed destination check ends the run before any file is written: kExitNoSpace for no space,
  // kExitBadInput for anything else.
  if (!installer.CheckDestination())
    return installer.Result() == InstallResult::NoSpace ? kExitNoSpace : kExitBadInput;
  // The error records setup.log keeps (a registry value, a shortcut, the
  // uninstaller's copy) reach the run's own log too.
  const auto copyErrors = [&] {
    // Only lines that begin ">Error" are copied, with the leading ">" removed.
    for (const std::string& line : installLog.Lines())
      if (line.rfind(">Error", 0) == 0) log.Line(line.substr(1));
  };
  installer.Run();
  // Runs whatever the result, so errors reach the run log even on failure or cancel.
  copyErrors();
  switch (installer.Result()) {
    case InstallResult::Completed:
      // Any result without a case of its own, including ones added later, falls to
      // kExitFileFailed.
      return installer.RestartNeeded() ? kExitRestart : kExitDone;
    case InstallResult::Cancelled:
      return kExitCancelled;
    case InstallResult::PathTooLong:
      return kExitPathTooLong;
    case InstallResult::ArchiveNotCopied:
      return kExitBadInput;
    default:
      return kExitFileFailed;
  }
}

// The name is validated and checked for a running application before any window opens. Each
// refusal has its own exit code.
int Uninstall(const RunSwitches& sw, const std::string& name, RunLog& log) {
  switch (CheckRemovalStart(name)) {
    case RemovalStart::InvalidName:
      return Refuse(log, "Invalid argument \"/u:" + name + "\": it names no application.",
                    kExitBadInput);
    case RemovalStart::AppRunning:
      return Refuse(log, "The Application you are attempting to uninstall is active.",
                    kExitRunning);
    case RemovalStart::Ready:
      break;
  }
  // Started elsewhere (the package's copy, say), there is no log to remove
  // by: the entries stay, so that the installed uninstaller still can.
  if (!FileExists(ProgramDir() + "setup.log"))
    return Refuse(log, OutcomeMessage(UninstallOutcome::LogMissing), kExitFileFailed);
  // The window opens before removal so that one Pump can catch a Cancel pressed at the start.
  // Cancel is then disabled.
  const auto window = OpenWindow(sw, "Uninstall " + name);
  // Cancel stops a removal only before it begins: half removed, an
  // application neither runs nor uninstalls. Once begun, Cancel is greyed.
  if (window && window->Pump())
    return Refuse(log, "Removal cancelled; nothing was removed.", kExitCancelled);
  if (window) window->AllowCancel(false);
  // Each removal step is logged and shown. Pumping after each step keeps the window repainting
  // during the removal.
  auto step = [&](const char* text) {
    log.Line(text);
    if (window) {
      window->SetText(text);
      window->Pump();
    }
  };
  const Removal removal = RemoveApplication(name, ProgramDir(), step);
  log.Line(OutcomeMessage(removal.outcome));
  for (const std::string& path : removal.kept) log.Line(path);
  // KeptChanged counts as success; the files kept are listed in the log just above.
  return removal.outcome == UninstallOutcome::Removed ||
                 removal.outcome == UninstallOutcome::KeptChanged
             ? kExitDone
             : kExitFileFailed;
}

}  // namespace

// Opens in append mode, so earlier lines remain; each call opens and closes the file again.
void AddToRunLog(const std::string& path, const std::string& line) {
  RunLog log(path, true);
  log.Line(line);
}

// The log is opened in replace mode, so a refused run leaves only its reason in the file.
int RefuseUnattended(const RunSwitches& sw, const std::string& text, int code) {
  RunLog log(sw.LogFile);
  return Refuse(log, text, code);
}

// A switch error is refused before anything else runs. Any std::exception from install or removal
// is logged with its message and returns kExitBadInput.
int RunUnattended(const RunSwitches& sw, const std::string& commandLine) {
  RunLog log(sw.LogFile);
  if (!sw.Error.empty()) return Refuse(log, sw.Error, kExitBadInput);
  try {
    std::string name;
    if (IsUninstallArgument(SplitCommandLine(commandLine), name)) return Uninstall(sw, name, log);
    return Install(sw, log);
  } catch (const std::exception& e) {
    return Refuse(log, e.what(), kExitBadInput);
  }
}
