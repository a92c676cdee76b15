/*
 * Checks dates kept as day numbers and timestamps kept as a day number plus milliseconds, through
 * their calendar, text and parsing functions. An empty date is the common answer to bad input:
 * constructors and readers return it, and arithmetic and formatting pass it on as empty or blank.
 * The plain time readers return -1 instead. Format, century and epoch are given as arguments or,
 * for the one-argument dtoc, taken from the global settings, which are reset around their use.
 */
#include "platform/value/date.hpp"

#include <gtest/gtest.h>

#include "platform/settings/settings.hpp"

using namespace vorel::platform;

TEST(Date, CalendarRoundTripAndInvalidDates) {
  EXPECT_EQ(makeDate(2000, 1, 1).julian, 2451545);
  EXPECT_EQ(makeDate(1, 1, 1).julian, 1721426);
  // The last day of each month is where a wrong month length or leap rule shows: 1900 has no 29
  // February, 2000 has one. Years 1 and 9999 are the ends of the accepted range.
  for (int y : {1, 1582, 1900, 1999, 2000, 2024, 9999})
    for (int m = 1; m <= 12; ++m) {
      Date d = makeDate(y, m, daysInMonth(y, m));
      CivilDate c = civil(d);
      EXPECT_EQ(c.year, y);
      EXPECT_EQ(c.month, m);
      EXPECT_EQ(c.day, daysInMonth(y, m));
    }
  EXPECT_TRUE(makeDate(2023, 2, 29).empty());
  EXPECT_FALSE(makeDate(2024, 2, 29).empty());
  EXPECT_TRUE(makeDate(1900, 2, 29).empty());
  EXPECT_TRUE(makeDate(2024, 13, 1).empty());
  EXPECT_TRUE(makeDate(0, 1, 1).empty());
  EXPECT_TRUE(makeDate(10000, 1, 1).empty());
  EXPECT_EQ(civil(Date{}).year, 0);
  EXPECT_EQ(civil(Date{-5}).year, 0);  // out-of-range day numbers act as empty
}

TEST(Date, DayNamesAndArithmetic) {
  Date d = makeDate(2024, 2, 28);
  EXPECT_EQ(cdow(d), "Wednesday");
  // Days count from Sunday as 1, so Wednesday is 4; 0 is left for the empty date.
  EXPECT_EQ(dow(d), 4);
  EXPECT_EQ(cmonth(d), "February");
  // 2024 is a leap year, so two days after 28 February is 1 March.
  EXPECT_EQ(dtos(addDays(d, 2)), "20240301");
  // The result is the first date minus the second, positive when the first is later.
  EXPECT_EQ(daysBetween(makeDate(2025, 1, 1), makeDate(2024, 1, 1)), 366);
  EXPECT_EQ(cdow(Date{}), "");
  EXPECT_EQ(cmonth(Date{}), "");
  EXPECT_EQ(dow(Date{}), 0);
  EXPECT_TRUE(addDays(Date{}, 3).empty());
  EXPECT_EQ(year(Date{}), 0);
}

TEST(Date, DtosStod) {
  EXPECT_EQ(dtos(makeDate(2024, 1, 5)), "20240105");
  // Eight blanks, so the text keeps its width even without a date.
  EXPECT_EQ(dtos(Date{}), "        ");
  EXPECT_EQ(stod("20240105"), makeDate(2024, 1, 5));
  // Only eight digits that name a real day are read; 20240230 has the right shape but no such day
  // exists.
  for (const char* bad : {"", "        ", "2024010", "202401050", "20240230", "2024-1-5", "abcdefgh", "00000000"})
    EXPECT_TRUE(stod(bad).empty()) << bad;
}

TEST(Date, DtocUnderTheFormat) {
  Date d = makeDate(2029, 3, 7);
  EXPECT_EQ(dtoc(d, "dd/mm/yyyy"), "07/03/2029");
  EXPECT_EQ(dtoc(d, "dd/mm/yy"), "07/03/29");
  EXPECT_EQ(dtoc(d, "yyyy-mm-dd"), "2029-03-07");
  EXPECT_EQ(dtoc(d, "MM/DD/YYYY"), "03/07/2029");
  // Separators stay and digits turn to blanks, so the width matches that of a filled date.
  EXPECT_EQ(dtoc(Date{}, "dd/mm/yyyy"), "  /  /    ");
  resetSettings();
  setSetting(Set::DateFormat, "dd/mm/yy");
  setSetting(Set::Century, true);
  // The Century setting decides the year's width here: the format says yy, yet four digits are
  // printed.
  EXPECT_EQ(dtoc(d), "07/03/2029");
  setSetting(Set::Century, false);
  EXPECT_EQ(dtoc(d), "07/03/29");
  resetSettings();
}

