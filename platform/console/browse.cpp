/*
 * Draws the current work area as a grid and moves through it key by key. browse() checks the
 * rectangle and runs one Browser, whose loop repeats draw, user function, key and move. The work
 * area's record pointer is the vertical position; rowPos_ only says on which screen row that
 * record sits. draw() and empty() correct a rowPos_ that is too large or a pointer past the end,
 * so a key handler may leave either behind for the next pass.
 */
#include "platform/console/browse.hpp"

#include <algorithm>

#include "platform/compiler/false_positives.hpp"
#include "platform/console/code_page.hpp"
#include "platform/console/console.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"

namespace vorel::platform::console {
namespace {

struct Column {
  std::size_t field;
  std::string heading;
  char type;
  int length;
  int decimals;
  int width;
};

// A memo shows a marker instead of its text, and a value type without a case gives a blank cell.
std::string cellText(const Column& c, const Value& v) {
  std::string s;
  switch (v.type()) {
    case ValueType::Text:
      s = c.type == 'M' ? "<Memo>" : v.asText();
      break;
    case ValueType::Number:
      s = str(v.asNumber(), c.length, c.decimals);
      break;
    case ValueType::Date:
      s = dtoc(v.asDate());
      break;
    case ValueType::Logical:
      VOREL_GCC12_STRING_COPY_RESTRICT_OFF
      s = v.asLogical() ? "T" : "F";
      VOREL_GCC12_WARNING_ON
      break;
    default:
      break;
  }
  return padr(s, c.width);
}

class Browser {
 public:
  Browser(int top, int left, int bottom, int right, const BrowseUserFunction& uf)
      : top_(top), left_(left), right_(right), dataTop_(top + 2), rows_(bottom - top - 1), uf_(uf) {
    Value st = dbStruct();
    const int room = right - left + 1;
    for (std::size_t i = 1; i <= st.len(); ++i) {
      const Value& row = st.at(i);
      Column c{i,
               row.at(1).asText(),
               row.at(2).asText().empty() ? 'C' : row.at(2).asText()[0],
               static_cast<int>(row.at(3).asInt()),
               static_cast<int>(row.at(4).asInt()),
               0};
      // The wider of content and heading counts, within the rectangle: a character field of length
      // 3 named STATUS gets 6. The 6 for memos is the size of "<Memo>".
      int w = c.type == 'D' ? static_cast<int>(dtoc(Date{}).size()) : c.type == 'M' ? 6 : c.type == 'L' ? 1 : c.length;
      c.width = std::clamp(std::max(w, static_cast<int>(c.heading.size())), 1, std::max(room, 1));
      columns_.push_back(c);
    }
  }

  void run();

 private:
  bool empty() {
    if (RecCount() == 0) return true;
    // Past the end, the pointer goes back to the last record. Being at both ends even then means
    // that no record can be reached, although RecCount() is not 0.
    if (Eof()) dbGoBottom();
    return Eof() && Bof();
  }
  // Columns from firstCol_ that fit, and the left column of each.
  std::vector<std::pair<int, int>> visible() {
    if (col_ < firstCol_) firstCol_ = col_;
    for (;;) {
      std::vector<std::pair<int, int>> v;
      int x = left_;
      for (int i = firstCol_; i < static_cast<int>(columns_.size()); ++i) {
        int w = columns_[static_cast<std::size_t>(i)].width;
        if (x + w - 1 > right_ && !v.empty()) break;
        v.emplace_back(i, x);
        x += w + 3;
      }
      bool shown = std::any_of(v.begin(), v.end(), [&](auto& p) { return p.first == col_; });
      // Columns drop off on the left until the current one fits. With screen columns 0 to 19 and
      // widths 10, 5 and 8, the fields start at 0, 13 and 21; the third fits once firstCol_ is 1,
      // where it starts at 8. The search ends at the latest with col_ itself as first column.
      if (shown || firstCol_ >= col_) return v;
      ++firstCol_;
    }
  }
  void draw();
  bool call(int mode) {
    if (!uf_) return mode != Empty;
    return uf_(mode, col_ + 1) != Leave;
  }

