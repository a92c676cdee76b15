// The text, number and date functions of expression text: thin adapters over
// platform/value that check the argument types the xBase way.

#include <cmath>

#include "platform/error/error.hpp"
#include "platform/expr/expr.hpp"
#include "platform/expr/function_registry.hpp"
#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"

namespace vorel::platform {

namespace {

using Args = std::span<const Value>;

// The adapters registered below pull their arguments through small checking helpers like this one,
// so a wrong type raises argError with the function's name and the whole argument list before
// platform/value is called. The helpers index the list directly, which relies on the minimum
// argument counts given at registration. The returned reference points into the argument list, so
// it must not outlive the call.
const std::string& text(const char* fn, Args a, std::size_t i) {
  if (!a[i].isText()) argError(fn, a);
  return a[i].asText();
}

double number(const char* fn, Args a, std::size_t i) {
  if (!a[i].isNumber()) argError(fn, a);
  return a[i].asNumber();
}

// An optional numeric argument: absent or NIL gives `fallback`.
long long optInt(const char* fn, Args a, std::size_t i, long long fallback) {
  // NIL counts as absent, so a caller may skip a middle argument, as in STR(n, NIL, 2).
  if (i >= a.size() || a[i].isNil()) return fallback;
  double d = number(fn, a, i);
  // Written as a negated range so that NaN fails too; the bound keeps the cast to long long below
  // within range.
  if (!(d > -1e15 && d < 1e15)) argError(fn, a);
  // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
  return static_cast<long long>(std::trunc(d));
}

Date date(const char* fn, Args a, std::size_t i) {
  if (!a[i].isDate()) argError(fn, a);
  return a[i].asDate();
}

// Texts built from a count (SPACE, REPLICATE, PADR...) stay within the limit
// any expression result has.
void checkBuilt(double bytes, const char* fn) {
  // The size comes in as a double so that a product of count and length cannot overflow an integer
  // before it is compared. The limit itself, 16777216 bytes, still passes.
  if (bytes > static_cast<double>(kMaxTextLength)) throw Error(gen::StrOverflow, 1209, "BASE", "String overflow", fn);
}

// STR and STRZERO share their argument forms: (n), (n, width), (n, width, decimals).
template <typename One, typename Two, typename Three>
Value strLike(const char* fn, Args a, One one, Two two, Three three) {
  // Called for its type check alone; the value is then read as a full Number, because the
  // formatting also needs its decimals and any stored digits.
  number(fn, a, 0);
  const Number& n = a[0].asNumberFull();
  const bool hasWidth = a.size() > 1 && !a[1].isNil();
  const bool hasDecimals = a.size() > 2 && !a[2].isNil();
  if (!hasWidth && !hasDecimals) return Value(one(n));
  // With decimals but no width, as in STR(n, NIL, 2), the width comes from the number's default
  // layout.
  long long width = hasWidth ? optInt(fn, a, 1, 0) : defaultLayout(n).width;
  checkBuilt(static_cast<double>(width), fn);
  if (!hasDecimals) return Value(two(n, static_cast<int>(width)));
  long long decimals = optInt(fn, a, 2, 0);
  // Decimals are clamped to 0..100 rather than refused: -3 becomes 0 and 250 becomes 100.
  if (decimals < 0) decimals = 0;
  if (decimals > 100) decimals = 100;
  return Value(three(n, static_cast<int>(width), static_cast<int>(decimals)));
}

}  // namespace

// The two counts in each registration are the least and most arguments accepted. The parser checks
// them at compile time, so the lambdas read required arguments without testing the size.
void registerValueFunctions() {
  registerFunction("DTOS", 1, 1, [](Args a) { return Value(platform::dtos(date("DTOS", a, 0))); });
  registerFunction("STOD", 1, 1, [](Args a) { return Value(platform::stod(text("STOD", a, 0))); });
  registerFunction("DTOC", 1, 1, [](Args a) { return Value(platform::dtoc(date("DTOC", a, 0))); });
  registerFunction("CTOD", 1, 1, [](Args a) { return Value(platform::ctod(text("CTOD", a, 0))); });
  registerFunction("DATE", 0, 0, [](Args) { return Value(platform::today()); });
  registerFunction("TTOS", 1, 1, [](Args a) {
    if (!a[0].isTimestamp()) argError("TTOS", a);
    return Value(platform::ttos(a[0].asTimestamp()));
  });

  // A field's number of more digits than a double keeps is written from them.
  registerFunction("STR", 1, 3, [](Args a) {
    // strLike picks one of these three by which arguments are present. With a width alone, a
    // number that carries digits goes through the three-argument form with 0 decimals.
    return strLike(
        "STR", a, [](const Number& n) { return platform::str(n); },
        [](const Number& n, int w) { return n.hasDigits() ? platform::str(n, w, 0) : platform::str(n.value, w); },
        [](const Number& n, int w, int d) { return platform::str(n, w, d); });
  });
  registerFunction("STRZERO", 1, 3, [](Args a) {
    return strLike(
        "STRZERO", a, [](const Number& n) { return platform::strZero(n); },
        [](const Number& n, int w) {
          return n.hasDigits() ? platform::strZero(n, w, 0) : platform::strZero(n.value, w);
        },
        [](const Number& n, int w, int d) { return platform::strZero(n, w, d); });
  });
  registerFunction("VAL", 1, 1, [](Args a) { return Value(platform::val(text("VAL", a, 0))); });

  registerFunction("UPPER", 1, 1, [](Args a) { return Value(platform::upper(text("UPPER", a, 0))); });
  registerFunction("LOWER", 1, 1, [](Args a) { return Value(platform::lower(text("LOWER", a, 0))); });
  // The count must be written, but NIL is accepted for it and taken as 0; RIGHT does the same.
  registerFunction("LEFT", 2, 2,
                   [](Args a) { return Value(platform::left(text("LEFT", a, 0), optInt("LEFT", a, 1, 0))); });
  registerFunction("RIGHT", 2, 2,
                   [](Args a) { return Value(platform::right(text("RIGHT", a, 0), optInt("RIGHT", a, 1, 0))); });
  registerFunction("SUBSTR", 2, 3, [](Args a) {
    const std::string& s = text("SUBSTR", a, 0);
    long long start = optInt("SUBSTR", a, 1, 1);
    // A missing or NIL length selects the two-argument substr and is not the same as a length of
    // 0.
    if (a.size() < 3 || a[2].isNil()) return Value(platform::substr(s, start));
    return Value(platform::substr(s, start, optInt("SUBSTR", a, 2, 0)));
  });
  registerFunction("TRIM", 1, 1, [](Args a) { return Value(platform::trim(text("TRIM", a, 0))); });
  registerFunction("RTRIM", 1, 1, [](Args a) { return Value(platform::rtrim(text("RTRIM", a, 0))); });
  registerFunction("LTRIM", 1, 1, [](Args a) { return Value(platform::ltrim(text("LTRIM", a, 0))); });
  registerFunction("ALLTRIM", 1, 1, [](Args a) { return Value(platform::alltrim(text("ALLTRIM", a, 0))); });
  registerFunction("SPACE", 1, 1, [](Args a) {
    long long n = optInt("SPACE", a, 0, 0);
    checkBuilt(static_cast<double>(n), "SPACE");
    return Value(platform::space(n));
  });
  registerFunction("REPLICATE", 2, 2, [](Args a) {
    const std::string& s = text("REPLICATE", a, 0);
    long long n = optInt("REPLICATE", a, 1, 0);
    // Checked before anything is built: REPLICATE("ab", 9000000) would need 18000000 bytes and
    // raises the overflow error.
    checkBuilt(static_cast<double>(n) * static_cast<double>(s.size()), "REPLICATE");
    return Value(platform::replicate(s, n));
  });
  // The value is handed on whole, with no type check here, since descend takes a Value rather than
  // a text.
  registerFunction("DESCEND", 1, 1, [](Args a) { return platform::descend(a[0]); });
}

}  // namespace vorel::platform
