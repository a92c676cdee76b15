#pragma once
// The in-memory text screen: 25 rows by 80 columns of cells, each one byte of
// the console code page and a colour. Every drawing routine writes here; back
// ends only show what this model holds, and tests read it directly.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/colour.hpp"

namespace vorel::platform::console {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

struct Cell {
  unsigned char ch = ' ';
  Colour colour{};
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A rectangle saved from the screen, to be put back later.
struct SavedRect {
  int top = 0, left = 0, bottom = -1, right = -1;
  std::vector<Cell> cells;  // row by row
};

enum class CursorShape : int { None = 0, Underline = 1, HalfBlock = 2, FullBlock = 3, UpperHalf = 4 };

class Screen {
 public:
  Screen();

  const Cell& at(int row, int col) const { return cells_[row][col]; }
  static bool inside(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

  // Writes text from (row, col); what falls outside the screen is dropped.
  // The cursor ends after the text.
  void write(int row, int col, std::string_view text, const Colour& colour);
  void put(int row, int col, unsigned char ch, const Colour& colour);
  // Fills a rectangle (corners clipped to the screen) with one character.
  void fill(int top, int left, int bottom, int right, unsigned char ch, const Colour& colour);
  // Moves the rectangle's rows up (n > 0) or down (n < 0), blanking the rows
  // that open up; n = 0 blanks the whole rectangle.
  void scroll(int top, int left, int bottom, int right, int n, const Colour& colour);
  // Frame of eight characters (corners and sides, clockwise from top-left),
  // with the interior filled when a ninth character is given.
  void box(int top, int left, int bottom, int right, std::string_view frame, const Colour& colour);

  SavedRect save(int top, int left, int bottom, int right) const;
  void restore(const SavedRect& saved);

  // The text of a row (bytes as stored), or of part of it.
  std::string rowText(int row, int fromCol = 0, int toCol = kCols - 1) const;

  int cursorRow() const { return cursorRow_; }
  int cursorCol() const { return cursorCol_; }
  void setCursor(int row, int col) { cursorRow_ = row, cursorCol_ = col; }
  CursorShape cursorShape() const { return shape_; }
  void setCursorShape(CursorShape s) { shape_ = s; }

  // Rows changed since a back end last showed them.
  bool rowDirty(int row) const { return dirty_[row]; }
  void clearDirty() { dirty_.fill(false); }
  void markAllDirty() { dirty_.fill(true); }

 private:
  std::array<std::array<Cell, kCols>, kRows> cells_;
  std::array<bool, kRows> dirty_{};
  int cursorRow_ = 0, cursorCol_ = 0;
  CursorShape shape_ = CursorShape::Underline;
};

}  // namespace vorel::platform::console
