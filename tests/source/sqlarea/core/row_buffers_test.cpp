// The two row buffers: loaded together, reused in place, and the rule that
// picks the columns an UPDATE writes.
#include "source/sqlarea/core/row_buffers.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace vorel::sqlarea {
namespace {

// Describes a column by type letter alone unless a case needs more; with the defaults, neither the
// XML nor the multi-language rule comes into play.
sql::ColumnDescription column(const char* type, int sqlType = sql::sqltype::Unknown, bool multiLang = false) {
  sql::ColumnDescription c;
  c.type = type;
  c.sqlType = sqlType;
  c.multiLang = multiLang;
  return c;
}

TEST(RowBuffers, ALoadedRowIsBothBuffersAndItsSlotsAreReused) {
  RowBuffers b;
  b.load({Value("K0001     "), Value(12.5), Value(1)});
  // Both texts are ten characters long, so the second load fits the storage of the first. The
  // addresses are taken before that load and afterwards only compared, never read through.
  const char* text = b.aLocalBuffer[0].asText().data();
  const char* oldText = b.aOldBuffer[0].asText().data();
  b.load({Value("K0002     "), Value(3.0), Value(2)});
  EXPECT_EQ(b.aLocalBuffer[0].asText(), "K0002     ");
  EXPECT_EQ(b.aOldBuffer[0].asText(), "K0002     ");
  EXPECT_EQ(b.aLocalBuffer[0].asText().data(), text);  // overwritten, not reallocated
  EXPECT_EQ(b.aOldBuffer[0].asText().data(), oldText);
  EXPECT_EQ(b.aOldBuffer[2].asNumber(), 2);
  // A change of the current row does not reach the row as read.
  b.aLocalBuffer[0].textRef()[0] = 'X';
  EXPECT_EQ(b.aOldBuffer[0].asText(), "K0002     ");
}

TEST(RowBuffers, LoadsOnlyTheFirstColumnsAndNeverShrinks) {
  RowBuffers b;
  b.sizeTo(4);
  // Five values against a limit of 4: "extra" is dropped.
  b.load({Value("a"), Value("b"), Value("c"), Value("d"), Value("extra")}, 4);
  EXPECT_EQ(b.aLocalBuffer.size(), 4u);
  // Two blanks replace "a" and "b", while the buffers stay four wide.
  b.loadBlank({Value(""), Value("")});
  EXPECT_EQ(b.aLocalBuffer.size(), 4u);
  EXPECT_EQ(b.aLocalBuffer[1].asText(), "");
  EXPECT_EQ(b.aOldBuffer[0].asText(), "");
}

TEST(RowBuffers, AnArrayValueIsSharedNotCopied) {
  RowBuffers b;
  // One list ends up behind both buffers, so a change made inside it could not be told by
  // comparing them. The memo cases of the next test write such a column even when both sides are
  // equal.
  const Value list = Value::array({Value(1), Value(2)});
  b.load({list});
  EXPECT_TRUE(b.aLocalBuffer[0] == list);
  EXPECT_TRUE(b.aOldBuffer[0] == list);
}

TEST(RowBuffers, UpdateWritesChangedAndUnknownColumnsOnly) {
  const Value list = Value::array({Value(1)});
  struct Case {
    const char* what;
    sql::ColumnDescription col;
    // What goes into the old buffer and the current one; a default Value stands for a column with
    // no value.
    Value before, now;
    // Counted from 1, while updateWrites takes its column index from 0: 1 marks the tested column
    // itself as the record number, 0 marks none.
    int recnoColumn;
    bool writes;
  } cases[] = {
      {"same text", column("C"), Value("A1"), Value("A1"), 0, false},
      {"changed text", column("C"), Value("A1"), Value("A2"), 0, true},
      {"trailing blank is a change", column("C"), Value("A1"), Value("A1 "), 0, true},
      {"same number, other width", column("N"), Value::number(12.5, 12, 2), Value(12.5), 0, false},
      {"never read", column("C"), Value(), Value("A1"), 0, true},
      {"no value now", column("C"), Value("A1"), Value(), 0, false},
      {"multi-language, unchanged", column("M", sql::sqltype::Unknown, true), Value("x"), Value("x"), 0, true},
      {"memo text unchanged", column("M"), Value("x"), Value("x"), 0, false},
      {"memo holding an array", column("M"), list, list, 0, true},
      {"memo that held an array", column("M"), list, Value("x"), 0, true},
      {"XML column is not a memo", column("M", sql::sqltype::Xml), list, list, 0, false},
      {"record number changed", column("N"), Value(1), Value(2), 1, false},
      {"record number never read", column("N"), Value(), Value(2), 1, true},
  };
  for (const Case& c : cases) {
    RowBuffers b;
    // The buffers are set directly because load would make both the same.
    b.aOldBuffer = {c.before};
    b.aLocalBuffer = {c.now};
    EXPECT_EQ(b.updateWrites(0, c.col, c.recnoColumn), c.writes) << c.what;
  }
  RowBuffers empty;
  // Index 3 lies outside the empty buffers, and the answer is to write nothing.
  EXPECT_FALSE(empty.updateWrites(3, column("C"), 0));
}

TEST(RowBuffers, AWrittenRowBecomesTheOldRow) {
  RowBuffers b;
  b.load({Value("A1"), Value(1)});
  b.aLocalBuffer[0] = Value("B2");
  b.written();
  EXPECT_EQ(b.aOldBuffer[0].asText(), "B2");
  // The record number is column 2 here, so index 0 is judged by its value: B2 against B2, no
  // change left to write.
  EXPECT_FALSE(b.updateWrites(0, column("C"), 2));
}

}  // namespace
}  // namespace vorel::sqlarea
