// Shell folders from the registry with their fall-backs, the registry
// accessor's path rules and masks, and the running-application probe.
#include <gtest/gtest.h>

#include "shell/access_registry.hpp"
#include "shell/file_ops.hpp"
#include "shell/shell_folders.hpp"
#include "shell/wide_text.hpp"
#include "tests/win/win_test_util.hpp"

using namespace wintest;

namespace {

// Scratch key under HKEY_CURRENT_USER; the tests delete it whole when done.
const char kTestRoot[] = "Software\\QuorvaneSetupTests";
const char kShellFolders[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kMapGroups[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\GrpConv\\MapGroups";

// Saves one registry value (or its absence) and puts it back afterwards.
class SavedValue {
 public:
  // Records whether the key exists and, if the value reads into the 1024-byte buffer, its type and
  // bytes, so the destructor can restore that exact state.
  SavedValue(HKEY root, const char* key, const char* name) : root_(root), key_(key), name_(name) {
    HKEY h;
    if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &h) == ERROR_SUCCESS) {
      keyExisted_ = true;
      char buf[1024];
      DWORD size = sizeof buf, type = 0;
      if (RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) ==
          ERROR_SUCCESS) {
        existed_ = true;
        type_ = type;
        data_.assign(buf, size);
      }
      RegCloseKey(h);
    }
  }
  // A key that did not exist beforehand is deleted with everything the test put in it; otherwise
  // the key is recreated if needed and the value is restored or removed.
  ~SavedValue() {
    HKEY h;
    if (!keyExisted_) {
      RegDeleteTreeA(root_, key_);
      return;
    }
    RegCreateKeyExA(root_, key_, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    if (existed_)
      RegSetValueExA(h, name_, 0, type_, reinterpret_cast<const BYTE*>(data_.data()),
                     static_cast<DWORD>(data_.size()));
    else
      RegDeleteValueA(h, name_);
    RegCloseKey(h);
  }
  // Leaves the key alone when it is missing, so a missing key stays missing.
  void Remove() const {
    HKEY h;
    if (RegOpenKeyExA(root_, key_, 0, KEY_SET_VALUE, &h) == ERROR_SUCCESS) {
      RegDeleteValueA(h, name_);
      RegCloseKey(h);
    }
  }
  // Creates the key when needed and stores a REG_SZ including its terminating zero, hence strlen +
  // 1.
  void Set(const char* value) const {
    HKEY h;
    RegCreateKeyExA(root_, key_, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr);
    RegSetValueExA(h, name_, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>(strlen(value) + 1));
    RegCloseKey(h);
  }

 private:
  HKEY root_;
  const char* key_;
  const char* name_;
  bool keyExisted_ = false, existed_ = false;
  DWORD type_ = REG_SZ;
  std::string data_;
};

// Shared by all the ShellFolders tests; ClearFolders resets it so one test's results never carry
// into the next.
ShellFolders f;  // what the tests read into

void ClearFolders() { f = ShellFolders{}; }

TEST(ShellFolders, ReadFromTheRegistryWithAllUsersFallbacks) {
  SavedValue common(HKEY_LOCAL_MACHINE, kShellFolders, "Common Desktop");
  SavedValue programs(HKEY_LOCAL_MACHINE, kShellFolders, "Common Programs");
  SavedValue quick(HKEY_CURRENT_USER, kMapGroups, "Quick Launch");
  SavedValue desktop(HKEY_CURRENT_USER, kShellFolders, "Desktop");
  desktop.Set("C:\\Users\\Test\\Desktop");
  // With no Common Desktop value, the fallback to the user's desktop is what this test checks.
  common.Remove();
  programs.Set("C:\\All\\Programs");
  quick.Set("C:\\QL");

  ClearFolders();
  ReadShellFolders(f);
  EXPECT_EQ(f.DesktopDir, "C:\\Users\\Test\\Desktop");
  EXPECT_EQ(f.CommonDesktopDir, f.DesktopDir);  // value missing: the user's own
  EXPECT_EQ(f.CommonProgramsDir, "C:\\All\\Programs");
  EXPECT_EQ(f.QuickLaunchDir, "C:\\QL");
  EXPECT_FALSE(f.ProgramFilesDir.empty());
  EXPECT_NE(f.ProgramFilesDir, "can not open");
  EXPECT_FALSE(f.ProgramsDir.empty());
}

TEST(ShellFolders, MissingKeysLeaveVariablesAlone) {
  SavedValue quick(HKEY_CURRENT_USER, kMapGroups, "Quick Launch");
  // The MapGroups key is deleted outright, so ReadShellFolders finds no key at all.
  RegDeleteTreeA(HKEY_CURRENT_USER, kMapGroups);
  RegDeleteKeyA(HKEY_CURRENT_USER, kMapGroups);
  ClearFolders();
  f.QuickLaunchDir = "";
  // With the key missing, the field keeps whatever it held before the call, empty here and "kept"
  // in the next call.
  ReadShellFolders(f);
  EXPECT_EQ(f.QuickLaunchDir, "");
  f.QuickLaunchDir = "kept";
  ReadShellFolders(f);
  EXPECT_EQ(f.QuickLaunchDir, "kept");
}

TEST(ShellFolders, ANonStringValueIsReportedAndCountsAsMissing) {
  SavedValue desktop(HKEY_CURRENT_USER, kShellFolders, "Desktop");
  SavedValue common(HKEY_LOCAL_MACHINE, kShellFolders, "Common Desktop");
  common.Remove();
  HKEY h;
  RegOpenKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, KEY_SET_VALUE, &h);
  DWORD v = 5;
  // A REG_DWORD where a string is expected.
  RegSetValueExA(h, "Desktop", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), sizeof v);
  RegCloseKey(h);
  ClearFolders();
  // ReadShellFolders returns its problems as messages rather than stopping at the first one.
  EXPECT_EQ(ReadShellFolders(f), std::vector<std::string>{"Invalid data type for 'Desktop'"});
  EXPECT_EQ(f.DesktopDir, "");
  // The common desktop falls back to the user's desktop, which is now empty as well.
  EXPECT_EQ(f.CommonDesktopDir, "");
  EXPECT_FALSE(f.ProgramsDir.empty());  // the rest is still read
  EXPECT_FALSE(f.ProgramFilesDir.empty());
}

