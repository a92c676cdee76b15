// The functions that reach the SR_WORKAREA object behind the current area,
// each on a SQL area, on a DBF area and without an area: what they answer
// and what they change.

#include <gtest/gtest.h>

#include <functional>

#include "platform/error/error.hpp"
#include "platform/value/date.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/driver/area_functions.hpp"
#include "source/sqlarea/filters/filter_functions.hpp"
#include "tests/source/sqlarea/driver_area_db.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::sqlarea {
namespace {

// Values as short texts, arrays included, so that one expected text per
// place reads as the answer.
std::string shown(const Value& v) {
  // Recurses for arrays, so nested answers read as one text. Texts get quotation marks, which
  // keeps "" apart from NIL, while dates are written bare as 20240506. Numbers go through `asInt`,
  // so a fraction would not show.
  if (v.isNil()) return "NIL";
  if (v.isLogical()) return v.asLogical() ? ".T." : ".F.";
  if (v.isNumber()) return std::to_string(v.asInt());
  if (v.isText()) return '"' + v.asText() + '"';
  if (v.isDate()) return platform::dtos(v.asDate());
  if (v.isArray()) {
    std::string out = "{";
    for (std::size_t i = 1; i <= v.len(); ++i) out += (i > 1 ? ", " : "") + shown(v.at(i));
    return out + "}";
  }
  return "?";
}

class AreaFunctionsDb : public dbtest::DriverAreaDb {
 protected:
  bool withCatalogue() const override { return true; }

