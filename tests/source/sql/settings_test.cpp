/*
 * Checks the settings of the SQL layer: their start-up values, what each setter accepts and
 * returns, and how some fall back to the active connection. The settings are reached through free
 * functions and keep their value between calls, so the order of calls within a test matters. A
 * setter called without argument usually serves as a reader, and a setter usually returns the
 * value from before the call; the tests pin down the exceptions. The last test covers the
 * adjustment of numeric and memo column sizes, which one of the settings alters.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fake_driver.hpp"
#include "platform/value/date.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/sql_settings.hpp"

namespace vorel::sql::test {
namespace {

class SettingsTest : public SqlTest {};

// Every setting at start-up, read through its getter or its setter called
// without argument (which must not change it).
TEST_F(SettingsTest, EveryDefault) {
  struct Case {
    const char* name;
    // A lambda for each entry keeps the default argument of a setter, which a plain function
    // pointer would lose.
    std::function<Value()> read;
    Value expected;
  };
  const Case cases[] = {
      {"SR_RECNONAME", [] { return SR_RECNONAME(); }, "SR_RECNO"},
      {"SR_DELETEDNAME", [] { return SR_DELETEDNAME(); }, "SR_DELETED"},
      {"SR_FETCHSIZE", [] { return SR_FETCHSIZE(); }, 10},
      {"SR_MAXROWCACHE", [] { return SR_MAXROWCACHE(); }, 1000},
      {"SR_GETFASTOPEN", [] { return SR_GETFASTOPEN(); }, true},
      {"SR_SETFASTOPEN", [] { return SR_SETFASTOPEN(); }, true},
      {"SR_SETEXCLUSIVEMANAGEMENT", [] { return SR_SETEXCLUSIVEMANAGEMENT(); }, false},
      {"SR_CHECKMGMNTIND", [] { return SR_CHECKMGMNTIND(); }, true},
      {"SR_GETSYNTHETICINDEX", [] { return SR_GETSYNTHETICINDEX(); }, false},
      {"SR_SETSYNTHETICINDEXMINIMUN", [] { return SR_SETSYNTHETICINDEXMINIMUN(); }, 3},
      {"SR_SETSVINDEX", [] { return SR_SETSVINDEX(); }, ""},
      {"SR_SETRDDTEMP", [] { return SR_SETRDDTEMP(); }, "DBFCDX"},
      {"SR_SETCOLLATION", [] { return SR_SETCOLLATION(); }, ""},
      {"SR_EVALFILTERS", [] { return SR_EVALFILTERS(); }, false},
      {"SR_ERRORONGOTOTOINVALIDRECORD", [] { return SR_ERRORONGOTOTOINVALIDRECORD(); }, false},
      {"SR_USENULLSFIRST", [] { return SR_USENULLSFIRST(); }, true},
      {"SR_TBLMGMNT", [] { return SR_TBLMGMNT(); }, false},
      {"SR_GETGLOBALOWNER", [] { return SR_GETGLOBALOWNER(); }, ""},
      {"SR_SETGLOBALOWNER", [] { return SR_SETGLOBALOWNER(); }, ""},
      {"SR_GETACTIVEDT", [] { return SR_GETACTIVEDT(); }, platform::today()},
      {"SR_SETCREATEASHISTORIC", [] { return SR_SETCREATEASHISTORIC(); }, false},
      {"SR_HASHISTORIC", [] { return Value(SR_HASHISTORIC()); }, true},
      {"SR_SETNWGCOMPAT", [] { return SR_SETNWGCOMPAT(); }, false},
      {"SR_SETMULTILANG", [] { return SR_SETMULTILANG(); }, false},
      {"SR_SETSHUTDOWN", [] { return SR_SETSHUTDOWN(); }, false},
      {"SR_SETGOTOPONSCOPE", [] { return SR_SETGOTOPONSCOPE(); }, true},
      {"SR_SETSERIALIZEDSTRING", [] { return SR_SETSERIALIZEDSTRING(); }, false},
      {"SR_SETHIDERECNO", [] { return SR_SETHIDERECNO(); }, true},
      {"SR_SETHIDEHISTORIC", [] { return SR_SETHIDEHISTORIC(); }, false},
      {"SR_USEDELETEDS", [] { return SR_USEDELETEDS(); }, true},
      {"SR_SETSERIALIZEARRAYASJSON", [] { return SR_SETSERIALIZEARRAYASJSON(); }, false},
      {"SR_SETSQL2008NEWTYPES", [] { return SR_SETSQL2008NEWTYPES(); }, false},
      {"SETPGSOLDBEHAVIOR", [] { return SETPGSOLDBEHAVIOR(); }, false},
      {"SETFIREBIRDUSESHORTASNUM", [] { return SETFIREBIRDUSESHORTASNUM(); }, false},
      {"SR_GETMULTILANG", [] { return Value(SR_GETMULTILANG()); }, false},
      {"SR_GETGOTOPONSCOPE", [] { return Value(SR_GETGOTOPONSCOPE()); }, true},
      {"SR_GETSERIALIZEDSTRING", [] { return Value(SR_GETSERIALIZEDSTRING()); }, false},
      {"SR_GETHIDERECNO", [] { return Value(SR_GETHIDERECNO()); }, true},
      {"SR_GETHIDEHISTORIC", [] { return Value(SR_GETHIDEHISTORIC()); }, false},
      {"SR_GETSERIALIZEARRAYASJSON", [] { return Value(SR_GETSERIALIZEARRAYASJSON()); }, false},
      {"SR_GETSQL2008NEWTYPES", [] { return Value(SR_GETSQL2008NEWTYPES()); }, false},
      {"GETPGSOLDBEHAVIOR", [] { return Value(GETPGSOLDBEHAVIOR()); }, false},
  };
  for (const auto& c : cases) {
    // Read twice because a setter that stored its missing argument could still return the right
    // value the first time; the second read would show the damage.
    EXPECT_EQ(c.read(), c.expected) << c.name;
    EXPECT_EQ(c.read(), c.expected) << c.name << " changed on a read";
  }
  // Without a connection the owner and tablespace readers ask for one.
  EXPECT_THROW(SR_GETTOOLSOWNER(), platform::Error);
  EXPECT_THROW(SR_SETTBLSPACEDATA(), platform::Error);
  // The getter gives 10 here although the stored setting is 3. On a PostgreSQL connection the same
  // getter gives the stored 3, so the two must not be taken for one value.
  EXPECT_EQ(SR_GETSYNTHETICINDEXMINIMUN(), Value(10));

  // From here on the values belong to a connection, and the readers that raised above now answer
  // with an empty text.
  FakeConnection& c = connect();
  EXPECT_EQ(SR_GETTOOLSOWNER(), Value(""));
  EXPECT_EQ(SR_SETTBLSPACEDATA(), Value(""));
  EXPECT_EQ(SR_SETTBLSPACEINDX(), Value(""));
  EXPECT_EQ(SR_SETTBLSPACELOB(), Value(""));
  EXPECT_EQ(SR_USESEQUENCES(), Value(true));
  EXPECT_EQ(SR_AUTOCOMMIT(), Value(0));
  EXPECT_EQ(SR_ALLINCACHE(), Value(false));
  EXPECT_EQ(SR_SETTRACELOG(), Value("sqltrace.log"));
  EXPECT_EQ(c.nTimeTraceMin, 1000);
  EXPECT_EQ(c.nMaxTextLines, 100);
  EXPECT_TRUE(c.opts.lComments);
}

TEST_F(SettingsTest, SettersReturnThePreviousValueAndTakeOnlyTheirKind) {
  EXPECT_EQ(SR_RECNONAME("  my_recno "), Value("SR_RECNO"));
  // The name is stored trimmed and in upper case.
  EXPECT_EQ(SR_RECNONAME(), Value("MY_RECNO"));
  EXPECT_EQ(SR_SETSYNTHETICINDEXMINIMUN(25), Value(3));
  // The 25 was not kept as given: the setting now reads 10.
  EXPECT_EQ(SR_SETSYNTHETICINDEXMINIMUN(), Value(10));
  EXPECT_EQ(SR_SETEXCLUSIVEMANAGEMENT(true), Value(false));
  // Fast open starts as true; turning exclusive management on has switched it off.
  EXPECT_EQ(SR_GETFASTOPEN(), Value(false));
  EXPECT_EQ(SR_SETCREATEASHISTORIC(true), Value(true));  // the value after the call
  // A number is no driver name, so the call changes nothing and returns the current one.
  EXPECT_EQ(SR_SETRDDTEMP(5), Value("DBFCDX"));
  EXPECT_EQ(SR_SETRDDTEMP(), Value("DBFCDX"));
  EXPECT_EQ(SR_SETTBLMGMNT(Value()), Value(false));  // stores whatever it is given
  // The empty Value has replaced false here, whereas the switches below take it as a plain read.
  EXPECT_EQ(SR_TBLMGMNT(), Value());

  // The plain switches ignore anything but a logical.
  for (auto set : {SR_SETMULTILANG, SR_SETGOTOPONSCOPE, SR_SETHIDERECNO, SR_USEDELETEDS, SETPGSOLDBEHAVIOR}) {
    // Called through a pointer, a function has no default argument, so the empty Value is passed
    // by hand to read the setting. The last read of the round proves that neither 1 nor "T" was
    // stored, even where the switch was already true.
    Value before = set(Value());
    EXPECT_EQ(set(Value(1)), before);
    EXPECT_EQ(set(Value("T")), before);
    EXPECT_EQ(set(Value()), before);
  }
}

TEST_F(SettingsTest, SvIndexCodeIsCheckedAndTakenOnce) {
  // "a.b" and "a b" are three characters long like the accepted "A01" but hold a dot or a space;
  // "ab" is too short.
  EXPECT_THROW(SR_SETSVINDEX("a.b"), platform::Error);
  EXPECT_THROW(SR_SETSVINDEX("ab"), platform::Error);
  EXPECT_THROW(SR_SETSVINDEX("a b"), platform::Error);
  try {
    SR_SETSVINDEX(" x.");
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.operation, "SR_SetSVIndex()");
    // The value is quoted untrimmed: of the two spaces before x, one belongs to the message and
    // one to the value.
    EXPECT_EQ(e.description, "Invalid parameter:  x. - RollBack executed.");
  }
  EXPECT_EQ(SR_SETSVINDEX("A01"), Value(""));
  // Reading this code uses it up: the first call hands over "A01" and clears it, so a caller has
  // to keep what it gets.
  EXPECT_EQ(SR_GETSVINDEX(), Value("A01"));
  EXPECT_EQ(SR_GETSVINDEX(), Value(""));
}

TEST_F(SettingsTest, OwnersAndTablespacesFallBackToTheConnection) {
  // The server kind matters as well as the owner and tablespace in the text: the check on the
  // synthetic index minimum below holds for PostgreSQL.
  connect(sysid::PostgreSql, "HST=h;DTB=d;UID=u;OWNER=sales;TABLESPACE_DATA=fast");
  // The dot is added to the owner, so the result can be put straight in front of a table name.
  EXPECT_EQ(SR_GETTOOLSOWNER(), Value("sales."));
  // Read without argument, the setter falls back to the connection's owner, while
  // SR_GETGLOBALOWNER shows only the global setting, still empty.
  EXPECT_EQ(SR_SETGLOBALOWNER(), Value("sales."));
  EXPECT_EQ(SR_GETGLOBALOWNER(), Value(""));
  // Returns empty and not "sales.", because the fallback is worked out on reading and never
  // stored. Once set, "app" wins over the connection's owner.
  EXPECT_EQ(SR_SETTOOLSOWNER("app"), Value(""));
  EXPECT_EQ(SR_GETTOOLSOWNER(), Value("app."));

  EXPECT_EQ(SR_SETTBLSPACEDATA(), Value("fast"));
  EXPECT_EQ(SR_SETTBLSPACEDATA("other"), Value(""));  // the connection's value was not stored
  EXPECT_EQ(SR_SETTBLSPACEDATA(), Value("other"));
  EXPECT_EQ(SR_GETSYNTHETICINDEXMINIMUN(), Value(3));  // PostgreSQL uses the setting

  EXPECT_EQ(SR_SETUSESEQUENCES(false), Value(true));
  EXPECT_EQ(SR_USESEQUENCES(), Value(false));
}

TEST_F(SettingsTest, ActiveDate) {
  platform::Date d = platform::makeDate(2020, 2, 29);
  EXPECT_EQ(SR_SETACTIVEDATE(d), Value(platform::today()));
  EXPECT_EQ(SR_GETACTIVEDT(), Value(d));
  EXPECT_EQ(SR_SETACTIVEDATE("x"), Value(d));
  // Without argument this one is no reader: it puts today back as the active date in place of the
  // date in 2020.
  EXPECT_EQ(SR_SETACTIVEDT(), Value(platform::today()));  // the new value
}

TEST_F(SettingsTest, AdjustNum) {
  // Each row is name, type, length and decimals. Without the compatibility switch, A is cut from
  // 25 to 19 digits, B stays at 5 with 4 decimals, and memo C grows from 4 to 10. D keeps its 30,
  // so the limit of 19 is not applied to character columns.
  std::vector<StructRow> in = {{"A", "N", 25, 2}, {"B", "N", 5, 4}, {"C", "M", 4, 0}, {"D", "C", 30, 0}};
  auto out = SR_ADJUSTNUM(in);
  EXPECT_EQ(out[0].length, 19);
  EXPECT_EQ(out[1].length, 5);
  EXPECT_EQ(out[1].decimals, 4);
  EXPECT_EQ(out[2].length, 10);
  EXPECT_EQ(out[3].length, 30);
  EXPECT_EQ(in[0].length, 25);  // the input is not changed

  // With the switch on, a numeric column gets one more place, so B goes from 5 to 6, and its
  // decimals must stay below the new length less one.
  SR_SETNWGCOMPAT(true);
  out = SR_ADJUSTNUM(in);
  EXPECT_EQ(out[1].length, 6);
  EXPECT_EQ(out[1].decimals, 4);  // 4 < 6 - 1
  // Length 3 becomes 4. The 3 decimals are not below 4 - 1, so they are reduced to 4 - 2 = 2.
  out = SR_ADJUSTNUM({{"E", "N", 3, 3}});
  EXPECT_EQ(out[0].length, 4);
  EXPECT_EQ(out[0].decimals, 2);
}

}  // namespace
}  // namespace vorel::sql::test
