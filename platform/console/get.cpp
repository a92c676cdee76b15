/*
 * Queues edit fields for the screen and runs the modal read over them. addGet draws a field and
 * appends it to the list behind pending(); readModal takes that whole list and hands one field at
 * a time to editField until its position runs off either end. editField works on a Buffer, which
 * turns the variable's value into characters and a template and back again, so typing touches only
 * the buffer. The variable is assigned when the field is left by a key other than Escape, and
 * VALID is asked after that, so it sees the new value.
 */
#include "platform/console/get.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/compiler/false_positives.hpp"
#include "platform/console/console.hpp"
#include "platform/settings/settings.hpp"

namespace vorel::platform::console {
namespace {

std::vector<GetField>& pending() {
  // The pending list belongs to the one screen, as the console does.
  static std::vector<GetField> list;
  return list;
}

struct Picture {
  bool upper = false;
  bool clearFirst = false;
  std::string mask;  // template, empty when none
};

// Splits a picture at the first blank after a leading "@". For "@K! 999" the function letters are
// "K!" and the template is "999"; "@!" has no blank, so the template stays empty. A picture
// without "@" is all template, and unknown function letters are ignored.
Picture parsePicture(const std::string& pic) {
  Picture p;
  std::string_view s = pic;
  if (!s.empty() && s[0] == '@') {
    auto blank = s.find(' ');
    std::string_view fn = s.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
    for (char c : fn) {
      char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (u == '!') p.upper = true;
      if (u == 'K') p.clearFirst = true;
    }
    s = blank == std::string_view::npos ? std::string_view{} : s.substr(blank + 1);
  }
  p.mask = std::string(s);
  return p;
}

// Positions whose template character is not listed here, such as "." or ",", are skipped by the
// cursor and keep their character when a field is blanked.
bool editable(char m) { return std::string_view("!X9#ANLYxanly").find(m) != std::string_view::npos; }

std::string numberBuffer(double v, int width, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
  std::string s = buf;
  // The printf width is only a minimum, so a number that does not fit comes out longer: 1234.5 at
  // width 6 with 2 decimals gives "1234.50", seven characters, and becomes six stars.
  if (static_cast<int>(s.size()) > width) s = std::string(static_cast<std::size_t>(width), '*');
  return s;
}

// The edit buffer of one field: its characters, which positions take input,
// and the conversions between the buffer and the variable's value.
struct Buffer {
  Picture pic;
  std::string text;
  std::string mask;  // one template character per position
  ValueType type = ValueType::Text;
  std::string tail;  // text beyond a template shorter than the value

  explicit Buffer(const GetField& f) : pic(parsePicture(f.picture)) {
    Value v = f.get ? f.get() : Value();
    type = v.type();
    if (v.isNumber()) {
      const Number& n = v.asNumberFull();
      // A template fixes the width and, by its point, the decimals: "999.99" gives 6 and 2.
      // Without one the number's own width counts, or 10 when it has none.
      int width = !pic.mask.empty() ? static_cast<int>(pic.mask.size()) : (n.width > 0 ? n.width : 10);
      int decimals = 0;
      auto dot = pic.mask.find('.');
      if (dot != std::string::npos)
        decimals = static_cast<int>(pic.mask.size() - dot - 1);
      else if (pic.mask.empty() && n.decimals > 0)
        decimals = n.decimals;
      text = numberBuffer(n.value, width, decimals);
      mask = pic.mask.empty() ? std::string(text.size(), '9') : pic.mask;
      // Without a template the point needs a position of its own that takes no input: at width 10
      // with 2 decimals it is index 7.
      if (mask.find('.') == std::string::npos && decimals > 0) mask[text.size() - decimals - 1] = '.';
    } else if (v.isLogical()) {
      VOREL_GCC12_STRING_COPY_RESTRICT_OFF
      text = v.asLogical() ? "T" : "F";
      VOREL_GCC12_WARNING_ON
      mask = pic.mask.empty() ? "L" : pic.mask;
    } else {
      std::string s = v.isText() ? v.asText() : std::string();
      // A value that is neither number, logical nor text is edited as text that starts empty, and
      // is stored as text if it changes.
      type = ValueType::Text;
      if (pic.mask.empty()) {
        text = s;
        mask = std::string(s.size(), 'X');
      } else {
        mask = pic.mask;
        text = s.substr(0, std::min(s.size(), mask.size()));
        // The part that the template cannot show is kept and joined on again by value(): "ABCDEF"
        // under "XXX" is edited as "ABC" with the tail "DEF".
        if (s.size() > mask.size()) tail = s.substr(mask.size());
        text.resize(mask.size(), ' ');
        // Template characters overwrite the value at their place instead of shifting it: under
        // "99/99", "12-31" shows as "12/31", but "1231" shows as "12/1 ".
        for (std::size_t i = 0; i < mask.size(); ++i)
          if (!editable(mask[i])) text[i] = mask[i];
      }
    }
    if (pic.upper)
      for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }

