// G_DARRAY, the list picker over a memory array.

#include <algorithm>

#include "app/erp/screen_helpers.hpp"
#include "platform/console/console.hpp"
#include "platform/console/get.hpp"
#include "platform/expr/expr.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/settings/settings.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

namespace con = platform::console;

namespace {

// Holds the window's geometry, the compiled row format and the screen row of the lit item.
// G_DARRAY owns the positions in the list and must keep them in step with currentRow_.
class Picker {
 public:
  // Items start below the heading that ends at top + 4 and stop above the bottom border. With top
  // 5 and bottom 20 they use rows 10 to 19, which is 20 - 5 - 5 = 10 rows. The format is compiled
  // once here and evaluated again for each item drawn.
  Picker(int top, int left, int bottom, int right, std::string_view rowFormat)
      : topRow_(top + 5),
        bottomRow_(bottom - 1),
        left_(left),
        right_(right),
        rows_(bottom - top - 5),
        format_(platform::compileExpr(rowFormat)) {}

  int count() const { return static_cast<int>(platform::memvarGet("WARRAY").len()); }

  void drawItem(int item, int row, bool lit) {
    // The row expression finds its item through W_FI_, so this must be set before eval(). A result
    // that is not text is drawn as an empty string.
    platform::memvarSet("W_FI_", Value(item));
    Value text = format_.eval();
    useColour(lit ? "VCOR_STATUS" : "VCOR_PADRAO");
    con::console().say(row, left_ + 2, text.isText() ? text.asText() : std::string());
    useColour("VCOR_PADRAO");
  }

  void clearRows(int from) {
    if (from <= bottomRow_) con::console().clear(from, left_ + 1, bottomRow_, right_ - 1);
  }

  // Draws the page from `first`; the rows after the last item are cleared
  // only when the items end at least two rows early (`always`: whenever the
  // page is not full).
  void drawPage(int first, int current, bool always) {
    // currentRow_ is updated only when the current item lies on the page, so callers must pass
    // first <= current < first + rows_. An empty list puts it on the top row.
    int n = count();
    if (n == 0) {
      clearRows(topRow_);
      currentRow_ = topRow_;
      return;
    }
    int drawn = 0;
    for (int item = first; item <= n && drawn < rows_; ++item, ++drawn) {
      drawItem(item, topRow_ + drawn, item == current);
      if (item == current) currentRow_ = topRow_ + drawn;
    }
    // With 10 rows and 9 items drawn, 9 < 9 fails, so the last row is left alone unless `always`
    // is set.
    if (drawn < rows_ - 1 || (always && drawn < rows_)) clearRows(topRow_ + drawn);
  }

  int topRow_, bottomRow_, left_, right_, rows_;
  int currentRow_ = 0;

 private:
  platform::CompiledExpr format_;
};

}  // namespace

std::string G_DARRAY(int top, int left, int bottom, int right, std::string_view commandKeys, std::string_view helpText,
                     std::string_view rowFormat, int& first, int& current, std::optional<std::string> allowedOnEmpty) {
  con::Console& screen = con::console();
  // The picker reads its keys through the same GET list as its caller, so the caller's fields are
  // set aside here and put back at the end.
  std::vector<con::GetField> callerGets = con::saveGets();
  screen.setCursor(con::CursorShape::None);
  G_MENS(helpText);
  useColour("VCOR_PADRAO");

  Picker picker(top, left, bottom, right, rowFormat);
  const int n = picker.count();
  // Keeps the paging arithmetic on at least one row when the window is too low to hold any.
  const int rows = std::max(picker.rows_, 1);
  // A list that shrank since the positions were kept (a table dropped)
  // starts on what is left of it.
  current = std::clamp(current, 1, std::max(n, 1));
  // Needs the clamped current from the line above. With 10 rows, first 3 and current 15, the
  // distance 12 is too large, so first becomes 6 and the page shows 6 to 15.
  first = std::clamp(first, 1, current);
  if (current - first >= rows) first = current - rows + 1;
  picker.drawPage(first, current, false);

  con::clearGets();
  std::string result;
  const Value exitBefore = platform::setSetting(platform::Set::Exit, Value(true));
  for (;;) {
    // One key through an edit field of one character off the screen: a
    // typed character fills it and ends the read, as do the arrow keys.
    Value typed = " ";
    con::addGet(con::getField(25, 99, typed));
    con::readModal();
    const int k = screen.lastKey();
    // The typed character is raised to upper case before the search, so letters in commandKeys and
    // allowedOnEmpty must be upper case to match.
    const char c = platform::upperChar(typed.asText().empty() ? ' ' : typed.asText()[0]);

    if (k == con::key::Esc) {
      result = "27";
      break;
    }
    if (k == con::key::Up) {
      if (current > 1) {
        // Inside the page only two rows are repainted, the one losing the highlight and the one
        // gaining it. At the top row the list scrolls by one and the whole page is drawn again.
        if (picker.currentRow_ > picker.topRow_) {
          picker.drawItem(current, picker.currentRow_, false);
          --current;
          --picker.currentRow_;
          picker.drawItem(current, picker.currentRow_, true);
        } else {
          --current;
          first = current;
          picker.drawPage(first, current, false);
        }
      }
    } else if (k == con::key::Down) {
      if (current < n) {
        if (picker.currentRow_ < picker.bottomRow_) {
          picker.drawItem(current, picker.currentRow_, false);
          ++current;
          ++picker.currentRow_;
          picker.drawItem(current, picker.currentRow_, true);
        } else {
          ++current;
          // Puts the new current item on the last row: with 10 rows and current 11, first becomes
          // 2.
          first = std::max(1, current - rows + 1);
          picker.drawPage(first, current, false);
        }
      }
    } else if (k == con::key::PgUp) {
      if (current > 1) {
        current = std::max(1, current - rows);
        first = current;
        picker.drawPage(first, current, true);
      }
    } else if (k == con::key::PgDn) {
      if (current < n) {
        // Moves one item less than a page, so from item 1 with 10 rows the last item shown, 10,
        // becomes the top of the next page.
        current = std::min(n, current + rows - 1);
        first = current;
        picker.drawPage(first, current, true);
      }
    } else if (c != ' ' && commandKeys.find(c) != std::string_view::npos) {
      // On an empty list only the keys in allowedOnEmpty end the picker; without that argument any
      // command key does. The test order matters: the optional is dereferenced only when it holds
      // a value.
      if (!(allowedOnEmpty && n == 0) || allowedOnEmpty->find(c) != std::string::npos) {
        result = std::string(1, c);
        break;
      }
    }
  }
  platform::setSetting(platform::Set::Exit, exitBefore);
  con::restoreGets(std::move(callerGets));
  return result;
}

}  // namespace vorel::app
