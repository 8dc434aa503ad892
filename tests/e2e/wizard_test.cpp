// The wizard's page flow as a user walks it: licence, start page, options
// page, cancel and Escape, and the uninstall panel's buttons.
#include <gtest/gtest.h>

#include <memory>

#include "core/fixed_names.hpp"
#include "setup/control_ids.hpp"
#include "tests/e2e/driver.hpp"
#include "tests/e2e/screenshot.hpp"
#include "tests/win/win_test_util.hpp"

using namespace wintest;
using e2e::SetupProcess;

namespace {

// Compared verbatim with the proceed line's text. A match is how the tests tell that the start
// page is ready, and a mismatch is how the licence test shows that the start page has not begun.
const char kProceed[] = "Click here to proceed or press ESC to abort!";

// Each test runs setup in its own scratch folder, named after the test. The folder holds a copy of
// the built setup program, a setup.ini naming "Wizard App" with install path C:\WizApp, and a tmp
// folder that is handed to every process Start launches. TearDown deletes the whole folder.
class Wizard : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = ScratchDir("wiz-" + name_);
    tmp_ = dir_ + "\\tmp";
    CreateDirectoryA(tmp_.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(HostPath(SETUP_EXE).c_str(), (dir_ + "\\setup.exe").c_str(), FALSE));
    // The uninstall tests pass this same AppName after /u:. The options-page tests rely on
    // C:\WizApp not existing, so that Setup asks to create it.
    WriteFile(dir_ + "\\setup.ini", "[MAIN]\r\nAppName=Wizard App\r\nInstPath=C:\\WizApp\r\n");
  }
  void TearDown() override { RemoveTree(dir_); }

  // With no arguments setup runs as an install, so a license.txt in the folder brings up the
  // licence window first.
  std::unique_ptr<SetupProcess> Start(const std::string& args = "") {
    return std::make_unique<SetupProcess>(dir_ + "\\setup.exe", args, tmp_);
  }
  void Shot(HWND hwnd, const std::string& tag) {
    e2e::SaveWindowShot(hwnd, HostPath(SHOT_DIR) + "\\" + tag + ".bmp");
  }
  // The start page is ready once the proceed line has its text.
  static bool WaitForStartPage(HWND main) {
    for (int i = 0; i < 100; ++i) {
      if (e2e::WindowText(GetDlgItem(main, ids::kProceedLine)) == kProceed) return true;
      Sleep(50);
    }
    return false;
  }
  // Waits up to 10 s for a message box, checks its text and presses OK. It then expects the
  // process to end with code 0 within another 10 s.
  static void ExpectMessageThenExit(SetupProcess& setup, const std::string& text) {
    HWND box = setup.WaitForMessageBox(10000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(e2e::MessageText(box), text);
    e2e::PressButton(box, IDOK);
    EXPECT_EQ(setup.WaitForExit(10000), 0);
  }
  // Returns once the proceed line has been clicked, not once the options page shows, so callers
  // that need its controls poll for the path edit themselves. nullptr means the main window or the
  // start page never came.
  HWND GoToOptionsPage(SetupProcess& setup) {
    HWND main = setup.WaitForWindow(fixed_names::kMainWindowClass);
    if (!main || !WaitForStartPage(main)) return nullptr;
    e2e::ClickControl(GetDlgItem(main, ids::kProceedLine));
    return main;
  }

  std::string name_, dir_, tmp_;
};

