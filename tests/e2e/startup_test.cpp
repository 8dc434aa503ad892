// Start-up as a user meets it: the script's values in the window, a missing
// script, a running application in both modes, and the mode switch.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/fixed_names.hpp"
#include "setup/control_ids.hpp"
#include "shell/shell_folders.hpp"
#include "tests/e2e/driver.hpp"
#include "tests/e2e/screenshot.hpp"
#include "tests/win/win_test_util.hpp"

using namespace wintest;
using e2e::SetupProcess;

namespace {

// Filled by ReadShellFolders in the first test, so the expected paths and folder names follow this
// machine's own folders rather than fixed ones.
ShellFolders folders;  // as the program reads them

// The %s takes the prefix from RunningMessage: empty gives "install is active", "un" gives
// "uninstall is active".
const char kRunning[] =
    "The Application you are attempting to\r\n%sinstall is active. Please close all instances"
    "\r\nand try again.";

std::string RunningMessage(const char* prefix) {
  char buf[256];
  // The text plus a two-letter prefix stays well below 256 bytes, and snprintf cuts rather than
  // overruns if it did not.
  snprintf(buf, sizeof buf, kRunning, prefix);
  return buf;
}

// setup.exe copied into a fresh directory, with or without a script.
class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a directory named after itself, so no two tests share a setup.ini or a
    // temporary folder.
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = ScratchDir("e2e-" + name_);
    // Every SetupProcess gets tmp_ as its temporary folder, which lets ExpectOnlyMessage check it
    // is empty once the process has ended.
    tmp_ = dir_ + "\\tmp";
    CreateDirectoryA(tmp_.c_str(), nullptr);
    exe_ = dir_ + "\\setup.exe";
    // No script is written here, so a test that never calls Script starts setup.exe with no
    // setup.ini beside it.
    ASSERT_TRUE(CopyFileA(HostPath(SETUP_EXE).c_str(), exe_.c_str(), FALSE));
  }
  void TearDown() override { RemoveTree(dir_); }

  void Script(const std::string& text) { WriteFile(dir_ + "\\setup.ini", text); }
  void Shot(HWND hwnd, const std::string& tag) {
    e2e::SaveWindowShot(hwnd, HostPath(SHOT_DIR) + "\\" + tag + ".bmp");
  }
  // Answers the one message box that must appear, then the process must end
  // with exitCode without any other window.
  void ExpectOnlyMessage(SetupProcess& setup, const std::string& text, long exitCode = 0) {
    HWND box = setup.WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(e2e::WindowText(box), "Setup");
    EXPECT_EQ(e2e::MessageText(box), text);
    // The main window may exist while hidden; the check fails only when it is visible beside the
    // message box.
    EXPECT_EQ(setup.FindWindow(fixed_names::kMainWindowClass)
                  ? IsWindowVisible(setup.FindWindow(fixed_names::kMainWindowClass))
                  : FALSE,
              FALSE);
    // The exit is awaited only after OK is pressed, and the stored files must be gone from tmp_ on
    // this path too.
    e2e::PressButton(box, IDOK);
    EXPECT_EQ(setup.WaitForExit(15000), exitCode);
    EXPECT_TRUE(List(tmp_, "*", true).empty()) << "left in the temporary folder";
  }

  std::string name_, dir_, tmp_, exe_;
};

