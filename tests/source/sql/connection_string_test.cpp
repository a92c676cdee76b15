/*
 * Runs connection strings through a fake connection and through the split, build, redact and
 * detect functions by themselves. The text is a list of KEY=value pairs parted by semicolons; a
 * value in braces may hold a semicolon, and }} inside braces stands for one }. Building and
 * splitting have to agree on that rule, or part of a value could turn into further keys.
 */
#include "source/sql/connection_string.hpp"

#include <gtest/gtest.h>

#include "fake_driver.hpp"

namespace vorel::sql::test {
namespace {

class ConnectionStringTest : public SqlTest {};

TEST_F(ConnectionStringTest, KeysFillTheMembers) {
  // The first key is trimmed and read in either case, and the unknown key and the empty pairs at
  // the end are passed over.
  FakeConnection& c = connect(sysid::PostgreSql,
                              " hst =db.local;DTB=erp;UID=ana;PWD=s3cret;PRT=6543;CHARSET=latin1;AUTOCOMMIT=5;"
                              "OWNER=sales;CLUSTER=y;COMPRESS=TRUE;TABLESPACE_INDEX=ix;APP=tool;SSLCERT=c.pem;"
                              "SSLKEY=k.pem;unknown=1;;");
  EXPECT_EQ(c.cHost, "db.local");
  EXPECT_EQ(c.cDTB, "erp");
  EXPECT_EQ(c.user(), "ana");
  EXPECT_EQ(c.password(), "s3cret");
  EXPECT_EQ(c.cPort, 6543);
  EXPECT_EQ(c.cCharSet, "latin1");
  EXPECT_EQ(c.nAutoCommit, 5);
  EXPECT_EQ(c.cOwner, "sales.");
  EXPECT_TRUE(c.opts.lCluster);
  EXPECT_TRUE(c.opts.lCompress);
  EXPECT_EQ(c.cDsnTblIndx, "ix");
  EXPECT_EQ(c.cApp, "tool");
  EXPECT_EQ(c.sslcert, "c.pem");
  EXPECT_EQ(c.sslkey, "k.pem");
  EXPECT_FALSE(c.oSqlTransact->cPort == std::nullopt);
}

TEST_F(ConnectionStringTest, RepeatedKeysConcatenateAndPortsReadAsNumbers) {
  // HST and SERVER feed the same member, in the order given. A port that is no number reads as 0,
  // which differs from no PRT key at all, nullopt.
  FakeConnection& c = connect(sysid::MySql, "HST=a;HST=b;SERVER=c;PRT=x1;UID=u");
  EXPECT_EQ(c.cHost, "abc");
  EXPECT_EQ(c.cPort, 0);
  EXPECT_FALSE(c.opts.lCompress);
  FakeConnection& d = connect(sysid::MySql, "HST=a;UID=u");
  EXPECT_EQ(d.cPort, std::nullopt);
}

TEST_F(ConnectionStringTest, YesIsAWholeWord) {
  struct Case {
    const char* value;
    bool yes;
  };
  // E, TR, the comma form and the empty text are pieces of a list such as Y,S,TRUE, so a test by
  // substring would wrongly accept them.
  const Case cases[] = {{"Y", true},   {"s", true},    {"True", true}, {"", false}, {"E", false},
                        {"TR", false}, {"Y,S", false}, {"yes", false}, {"N", false}};
  for (const Case& k : cases) {
    const std::string v = k.value;
    FakeConnection& c = connect(sysid::MySql, "HST=h;UID=u;CLUSTER=" + v + ";COMPRESS=" + v);
    EXPECT_EQ(c.opts.lCluster, k.yes) << "CLUSTER=" << v;
    EXPECT_EQ(c.opts.lCompress, k.yes) << "COMPRESS=" << v;
  }
}

TEST_F(ConnectionStringTest, ValuesArriveIntact) {
  // A value may hold "=" as it is and ";" (or a leading "{") in braces.
  FakeConnection& c = connect(sysid::MySql, "HST=h;PWD=x=y;UID=u");
  EXPECT_EQ(c.password(), "x=y");
  // Unquoted, this password would add evil to cHost, since repeated keys concatenate.
  std::string password = "p;HST=evil;{x}}y";
  std::string user = "{odd}";
  std::string cs = buildConnectionString({{"HST", "real"}, {"DTB", "d"}, {"UID", user}, {"PWD", password}});
  FakeConnection& e = connect(sysid::MySql, cs);
  EXPECT_EQ(e.cHost, "real");
  EXPECT_EQ(e.user(), user);
  EXPECT_EQ(e.password(), password);
  EXPECT_EQ(SR_DETECTDBFROMDSN(buildConnectionString({{"HST", "h"}, {"PWD", "a;PGS=1"}})), 0);
}

TEST_F(ConnectionStringTest, Split) {
  // Splitting keeps the blanks around B, drops the tail behind the closing brace, and tells a key
  // without an equals sign from one with an empty value.
  auto pairs = splitConnectionString("A=1; B ;C={x;y}}z}tail;D=;=e");
  ASSERT_EQ(pairs.size(), 5u);
  EXPECT_EQ(pairs[0].key, "A");
  EXPECT_EQ(pairs[0].value, "1");
  EXPECT_EQ(pairs[1].key, " B ");
  EXPECT_FALSE(pairs[1].hasValue);
  EXPECT_EQ(pairs[2].value, "x;y}z");
  EXPECT_EQ(pairs[3].value, "");
  EXPECT_TRUE(pairs[3].hasValue);
  EXPECT_EQ(pairs[4].key, "");
  EXPECT_EQ(pairs[4].value, "e");
  EXPECT_EQ(splitConnectionString("PWD={unterminated").at(0).value, "unterminated");
}

TEST_F(ConnectionStringTest, RedactionHidesOnlyThePassword) {
  // The five stars do not tell the length: top has three letters.
  EXPECT_EQ(redactConnectionString("HST=h;UID=u;pwd=top;DTB=d"), "HST=h;UID=u;pwd=*****;DTB=d");
  EXPECT_EQ(redactConnectionString("HST=h;PWD={a;b}"), "HST=h;PWD=*****");
}

TEST_F(ConnectionStringTest, EmptyStringIsRefused) {
  journal().systemId = sysid::MySql;
  EXPECT_EQ(SR_ADDCONNECTION(3, ""), -1);
  EXPECT_EQ(SR_GETACTIVECONNECTION(), 0);
  std::string log = readFile("sqlerror.log");
  EXPECT_NE(log.find(": Invalid connection string :\t\r\n"), std::string::npos) << log;
}

TEST_F(ConnectionStringTest, DetectFromDsn) {
  struct Case {
    const char* text;
    int type;
  };
  // The key decides the number, in either case of its letters; DSN in front of PGS gives 1, not 4.
  const Case cases[] = {
      {"HST=h;DTB=d;UID=u;PWD=p", 0},
      {"PGS=h;UID=u", 4},
      {"mysql=h", 3},
      {"OCI=x", 5},
      {"OCI2=x", 8},
      {"MARIA=x", 7},
      {"FB=x", 6},
      {"ib=x", 6},
      {"DSN=x;PGS=y", 1},
      {"driver=x", 1},
      {" PGS=h", 0},  // the key is not trimmed
  };
  for (const auto& c : cases) EXPECT_EQ(SR_DETECTDBFROMDSN(c.text), c.type) << c.text;
  EXPECT_EQ(DETECTDBFROMDSN("PGS=h"), 4);
}

}  // namespace
}  // namespace vorel::sql::test
