/*
 * Runs expression texts through compileExpr and compileBlock and checks the values, the errors and
 * the side effects on memvars and fields. Most tests go through ev, which compiles and evaluates
 * in one go; those about caching or re-registered functions keep one compiled expression and
 * evaluate it again after its surroundings changed. Memvars and settings are shared state, so
 * ExprTest resets them around each test. FieldExprTest adds two in-memory work areas, VD and CL,
 * behind the field resolver, with VD current at the start.
 */
#include "platform/expr/expr.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error/error.hpp"
#include "platform/expr/function_registry.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/settings/settings.hpp"
#include "tests/platform/expr/memory_fields.hpp"
#include "tests/support/print_value.hpp"

namespace vorel::platform {
namespace {

using testing::InstalledFields;
using testing::MemoryFields;

// Errors of compiling and of evaluating both come out of here, so a caller cannot tell from the
// throw alone which stage refused the text.
Value ev(std::string_view text) { return compileExpr(text).eval(); }

Error errorOf(std::string_view text) {
  try {
    ev(text);
  } catch (const Error& e) {
    return e;
  }
  // Records the failure without ending the test; the default Error returned then lets the caller's
  // own comparisons run on.
  ADD_FAILURE() << "no error from " << text;
  return Error();
}

class ExprTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetMemvars();
    resetSettings();
  }
  void TearDown() override {
    resetMemvars();
    resetSettings();
  }
};