TEST(AccessRegistry, NoPathThatCouldNameAParentIsDeleted) {
  const std::string parent = std::string(kTestRoot) + "\\Uninstall";
  HKEY h;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (parent + "\\Other").c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(h);
  TAccessRegistry reg;
  // A trailing backslash leaves an empty last name, which would mean the parent key itself.
  EXPECT_FALSE(reg.DeleteKey("\\" + parent + "\\"));  // "Uninstall\" + an empty name
  EXPECT_FALSE(reg.DeleteKey("\\"));
  EXPECT_FALSE(reg.DeleteKey(""));
  ASSERT_TRUE(reg.OpenKey(parent, false));
  // Once a key is open, an empty path is relative to it, so it would delete the open key.
  EXPECT_FALSE(reg.DeleteKey(""));  // relative to the open key: the key itself
  EXPECT_FALSE(reg.DeleteKey("Other\\"));
  reg.CloseKey();
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (parent + "\\Other").c_str(), 0, KEY_READ, &h),
            ERROR_SUCCESS);
  RegCloseKey(h);
  // A full path that names the subkey exactly is deleted.
  EXPECT_TRUE(reg.DeleteKey("\\" + parent + "\\Other"));
  RegDeleteTreeA(HKEY_CURRENT_USER, kTestRoot);
}

TEST(ShellFolders, WindowsDirectory) {
  char buf[MAX_PATH];
  GetWindowsDirectoryA(buf, MAX_PATH);
  EXPECT_EQ(GetWindowsDir(), buf);
}

TEST(AccessRegistry, PathsAreRelativeToTheCurrentKeyUnlessAbsolute) {
  RegDeleteTreeA(HKEY_CURRENT_USER, kTestRoot);
  {
    TAccessRegistry reg;
    EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
    EXPECT_EQ(reg.Access, static_cast<DWORD>(0xF003F));
    // Without create, opening a missing key fails.
    EXPECT_FALSE(reg.OpenKey(std::string(kTestRoot) + "\\A", false));
    ASSERT_TRUE(reg.OpenKey(std::string(kTestRoot) + "\\A", true));
    EXPECT_EQ(reg.CurrentPath(), std::string(kTestRoot) + "\\A");
    ASSERT_TRUE(reg.OpenKey("B", true));  // relative: under A
    EXPECT_EQ(reg.CurrentPath(), std::string(kTestRoot) + "\\A\\B");
    reg.WriteString("v", "deep");
    // A leading backslash starts from the root key rather than from the key currently open.
    ASSERT_TRUE(reg.OpenKey(std::string("\\") + kTestRoot + "\\C", true));  // absolute
    EXPECT_EQ(reg.CurrentPath(), std::string(kTestRoot) + "\\C");
    EXPECT_FALSE(reg.OpenKey("Missing", false));  // failure changes nothing
    EXPECT_EQ(reg.CurrentPath(), std::string(kTestRoot) + "\\C");
    ASSERT_TRUE(reg.OpenKey(std::string("\\") + kTestRoot + "\\A\\B", false));
    EXPECT_EQ(reg.ReadString("v"), "deep");
    EXPECT_EQ(reg.ReadString("absent"), "");
  }
  {
    // The mask is what the key is opened with: query-only cannot write.
    TAccessRegistry reg;
    // The mask applies to keys opened afterwards; a query-only key refuses writes with
    // ERegistryException.
    reg.Access = KEY_QUERY_VALUE;
    ASSERT_TRUE(reg.OpenKey(std::string(kTestRoot) + "\\A\\B", false));
    EXPECT_THROW(reg.WriteString("w", "x"), ERegistryException);
    // This overload takes its own mask for this one open only.
    ASSERT_TRUE(reg.OpenKeyWithAccess(KEY_SET_VALUE | KEY_CREATE_SUB_KEY,
                                      std::string("\\") + kTestRoot + "\\A\\B", false));
    EXPECT_NO_THROW(reg.WriteString("w", "x"));
  }
  RegDeleteTreeA(HKEY_CURRENT_USER, kTestRoot);
}

