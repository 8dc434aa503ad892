// The uninstall panel and its buttons.
#include "setup/uninstall_panel.hpp"
#include "core/fixed_names.hpp"
#include "widgets/window_text.hpp"

#include "setup/control_ids.hpp"

namespace {

// A private message from a PanelButton to its panel, sent on every mouse move over the button.
constexpr UINT WM_APP_HOVER = WM_APP + 2;  // lParam: the button under the mouse

using namespace ids;

// The notice is a narrow strip 18 wide and 164 high at x 389. The status line spans the panel's
// full 405 width.
const LayoutRow kLabels[] = {
    {kPanelNotice, "STATIC", "Quorvane Setup", kLabelStyle, 389, 83, 18, 164},
    {kUninstallTitle, "STATIC", "Uninstall", kLabelStyle, 161, 77, 100, 20},
    {kUninstallStatus, "STATIC", "", kLabelStyle, 0, 109, 405, 37},
    {kRemovalWarning, "STATIC",
     "Warning! This will remove this application from your system permanently.", kLabelStyle, 64,
     180, 276, 36},
};
// Both buttons are 87 x 25 at y 218; Proceed ends at x 191 and Abort starts at 214.
const LayoutRow kProceed{
    kProceedButton, fixed_names::kPanelButtonClass, "Proceed", 0, 104, 218, 87, 25};
const LayoutRow kAbort{kAbortButton, fixed_names::kPanelButtonClass, "Abort", 0, 214, 218, 87, 25};

// Each look matches one kLabels id. UninstallPanel::ShowProgress later shrinks the status look's
// height from 32 to 13.
const LabelLook kLooks[] = {
    {kPanelNotice, true, TTextStyle::tsNone, 15, false, kLime, TextAlignment::Left},
    {kUninstallTitle, false, TTextStyle::tsRecessed, 16, false, kFuchsia, TextAlignment::Left},
    {kUninstallStatus, false, TTextStyle::tsRecessed, 32, false, kFuchsia, TextAlignment::Center},
    {kRemovalWarning, false, TTextStyle::tsNone, 12, false, kLime, TextAlignment::Center},
};

}  // namespace

// font_ is stored before the window exists, so any WM_GETFONT or WM_PAINT arriving during creation
// already finds it.
bool PanelButton::Create(HWND panel, const LayoutRow& row, HFONT font) {
  font_ = font;
  return CreateOwnWindow(row.cls, row.text, WS_CHILD | WS_VISIBLE, 0, row.x, row.y, row.w, row.h,
                         panel, row.id, nullptr);
}

// Repaints only on a real change, so repeated mouse moves over the same button do not redraw it.
void PanelButton::SetHot(bool hot) {
  if (hot == hot_) return;
  hot_ = hot;
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void PanelButton::Paint() {
  // Fuchsia with white text; lime with black text while highlighted.
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT rc;
  GetClientRect(hwnd_, &rc);
  OwnedGdi<HBRUSH> brush(CreateSolidBrush(hot_ ? kLime : kFuchsia));
  FillRect(dc, &rc, brush.Get());
  DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT);
  const std::string text = ControlText(hwnd_);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, hot_ ? RGB(0, 0, 0) : RGB(255, 255, 255));
  Selected font(dc, font_);
  // A length of -1 takes the whole NUL-terminated text, drawn on one line and centred both ways.
  DrawTextW(dc, Wide(text).c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EndPaint(hwnd_, &ps);
}

// Mouse moves report this button to the panel as a hover. A button release becomes a BN_CLICKED
// WM_COMMAND with this control's id, as a standard button would send.
LRESULT PanelButton::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEMOVE:
      SendMessageW(GetParent(hwnd_), WM_APP_HOVER, 0, reinterpret_cast<LPARAM>(hwnd_));
      return 0;
    case WM_LBUTTONUP:
      SendMessageW(GetParent(hwnd_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd_), BN_CLICKED),
                   reinterpret_cast<LPARAM>(hwnd_));
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
  }
  return Default(msg, wp, lp);
}

