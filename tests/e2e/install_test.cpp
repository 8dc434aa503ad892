// Installations driven through the windows: a full one of the sample
// product, and one aborted at a file error.
#include <gtest/gtest.h>

#include "core/fixed_names.hpp"
#include "setup/control_ids.hpp"
#include "shell/shell_folders.hpp"
#include "tests/e2e/driver.hpp"
#include "tests/e2e/screenshot.hpp"
#include "tests/win/link_reader.hpp"
#include "tests/win/win_test_util.hpp"

using namespace wintest;
using e2e::SetupProcess;

namespace {

// Filled by ReadShellFolders in every SetUp. Its common programs and common desktop folders are
// where the tests look for shortcuts and where TearDown deletes them.
ShellFolders folders;  // as the program reads them

// Also the name of the mutex that the started application holds. TearDown and CloseApplication
// treat the mutex's existence as "the application is still running".
const char kApp[] = "Quorvane Notes";

// Each test gets its own scratch folder holding copies of setup.exe and setup.dat, plus a tmp
// folder, an install path and a group folder. The tmp folder is handed to every setup process. A
// test that changes inst_ must do so before calling Script, because Script writes inst_ into
// setup.ini.
class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    ReadShellFolders(folders);
    // Naming the folder after the current test keeps one test's leftovers out of the next test.
    dir_ = ScratchDir("inst-" +
                      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    tmp_ = dir_ + "\\tmp";
    // Several tests end by requiring this folder to be empty, so it must start out empty.
    CreateDirectoryA(tmp_.c_str(), nullptr);
    // ASSERT_TRUE inside SetUp ends the test before its body runs if either copy fails.
    for (const char* f : {"setup.exe", "setup.dat"})
      ASSERT_TRUE(
          CopyFileA((HostPath(PRODUCT_DIR) + "\\" + f).c_str(), (dir_ + "\\" + f).c_str(), FALSE));
    // Neither level exists yet, so pressing Setup always brings up the "create it?" question,
    // which PressSetup requires.
    inst_ = dir_ + "\\Program Files\\Qv Notes";  // blanks, and two levels to create
    // The process id keeps this group folder apart from one made at the same time by another test
    // process. Both would live in the shared common programs folder.
    folder_ = "QvTest Folder " + std::to_string(GetCurrentProcessId());
    group_ = folders.CommonProgramsDir + "\\" + folder_;
    // The key is also removed beforehand. Otherwise a Path value left by an earlier run could
    // satisfy checks that expect inst_ or "<missing>".
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Quorvane Notes");
  }
  void TearDown() override {
    // The started application holds its mutex until it has ended; the next
    // test's setup would take it for running.
    for (int i = 0; i < 100; ++i) {
      // The loop runs at most 100 rounds of 100 ms, about 10 s. Each round posts WM_CLOSE to any
      // application window still found, and the loop stops once neither the window nor the mutex
      // exists.
      HWND app = FindWindowA("QuorvaneNotes", nullptr);
      HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, kApp);
      // This is only a probe. Closing the handle at once matters: an open handle here would itself
      // keep the named mutex alive, and every later round would still find it.
      if (mutex) CloseHandle(mutex);
      if (!app && !mutex) break;
      if (app) PostMessageA(app, WM_CLOSE, 0, 0);
      Sleep(100);
    }
    // The group folder, the desktop link, the scratch folder and the three registry keys an
    // installation writes are all removed, however far the test got.
    RemoveTree(group_);
    DeleteFileA((folders.CommonDesktopDir + "\\Quorvane Notes.lnk").c_str());
    RemoveTree(dir_);
    for (const char* key :
         {"Software\\Quorvane\\Quorvane Notes",
          "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quorvane Notes.exe",
          "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane Notes"})
      RegDeleteTreeA(HKEY_LOCAL_MACHINE, key);
  }

  // Without a byte order mark, as older scripts are: the path in the ANSI
  // code page.
  void Script(const std::string& files, const std::string& diskSpace = "1000") {
    std::string ansiPath;
    // Each wide character is cast to char, which keeps only its low byte. A character therefore
    // survives only if its value is below 256.
    for (const wchar_t c : U(inst_)) ansiPath += static_cast<char>(c);  // Latin-1 letters only
    // The files text is appended verbatim after [FILES]. Only Docs and Data get [GROUPS] entries,
    // and the tests expect a file of group Main to land directly in inst_.
    WriteFile(dir_ + "\\setup.ini",
              "[MAIN]\r\nAppName=Quorvane Notes\r\nInstPath=" + ansiPath +
                  "\r\nFolderName=" + folder_ + "\r\nDiskSpace=" + diskSpace +
                  "\r\nOnDesktop=1\r\n[GROUPS]\r\nName0=Docs\r\n"
                  "Dir0=<application path>\\Docs\r\nName1=Data\r\nDir1=<application path>\\Data\r\n"
                  "[FILES]\r\n" +
                  files);
  }

  // Start page, proceed to the options page. Returns the main window.
  HWND OptionsPage(SetupProcess& setup) {
    // "#32770" is the window class of standard dialogs such as message boxes. When the main window
    // never appears, the text of any such box becomes the failure report.
    HWND main = setup.WaitForWindow(fixed_names::kMainWindowClass);
    if (!main) {
      if (HWND box = setup.FindWindow("#32770")) ADD_FAILURE() << e2e::MessageText(box);
      return nullptr;
    }
    // Polls up to 100 times at 50 ms, about 5 s, until the proceed line has text. This way the
    // click lands only after the start page has filled that line in.
    for (int i = 0; i < 100 && e2e::WindowText(GetDlgItem(main, ids::kProceedLine)).empty(); ++i)
      Sleep(50);
    e2e::ClickControl(GetDlgItem(main, ids::kProceedLine));
    return main;
  }

  // Start page, proceed, Setup, "create it?" Yes. Returns the main window.
  HWND PressSetup(SetupProcess& setup) {
    HWND main = OptionsPage(setup);
    if (!main) return nullptr;
    e2e::ClickControl(GetDlgItem(main, ids::kSetupButton));
    HWND ask = setup.WaitForMessageBox(10000);
    // A box titled anything other than "Confirm" means the path question was not asked. Returning
    // nullptr then makes the caller's ASSERT fail.
    if (!ask || e2e::WindowText(ask) != "Confirm") return nullptr;
    EXPECT_EQ(e2e::MessageText(ask), "Path does not exist, create it?");
    e2e::Answer(ask, IDYES);
    return main;
  }

  // Waits for the started application, closes it and waits until its mutex
  // has gone. False when it never started.
  static bool CloseApplication() {
    HWND app = nullptr;
    // Waits up to 10 s for the application window, then up to 10 s for the mutex to go. The result
    // is true even if the mutex outlasts the second wait.
    for (int i = 0; i < 100 && !app; ++i) {
      app = FindWindowA("QuorvaneNotes", nullptr);
      if (!app) Sleep(100);
    }
    if (!app) return false;
    PostMessageA(app, WM_CLOSE, 0, 0);
    for (int i = 0; i < 100; ++i) {
      HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, kApp);
      if (!mutex) break;
      CloseHandle(mutex);
      Sleep(100);
    }
    return true;
  }

  // A full installation of the sample product; the started application
  // is closed again.
  bool InstallProduct() {
    // Follows the same steps as TheSampleProductFromEndToEnd but reports through the return value,
    // so the uninstall tests can ASSERT_TRUE on it.
    Script(kFullScript);
    SetupProcess setup(dir_ + "\\setup.exe", "", tmp_);
    if (!PressSetup(setup)) return false;
    HWND done = setup.WaitForMessageBox(60000);
    if (!done || e2e::MessageText(done) != "Setup Completed!") {
      ADD_FAILURE() << (done ? e2e::MessageText(done) : "no result message");
      return false;
    }
    e2e::Answer(done, IDOK);
    // Any exit code other than 0 fails the installation, including -1 for a process still running
    // after 15 s.
    if (setup.WaitForExit(15000) != 0) return false;
    return CloseApplication();
  }

  // Runs an uninstall command line, presses Proceed; returns the message.
  std::string Uninstall(const std::string& commandLine) {
    // The whole command line, including its /u: switch, is given to the process as one string.
    SetupProcess un(commandLine, tmp_);
    HWND main = un.WaitForWindow(fixed_names::kMainWindowClass);
    // How it ended tells a crash (0xC0000005 and the like) from a refusal.
    if (!main) return "<no window, exit " + std::to_string(un.WaitForExit(0)) + ">";
    HWND panel = GetDlgItem(main, ids::kUninstallPanel);
    Sleep(300);
    e2e::ClickControl(GetDlgItem(panel, ids::kProceedButton));
    // This is the uninstaller's only result box. Its text is captured before OK is pressed, and
    // exit code 0 is expected whatever the text says.
    HWND box = un.WaitForMessageBox(30000);
    if (!box) return "<no message>";
    const std::string text = e2e::MessageText(box);
    e2e::Answer(box, IDOK);
    EXPECT_EQ(un.WaitForExit(15000), 0);
    return text;
  }

  // Three entries numbered 0 to 2, each value ending in '*'. The description becomes the
  // shortcut's name ("Read me" gives "Read me.lnk"). ShortCut2=No leaves NOTES.DAT without a
  // shortcut.
  static constexpr const char* kFullScript =
      "Name0=Quorvane Notes.exe*\r\nGroup0=Main*\r\nShortCut0=Yes*\r\nDescritpion0=Quorvane "
      "Notes*\r\nName1=readme.txt*\r\nGroup1=Docs*\r\nShortCut1=Yes*\r\nDescritpion1=Read me*\r\n"
      "Name2=NOTES.DAT*\r\nGroup2=Data*\r\nShortCut2=No*\r\nDescritpion2=Notes*\r\n";

  // group_ is folder_ placed inside the common programs folder.
  std::string dir_, tmp_, inst_, folder_, group_;
};

