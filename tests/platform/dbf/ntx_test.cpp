// NTX indexes: the documented byte layout (walked by an independent reader
// written from the layout), seeks, index order after many updates, FOR
// conditions, descending order and scopes.

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "dbf_fixture.hpp"
#include "tests/support/ntx_walker.hpp"

using namespace dbftest;

namespace {

struct NtxTest : DbfTest {
  void makeTable(const std::vector<std::pair<std::string, double>>& rows) {
    dbCreate(path("t.dbf"), Value::array({row("CODE", "C", 4, 0), row("NUM", "N", 6, 2), row("DAY", "D", 8, 0)}));
    ASSERT_TRUE(dbUseArea(true, "", path("t.dbf"), "t"));
    int i = 0;
    for (const auto& [code, num] : rows) {
      dbAppend();
      FieldPut(1, Value(code));
      FieldPut(2, Value(num));
      FieldPut(3, Value(ymd(2020, 1, 1 + (i++ % 28))));
    }
  }
  std::vector<std::string> walkFile(const std::string& file) {
    writeFile(path("walk.py"), vorel::test::kNtxWalker);
    std::string out =
        python("import runpy, sys\nsys.argv=['w','" + file + "']\nrunpy.run_path('" + path("walk.py") + "')\n");
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < out.size()) {
      std::size_t nl = out.find('\n', pos);
      lines.push_back(out.substr(pos, nl - pos));
      pos = nl == std::string::npos ? out.size() : nl + 1;
    }
    return lines;
  }
  std::vector<RecordNo> orderWalk() {
    std::vector<RecordNo> recs;
    for (dbGoTop(); !Eof(); dbSkip()) recs.push_back(RecNo());
    return recs;
  }
};

}  // namespace

TEST_F(NtxTest, LayoutKeysAndPagesAsDocumented) {
  makeTable({{"b", -5}, {"a", 12.5}, {"c", -0.5}, {"a", 0}});
  OrdCreate(path("code.ntx"), "", "CODE");
  OrdCreate(path("num.ntx"), "", "NUM");
  dbCloseAll();
  auto lines = walkFile(path("code.ntx"));
  ASSERT_GE(lines.size(), 5u);
  // Signature 6, item size = key size + 8, 4-byte key: (1022 / 14) - 1 = 72
  // keys per page and 36 as half.
  EXPECT_EQ(lines[0], "header 6 12 4 0 72 36 CODE 0");
  EXPECT_EQ(lines[1], "a   |2");
  EXPECT_EQ(lines[2], "a   |4");
  EXPECT_EQ(lines[3], "b   |1");
  EXPECT_EQ(lines[4], "c   |3");
  // Numeric keys: Str() text with leading zeros; negatives mapped 44 - d.
  lines = walkFile(path("num.ntx"));
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0].substr(0, 16), "header 6 14 6 2 ");
  EXPECT_EQ(lines[1], ",,'.,,|1");  // -5.00 -> "-5.00" -> "005.00" -> mapped
  EXPECT_EQ(lines[2],
            ",,,.',"
            "|3");  // -0.50
  EXPECT_EQ(lines[3], "000.00|4");
  EXPECT_EQ(lines[4], "012.50|2");
}

TEST_F(NtxTest, SeekExactSoftAndLast) {
  makeTable({{"bb", 1}, {"ab", 2}, {"bb", 3}, {"cd", 4}, {"ba", 5}});
  OrdCreate(path("code.ntx"), "", "CODE");
  struct Case {
    const char* key;
    bool soft, last, found;
    RecordNo rec;  // 0: EOF
  } cases[] = {
      {"bb", false, false, true, 1}, {"bb", false, true, true, 3},   {"b", false, false, true, 5},
      {"b", false, true, true, 3},   {"bc", false, false, false, 0}, {"bc", true, false, false, 4},
      {"zz", true, false, false, 0}, {"", false, false, true, 2},    {"a", true, true, true, 2},
      {"aa", true, true, false, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dbSeek(Value(c.key), Value(c.soft), c.last), c.found) << c.key << c.soft << c.last;
    EXPECT_EQ(Eof() ? 0 : RecNo(), c.rec) << c.key << c.soft << c.last;
  }
  dbSeek(Value("bb"));
  dbSkip();
  EXPECT_EQ(RecNo(), 3);
  dbSkip(-2);
  EXPECT_EQ(RecNo(), 5);
  EXPECT_THROW(dbSeek(Value(5)), Error);  // a number against a text key
}

// Run with a 4-byte key (72 keys per page) and a 100-byte key (8 per page,
// so the tree is deep and deletions empty pages that must be merged).
class NtxUpdates : public NtxTest, public ::testing::WithParamInterface<int> {};