TEST_F(StartUp, ScriptValuesShowInTheWindow) {
  ReadShellFolders(folders);
  // The process id keeps these folder names apart from the user's real folders and from other
  // runs.
  const std::string tag = "QvTest" + std::to_string(GetCurrentProcessId());
  const std::string both = tag + " Both", user = tag + " user only", common = tag + " Common",
                    hidden = tag + " Hidden";
  // "both" exists in the user's and the common Programs folder and must be listed once; "user
  // only" and "common" exist in one each; "hidden" is marked hidden below and must not be listed.
  const std::vector<std::string> made = {
      folders.ProgramsDir + "\\" + both, folders.CommonProgramsDir + "\\" + both,
      folders.ProgramsDir + "\\" + user, folders.CommonProgramsDir + "\\" + common,
      folders.ProgramsDir + "\\" + hidden};
  // Removes the folders on every way out of the test, including a failed ASSERT; made outlives
  // cleanup, so the reference stays valid.
  struct Cleanup {
    const std::vector<std::string>& dirs;
    ~Cleanup() {
      for (const std::string& d : dirs) RemoveDirectoryA(d.c_str());
    }
  } cleanup{made};
  for (const std::string& d : made) CreateDirectoryA(d.c_str(), nullptr);
  SetFileAttributesA((folders.ProgramsDir + "\\" + hidden).c_str(), FILE_ATTRIBUTE_HIDDEN);
  // Here OnQuickLaunch=Yes is expected to leave its box unticked, while OnQuickLaunch=1 in
  // CapitalUStartsInstallMode ticks it.
  Script(
      "[MAIN]\r\nAppName=Demo Product\r\nInstPath=<PROGRAM FILES>\\Demo\r\nFolderName=Demo "
      "Folder\r\nRunOnStart=1\r\nOnDesktop=0\r\nOnQuickLaunch=Yes\r\nOnStartMenu=0x1\r\n");

  SetupProcess setup(exe_, "", tmp_);
  HWND main = setup.WaitForWindow(fixed_names::kMainWindowClass);
  ASSERT_NE(main, nullptr);
  Shot(main, "start-page");
  EXPECT_EQ(e2e::WindowText(main), "Setup [Demo Product]");
  EXPECT_EQ(e2e::WindowText(GetDlgItem(main, ids::kWelcomeLabel)),
            "Welcome\r\nto\r\nDemo Product\r\nsetup");
  // <PROGRAM FILES> is expected to be replaced by the machine's folder: with ProgramFilesDir
  // "C:\Program Files" the edit shows "C:\Program Files\Demo".
  EXPECT_EQ(e2e::WindowText(GetDlgItem(main, ids::kPathEdit)), folders.ProgramFilesDir + "\\Demo");
  EXPECT_EQ(e2e::WindowText(GetDlgItem(main, ids::kFolderEdit)), "Demo Folder");
  EXPECT_TRUE(e2e::IsChecked(GetDlgItem(main, ids::kStartUpBox)));
  EXPECT_FALSE(e2e::IsChecked(GetDlgItem(main, ids::kDesktopBox)));
  EXPECT_FALSE(e2e::IsChecked(GetDlgItem(main, ids::kQuickLaunchBox)));
  EXPECT_TRUE(e2e::IsChecked(GetDlgItem(main, ids::kSendToBox)));
  EXPECT_TRUE(e2e::IsChecked(GetDlgItem(main, ids::kAllUsersBox)));
  // Whether the Quick Launch box is enabled depends only on a Quick Launch folder being found; its
  // tick is checked separately above.
  EXPECT_EQ(IsWindowEnabled(GetDlgItem(main, ids::kQuickLaunchBox)) != FALSE,
            !folders.QuickLaunchDir.empty());
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(main, ids::kUninstallPanel)));

  auto items = e2e::ListItems(GetDlgItem(main, ids::kFolderList));
  EXPECT_EQ(std::count(items.begin(), items.end(), both), 1);
  EXPECT_EQ(std::count(items.begin(), items.end(), user), 1);
  EXPECT_EQ(std::count(items.begin(), items.end(), common), 1);
  EXPECT_EQ(std::count(items.begin(), items.end(), hidden), 0);
  // Sorted without regard to case, in the order lstrcmpiA gives.
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const auto& a, const auto& b) {
    return lstrcmpiA(a.c_str(), b.c_str()) < 0;
  }));

  // Closing on the start page must end the process with exit code 0.
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(setup.WaitForExit(15000), 0);
}

TEST_F(StartUp, MissingScriptGivesOneMessageAndEnds) {
  SetupProcess setup(exe_, "", tmp_);
  ExpectOnlyMessage(setup,
                    "Error - setup.ini File Missing!\r\nMake sure all files are extracted to "
                    "disk.\r\nSetup Aborted!");
}

TEST_F(StartUp, RunningApplicationStopsTheInstall) {
  // The running application is recognised by a mutex named exactly as AppName; it stays open until
  // setup has ended.
  Script("[MAIN]\nAppName=QvRunning" + std::to_string(GetCurrentProcessId()) + "\n");
  HANDLE mutex =
      CreateMutexA(nullptr, FALSE, ("QvRunning" + std::to_string(GetCurrentProcessId())).c_str());
  SetupProcess setup(exe_, "", tmp_);
  ExpectOnlyMessage(setup, RunningMessage(""));
  CloseHandle(mutex);
}

TEST_F(StartUp, RunningApplicationStopsTheUninstall) {
  // A name with blanks, so the /u: argument is quoted to reach setup as one word.
  const std::string app = "Qv Running " + std::to_string(GetCurrentProcessId());
  HANDLE mutex = CreateMutexA(nullptr, FALSE, app.c_str());
  SetupProcess setup(exe_, "\"/u:" + app + "\"", tmp_);
  ExpectOnlyMessage(setup, RunningMessage("un"));
  CloseHandle(mutex);
}

