// Field decoding: the number and date texts found in files, and reading into
// reused value slots, which must give exactly what FIELDGET gives.

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dbf_fixture.hpp"
#include "platform/dbf/dbf_area.hpp"
#include "platform/value/number_field.hpp"

using namespace dbftest;

TEST(FieldDecode, NumberTexts) {
  static const char nulPadded[] = {'1', '2', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* text;
    double want;
  } cases[] = {
      {"       12.50", 12.5},
      {"       -0.30", -0.3},  // scaled once: the same double as the literal
      {"  1234567890", 1234567890},
      {"           7", 7},
      {"            ", 0},
      {"          .5", 0.5},
      {"12          ", 12},  // left-aligned, as some programs write
      {nulPadded, 12},
      {"  -12345.678", -12345.678},
      {"abc         ", 0},
      {"     -      ", 0},
      {"   1.2.3    ", 1.2},  // more than one point: read as far as it goes
  };
  for (const auto& c : cases) {
    Number n = dbf::decodeNumber(c.text, 12, 12, 3);
    EXPECT_EQ(n.value, c.want) << '"' << c.text << '"';
    EXPECT_EQ(n.width, 12);
    EXPECT_EQ(n.decimals, 3);
  }
  // Past the 18 digits one integer holds: the general parser.
  const char* big = "12345678901234567890";
  EXPECT_DOUBLE_EQ(dbf::decodeNumber(big, 20, 20, 0).value, 12345678901234567890.0);
  const char* longFraction = "0.1234567890123456789";
  EXPECT_DOUBLE_EQ(dbf::decodeNumber(longFraction, 21, 21, 19).value, 0.1234567890123456789);
}

// The reading of the usual texts takes eight bytes at a time; it must give
// the very double (sign of zero included) the byte-by-byte reading gives,
// for every width and decimals, and hand everything else to that reading.
TEST(FieldDecode, NumberTextsOfEveryShapeGiveTheExactDouble) {
  struct Case {
    std::string text;
    int decimals;
    double want;
  } cases[] = {
      {"    12345.67", 2, 12345.67},
      {"   -12345.67", 2, -12345.67},
      {"-12345678.90", 2, -12345678.9},
      {"       12346", 0, 12346},
      {"      -12346", 0, -12346},
      {"      -0.30", 2, -0.3},
      {"         .50", 2, 0.5},
      {"        -.50", 2, -0.5},
      {"      0.0000001", 7, 1e-7},  // the point in the second word's first byte
      {"-1.2345678", 7, -1.2345678},
      {"1234567890123456", 0, 1234567890123456},
      {"123456789012.3456", 4, 123456789012.3456},  // 17 bytes
      {"9999999999999999", 0, 9999999999999999.0},
      {"000000012.50", 2, 12.5},
      {"           -", 0, -0.0},
      {"        -.00", 2, -0.0},
      {"            ", 2, 0},
      {"            ", 0, 0},
      {"************", 2, 0},  // what a too-wide value leaves behind
      {"        *.**", 2, 0},
      {"    1234.567", 2, 1234.567},  // the point not where the decimals put it
      {"     1234567", 2, 1234567},
      {"    12345.6 ", 2, 12345.6},  // a trailing blank
      {"12345.67    ", 2, 12345.67},
      {"  - 1234.56", 2, 0},
      {"  12-34.56  ", 2, 12},
      {"   +12.50", 2, 0},
      {"   1 2.50", 2, 1},
      {"--12345.67", 2, 0},
      {" 1e5.00", 2, 100000},
      {"  -12.5", 1, -12.5},  // eight bytes or fewer: byte by byte
      {"5", 0, 5},
      {std::string("12345.67\0\0\0", 11), 2, 12345.67},
      {std::string("   12345.6\xB7", 11), 2, 12345.6},
  };
  for (const auto& c : cases) {
    const Number n = dbf::decodeNumber(c.text.data(), c.text.size(), static_cast<int>(c.text.size()), c.decimals);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(n.value), std::bit_cast<std::uint64_t>(c.want))
        << '"' << c.text << "\" decimals " << c.decimals << ": " << n.value;
    EXPECT_EQ(n.width, static_cast<int>(c.text.size()));
    EXPECT_EQ(n.decimals, c.decimals);
  }
}