TEST_F(Install, TheSampleProductFromEndToEnd) {
  Script(kFullScript);
  SetupProcess setup(dir_ + "\\setup.exe", "", tmp_);
  ASSERT_NE(PressSetup(setup), nullptr);
  HWND done = setup.WaitForMessageBox(60000);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(e2e::MessageText(done), "Setup Completed!");
  e2e::PressButton(done, IDOK);
  EXPECT_EQ(setup.WaitForExit(15000), 0);
  // This also proves that the installer launched the application after OK was pressed.
  EXPECT_TRUE(CloseApplication()) << "the application was not started";

  const std::string payload = HostPath(PRODUCT_FOLDER);
  EXPECT_EQ(ReadFile(inst_ + "\\Quorvane Notes.exe"), ReadFile(payload + "\\Quorvane Notes.exe"));
  EXPECT_EQ(ReadFile(inst_ + "\\Docs\\readme.txt"), ReadFile(payload + "\\Docs\\readme.txt"));
  // The file is installed under the upper-case name the script gives. The payload's spelling
  // differs only in case.
  EXPECT_EQ(ReadFile(inst_ + "\\Data\\NOTES.DAT"), ReadFile(payload + "\\Data\\notes.dat"));
  // The installer copies itself into inst_. Both the uninstall shortcut and the registry command
  // run that copy.
  EXPECT_EQ(ReadFile(inst_ + "\\setup.exe"), ReadFile(dir_ + "\\setup.exe"));

  EXPECT_EQ(ReadLink(group_ + "\\Quorvane Notes.lnk").path, inst_ + "\\Quorvane Notes.exe");
  EXPECT_EQ(ReadLink(group_ + "\\Read me.lnk").path, inst_ + "\\Docs\\readme.txt");
  EXPECT_EQ(ReadLink(folders.CommonDesktopDir + "\\Quorvane Notes.lnk").path,
            inst_ + "\\Quorvane Notes.exe");
  const LinkFields uninstall = ReadLink(group_ + "\\uninstall.lnk");
  EXPECT_EQ(uninstall.path, inst_ + "\\setup.exe");
  // The argument is quoted because the application name contains a blank.
  EXPECT_EQ(uninstall.args, "\"/u:Quorvane Notes\"");

  const std::string command = "\"" + inst_ + "\\setup.exe\" \"/u:Quorvane Notes\"";
  EXPECT_EQ(RegValue("Software\\Quorvane\\Quorvane Notes", "Path"), inst_);
  EXPECT_EQ(
      RegValue("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quorvane Notes.exe", ""),
      inst_ + "\\Quorvane Notes.exe");
  EXPECT_EQ(RegValue("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane Notes",
                     "UninstallString"),
            command);

  const std::string log = ReadFile(inst_ + "\\setup.log");
  const std::string expected =
      "Installing files...\r\nextracting Quorvane Notes.exe to\r\n>>>> " + inst_ +
      "\\Quorvane Notes.exe\r\nExtracting File...Quorvane Notes.exe\r\nextracting readme.txt to\r\n"
      ">>>> " +
      inst_ +
      "\\Docs\\readme.txt\r\nExtracting File...readme.txt\r\nextracting "
      "NOTES.DAT to\r\n>>>> " +
      inst_ +
      "\\Data\\NOTES.DAT\r\nExtracting File...NOTES.DAT\r\n"
      "Creating Shortcuts...\r\nGroup " +
      folder_ +
      " created\r\nItem Quorvane Notes created\r\n"
      ">>>> " +
      group_ + "\\Quorvane Notes.lnk\r\nItem Read me created\r\n>>>> " + group_ +
      "\\Read me.lnk\r\nDeskTop shortcut created\r\n>> " + folders.CommonDesktopDir +
      "\\Quorvane Notes.lnk\r\nUninstall shortcut created\r\n>>>> " + group_ +
      "\\uninstall.lnk\r\nCreating Keys...\r\n";
  // Only a prefix is compared. Past "Creating Keys..." the log is checked for nothing but the
  // UninstallString line.
  EXPECT_EQ(log.substr(0, expected.size()), expected);
  EXPECT_NE(log.find("UninstallString=" + command + "\r\n"), std::string::npos);
  // Nothing the setup extracted may stay in the temporary folder after a complete run.
  EXPECT_TRUE(List(tmp_, "*", true).empty());
}

