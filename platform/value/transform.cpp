/*
 * Turns a run-time value into display text under a picture string. The picture is split into flags
 * and a template, and the value's type then decides how they are used. Text passes through the
 * template byte by byte, while a number is first printed by str() and its digits are then dealt
 * into the template's slots. Parentheses, suffixes and left alignment are applied around the
 * finished digits in a fixed order. Nothing is kept between calls.
 */
#include "platform/value/transform.hpp"

#include <cmath>

#include "platform/compiler/false_positives.hpp"
#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"

namespace vorel::platform {
namespace {

// The mask is a view into the caller's picture, so a Picture must not outlive that string. An
// empty mask means there is no template.
struct Picture {
  bool upper = false, insertLiterals = false, zeroBlank = false, leftAlign = false, dateFormat = false,
       european = false, zeroPad = false, credit = false, debit = false, parens = false;
  std::string_view mask;
};

// The flags run from after '@' to the first blank: "@R 99-99" gives the flag R and the template
// "99-99". Without a blank the whole rest is flags and the template stays empty. Unknown flags are
// skipped.
Picture parsePicture(std::string_view p) {
  Picture pic;
  if (!p.empty() && p[0] == '@') {
    std::size_t end = p.find(' ');
    std::string_view flags = p.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    pic.mask = end == std::string_view::npos ? std::string_view() : p.substr(end + 1);
    for (char c : flags) {
      switch (upperChar(c)) {
        case '!':
          pic.upper = true;
          break;
        case 'R':
          pic.insertLiterals = true;
          break;
        case 'Z':
          pic.zeroBlank = true;
          break;
        case 'B':
          pic.leftAlign = true;
          break;
        case 'D':
          pic.dateFormat = true;
          break;
        case 'E':
          pic.european = true;
          break;
        case 'L':
        case '0':
          pic.zeroPad = true;
          break;
        case 'C':
          pic.credit = true;
          break;
        case 'X':
          pic.debit = true;
          break;
        case '(':
          pic.parens = true;
          break;
        default:
          break;
      }
    }
  } else {
    pic.mask = p;
  }
  return pic;
}

// Lower-case letters are slots too. A slot does not check the byte it receives; the kinds differ
// only in that '!' upper-cases.
bool isTextSlot(char c) {
  switch (upperChar(c)) {
    case '9':
    case '#':
    case 'A':
    case 'N':
    case 'X':
    case '!':
    case 'L':
    case 'Y':
      return true;
    default:
      return false;
  }
}

// For numbers '*' and '$' take digits, while in a text template they are literals.
bool isDigitSlot(char c) { return c == '9' || c == '#' || c == '*' || c == '$'; }

// Text beyond the last slot is dropped, and slots left over when the text runs out become blanks.
std::string textWithMask(std::string_view s, const Picture& pic) {
  if (pic.mask.empty()) return pic.upper ? upper(s) : std::string(s);
  std::string out;
  out.reserve(pic.mask.size());
  std::size_t i = 0;
  for (char m : pic.mask) {
    if (isTextSlot(m)) {
      char c = i < s.size() ? s[i] : ' ';
      ++i;
      out += (m == '!' || pic.upper) ? upperChar(c) : c;
    } else {
      out += m;
      // "12345" through "99/99" gives "12/45", because the slash uses up the 3. With the R flag
      // nothing is used up and the result is "12/34".
      if (!pic.insertLiterals) ++i;  // laid over the text
    }
  }
  return out;
}

std::string swapSeparators(std::string s) {
  for (auto& c : s) c = c == ',' ? '.' : (c == '.' ? ',' : c);
  return s;
}

std::string numberWithMask(double v, const Picture& pic) {
  std::string_view mask = pic.mask;
  std::size_t point = mask.find('.');
  int intSlots = 0, decSlots = 0;
  for (std::size_t i = 0; i < mask.size(); ++i)
    if (isDigitSlot(mask[i])) (point != std::string_view::npos && i > point ? decSlots : intSlots)++;
  // The extra column lets a number that is one digit too long come back whole, so 1000 in "999" is
  // seen as overflow by its length. The sign is left out here and added as a character later.
  std::string digits = str(std::fabs(v), intSlots + (decSlots > 0 ? decSlots + 1 : 0) + 1, decSlots);
  // A negative value that rounds to zero gets no minus, as with -0.001 at two decimals.
  bool neg = v < 0 && digits.find_first_not_of(" 0.") != std::string::npos;
  // digits is right-aligned: integer part then (maybe) point and decimals.
  std::string intDigits =
      std::string(rtrimView(ltrimView(digits.substr(0, digits.size() - (decSlots ? decSlots + 1 : 0)))));
  std::string decDigits = decSlots ? digits.substr(digits.size() - decSlots) : std::string();
  if (intDigits == "0" && decSlots > 0) intDigits.clear();  // ".50" as a picture shows it
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  if (neg && !pic.parens) intDigits.insert(0, "-");
  VOREL_GCC12_WARNING_ON
  bool overflow = static_cast<int>(intDigits.size()) > intSlots || digits.find('*') != std::string::npos;
  // Starting from a copy of the template keeps its literals in place.
  std::string out(mask);
  // Integer slots right to left.
  int k = static_cast<int>(intDigits.size()) - 1;
  std::size_t intEnd = point == std::string_view::npos ? mask.size() : point;
  // Traced for -12.5 in "999.99": intDigits is "-12" and fills the three slots from the right,
  // giving "-12.50". The minus needs a slot of its own, so -123 in "999" shows "***".
  for (std::size_t i = intEnd; i-- > 0;) {
    char m = mask[i];
    if (isDigitSlot(m)) {
      if (overflow) {
        out[i] = '*';
      } else if (k >= 0) {
        out[i] = intDigits[static_cast<std::size_t>(k--)];
      } else {
        // Slots left of the number keep their own '*' or '$' as filler, so 5 in "$$9" shows "$$5".
        out[i] = pic.zeroPad ? '0' : (m == '*' ? '*' : (m == '$' ? '$' : ' '));
      }
    } else if (m == ',') {
      // A separator shows only between digits.
      if (overflow)
        out[i] = '*';
      else if (k >= 0 && intDigits[static_cast<std::size_t>(k)] != '-')
        out[i] = ',';
      else
        out[i] = pic.zeroPad ? ',' : ' ';
    }
  }
  // Decimal slots left to right.
  std::size_t d = 0;
  for (std::size_t i = intEnd + 1; i < mask.size() && point != std::string_view::npos; ++i)
    if (isDigitSlot(mask[i])) out[i] = overflow ? '*' : (d < decDigits.size() ? decDigits[d++] : '0');
  // The swap has to come last, because until here '.' in the template marks the decimal point.
  if (pic.european) out = swapSeparators(out);
  return out;
}

std::string numberText(const Value& v, const Picture& pic) {
  double x = v.asNumber();
  // The blanks are as wide as the printed number would be, so columns stay aligned.
  if (pic.zeroBlank && x == 0) {
    std::size_t w = pic.mask.empty() ? str(v.asNumberFull()).size() : pic.mask.size();
    return std::string(w, ' ');
  }
  std::string out = pic.mask.empty() ? str(v.asNumberFull()) : numberWithMask(x, pic);
  if (pic.mask.empty()) {
    if (pic.zeroPad) out = strZero(v.asNumberFull());
    if (pic.european) out = swapSeparators(out);
    if (pic.parens && x < 0) {
      std::size_t p = out.find('-');
      if (p != std::string::npos) out.erase(p, 1);
      VOREL_GCC12_STRING_COPY_RESTRICT_OFF
      out = "(" + std::string(ltrimView(out)) + ")";
      VOREL_GCC12_WARNING_ON
    }
  } else if (pic.parens && x < 0) {
    // The parentheses go around the filled template and add two bytes: -5 in "999" gives "(  5)".
    out = "(" + out + ")";
  }
  if (pic.credit && x > 0) out += " CR";
  if (pic.debit && x < 0) out += " DB";
  // Leading blanks move to the end after the suffixes are on, and the length stays the same: " 12
  // CR" becomes "12 CR ".
  if (pic.leftAlign) {
    std::size_t w = out.size();
    out = padr(ltrimView(out), static_cast<long long>(w));
  }
  return out;
}

}  // namespace

std::string transform(const Value& v, std::string_view picture) {
  Picture pic = parsePicture(picture);
  switch (v.type()) {
    case ValueType::Text:
      return textWithMask(v.asText(), pic);
    case ValueType::Number:
      return numberText(v, pic);
    case ValueType::Date: {
      if (pic.european) return dtoc(v.asDate(), "dd/mm/yyyy");
      return dtoc(v.asDate());
    }
    case ValueType::Timestamp:
      return timestampText(v.asTimestamp());
    case ValueType::Logical: {
      // Only the first template byte matters for a logical: Y selects "Y"/"N", anything else
      // "T"/"F".
      bool yes = !pic.mask.empty() && upperChar(pic.mask[0]) == 'Y';
      return v.asLogical() ? (yes ? "Y" : "T") : (yes ? "N" : "F");
    }
    default:
      return {};
  }
}

}  // namespace vorel::platform