TEST_F(StartUp, ANameThatCouldNameAParentKeyIsRefusedInBothModes) {
  const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  // Another program's entry under Uninstall; an empty application name would address its parent
  // key, so this entry must survive both refused runs.
  const std::string other = std::string(kUninstall) + "\\QvOtherProgram";
  HKEY h;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, other.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &h, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(h);
  {
    // The uninstall switch with nothing after it.
    SetupProcess setup(exe_, "/u:", tmp_);
    ExpectOnlyMessage(
        setup, "Invalid argument \"/u:\": it names no application.\r\nNothing was removed.", 1);
  }
  // A script with no AppName.
  Script("[MAIN]\nInstPath=C:\\Somewhere\n");
  {
    SetupProcess setup(exe_, "", tmp_);
    ExpectOnlyMessage(setup, "Setup script error: AppName is missing or invalid.", 1);
  }
  // The other program's key must still exist; the test then deletes it.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, other.c_str(), 0, KEY_READ, &h), ERROR_SUCCESS);
  RegCloseKey(h);
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, other.c_str());
}

TEST_F(StartUp, AFolderValueOfTheWrongTypeIsReportedAndTheWizardGoesOn) {
  const char kShellFolders[] =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  HKEY h;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
  char saved[MAX_PATH] = {};
  DWORD size = sizeof saved;
  // The user's SendTo path is saved so it can be written back once setup has read the wrong value.
  RegQueryValueExA(h, "SendTo", nullptr, nullptr, reinterpret_cast<BYTE*>(saved), &size);
  const DWORD wrong = 7;
  RegSetValueExA(h, "SendTo", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&wrong), sizeof wrong);
  Script("[MAIN]\nAppName=Wrong Type\n");
  SetupProcess setup(exe_, "", tmp_);
  HWND box = setup.WaitForMessageBox();
  // Restored as soon as the box appears and before any ASSERT, so a failing check cannot leave the
  // user's SendTo as a number. The length counts the terminating zero, as REG_SZ needs.
  RegSetValueExA(h, "SendTo", 0, REG_SZ, reinterpret_cast<const BYTE*>(saved),
                 static_cast<DWORD>(strlen(saved) + 1));
  RegCloseKey(h);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(e2e::MessageText(box), "Invalid data type for 'SendTo'");
  // After OK the wizard must still open with the script's name.
  e2e::Answer(box, IDOK);
  HWND main = setup.WaitForWindow(fixed_names::kMainWindowClass);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(e2e::WindowText(main), "Setup [Wrong Type]");
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(setup.WaitForExit(15000), 0);
}

TEST_F(StartUp, CapitalUStartsInstallMode) {
  Script("[MAIN]\nAppName=Upper\nOnQuickLaunch=1\n");
  // The switch is written in capitals and must leave the wizard in install mode, with the script's
  // caption and no uninstall panel.
  SetupProcess setup(exe_, "/U:Upper", tmp_);
  HWND main = setup.WaitForWindow(fixed_names::kMainWindowClass);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(e2e::WindowText(main), "Setup [Upper]");
  // Ticked from the script even where no Quick Launch folder enables it.
  EXPECT_TRUE(e2e::IsChecked(GetDlgItem(main, ids::kQuickLaunchBox)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(main, ids::kUninstallPanel)));
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(setup.WaitForExit(15000), 0);
}

TEST_F(StartUp, UninstallNameWithABlankArrivesWhole) {
  Script("[MAIN]\nAppName=Never Read\n");
  // The quotes keep "My App" whole, and "second" is a further argument that must not join it. The
  // caption comes from the argument, not from the script's AppName.
  SetupProcess setup(exe_, "\"/u:My App\" second", tmp_);
  HWND main = setup.WaitForWindow(fixed_names::kMainWindowClass);
  ASSERT_NE(main, nullptr);
  // Gives the panel time to paint before the shot and the pixel read.
  Sleep(300);
  Shot(main, "uninstall-panel");
  EXPECT_EQ(e2e::WindowText(main), "Uninstall My App");
  HWND panel = GetDlgItem(main, ids::kUninstallPanel);
  EXPECT_TRUE(IsWindowVisible(panel));
  EXPECT_EQ(e2e::WindowText(GetDlgItem(panel, ids::kUninstallStatus)), "My App");
  // The stored bitmap is painted over the panel: its top-left is dark slate.
  const COLORREF c = e2e::ScreenPixel(panel, 2, 2);
  // Below 300 in all means an average under 100 per channel: (40, 50, 60) passes, mid grey (128,
  // 128, 128) fails.
  EXPECT_LT(GetRValue(c) + GetGValue(c) + GetBValue(c), 3 * 100) << std::hex << c;
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(setup.WaitForExit(15000), 0);
}

}  // namespace