  int size() const { return static_cast<int>(text.size()); }
  bool isEditable(int pos) const { return pos >= 0 && pos < size() && editable(mask[static_cast<std::size_t>(pos)]); }
  // With no editable position first() and last() both give 0, so a caller that writes must still
  // ask isEditable().
  int first() const {
    for (int i = 0; i < size(); ++i)
      if (isEditable(i)) return i;
    return 0;
  }
  int last() const {
    for (int i = size() - 1; i >= 0; --i)
      if (isEditable(i)) return i;
    return 0;
  }
  // Gives size(), one past the end, when no editable position follows; editField takes that as a
  // full field.
  int next(int pos) const {
    for (int i = pos + 1; i < size(); ++i)
      if (isEditable(i)) return i;
    return size();
  }
  // Gives pos itself when no editable position comes before, which is how Backspace knows that it
  // has nowhere to go.
  int prev(int pos) const {
    for (int i = pos - 1; i >= 0; --i)
      if (isEditable(i)) return i;
    return pos;
  }

  // The character as the template lets it in, or 0 when it may not be typed.
  char accept(int pos, unsigned char c) const {
    char m = static_cast<char>(std::toupper(static_cast<unsigned char>(mask[static_cast<std::size_t>(pos)])));
    char up = static_cast<char>(std::toupper(c));
    switch (m) {
      case '9':
        // Sign and point are let in only when the variable is a number; a text field under "9"
        // takes digits alone.
        if (std::isdigit(c) || (type == ValueType::Number && (c == '-' || c == '+' || c == '.')))
          return static_cast<char>(c);
        return 0;
      case '#':
        return std::isdigit(c) || c == ' ' || c == '-' || c == '+' || c == '.' ? static_cast<char>(c) : 0;
      case 'A':
        // Bytes from 0x80 up count as letters here and under "N", because isalpha may not know the
        // accented letters of a code page.
        return std::isalpha(c) || c >= 0x80 ? (pic.upper ? up : static_cast<char>(c)) : 0;
      case 'N':
        return std::isalnum(c) || c >= 0x80 ? (pic.upper ? up : static_cast<char>(c)) : 0;
      case 'L':
        return std::string_view("TFYN").find(up) != std::string_view::npos ? up : 0;
      case 'Y':
        return up == 'Y' || up == 'N' ? up : 0;
      case '!':
        return up;
      default:
        return pic.upper ? up : static_cast<char>(c);
    }
  }