TEST_F(Install, AbortAtAFileErrorStopsBeforeShortcutsAndKeys) {
  Script(
      "Name0=readme.txt*\r\nGroup0=Docs*\r\nShortCut0=Yes*\r\nDescritpion0=Read me*\r\n"
      "Name1=missing.bin*\r\nGroup1=Data*\r\nShortCut1=No*\r\nDescritpion1=Missing*\r\n"
      "Name2=notes.dat*\r\nGroup2=Data*\r\nShortCut2=No*\r\nDescritpion2=Notes*\r\n");
  SetupProcess setup(dir_ + "\\setup.exe", "", tmp_);
  ASSERT_NE(PressSetup(setup), nullptr);
  HWND warning = setup.WaitForMessageBox(60000);
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(e2e::WindowText(warning), "Warning");
  // missing.bin is not a member of setup.dat. The warning carries an error number and the member's
  // name.
  EXPECT_EQ(e2e::MessageText(warning), "Error 11\r\ncopying missing.bin");  // no such member
  // The screenshot is saved under SHOT_DIR for viewing; no check compares it.
  e2e::SaveWindowShot(warning, HostPath(SHOT_DIR) + "\\file-error.bmp");
  // Exactly two buttons: Abort and Ignore.
  EXPECT_EQ(e2e::WindowText(GetDlgItem(warning, IDABORT)), "&Abort");
  EXPECT_EQ(e2e::WindowText(GetDlgItem(warning, IDIGNORE)), "&Ignore");
  EXPECT_EQ(GetDlgItem(warning, IDRETRY), nullptr);
  e2e::Answer(warning, IDABORT);
  HWND result = setup.WaitForMessageBox(20000);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(e2e::MessageText(result), "Error - Setup incomplete!");
  e2e::PressButton(result, IDOK);
  EXPECT_EQ(setup.WaitForExit(15000), 0);
  const std::string log = ReadFile(inst_ + "\\setup.log");
  // Both the file before the failure and the failing file are logged with their targets.
  // notes.dat, which comes after them, never is.
  EXPECT_NE(log.find(">>>> " + inst_ + "\\Docs\\readme.txt\r\n"), std::string::npos);
  EXPECT_NE(log.find(">>>> " + inst_ + "\\Data\\missing.bin\r\n"), std::string::npos);
  EXPECT_EQ(log.find("notes.dat"), std::string::npos);
  EXPECT_EQ(log.find("Creating Shortcuts..."), std::string::npos);
  EXPECT_FALSE(Exists(group_));
  EXPECT_EQ(RegValue("Software\\Quorvane\\Quorvane Notes", "Path"), "<missing>");
  // setup.exe is copied only after the files, so an aborted installation leaves no uninstaller in
  // inst_.
  EXPECT_FALSE(Exists(inst_ + "\\setup.exe"));
}

