// The uninstall panel: the stored bitmap, the application's name, the
// warning, and two panels used as buttons, Proceed and Abort, highlighted
// under the mouse. Their clicks reach the parent as WM_COMMAND.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "setup/wizard_page.hpp"
#include "widgets/base_window.hpp"

class PanelButton : public BaseWindow<PanelButton> {
 public:
  bool Create(HWND panel, const LayoutRow& row, HFONT font);
  void SetHot(bool hot);
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

 private:
  friend class BaseWindow<PanelButton>;
  void Paint();
  bool hot_ = false;
  HFONT font_ = nullptr;
};

// The one page of a removal. Proceed and Abort are the window's to answer.
class UninstallPanel : public BaseWindow<UninstallPanel>, public WizardPage {
 public:
  void Create(const PageContext& context) override;
  PageFrame Frame() const override;
  void Show() override { ShowWindow(hwnd_, SW_SHOW); }
  void Hide() override { ShowWindow(hwnd_, SW_HIDE); }
  PageCommand HandleCommand(int, int) override { return PageCommand::NotMine; }
  // The panel for name, over the bitmap in bitmapFile (plain face without
  // it).
  void Prepare(const std::string& name, const std::string& bitmapFile);
  // The removal's progress: the buttons go, the text shows in 10 points.
  void ShowProgress(const char* text);
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

 private:
  friend class BaseWindow<UninstallPanel>;
  void PaintBackdrop(HDC dc);
  void Hover(HWND button);

  LabelLayer labels_;
  PanelButton proceed_, abort_;
  OwnedGdi<HBITMAP> bitmap_;
  HWND hot_ = nullptr;
};
