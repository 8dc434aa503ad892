// The start page.
#include "setup/welcome_page.hpp"
#include "widgets/window_text.hpp"

#include "engine/setup_rec.hpp"
#include "setup/control_ids.hpp"

namespace {

// The welcome label starts at 142 x 160, and SetWelcome later refits its height. SS_NOTIFY makes
// clicks on the proceed line send STN_CLICKED.
const LayoutRow kControls[] = {
    {ids::kWelcomeLabel, "STATIC", "", kLabelStyle, 135, 37, 142, 160},
    {ids::kProceedLine, "STATIC", "", kLabelStyle | SS_NOTIFY, 0, 244, 411, 14},
};

const LabelLook kLooks[] = {
    {ids::kWelcomeLabel, false, TTextStyle::tsRecessed, 32, false, kOrange, TextAlignment::Center},
    {ids::kProceedLine, false, TTextStyle::tsNone, 12, true, kNavy, TextAlignment::Center},
};

}  // namespace

void WelcomePage::Create(const PageContext& context) {
  parent_ = context.parent;
  labels_ = &context.labels;
  for (const LayoutRow& c : kControls)
    CreateControl(parent_, c, false, context.fonts.Default.Get());
  for (const LabelLook& look : kLooks) labels_->Add(look);
}

PageFrame WelcomePage::Frame() const {
  return {.clientHeight = kClientHeight,
          .buttonStrip = false,
          .productMarks = true,
          .escapeCancels = true,
          .returnPresses = false};
}

// The look's colour and caption are set before measuring, so TextHeight measures the new text. The
// width stays at 142, and SWP_NOMOVE keeps the label where it is.
void WelcomePage::SetWelcome(const std::string& appName, COLORREF color) {
  HWND welcome = GetDlgItem(parent_, ids::kWelcomeLabel);
  const std::string text = ShortString("Welcome\r\nto\r\n" + appName + "\r\nsetup");
  SetText(welcome, text);
  // 142 wide, as high as its four centred lines need.
  auto* label = static_cast<TEmbossLabel*>(labels_->Find(ids::kWelcomeLabel));
  label->Font.Color = color;
  label->Caption = text;
  WindowDC dc(parent_);
  const int h = label->TextHeight(dc.Get(), 142);
  SetWindowPos(welcome, nullptr, 0, 0, 142, h, SWP_NOMOVE | SWP_NOZORDER);
}

// The proceed line is empty until Ready runs, so it offers nothing to click before then.
void WelcomePage::Ready() {
  SetText(GetDlgItem(parent_, ids::kProceedLine), "Click here to proceed or press ESC to abort!");
}

void WelcomePage::Show() { ShowControls(parent_, {ids::kWelcomeLabel, ids::kProceedLine}, true); }
void WelcomePage::Hide() { ShowControls(parent_, {ids::kWelcomeLabel, ids::kProceedLine}, false); }

// Only a click on the proceed line advances the wizard; every other command returns NotMine.
PageCommand WelcomePage::HandleCommand(int id, int code) {
  return id == ids::kProceedLine && code == STN_CLICKED ? PageCommand::Next : PageCommand::NotMine;
}
