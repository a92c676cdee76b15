#pragma once
// Colour texts of the console: a list of up to five colour pairs separated by
// commas (standard, enhanced, border, background, unselected), each pair a
// foreground and a background separated by "/". A side is a colour letter code
// (N B G BG R RB GR W, letters in any order) or a number 0 to 15; "+" makes it
// bright and "*" makes the pair blink. "I" is inverse (black on white), "U"
// underline (shown as blue on a colour screen), "X" blank (background on
// background). Characters that belong to no code (blanks, quote marks) are
// ignored, so a colour text stored with its enclosing quotes still reads.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorel::platform::console {

// One colour pair: foreground and background 0..15 in the console's colour
// numbering (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 white; +8 bright) and the blink flag.
struct Colour {
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool blink = false;
  friend bool operator==(const Colour&, const Colour&) = default;
};

enum class Pair : int { Standard = 0, Enhanced = 1, Border = 2, Background = 3, Unselected = 4 };

struct ColourSet {
  std::array<Colour, 5> pairs{Colour{7, 0}, Colour{0, 7}, Colour{0, 0}, Colour{0, 0}, Colour{0, 7}};
  const Colour& operator[](Pair p) const { return pairs[static_cast<int>(p)]; }
  Colour& operator[](Pair p) { return pairs[static_cast<int>(p)]; }
  friend bool operator==(const ColourSet&, const ColourSet&) = default;
};

// The platform default colour text.
inline constexpr std::string_view kDefaultColour = "W/N,N/W,N/N,N/N,N/W";

// Parses one pair ("w+/b", "R+/N+*", "i", "15/3"); an empty or unreadable text
// gives nullopt-like false and leaves `out` alone.
bool parsePair(std::string_view text, Colour& out);

// Parses a colour text over `base`: pairs left empty keep the base's value,
// as a shorter colour text changes only the pairs it names.
ColourSet parseColours(std::string_view text, const ColourSet& base = ColourSet{});

// The letter form of a pair, "W+/B" or "R+/N*".
std::string pairText(const Colour& c);

}  // namespace vorel::platform::console