  int top_, left_, right_, dataTop_, rows_;
  // Held by reference, so a Browser must not outlive the browse() call that made it.
  const BrowseUserFunction& uf_;
  std::vector<Column> columns_;
  int rowPos_ = 0, col_ = 0, firstCol_ = 0;
};

void Browser::draw() {
  Console& con = console();
  con.dispBegin();
  con.clear(top_, left_, dataTop_ + rows_ - 1, right_);
  auto cols = visible();
  const std::string sep = std::string(" ") + static_cast<char>(kVertSingle) + " ";
  for (auto [i, x] : cols) {
    const Column& c = columns_[static_cast<std::size_t>(i)];
    con.say(top_, x, padr(c.heading, c.width).substr(0, static_cast<std::size_t>(std::max(0, right_ - x + 1))));
  }
  con.say(top_ + 1, left_, std::string(static_cast<std::size_t>(right_ - left_ + 1), static_cast<char>(kLineDouble)));
  if (!empty()) {
    const RecordNo current = RecNo();
    int back = 0;
    // Steps back to the record of the top row. Meeting the top early shortens rowPos_: after
    // Ctrl-PgDn with 10 rows and 3 records it drops from 9 to 2.
    while (back < rowPos_) {
      dbSkip(-1);
      if (Bof()) break;
      ++back;
    }
    rowPos_ = back;
    for (int r = 0; r < rows_ && !Eof(); ++r) {
      for (std::size_t n = 0; n < cols.size(); ++n) {
        auto [i, x] = cols[n];
        const Column& c = columns_[static_cast<std::size_t>(i)];
        std::string t = cellText(c, FieldGet(c.field));
        t = t.substr(0, static_cast<std::size_t>(std::max(0, right_ - x + 1)));
        con.say(dataTop_ + r, x, t, r == rowPos_ && i == col_ ? con.enhanced() : con.standard());
        if (n + 1 < cols.size()) con.say(dataTop_ + r, x + c.width, sep);
      }
      dbSkip(1);
    }
    // Filling the rows moved the pointer; the key handlers count from the current record, so it
    // has to return there.
    dbGoto(current);
  }
  con.dispEnd();
}

void Browser::run() {
  Console& con = console();
  const CursorShape shape = con.setCursor(CursorShape::None);
  for (;;) {
    draw();
    const bool none = empty();
    // keysWaiting() looks at the type-ahead buffer alone; while keys are queued there, the idle
    // and empty calls are skipped.
    if (!con.keysWaiting() && !call(none ? Empty : Idle)) break;
    const int k = con.inkey(0);
    const int last = std::max(static_cast<int>(columns_.size()) - 1, 0);
    bool go = true;
    if (none && k != 0) {
      go = uf_ ? call(Except) : !(k == key::Esc || k == key::Enter);
    } else {
      switch (k) {
        case key::Down:
          dbSkip(1);
          if (Eof()) {
            dbSkip(-1);
            go = call(HitBottom);
          } else {
            rowPos_ = std::min(rowPos_ + 1, rows_ - 1);
          }
          break;
        case key::Up:
          dbSkip(-1);
          if (Bof())
            go = call(HitTop);
          else
            rowPos_ = std::max(rowPos_ - 1, 0);
          break;
        case key::PgDn: {
          RecordNo before = RecNo();
          dbSkip(rows_);
          // With less than a page left the pointer goes to the last record; the bottom counts as
          // hit only if it was there already.
          if (Eof()) dbGoBottom();
          if (RecNo() == before) go = call(HitBottom);
          break;
        }
        case key::PgUp: {
          RecordNo before = RecNo();
          dbSkip(-rows_);
          if (RecNo() == before) go = call(HitTop);
          break;
        }
        case key::CtrlPgUp:
          dbGoTop();
          rowPos_ = 0;
          break;
        case key::CtrlPgDn:
          dbGoBottom();
          rowPos_ = rows_ - 1;
          break;
        case key::Right:
          col_ = std::min(col_ + 1, last);
          break;
        case key::Left:
          col_ = std::max(col_ - 1, 0);
          break;
        case key::Home:
          // Home stops at the leftmost column in view, not at the first field, while End goes to
          // the last field.
          col_ = firstCol_;
          break;
        case key::End:
          col_ = last;
          break;
        default:
          go = uf_ ? call(Except) : !(k == key::Esc || k == key::Enter);
          break;
      }
    }
    if (!go) break;
  }
  con.setCursor(shape);
}

}  // namespace

void browse(int top, int left, int bottom, int right, const BrowseUserFunction& userFunction) {
  // Headings, rule and one record need three rows, so rows_ is at least 1.
  if (!Used() || bottom - top < 2 || right < left) return;
  Browser(top, left, bottom, right, userFunction).run();
}

}  // namespace vorel::platform::console