TEST_F(Install, PathQuestionNoThenYesCreatesEveryLevel) {
  // Three levels that do not exist under dir_. The path is set before Script writes it into
  // setup.ini.
  inst_ = dir_ + "\\one\\two\\three";
  Script(kFullScript);
  SetupProcess setup(dir_ + "\\setup.exe", "", tmp_);
  HWND main = OptionsPage(setup);
  ASSERT_NE(main, nullptr);
  e2e::ClickControl(GetDlgItem(main, ids::kSetupButton));
  HWND ask = setup.WaitForMessageBox(10000);
  ASSERT_NE(ask, nullptr);
  // No must create nothing and leave the wizard on the options page. The second Setup press then
  // asks again, and Yes has to create all three levels.
  e2e::Answer(ask, IDNO);
  Sleep(300);
  EXPECT_FALSE(Exists(dir_ + "\\one"));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(main, ids::kPathEdit)));  // still on the options page
  e2e::ClickControl(GetDlgItem(main, ids::kSetupButton));
  ask = setup.WaitForMessageBox(10000);
  ASSERT_NE(ask, nullptr);
  e2e::Answer(ask, IDYES);
  HWND done = setup.WaitForMessageBox(60000);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(e2e::MessageText(done), "Setup Completed!");
  e2e::Answer(done, IDOK);
  EXPECT_EQ(setup.WaitForExit(15000), 0);
  EXPECT_TRUE(Exists(inst_ + "\\Quorvane Notes.exe"));
  EXPECT_TRUE(CloseApplication());
}

