// The fast readings of number and date fields against slow references that
// are plainly right.

#include <bit>
#include <charconv>
#include <random>
#include <string_view>

#include "dbf_fixture.hpp"

using namespace dbftest;

namespace {

// What a number field's text means, read the slow way: blanks (and NULs at
// the end) around it; a plain [-]digits[.digits] text, even one without
// digits ("-", "."), is its correctly rounded value (a zero keeps its sign);
// anything else is read as far as it is a number, 0 when it is none.
double referenceNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  std::size_t i = text.starts_with('-') ? 1 : 0;
  const bool neg = i == 1;
  bool digits = false, plain = true, point = false;
  for (; i < text.size() && plain; ++i) {
    if (text[i] >= '0' && text[i] <= '9')
      digits = true;
    else if (text[i] == '.' && !point)
      point = true;
    else
      plain = false;
  }
  if (plain && !digits) return neg ? -0.0 : 0.0;
  double v = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), v).ec != std::errc()) return 0;
  return v;
}

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

void expectNumber(const std::string& text, int decimals) {
  const Number n = dbf::decodeNumber(text.data(), text.size(), static_cast<int>(text.size()), decimals);
  ASSERT_EQ(bits(n.value), bits(referenceNumber(text)))
      << '"' << text << "\" decimals " << decimals << ": " << n.value << " want " << referenceNumber(text);
}

std::string digitsOf(std::uint64_t v, int decimals, bool neg, std::size_t width) {
  std::string s = std::to_string(v);
  if (decimals > 0) {
    if (s.size() <= static_cast<std::size_t>(decimals))
      s.insert(0, static_cast<std::size_t>(decimals) + 1 - s.size(), '0');
    s.insert(s.size() - static_cast<std::size_t>(decimals), ".");
  }
  if (neg) s.insert(0, "-");
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

}  // namespace

TEST(FieldReading, NumbersAtTheEdgesOfExactScaling) {
  const struct {
    const char* text;
    int decimals;
  } cases[] = {
      // 2^53 - 1, 2^53 and 2^53 + 1 as digits: from 2^53 on the digits are
      // not all a double and one division would round twice.
      {"9007199254740991", 0},
      {"9007199254740992", 0},
      {"9007199254740993", 0},
      {"900719925474.0993", 4},
      {"90071992547.40993", 5},
      {"-9007199254.740993", 6},
      {"0.9007199254740993", 16},
      {"1.2345678901234567", 16},
      {"  12345678901234.56", 2},
      {"99999999.99999999", 8},
      {"999999999999999.9", 1},
      {"123456789.1234567", 7},
      {"       0.0000001", 7},
      {"  -0.0000000", 7},
      {"-", 0},
      {".", 0},
      {"-.", 0},
      {"0.1", 1},
      {"0.3", 1},
      {"  2.675", 3},
      {"1.005", 3},
      {"   5e-324", 0},
      {"************", 2},
      {"  1.23e+300", 2},
      {"    12.5\0\0\0", 2},
  };
  for (const auto& c : cases) expectNumber(c.text, c.decimals);
}

// Random texts of every width as the fields write them, then the same texts
// with a byte or two changed to what damaged or foreign files hold.
TEST(FieldReading, RandomNumberTextsReadAsTheReference) {
  std::mt19937_64 rnd(20261215);
  static constexpr char kNoise[] = " -.0123456789*eE+\0\xB7,";
  for (int i = 0; i < 300000; ++i) {
    const std::size_t width = 1 + rnd() % 20;
    const int decimals = static_cast<int>(rnd() % (width > 2 ? std::min<std::size_t>(width - 1, 18) : 1));
    const int length = 1 + static_cast<int>(rnd() % 19);
    std::uint64_t v = rnd();
    for (int k = length; k < 20; ++k) v /= 10;
    std::string text = digitsOf(v, decimals, rnd() % 4 == 0, width);
    if (text.size() > width) text = text.substr(text.size() - width);
    if (rnd() % 8 == 0) {  // left-aligned, as some programs write
      const std::size_t start = text.find_first_not_of(' ');
      if (start != std::string::npos) text = text.substr(start) + std::string(start, ' ');
    }
    for (int changes = static_cast<int>(rnd() % 3); changes > 0 && rnd() % 2 == 0; --changes)
      text[rnd() % text.size()] = kNoise[rnd() % (sizeof kNoise - 1)];
    expectNumber(text, decimals);
  }
}

TEST(FieldReading, DatesAsTheCalendarHasThem) {
  // Every day of every year: what the date field holds is the calendar's day.
  char text[40];  // room for any int the format could write; 8 bytes are read
  for (int y = 1; y <= 9999; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= daysInMonth(y, m); ++d) {
        std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
        ASSERT_EQ(dbf::decodeDate(text), makeDate(y, m, d)) << text;
      }
  // Every month and day number two digits can write, in the years where
  // the leap rules differ: the days that do not exist are the empty date.
  for (int y : {0, 1, 4, 100, 200, 400, 1900, 1999, 2000, 2023, 2024, 2100, 9996, 9999})
    for (int m = 0; m <= 99; ++m)
      for (int d = 0; d <= 99; ++d) {
        std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
        ASSERT_EQ(dbf::decodeDate(text), makeDate(y, m, d)) << text;
      }
}
