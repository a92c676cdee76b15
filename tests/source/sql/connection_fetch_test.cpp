/*
 * Checks how a connection reads a statement's rows, against a scripted fake driver: Exec into an
 * array or a text, and Execute followed by single fetches. A test puts a script in journal(),
 * sends a statement and compares what reached the caller with the scripted rows. With the result
 * left open the order is Execute, IniFields, a fetch, and only then FieldGet or Getline, which
 * read the row the last fetch stopped on. The fake's counters show whether a result was freed and
 * how often a row was converted.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "fake_driver.hpp"
#include "platform/error/error.hpp"
#include "source/sql/connection.hpp"

namespace vorel::sql::test {
namespace {

class FetchTest : public SqlTest {
 protected:
  static ColumnDescription column(const char* name, const char* type, int length) {
    ColumnDescription c;
    c.name = name;
    c.type = type;
    c.length = length;
    return c;
  }
  // A SELECT answered with n rows of two columns: the row number and its square.
  static void rows(int n) {
    // The lambda holds its own copy of n, since it runs later, when the statement is sent. For
    // another command it returns the empty Answer; otherwise row 12 is {12, 144}.
    journal().script = [n](const std::string& cmd) {
      Answer a;
      if (cmd.rfind("SELECT", 0) != 0) return a;
      a.fields = {column("N", "N", 5), column("SQ", "N", 8)};
      for (int i = 1; i <= n; ++i) a.rows.push_back({Value(i), Value(i * i)});
      return a;
    };
  }
};

TEST_F(FetchTest, ArrayModeFitsTheArrayToTheRows) {
  FakeConnection& c = connect();
  const int frees = c.frees;
  rows(12);
  Value empty = Value::array();
  EXPECT_EQ(c.Exec("SELECT n", true, true, &empty), 0);
  ASSERT_EQ(empty.len(), 12u);
  EXPECT_EQ(empty.at(12).at(2), Value(144));
  EXPECT_EQ(c.nRetCode, 100);

  Value twenty = Value::array(20);
  c.Exec("SELECT n", true, true, &twenty);
  EXPECT_EQ(twenty.len(), 12u);

  Value notArray = Value("x");
  c.Exec("SELECT n", true, true, &notArray);
  EXPECT_EQ(notArray.len(), 12u);

  rows(1200);  // grows through 10, 50, 100, 500, 1000, 1500
  Value big = Value::array();
  c.Exec("SELECT n", true, true, &big);
  ASSERT_EQ(big.len(), 1200u);
  EXPECT_EQ(big.at(1200).at(1), Value(1200));
  EXPECT_EQ(c.frees - frees, 4);  // Exec leaves no result open
}

TEST_F(FetchTest, ArrayModeStopsAfterTheRowPastTheLimit) {
  FakeConnection& c = connect();
  rows(12);
  Value a = Value::array();
  ExecOptions o;
  o.lFetch = true;
  o.aArray = &a;
  o.nMaxRecords = 5;
  c.Exec("SELECT n", o);
  // The row that passes the limit is still stored: with a limit of 5 the array holds 6 of the 12
  // rows.
  EXPECT_EQ(a.len(), 6u);
}

TEST_F(FetchTest, NoRowsAreReadWithoutAResultSet) {
  FakeConnection& c = connect();
  journal().script = [](const std::string&) {
    // The script offers a row even for the INSERT, so an Exec that fetched regardless would cut
    // the array from 3 elements to 1 and move row off -1.
    Answer a;
    a.fields = {column("N", "N", 5)};
    a.rows = {{Value(1)}};
    return a;
  };
  Value a = Value::array(3);
  c.Exec("INSERT INTO t VALUES (1)", true, true, &a);
  EXPECT_EQ(a.len(), 3u);
  EXPECT_EQ(c.row, -1);
}

TEST_F(FetchTest, TextModeWritesOneLineMoreThanTheLimit) {
  FakeConnection& c = connect();
  rows(150);
  c.Exec("SELECT n", true, true);
  std::vector<std::string> lines;
  std::size_t start = 0, pos;
  while ((pos = c.cResult.find("\r\n", start)) != std::string::npos) {
    lines.push_back(c.cResult.substr(start, pos - start));
    start = pos + 2;
  }
  ASSERT_EQ(lines.size(), 1u + 101u);
  EXPECT_EQ(lines[0], "N---- SQ------ ");
  EXPECT_EQ(lines[1], "    1        1 ");  // numbers in their column's width
  EXPECT_EQ(lines[101], "  101    10201 ");
}

TEST_F(FetchTest, TextModeWrapsMemos) {
  FakeConnection& c = connect();
  journal().script = [](const std::string&) {
    Answer a;
    a.fields = {column("ID", "C", 2), column("NOTE", "M", 10)};
    a.rows = {{Value("a"), Value(std::string(70, 'x') + " " + std::string(20, 'y'))}};
    return a;
  };
  c.Exec("SELECT id", true, true);
  // Without lShowTxtMemo the memo column is 30 wide, NOTE and 26 dashes, and the text is cut there
  // with no second line.
  EXPECT_EQ(c.cResult,
            "ID " + std::string("NOTE") + std::string(26, '-') + " \r\n" + "a  " + std::string(30, 'x') + " \r\n");
  c.opts.lShowTxtMemo = true;
  c.Exec("SELECT id", true, true);
  // Now the memo column is 79 wide (4 + 75). The 70 x fit, but the word of 20 y would end at 91,
  // so it moves to a second line; the blank between them is dropped and the ID column stays blank
  // there.
  std::string expected = "ID NOTE" + std::string(75, '-') + " \r\n" + "a  " + std::string(70, 'x') +
                         std::string(9, ' ') + " \r\n" + "   " + std::string(20, 'y') + std::string(59, ' ') + " \r\n";
  EXPECT_EQ(c.cResult, expected);
}

TEST_F(FetchTest, ExecuteLeavesTheResultOpenForFetch) {
  FakeConnection& c = connect();
  const int frees = c.frees;
  rows(2);
  EXPECT_EQ(c.Execute("SELECT n"), 0);
  c.IniFields(IniFieldsArgs{});
  platform::ArrayRef line = std::make_shared<platform::ArrayData>();
  EXPECT_EQ(c.Fetch(&line), 0);
  ASSERT_EQ(line->size(), 2u);
  EXPECT_EQ((*line)[1], Value(1));
  EXPECT_EQ(c.Fetch(&line), 0);
  EXPECT_EQ((*line)[1], Value(4));
  // Getline reads the current row again and does not move on: it still gives {2, 4}, and the next
  // Fetch finds the end.
  platform::ArrayRef got = c.Getline(c.aFields, true, nullptr);
  ASSERT_EQ(got->size(), 2u);
  EXPECT_EQ((*got)[0], Value(2));
  EXPECT_EQ(c.Fetch(&line), 100);
  EXPECT_EQ(c.frees, frees);
}

// A driver that converts a whole row at once, as both real drivers do,
// counts its conversions and refuses a fetch without a result.
class RowConvertingFake : public FakeConnection {
 public:
  explicit RowConvertingFake(bool fitExactly) {
    exactFit = fitExactly;
    raisesWithoutResult = true;
  }
};

TEST_F(FetchTest, EachRowIsConvertedOnceAndDroppedByTheNextFetch) {
  RowConvertingFake c(false);
  rows(2);
  ASSERT_EQ(c.Execute("SELECT n"), 0);
  c.IniFields(IniFieldsArgs{});
  ASSERT_EQ(c.FetchRaw(true, c.aFields), 0);
  // Columns count from 1 here. Both values of the first row are 1, so only the second row, {2, 4},
  // can show that a stale row was kept.
  EXPECT_EQ(c.FieldGet(2, c.aFields, true), Value(1));
  EXPECT_EQ(c.FieldGet(1, c.aFields, true), Value(1));
  EXPECT_EQ(c.FieldGet(3, c.aFields, true), Value()) << "outside the row";
  EXPECT_EQ((*c.Getline(c.aFields, true, nullptr))[0], Value(1));
  EXPECT_EQ(c.conversions, 1);
  ASSERT_EQ(c.Fetch(), 0);
  platform::ArrayRef line = c.Getline(c.aFields, true, nullptr);
  EXPECT_EQ((*line)[1], Value(4)) << "the second row, not the first one kept";
  EXPECT_EQ(c.FieldGet(2, c.aFields, true), Value(4));
  EXPECT_EQ(c.conversions, 2);
  EXPECT_EQ(c.FetchRaw(true, c.aFields), 100);
  // With the result open the end is the code 100; once it is freed, the same call must throw.
  c.FreeStatement();
  try {
    c.FetchRaw(true, c.aFields);
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_NE(e.description.find("FakeFetch - Invalid cursor state"), std::string::npos) << e.description;
  }
}

// A caller's line shorter than the columns always grows; a longer one keeps
// its tail unless the driver fits lines exactly. The same holds for the first
// read of a row (converted into the caller's line) and for later reads.
TEST_F(FetchTest, GetlineFitsTheCallersLineByTheDriversRule) {
  struct Case {
    bool exactFit;
    // The result has 2 columns: a line of 4 keeps 4 or is cut to 2, and a line of 1 grows to 2
    // under both rules.
    std::size_t given, want;
  } cases[] = {{false, 4, 4}, {false, 1, 2}, {false, 2, 2}, {true, 4, 2}, {true, 1, 2}};
  for (const Case& k : cases) {
    for (bool firstRead : {true, false}) {
      SCOPED_TRACE(std::string(k.exactFit ? "exact" : "keeps tail") + ", given " + std::to_string(k.given) +
                   (firstRead ? ", first read" : ", later read"));
      RowConvertingFake c(k.exactFit);
      rows(2);
      ASSERT_EQ(c.Execute("SELECT n"), 0);
      c.IniFields(IniFieldsArgs{});
      ASSERT_EQ(c.Fetch(), 0);
      ASSERT_EQ(c.Fetch(), 0);
      // This read converts the row beforehand, so Getline then has to copy a row already
      // converted; the count stays 1 either way.
      if (!firstRead) c.FieldGet(1, c.aFields, true);
      auto line = std::make_shared<platform::ArrayData>(k.given, Value("keep"));
      platform::ArrayRef got = c.Getline(c.aFields, true, line);
      EXPECT_EQ(got, line) << "the caller's array is filled in place";
      ASSERT_EQ(got->size(), k.want);
      EXPECT_EQ((*got)[0], Value(2));
      EXPECT_EQ((*got)[1], Value(4));
      for (std::size_t i = 2; i < got->size(); ++i) EXPECT_EQ((*got)[i], Value("keep"));
      EXPECT_EQ(c.conversions, 1);
    }
  }
}

}  // namespace
}  // namespace vorel::sql::test