TEST_F(Install, NotEnoughSpaceIsReportedInKilobytes) {
  // Worked example: 9000000000000000 / 1024 = 8789062500000, and the expected text shows that
  // figure plus 100. The figure does not fit in 32 bits.
  Script(kFullScript, "9000000000000000");
  SetupProcess setup(dir_ + "\\setup.exe", "", tmp_);
  HWND main = OptionsPage(setup);
  ASSERT_NE(main, nullptr);
  e2e::ClickControl(GetDlgItem(main, ids::kSetupButton));
  HWND box = setup.WaitForMessageBox(10000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(e2e::MessageText(box),
            "Error - Not enough free space on this drive.\r\nSetup requires 8789062500100 kb!\r\n"
            "Delete some files or choose another drive.");
  e2e::Answer(box, IDOK);
  // The refusal comes before the install folder exists, and the wizard stays on the page with the
  // Setup button.
  EXPECT_FALSE(Exists(inst_));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(main, ids::kSetupButton)));
  // Closing the main window at this point must still end the process with code 0.
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(setup.WaitForExit(10000), 0);
}

TEST_F(Install, CancelOrCloseDuringTheFileLoopSavesTheLogAndEnds) {
  std::string files;
  // Six entries naming the same member, in groups G0 to G5, none of them under [GROUPS]. This
  // gives the file loop several steps at which it can be stopped.
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    files += "Name" + n + "=readme.txt*\r\nGroup" + n + "=G" + n + "*\r\nShortCut" + n +
             "=No*\r\nDescritpion" + n + "=R*\r\n";
  }
  Script(files);
  // Cancel, then the window's close (Alt+F4, the taskbar): the same end.
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "close" : "cancel");
    // Each round starts with no inst_. The path question is then asked again, as PressSetup
    // requires, and the log read below belongs to this round alone.
    RemoveTree(inst_);
    SetupProcess setup(dir_ + "\\setup.exe", "", tmp_);
    HWND main = PressSetup(setup);
    ASSERT_NE(main, nullptr);
    // The pause lets the stop arrive after the file loop has begun. The log checks below depend on
    // at least one file having been started.
    Sleep(800);
    if (close)
      PostMessageA(main, WM_CLOSE, 0, 0);
    else
      e2e::ClickControl(GetDlgItem(main, ids::kCancelButton));
    // Cancelling and closing both lead to two boxes in turn: "Setup cancelled!" and then "Error -
    // Setup incomplete!".
    HWND cancelled = setup.WaitForMessageBox(10000);
    ASSERT_NE(cancelled, nullptr);
    EXPECT_EQ(e2e::MessageText(cancelled), "Setup cancelled!");
    e2e::Answer(cancelled, IDOK);
    HWND result = setup.WaitForMessageBox(10000);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(e2e::MessageText(result), "Error - Setup incomplete!");
    e2e::Answer(result, IDOK);
    EXPECT_EQ(setup.WaitForExit(5000), 0);
    EXPECT_TRUE(List(tmp_, "*", true).empty()) << "left in the temporary folder";
    const std::string log = ReadFile(inst_ + "\\setup.log");
    EXPECT_NE(log.find("Installing files..."), std::string::npos);
    EXPECT_EQ(log.find("Creating Shortcuts..."), std::string::npos);
    // Stopped after the file in hand: not all six were tried.
    size_t tried = 0;
    // Counts every occurrence. Searching again from at + 1 moves past the match just counted.
    for (size_t at = log.find("extracting readme.txt to"); at != std::string::npos;
         at = log.find("extracting readme.txt to", at + 1))
      ++tried;
    EXPECT_GE(tried, 1u);
    EXPECT_LT(tried, 6u);
  }
}

