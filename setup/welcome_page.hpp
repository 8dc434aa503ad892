// The start page (WelcomePage, as the platform has a StartPage of its own):
// the welcome text over the background picture and the
// clickable line that leads on to the options page.
#pragma once

#include <windows.h>

#include <string>

#include "setup/wizard_page.hpp"

class WelcomePage : public WizardPage {
 public:
  void Create(const PageContext& context) override;
  PageFrame Frame() const override;
  void Show() override;
  void Hide() override;
  // The line's text appears once the page is ready to be used.
  void Ready() override;
  // The click on the proceed line leads on.
  PageCommand HandleCommand(int id, int code) override;
  // "Welcome", "to", the name, "setup" on four lines, the label as high as
  // they need; colour is the text's colour.
  void SetWelcome(const std::string& appName, COLORREF color);

 private:
  HWND parent_ = nullptr;
  LabelLayer* labels_ = nullptr;
};
