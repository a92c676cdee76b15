/*
 * Keeps the cell grid and cuts what is drawn to its edges, so the drawing routines and save accept
 * corners outside the screen. Changing cells marks their rows dirty; a back end redraws those rows
 * and then clears the marks. save and restore are a pair, one copying a clipped rectangle out and
 * the other putting it back. Of the routines that change cells, only write moves the cursor.
 */
#include "platform/console/screen.hpp"

#include <algorithm>

namespace vorel::platform::console {
namespace {

struct Clip {
  int top, left, bottom, right;
  // Clipping a rectangle that lies off the grid leaves its corners crossed: rows 30 to 40 become
  // 30 to 24.
  bool empty() const { return top > bottom || left > right; }
};

Clip clip(int top, int left, int bottom, int right) {
  return {std::max(top, 0), std::max(left, 0), std::min(bottom, kRows - 1), std::min(right, kCols - 1)};
}

}  // namespace

Screen::Screen() { markAllDirty(); }

void Screen::put(int row, int col, unsigned char ch, const Colour& colour) {
  if (!inside(row, col)) return;
  cells_[row][col] = Cell{ch, colour};
  dirty_[row] = true;
}

void Screen::write(int row, int col, std::string_view text, const Colour& colour) {
  if (row >= 0 && row < kRows) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      long c = static_cast<long>(col) + static_cast<long>(i);
      if (c >= kCols) break;
      if (c >= 0) cells_[row][c] = Cell{static_cast<unsigned char>(text[i]), colour};
    }
    dirty_[row] = true;
  }
  // The cursor moves by the full length even when text was dropped: five characters at column 78
  // draw two and leave it at column 83.
  cursorRow_ = row;
  cursorCol_ = col + static_cast<int>(text.size());
}

void Screen::fill(int top, int left, int bottom, int right, unsigned char ch, const Colour& colour) {
  Clip c = clip(top, left, bottom, right);
  if (c.empty()) return;
  for (int r = c.top; r <= c.bottom; ++r) {
    std::fill(cells_[r].begin() + c.left, cells_[r].begin() + c.right + 1, Cell{ch, colour});
    dirty_[r] = true;
  }
}

void Screen::scroll(int top, int left, int bottom, int right, int n, const Colour& colour) {
  Clip c = clip(top, left, bottom, right);
  if (c.empty()) return;
  int height = c.bottom - c.top + 1;
  // A shift by the full clipped height or more keeps no row, and the loops below rely on a smaller
  // one.
  if (n == 0 || n >= height || -n >= height) {
    fill(c.top, c.left, c.bottom, c.right, ' ', colour);
    return;
  }
  auto copyRow = [&](int to, int from) {
    std::copy(cells_[from].begin() + c.left, cells_[from].begin() + c.right + 1, cells_[to].begin() + c.left);
    dirty_[to] = true;
  };
  // The copy order reads each row before it is overwritten: from the top when moving up, from the
  // bottom when moving down.
  if (n > 0) {
    for (int r = c.top; r <= c.bottom - n; ++r) copyRow(r, r + n);
    fill(c.bottom - n + 1, c.left, c.bottom, c.right, ' ', colour);
  } else {
    // For rows 0 to 9 and n = -2, rows 9 to 2 take rows 7 to 0, then rows 0 and 1 are blanked.
    for (int r = c.bottom; r >= c.top - n; --r) copyRow(r, r + n);
    fill(c.top, c.left, c.top - n - 1, c.right, ' ', colour);
  }
}

void Screen::box(int top, int left, int bottom, int right, std::string_view frame, const Colour& colour) {
  // A frame shorter than eight characters draws blanks and leaves the interior as it was.
  if (frame.size() < 8) frame = "        ";
  auto ch = [&](int i) { return static_cast<unsigned char>(frame[i]); };
  if (frame.size() >= 9) fill(top + 1, left + 1, bottom - 1, right - 1, ch(8), colour);
  if (top == bottom) {
    fill(top, left, top, right, ch(1), colour);
    return;
  }
  if (left == right) {
    fill(top, left, bottom, left, ch(7), colour);
    return;
  }
  // A side beyond the screen's edge is dropped by fill, not moved onto the last column.
  fill(top, left + 1, top, right - 1, ch(1), colour);
  fill(bottom, left + 1, bottom, right - 1, ch(5), colour);
  fill(top + 1, left, bottom - 1, left, ch(7), colour);
  fill(top + 1, right, bottom - 1, right, ch(3), colour);
  put(top, left, ch(0), colour);
  put(top, right, ch(2), colour);
  put(bottom, right, ch(4), colour);
  put(bottom, left, ch(6), colour);
}

SavedRect Screen::save(int top, int left, int bottom, int right) const {
  Clip c = clip(top, left, bottom, right);
  // The clipped corners are stored, so they match the cells copied below.
  SavedRect s{c.top, c.left, c.bottom, c.right, {}};
  if (c.empty()) return s;
  s.cells.reserve(static_cast<std::size_t>((c.bottom - c.top + 1) * (c.right - c.left + 1)));
  for (int r = c.top; r <= c.bottom; ++r)
    s.cells.insert(s.cells.end(), cells_[r].begin() + c.left, cells_[r].begin() + c.right + 1);
  return s;
}

void Screen::restore(const SavedRect& s) {
  if (s.top > s.bottom || s.left > s.right) return;
  std::size_t width = static_cast<std::size_t>(s.right - s.left + 1);
  // Only the cell count is checked here; the corners index the grid directly and must lie within
  // it, as those from save do.
  if (s.cells.size() < width * static_cast<std::size_t>(s.bottom - s.top + 1)) return;
  auto it = s.cells.begin();
  for (int r = s.top; r <= s.bottom; ++r, it += static_cast<long>(width)) {
    std::copy(it, it + static_cast<long>(width), cells_[r].begin() + s.left);
    dirty_[r] = true;
  }
}

std::string Screen::rowText(int row, int fromCol, int toCol) const {
  std::string s;
  if (row < 0 || row >= kRows) return s;
  fromCol = std::max(fromCol, 0);
  toCol = std::min(toCol, kCols - 1);
  for (int c = fromCol; c <= toCol; ++c) s += static_cast<char>(cells_[row][c].ch);
  return s;
}

}  // namespace vorel::platform::console
