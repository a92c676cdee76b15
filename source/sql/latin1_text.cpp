#include "source/sql/latin1_text.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vorel::sql {

namespace {

// The code points of the bytes 0x80 to 0x9F; the rest of the page is
// Unicode's own first 256 code points.
constexpr std::array<char32_t, 32> kHighBlock = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One UTF-8 sequence from p (before end): its code point, or false when the
// bytes are not a well-formed sequence (overlong forms and surrogates are
// not).
bool decodeOne(const unsigned char*& p, const unsigned char* end, char32_t& cp) {
  const unsigned lead = *p;
  int more;
  char32_t least;
  if ((lead & 0xE0) == 0xC0) {
    cp = lead & 0x1F;
    more = 1;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    cp = lead & 0x0F;
    more = 2;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    cp = lead & 0x07;
    more = 3;
    least = 0x10000;
  } else {
    return false;
  }
  if (end - p <= more) return false;
  for (int k = 1; k <= more; ++k) {
    if ((p[k] & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (p[k] & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  p += more + 1;
  return true;
}

// The conversion of both forms: the strict one stops at the first code point
// the page lacks, the lossy one puts "?" for it; both stop at bytes that are
// not UTF-8.
bool convertUtf8(std::string_view utf8, std::string& out, bool lossy, Latin1Refusal& why, bool c1AsBytes = false) {
  out.clear();
  out.reserve(utf8.size());
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    if (*p < 0x80) {
      out.push_back(static_cast<char>(*p++));
      continue;
    }
    char32_t cp = 0;
    if (!decodeOne(p, end, cp)) {
      why = {true, 0};
      return false;
    }
    int byte = latin1ByteOf(cp);
    if (byte < 0 && c1AsBytes && cp >= 0x80 && cp <= 0x9F) byte = static_cast<int>(cp);
    if (byte < 0 && lossy) byte = '?';
    if (byte < 0) {
      why = {false, cp};
      return false;
    }
    out.push_back(static_cast<char>(byte));
  }
  return true;
}

}  // namespace

int latin1ByteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kHighBlock.size(); ++i)
    if (kHighBlock[i] == cp) return static_cast<int>(0x80 + i);
  return -1;
}

bool hasNonAsciiByte(std::string_view text) {
  // Eight bytes at a time: this runs over every text column of every row.
  const char* p = text.data();
  std::size_t n = text.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & 0x8080808080808080ULL) return true;
  }
  for (; n > 0; ++p, --n)
    if (static_cast<unsigned char>(*p) & 0x80) return true;
  return false;
}

bool latin1FromUtf8(std::string_view utf8, std::string& out, Latin1Refusal& why, bool c1AsBytes) {
  return convertUtf8(utf8, out, false, why, c1AsBytes);
}

void utf8FromIsoLatin1(std::string_view bytes, std::string& out) {
  out.clear();
  out.reserve(bytes.size() + bytes.size() / 4);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
}

std::string codePointName(char32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

std::string latin1ShownText(std::string_view text) {
  if (!hasNonAsciiByte(text)) return std::string(text);
  std::string out;
  Latin1Refusal why;
  return convertUtf8(text, out, true, why) ? out : std::string(text);
}

}  // namespace vorel::sql
