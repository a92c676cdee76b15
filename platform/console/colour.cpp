/*
 * Turns colour texts into colour numbers and back. parseColours cuts a text at its commas and
 * hands up to five pieces to parsePair, which reads the sides with readSide. A side that names no
 * colour keeps the value -1, which tells "nothing given" from black. pairText writes a form that
 * parsePair reads back as the same pair.
 */
#include "platform/console/colour.hpp"

#include <cctype>

namespace vorel::platform::console {
namespace {

struct Side {
  int value = -1;  // -1: nothing given
  bool bright = false;
  bool blink = false;
  bool inverse = false;
  bool blank = false;
};

// Reads one side of a pair. Letters combine as bits (B=1, G=2, R=4), so "BG"
// and "GB" are the same; "N" is black.
Side readSide(std::string_view s) {
  Side side;
  int bits = -1;
  int number = -1;
  for (char ch : s) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    switch (c) {
      case 'N':
        bits = bits < 0 ? 0 : bits;
        break;
      case 'B':
        // The -1 has to become 0 first: it has all bits set, so OR-ing a letter into it would
        // leave -1.
        bits = (bits < 0 ? 0 : bits) | 1;
        break;
      case 'G':
        bits = (bits < 0 ? 0 : bits) | 2;
        break;
      case 'R':
        bits = (bits < 0 ? 0 : bits) | 4;
        break;
      case 'W':
        bits = 7;
        break;
      case 'U':
        bits = 1;
        break;
      case 'I':
        side.inverse = true;
        break;
      case 'X':
        side.blank = true;
        break;
      case '+':
        side.bright = true;
        break;
      case '*':
        side.blink = true;
        break;
      default:
        if (c >= '0' && c <= '9') number = (number < 0 ? 0 : number) * 10 + (c - '0');
        break;
    }
  }
  // A number beats letters, and one above 15 keeps its low four bits: 17 becomes 1.
  if (number >= 0) {
    if (number > 15) number &= 15;
    side.value = number;
  } else if (bits >= 0) {
    side.value = bits;
  }
  if (side.value >= 0 && side.bright) side.value |= 8;
  return side;
}

}  // namespace

bool parsePair(std::string_view text, Colour& out) {
  auto slash = text.find('/');
  Side fg = readSide(text.substr(0, slash));
  Side bg = slash == std::string_view::npos ? Side{} : readSide(text.substr(slash + 1));
  if (fg.inverse) {
    out = Colour{0, 7, fg.blink || bg.blink};
    return true;
  }
  // A "+" or "*" alone names no colour, so such a pair fails and `out` stays as it was.
  if (fg.value < 0 && bg.value < 0 && !fg.blank && !bg.blank) return false;
  Colour c;
  c.fg = static_cast<std::uint8_t>(fg.value < 0 ? 0 : fg.value);
  c.bg = static_cast<std::uint8_t>(bg.value < 0 ? 0 : bg.value);
  // A foreground X takes over the background number: "X/B" gives 1 on 1.
  if (fg.blank) c.fg = c.bg;
  c.blink = fg.blink || bg.blink;
  out = c;
  return true;
}

ColourSet parseColours(std::string_view text, const ColourSet& base) {
  ColourSet set = base;
  std::size_t start = 0;
  // "W/B,,R/N" changes pairs 0 and 2 and keeps pair 1 of the base. After a trailing comma, start
  // equals the size, which substr still accepts as an empty piece.
  for (int i = 0; i < 5 && start <= text.size(); ++i) {
    auto comma = text.find(',', start);
    auto piece = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    Colour c;
    if (parsePair(piece, c)) set.pairs[i] = c;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return set;
}

std::string pairText(const Colour& c) {
  static constexpr const char* names[8] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};
  std::string s = names[c.fg & 7];
  if (c.fg & 8) s += '+';
  s += '/';
  s += names[c.bg & 7];
  if (c.bg & 8) s += '+';
  if (c.blink) s += '*';
  return s;
}

}  // namespace vorel::platform::console
