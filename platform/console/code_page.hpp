#pragma once
// The console's single-byte code page (the DOS Latin-1 page of the ERP's
// screens: box and block characters plus the accented letters of Portuguese).
// The screen model keeps bytes; back ends turn them into Unicode on output.

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel::platform::console {

// The Unicode code point shown for a byte. Control bytes 0x01-0x1F show their
// glyphs (0x10 is the right-pointing triangle); 0x00 shows as a blank.
char32_t toUnicode(unsigned char byte);

// The byte for a code point, or 0 when the page has none (keys typed on a
// terminal come in as Unicode).
unsigned char fromUnicode(char32_t cp);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t cp);

// A byte string of the code page as UTF-8.
std::string toUtf8(std::string_view bytes);

// Frame characters (top-left, top, top-right, right, bottom-right, bottom,
// bottom-left, left), as the box routines take them.
inline constexpr std::string_view kFrameSingle = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";
inline constexpr std::string_view kFrameDouble = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";
inline constexpr unsigned char kLineSingle = 0xC4;
inline constexpr unsigned char kLineDouble = 0xCD;
inline constexpr unsigned char kVertSingle = 0xB3;
inline constexpr unsigned char kVertDouble = 0xBA;

}  // namespace vorel::platform::console
