#pragma once
// A routine that draws a screen of its own gives the one it found back,
// however it ends, an error on the way to the default handler included.

#include "platform/console/console.hpp"

namespace vorel::app {

class ScreenKeeper {
 public:
  // showCursor: the routine reads a form; the cursor is hidden again after.
  explicit ScreenKeeper(bool showCursor = true) : saved_(console().save()), cursor_(showCursor) {
    if (cursor_) console().setCursor(platform::console::CursorShape::Underline);
  }
  ~ScreenKeeper() {
    if (!kept_) return;
    if (cursor_) console().setCursor(platform::console::CursorShape::None);
    console().restore(saved_);
  }
  ScreenKeeper(const ScreenKeeper&) = delete;
  ScreenKeeper& operator=(const ScreenKeeper&) = delete;
  // The routine leaves the screen as it stands (a worker that could not even
  // start says so and leaves its message up).
  void leaveAsIs() { kept_ = false; }

 private:
  static platform::console::Console& console() { return platform::console::console(); }
  platform::console::SavedRect saved_;
  bool cursor_;
  bool kept_ = true;
};

}  // namespace vorel::app