TEST(AppIsRunning, TrueWhileAnotherProcessHoldsTheMutex) {
  const std::string name = "QuorvaneTestApp" + std::to_string(GetCurrentProcessId());
  EXPECT_FALSE(AppIsRunning(name));
  // No mutex is left behind by the probe.
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()), nullptr);

  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // The helper process creates the named mutex and keeps it while it runs.
  std::string cmd = "\"" + HostPath(HOLD_MUTEX_EXE) + "\" " + name + " 20000";
  ASSERT_TRUE(
      CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  bool seen = false;
  // Polls up to 200 times, 50 ms apart (about 10 seconds), until the child has created the mutex.
  for (int i = 0; i < 200 && !seen; ++i) {
    HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (h) {
      CloseHandle(h);
      seen = true;
    } else {
      Sleep(50);
    }
  }
  ASSERT_TRUE(seen);
  EXPECT_TRUE(AppIsRunning(name));
  // The child is killed and awaited for up to 5 seconds so it cannot outlive the test.
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 5000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

// Half a surrogate pair has no UTF-8: such text is refused, never bent.
TEST(WideText, HalfACharacterIsTold) {
  // D83D followed by DE00 makes one whole pair; the failing cases are a lone high half before "b",
  // a lone low half, and a high half at the end.
  EXPECT_TRUE(IsWholeUtf16(L"a\xD83D\xDE00 b"));
  for (const wchar_t* half : {L"a\xD800"
                              L"b",
                              L"\xDC00", L"x\xD83D"})
    EXPECT_FALSE(IsWholeUtf16(half));
}

// Without the rights to act at restart, a user's own installation leaves
// the next logon an entry: it must delete exactly the parked uninstaller,
// or put the staged file, no longer hidden, in its target's place.
TEST(FileOps, WhatIsLeftForTheNextLogonIsDoneByItsEntry) {
  // A folder name with a blank checks that the logon commands quote their paths.
  const std::string base = wintest::ScratchDir("logon"), dir = base + "\\a folder";
  CreateDirectoryA(dir.c_str(), nullptr);
  const std::string parked = dir + "\\~un1A2B.tmp", staged = dir + "\\~qv3C4D.tmp",
                    target = dir + "\\app.exe", other = dir + "\\kept.txt";
  wintest::WriteFile(parked, "x");
  wintest::WriteFile(staged, "new");
  wintest::WriteFile(target, "old");
  wintest::WriteFile(other, "y");
  for (const std::string& hidden : {parked, staged})
    SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
  const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
  // Reads the RunOnce value named by the setup prefix plus the full file path, or returns empty
  // when that value is absent.
  const auto entry = [&](const std::string& path) {
    char value[MAX_PATH * 2] = {};
    DWORD size = sizeof value;
    const std::string name = "Quorvane Setup: " + path;
    return RegGetValueA(HKEY_CURRENT_USER, key, name.c_str(), RRF_RT_REG_SZ, nullptr, value,
                        &size) == ERROR_SUCCESS
               ? std::string(value)
               : std::string();
  };
  const std::string removal = DeleteAtNextLogon(parked);
  const std::string replacement = ReplaceAtNextLogon(staged, target);
  ASSERT_FALSE(removal.empty() || replacement.empty());
  EXPECT_EQ(entry(parked), removal);
  EXPECT_EQ(entry(staged), replacement);

  // Running the stored commands directly stands in for the next logon.
  EXPECT_EQ(wintest::RunProcess(removal), 0);
  EXPECT_EQ(wintest::RunProcess(replacement), 0);
  EXPECT_EQ(GetFileAttributesA(parked.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA(staged.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(wintest::ReadFile(target), "new");
  // The staged file was hidden, and the target that replaces it must not be.
  EXPECT_EQ(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(wintest::ReadFile(other), "y");

  // Forgetting removes the RunOnce entries, so nothing runs at the next logon.
  ForgetAtNextLogon(parked);  // what a rollback does for a staged file
  ForgetAtNextLogon(staged);
  EXPECT_EQ(entry(parked), "");
  EXPECT_EQ(entry(staged), "");
  wintest::RemoveTree(base);
}

}  // namespace
