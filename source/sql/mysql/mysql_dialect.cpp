// The dialect of MySQL and MariaDB: both take every text of the layer alike.

#include <cstdlib>

#include "platform/compiler/false_positives.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "source/sql/dialect.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mgmt/catalogue_ddl.hpp"
#include "source/sql/mgmt/written_names.hpp"
#include "source/sql/system_ids.hpp"

namespace vorel::sql {

namespace {

std::string escapeMySql(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '\0':
        out += "\\0";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\x1a':
        out += "\\Z";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\'':
        out += "\\'";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

class MariaDbFamilyDialect final : public Dialect {
 public:
  using Dialect::Dialect;

  std::string escapeText(std::string_view text) const override { return escapeMySql(text); }
  std::string textLiteral(std::string_view body) const override {
    VOREL_GCC12_STRING_COPY_RESTRICT_OFF
    return "'" + escapeMySql(body) + "'";
    VOREL_GCC12_WARNING_ON
  }
  std::string logicalLiteral(bool value) const override { return value ? "1" : "0"; }
  std::string timestampLiteral(const platform::Timestamp& t) const override {
    // The platform's own timestamp text under the ISO date order.
    VOREL_GCC12_STRING_COPY_RESTRICT_OFF
    return "'" + platform::timestampText(t, "yyyy-mm-dd") + "'";
    VOREL_GCC12_WARNING_ON
  }
  std::string_view currentDate() const override { return "CURDATE() "; }
  // MariaDB's join keywords are MySQL's.
  int joinKeywordSystem() const override { return sysid::MySql; }
  char identifierQuote() const override { return '`'; }
  bool foldsIdentifiers() const override { return true; }

  std::vector<std::string> connectStatements() const override {
    std::vector<std::string> all = mySqlEscapingStatements();
    all.push_back(mySqlResultsStatement());
    return all;
  }
  std::vector<SessionStep> sessionSteps(std::string_view) const override {
    // The mode above leaves the server free to clamp a number to its
    // column, cut a text or store a zero for a date it cannot read, each
    // with no more than a warning; strict, it refuses the statement instead,
    // so that no value is stored other than as it was sent.
    using K = SessionStep::Kind;
    return {{K::Raising, "set session autocommit=0;"},
            {K::Raising, "set session sql_mode = 'PIPES_AS_CONCAT'"},
            {K::Raising, std::string(kMySqlStrictMode)},
            {K::Raising, "SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"}};
  }
  std::vector<SessionStep> minimalSessionSteps() const override {
    using K = SessionStep::Kind;
    return {{K::Send, "set session autocommit=0;"},
            {K::Send, "SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"}};
  }
  std::optional<SetupLock> catalogueSetupLock(const std::string& ownerLiteral, int waitSeconds) const override {
    // Named locks are server-wide: the name carries the database.
    const std::string name = "CONCAT('SR_MGMNT_', MD5(CONCAT(IFNULL(DATABASE(), ''), '/', " + ownerLiteral + ")))";
    return SetupLock{"SELECT GET_LOCK(" + name + ", " + std::to_string(waitSeconds) + ")",
                     "SELECT RELEASE_LOCK(" + name + ")", false};
  }
  std::vector<std::string> snapshotReadStatements() const override {
    // The session's own level (READ UNCOMMITTED) is left alone: the setting
    // holds for this one transaction.
    return {"SET TRANSACTION ISOLATION LEVEL REPEATABLE READ", "START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY"};
  }
  // MariaDB counts the wait in whole seconds: a part of one is waited as
  // one, never as the zero that means no wait at all.
  std::string lockWaitText(long long millis) const override {
    return "SET SESSION lock_wait_timeout = " + std::to_string((millis + 999) / 1000);
  }
  std::string lockWaitDefaultText() const override { return "SET SESSION lock_wait_timeout = DEFAULT"; }
  std::string clusterNodeQuery() const override { return "SHOW VARIABLES LIKE 'wsrep_on'"; }
  std::string_view lockSessionColumnType() const override { return "DECIMAL(8)"; }

  std::string dropIndexText(const std::string& index, const std::string& table) const override {
    return "DROP INDEX " + index + " ON " + table;
  }
  std::string dropConstraintClause(const std::string& name, bool primaryKey) const override {
    return primaryKey ? std::string(" DROP PRIMARY KEY") : " DROP FOREIGN KEY " + name;
  }
  // MySQL names every primary key PRIMARY.
  bool primaryKeysShareOneName() const override { return true; }
  bool constraintHoldsItsIndex() const override { return true; }
  std::string renamedTableName(const std::string& ownerPrefix, const std::string& quotedName) const override {
    return ownerPrefix + quotedName;
  }
  std::string listTablesQuery(const std::string&) const override { return "show tables"; }

  bool conflictText(std::string_view error) const override {
    return error.find("Deadlock found when trying to get lock") != std::string_view::npos;
  }
  bool usesSyntheticMinimum() const override { return false; }

  // --- reads and seeks ---
  std::string rowLimitTail(std::string_view count) const override {
    std::string tail = " LIMIT ";
    tail.append(count);
    return tail;
  }
  bool streamsPageRows() const override { return true; }
  // MariaDB keeps a REAL or DOUBLE column of fixed decimals rounded to them,
  // a negative value not always as the double nearest it.
  bool lowersNegativeDecimalBounds() const override { return true; }
  bool writesTimestampLiterals() const override { return true; }
  std::string indexColumnRowsQuery(const std::string& table) const override { return "show index from " + table; }

  // --- writes and table definitions ---
  // The bytes escapeMySql changes.
  bool escapeKeepsText(std::string_view text) const override {
    return text.find_first_of(std::string_view("\0\n\r\x1a\"'\\", 7)) == std::string_view::npos;
  }
  bool insertIdComesWithResult() const override { return true; }
  std::string recnoColumnDefinition(int length, int, const std::string&) const override {
    return "BIGINT (" + std::to_string(length) + ") NOT NULL UNIQUE AUTO_INCREMENT ";
  }
  std::string_view deletedFlagDefault() const override { return {}; }
  std::string_view numberColumnDefault() const override { return " "; }
  // MySQL before 5.5 names the engine with the old word.
  std::string tableStorageClause(const std::string& serverVersion) const override {
    if (systemId() == sysid::MySql && std::strtol(serverVersion.c_str(), nullptr, 10) < 50500) return " Type=InnoDb ";
    return " Engine=InnoDb ";
  }
  std::string_view tableCollationClause() const override { return "DEFAULT CHARACTER SET latin1 COLLATE latin1_bin "; }
  std::string_view byteOrderColumnCollation() const override { return "CHARACTER SET latin1 COLLATE latin1_bin"; }
  std::string nullabilityClause(const std::string& quotedColumn, const std::string& columnType,
                                bool notNull) const override {
    return " MODIFY " + quotedColumn + " " + columnType + (notNull ? " NOT NULL" : " NULL");
  }
  std::string catalogueConstraintDropClause(const std::string& name, bool primaryKey) const override {
    return primaryKey ? std::string(" DROP PRIMARY KEY ") : dropConstraintClause(name, false);
  }
  std::string addColumnClause(const std::string& quotedColumn) const override { return " ADD " + quotedColumn + " "; }
  // The column has no default of its own (numberColumnDefault).
  std::string_view addedNotNullNumberRule() const override { return "DEFAULT 0 NOT NULL"; }
  std::string changeColumnClause(const std::string& quotedColumn) const override {
    return " MODIFY COLUMN " + quotedColumn + " ";
  }
  bool restatesChangedColumn() const override { return true; }
  bool castsTextToNumber() const override { return false; }

  // --- catalogue probes and the program's questions -------------------------
  ServerFamily family() const override { return ServerFamily::MariaDb; }
  std::string relationExistsCondition(const std::string& qualified) const override {
    const std::vector<NamePart> parts = splitName(qualified);
    return "EXISTS (SELECT 1 FROM information_schema.TABLES WHERE " + schemaMatch(parts) + " AND " +
           nameMatch("TABLE_NAME", parts.back()) + ")";
  }
  std::string indexExistsCondition(const std::string& qualifiedTable, const std::string& index) const override {
    const std::vector<NamePart> parts = splitName(qualifiedTable);
    return "EXISTS (SELECT 1 FROM information_schema.STATISTICS WHERE " + schemaMatch(parts) + " AND " +
           nameMatch("TABLE_NAME", parts.back()) + " AND " + nameMatch("INDEX_NAME", splitName(index).back()) + ")";
  }
  std::string columnExistsCondition(const std::string& qualifiedTable, const std::string& column) const override {
    const NamePart name = splitName(column).back();
    const std::vector<NamePart> parts = splitName(qualifiedTable);
    // MySQL matches column names in any letter case, quoted or not.
    return "EXISTS (SELECT 1 FROM information_schema.COLUMNS WHERE " + schemaMatch(parts) + " AND " +
           nameMatch("TABLE_NAME", parts.back()) + " AND UPPER(COLUMN_NAME) = " + literal(platform::upper(name.text)) +
           ")";
  }
  std::string constraintExistsCondition(const std::string& qualifiedTable, const std::string& name,
                                        bool primaryKey) const override {
    const NamePart constraint = splitName(name).back();
    const std::vector<NamePart> parts = splitName(qualifiedTable);
    return "EXISTS (SELECT 1 FROM information_schema.TABLE_CONSTRAINTS WHERE " + schemaMatch(parts) + " AND " +
           nameMatch("TABLE_NAME", parts.back()) + " AND " +
           (primaryKey ? std::string("CONSTRAINT_TYPE = 'PRIMARY KEY'") : nameMatch("CONSTRAINT_NAME", constraint)) +
           ")";
  }
  // MariaDB finds a table's columns without regard to letter case beyond
  // ASCII too (its identifiers are Unicode: "\x8a" and "\x9a", S and s with
  // caron, are one column name to it, as they are not to the DBF): two such
  // names would fail the table's creation after its old table was dropped.
  std::string columnNameKeysQuery(const std::vector<std::string>& names) const override {
    std::string select = "SELECT ";
    for (std::size_t i = 0; i < names.size(); ++i)
      select += std::string(i ? ", " : "") + "HEX(UPPER(CONVERT(" + literal(names[i]) + " USING utf8)))";
    return select;
  }

 private:
  std::string literal(const std::string& text) const { return SR_SUBQUOTED("C", platform::Value(text), systemId()); }
  // The condition on a catalogue column for one part of a name: exact when
  // quoted, else as the server matches a plain name.
  std::string nameMatch(const std::string& column, const NamePart& part) const {
    if (part.quoted) return column + " = " + literal(part.text);
    return "UPPER(" + column + ") = " + literal(platform::upper(part.text));
  }
  // The owner's condition: the session's database where the name has none.
  std::string schemaMatch(const std::vector<NamePart>& parts) const {
    if (parts.size() < 2 || parts[parts.size() - 2].text.empty()) return "TABLE_SCHEMA = DATABASE()";
    return nameMatch("TABLE_SCHEMA", parts[parts.size() - 2]);
  }
};

}  // namespace

// The layer escapes text with backslashes in Latin-1: the server must read
// it that way, whatever its defaults are.
const std::vector<std::string>& mySqlEscapingStatements() {
  static const std::vector<std::string> statements = {
      "SET NAMES latin1",
      "SET SESSION sql_mode = TRIM(BOTH ',' FROM REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), "
      "',NO_BACKSLASH_ESCAPES,', ','))"};
  return statements;
}

// Read as latin1, a character the tables' code page lacks would arrive as
// "?", indistinguishable from a real one; read as utf8mb4 it arrives as
// itself, and the driver turns the text back into latin1 or refuses it.
const std::string& mySqlResultsStatement() {
  static const std::string statement = "SET character_set_results = utf8mb4";
  return statement;
}

const Dialect& mariaDbFamilyDialect(int systemId) {
  static const MariaDbFamilyDialect mySql(sysid::MySql);
  static const MariaDbFamilyDialect mariaDb(sysid::MariaDb);
  return systemId == sysid::MariaDb ? mariaDb : mySql;
}

}  // namespace vorel::sql
