#pragma once
// The layer's modal message box with option buttons (SQLBINDBYVAL). It lays
// the box out itself and draws through SqlScreen, which the console installs;
// without a screen (or with the NOALERT switch) nothing is shown.

#include <optional>
#include <string>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::sql {

// What the message box needs of the console.
class SqlScreen {
 public:
  struct Key {
    enum Kind { None, Enter, Space, Escape, Left, Right, Tab, ShiftTab, Char, MouseLeft } kind = None;
    char ch = 0;      // Char
    int row = 0;      // MouseLeft
    int col = 0;
  };
  virtual ~SqlScreen() = default;
  virtual int maxRow() const = 0;  // bottom row (24 on 25 rows)
  virtual int maxCol() const = 0;  // rightmost column (79)
  // Saves the area and returns a token for restoreArea; also hides the cursor.
  virtual int saveArea(int top, int left, int bottom, int right) = 0;
  virtual void restoreArea(int token) = 0;
  virtual void box(int top, int left, int bottom, int right, const std::string& colour) = 0;
  virtual void text(int row, int col, const std::string& text, const std::string& colour) = 0;
  // Waits for a key or a click; seconds 0 waits without limit; None when the time ran out.
  virtual Key waitKey(double seconds) = 0;
};

// Installs the screen (nullptr: none) and returns the previous one.
SqlScreen* setSqlScreen(SqlScreen* screen);
// The NOALERT start switch: the box returns at once without showing anything.
void setNoAlert(bool on);

// The chosen option (1-based), 0 on Escape; NIL when nothing was shown.
platform::Value SQLBINDBYVAL(const platform::Value& message = {}, const platform::Value& options = {},
                             const platform::Value& colours = {}, const platform::Value& delay = {});
std::string COLORLETTER(const platform::Value& text);
bool COLORVALID(const platform::Value& text);

// The screen trace of a connection: the statement, waiting for confirmation.
void showTracedCommand(const std::string& command);

// The message lines the box shows: ";" splits, lines wrap at 58.
std::vector<std::string> messageLines(const platform::Value& message);

}  // namespace vorel::sql
