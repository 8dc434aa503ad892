// The checks and steps that the wizard and unattended runs share.
#include "engine/install_session.hpp"

#include "core/name_rules.hpp"
#include "engine/registry_entries.hpp"
#include "shell/file_ops.hpp"
#include "shell/shell_folders.hpp"

// Steps run in order and the first failure wins. On ScriptMissing, why is left as the caller
// passed it.
InstallStart CheckInstallStart(const std::string& script, ProfileSource& source, TSetupRec& rec,
                               std::string& why) {
  if (!FileExists(script)) return InstallStart::ScriptMissing;
  // The record is loaded before any check, so the caller has rec, and its AppName, even when the
  // script is refused.
  LoadSetupRec(rec, source);
  // The name becomes registry keys that a later removal deletes whole.
  why = ScriptError(rec);
  if (!why.empty()) return InstallStart::BadScript;
  // The running check comes only after ScriptError has accepted rec, so the mutex is looked up by
  // a name that passed the script checks.
  return AppIsRunning(rec.AppName) ? InstallStart::AppRunning : InstallStart::Ready;
}

std::string UnattendedPackageProblem(const PackagePlace& package, bool licenceAccepted) {
  // A missing setup.dat is reported before the licence, which matters only when license.txt
  // exists.
  if (!FileExists(package.archive.path)) return "Package error: setup.dat is missing.";
  if (FileExists(package.licence) && !licenceAccepted)
    return "The package has a licence (license.txt); /ACCEPTLICENSE accepts it.";
  return "";
}

RemovalStart CheckRemovalStart(const std::string& appName) {
  // An invalid name returns before AppIsRunning, so a name such as an empty one is never checked
  // for a running application.
  if (!IsValidAppName(appName)) return RemovalStart::InvalidName;
  return AppIsRunning(appName) ? RemovalStart::AppRunning : RemovalStart::Ready;
}

InstallOptions PackageOptions(const PackagePlace& package, const ShellFolders& folders,
                              InstallScope scope) {
  // All other fields keep their defaults. InstPath stays empty, which CheckDestination refuses, so
  // the caller must supply it.
  InstallOptions options;
  options.ProgramPath = package.program;
  options.ProgramSize = package.programSize;
  options.Archive = package.archive;
  options.Folders = folders;
  options.Scope = scope;
  return options;
}

Removal RemoveApplication(const std::string& appName, const std::string& dir,
                          const std::function<void(const char*)>& step) {
  step("Removing Registry Entries...");
  // The scope is User only when the user-scope entry records a place that matches dir; every other
  // case deletes the machine keys.
  DeleteUninstallKeys(appName, InstalledScope(appName, dir));
  step("Deleting Files...");
  return RemoveInstallation(dir);
}
