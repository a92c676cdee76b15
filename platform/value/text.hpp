#pragma once
// xBase text functions over single-byte text. Positions and counts are
// 1-based as the callers write them; out-of-range arguments clamp the way the
// ERP's code expects (an empty result, never an error). Case mapping is ASCII
// only and never consults the C locale, so results do not change with the
// terminal's locale.

#include <string>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::platform {

// The line end of the texts the system writes for people and other programs
// (logs, error texts, reports): carriage return and line feed, whatever the
// machine's own.
inline constexpr char kCrLf[] = "\r\n";

// SUBSTR(s, start[, count]). start 0 counts as 1; a negative start counts
// from the end (-1 is the last byte). count < 1 gives "".
std::string substr(std::string_view s, long long start);
std::string substr(std::string_view s, long long start, long long count);
std::string left(std::string_view s, long long count);
std::string right(std::string_view s, long long count);

// AT(needle, haystack): 1-based position of the first occurrence, 0 when
// absent or when the needle is empty. RAT: of the last occurrence.
std::size_t at(std::string_view needle, std::string_view haystack);
std::size_t rat(std::string_view needle, std::string_view haystack);

// STRTRAN(s, search[, replace[, first[, count]]]): replaces occurrences
// first.. (1-based, default 1) up to count of them (default all; count < 1
// replaces none). An empty search returns s unchanged.
std::string strtran(std::string_view s, std::string_view search, std::string_view replace = {}, long long first = 1,
                    long long count = -1);

std::string replicate(std::string_view s, long long times);
std::string space(long long count);

// PADR/PADL/PADC: pad to count with the fill byte (blank by default); a
// longer text is cut to its first count bytes in every variant. PADC puts
// the odd blank on the right.
std::string padr(std::string_view s, long long count, char fill = ' ');
std::string padl(std::string_view s, long long count, char fill = ' ');
std::string padc(std::string_view s, long long count, char fill = ' ');
// The text a PAD function works on when given a non-text value: numbers as
// STR() without leading blanks, dates in the date format, logicals "T"/"F",
// anything else "".
std::string padSource(const Value& v);

// TRIM/RTRIM drop trailing blanks, LTRIM leading blanks, ALLTRIM both.
std::string_view rtrimView(std::string_view s);
std::string_view ltrimView(std::string_view s);
std::string_view alltrimView(std::string_view s);
inline std::string rtrim(std::string_view s) { return std::string(rtrimView(s)); }
inline std::string trim(std::string_view s) { return std::string(rtrimView(s)); }
inline std::string ltrim(std::string_view s) { return std::string(ltrimView(s)); }
inline std::string alltrim(std::string_view s) { return std::string(alltrimView(s)); }

std::string upper(std::string_view s);
std::string lower(std::string_view s);
inline char upperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char lowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Case-insensitive ASCII equality (file names, keywords).
bool equalsNoCase(std::string_view a, std::string_view b);

// Field and column names. A name of ASCII bytes only has its letters in one
// case, upper in the engine; a name with any byte above 0x7F keeps every
// byte as it came: in a multi-byte code page (big5, GBK) the second byte of
// a character may be an ASCII letter, and folding it would spell another
// character.
bool asciiOnly(std::string_view s);
std::string fieldNameCase(std::string_view name);
// Two names are one field: ASCII names without regard to letter case, any
// other byte for byte.
bool sameFieldName(std::string_view a, std::string_view b);

// The text with every control byte (below 0x20, and 0x7F) a blank: what a
// screen shows of a text that came from outside (a server's message with
// its line ends and tabs), where those bytes would be drawn as glyphs.
std::string blankControls(std::string_view s);

// Upper-case hexadecimal text, two characters per byte, high half first.
std::string strToHex(std::string_view bytes);
// The bytes of a hex text: pairs are read on their own, a last odd character
// is ignored, and any character that is not a hex digit counts as 0.
std::string hexToStr(std::string_view hex);

// DESCEND(): a key that sorts in the reverse order. Text: each byte b becomes
// 256 - b (0 stays 0); number: its negation; date: 5231808 minus its day
// number, as a number; logical: its negation; anything else unchanged.
std::string descendText(std::string_view s);
Value descend(const Value& v);

}  // namespace vorel::platform