// Every text as the number fields write it, of every width and decimals:
// with at most 15 digits the value is the correctly rounded one, which is
// what the general parser gives.
TEST(FieldDecode, WrittenNumbersReadBackAsTheGeneralParserReadsThem) {
  std::mt19937_64 rnd(7);
  for (int i = 0; i < 200000; ++i) {
    const int width = 1 + static_cast<int>(rnd() % 18);
    const int decimals = static_cast<int>(rnd() % 9);
    const long long digits = static_cast<long long>(rnd() % 1000000000000000ULL) - 500000000000000LL;
    const double v =
        static_cast<double>(digits % static_cast<long long>(std::pow(10.0, 1 + rnd() % 15))) / std::pow(10.0, decimals);
    char text[64];
    if (!fieldHolds(numberFieldText(Number{v}, static_cast<std::size_t>(width), decimals, text))) continue;
    double want = 0;
    const char* start = text;
    while (*start == ' ') ++start;
    std::from_chars(start, text + width, want);
    const Number n = dbf::decodeNumber(text, static_cast<std::size_t>(width), width, decimals);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(n.value), std::bit_cast<std::uint64_t>(want))
        << '"' << std::string(text, static_cast<std::size_t>(width)) << "\" decimals " << decimals;
  }
}

TEST(FieldDecode, DateTextsAndTheirWriting) {
  struct Case {
    const char* text;
    Date want;
  } cases[] = {
      {"20200131", ymd(2020, 1, 31)},
      {"00010101", ymd(1, 1, 1)},
      {"99991231", ymd(9999, 12, 31)},
      {"20000229", ymd(2000, 2, 29)},
      {"19000229", Date{}},
      {"20200132", Date{}},
      {"20201301", Date{}},
      {"00000000", Date{}},
      {"        ", Date{}},
      {"2020013 ", Date{}},
      {" 2020013", Date{}},
      {"2020-1-1", Date{}},
      {"2020\xB0"
       "101",
       Date{}},
      {"20200:01", Date{}},
      {"/0200101", Date{}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dbf::decodeDate(c.text), c.want) << c.text;
    char out[8];
    dbf::encodeDate(c.want, out);
    EXPECT_EQ(std::string(out, 8), c.want.empty() ? std::string(8, ' ') : std::string(c.text)) << c.text;
  }
}

TEST_F(DbfTest, ReadingIntoReusedSlotsGivesWhatFieldGetGives) {
  const std::string file = path("slots.dbf");
  dbCreate(file, Value::array({row("SHORT", "C", 4, 0), row("LONG", "C", 40, 0), row("PRICE", "N", 10, 2),
                               row("WHEN", "D", 8, 0), row("OK", "L", 1, 0), row("NOTE", "M", 10, 0)}));
  ASSERT_TRUE(dbUseArea(true, "", file, "t"));
  const std::string memo(900, 'm');  // spans two memo blocks
  struct Rec {
    const char* shortText;
    std::string longText;
    double price;
    Date when;
    bool ok;
    std::string note;
  } recs[] = {
      {"ab", std::string(40, 'x'), 12.5, ymd(2021, 3, 4), true, memo},
      {"cd", "short", -0.25, Date{}, false, ""},
      {"", std::string(39, 'y'), 0, ymd(1999, 12, 31), true, "one line"},
  };
  for (const auto& r : recs) {
    dbAppend();
    FieldPut(1, Value(r.shortText));
    FieldPut(2, Value(r.longText));
    FieldPut(3, Value(r.price));
    FieldPut(4, Value(r.when));
    FieldPut(5, Value(r.ok));
    if (!r.note.empty()) FieldPut(6, Value(r.note));
  }
  dbCommit();

  auto* area = dynamic_cast<dbf::DbfArea*>(currentArea());
  ASSERT_NE(area, nullptr);
  // Slots of the wrong kind to begin with: each must turn into the field's.
  std::vector<Value> row = {Value(1.5), Value(true), Value("text"), Value(7), Value(Date{}), Value(3)};
  std::vector<Value> single(6, Value(Date{2459000}));
  const char* longStorage = nullptr;
  for (dbGoTop(); !Eof(); dbSkip()) {
    area->getValues(row);
    ASSERT_EQ(row.size(), 6u);
    for (std::size_t i = 1; i <= 6; ++i) {
      const Value want = FieldGet(i);
      area->getValueInto(i, single[i - 1]);
      EXPECT_TRUE(row[i - 1] == want) << "record " << RecNo() << " field " << i;
      EXPECT_TRUE(single[i - 1] == want) << "record " << RecNo() << " field " << i;
      EXPECT_EQ(row[i - 1].type(), want.type());
    }
    // A text slot keeps its storage from record to record.
    if (longStorage) {
      EXPECT_EQ(row[1].asText().data(), longStorage);
    }
    longStorage = row[1].asText().data();
  }
  EXPECT_EQ(row[5].asText(), "one line");
  // Through the engine, as FIELDGET answers a field that is not there: NIL.
  Value slot("kept");
  FieldGetInto(7, slot);
  EXPECT_TRUE(slot.isNil());
  dbGoTop();
  FieldGetInto(2, slot);
  EXPECT_EQ(slot.asText(), std::string(40, 'x'));
  EXPECT_THROW(area->getValueInto(7, row[0]), Error);
  EXPECT_THROW(area->getValueInto(0, row[0]), Error);
}
