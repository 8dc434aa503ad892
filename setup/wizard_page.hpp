// What every page of the setup window has in common, and the ordered list
// the window walks. A new page implements WizardPage and takes its place in
// MainWindow's list; the window asks the page, not flags of its own, what
// frame, keys and commands it wants.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

#include "setup/controls.hpp"

// The window's client size: the short frame, and the tall one with the
// button strip.
inline constexpr int kClientWidth = 410;
inline constexpr int kClientHeight = 297;
inline constexpr int kOptionsClientHeight = 344;

// What a page is built on: the window that holds its controls, the fonts
// and the labels it draws with.
struct PageContext {
  HWND parent;
  Fonts& fonts;
  LabelLayer& labels;
};

// The frame a page wants around it.
struct PageFrame {
  int clientHeight;    // the window's client height while the page shows
  bool buttonStrip;    // Cancel, Setup and the progress bar along the bottom
  bool productMarks;   // the product notice and icon of an installation
  bool escapeCancels;  // Escape is Cancel, once the window is on screen
  bool returnPresses;  // Return presses the focused button, else Setup
};

enum class PageCommand { NotMine, Handled, Next };

class WizardPage {
 public:
  virtual ~WizardPage() = default;
  // Makes the page's controls, hidden.
  virtual void Create(const PageContext& context) = 0;
  virtual PageFrame Frame() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // The window is on screen (and the licence taken): the page may be used.
  virtual void Ready() {}
  // The page's own commands: handled, leading on to the next page, or not
  // the page's at all.
  virtual PageCommand HandleCommand(int id, int code) = 0;
};

// The pages of one run in the order the user meets them.
class PageList {
 public:
  void Add(WizardPage& page) { pages_.push_back(&page); }
  bool Empty() const { return pages_.empty(); }
  WizardPage& Current() const { return *pages_[current_]; }
  size_t Index() const { return current_; }
  // Hides the current page and makes the next one current (the caller
  // shows it, once the frame fits); false on the last page.
  bool Next() {
    if (current_ + 1 >= pages_.size()) return false;
    pages_[current_]->Hide();
    ++current_;
    return true;
  }

 private:
  std::vector<WizardPage*> pages_;
  size_t current_ = 0;
};
