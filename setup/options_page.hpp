// The options page: installation path (with its directory picker), program
// folder, the shortcut boxes and "Install for all users".
#pragma once

#include <windows.h>

#include "engine/install_sequence.hpp"
#include "engine/setup_rec.hpp"
#include "setup/wizard_page.hpp"

class OptionsPage : public WizardPage {
 public:
  void Create(const PageContext& context) override;
  PageFrame Frame() const override;
  void Show() override { SetVisible(true); }
  void Hide() override { SetVisible(false); }
  // The page's own command, the "..." button.
  PageCommand HandleCommand(int id, int code) override;
  // The script's presets; the Quick Launch box is enabled only when that
  // folder is known; the folder list shows the existing program folders.
  void Preset(const TSetupRec& rec, const ShellFolders& folders, InstallScope scope);
  // What the page says, for the installation.
  void Capture(InstallOptions& options) const;

 private:
  void SetVisible(bool visible);
  HWND Control(int id) const { return GetDlgItem(parent_, id); }
  HWND parent_ = nullptr;
};