// While the licence is pending, the main window exists but is disabled and its proceed line is not
// yet filled. Accepting the licence hides the licence window, enables the main window and lets the
// start page come up.
TEST_F(Wizard, LicenceMustBeAcceptedBeforeTheStartPage) {
  WriteFile(dir_ + "\\license.txt", "LICENCE AGREEMENT\nLine two\n");
  auto setup = Start();
  HWND licence = setup->WaitForWindow(fixed_names::kLicenceWindowClass);
  ASSERT_NE(licence, nullptr);
  Shot(licence, "licence");
  EXPECT_EQ(e2e::WindowText(licence), "License Agreement");
  // The file's LF line ends come back as CRLF from child 200, which is how a multi-line edit
  // control holds line breaks.
  EXPECT_EQ(e2e::WindowText(GetDlgItem(licence, 200)), "LICENCE AGREEMENT\r\nLine two\r\n");
  HWND main = setup->FindWindow(fixed_names::kMainWindowClass);
  EXPECT_FALSE(IsWindowEnabled(main));
  EXPECT_NE(e2e::WindowText(GetDlgItem(main, ids::kProceedLine)), kProceed);
  // The text box keeps Tab and Enter for itself, yet Tab leaves it and Enter
  // there accepts, as in a dialog.
  HWND text = GetDlgItem(licence, ids::kLicenseText);
  // A true second argument sends Tab backwards. From the licence window's first focus it lands on
  // the text box, and the next steps count from there.
  e2e::PressKey(VK_TAB, true);
  ASSERT_EQ(e2e::FocusOf(licence), text);
  e2e::PressKey(VK_TAB);
  EXPECT_EQ(e2e::FocusOf(licence), GetDlgItem(licence, IDOK));
  e2e::PressKey(VK_TAB, true);
  // The backward Tab puts focus back in the text box, so this Enter is pressed inside it and must
  // still accept.
  e2e::PressKey(VK_RETURN);
  EXPECT_TRUE(WaitForStartPage(main));
  EXPECT_FALSE(IsWindowVisible(licence));
  EXPECT_TRUE(IsWindowEnabled(main));
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(setup->WaitForExit(10000), 0);
}

// Both ways out of the licence, the Cancel button and the close box, run in turn with a fresh
// process. Each must end with code 0 and leave tmp_ empty.
TEST_F(Wizard, RefusingOrClosingTheLicenceQuits) {
  WriteFile(dir_ + "\\license.txt", "terms");
  for (bool closeBox : {false, true}) {
    auto setup = Start();
    HWND licence = setup->WaitForWindow(fixed_names::kLicenceWindowClass);
    ASSERT_NE(licence, nullptr);
    if (closeBox)
      PostMessageA(licence, WM_CLOSE, 0, 0);
    else
      e2e::PressButton(licence, IDCANCEL);
    EXPECT_EQ(setup->WaitForExit(10000), 0) << "close box: " << closeBox;
    EXPECT_TRUE(List(tmp_, "*", true).empty());
  }
}

TEST_F(Wizard, UnreadableLicenceIsReportedAndTheWizardGoesOn) {
  // A folder named license.txt makes the name exist but unreadable as a file. Setup reports this
  // in a box, then goes on to the start page.
  CreateDirectoryA((dir_ + "\\license.txt").c_str(), nullptr);
  auto setup = Start();
  HWND box = setup->WaitForMessageBox(10000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(e2e::MessageText(box), "Can not load license.txt!");
  e2e::PressButton(box, IDOK);
  HWND main = setup->WaitForWindow(fixed_names::kMainWindowClass);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(WaitForStartPage(main));
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(setup->WaitForExit(10000), 0);
}

TEST_F(Wizard, NoLicenceInUninstallMode) {
  WriteFile(dir_ + "\\license.txt", "terms");
  auto setup = Start("/u:Wizard App");
  HWND main = setup->WaitForWindow(fixed_names::kMainWindowClass);
  ASSERT_NE(main, nullptr);
  // FindWindow does not wait, so this pause gives setup time to open a licence window if it
  // wrongly would. Either no window or a hidden one passes.
  Sleep(500);
  HWND licence = setup->FindWindow(fixed_names::kLicenceWindowClass);
  EXPECT_FALSE(licence && IsWindowVisible(licence));
  EXPECT_TRUE(IsWindowEnabled(main));
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(setup->WaitForExit(10000), 0);
}

TEST_F(Wizard, EscapeOnTheStartPageCancels) {
  auto setup = Start();
  HWND main = setup->WaitForWindow(fixed_names::kMainWindowClass);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitForStartPage(main));
  Shot(main, "start-page-proceed");
  // The welcome text is orange on a display deeper than 256 colours.
  Sleep(200);
  // The pause lets the label finish painting before its pixels are counted.
  EXPECT_GT(e2e::CountPixels(GetDlgItem(main, ids::kWelcomeLabel), RGB(255, 128, 0)), 200);
  EXPECT_EQ(e2e::CountPixels(GetDlgItem(main, ids::kWelcomeLabel), RGB(255, 0, 255)), 0);
  // Escape is posted straight to the main window rather than typed, so it does not depend on which
  // control has focus.
  PostMessageA(main, WM_KEYDOWN, VK_ESCAPE, 0);
  ExpectMessageThenExit(*setup, "Setup cancelled!");
}