  // A member of the current area's object, NIL when it is no SQL area.
  template <class F>
  static Value member(F read) {
    // The cast gives null both without an area and for an area of another driver, so the DBF pass
    // and the pass without an area answer NIL through the same path.
    auto* record = dynamic_cast<SqlWorkAreaRecord*>(platform::currentArea());
    return record ? Value(read(*record->object())) : Value();
  }
  test::TempFolder folder_;
};

TEST_P(AreaFunctionsDb, AnswerOnASqlAreaADbfAreaAndNone) {
  const platform::Date day = platform::makeDate(2024, 5, 6);
  const std::string today = shown(sql::SR_GETACTIVEDT());
  const std::string dbf = folder_.file("t.dbf");
  // Made once, before the loop; the DBF pass opens it later and adds its single record.
  platform::dbCreate(dbf, Value::array({Value::array({Value("NAME"), Value("C"), Value(10), Value(0)})}), "DBFNTX");

  struct Case {
    const char* call;
    std::function<Value()> run;
    std::string sql, dbf, none;
  };
  const std::string connection = std::to_string(conn_->nID);
  // The cases run in this order on one and the same area, so what one changes is still there for
  // the next. A case that sets a filter clears it again, because later ones count rows. Insert new
  // cases with that in mind.
  const Case cases[] = {
      {"ISSQLWORKAREA()", [] { return Value(ISSQLWORKAREA()); }, ".T.", ".F.", ".F."},
      {"SR_WORKAREAFILENAME()", [] { return Value(SR_WORKAREAFILENAME()); }, "\"STOCK\"", "\"\"", "\"\""},
      {"DBCOUNT()", [] { return Value(DBCOUNT()); }, "5", "0", "0"},
      {"SR_DBSTRUCT() names",
       [] {
         // Unlike a field count, this list includes SR_RECNO and SR_DELETED.
         Value names = Value::array();
         const Value s = SR_DBSTRUCT();
         for (std::size_t i = 1; i <= s.len(); ++i) names.push(s.at(i).at(1));
         return names;
       },
       "{\"NAME\", \"QTY\", \"BORN\", \"SR_RECNO\", \"SR_DELETED\"}", "{}", "{}"},
      {"SR_SETREVERSEINDEX(2, .T.), (2), (9), (0)",
       [] {
         // A braced list is evaluated from left to right, so the first call answers the old flag
         // and the second reads the new one. Orders 9 and 0 don't exist among the three created
         // below and answer NIL.
         return Value::array({SR_SETREVERSEINDEX(Value(2), Value(true)), SR_SETREVERSEINDEX(Value(2)),
                              SR_SETREVERSEINDEX(Value(9)), SR_SETREVERSEINDEX(Value(0))});
       },
       "{.F., .T., NIL, NIL}", "{NIL, NIL, NIL, NIL}", "{NIL, NIL, NIL, NIL}"},
      {"the current order's flag after SR_SETREVERSEINDEX(1, .T.)",
       [] {
         // Order 1 has the focus, yet the flag in `aInfo` is expected to stay .F. after this call.
         SR_SETREVERSEINDEX(Value(1), Value(true));
         return member([](SR_WORKAREA& o) { return o.aInfo.INFO_ORDER_DESCEND; });
       },
       ".F.", "NIL", "NIL"},
      {"SR_SETCURRDATE(day), SR_SETCURRDATE()",
       [day] {
         // The call answers the date it was given, even where there is no object to keep it.
         // Without an argument it answers the active date on a SQL area and NIL elsewhere.
         return Value::array(
             {SR_SETCURRDATE(Value(day)), member([](SR_WORKAREA& o) { return Value(o.CurrDate); }), SR_SETCURRDATE()});
       },
       "{20240506, 20240506, " + today + "}", "{20240506, NIL, NIL}", "{20240506, NIL, NIL}"},
      {"SR_QUICKAPPEND(.T.), SR_QUICKAPPEND(.F.)",
       [] {
         // On a SQL area the answer is the previous setting, hence .F. then .T.; elsewhere the
         // argument comes back.
         return Value::array({SR_QUICKAPPEND(Value(true)), SR_QUICKAPPEND(Value(false))});
       },
       "{.F., .T.}", "{.T., .F.}", "{.T., .F.}"},
      {"SR_SETCOLPK(\"qty\"), SR_SETCOLPK(), SR_SETCOLPK(\"nothing\"), SR_SETCOLPK()",
       [] {
         // The argument is answered as typed, while the object keeps the column's own spelling. An
         // unknown column leaves the earlier choice, so the last answer is still QTY.
         return Value::array({SR_SETCOLPK(Value("qty")), SR_SETCOLPK(), SR_SETCOLPK(Value("nothing")), SR_SETCOLPK()});
       },
       "{\"qty\", \"QTY\", \"nothing\", \"QTY\"}", "{\"qty\", NIL, \"nothing\", NIL}",
       "{\"qty\", NIL, \"nothing\", NIL}"},
      {"SR_ISWAHIST()", [] { return Value(SR_ISWAHIST()); }, ".F.", ".F.", ".F."},
      {"SR_GETNCONNECTION()", [] { return Value(SR_GETNCONNECTION()); }, connection, "0", "0"},
      {"SR_LASTSQLERROR() after a refused statement", [] { return Value(!SR_LASTSQLERROR().empty()); }, ".T.", ".F.",
       ".F."},
      {"SR_GOPHANTOM()",
       [] {
         // Starting from the first row makes the result clear: EOF on a SQL area can only come
         // from the call that follows.
         if (platform::Used()) platform::dbGoTop();
         SR_GOPHANTOM();
         return Value::array({Value(platform::Eof()), Value(platform::Found())});
       },
       "{.T., .F.}", "{.F., .F.}", "{.F., .F.}"},
      {"SR_DBREFRESH() at EOF",
       [] {
         // One step past the last row gives a record number one above the count: 6 for the five
         // SQL rows, 2 for the single DBF record. The refresh has to leave the area there.
         if (platform::Used()) {
           platform::dbGoBottom();
           platform::dbSkip(1);
         }
         SR_DBREFRESH();
         return Value::array({Value(platform::Eof()), Value(static_cast<long long>(platform::RecNo()))});
       },
       "{.T., 6}", "{.T., 2}", "{.F., 0}"},
      {"SR_DISABLEHISTORIC(), SR_ENABLEHISTORIC()",
       [] {
         SR_DISABLEHISTORIC();
         const Value off = member([](SR_WORKAREA& o) { return o.lHistEnable; });
         SR_ENABLEHISTORIC();
         return Value::array({off, member([](SR_WORKAREA& o) { return o.lHistEnable; })});
       },
       "{.F., .T.}", "{NIL, NIL}", "{NIL, NIL}"},
      {"SR_SETNEXTSVVERS(.F.), SR_SETNEXTDT(day), SR_RESETSTATISTICS()",
       [day] {
         SR_SETNEXTSVVERS(Value(false));
         SR_SETNEXTDT(Value(day));
         SR_RESETSTATISTICS();
         // The last move reads OPEN although earlier cases moved the area, so the reset has put it
         // back.
         return Value::array({member([](SR_WORKAREA& o) { return o.lVers; }),
                              member([](SR_WORKAREA& o) { return Value(o.dNextDt); }),
                              member([](SR_WORKAREA& o) { return o.cLastMove; })});
       },
       "{.F., 20240506, \"OPEN\"}", "{NIL, NIL, NIL}", "{NIL, NIL, NIL}"},
      {"SR_HASFILTERS() alone, with a SQL filter, after SR_SETFILTER(\"\")",
       [] {
         const Value before(SR_HASFILTERS());
         SR_SETFILTER(Value("QTY > 2"));
         const Value with(SR_HASFILTERS());
         SR_SETFILTER(Value(""));
         return Value::array({before, with, Value(SR_HASFILTERS())});
       },
       "{.F., .T., .F.}", "{.F., .F., .F.}", "{.F., .F., .F.}"},
      {"SR_ORDCONDSET(\"qty > 2\"): SR_HASFILTERS(), DBCOUNT(); then SR_ORDCONDSET(\"\")",
       [] {
         // An order condition counts as a filter too: 3 of the 5 rows pass it, and clearing it
         // brings back all 5.
         SR_ORDCONDSET(Value("qty > 2"));
         Value rows = Value::array({Value(SR_HASFILTERS()), Value(DBCOUNT())});
         SR_ORDCONDSET(Value(""));
         rows.push(Value(SR_HASFILTERS()));
         rows.push(Value(DBCOUNT()));
         return rows;
       },
       "{.T., 3, .F., 5}", "{.F., 0, .F., 0}", "{.F., 0, .F., 0}"},
      {"SR_ORDCONDSET() of two statements",
       [] {
         try {
           SR_ORDCONDSET(Value("QTY > 2; DELETE FROM stock"));
         } catch (const platform::Error& e) {
           // The first 19 characters end in a blank and another is added, hence the two blanks in
           // the expected text. The count of 5 shows that the refused condition isn't left in
           // force and that no row was deleted.
           return Value(e.description.substr(0, 19) + " " + std::to_string(DBCOUNT()));
         }
         return Value("none");
       },
       "\"Invalid parameter:  5\"", "\"none\"", "\"none\""},
      {"SR_SETJOIN()",
       [] {
         try {
           SR_SETJOIN();
         } catch (const platform::Error& e) {
           return Value(e.description);
         }
       },
       "\"SR_SetJoin() is no longer supported - RollBack executed.\"",
       "\"SR_SetJoin() is no longer supported - RollBack executed.\"",
       "\"SR_SetJoin() is no longer supported - RollBack executed.\""},
  };

  for (const char* where : {"sql", "dbf", "none"}) {
    // Each pass starts without areas, which is also the whole setup for "none".
    platform::dbCloseAll();
    if (where == std::string("sql")) {
      use("T");
      platform::OrdCreate("bag", "01", "NAME");
      platform::OrdCreate("bag", "02", "QTY");
      platform::OrdCreate("bag", "03", "BORN");
      platform::OrdSetFocus(Value(1));
      // Refused on purpose, to give SR_LASTSQLERROR something to report. The rollback is needed
      // because PostgreSQL rejects further statements in a transaction after an error.
      conn_->Exec("SELECT * FROM no_such_table", false);
      conn_->RollBack();
    } else if (where == std::string("dbf")) {
      ASSERT_TRUE(platform::dbUseArea(true, "DBFNTX", dbf, "D"));
      platform::dbAppend();
      platform::FieldPutByName("NAME", Value("R1"));
      platform::dbCommit();
    }
    for (const Case& c : cases) {
      const std::string expected = where == std::string("sql") ? c.sql : where == std::string("dbf") ? c.dbf : c.none;
      // Not fatal, so one wrong answer doesn't hide those of the remaining cases and places.
      EXPECT_EQ(shown(c.run()), expected) << c.call << " on " << where;
    }
  }
}

// A refresh reads the current row again: a change made through the
// connection since the area read the row shows.
TEST_P(AreaFunctionsDb, ARefreshReadsTheCurrentRowAgain) {
  use("T");
  platform::dbGoto(3);
  ASSERT_EQ(platform::trim(platform::FieldGetByName("NAME").textOr("")), "R3");
  // Goes past the area, straight to the table, so the area can't notice the change by itself. The
  // check after it proves that the old value really was cached; without it the test would pass
  // even if each read went to the server.
  exec("UPDATE stock SET NAME = 'Z' WHERE SR_RECNO = 3");
  EXPECT_EQ(platform::trim(platform::FieldGetByName("NAME").textOr("")), "R3") << "the cached row";
  SR_DBREFRESH();
  // The refresh must reread the row in place, without moving the area or leaving it at EOF.
  EXPECT_EQ(platform::RecNo(), 3);
  EXPECT_FALSE(platform::Eof());
  EXPECT_EQ(platform::trim(platform::FieldGetByName("NAME").textOr("")), "Z");
}

INSTANTIATE_TEST_SUITE_P(Servers, AreaFunctionsDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