TEST_F(Install, AParameterStringOf256EndsTheProgramButKeepsTheLog) {
  // -Coq "archive" "member" -d"dir": make it exactly 256 characters.
  const std::string archive = dir_ + "\\setup.dat";
  // Worked example: the literal is 25 characters long. With a 20-character dir_, archive is 30, so
  // fixed is 55, pad is 256 − 55 − 21 = 180 and inst_ is 201 characters; 25 + 30 + 201 = 256.
  const size_t fixed = std::string("-Coq \"\" \"readme.txt\" -d\"\"").size() + archive.size();
  std::string pad(256 - fixed - (dir_.size() + 1), 'x');
  inst_ = dir_ + "\\" + pad;
  // There is a single member, readme.txt, because the fixed part of the length was counted with
  // that name.
  Script("Name0=readme.txt*\r\nGroup0=Main*\r\nShortCut0=No*\r\nDescritpion0=R*\r\n");
  SetupProcess setup(dir_ + "\\setup.exe", "", tmp_);
  ASSERT_NE(PressSetup(setup), nullptr);
  HWND box = setup.WaitForMessageBox(20000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(e2e::MessageText(box),
            "Path too long!\r\nTry extracting all files locally.\r\nSetup incomplete!");
  e2e::Answer(box, IDOK);
  EXPECT_EQ(setup.WaitForExit(10000), 0);
  // Saved before the end, so that the uninstaller can still remove things.
  EXPECT_NE(ReadFile(inst_ + "\\setup.log").find(">>>> " + inst_ + "\\readme.txt"),
            std::string::npos);
  // Ending because of the long path must still clear the temporary folder.
  EXPECT_TRUE(List(tmp_, "*", true).empty());
}

TEST_F(Install, ADamagedMemberIsAnErrorNotAnInstalledFile) {
  // Flip a byte inside readme.txt's compressed data: a CRC error for UnZip.
  std::string zip = ReadFile(dir_ + "\\setup.dat");
  // This is the ZIP local file header signature. The test only checks that it is present.
  const size_t header = zip.find(std::string("PK\x03\x04", 4) + "");
  size_t at = zip.find("readme.txt");
  ASSERT_NE(header, std::string::npos);
  ASSERT_NE(at, std::string::npos);
  // In a local header the name begins 30 bytes in, right after the 2-byte name length and the
  // 2-byte extra-field length. zip[at - 2] is the low byte of the extra-field length, and 10 is
  // the length of "readme.txt". This holds if the first "readme.txt" found is that header's name
  // and the extra field is shorter than 256 bytes.
  const size_t data = at + 10 + static_cast<unsigned char>(zip[at - 2]);  // past name and extra
  // XOR with 0x55 changes the byte whatever its original value.
  zip[data + 20] = static_cast<char>(zip[data + 20] ^ 0x55);
  WriteFile(dir_ + "\\setup.dat", zip);
  Script("Name0=readme.txt*\r\nGroup0=Main*\r\nShortCut0=No*\r\nDescritpion0=R*\r\n");
  SetupProcess setup(dir_ + "\\setup.exe", "", tmp_);
  ASSERT_NE(PressSetup(setup), nullptr);
  HWND warning = setup.WaitForMessageBox(30000);
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(e2e::WindowText(warning), "Warning");
  const std::string text = e2e::MessageText(warning);
  // Any message starting with "Error " passes. Only an error number of 0 is rejected, by the next
  // check.
  EXPECT_TRUE(text == "Error 2\r\ncopying readme.txt" || text == "Error 1\r\ncopying readme.txt" ||
              text.rfind("Error ", 0) == 0)
      << text;
  EXPECT_NE(text, "Error 0\r\ncopying readme.txt");
  e2e::Answer(warning, IDABORT);
  HWND result = setup.WaitForMessageBox(20000);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(e2e::MessageText(result), "Error - Setup incomplete!");
  e2e::Answer(result, IDOK);
  EXPECT_EQ(setup.WaitForExit(10000), 0);
}

TEST_F(Install, WithoutTheApplicationAmongTheFilesItCannotBeLaunched) {
  // Quorvane Notes.exe is not among the files, so the installation completes and the launch
  // afterwards fails with a message naming the expected path.
  Script("Name0=readme.txt*\r\nGroup0=Docs*\r\nShortCut0=No*\r\nDescritpion0=R*\r\n");
  SetupProcess setup(dir_ + "\\setup.exe", "", tmp_);
  ASSERT_NE(PressSetup(setup), nullptr);
  HWND done = setup.WaitForMessageBox(60000);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(e2e::MessageText(done), "Setup Completed!");
  e2e::Answer(done, IDOK);
  HWND launch = setup.WaitForMessageBox(20000);
  ASSERT_NE(launch, nullptr);
  EXPECT_EQ(e2e::MessageText(launch), "Can not launch " + inst_ + "\\Quorvane Notes.exe");
  e2e::Answer(launch, IDOK);
  EXPECT_EQ(setup.WaitForExit(10000), 0);
}

TEST_F(Install, UninstallByTheRegistrysCommandRemovesEverything) {
  ASSERT_TRUE(InstallProduct());
  const std::string command = RegValue(
      "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane Notes", "UninstallString");
  // The command is read back from the registry, as the system's uninstall list would run it.
  EXPECT_EQ(Uninstall(command), "Application removed!");
  EXPECT_FALSE(Exists(inst_));
  EXPECT_FALSE(Exists(group_));
  EXPECT_FALSE(Exists(folders.CommonDesktopDir + "\\Quorvane Notes.lnk"));
  EXPECT_EQ(RegValue("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane Notes",
                     "DisplayName"),
            "<missing>");
  EXPECT_EQ(
      RegValue("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quorvane Notes.exe", ""),
      "<missing>");
  // Uninstalling leaves the product's own key and its Path value in place.
  EXPECT_EQ(RegValue("Software\\Quorvane\\Quorvane Notes", "Path"), inst_);  // stays
}

TEST_F(Install, UninstallByTheShortcutLeavesFilesTheApplicationMade) {
  ASSERT_TRUE(InstallProduct());
  // The installer never logged this file. The uninstaller must keep it and report that some files
  // could not be removed.
  WriteFile(inst_ + "\\Data\\my notes.txt", "mine");
  const LinkFields link = ReadLink(group_ + "\\uninstall.lnk");
  EXPECT_EQ(Uninstall("\"" + link.path + "\" " + link.args), "Some files could not be removed!");
  EXPECT_EQ(ReadFile(inst_ + "\\Data\\my notes.txt"), "mine");
  EXPECT_FALSE(Exists(inst_ + "\\Data\\NOTES.DAT"));
  // Docs held only logged files, so it must be gone.
  EXPECT_FALSE(Exists(inst_ + "\\Docs"));
  // The log is removed along with the files it lists.
  EXPECT_FALSE(Exists(inst_ + "\\setup.log"));
  EXPECT_FALSE(Exists(group_));
}

TEST_F(Install, OddPathsRoundTripThroughTheLog) {
  // Blanks, a character above 127 in the ANSI code page, a trailing
  // backslash: what the installation logs, the uninstaller finds.
  inst_ = dir_ + "\\Café Notes\\";
  ASSERT_TRUE(InstallProduct());
  EXPECT_TRUE(Exists(dir_ + "\\Café Notes\\Docs\\readme.txt"));
  // Deleting this file leaves a log record whose file no longer exists. The uninstall must still
  // report full success.
  DeleteFileW(U(dir_ + "\\Café Notes\\Data\\NOTES.DAT").c_str());  // a record without file
  const std::string command = RegValue(
      "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane Notes", "UninstallString");
  EXPECT_EQ(Uninstall(command), "Application removed!");
  EXPECT_FALSE(Exists(dir_ + "\\Café Notes"));
  EXPECT_FALSE(Exists(group_));
}

TEST_F(Install, UninstallAfterAnAbortedInstallation) {
  Script(
      "Name0=readme.txt*\r\nGroup0=Docs*\r\nShortCut0=Yes*\r\nDescritpion0=Read me*\r\n"
      "Name1=missing.bin*\r\nGroup1=Data*\r\nShortCut1=No*\r\nDescritpion1=Missing*\r\n");
  {
    SetupProcess setup(dir_ + "\\setup.exe", "", tmp_);
    ASSERT_NE(PressSetup(setup), nullptr);
    HWND warning = setup.WaitForMessageBox(60000);
    ASSERT_NE(warning, nullptr);
    e2e::Answer(warning, IDABORT);
    HWND result = setup.WaitForMessageBox(20000);
    ASSERT_NE(result, nullptr);
    e2e::Answer(result, IDOK);
    EXPECT_EQ(setup.WaitForExit(15000), 0);
  }
  // The setup program was not copied; the user runs it from the log's side.
  ASSERT_TRUE(CopyFileA((dir_ + "\\setup.exe").c_str(), (inst_ + "\\setup.exe").c_str(), FALSE));
  // The aborted run's log lists both readme.txt and missing.bin, the latter never installed.
  // Removal must still end as "Application removed!".
  EXPECT_EQ(Uninstall("\"" + inst_ + "\\setup.exe\" \"/u:Quorvane Notes\""),
            "Application removed!");
  EXPECT_FALSE(Exists(inst_));
}

TEST_F(Install, UninstallWithoutALogSaysSo) {
  Script(kFullScript);
  // dir_ holds no setup.log, so the uninstaller refuses to remove anything.
  EXPECT_EQ(Uninstall("\"" + dir_ + "\\setup.exe\" \"/u:Quorvane Notes\""),
            "ERROR - Setup Log File Missing!\r\nFiles must be removed manually.");
  // The refusal deletes nothing, not even the program that was run.
  EXPECT_TRUE(Exists(dir_ + "\\setup.exe"));
}

}  // namespace