TEST_F(Wizard, OptionsPageAfterTheProceedLine) {
  auto setup = Start();
  HWND main = GoToOptionsPage(*setup);
  ASSERT_NE(main, nullptr);
  HWND path = GetDlgItem(main, ids::kPathEdit);
  // The options page appears after the click with no fixed delay, so this waits up to 40 × 50 ms =
  // 2 s for the path edit to show.
  for (int i = 0; i < 40 && !IsWindowVisible(path); ++i) Sleep(50);
  ASSERT_TRUE(IsWindowVisible(path));
  Shot(main, "options-page");
  RECT rc;
  GetClientRect(main, &rc);
  EXPECT_EQ(rc.bottom, 344);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(main, ids::kWelcomeLabel)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(main, ids::kProceedLine)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(main, ids::kSetupButton)));
  EXPECT_EQ(e2e::FocusOf(main), GetDlgItem(main, ids::kSetupButton));
  EXPECT_TRUE(e2e::IsChecked(GetDlgItem(main, ids::kAllUsersBox)));
  // Only the box shows: the control's margin beside it has the picture, not
  // a black corner nobody painted.
  EXPECT_NE(e2e::ScreenPixel(GetDlgItem(main, ids::kAllUsersBox), 14, 16), RGB(0, 0, 0));

  // A label beside a box does not toggle it; the box itself does.
  HWND box = GetDlgItem(main, ids::kStartUpBox);
  // Reading the state first keeps the check independent of the box's default: only whether it
  // changes is tested.
  const bool before = e2e::IsChecked(box);
  e2e::ClickControl(GetDlgItem(main, ids::kStartUpLabel));
  EXPECT_EQ(e2e::IsChecked(box), before);
  e2e::ClickControl(box);
  EXPECT_NE(e2e::IsChecked(box), before);

  // Escape no longer cancels here.
  PostMessageA(main, WM_KEYDOWN, VK_ESCAPE, 0);
  // After 700 ms no window of the standard dialog class #32770, which message boxes use, may
  // exist. WaitForExit(0) returning -1 shows that the process is still running.
  Sleep(700);
  EXPECT_EQ(setup->FindWindow("#32770"), nullptr);
  EXPECT_EQ(setup->WaitForExit(0), -1);

  e2e::ClickControl(GetDlgItem(main, ids::kCancelButton));
  ExpectMessageThenExit(*setup, "Setup cancelled!");
}

// Tab walks forward from the path edit to Browse and on to All users, and Space toggles a box.
// Enter on a box presses the default Setup button, while Enter on another button presses that
// button.
TEST_F(Wizard, KeysOnTheOptionsPageWorkAsInADialog) {
  auto setup = Start();
  HWND main = GoToOptionsPage(*setup);
  ASSERT_NE(main, nullptr);
  HWND path = GetDlgItem(main, ids::kPathEdit);
  for (int i = 0; i < 40 && !IsWindowVisible(path); ++i) Sleep(50);
  auto focus = [&] { return e2e::FocusOf(main); };
  auto item = [&](int id) { return GetDlgItem(main, id); };
  e2e::ClickControl(path);
  ASSERT_EQ(focus(), path);
  e2e::PressKey(VK_TAB);
  EXPECT_EQ(focus(), item(ids::kBrowseButton));
  e2e::PressKey(VK_TAB);
  e2e::PressKey(VK_TAB);  // the folder list is not a stop
  ASSERT_EQ(focus(), item(ids::kAllUsersBox));
  e2e::PressKey(VK_SPACE);
  EXPECT_FALSE(e2e::IsChecked(item(ids::kAllUsersBox)));
  // Enter on a box presses the default button, Setup.
  e2e::PressKey(VK_RETURN);
  HWND ask = setup->WaitForMessageBox(10000);
  ASSERT_NE(ask, nullptr);
  // Setup checks the install path first, and C:\WizApp is absent, so it asks before creating the
  // folder. Cancel leaves the wizard on the options page with the focus unchanged.
  EXPECT_EQ(e2e::MessageText(ask), "Path does not exist, create it?");
  e2e::Answer(ask, IDCANCEL);
  // The focus is where it was, as a dialog keeps it over its message boxes.
  EXPECT_EQ(focus(), item(ids::kAllUsersBox));

  // Clicking puts focus back in the path edit, the first stop, so a backward Tab wraps round to
  // Setup and then Cancel.
  e2e::ClickControl(path);
  e2e::PressKey(VK_TAB, true);  // backwards, round to the last stop
  EXPECT_EQ(focus(), item(ids::kSetupButton));
  e2e::PressKey(VK_TAB, true);
  ASSERT_EQ(focus(), item(ids::kCancelButton));
  // Enter on another button presses that one, not Setup.
  e2e::PressKey(VK_RETURN);
  ExpectMessageThenExit(*setup, "Setup cancelled!");
}

