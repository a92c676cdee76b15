/*
 * Pins the SQL text and the yes/no answers that each server's Dialect gives, without a connection.
 * Most tests hold a table of cases: a label, a lambda that asks one dialect and turns the answer
 * into a string, and the text expected per server. A loop then hands the lambda the dialects that
 * dialectOf returns for the system numbers. The comparison is exact, so blanks count. A changed
 * answer has to be changed in the column of its server, and a new question needs a text in every
 * column.
 */
#include "source/sql/dialect.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "platform/value/date.hpp"
#include "source/sql/field_types.hpp"
#include "source/sql/system_ids.hpp"

namespace vorel::sql::test {
namespace {

// An empty list gives an empty text, which is how the tables write that a server needs no
// statements.
std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += (out.empty() ? "" : " | ") + t;
  return out;
}

std::string joined(const std::vector<Dialect::SessionStep>& steps) {
  std::string out;
  for (const Dialect::SessionStep& s : steps) {
    using K = Dialect::SessionStep::Kind;
    // Raising and Send steps carry their statement behind the word; for a commit or a stale step
    // sql is expected to be empty, so the word stands alone. A kind that is none of the first
    // three prints as stale.
    const char* kind = s.kind == K::Raising  ? "raise "
                       : s.kind == K::Send   ? "send "
                       : s.kind == K::Commit ? "commit"
                                             : "stale";
    out += (out.empty() ? "" : " | ") + std::string(kind) + s.sql;
  }
  return out;
}

std::string lockText(const Dialect& d) {
  // The name arrives as a finished literal, quotes included, and 60 shows up only in MySQL's text,
  // where GET_LOCK waits by itself. PostgreSQL's pg_try_advisory_lock returns at once, so there
  // the retry flag is set and "again" is printed.
  const auto lock = d.catalogueSetupLock("'erp'", 60);
  if (!lock) return "none";
  return lock->take + " / " + lock->release + (lock->retry ? " / again" : "");
}

std::string lockRows(const Dialect& d) {
  const auto rows = d.lockRowTexts();
  return rows ? rows->ownSession + " / " + rows->liveSessions : "none";
}

// Each answer of the dialect as the statements have always been written: for
// MySQL (and MariaDB alike), PostgreSQL, and a system without texts.
TEST(DialectTest, AnswersPerServer) {
  // A leap day at 13:05:09.250; the second member is milliseconds since midnight, 47109250.
  const platform::Timestamp stamp{platform::makeDate(2024, 2, 29).julian, ((13 * 60 + 5) * 60 + 9) * 1000 + 250};
  struct Case {
    const char* answer;
    std::function<std::string(const Dialect&)> ask;
    std::string mysql;
    // PostgreSQL's literal opens with E only when the text has a backslash: O'Brien stays a plain
    // literal, while C:\d becomes E'C:\\d'. The escape doubles the backslash, and without the E
    // the server would, in its standard setting, store both.
    std::string postgres;
    // Expected for sysid::Unknown. An empty text here means that the dialect has no statement for
    // the question, so a caller must be ready for one.
    std::string other;
  };
  // In the lock wait row the argument is in milliseconds. MySQL's variable counts whole seconds
  // and the value is rounded up, so 1 gives 1 and 2500 gives 3, while PostgreSQL takes 1 and 2500
  // as they are. In the escape rows MySQL writes the newline and byte 1a as \n and \Z; the others
  // double only the quote and the backslash, and drop a NUL byte, which PostgreSQL text cannot
  // hold.
  const Case cases[] = {
      {"escape", [](const Dialect& d) { return d.escapeText("a'b\\c\n\"\x1a"); }, "a\\'b\\\\c\\n\\\"\\Z",
       "a''b\\\\c\n\"\x1a", "a''b\\\\c\n\"\x1a"},
      {"escape NUL", [](const Dialect& d) { return d.escapeText(std::string("a\0b", 3)); }, "a\\0b", "ab", "ab"},
      {"text", [](const Dialect& d) { return d.textLiteral("O'Brien"); }, "'O\\'Brien'", "'O''Brien'", "'O''Brien'"},
      {"text with backslash", [](const Dialect& d) { return d.textLiteral("C:\\d"); }, "'C:\\\\d'", "E'C:\\\\d'",
       "'C:\\\\d'"},
      {"escaped opening", [](const Dialect& d) { return std::string(d.escapedTextOpening()); }, "'", "E'", "'"},
      {"logical", [](const Dialect& d) { return d.logicalLiteral(true) + d.logicalLiteral(false); }, "10", "truefalse",
       "truefalse"},
      {"timestamp", [&](const Dialect& d) { return d.timestampLiteral(stamp); },
       "'" + platform::timestampText(stamp, "yyyy-mm-dd") + "'", "'" + platform::timestampIsoText(stamp) + "'",
       "'" + platform::timestampIsoText(stamp) + "'"},
      {"generated date", [](const Dialect& d) { return d.generatedDateLiteral("20240229"); },
       "str_to_date( '20240229', '%Y%m%d' )", "'20240229'", "str_to_date( '20240229', '%Y%m%d' )"},
      {"generated logical", [](const Dialect& d) { return std::string(d.builtLogicalLiteral(true)); }, "1", "true",
       "1"},
      {"today", [](const Dialect& d) { return std::string(d.currentDate()); }, "CURDATE() ", "CURRENT_DATE ",
       "CURRENT_DATE "},
      {"identifier",
       [](const Dialect& d) { return std::string(1, d.identifierQuote()) + (d.foldsIdentifiers() ? "fold" : "keep"); },
       "`fold", "\"fold", "\"keep"},
      {"connect", [](const Dialect& d) { return joined(d.connectStatements()); },
       "SET NAMES latin1 | SET SESSION sql_mode = TRIM(BOTH ',' FROM REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), "
       "',NO_BACKSLASH_ESCAPES,', ',')) | SET character_set_results = utf8mb4",
       "", ""},
      {"session", [](const Dialect& d) { return joined(d.sessionSteps("WIN1252")); },
       "raise set session autocommit=0; | raise set session sql_mode = 'PIPES_AS_CONCAT' | raise SET SESSION sql_mode "
       "= CONCAT(@@SESSION.sql_mode, ',STRICT_ALL_TABLES') | raise SET SESSION TRANSACTION ISOLATION LEVEL READ "
       "UNCOMMITTED",
       "send SET CLIENT_ENCODING to 'WIN1252' | send SET xmloption to 'DOCUMENT' | commit | stale | commit", ""},
      {"minimal session", [](const Dialect& d) { return joined(d.minimalSessionSteps()); },
       "send set session autocommit=0; | send SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED",
       "send SET CLIENT_ENCODING to 'SQL_ASCII' | commit", ""},
      {"client encoding",
       [](const Dialect& d) { return d.clientEncoding("UTF8") + " " + d.clientEncoding("SQL_ASCII"); }, "LATIN1 LATIN1",
       "UTF8 LATIN1", "LATIN1 LATIN1"},
      {"setup lock", lockText,
       "SELECT GET_LOCK(CONCAT('SR_MGMNT_', MD5(CONCAT(IFNULL(DATABASE(), ''), '/', 'erp'))), 60) / SELECT "
       "RELEASE_LOCK(CONCAT('SR_MGMNT_', MD5(CONCAT(IFNULL(DATABASE(), ''), '/', 'erp'))))",
       "SELECT CASE WHEN pg_try_advisory_lock(1447645260, hashtext('erp')) THEN 1 ELSE 0 END / SELECT "
       "pg_advisory_unlock(1447645260, hashtext('erp')) / again",
       "none"},
      {"snapshot", [](const Dialect& d) { return joined(d.snapshotReadStatements()); },
       "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ | START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY",
       "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY", ""},
      {"lock wait", [](const Dialect& d) { return d.lockWaitText(1) + " | " + d.lockWaitText(2500); },
       "SET SESSION lock_wait_timeout = 1 | SET SESSION lock_wait_timeout = 3",
       "SET lock_timeout = 1 | SET lock_timeout = 2500", "SET lock_timeout = 1 | SET lock_timeout = 2500"},
      {"lock wait default", [](const Dialect& d) { return d.lockWaitDefaultText(); },
       "SET SESSION lock_wait_timeout = DEFAULT", "SET lock_timeout = DEFAULT", "SET lock_timeout = DEFAULT"},
      {"cluster", [](const Dialect& d) { return d.clusterNodeQuery(); }, "SHOW VARIABLES LIKE 'wsrep_on'", "", ""},
      {"lock rows", lockRows, "none",
       "(select pg_backend_pid()) / (select pg_stat_get_backend_pid(pg_stat_get_backend_idset()))", "none"},
      {"lock session column", [](const Dialect& d) { return std::string(d.lockSessionColumnType()); }, "DECIMAL(8)",
       "NUMERIC(10)", "NUMERIC(10)"},
      {"tables", [](const Dialect& d) { return d.listTablesQuery("") + " | " + d.listTablesQuery("'erp'"); },
       "show tables | show tables",
       "select tablename from pg_tables where schemaname = 'public' order by tablename | select tablename from "
       "pg_tables where schemaname = 'erp' order by tablename",
       " | "},
      {"conflict text",
       [](const Dialect& d) {
         return std::string(d.conflictText("Deadlock found when trying to get lock; x") ? "yes" : "no");
       },
       "yes", "no", "no"},
      {"drop index", [](const Dialect& d) { return d.dropIndexText("\"i1\"", "erp.\"t\""); },
       "DROP INDEX \"i1\" ON erp.\"t\"", "DROP INDEX \"i1\"", "DROP INDEX \"i1\""},
      {"drop constraint",
       [](const Dialect& d) {
         // The flag says whether the constraint is the primary key. MySQL drops that one without a
         // name and a foreign key by name; the others use one form for both.
         return d.dropConstraintClause("`c`", true) + "|" + d.dropConstraintClause("`c`", false);
       },
       " DROP PRIMARY KEY| DROP FOREIGN KEY `c`", " DROP CONSTRAINT `c`| DROP CONSTRAINT `c`",
       " DROP CONSTRAINT `c`| DROP CONSTRAINT `c`"},
      {"rename to", [](const Dialect& d) { return d.renamedTableName("erp.", "\"n\""); }, "erp.\"n\"", "\"n\"", ""},
      {"table rules",
       [](const Dialect& d) {
         // One letter per rule, a dash for no, in this fixed order. --PI for MySQL reads: no
         // record-number sequence, no field defaults, primary keys share one name, and the
         // constraint holds its index.
         return std::string(d.recnoSequence() ? "S" : "-") + (d.setsFieldDefaults() ? "D" : "-") +
                (d.primaryKeysShareOneName() ? "P" : "-") + (d.constraintHoldsItsIndex() ? "I" : "-");
       },
       "--PI", "SD--", "----"},
      {"synthetic minimum", [](const Dialect& d) { return std::string(d.usesSyntheticMinimum() ? "yes" : "no"); }, "no",
       "yes", "no"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.ask(dialectOf(sysid::MySql)), c.mysql) << c.answer;
    EXPECT_EQ(c.ask(dialectOf(sysid::MariaDb)), c.mysql) << c.answer << " (MariaDB)";
    EXPECT_EQ(c.ask(dialectOf(sysid::PostgreSql)), c.postgres) << c.answer;
    EXPECT_EQ(c.ask(dialectOf(sysid::Unknown)), c.other) << c.answer;
  }
}

TEST(DialectTest, EachSystemNumberHasItsOwn) {
  // A system number in the list must get a dialect that reports the same number, so MariaDB shares
  // MySQL's texts without being taken for it.
  for (int id : {sysid::Unknown, sysid::Oracle, sysid::MySql, sysid::PostgreSql, sysid::Firebird, sysid::MariaDb})
    EXPECT_EQ(dialectOf(id).systemId(), id);
  // The joins of MariaDB are written from MySQL's row of the keyword table.
  EXPECT_EQ(dialectOf(sysid::MariaDb).joinKeywordSystem(), sysid::MySql);
  EXPECT_EQ(dialectOf(sysid::PostgreSql).joinKeywordSystem(), sysid::PostgreSql);
  // Oracle keeps the synthetic-index setting; a number outside the list is
  // a system without texts.
  EXPECT_TRUE(dialectOf(sysid::Oracle).usesSyntheticMinimum());
  EXPECT_EQ(dialectOf(99).escapeText("'"), "''");
  EXPECT_EQ(&dialectOf(sysid::MySql), &dialectOf(sysid::MySql));
}

// The answers the work area's reads, seeks and literals take, as their
// statements have always been written.
TEST(DialectTest, ReadsAndSeeksPerServer) {
  using platform::ValueType;
  const auto yes = [](bool b) { return std::string(b ? "Y" : "-"); };
  struct Case {
    const char* answer;
    std::function<std::string(const Dialect&)> ask;
    std::string mysql;
    std::string postgres;
    std::string other;
  };
  // The limit goes into the tail as it is given, leading blanks included. For the highest record
  // number PostgreSQL sorts downwards and takes one row, the others ask for MAX. In the index list
  // the name is folded to lower case, loses its trailing blank and has its quote doubled, giving
  // 'cli''ent', and column 3 is written as 03.
  const Case cases[] = {
      {"row limit", [](const Dialect& d) { return d.rowLimitTail("1") + "|" + d.rowLimitTail("   12"); },
       " LIMIT 1| LIMIT    12", " LIMIT 1| LIMIT    12", "|"},
      {"highest recno", [](const Dialect& d) { return d.highestRecnoQuery("\"r_e_c_n_o_\"", "erp.\"t\""); },
       "SELECT MAX( \"r_e_c_n_o_\" ) FROM erp.\"t\"",
       "SELECT \"r_e_c_n_o_\" FROM erp.\"t\" ORDER BY \"r_e_c_n_o_\" DESC LIMIT 1",
       "SELECT MAX( \"r_e_c_n_o_\" ) FROM erp.\"t\""},
      {"xml cast", [](const Dialect& d) { return std::string(d.xmlReadCast()); }, "", "::varchar", ""},
      {"logical",
       [](const Dialect& d) {
         return std::string(d.builtLogicalLiteral(true)) + "/" + std::string(d.builtLogicalLiteral(false));
       },
       "1/0", "true/false", "1/0"},
      // streams, union terms, exact match, negative
      // bounds, timestamps, blanks cut, empty date NULL, old behaviour.
      {"read rules",
       [&](const Dialect& d) {
         // The position is the meaning. MySQL's Y--YY--- says yes to streaming, to lowering
         // negative bounds and to timestamp literals; PostgreSQL's YYY-YYYY says no only to
         // lowering negative bounds. A question added in the middle would shift the letters in all
         // three columns.
         return yes(d.streamsPageRows()) + yes(d.keyReadsAsUnionTerms()) + yes(d.seekMatchesKeysExactly()) +
                yes(d.lowersNegativeDecimalBounds()) + yes(d.writesTimestampLiterals()) +
                yes(d.comparesTextWithoutTrailingBlanks()) + yes(d.emptyDateIsNull()) +
                yes(d.emptyTextFollowsOldBehavior());
       },
       "Y--YY---", "YYY-YYYY", "--------"},
      {"empty is nothing",
       [&](const Dialect& d) {
         std::string out;
         // Seven letters in the order of this list. Only PostgreSQL answers no for Nil and Array,
         // and a logical value does not count as nothing on the servers asked.
         for (ValueType t : {ValueType::Text, ValueType::Number, ValueType::Date, ValueType::Timestamp,
                             ValueType::Logical, ValueType::Nil, ValueType::Array})
           out += yes(d.emptyValueIsNothing(t));
         return out;
       },
       "YYYY-YY", "YYYY---", "YYYY-YY"},
      {"escaped literal",
       [](const Dialect& d) { return d.escapedTextLiteral("O'B\\ ") + "|" + d.escapedTextLiteral(""); },
       "'O\\'B\\\\ '|''", "E'O''B\\\\ '|E''", "'O''B\\\\ '|''"},
      {"index column rows", [](const Dialect& d) { return d.indexColumnRowsQuery("erp.`t`"); },
       "show index from erp.`t`", "", ""},
      {"index list",
       [](const Dialect& d) { return d.indexListQuery("Cli'Ent ") + "|" + d.indexColumnQuery("16384", 3); }, "|",
       "SELECT DISTINCT cls.oid, cls.relname as idxname FROM pg_index idx JOIN pg_class cls ON cls.oid=indexrelid "
       "JOIN pg_class tab ON tab.oid=indrelid WHERE tab.relname = 'cli''ent' order by idxname|SELECT "
       "pg_get_indexdef(16384,03,true)",
       "|"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.ask(dialectOf(sysid::MySql)), c.mysql) << c.answer;
    EXPECT_EQ(c.ask(dialectOf(sysid::MariaDb)), c.mysql) << c.answer << " (MariaDB)";
    EXPECT_EQ(c.ask(dialectOf(sysid::PostgreSql)), c.postgres) << c.answer;
    EXPECT_EQ(c.ask(dialectOf(sysid::Unknown)), c.other) << c.answer;
  }
}

// The writes' and the table definitions' answers, as the statements have
// always been written; MySQL and MariaDB differ in the storage clause only.
TEST(DialectTest, WritesAndTableDefinitionsPerServer) {
  struct Case {
    const char* answer;
    std::function<std::string(const Dialect&)> ask;
    std::string mysql;
    // The storage clause needs this column: for "50499" MySQL writes Type=InnoDb and for "50500"
    // Engine=InnoDb, while MariaDB writes Engine for both.
    std::string mariaDb;
    std::string postgres;
    std::string other;
  };
  auto yes = [](bool b) { return std::string(b ? "yes" : "no"); };
  // PostgreSQL's insert returns the record number itself, on MySQL the number comes with the
  // result, and an unknown system offers neither. The record-number column differs in the same
  // way, AUTO_INCREMENT against a default taken from a sequence, whose name arrives already
  // quoted.
  const Case cases[] = {
      {"insert number",
       [&](const Dialect& d) { return yes(d.insertReturnsRecno()) + " " + yes(d.insertIdComesWithResult()); }, "no yes",
       "no yes", "yes no", "no no"},
      {"column family", [](const Dialect& d) { return d.family() == ServerFamily::MariaDb ? "M" : "P"; }, "M", "M", "P",
       "P"},
      {"recno column", [](const Dialect& d) { return d.recnoColumnDefinition(15, 0, "'t_sq'"); },
       "BIGINT (15) NOT NULL UNIQUE AUTO_INCREMENT ", "BIGINT (15) NOT NULL UNIQUE AUTO_INCREMENT ",
       "NUMERIC (15,0) default (nextval('t_sq')) NOT NULL UNIQUE",
       "NUMERIC (15,0) default (nextval('t_sq')) NOT NULL UNIQUE"},
      {"column defaults",
       [](const Dialect& d) {
         // MySQL gives no default for the deleted flag and a single blank for a number; the bar
         // keeps the two apart so that the blank can be seen.
         return std::string(d.deletedFlagDefault()) + "|" + std::string(d.numberColumnDefault());
       },
       "| ", "| ", " default ' '|  default 0 ", " default ' '|  default 0 "},
      {"storage", [](const Dialect& d) { return d.tableStorageClause("50499") + "|" + d.tableStorageClause("50500"); },
       " Type=InnoDb | Engine=InnoDb ", " Engine=InnoDb | Engine=InnoDb ", "|", "|"},
      {"collations",
       [](const Dialect& d) {
         // Both sides ask for byte order in a column, latin1_bin on MySQL and collation C
         // elsewhere; only MySQL also sets it for the table as a whole.
         return std::string(d.tableCollationClause()) + "|" + std::string(d.byteOrderColumnCollation());
       },
       "DEFAULT CHARACTER SET latin1 COLLATE latin1_bin |CHARACTER SET latin1 COLLATE latin1_bin",
       "DEFAULT CHARACTER SET latin1 COLLATE latin1_bin |CHARACTER SET latin1 COLLATE latin1_bin", "|COLLATE \"C\"",
       "|COLLATE \"C\""},
      {"drop table",
       [&](const Dialect& d) { return std::string(d.dropTableOption()) + "|" + yes(d.indexesRecnoApart()); }, "|no",
       "|no", " CASCADE|yes", "|no"},
      {"nullability",
       [](const Dialect& d) {
         // MODIFY restates the column, so the type has to be passed in; ALTER COLUMN only sets or
         // drops NOT NULL and leaves the type unused.
         return d.nullabilityClause("`a`", "CHAR (2)", true) + "|" + d.nullabilityClause("`a`", "CHAR (2)", false);
       },
       " MODIFY `a` CHAR (2) NOT NULL| MODIFY `a` CHAR (2) NULL",
       " MODIFY `a` CHAR (2) NOT NULL| MODIFY `a` CHAR (2) NULL",
       " ALTER COLUMN `a` SET NOT NULL| ALTER COLUMN `a` DROP NOT NULL",
       " ALTER COLUMN `a` SET NOT NULL| ALTER COLUMN `a` DROP NOT NULL"},
      {"catalogue constraint drop",
       [](const Dialect& d) {
         // Close to dropConstraintClause but not the same text: DROP PRIMARY KEY ends in a blank
         // here and not there, so swapping the two would change the statement.
         return d.catalogueConstraintDropClause("`c`", true) + "|" + d.catalogueConstraintDropClause("`c`", false);
       },
       " DROP PRIMARY KEY | DROP FOREIGN KEY `c`", " DROP PRIMARY KEY | DROP FOREIGN KEY `c`",
       " DROP CONSTRAINT `c`| DROP CONSTRAINT `c`", " DROP CONSTRAINT `c`| DROP CONSTRAINT `c`"},
      {"add column",
       [](const Dialect& d) { return d.addColumnClause("`a`") + "|" + std::string(d.addedNotNullNumberRule()); },
       " ADD `a` |DEFAULT 0 NOT NULL", " ADD `a` |DEFAULT 0 NOT NULL", " ADD COLUMN `a` |NOT NULL",
       " ADD COLUMN `a` |NOT NULL"},
      {"change column",
       [&](const Dialect& d) {
         // MySQL's MODIFY COLUMN has to be followed by the whole definition, hence
         // restatesChangedColumn is yes; PostgreSQL's clause ends in TYPE and takes the new type,
         // and a text column needs a cast to become a number.
         return d.changeColumnClause("`a`") + "|" + yes(d.restatesChangedColumn()) + " " + yes(d.castsTextToNumber());
       },
       " MODIFY COLUMN `a` |yes no", " MODIFY COLUMN `a` |yes no", " ALTER `a` TYPE  |no yes",
       " ALTER `a` TYPE  |no yes"},
      {"altered memo, text and number",
       [&](const Dialect& d) { return std::string(d.alteredMemoType()) + "|" + yes(d.convertsTextAndNumberColumns()); },
       "|no", "|no", "TEXT|yes", "|no"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.ask(dialectOf(sysid::MySql)), c.mysql) << c.answer;
    EXPECT_EQ(c.ask(dialectOf(sysid::MariaDb)), c.mariaDb) << c.answer << " (MariaDB)";
    EXPECT_EQ(c.ask(dialectOf(sysid::PostgreSql)), c.postgres) << c.answer;
    EXPECT_EQ(c.ask(dialectOf(sysid::Unknown)), c.other) << c.answer;
  }
  // The column family is the one the type table gives the system number.
  for (int id : {sysid::Unknown, sysid::Oracle, sysid::MySql, sysid::PostgreSql, sysid::Firebird, sysid::MariaDb})
    EXPECT_EQ(dialectOf(id).family(), serverFamily(id)) << id;
}

// escapeKeepsText answers what escapeText does, byte by byte: every byte
// alone and inside a text, on every server.
TEST(DialectTest, EscapeKeepsTextExactlyWhenTheEscapeChangesNothing) {
  for (int id : {sysid::MySql, sysid::MariaDb, sysid::PostgreSql, sysid::Unknown}) {
    const Dialect& d = dialectOf(id);
    EXPECT_TRUE(d.escapeKeepsText("")) << id;
    // An int counter, as an unsigned char would wrap from 255 to 0 and never end the loop.
    for (int b = 0; b < 256; ++b) {
      // Built with a length, so byte 0 is a real one-byte text; MySQL writes it as two characters
      // and the others drop it, and both count as a change.
      const std::string alone(1, static_cast<char>(b));
      const std::string inside = "ab" + alone + "cd";
      // A wrong yes would let a quote through unescaped; a wrong no would only cost a needless
      // escape. Comparing with the real outcome catches both.
      EXPECT_EQ(d.escapeKeepsText(alone), d.escapeText(alone) == alone) << id << " byte " << b;
      EXPECT_EQ(d.escapeKeepsText(inside), d.escapeText(inside) == inside) << id << " byte " << b;
    }
  }
}

// The catalogue's existence conditions, the record-number index question
// and the column-name keys, with names written plain, quoted and with an
// owner, for each server as the probes have always sent them.
TEST(DialectTest, CatalogueProbesAndTheProgramsQuestions) {
  struct Case {
    const char* answer;
    std::function<std::string(const Dialect&)> ask;
    std::string mysql;
    std::string postgres;
    // Probes are empty here although the family answer is PostgreSQL: the family alone does not
    // tell that a server can be probed.
    std::string other;
  };
  // The condition MySQL writes for the plain name t, which has no owner: current database, name
  // compared in upper case. Several rows share it.
  const std::string mySchema = "TABLE_SCHEMA = DATABASE() AND UPPER(TABLE_NAME) = 'T'";
  // A plain name is compared in upper case on MySQL, a quoted one exactly and with its doubled
  // quote mark made single; an owner in front takes the place of DATABASE(). PostgreSQL gets the
  // name as written, and to_regclass applies the server's own folding and quoting. For an index
  // the owner is taken from the table, since there an index lives in its table's schema.
  const Case cases[] = {
      {"family",
       [](const Dialect& d) { return std::string(d.family() == ServerFamily::MariaDb ? "MariaDB" : "PostgreSQL"); },
       "MariaDB", "PostgreSQL", "PostgreSQL"},
      {"table, plain", [](const Dialect& d) { return d.relationExistsCondition("o'b"); },
       "EXISTS (SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND UPPER(TABLE_NAME) = "
       "'O\\'B')",
       "to_regclass('o''b') IS NOT NULL", ""},
      {"table, owner and quoted", [](const Dialect& d) { return d.relationExistsCondition("erp.`m``1`"); },
       "EXISTS (SELECT 1 FROM information_schema.TABLES WHERE UPPER(TABLE_SCHEMA) = 'ERP' AND TABLE_NAME = 'm`1')",
       "to_regclass('erp.`m``1`') IS NOT NULL", ""},
      {"index", [](const Dialect& d) { return d.indexExistsCondition("erp.\"t\"", "\"I1\""); },
       "EXISTS (SELECT 1 FROM information_schema.STATISTICS WHERE UPPER(TABLE_SCHEMA) = 'ERP' AND TABLE_NAME = 't' "
       "AND INDEX_NAME = 'I1')",
       "to_regclass('erp.\"I1\"') IS NOT NULL", ""},
      {"column",
       [](const Dialect& d) {
         // MySQL compares both spellings in upper case, as its column names ignore case.
         // PostgreSQL folds the plain Code to code and keeps the quoted one, so the two find
         // different columns.
         return d.columnExistsCondition("t", "Code") + " | " + d.columnExistsCondition("t", "\"Code\"");
       },
       "EXISTS (SELECT 1 FROM information_schema.COLUMNS WHERE " + mySchema + " AND UPPER(COLUMN_NAME) = 'CODE') | " +
           "EXISTS (SELECT 1 FROM information_schema.COLUMNS WHERE " + mySchema + " AND UPPER(COLUMN_NAME) = 'CODE')",
       "EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass('t') AND attnum > 0 AND NOT attisdropped AND "
       "attname = 'code') | EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass('t') AND attnum > 0 AND "
       "NOT attisdropped AND attname = 'Code')",
       " | "},
      {"constraint",
       [](const Dialect& d) {
         // The flag marks a primary key. MySQL then looks for the constraint type and ignores
         // Fk_X, because its primary keys share one name; PostgreSQL looks by name both times.
         return d.constraintExistsCondition("t", "Fk_X", false) + " | " +
                d.constraintExistsCondition("t", "Fk_X", true);
       },
       "EXISTS (SELECT 1 FROM information_schema.TABLE_CONSTRAINTS WHERE " + mySchema +
           " AND UPPER(CONSTRAINT_NAME) = 'FK_X') | EXISTS (SELECT 1 FROM information_schema.TABLE_CONSTRAINTS WHERE " +
           mySchema + " AND CONSTRAINT_TYPE = 'PRIMARY KEY')",
       "EXISTS (SELECT 1 FROM pg_constraint WHERE conrelid = to_regclass('t') AND conname = 'fk_x') | EXISTS (SELECT "
       "1 FROM pg_constraint WHERE conrelid = to_regclass('t') AND conname = 'fk_x')",
       " | "},
      {"record number kept unique",
       [](const Dialect& d) { return d.recnoKeptUniqueQuery("erp.\"t\"", "\"SR_RECNO\""); }, "",
       "SELECT COUNT(*) FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0] "
       "WHERE i.indrelid = to_regclass('erp.\"t\"') AND i.indisunique AND i.indisvalid AND i.indnatts = 1 AND "
       "i.indpred IS NULL AND i.indexprs IS NULL AND '\"' || replace(a.attname, '\"', '\"\"') || '\"' = "
       "'\"SR_RECNO\"'",
       ""},
      {"column name keys",
       [](const Dialect& d) {
         return d.columnNameKeysQuery({"A", "O'B"});
       },
       "SELECT HEX(UPPER(CONVERT('A' USING utf8))), HEX(UPPER(CONVERT('O\\'B' USING utf8)))", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.ask(dialectOf(sysid::MySql)), c.mysql) << c.answer;
    EXPECT_EQ(c.ask(dialectOf(sysid::MariaDb)), c.mysql) << c.answer << " (MariaDB)";
    EXPECT_EQ(c.ask(dialectOf(sysid::PostgreSql)), c.postgres) << c.answer;
    EXPECT_EQ(c.ask(dialectOf(sysid::Unknown)), c.other) << c.answer;
    // Oracle is held to the texts of an unknown system here; the first table does not ask it, and
    // its synthetic minimum would differ there.
    EXPECT_EQ(c.ask(dialectOf(sysid::Oracle)), c.other) << c.answer << " (Oracle)";
  }
}

}  // namespace
}  // namespace vorel::sql::test
