#include "source/sql/message_box.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "source/sql/literals.hpp"
#include "source/sql/text_form.hpp"

namespace vorel::sql {

using platform::Value;
namespace tf = textform;

namespace {

struct BoxState {
  SqlScreen* screen = nullptr;
  bool noAlert = false;
};

// The console the layer draws on: platform state installed at start-up.
BoxState& state() {
  static BoxState s;
  return s;
}

std::string stripColourText(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '*' && c != '+') out += c;
  return out;
}

std::string removeChars(std::string s, std::string_view chars) {
  std::erase_if(s, [&](char c) { return chars.find(c) != std::string_view::npos; });
  return s;
}

bool isNumberText(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A colour side: numbers become letters, letters stay.
std::string colourSide(const std::string& side) {
  std::string bare = stripColourText(side);
  return isNumberText(bare) ? COLORLETTER(Value(side)) : side;
}

struct Pair {
  std::string fore, back;
};

Pair splitPair(const std::string& text, const std::string& defaultBack) {
  std::size_t slash = text.find('/');
  if (slash != std::string::npos && slash != 0) return {text.substr(0, slash), text.substr(slash + 1)};
  return {text, defaultBack};
}

std::string messageText(const Value& v) {
  switch (v.type()) {
    case platform::ValueType::Text: return v.asText();
    case platform::ValueType::Number: return tf::numberTrimmed(v.asNumberFull());
    case platform::ValueType::Date: return tf::dateText(v.asDate());
    case platform::ValueType::Timestamp: return tf::timestampText(v.asTimestamp());
    case platform::ValueType::Logical: return v.asLogical() ? ".T." : ".F.";
    case platform::ValueType::Object: return v.asObject() ? v.asObject()->className() + " Object" : "NIL";
    case platform::ValueType::Block: return "{||...}";
    case platform::ValueType::Nil: return "NIL";
    default: return SR_VAL2CHARQ(v);
  }
}

void wrapInto(std::string line, std::vector<std::string>& out) {
  while (line.size() > 58) {
    std::size_t cut = std::string::npos;
    for (std::size_t i = 58; i-- > 0;) {
      if (line[i] == ' ' || line[i] == '\t') {
        cut = i;
        break;
      }
    }
    if (cut == std::string::npos) cut = 58;
    out.push_back(tf::rtrim(line.substr(0, cut)));
    line = line.substr(cut);
  }
  out.push_back(line);
}

}  // namespace

SqlScreen* setSqlScreen(SqlScreen* screen) {
  SqlScreen* previous = state().screen;
  state().screen = screen;
  return previous;
}

void setNoAlert(bool on) { state().noAlert = on; }

std::string COLORLETTER(const Value& text) {
  std::string s = text.isText() ? stripColourText(text.asText()) : std::string();
  static const char* const letters[] = {"N",  "B",  "G",   "BG",  "R",   "RB",  "GR",  "W",
                                        "N+", "B+", "G+", "BG+", "R+", "RB+", "GR+", "W+"};
  long n = std::labs(std::strtol(s.c_str(), nullptr, 10));
  return n >= 0 && n <= 15 ? letters[n] : "W+";
}

bool COLORVALID(const Value& text) {
  if (!text.isText()) return false;
  std::string s = tf::upper(stripColourText(text.asText()));
  static const char* const valid[] = {"0", "1",  "2",  "3",  "4",  "5",  "6", "7", "8", "9", "10", "11",
                                      "12", "13", "14", "15", "B", "BG", "G", "GR", "N", "R", "RB", "W"};
  return std::any_of(std::begin(valid), std::end(valid), [&](const char* v) { return s == v; });
}

std::vector<std::string> messageLines(const Value& message) {
  std::vector<std::string> out;
  if (message.isArray()) {
    for (const Value& v : *message.asArray())
      if (v.isText()) out.push_back(v.asText());
    return out;
  }
  std::string text = messageText(message);
  std::size_t start = 0;
  while (true) {
    std::size_t semi = text.find(';', start);
    wrapInto(text.substr(start, semi == std::string::npos ? std::string::npos : semi - start), out);
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return out;
}

Value SQLBINDBYVAL(const Value& message, const Value& options, const Value& colours, const Value& delay) {
  if (state().noAlert) return {};
  if (message.isNil() && options.isNil() && colours.isNil() && delay.isNil()) return {};
  SqlScreen* screen = state().screen;
  if (!screen) return {};

  std::vector<std::string> lines = messageLines(message);
  std::vector<std::string> opts;
  if (options.isArray())
    for (const Value& o : *options.asArray())
      if (o.isText() && !o.asText().empty()) opts.push_back(o.asText());
  if (opts.empty()) opts.push_back("Ok");

  std::string normal = "W+/R", highlight = "W+/B";
  if (colours.isText() && !colours.asText().empty()) {
    std::string c = removeChars(colours.asText(), " ");
    std::size_t comma = c.find(',');
    Pair first = splitPair(c.substr(0, comma), "R");
    if (COLORVALID(Value(first.fore)) && (first.back.empty() || COLORVALID(Value(first.back)))) {
      first.fore = colourSide(first.fore);
      if (!first.back.empty()) first.back = colourSide(first.back);
      normal = first.back.empty() ? first.fore : first.fore + "/" + first.back;
    } else {
      first = {"W+", "R"};
      normal = "W+/R";
    }
    if (comma != std::string::npos) {
      Pair second = splitPair(c.substr(comma + 1), "B");
      if (COLORVALID(Value(second.fore)) && (second.back.empty() || COLORVALID(Value(second.back)))) {
        second.fore = colourSide(second.fore);
        second.back = removeChars(second.back.empty() ? second.back : colourSide(second.back), "+*");
        highlight = second.back.empty() ? second.fore : second.fore + "/" + second.back;
      }
    } else if (!first.fore.empty() && !first.back.empty()) {
      highlight = first.back + "/" + removeChars(first.fore, "+*");
    }
  }
  double seconds = delay.isNumber() ? delay.asNumber() : 0;

  std::size_t longest = 0;
  for (const auto& l : lines) longest = std::max(longest, l.size());
  int width = static_cast<int>(longest) + 2 + (lines.size() == 1 ? 4 : 0);
  int optionsWidth = 2;
  for (const auto& o : opts) optionsWidth += static_cast<int>(o.size()) + 4;
  width = std::max(width, optionsWidth);
  const int n = static_cast<int>(lines.size());
  const int top = static_cast<int>(std::floor((screen->maxRow() - (n + 4)) / 2.0 + 0.5));
  const int left = static_cast<int>(std::floor((screen->maxCol() - (width + 2)) / 2.0 + 0.5));
  const int bottom = top + n + 3;
  const int right = left + width + 1;
  const int optionRow = top + n + 2;

  std::vector<int> optionCols;
  int col = left + (width - optionsWidth) / 2 + 2;
  for (const auto& o : opts) {
    optionCols.push_back(col);
    col += static_cast<int>(o.size()) + 2 + 4;
  }

  int token = screen->saveArea(top, left, bottom, right);
  screen->box(top, left, bottom, right, normal);
  for (int i = 0; i < n; ++i) {
    int lc = left + 1 + static_cast<int>(std::floor((width - static_cast<int>(lines[i].size())) / 2.0 + 0.5));
    screen->text(top + 1 + i, lc, lines[i], normal);
  }

  int chosen = 1;
  int result = 0;
  for (;;) {
    for (std::size_t i = 0; i < opts.size(); ++i)
      screen->text(optionRow, optionCols[i], " " + opts[i] + " ",
                   static_cast<int>(i) + 1 == chosen ? highlight : normal);
    SqlScreen::Key key = screen->waitKey(seconds);
    const int count = static_cast<int>(opts.size());
    if (key.kind == SqlScreen::Key::None || key.kind == SqlScreen::Key::Enter ||
        key.kind == SqlScreen::Key::Space) {
      result = chosen;
      break;
    }
    if (key.kind == SqlScreen::Key::Escape) {
      result = 0;
      break;
    }
    if (key.kind == SqlScreen::Key::MouseLeft && key.row == optionRow) {
      int hit = 0;
      for (std::size_t i = 0; i < opts.size(); ++i)
        if (key.col >= optionCols[i] && key.col < optionCols[i] + static_cast<int>(opts[i].size()) + 2)
          hit = static_cast<int>(i) + 1;
      if (hit) {
        result = hit;
        break;
      }
      continue;
    }
    if (key.kind == SqlScreen::Key::Left || key.kind == SqlScreen::Key::ShiftTab) {
      if (count > 1) {
        chosen = chosen == 1 ? count : chosen - 1;
        seconds = 0;
      }
      continue;
    }
    if (key.kind == SqlScreen::Key::Right || key.kind == SqlScreen::Key::Tab) {
      if (count > 1) {
        chosen = chosen == count ? 1 : chosen + 1;
        seconds = 0;
      }
      continue;
    }
    if (key.kind == SqlScreen::Key::Char) {
      char up = tf::upper(std::string(1, key.ch))[0];
      int hit = 0;
      for (std::size_t i = 0; i < opts.size() && !hit; ++i)
        if (tf::upper(opts[i].substr(0, 1))[0] == up) hit = static_cast<int>(i) + 1;
      if (hit) {
        result = hit;
        break;
      }
    }
  }
  screen->restoreArea(token);
  return result;
}

void showTracedCommand(const std::string& command) { SQLBINDBYVAL(Value(command)); }

}  // namespace vorel::sql