TEST_F(ExprTest, PrecedenceAndAssociativity) {
  // The texts are chosen so that a wrong grouping changes the result: 10-4-3 is 3, but would be 9
  // grouped from the right, and .T. .OR. .F. .AND. .F. would be false if .OR. bound as tightly as
  // .AND. and went first. Text minus text moves the trailing blanks of the left side to the end,
  // so 'ab  '-'cd' gives "abcd  ". A parenthesised list is worth its last item, and a remainder
  // takes the sign of the dividend.
  struct Case {
    const char* text;
    Value want;
  } cases[] = {
      {"1+2*3", Value(7)},
      {"(1+2)*3", Value(9)},
      {"10-4-3", Value(3)},
      {"2*3%4", Value(2)},
      {"7/2", Value(3.5)},
      {"-2*3", Value(-6)},
      {"- -2", Value(2)},
      {"1+2=3", Value(true)},
      {"!1=2", Value(true)},  // .NOT. binds looser than "="
      {".NOT. .T. .OR. .T.", Value(true)},
      {"!(.T. .OR. .T.)", Value(false)},
      {".T. .OR. .F. .AND. .F.", Value(true)},
      {"(.T. .OR. .F.) .AND. .F.", Value(false)},
      {"'a'+'b'+'c'", Value("abc")},
      {"'ab  '-'cd'", Value("abcd  ")},
      {"'ab  '-'cd'+'|'", Value("abcd  |")},
      {"\"x\" $ 'axb'", Value(true)},
      {"'X' $ 'axb'", Value(false)},
      {"'' $ 'abc'", Value(false)},
      {".t. .and. .Y.", Value(true)},
      {"NIL == nil", Value(true)},
      {"(1, 2, 3)", Value(3)},
      {"10 % 3", Value(1)},
      {"-7 % 3", Value(-1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ev(c.text), c.want);
  }
}

TEST_F(ExprTest, NumberLiteralsKeepTheirDecimals) {
  Value v = ev("12.50");
  // The literal's written decimals count, not those its value needs: 12.50 keeps 2.
  EXPECT_EQ(v.asNumberFull().decimals, 2);
  EXPECT_EQ(ev("3").asNumberFull().decimals, 0);
  // A product adds up the decimals of its factors: 1 + 2 = 3.
  EXPECT_EQ(ev("1.5 * 1.25").asNumberFull().decimals, 3);
  EXPECT_EQ(ev(".5 + 1.25").asNumber(), 1.75);
}

TEST_F(ExprTest, DateArithmetic) {
  declarePrivate("D", Value(Date{2460000}));
  EXPECT_EQ(ev("D + 1"), Value(Date{2460001}));
  EXPECT_EQ(ev("1 + D"), Value(Date{2460001}));
  EXPECT_EQ(ev("D - 10"), Value(Date{2459990}));
  // The difference of two dates is a plain number of days, while a date less a number, as in the
  // inner bracket, is again a date.
  EXPECT_EQ(ev("D - (D - 10)"), Value(10));
  EXPECT_EQ(ev("D > D - 1"), Value(true));
  EXPECT_EQ(errorOf("D + D").subCode, 1081);
}

TEST_F(ExprTest, TypingErrorsNameTheOperator) {
  // The general code tells the kind of error and the sub code the operator: a wrong operand type
  // is gen::Arg throughout, with 1081 for "+" and 1082 for "-", while dividing by zero has a
  // general code of its own.
  struct Case {
    const char* text;
    int gen;
    int sub;
  } cases[] = {
      {"1 + 'a'", gen::Arg, 1081},   {"'a' - 1", gen::Arg, 1082},     {"'a' * 2", gen::Arg, 1083},
      {"'a' / 2", gen::Arg, 1084},   {"'a' % 2", gen::Arg, 1085},     {"-'a'", gen::Arg, 1080},
      {"!1", gen::Arg, 1077},        {".T. .AND. 1", gen::Arg, 1078}, {"1 .OR. .T.", gen::Arg, 1079},
      {"1 < 'a'", gen::Arg, 1073},   {"1 = 'a'", gen::Arg, 1071},     {"1 $ 'a'", gen::Arg, 1109},
      {"1 / 0", gen::ZeroDiv, 1340}, {"1 % 0", gen::ZeroDiv, 1341},   {"IIF(1, 2, 3)", gen::Arg, 1066},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Error e = errorOf(c.text);
    EXPECT_EQ(e.genCode, c.gen);
    EXPECT_EQ(e.subCode, c.sub);
  }
}

TEST_F(ExprTest, NonExactComparisonFollowsTheExactSetting) {
  // With exact off, "=" compares no further than the right operand's length, so 'abc' = 'ab' holds
  // but 'ab' = 'abc' does not. With exact on, the lengths count too, except for trailing blanks:
  // 'ab ' = 'ab' still holds. "==" ignores the setting and counts the blanks, and the ordering
  // operators give the same result here either way.
  struct Case {
    const char* text;
    bool offWant;  // exact off
    bool onWant;   // exact on
  } cases[] = {
      {"'abc' = 'ab'", true, false}, {"'ab' = 'abc'", false, false},  {"'abc' = ''", true, false},
      {"'ab ' = 'ab'", true, true},  {"'abc' != 'ab'", false, true},  {"'abc' <> 'ab'", false, true},
      {"'abc' # 'ab'", false, true}, {"'abc' == 'ab'", false, false}, {"'ab' == 'ab '", false, false},
      {"'abc' >= 'ab'", true, true}, {"'b' > 'abc'", true, true},     {"'abc' < 'abd'", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    setSetting(Set::Exact, Value(false));
    EXPECT_EQ(ev(c.text), Value(c.offWant));
    setSetting(Set::Exact, Value(true));
    EXPECT_EQ(ev(c.text), Value(c.onWant));
  }
}

TEST_F(ExprTest, LogicalOperatorsAndIifShortCircuit) {
  // NOSUCHVAR compiles and fails when it is read, so a value coming back proves that the operand
  // was skipped.
  EXPECT_EQ(ev(".F. .AND. NOSUCHVAR"), Value(false));
  EXPECT_EQ(ev(".T. .OR. NOSUCHVAR"), Value(true));
  EXPECT_EQ(ev("IIF(.T., 1, NOSUCHVAR)"), Value(1));
  EXPECT_EQ(ev("IF(.F., NOSUCHVAR, 'b')"), Value("b"));
  // The counterpart: here the right side decides the result, so it is read and the missing name
  // shows.
  EXPECT_EQ(errorOf(".T. .AND. NOSUCHVAR").genCode, gen::NoVar);
}

TEST_F(ExprTest, SubscriptsAndAssignment) {
  PrivateFrame f;
  f.declare("WARRAY", Value::array({Value::array({Value(1), Value("a")}), Value::array({Value(2), Value("b")})}));
  f.declare("W_FI_", Value(2));
  // Subscripts count from 1 and names ignore case: row 2, column 2 is "b". The comma form and the
  // chained brackets reach the same elements.
  EXPECT_EQ(ev("warray[w_fi_,2]"), Value("b"));
  EXPECT_EQ(ev("WARRAY[W_FI_][1]"), Value(2));
  EXPECT_EQ(ev("warray[1, 2] := 'z'"), Value("z"));
  // Read back through the memvar, to show that the assignment changed the stored array itself and
  // not a copy.
  EXPECT_EQ(memvarGet("WARRAY").at(1).at(2), Value("z"));
  EXPECT_EQ(errorOf("warray[3]").genCode, gen::Bound);
  EXPECT_EQ(errorOf("warray[0]").genCode, gen::Bound);
  // A subscript on a number is reported like one out of range.
  EXPECT_EQ(errorOf("w_fi_[1]").genCode, gen::Bound);

  // An assignment is an expression with a value and needs no earlier declaration; the list runs
  // from left to right, so x is 2 by the time x + 1 is read.
  EXPECT_EQ(ev("(x := 2, x + 1)"), Value(3));
  EXPECT_EQ(ev("a := b := 4"), Value(4));
  EXPECT_EQ(memvarGet("A"), Value(4));
  EXPECT_EQ(memvarGet("b"), Value(4));
  // Assignment through a name held in a variable, as a row picker does.
  f.declare("VCAM_GET", Value("WRESULT"));
  memvarSet(memvarGet("VCAM_GET").asText(), ev("w_fi_ * 10"));
  EXPECT_EQ(ev("wresult"), Value(20));
}

TEST_F(ExprTest, CompileErrorsCarryTextAndPosition) {
  // Positions count from 1, and an end met too early is the place after the last character: "1 +"
  // has three characters, so 4. An unclosed text is reported at its opening quote, and a wrong
  // argument count for LEN or IIF at the function's name rather than at the bracket.
  struct Case {
    const char* text;
    int gen;
    int pos;
  } cases[] = {
      {"1 +", gen::Syntax, 4},          {"(1", gen::Syntax, 3},        {"'abc", gen::Syntax, 1},
      {"a b", gen::Syntax, 3},          {"f(1", gen::Syntax, 4},       {"NOSUCHFUNC(1)", gen::NoFunc, 1},
      {"1 + nosuch()", gen::NoFunc, 5}, {"LEN()", gen::Syntax, 1},     {"1 := 2", gen::Syntax, 3},
      {"@x", gen::Syntax, 1},           {"{1, 2}", gen::Syntax, 1},    {"", gen::Syntax, 1},
      {"x->", gen::Syntax, 4},          {"a[1", gen::Syntax, 4},       {"IIF(.T., 1)", gen::Syntax, 1},
      {"1 .XOR. 2", gen::Syntax, 3},    {"{|x y| x}", gen::Syntax, 5}, {"a := ", gen::Syntax, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      compileExpr(c.text);
      ADD_FAILURE() << "compiled";
    } catch (const Error& e) {
      EXPECT_EQ(e.genCode, c.gen);
      // Callers can count on this layout: the whole source text first, then the position.
      ASSERT_EQ(e.args.size(), 2u);
      EXPECT_EQ(e.args[0], Value(c.text));
      EXPECT_EQ(e.args[1], Value(c.pos));
    }
  }
}

// What a key reads of the area it is evaluated in, found in its tree: a
// name inside a text, a function's name, a block's parameter or another
// area's field is none of it.
TEST_F(ExprTest, TheNamesAnExpressionReadsInTheCurrentAreaComeFromItsTree) {
  // Each name is listed once, in order of first appearance and with the spelling it had there:
  // C037+C458+c037 gives C037 and C458. FIELD-> means the current area, so its name counts, while
  // those behind M-> or another alias do not.
  const struct {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"c130+c230+strzero(c231,12,2)", {"c130", "c230", "c231"}},
      {"C037+C458+c037", {"C037", "C458"}},
      {"c042_036 + c012_for + c012", {"c042_036", "c012_for", "c012"}},
      {"'C001' + DTOS(C112) + descend(str(recno()))", {"C112"}},
      {"FIELD->c001 + M->c002 + other->c003 + other->(c004 + c005)", {"c001"}},
      {"{|x| x + c006}", {"c006"}},
      {"IIF(c007 > 0, c008, 'c009')", {"c007", "c008"}},
      {"1 + 2", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(compileExpr(c.text).names(), c.names) << c.text;
  EXPECT_TRUE(CompiledExpr().names().empty());
}

TEST_F(ExprTest, TextsFromADatabaseReachNothingButTheLibrary) {
  for (const char* text : {"FILE('x')", "MEMOREAD('/etc/passwd')", "RUN('ls')", "__RUN('ls')", "FERASE('x')",
                           "EVAL({|| 1})", "GETENV('HOME')", "&x"}) {
    SCOPED_TRACE(text);
    // The refusal has to come from compiling, before there is anything to evaluate.
    EXPECT_THROW(compileExpr(text), Error);
  }
}

TEST_F(ExprTest, LengthAndNestingAreBounded) {
  // Parentheses, signs, negations and chained comparisons each get a case, since each of them must
  // run into a limit of its own kind of nesting; an input that slipped through could exhaust the
  // stack. The 50 parentheses further down still have to compile.
  std::string deep(2000, '(');
  deep += "1" + std::string(2000, ')');
  EXPECT_THROW(compileExpr(deep), Error);
  EXPECT_THROW(compileExpr(std::string(5000, '-') + "1"), Error);
  EXPECT_THROW(compileExpr(std::string(5000, '!') + ".T."), Error);
  std::string cmp = "1";
  for (int i = 0; i < 3000; ++i) cmp += "=1";
  EXPECT_THROW(compileExpr(cmp), Error);
  // Blanks count towards the length: the expression itself is just "1".
  EXPECT_THROW(compileExpr(std::string(kMaxExprLength + 1, ' ') + "1"), Error);

  // A long flat run of one operator is no nesting.
  std::string sum = "1";
  // The text is 10001 characters long, so this also needs kMaxExprLength to be at least that.
  for (int i = 0; i < 5000; ++i) sum += "+1";
  EXPECT_EQ(ev(sum), Value(5001));
  std::string nested = std::string(50, '(') + "2" + std::string(50, ')');
  EXPECT_EQ(ev(nested), Value(2));

  // Doubling a text through a variable stops at the text limit.
  std::string grow = "(a := '0123456789abcdef'";
  // 16 characters doubled 21 times would be 33554432, so the limit has to stop one of the steps on
  // the way.
  for (int i = 0; i < 21; ++i) grow += ", a := a + a";
  EXPECT_EQ(errorOf(grow + ")").genCode, gen::StrOverflow);
  EXPECT_EQ(errorOf(grow + " - a)").genCode, gen::StrOverflow);
}

class FieldExprTest : public ExprTest {
 protected:
  void SetUp() override {
    // The base class resets memvars and settings first; an override that left this out would see
    // what earlier tests declared.
    ExprTest::SetUp();
    vd = fields.open(
        "VD", {"C037", "C001", "C112"},
        {{Value("001"), Value("field one"), Value(Date{2460000})}, {Value("002"), Value("field two"), Value(Date{})}});
    // Both areas have a C001 with different contents, so a value tells which area it was read
    // from. Opening CL second leaves VD current, which the tests below rely on.
    cl = fields.open("CL", {"C036", "C001"}, {{Value("cli"), Value("client")}});
  }
  MemoryFields fields;
  // Declared after fields, so it is destroyed first and does not outlast the object it points to.
  InstalledFields installed{&fields};
  int vd = 0, cl = 0;
};

TEST_F(FieldExprTest, FieldOfTheCurrentAreaComesBeforeAMemvar) {
  declarePublic("C001") = Value("memvar");
  declarePublic("ONLYMEM") = Value("mem");
  EXPECT_EQ(ev("c001"), Value("field one"));
  EXPECT_EQ(ev("M->C001"), Value("memvar"));
  EXPECT_EQ(ev("MEMVAR->c001"), Value("memvar"));
  EXPECT_EQ(ev("FIELD->C001"), Value("field one"));
  EXPECT_EQ(ev("onlymem"), Value("mem"));
  fields.selectArea(0);
  EXPECT_EQ(ev("C001"), Value("memvar"));  // no area selected: memvars only
  Error e = errorOf("NEITHER");
  EXPECT_EQ(e.genCode, gen::NoVar);
  EXPECT_TRUE(e.canRetry);
}

TEST_F(FieldExprTest, CachedPositionsFollowTheCurrentAreaAndReopens) {
  CompiledExpr e = compileExpr("C001");
  EXPECT_EQ(e.eval(), Value("field one"));
  fields.go(vd, 2);
  EXPECT_EQ(e.eval(), Value("field two"));
  fields.selectArea(cl);  // C001 is the second field there
  EXPECT_EQ(e.eval(), Value("client"));
  fields.selectArea(vd);
  // Lookups of a name are counted: a hundred evaluations in an unchanged area may cost one at
  // most, just after the switch back.
  long before = fields.lookups;
  for (int i = 0; i < 100; ++i) e.eval();
  EXPECT_LE(fields.lookups - before, 1);

  // Reopened with another structure under the same area number.
  fields.close(vd);
  // Overwriting the area in place goes unnoticed by itself; the open that follows is what makes
  // the cached position stale.
  fields.area(vd) = MemoryFields::Area{"VD", {"X", "C001"}, {{Value(1), Value("reopened")}}, {false}, 1};
  fields.open("TMP", {"Y"}, {});  // bumps the generation
  EXPECT_EQ(e.eval(), Value("reopened"));
}

TEST_F(FieldExprTest, ANewResolverIsLookedUpAgain) {
  CompiledExpr e = compileExpr("C001");
  EXPECT_EQ(e.eval(), Value("field one"));
  // Same generation and current area, but another engine behind them.
  MemoryFields other;
  // C001 is third here but second in VD, so a position kept from the first engine would read the
  // number 2 instead of "other".
  other.open("X", {"A", "B", "C001"}, {{Value(1), Value(2), Value("other")}});
  other.open("Y", {"Z"}, {});
  InstalledFields swap(&other);
  EXPECT_EQ(e.eval(), Value("other"));
}

TEST_F(FieldExprTest, AliasedFieldsAndExpressions) {
  EXPECT_EQ(ev("CL->C036"), Value("cli"));
  EXPECT_EQ(ev("cl->c001 + '/' + vd->c001"), Value("client/field one"));
  EXPECT_EQ(ev("CL->(C001)"), Value("client"));
  // Each RECNO() runs with its alias as the current area and gives 1, hence 2; the next line
  // checks that VD is current again.
  EXPECT_EQ(ev("CL->(RECNO()) + VD->(RECNO())"), Value(2));
  EXPECT_EQ(fields.currentArea(), vd);
  EXPECT_EQ(errorOf("ZZ->C001").genCode, gen::NoAlias);
  EXPECT_EQ(errorOf("CL->C999").genCode, gen::NoVar);
  // The current area comes back also when the inner expression fails.
  EXPECT_THROW(ev("CL->(1 + 'a')"), Error);
  EXPECT_EQ(fields.currentArea(), vd);
}

TEST_F(FieldExprTest, FieldsAreAssignedOnlyThroughAnAlias) {
  EXPECT_EQ(ev("CL->C001 := VD->C001"), Value("field one"));
  // The rows are plain vectors counted from 0: this is the first record and the second field,
  // C001.
  EXPECT_EQ(fields.area(cl).rows[0][1], Value("field one"));
  EXPECT_EQ(ev("FIELD->C037 := 'x'"), Value("x"));
  EXPECT_EQ(fields.area(vd).rows[0][0], Value("x"));
  EXPECT_EQ(errorOf("ZZ->C001 := 1").genCode, gen::NoAlias);
  // A known alias with an unknown field is reported as a missing name, not as a missing alias.
  EXPECT_EQ(errorOf("CL->NOPE := 1").genCode, gen::NoVar);
  // A plain name assigns a memvar even where a field has that name.
  EXPECT_EQ(ev("C001 := 'mem'"), Value("mem"));
  EXPECT_EQ(fields.area(vd).rows[0][1], Value("field one"));
  EXPECT_EQ(ev("M->C001"), Value("mem"));
}

TEST_F(FieldExprTest, WorkAreaStateFunctions) {
  EXPECT_EQ(ev("RECNO()"), Value(1));
  EXPECT_EQ(ev("EOF()"), Value(false));
  fields.area(vd).deletedRows[0] = true;
  EXPECT_EQ(ev("DELETED()"), Value(true));
  // VD has two records, so 3 lies past the end. The deletion mark set on the first record must not
  // show there.
  fields.go(vd, 3);
  EXPECT_EQ(ev("EOF()"), Value(true));
  EXPECT_EQ(ev("C001"), Value());  // phantom record: blank
  EXPECT_EQ(ev("DELETED()"), Value(false));
  // CL still stands on its own record 1 while VD is past its end; evalIn borrows the area for one
  // evaluation and gives the current one back.
  EXPECT_EQ(compileExpr("RECNO()").evalIn(cl), Value(1));
  EXPECT_EQ(fields.currentArea(), vd);
}

TEST_F(FieldExprTest, BlocksFromTextAndFromCode) {
  Value add = compileBlock("{|x, y| x + y}");
  EXPECT_EQ(add(1, 2), Value(3));
  EXPECT_EQ(compileBlock("{|x, y| y}")(1), Value());  // missing arguments are NIL
  EXPECT_EQ(compileBlock("{|| 1, 2}")(), Value(2));
  EXPECT_EQ(compileBlock("{||}")(), Value());

  // A parameter hides the field of the same name; other names stay fields.
  EXPECT_EQ(compileBlock("{|c001| c001 + C037}")("p:"), Value("p:001"));

  // Blocks made inside a block keep the outer parameters.
  Value adder = compileBlock("{|x| {|y| x + y}}")(10);
  EXPECT_EQ(adder(5), Value(15));
  EXPECT_EQ(adder(7), Value(17));
  EXPECT_THROW(compileBlock("{|x| x := 2}"), Error);  // parameters are read-only

  // Key and FOR blocks from plain expressions, evaluated in a chosen area.
  Value key = compileBlock("C001");
  EXPECT_EQ(key(), Value("field one"));
  EXPECT_EQ(evalBlockIn(key, cl), Value("client"));
  // evalBlockIn picks the area for one call; blockInArea returns a block that carries its area
  // along, so it can be handed to code that knows nothing of areas.
  Value inCl = blockInArea(key, cl);
  EXPECT_EQ(inCl(), Value("client"));
  EXPECT_EQ(fields.currentArea(), vd);

  Value fromCode = Value::block([](std::span<const Value> a) { return Value(a.size()); });
  // Arguments must pass through the wrapper: the inner block returns how many it got.
  EXPECT_EQ(blockInArea(fromCode, cl)(1, 2, 3), Value(3));
}

TEST_F(ExprTest, RegisteredFunctionsAreCalledByNameInAnyCase) {
  // The two numbers are the least and the most arguments allowed; -1 as the upper one, used for
  // T_COUNT below, sets no limit.
  registerFunction("T_TWICE", 1, 1, [](std::span<const Value> a) { return Value(a[0].asNumber() * 2); });
  CompiledExpr e = compileExpr("t_twice(21)");
  EXPECT_EQ(e.eval(), Value(42));
  EXPECT_EQ(errorOf("T_TWICE(1, 2)").genCode, gen::Syntax);  // argument count checked at compile time
  // Registering again replaces the function, also for compiled calls.
  registerFunction("T_TWICE", 1, 1, [](std::span<const Value> a) { return Value(a[0].asNumber() * 3); });
  // The expression was not compiled again: 21 * 3 shows that a compiled call uses the function
  // registered now, not the one it was compiled with.
  EXPECT_EQ(e.eval(), Value(63));

  registerFunction("T_COUNT", 0, -1, [](std::span<const Value> a) { return Value(a.size()); });
  // The gap between two commas is an argument as well, so the count is 7 and not 6.
  EXPECT_EQ(ev("T_COUNT(1,,3,4,5,6,7)"), Value(7));
  EXPECT_EQ(ev("T_COUNT()"), Value(0));
}

}  // namespace
}  // namespace vorel::platform
