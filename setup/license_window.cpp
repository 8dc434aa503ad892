// The licence window.
#include "setup/license_window.hpp"
#include "core/fixed_names.hpp"
#include "widgets/window_text.hpp"

#include "setup/control_ids.hpp"

namespace {

// kStrip is the height of the button strip under the text box, and kBorder is the margin around
// that box; with these numbers the box is 427 - 16 = 411 pixels wide and 216 - 16 = 200 high.
constexpr int kWidth = 427, kHeight = 273, kStrip = 57, kBorder = 8;

// Creates a visible child whose id goes in as its menu handle, then gives it the font without a
// redraw, since the window is not yet shown.
HWND Child(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
           int id, HFONT font) {
  HWND c = CreateWindowExW(0, Wide(cls).c_str(), Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                           x, y, w, h, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return c;
}

}  // namespace

bool LicenseWindow::Create() {
  // Single fixed border with the system menu; placed, not centred. The
  // class keeps the name that tools know the window by.
  if (!CreateFramed(fixed_names::kLicenceWindowClass, "License Agreement",
                    WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0, 200, 108, kWidth, kHeight))
    return false;
  const int stripTop = kHeight - kStrip;
  HFONT font = fonts_.Default.Get();
  Child(hwnd_, "EDIT", "",
        ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, kBorder,
        kBorder, kWidth - 2 * kBorder, stripTop - 2 * kBorder, ids::kLicenseText, font);
  Child(hwnd_, "BUTTON", "Accept", BS_DEFPUSHBUTTON | WS_TABSTOP, 124, stripTop + 16, 75, 25, IDOK,
        font);
  Child(hwnd_, "BUTTON", "Refuse", BS_PUSHBUTTON | WS_TABSTOP, 228, stripTop + 16, 75, 25, IDCANCEL,
        font);
  return true;
}

// The multi-line text box breaks lines only at CR LF, so a lone LF or CR becomes the pair, and an
// existing pair is kept as it is: "a\nb" becomes "a\r\nb".
void LicenseWindow::SetText(const std::string& text) {
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 32);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' && (i == 0 || text[i - 1] != '\r')) crlf += '\r';
    crlf += c;
    if (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) crlf += '\n';
  }
  ::SetText(GetDlgItem(hwnd_, ids::kLicenseText), crlf);
}

// Runs its own loop until HandleMessage sets result_. IsDialogMessageW gives the window Tab and
// Enter handling.
int LicenseWindow::ShowModal(HWND owner) {
  result_ = 0;
  EnableWindow(owner, FALSE);
  ShowWindow(hwnd_, SW_SHOW);
  SetFocus(GetDlgItem(hwnd_, IDOK));
  MSG msg;
  while (result_ == 0 && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(hwnd_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // A WM_QUIT taken here would otherwise be lost. It is posted again so the caller's loop also
  // ends, and the licence counts as refused.
  if (msg.message == WM_QUIT && result_ == 0) {
    PostQuitMessage(static_cast<int>(msg.wParam));
    result_ = IDCANCEL;
  }
  EnableWindow(owner, TRUE);
  ShowWindow(hwnd_, SW_HIDE);
  SetActiveWindow(owner);
  return result_;
}

LRESULT LicenseWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      // Any nonzero result_ ends the loop in ShowModal.
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) result_ = LOWORD(wp);
      return 0;
    case WM_CLOSE:
      result_ = IDCANCEL;
      return 0;
    // The multi-line text box keeps Tab and Enter for itself and asks its
    // parent as it would ask a dialog; unanswered, the focus stays there.
    case WM_NEXTDLGCTL:
      if (HWND next = LOWORD(lp) ? reinterpret_cast<HWND>(wp)
                                 : GetNextDlgTabItem(hwnd_, GetFocus(), wp != 0))
        SetFocus(next);
      return 0;
    case DM_GETDEFID:
      // Tells IsDialogMessageW that Accept is the default button, so Enter presses it.
      return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_CTLCOLORSTATIC:  // the read-only memo in the button-face colour
      SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  return Default(msg, wp, lp);
}
