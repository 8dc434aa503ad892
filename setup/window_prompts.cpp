// Prompts and progress on the main window.
#include "setup/window_prompts.hpp"
#include "widgets/window_text.hpp"

#include <commctrl.h>

#include "setup/application.hpp"
#include "setup/file_error_box.hpp"

// The box's caption comes from Application::Title; the text is shown with an OK button only.
void WindowPrompts::Message(const std::string& text) {
  ShowBox(owner_, text, Application::Title, MB_OK);
}

Prompts::Answer WindowPrompts::Question(const std::string& text) {
  const int r = ShowBox(owner_, text, "Confirm", MB_YESNOCANCEL | MB_ICONQUESTION);
  // Any result other than IDYES or IDNO counts as Cancel.
  return r == IDYES ? Yes : r == IDNO ? No : Cancel;
}

Prompts::Answer WindowPrompts::AbortOrIgnore(const std::string& text) {
  // Only Abort stops the step; every other answer from the box is taken as Ignore.
  return FileErrorBox::Ask(owner_, text, "Warning") == IDABORT ? Abort : Ignore;
}

void WindowProgress::Status(const std::string& text) {
  SetText(status_, text);
  // Repaints the status line at once, so the new text shows during a long step that runs between
  // turns of the message loop.
  UpdateWindow(status_);
}

void WindowProgress::FileProgress(int percent) { SendMessageW(bar_, PBM_SETPOS, percent, 0); }

void WindowProgress::ProcessPendingInput() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Not for us to swallow: the caller stops and asks again afterwards.
      if (onQuit_) onQuit_(static_cast<int>(msg.wParam));
      // The quit message is already taken off the queue here, so onQuit_ receives its exit code;
      // the loop ends without taking the messages behind it.
      return;
    }
    // Keys and clicks go to the window as the message loop would pass them, so it keeps answering
    // while files are copied.
    handleInput_(msg);
  }
}
