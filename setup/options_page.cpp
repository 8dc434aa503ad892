// The options page.
#include "setup/options_page.hpp"
#include "widgets/window_text.hpp"

#include "setup/control_ids.hpp"
#include "setup/directory_picker.hpp"
#include "setup/start_up.hpp"
#include "shell/shell_folders.hpp"

namespace {

using namespace ids;

// Each row gives a control's id, window class, starting text, style, then x, y, width and height
// in the parent's client area. Create makes every row and SetVisible shows or hides the same ids,
// so a row added here joins both. Check boxes carry no text; the STATIC beside each carries the
// words. The box labelled "Start Menu" is kSendToBox, which Preset fills from rec.OnStartMenu and
// Capture reads into options.SendTo.
const LayoutRow kControls[] = {
    {kPathLabel, "STATIC", "Installation Path:", kLabelStyle, 121, 19, 130, 15},
    {kPathEdit, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 121, 35, 253, 21},
    {kBrowseButton, "BUTTON", "...", BS_PUSHBUTTON | WS_TABSTOP, 374, 35, 20, 21},
    {kFolderLabel, "STATIC", "Program Folder:", kLabelStyle, 121, 65, 130, 15},
    {kFolderEdit, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 121, 81, 273, 21},
    {kFolderList, "LISTBOX", "", LBS_SORT | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL, 121, 102,
     273, 89},
    {kShortcutsLabel, "STATIC", "Short Cuts:", kLabelStyle, 121, 199, 66, 15},
    {kAllUsersBox, "BUTTON", "", kCheckBoxStyle, 188, 197, 15, 17},
    {kAllUsersLabel, "STATIC", "Install for all users", kLabelStyle, 207, 199, 150, 15},
    {kShortcutFrame, "STATIC", "", SS_OWNERDRAW, 120, 216, 274, 68},
    {kStartUpBox, "BUTTON", "", kCheckBoxStyle, 138, 229, 15, 17},
    {kStartUpLabel, "STATIC", "Windows Start Up", kLabelStyle, 155, 231, 102, 15},
    {kQuickLaunchBox, "BUTTON", "", kCheckBoxStyle, 266, 229, 15, 17},
    {kQuickLaunchLabel, "STATIC", "Quick Launch Bar", kLabelStyle, 285, 231, 105, 15},
    {kDesktopBox, "BUTTON", "", kCheckBoxStyle, 138, 258, 15, 17},
    {kDesktopLabel, "STATIC", "Place On Desktop", kLabelStyle, 155, 259, 102, 15},
    {kSendToBox, "BUTTON", "", kCheckBoxStyle, 266, 258, 15, 17},
    {kSendToLabel, "STATIC", "Start Menu", kLabelStyle, 285, 259, 105, 15},
};

// The STATIC labels that the label layer draws in navy; Create registers a look for each of them
// and passes the same list to FitToText.
const std::vector<int> kLabels = {kPathLabel,    kFolderLabel,      kShortcutsLabel, kAllUsersLabel,
                                  kStartUpLabel, kQuickLaunchLabel, kDesktopLabel,   kSendToLabel};

// The look shared by every label on this page: size 12, no text style, navy, and left alignment
// unless align says otherwise.
LabelLook Navy(int id, TextAlignment align = TextAlignment::Left) {
  return {id, false, TTextStyle::tsNone, 12, false, kNavy, align};
}

// Only BST_CHECKED counts as on, so an indeterminate box reads as unchecked.
bool Checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void Check(HWND box, bool on) {
  SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace

// The "..." button alone gets bold Arial at 15; every other control gets the default font. Start
// Up and Desktop labels are right-aligned and the rest left-aligned. The frame and the fitting
// come only after every label has its look.
void OptionsPage::Create(const PageContext& context) {
  parent_ = context.parent;
  Fonts& fonts = context.fonts;
  LabelLayer& labels = context.labels;
  for (const LayoutRow& c : kControls)
    CreateControl(parent_, c, false,
                  c.id == kBrowseButton ? fonts.BoldArial(15) : fonts.Default.Get());
  for (int id : kLabels)
    labels.Add(Navy(id, id == kStartUpLabel || id == kDesktopLabel ? TextAlignment::Right
                                                                   : TextAlignment::Left));
  // The owner-drawn frame at 120,216 (274 x 68) encloses the four shortcut boxes in rows at y 229
  // and 258.
  labels.AddFrame(kShortcutFrame);
  labels.FitToText(parent_, kLabels);
}

// Unlike the welcome page and the uninstall panel, Escape does not cancel here, and Return presses
// the button strip's default.
PageFrame OptionsPage::Frame() const {
  return {.clientHeight = kOptionsClientHeight,
          .buttonStrip = true,
          .productMarks = true,
          .escapeCancels = false,
          .returnPresses = true};
}

// Must follow Create, because Control looks each id up under parent_.
void OptionsPage::Preset(const TSetupRec& rec, const ShellFolders& folders, InstallScope scope) {
  SetText(Control(kPathEdit), rec.InstPath);
  SetText(Control(kFolderEdit), rec.FolderName);
  Check(Control(kStartUpBox), rec.RunOnStart);
  Check(Control(kDesktopBox), rec.OnDesktop);
  Check(Control(kQuickLaunchBox), rec.OnQuickLaunch);
  Check(Control(kSendToBox), rec.OnStartMenu);
  // An install for the current user alone makes no shortcuts for others.
  const bool machine = scope == InstallScope::Machine;
  // Machine scope leaves the box checked and usable; a per-user install unchecks and greys it, so
  // Capture then reports AllUsers as false.
  Check(Control(kAllUsersBox), machine);
  EnableWindow(Control(kAllUsersBox), machine);
  // Greying does not clear the check set from rec.OnQuickLaunch above, so Capture still reads that
  // value.
  EnableWindow(Control(kQuickLaunchBox), !folders.QuickLaunchDir.empty());
  std::vector<std::string> names;
  ListSubDirs(folders.ProgramsDir, names);
  // Common program folders are listed only for a machine install. SortUnique merges the two lists,
  // so a folder name found in both shows once.
  if (machine) ListSubDirs(folders.CommonProgramsDir, names);
  SortUnique(names);
  // The wide temporary lives until the end of the full expression, so its pointer stays valid for
  // the whole LB_ADDSTRING call.
  for (const std::string& name : names)
    SendMessageW(Control(kFolderList), LB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(Wide(name).c_str()));
}

// The id list is rebuilt from kControls on each call, so it always matches what Create made.
void OptionsPage::SetVisible(bool visible) {
  std::vector<int> all;
  for (const LayoutRow& c : kControls) all.push_back(c.id);
  ShowControls(parent_, all, visible);
}

void OptionsPage::Capture(InstallOptions& options) const {
  options.InstPath = ControlText(Control(kPathEdit));
  options.Folder = ControlText(Control(kFolderEdit));
  options.StartUp = Checked(Control(kStartUpBox));
  options.Desktop = Checked(Control(kDesktopBox));
  options.SendTo = Checked(Control(kSendToBox));
  options.QuickLaunch = Checked(Control(kQuickLaunchBox));
  options.AllUsers = Checked(Control(kAllUsersBox));
}

// Any command other than a click on "..." returns NotMine, so the wizard can route it elsewhere.
// The picker starts at the path typed so far. The edit changes only when Choose returns true, so a
// cancelled picker keeps the typed path; the click counts as Handled either way.
PageCommand OptionsPage::HandleCommand(int id, int code) {
  if (id != kBrowseButton || code != BN_CLICKED) return PageCommand::NotMine;
  std::string chosen;
  if (DirectoryPicker::Choose(parent_, ControlText(Control(kPathEdit)), chosen))
    SetText(Control(kPathEdit), chosen);
  return PageCommand::Handled;
}
