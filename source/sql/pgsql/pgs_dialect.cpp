// The dialect of PostgreSQL.

#include <cstdio>

#include "platform/compiler/false_positives.hpp"
#include "platform/value/text.hpp"
#include "source/sql/dialect.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mgmt/catalogue_ddl.hpp"
#include "source/sql/mgmt/written_names.hpp"
#include "source/sql/system_ids.hpp"

namespace vorel::sql {

namespace {

class PostgresDialect final : public Dialect {
 public:
  PostgresDialect() : Dialect(sysid::PostgreSql) {}

  std::string textLiteral(std::string_view body) const override {
    // E'...' reads the doubled backslashes back as one whatever
    // standard_conforming_strings says.
    std::string escaped = escapeText(body);
    VOREL_GCC12_STRING_COPY_RESTRICT_OFF
    if (escaped.find('\\') != std::string::npos) return "E'" + escaped + "'";
    return "'" + escaped + "'";
    VOREL_GCC12_WARNING_ON
  }
  std::string_view escapedTextOpening() const override { return "E'"; }
  std::string generatedDateLiteral(const std::string& digits) const override { return "'" + digits + "'"; }
  std::string_view builtLogicalLiteral(bool value) const override { return value ? "true" : "false"; }
  bool foldsIdentifiers() const override { return true; }

  std::string clientEncoding(std::string_view serverEncoding) const override {
    return pgClientEncoding(serverEncoding);
  }
  std::vector<SessionStep> sessionSteps(std::string_view clientEncoding) const override {
    // A SET belongs to the open transaction: committed on its own, it
    // survives a failure of the DELETE after it, which would otherwise roll
    // the session back to the server's encoding and every text read would
    // arrive as multi-byte UTF-8. Lock rows of this backend (a reused process
    // id) and of ended backends are stale: removed before this session takes
    // locks (a new database has no lock table yet).
    using K = SessionStep::Kind;
    return {{K::Send, "SET CLIENT_ENCODING to '" + std::string(clientEncoding) + "'"},
            {K::Send, "SET xmloption to 'DOCUMENT'"},
            {K::Commit, {}},
            {K::StaleLocks, {}},
            {K::Commit, {}}};
  }
  std::vector<SessionStep> minimalSessionSteps() const override {
    using K = SessionStep::Kind;
    return {{K::Send, "SET CLIENT_ENCODING to 'SQL_ASCII'"}, {K::Commit, {}}};
  }
  std::optional<LockRowTexts> lockRowTexts() const override {
    return LockRowTexts{"(select pg_backend_pid())", "(select pg_stat_get_backend_pid(pg_stat_get_backend_idset()))"};
  }
  std::optional<SetupLock> catalogueSetupLock(const std::string& ownerLiteral, int) const override {
    // Advisory-lock keys count per database already.
    const std::string key = "1447645260, hashtext(" + ownerLiteral + ")";
    return SetupLock{"SELECT CASE WHEN pg_try_advisory_lock(" + key + ") THEN 1 ELSE 0 END",
                     "SELECT pg_advisory_unlock(" + key + ")", true};
  }
  std::vector<std::string> snapshotReadStatements() const override {
    // The first statement of the transaction just begun.
    return {"SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY"};
  }

  // The new name of a renamed relation takes no schema: it stays in its own.
  std::string renamedTableName(const std::string&, const std::string& quotedName) const override { return quotedName; }
  bool recnoSequence() const override { return true; }
  bool setsFieldDefaults() const override { return true; }
  std::string listTablesQuery(const std::string& ownerLiteral) const override {
    return "select tablename from pg_tables where schemaname = " +
           (ownerLiteral.empty() ? std::string("'public'") : ownerLiteral) + " order by tablename";
  }
  bool usesSyntheticMinimum() const override { return true; }

