/*
 * Prepares the message, options and colours of a modal box and hands them to the console to show.
 * SQLBINDBYVAL first asks the NOALERT answer, then takes the colour pairs from boxColours and the
 * lines from messageLines. The colour helpers accept both numbers and letters, but hand on
 * letters. The NOALERT answer is the one piece of state kept between calls.
 */
#include "source/sql/message_box.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/console/colour.hpp"
#include "platform/console/message_box.hpp"
#include "platform/os/process.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/text_form.hpp"

namespace vorel::sql {

using platform::Value;
namespace tf = textform;

namespace {

// An empty noAlert means the start switch has not been asked yet, which differs from a known
// "false".
struct BoxState {
  std::optional<bool> noAlert;
};

BoxState& state() {
  static BoxState s;
  return s;
}

// Drops blanks and the "+" and "*" attributes, so that "GR+" and "GR" are looked up as the same
// colour.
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

// An empty text is no number, so an empty colour side is not turned into the letter of colour 0.
bool isNumberText(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A colour side: numbers become letters, letters stay.
std::string colourSide(const std::string& side) {
  // The test uses the bare text but letters are returned with their attributes: "W+" stays "W+". A
  // number loses its attribute in COLORLETTER, so "4+" becomes "R" and 12 is the way to write
  // "R+".
  std::string bare = stripColourText(side);
  return isNumberText(bare) ? COLORLETTER(Value(side)) : side;
}

struct Pair {
  std::string fore, back;
};

// Without a slash the whole text is the foreground and the default background is added: "N" with
// "R" gives N on R. A trailing slash gives an empty background instead. A leading slash does not
// split, and COLORVALID then refuses the text.
Pair splitPair(const std::string& text, const std::string& defaultBack) {
  std::size_t slash = text.find('/');
  if (slash != std::string::npos && slash != 0) return {text.substr(0, slash), text.substr(slash + 1)};
  return {text, defaultBack};
}

// Gives the text of a message that is no array. Objects show their class name and blocks a fixed
// mark, since neither has a text of its own; an empty object reads "NIL".
std::string messageText(const Value& v) {
  switch (v.type()) {
    case platform::ValueType::Text:
      return v.asText();
    case platform::ValueType::Number:
      return tf::numberTrimmed(v.asNumberFull());
    case platform::ValueType::Date:
      return tf::dateText(v.asDate());
    case platform::ValueType::Timestamp:
      return tf::timestampText(v.asTimestamp());
    case platform::ValueType::Logical:
      return v.asLogical() ? ".T." : ".F.";
    case platform::ValueType::Object:
      return v.asObject() ? v.asObject()->className() + " Object" : "NIL";
    case platform::ValueType::Block:
      return "{||...}";
    case platform::ValueType::Nil:
      return "NIL";
    default:
      return SR_VAL2CHARQ(v);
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

void setNoAlert(bool on) { state().noAlert = on; }
void forgetNoAlert() { state().noAlert.reset(); }

namespace {
bool noAlert() {
  if (!state().noAlert) state().noAlert = platform::startSwitch("NOALERT");
  return *state().noAlert;
}
}  // namespace

// The index in the table is the colour number: "12" gives "R+" and "-4" gives "R", as the sign is
// dropped. A value that is no text, or a text without leading digits, counts as 0 and gives "N"; a
// number above 15 gives "W+".
std::string COLORLETTER(const Value& text) {
  std::string s = text.isText() ? stripColourText(text.asText()) : std::string();
  static const char* const letters[] = {"N",  "B",  "G",  "BG",  "R",  "RB",  "GR",  "W",
                                        "N+", "B+", "G+", "BG+", "R+", "RB+", "GR+", "W+"};
  long n = std::labs(std::strtol(s.c_str(), nullptr, 10));
  return n >= 0 && n <= 15 ? letters[n] : "W+";
}

// The whole text must match after stripping and upper-casing: "gr+" passes as "GR", while "RG",
// "16" and an empty text fail.
bool COLORVALID(const Value& text) {
  if (!text.isText()) return false;
  std::string s = tf::upper(stripColourText(text.asText()));
  static const char* const valid[] = {"0",  "1",  "2",  "3",  "4", "5",  "6", "7",  "8", "9", "10", "11",
                                      "12", "13", "14", "15", "B", "BG", "G", "GR", "N", "R", "RB", "W"};
  return std::any_of(std::begin(valid), std::end(valid), [&](const char* v) { return s == v; });
}

// An array gives one line for each text element, neither split nor wrapped, and other elements are
// skipped. A single value is split at ";" first and each part wrapped by itself, so "a;;b" keeps
// an empty line in the middle and a trailing ";" adds one at the end.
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

// Reads "normal,highlight", each pair checked separately. "4/1" gives "R/B" and, having no second
// pair, the swapped highlight "B/R"; "GR+/B,N/W" gives "GR+/B" and "N/W".
std::pair<std::string, std::string> boxColours(const Value& colours) {
  std::string normal = "W+/R", highlight = "W+/B";
  if (!colours.isText() || colours.asText().empty()) return {normal, highlight};
  std::string c = removeChars(colours.asText(), " ");
  std::size_t comma = c.find(',');
  Pair first = splitPair(c.substr(0, comma), "R");
  if (COLORVALID(Value(first.fore)) && (first.back.empty() || COLORVALID(Value(first.back)))) {
    first.fore = colourSide(first.fore);
    if (!first.back.empty()) first.back = colourSide(first.back);
    normal = first.back.empty() ? first.fore : first.fore + "/" + first.back;
  } else {
    // Resetting the pair matters when there is no comma: the swap below then works on the default
    // colours and gives "R/W". With a comma the highlight comes from the second pair or stays
    // "W+/B".
    first = {"W+", "R"};
  }
  if (comma != std::string::npos) {
    Pair second = splitPair(c.substr(comma + 1), "B");
    if (COLORVALID(Value(second.fore)) && (second.back.empty() || COLORVALID(Value(second.back)))) {
      second.fore = colourSide(second.fore);
      second.back = second.back.empty() ? second.back : removeChars(colourSide(second.back), "+*");
      highlight = second.back.empty() ? second.fore : second.fore + "/" + second.back;
    }
  } else if (!first.fore.empty() && !first.back.empty()) {
    // The old foreground becomes the background, so its "+" and "*" are removed: "W+/B" gives
    // "B/W".
    highlight = first.back + "/" + removeChars(first.fore, "+*");
  }
  return {normal, highlight};
}

Value SQLBINDBYVAL(const Value& message, const Value& options, const Value& colours, const Value& delay) {
  if (noAlert()) return {};
  // A call without arguments shows nothing and returns NIL, whereas a NIL message with any other
  // argument given still opens the box.
  if (message.isNil() && options.isNil() && colours.isNil() && delay.isNil()) return {};

  std::vector<std::string> opts;
  if (options.isArray())
    for (const Value& o : *options.asArray())
      if (o.isText() && !o.asText().empty()) opts.push_back(o.asText());
  if (opts.empty()) opts.push_back("Ok");

  auto [normalText, highlightText] = boxColours(colours);
  // In COLORLETTER's numbering 15 is W+, 4 is R and 1 is B, so these presets equal the default
  // pairs of boxColours.
  platform::console::Colour normal{15, 4}, highlight{15, 1};
  platform::console::parsePair(normalText, normal);
  platform::console::parsePair(highlightText, highlight);
  double seconds = delay.isNumber() ? delay.asNumber() : 0;
  return platform::console::messageBox(messageLines(message), opts, normal, highlight, seconds);
}

// The chosen option is not looked at. A ";" inside the statement starts a new line in the box.
void showTracedCommand(const std::string& command) { SQLBINDBYVAL(Value(command)); }

}  // namespace vorel::sql
