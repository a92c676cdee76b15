// An answer read for the shape its caller expects: the row or value is
// found only in an answer of that shape, and every other shape is refused
// with what was expected and what came.
#include "source/sql/answer_shape.hpp"

#include <gtest/gtest.h>

#include "platform/error/error.hpp"

namespace vorel::sql::answer {
namespace {

using platform::Value;

// Builds both levels of an answer: an array of rows, and a row as an array of cells.
Value rows(std::initializer_list<Value> items) { return Value::array(items); }

TEST(AnswerShape, EachCheckFindsItsPartOnlyInAnAnswerOfItsShape) {
  // firstRow and firstValue look at the first row and ignore how many follow, while onlyRow
  // refuses a second one. In the last case the wider second row therefore does not help firstRow,
  // which finds one column where two are asked for.
  struct Case {
    const char* name;
    Value answer;
    bool firstRow2;   // firstRow(answer, 2)
    bool onlyRow1;    // onlyRow(answer)
    bool firstValue;  // firstValue(answer)
    // The wording shapeOf gives, with "row" and "column" in the singular for one; the refusals
    // below end in the same words.
    std::string shape;
  };
  const Case cases[] = {
      {"nil", Value(), false, false, false, "no rows at all (nothing)"},
      {"text", Value("x"), false, false, false, "no rows at all (a text)"},
      {"empty", rows({}), false, false, false, "no row"},
      {"row not a row", rows({Value(5)}), false, false, false, "1 row of no columns (not a row)"},
      {"row of none", rows({rows({})}), false, false, false, "1 row of 0 columns"},
      {"row of one", rows({rows({Value(7)})}), false, true, true, "1 row of 1 column"},
      {"row of two", rows({rows({Value(7), Value("a")})}), true, true, true, "1 row of 2 columns"},
      {"two rows", rows({rows({Value(7), Value("a")}), rows({Value(8)})}), true, false, true,
       "2 rows, the first of 2 columns"},
      {"second row only of two", rows({rows({Value(7)}), rows({Value(8), Value(9)})}), false, false, true,
       "2 rows, the first of 1 column"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cast reduces a Part to found or not found, so that it can be compared with the flag.
    EXPECT_EQ(static_cast<bool>(firstRow(c.answer, 2)), c.firstRow2);
    EXPECT_EQ(static_cast<bool>(onlyRow(c.answer)), c.onlyRow1);
    EXPECT_EQ(static_cast<bool>(firstValue(c.answer)), c.firstValue);
    EXPECT_EQ(shapeOf(c.answer), c.shape);
    // The refusal text is empty exactly when the part was found.
    EXPECT_EQ(firstValue(c.answer).refusal().empty(), c.firstValue);
  }
}

TEST(AnswerShape, APartFoundIsTheAnswersOwn) {
  // The answer is kept in a variable because the parts refer to its own elements. The checks
  // compare addresses, so a Part that held a copy would fail them even with equal content.
  const Value answer = rows({rows({Value(7), Value("a")}), rows({Value(8)})});
  const Part row = firstRow(answer, 2);
  ASSERT_TRUE(row);
  EXPECT_EQ(&*row, &answer.at(1));
  EXPECT_EQ(row->at(2).asText(), "a");
  EXPECT_EQ(&*firstValue(answer), &answer.at(1).at(1));
  // For a part that was found, orRefuse hands out the same element and raises nothing.
  EXPECT_EQ(&firstValue(answer).orRefuse("probe"), &answer.at(1).at(1));
}

TEST(AnswerShape, ARefusalNamesWhatWasExpectedAndWhatCame) {
  const Value none = rows({});
  const Value two = rows({rows({Value(1)}), rows({Value(2)})});
  const Value narrow = rows({rows({Value(1)})});
  EXPECT_EQ(firstValue(none).refusal(), "one value expected; the answer held no row");
  // onlyRow asks for at least one column besides the single row, and its text names both
  // conditions.
  EXPECT_EQ(onlyRow(two).refusal(),
            "exactly one row of at least 1 column expected; the answer held 2 rows, the first of 1 column");
  EXPECT_EQ(firstRow(narrow, 4).refusal(), "a row of at least 4 columns expected; the answer held 1 row of 1 column");
  EXPECT_EQ(firstValue(Value()).refusal(), "one value expected; the answer held no rows at all (nothing)");

  // orRefuse turns the refusal into a thrown Error: its argument becomes the operation, and the
  // refusal text follows "Bound error: " in the description.
  try {
    firstRow(narrow, 4).orRefuse("SR_WORKAREA:DROPCONSTRAINT");
    // Reached only if nothing was thrown.
    FAIL() << "a refused part was given";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.genCode, platform::gen::Bound);
    EXPECT_EQ(e.operation, "SR_WORKAREA:DROPCONSTRAINT");
    EXPECT_EQ(e.description, "Bound error: a row of at least 4 columns expected; the answer held 1 row of 1 column");
  }
}

TEST(AnswerShape, ACellIsItsTextOrEmpty) {
  // One cell of text, one number and one nil: only the text comes back, with its trailing blank
  // kept.
  const Value row = rows({Value("a "), Value(5), Value()});
  EXPECT_EQ(cellText(row, 1), "a ");
  EXPECT_EQ(cellText(row, 2), "");  // no text
  EXPECT_EQ(cellText(row, 3), "");
  EXPECT_EQ(cellText(row, 4), "");  // no such column
  EXPECT_EQ(cellText(row, 0), "");
  EXPECT_EQ(cellText(Value("a"), 1), "");  // not a row
  // Counts the rows of the outer array, not the cells, and a nil answer counts as 0.
  EXPECT_EQ(rowCount(rows({row, row})), 2u);
  EXPECT_EQ(rowCount(Value()), 0u);
}

}  // namespace
}  // namespace vorel::sql::answer