// The panel covers the parent's whole client area. Its labels and buttons are children of the
// panel, not of the parent.
void UninstallPanel::Create(const PageContext& context) {
  RECT rc;
  GetClientRect(context.parent, &rc);
  // A panel that cannot be made leaves the page empty; Escape still ends
  // the run.
  if (!CreateOwnWindow(fixed_names::kUninstallPanelClass, "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0,
                       rc.right, rc.bottom, context.parent, kUninstallPanel, nullptr))
    return;
  Fonts& fonts = context.fonts;
  for (const LayoutRow& c : kLabels) CreateControl(hwnd_, c, true, fonts.Default.Get());
  for (const LabelLook& look : kLooks) labels_.Add(look);
  proceed_.Create(hwnd_, kProceed, fonts.BoldArial(12));
  abort_.Create(hwnd_, kAbort, fonts.BoldArial(12));
}

PageFrame UninstallPanel::Frame() const {
  return {.clientHeight = kClientHeight,
          .buttonStrip = false,
          .productMarks = false,
          .escapeCancels = true,
          .returnPresses = false};
}

// An empty bitmapFile leaves bitmap_ unchanged, so PaintBackdrop falls back to the plain face when
// no bitmap was loaded.
void UninstallPanel::Prepare(const std::string& name, const std::string& bitmapFile) {
  SetText(GetDlgItem(hwnd_, kUninstallStatus), name);
  if (!bitmapFile.empty())
    bitmap_.Reset(static_cast<HBITMAP>(
        LoadImageW(nullptr, Wide(bitmapFile).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
}

// Relies on Create having registered the status look. UpdateWindow repaints the status at once, so
// the text shows even before the message loop runs again.
void UninstallPanel::ShowProgress(const char* text) {
  ShowControls(hwnd_, {kUninstallTitle, kProceedButton, kAbortButton}, false);
  labels_.Find(kUninstallStatus)->Font.Height = 13;  // 10 points
  HWND status = GetDlgItem(hwnd_, kUninstallStatus);
  SetText(status, text);
  InvalidateRect(status, nullptr, FALSE);
  UpdateWindow(status);
}

// hot_ starts null, so the first hover only highlights the new button. Leaving both buttons keeps
// the last one highlighted.
void UninstallPanel::Hover(HWND button) {
  // The highlight moves only when the mouse reaches the other button.
  if (hot_ == button) return;
  if (hot_) (hot_ == proceed_.Handle() ? proceed_ : abort_).SetHot(false);
  hot_ = button;
  (button == proceed_.Handle() ? proceed_ : abort_).SetHot(true);
}

void UninstallPanel::PaintBackdrop(HDC dc) {
  RECT rc;
  GetClientRect(hwnd_, &rc);
  if (bitmap_) {
    // Image3: the stored bitmap stretched over the whole panel.
    BITMAP bm;
    GetObject(bitmap_.Get(), sizeof bm, &bm);
    OwnedMemoryDC mem(CreateCompatibleDC(dc));
    Selected picture(mem.Get(), bitmap_.Get());
    SetStretchBltMode(dc, COLORONCOLOR);
    // COLORONCOLOR drops rows and columns instead of blending them when the bitmap is stretched to
    // the panel's size.
    StretchBlt(dc, 0, 0, rc.right, rc.bottom, mem.Get(), 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  } else {
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  }
  // Image2: the icon, centred in 45 x 47 at 1, 188.
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), fixed_names::kIconResource);
  // A 32 x 32 icon centred in the 45 x 47 box lands at 1 + 6 = 7 and 188 + 7 = 195.
  DrawIconEx(dc, 1 + (45 - 32) / 2, 188 + (47 - 32) / 2, icon, 32, 32, 0, nullptr, DI_NORMAL);
}

LRESULT UninstallPanel::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // The label layer handles a message first, painting the backdrop through the callback. It
  // returns the result in r when it handles the message.
  if (LRESULT r; labels_.Paint(
          hwnd_, msg, lp, [this](HDC dc) { PaintBackdrop(dc); }, r))
    return r;
  switch (msg) {
    case WM_APP_HOVER:
      Hover(reinterpret_cast<HWND>(lp));
      return 0;
    case WM_COMMAND:  // the buttons' clicks are the main window's business
      return SendMessageW(GetParent(hwnd_), msg, wp, lp);
  }
  return Default(msg, wp, lp);
}