  // --- reads and seeks ---
  std::string rowLimitTail(std::string_view count) const override {
    std::string tail = " LIMIT ";
    tail.append(count);
    return tail;
  }
  std::string highestRecnoQuery(const std::string& recno, const std::string& table) const override {
    return "SELECT " + recno + " FROM " + table + " ORDER BY " + recno + " DESC LIMIT 1";
  }
  bool streamsPageRows() const override { return true; }
  std::string_view xmlReadCast() const override { return "::varchar"; }
  bool keyReadsAsUnionTerms() const override { return true; }
  bool seekMatchesKeysExactly() const override { return true; }
  bool writesTimestampLiterals() const override { return true; }
  bool comparesTextWithoutTrailingBlanks() const override { return true; }
  bool emptyDateIsNull() const override { return true; }
  bool emptyValueIsNothing(platform::ValueType type) const override {
    using T = platform::ValueType;
    return type == T::Date || type == T::Text || type == T::Number || type == T::Timestamp;
  }
  bool emptyTextFollowsOldBehavior() const override { return true; }
  // The catalogue holds the name folded to lower case.
  std::string indexListQuery(std::string_view tableName) const override {
    return "SELECT DISTINCT cls.oid, cls.relname as idxname FROM pg_index idx JOIN pg_class cls ON "
           "cls.oid=indexrelid JOIN pg_class tab ON tab.oid=indrelid WHERE tab.relname = " +
           SR_SUBQUOTED("C", platform::Value(platform::lower(tableName)), sysid::PostgreSql) + " order by idxname";
  }
  std::string indexColumnQuery(const std::string& indexId, int n) const override {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02d", n);
    return "SELECT pg_get_indexdef(" + indexId + "," + digits + ",true)";
  }

  // --- writes and table definitions ---
  bool insertReturnsRecno() const override { return true; }
  // The views and the defaults that use the table.
  std::string_view dropTableOption() const override { return " CASCADE"; }
  bool indexesRecnoApart() const override { return true; }
  // Whatever its width: the creation makes an M 4 an XML column.
  std::string_view alteredMemoType() const override { return "TEXT"; }
  bool convertsTextAndNumberColumns() const override { return true; }

  // --- catalogue probes and the program's questions -------------------------
  ServerFamily family() const override { return ServerFamily::PostgreSql; }
  std::string relationExistsCondition(const std::string& qualified) const override {
    return "to_regclass(" + literal(qualified) + ") IS NOT NULL";
  }
  // An index is named in its table's schema, among its relations.
  std::string indexExistsCondition(const std::string& qualifiedTable, const std::string& index) const override {
    return relationExistsCondition(ownerPartOf(qualifiedTable) + index);
  }
  std::string columnExistsCondition(const std::string& qualifiedTable, const std::string& column) const override {
    return "EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass(" + literal(qualifiedTable) +
           ") AND attnum > 0 AND NOT attisdropped AND attname = " + literal(foldedName(splitName(column).back())) + ")";
  }
  std::string constraintExistsCondition(const std::string& qualifiedTable, const std::string& name,
                                        bool) const override {
    return "EXISTS (SELECT 1 FROM pg_constraint WHERE conrelid = to_regclass(" + literal(qualifiedTable) +
           ") AND conname = " + literal(foldedName(splitName(name).back())) + ")";
  }
  std::string recnoKeptUniqueQuery(const std::string& qualifiedTable, const std::string& quotedRecno) const override {
    return "SELECT COUNT(*) FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = "
           "i.indkey[0] WHERE i.indrelid = to_regclass(" +
           literal(qualifiedTable) +
           ") AND i.indisunique AND i.indisvalid AND i.indnatts = 1 AND i.indpred IS NULL AND i.indexprs IS NULL "
           "AND '\"' || replace(a.attname, '\"', '\"\"') || '\"' = " +
           literal(quotedRecno);
  }

 private:
  std::string literal(const std::string& text) const { return SR_SUBQUOTED("C", platform::Value(text), systemId()); }
  // A plain name is folded to lower case; a quoted one stands as written.
  static std::string foldedName(const NamePart& part) { return part.quoted ? part.text : platform::lower(part.text); }
};

}  // namespace

const Dialect& postgresDialect() {
  static const PostgresDialect dialect;
  return dialect;
}

}  // namespace vorel::sql