TEST(Date, CtodWithTheEpoch) {
  // The dtos member is the expected result in that form; eight blanks stand for an empty date.
  struct Case {
    const char* text;
    const char* format;
    int epoch;
    const char* dtos;
  } cases[] = {
      {"01/02/29", "dd/mm/yyyy", 1930, "20290201"},   {"01/02/30", "dd/mm/yyyy", 1930, "19300201"},
      {"01/02/29", "dd/mm/yy", 1930, "20290201"},     {"01/02/30", "dd/mm/yy", 1930, "19300201"},
      {"31/12/99", "dd/mm/yy", 1930, "19991231"},     {"01/01/00", "dd/mm/yy", 1930, "20000101"},
      {"01/02/29", "dd/mm/yy", 1900, "19290201"},     {"15/01/2024", "dd/mm/yyyy", 1930, "20240115"},
      {"1/2/2024", "dd/mm/yyyy", 1930, "20240201"},   {"02/01/2024", "mm/dd/yyyy", 1930, "20240201"},
      {"2024-02-01", "yyyy-mm-dd", 1930, "20240201"}, {"20240201", "yyyymmdd", 1930, "20240201"},
      {"  /  /    ", "dd/mm/yyyy", 1930, "        "}, {"", "dd/mm/yyyy", 1930, "        "},
      {"31/02/2024", "dd/mm/yyyy", 1930, "        "}, {"00/01/2024", "dd/mm/yyyy", 1930, "        "},
      {"15/01", "dd/mm/yyyy", 1930, "        "},      {"ab/cd/efgh", "dd/mm/yyyy", 1930, "        "},
      {"15/01/2024", "xx", 1930, "        "},
  };
  for (const auto& c : cases) EXPECT_EQ(dtos(ctod(c.text, c.format, c.epoch)), c.dtos) << c.text << " " << c.format;
  // A two-digit year falls in the hundred years that start at the epoch. With 1930, year 29 would
  // be 1929, before the epoch, so it becomes 2029, while 30 stays 1930. Full years are left alone.
  EXPECT_EQ(applyEpoch(29, 1930), 2029);
  EXPECT_EQ(applyEpoch(30, 1930), 1930);
  EXPECT_EQ(applyEpoch(2029, 1930), 2029);
}

TEST(Date, ClockIsSane) {
  EXPECT_FALSE(today().empty());
  std::string t = timeText();
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[2], ':');
  EXPECT_EQ(t[5], ':');
  double s = secondsSinceMidnight();
  EXPECT_GE(s, 0);
  EXPECT_LT(s, 86400);
  EXPECT_FALSE(now().empty());
}

TEST(Timestamp, Texts) {
  // 10:11:12.500 in milliseconds since midnight: 36672 seconds * 1000 + 500 = 36672500.
  Timestamp t{makeDate(2024, 1, 2).julian, ((10 * 60 + 11) * 60 + 12) * 1000 + 500};
  EXPECT_EQ(timestampText(t, "yyyy-mm-dd"), "2024-01-02 10:11:12.500");
  EXPECT_EQ(timestampShortText(t, "yyyy-mm-dd"), "2024-01-02 10:11:12.5");
  // With no day number only the time is written, and a zero fraction is dropped: 3600000
  // milliseconds is one hour.
  EXPECT_EQ(timestampShortText(Timestamp{0, 3600000}, "yyyy-mm-dd"), "01:00:00");
  EXPECT_EQ(timestampIsoText(t), "2024-01-02 10:11:12");
  EXPECT_EQ(timestampIsoText(t, true), "2024-01-02 10:11:12.500");
  EXPECT_EQ(timestampText(Timestamp{}, "dd/mm/yyyy"), "  /  /       :  :  .   ");
  EXPECT_EQ(ttos(t), "20240102101112500");
  // The half second is cut off, as this text stops at whole seconds.
  EXPECT_EQ(timeOfDayText(t.millis), "10:11:12");
  EXPECT_EQ(timeOfDayText(-5), "00:00:00");  // out-of-range times are clamped, never garbage
}

TEST(Timestamp, Readers) {
  Timestamp t{makeDate(2024, 1, 2).julian, ((10 * 60 + 11) * 60 + 12) * 1000 + 500};
  EXPECT_EQ(parseIsoTimestamp("2024-01-02 10:11:12.5"), t);
  // A T may replace the blank, and the +00 offset leaves the time unchanged.
  EXPECT_EQ(parseIsoTimestamp("2024-01-02T10:11:12.500+00"), t);
  EXPECT_EQ(parseIsoTimestamp("2024-01-02"), (Timestamp{t.julian, 0}));
  EXPECT_EQ(parseIsoTimestamp("2024-01-02 10:11"), (Timestamp{t.julian, (10 * 60 + 11) * 60000}));
  // Without millisecond digits the fraction is zero, hence 500 less than t.
  EXPECT_EQ(stot("20240102 101112"), (Timestamp{t.julian, t.millis - 500}));
  EXPECT_EQ(stot("20240102101112500"), t);
  EXPECT_EQ(stot("19600101 000000"), (Timestamp{makeDate(1960, 1, 1).julian, 0}));
  EXPECT_EQ(parseCompactTime("101112.5"), t.millis);
  EXPECT_EQ(parseCompactTime("1011"), (10 * 60 + 11) * 60000);
  EXPECT_EQ(parseTimeText("10:11:12.5"), t.millis);
  // The whole text has to fit: one stray character or an out-of-range part empties the result, not
  // just the time.
  for (const char* bad : {"", "2024-13-02 10:11:12", "2024-01-02 25:00:00", "2024-01-02 10:61", "2024/01/02",
                          "2024-01-02X10:11", "2024-01-02 10:11:1x"})
    EXPECT_TRUE(parseIsoTimestamp(bad).empty()) << bad;
  for (const char* bad : {"", "2024", "20240102 1011", "20241302 101112", "20240102 106112", "20240102 1011121234"})
    EXPECT_TRUE(stot(bad).empty()) << bad;
  // Failure is -1 because 0 is a valid answer, midnight.
  for (const char* bad : {"", "1", "2460", "ab1112", "101160", "1011:2", "10:11:1"}) {
    EXPECT_EQ(parseCompactTime(bad), -1) << bad;
  }
  for (const char* bad : {"", "10", "10-11", "10:11:", "24:00", "10:11:12x"}) EXPECT_EQ(parseTimeText(bad), -1) << bad;
}