TEST_P(NtxUpdates, IndexOrderFollowsAppendsChangesAndReopens) {
  std::string keyExpr = "CODE";
  for (int i = 1; i < GetParam(); ++i) keyExpr += "+CODE";
  std::mt19937 rnd(7);
  std::vector<std::pair<std::string, double>> rows;
  for (int i = 0; i < 300; ++i)
    rows.push_back({std::string(1, static_cast<char>('a' + rnd() % 26)) + std::to_string(rnd() % 10), 0});
  makeTable(rows);
  OrdCreate(path("code.ntx"), "", keyExpr);
  std::multiset<std::pair<std::string, RecordNo>> model;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string k = rows[i].first;
    k.resize(4, ' ');
    model.insert({k, static_cast<RecordNo>(i + 1)});
  }
  auto expected = [&] {
    std::vector<RecordNo> r;
    for (auto& [k, n] : model) r.push_back(n);
    return r;
  };
  // Key changes (many of them empty pages out and merge them), appends.
  for (int step = 0; step < 1500; ++step) {
    if (step % 3 == 0) {
      dbAppend();
      std::string k = std::to_string(rnd() % 1000);
      FieldPut(1, Value(k));
      k.resize(4, ' ');
      model.insert({k, RecNo()});
    } else {
      RecordNo n = 1 + static_cast<RecordNo>(rnd() % RecCount());
      dbGoto(n);
      std::string old = FieldGet(1).asText();
      std::string k = step % 7 == 0 ? std::string("zzzz") : std::string(1, static_cast<char>('a' + rnd() % 3));
      FieldPut(1, Value(k));
      dbCommit();
      model.erase(model.find({old, n}));
      k.resize(4, ' ');
      model.insert({k, n});
    }
  }
  EXPECT_EQ(orderWalk(), expected());
  // Backward walk is the same in reverse.
  std::vector<RecordNo> back;
  for (dbGoBottom(); !Bof(); dbSkip(-1)) back.push_back(RecNo());
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back, expected());
  EXPECT_EQ(OrdKeyCount(), static_cast<RecordNo>(model.size()));
  dbCloseAll();
  // The file as another reader walks it, and as a reopen reads it.
  auto lines = walkFile(path("code.ntx"));
  std::vector<RecordNo> walked;
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (!lines[i].empty()) walked.push_back(std::stoll(lines[i].substr(lines[i].find('|') + 1)));
  EXPECT_EQ(walked, expected());
  ASSERT_TRUE(dbUseArea(true, "", path("t.dbf")));
  ASSERT_TRUE(OrdListAdd(path("CODE")));
  EXPECT_EQ(OrdKey(), keyExpr);
  EXPECT_EQ(orderWalk(), expected());
}

INSTANTIATE_TEST_SUITE_P(KeySizes, NtxUpdates, ::testing::Values(1, 25));

TEST_F(NtxTest, ConditionDescendingAndScopes) {
  makeTable({{"a", 1}, {"b", -2}, {"c", 3}, {"d", 4}, {"e", -5}});
  OrderCondition cond;
  cond.forText = "NUM > 0";
  cond.descending = true;
  OrdCondSet(cond);
  OrdCreate(path("pos.ntx"), "", "CODE");
  EXPECT_EQ(OrdFor(), "NUM > 0");
  EXPECT_TRUE(OrdDescend());
  EXPECT_EQ(orderWalk(), (std::vector<RecordNo>{4, 3, 1}));
  // A record whose condition becomes true enters the index.
  dbGoto(2);
  FieldPut(2, Value(9.0));
  dbCommit();
  EXPECT_EQ(orderWalk(), (std::vector<RecordNo>{4, 3, 2, 1}));
  // Scopes bound the walk in the order's direction.
  OrdScope(0, Value("c"));
  OrdScope(1, Value("b"));
  EXPECT_EQ(orderWalk(), (std::vector<RecordNo>{3, 2}));
  dbGoBottom();
  EXPECT_EQ(RecNo(), 2);
  OrdScope(0, Value(), true);
  OrdScope(1, Value(), true);
  EXPECT_EQ(orderWalk().size(), 4u);
  // Natural order again.
  OrdSetFocus(Value(0));
  EXPECT_EQ(orderWalk(), (std::vector<RecordNo>{1, 2, 3, 4, 5}));
  EXPECT_EQ(OrdSetFocus(Value("pos")), "");
  EXPECT_EQ(OrdNumber(), 1);
}

TEST_F(NtxTest, NumericAndDateKeysSortAsValues) {
  makeTable({{"a", 3.5}, {"b", -10}, {"c", 0}, {"d", -2.25}, {"e", 99}});
  OrdCreate(path("n.ntx"), "", "NUM");
  EXPECT_EQ(orderWalk(), (std::vector<RecordNo>{2, 4, 3, 1, 5}));
  EXPECT_TRUE(dbSeek(Value(-2.25)));
  EXPECT_EQ(RecNo(), 4);
  OrdCreate(path("d.ntx"), "", "DAY");
  dbGoto(1);
  FieldPut(3, Value(Date{}));
  dbCommit();
  EXPECT_EQ(orderWalk(), (std::vector<RecordNo>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(dbSeek(Value(ymd(2020, 1, 4))));
  EXPECT_EQ(RecNo(), 4);
}

// A record appended and never written goes to the file, with its key, when
// its area closes: the key names a field, which the close must still find
// through the area table, whichever area is current at the time.
TEST_F(NtxTest, CloseWritesAPendingAppendAndItsKey) {
  struct Case {
    const char* name;
    std::function<void()> close;
  };
  const Case cases[] = {
      {"the current area", [] { dbCloseArea(); }},
      {"all areas, another current",
       [] {
         dbSelectArea(2);
         dbCloseAll();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeTable({{"b", 1}, {"a", 2}});
    OrdCreate(path("code.ntx"), "", "CODE");
    dbAppend();
    FieldPut(1, Value("c"));
    FieldPut(2, Value(3.0));
    c.close();
    EXPECT_EQ(walkFile(path("code.ntx")),
              (std::vector<std::string>{"header 6 12 4 0 72 36 CODE 0", "a   |2", "b   |1", "c   |3"}));
    const std::string out = python(R"(
import dbfread
print([(r['CODE'], r['NUM']) for r in dbfread.DBF(')" +
                                   path("t.dbf") + R"(')])
)");
    EXPECT_EQ(out, "[('b', 1.0), ('a', 2.0), ('c', 3.0)]\n");
  }
}