// Browse opens a folder picker, found by the same wait as message boxes and recognised by its
// title. A path typed into it that does not exist is offered for creation. Yes creates all three
// levels and copies the path into the path edit.
TEST_F(Wizard, DirectoryPickerCreatesATypedDirectory) {
  auto setup = Start();
  HWND main = GoToOptionsPage(*setup);
  ASSERT_NE(main, nullptr);
  e2e::ClickControl(GetDlgItem(main, ids::kBrowseButton));
  HWND picker = setup->WaitForMessageBox(10000);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(e2e::WindowText(picker), "Select Directory");
  Sleep(500);
  Shot(picker, "directory-picker");

  // Three levels that do not exist yet, typed into the name box.
  const std::string target = dir_ + "\\new one\\two\\three";
  HWND edit = FindWindowExA(picker, nullptr, "Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(target.c_str()));
  e2e::PressButton(picker, IDOK);
  HWND ask = nullptr;
  // Polls up to 100 times with 100 ms waits, keeping only a window titled Confirm, so any other
  // window the wait returns is passed over.
  for (int i = 0; i < 100 && !ask; ++i) {
    HWND w = setup->WaitForMessageBox(100);
    if (w && e2e::WindowText(w) == "Confirm") ask = w;
  }
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(e2e::MessageText(ask), "The specified directory does not exist. Create it?");
  e2e::PressButton(ask, IDYES);
  // The path edit is filled only after the confirm box closes, so it is polled for up to about 5
  // s.
  for (int i = 0; i < 100 && e2e::WindowText(GetDlgItem(main, ids::kPathEdit)) != target; ++i)
    Sleep(50);
  EXPECT_EQ(e2e::WindowText(GetDlgItem(main, ids::kPathEdit)), target);
  EXPECT_NE(GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES);
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(setup->WaitForExit(10000), 0);
}

// In uninstall mode each panel button reads fuchsia at (10, 12) when idle and lime when lit. The
// light follows the mouse from button to button and stays on the last one when the mouse moves
// onto the background. Clicking Abort ends setup with code 0.
TEST_F(Wizard, UninstallButtonsHighlightUnderTheMouse) {
  auto setup = Start("/u:Wizard App");
  HWND main = setup->WaitForWindow(fixed_names::kMainWindowClass);
  ASSERT_NE(main, nullptr);
  HWND panel = GetDlgItem(main, ids::kUninstallPanel);
  HWND proceed = GetDlgItem(panel, ids::kProceedButton),
       abort = GetDlgItem(panel, ids::kAbortButton);
  Sleep(300);
  const COLORREF fuchsia = RGB(255, 0, 255), lime = RGB(0, 255, 0);
  EXPECT_EQ(e2e::ScreenPixel(proceed, 10, 12), fuchsia);
  e2e::MoveMouse(proceed, 20, 12);
  EXPECT_EQ(e2e::ScreenPixel(proceed, 10, 12), lime);
  e2e::MoveMouse(abort, 20, 12);
  EXPECT_EQ(e2e::ScreenPixel(proceed, 10, 12), fuchsia);
  EXPECT_EQ(e2e::ScreenPixel(abort, 10, 12), lime);
  e2e::MoveMouse(panel, 20, 20);  // onto the background: Abort stays lit
  EXPECT_EQ(e2e::ScreenPixel(abort, 10, 12), lime);
  Shot(main, "uninstall-hover");
  e2e::ClickControl(abort);
  EXPECT_EQ(setup->WaitForExit(10000), 0);
}

}  // namespace