  Value value() const {
    switch (type) {
      case ValueType::Number: {
        std::string digits;
        // Blanks may stand anywhere in the buffer, since digits are not moved up to the point:
        // typing 5, point, 2 under "999.99" leaves "5  .2 ", which reads as 5.2. An all-blank
        // field reads as 0.
        for (char c : text)
          if (c != ' ' && c != ',') digits += c;
        int decimals = 0;
        auto dot = mask.find('.');
        if (dot != std::string::npos) decimals = static_cast<int>(mask.size() - dot - 1);
        return Value::number(std::strtod(digits.c_str(), nullptr), size(), decimals);
      }
      case ValueType::Logical:
        return Value(text[0] == 'T' || text[0] == 'Y');
      default:
        return Value(text + tail);
    }
  }
};

enum class Exit { None, Up, Down, Enter, Write, Escape, Top, Bottom };

void show(const GetField& f, const std::string& text, const Colour& colour) {
  if (!f.masked) {
    console().say(f.row, f.col, text, colour);
    return;
  }
  std::string shown(text.size(), ' ');
  const std::size_t end = text.find_last_not_of(' ');
  if (end != std::string::npos) shown.replace(0, end + 1, end + 1, '*');
  console().say(f.row, f.col, shown, colour);
}

Colour idleColour() {
  Console& c = console();
  return setting(Set::Intensity).logicalOr(true) ? c.colours()[Pair::Unselected] : c.standard();
}

Colour activeColour() {
  Console& c = console();
  return setting(Set::Intensity).logicalOr(true) ? c.enhanced() : c.standard();
}

// Edits one field until the user leaves it; returns how.
Exit editField(GetField& f, bool& changed) {
  Console& con = console();
  Buffer buf(f);
  const std::string original = buf.text;
  // What the variable holds as text: after a refused VALID the variable keeps
  // what was typed, so typing the original text again is a change.
  std::string assigned = original;
  int pos = buf.first();
  bool firstKey = true;
  bool typedOut = false;  // the last position was typed: the cursor stands after it
  for (;;) {
    show(f, buf.text, activeColour());
    con.setPos(f.row, f.col + (typedOut ? buf.size() : pos));
    int k = con.inkey(0);
    Exit exit = Exit::None;
    switch (k) {
      case key::Esc:
        // Returning here comes before the assignment below, so the edit in the buffer is dropped
        // and VALID is not asked. With the escape setting off the key does nothing.
        if (setting(Set::Escape).logicalOr(true)) {
          show(f, original, idleColour());
          return Exit::Escape;
        }
        break;
      case key::Enter:
        exit = Exit::Enter;
        break;
      case key::Up:
      case key::ShiftTab:
        exit = Exit::Up;
        break;
      case key::Down:
      case key::Tab:
        exit = Exit::Down;
        break;
      case key::PgUp:
      case key::PgDn:
      case key::CtrlW:
        exit = Exit::Write;
        break;
      case key::Left:
        // After the last position was typed, pos still points at it, so the first Left only brings
        // the cursor back onto that character.
        if (typedOut)
          typedOut = false;
        else
          pos = buf.prev(pos);
        break;
      case key::Right:
        // next() may give size(); the minimum keeps the cursor on the last editable position.
        pos = std::min(buf.next(pos), buf.last());
        break;
      case key::Home:
        pos = buf.first();
        break;
      case key::End:
        pos = buf.last();
        break;
      case key::Ins:
        // Flips the shared setting, not a local flag, so the mode carries over to the next fields
        // and later reads.
        setSetting(Set::Insert, Value(!setting(Set::Insert).logicalOr(false)));
        break;
      case key::Backspace:
        if (buf.prev(pos) != pos) {
          pos = buf.prev(pos);
          buf.text.erase(static_cast<std::size_t>(pos), 1);
          buf.text.insert(static_cast<std::size_t>(buf.last()), 1, ' ');
        }
        break;
      case key::Del:
        if (buf.isEditable(pos)) {
          buf.text.erase(static_cast<std::size_t>(pos), 1);
          buf.text.insert(static_cast<std::size_t>(buf.last()), 1, ' ');
        }
        break;
      case key::CtrlY:
        for (int i = pos; i < buf.size(); ++i)
          if (buf.isEditable(i)) buf.text[static_cast<std::size_t>(i)] = ' ';
        break;
      default:
        if (k >= 32 && k <= 255 && buf.size() > 0 && buf.isEditable(pos) && !typedOut) {
          const bool number = buf.type == ValueType::Number;
          auto dot = buf.mask.find('.');
          if (number && k == '.' && dot != std::string::npos) {
            // A point typed in a number goes on to the decimals.
            if (firstKey)
              for (int i = 0; i < buf.size(); ++i)
                if (buf.isEditable(i)) buf.text[static_cast<std::size_t>(i)] = ' ';
            firstKey = false;
            pos = std::min(buf.next(static_cast<int>(dot)), buf.last());
            break;
          }
          char c = buf.accept(pos, static_cast<unsigned char>(k));
          // A refused key leaves before the clearing below, so it neither wipes the old contents
          // nor counts as the first key.
          if (c == 0) break;
          // A number is cleared by its first typed character even without "@K". This happens only
          // at the first position, so moving the cursor away first lets the old contents be edited
          // in place.
          if (firstKey && (buf.pic.clearFirst || number) && pos == buf.first())
            for (int i = 0; i < buf.size(); ++i)
              if (buf.isEditable(i)) buf.text[static_cast<std::size_t>(i)] = ' ';
          if (setting(Set::Insert).logicalOr(false)) {
            buf.text.insert(static_cast<std::size_t>(pos), 1, c);
            buf.text.erase(static_cast<std::size_t>(buf.last()) + 1, 1);
          } else {
            buf.text[static_cast<std::size_t>(pos)] = c;
          }
          firstKey = false;
          int n = buf.next(pos);
          if (n >= buf.size()) {
            // The field is full: it moves on unless confirm asks for Enter.
            if (!setting(Set::Confirm).logicalOr(false)) {
              exit = Exit::Enter;
            } else {
              // Further characters are refused in this state, so one key too many does not
              // overwrite the last position.
              typedOut = true;
              if (setting(Set::Bell).logicalOr(false)) con.bell();
            }
          } else {
            pos = n;
          }
        }
        break;
    }
    if (exit == Exit::None) continue;
    // A number is converted even when its text is unchanged; the comparison with the variable then
    // decides whether anything is assigned, so just passing through a field does not report a
    // change.
    if (buf.text != assigned || buf.type == ValueType::Number) {
      Value v = buf.value();
      if (!(f.get && f.get() == v)) {
        if (f.set) f.set(v);
        changed = true;
      }
    }
    // VALID is asked on every such exit, changed or not. On refusal the buffer is built again from
    // the variable, which the check itself may have altered, while the cursor position is kept.
    if (f.valid && !f.valid()) {
      buf = Buffer(f);
      assigned = buf.text;
      continue;
    }
    show(f, buf.text, idleColour());
    return exit;
  }
}

}  // namespace

// Both closures hold a reference to var, so var must outlive the field and any list, pending or
// saved, that holds it.
GetField getField(int row, int col, Value& var, std::string picture, std::string name) {
  GetField f;
  f.row = row;
  f.col = col;
  f.name = std::move(name);
  f.picture = std::move(picture);
  f.get = [&var] { return var; };
  f.set = [&var](const Value& v) { var = v; };
  return f;
}

// Builds a throwaway field with only a getter, so that drawing uses the same conversion as
// editing. The reference to v is used only during this call.
std::string fieldText(const Value& v, const std::string& picture) {
  GetField f;
  f.picture = picture;
  f.get = [&v] { return v; };
  return Buffer(f).text;
}

void showGet(const GetField& field) {
  Colour c = setting(Set::Intensity).logicalOr(true) ? console().enhanced() : console().standard();
  show(field, fieldText(field.get ? field.get() : Value(), field.picture), c);
}

void addGet(GetField field) {
  // Drawn first, because the next line moves the field away.
  showGet(field);
  pending().push_back(std::move(field));
}

std::vector<GetField> saveGets() {
  std::vector<GetField> saved;
  // The swap leaves the pending list empty, so fields added from now on form a list of their own
  // until restoreGets puts this one back.
  saved.swap(pending());
  return saved;
}

// Replaces the list rather than adding to it: fields queued since saveGets are lost.
void restoreGets(std::vector<GetField> saved) { pending() = std::move(saved); }

void clearGets() { pending().clear(); }

std::size_t pendingGets() { return pending().size(); }

bool readModal() {
  // The read owns its fields: a routine that a VALID calls may start a read
  // of its own on an empty list.
  std::vector<GetField> fields = saveGets();
  bool changed = false;
  // Read once, so a WHEN or VALID that changes the setting does not affect the read already
  // running.
  const bool exitOnArrows = setting(Set::Exit).logicalOr(false);
  int n = static_cast<int>(fields.size());
  int pos = 0;
  bool goingUp = false;
  // A hidden cursor is made visible for typing; the shape from before is put back at the end.
  auto prevShape =
      console().setCursor(console().cursor() == CursorShape::None ? CursorShape::Underline : console().cursor());
  while (pos >= 0 && pos < n) {
    GetField& f = fields[static_cast<std::size_t>(pos)];
    if (f.when && !f.when()) {
      // A field that may not be entered is passed in the direction of travel;
      // at either end the read is over.
      pos += goingUp ? -1 : 1;
      // Going up past a closed first field turns round: from field 1 with field 0 closed, Up gives
      // 0, then -1, then 0 again going down, and so back to field 1. With the exit setting on, -1
      // ends the loop instead.
      if (pos < 0 && n > 0 && !exitOnArrows) {
        goingUp = false;
        pos = 0;
        // Every field before is closed too: avoid bouncing for ever.
        bool any = false;
        // Once one open field is found, the WHEN conditions of the rest are not called.
        for (auto& g : fields) any = any || !g.when || g.when();
        if (!any) break;
      }
      continue;
    }
    Exit e = editField(f, changed);
    switch (e) {
      case Exit::Escape:
        pos = n;
        break;
      case Exit::Write:
        pos = n;
        break;
      case Exit::Up:
        goingUp = true;
        // Without the exit setting pos stays, and the same field is edited afresh; Down in the
        // last field does the same.
        if (pos == 0) {
          if (exitOnArrows) pos = n;
        } else {
          --pos;
        }
        break;
      case Exit::Down:
        goingUp = false;
        if (pos == n - 1) {
          if (exitOnArrows) pos = n;
        } else {
          ++pos;
        }
        break;
      default:
        goingUp = false;
        // Enter in the last field moves pos to n, which ends the read.
        ++pos;
        break;
    }
  }
  console().setCursor(prevShape);
  return changed;
}

}  // namespace vorel::platform::console
