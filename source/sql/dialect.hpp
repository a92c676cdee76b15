#pragma once
// What differs between the database servers, in one place: a dialect object
// per server family, asked by the code for the texts and rules that are not
// the same on every server. Code outside the dialect never compares the
// system number; it asks the connection's dialect (SR_CONNECTION::dialect())
// or dialectOf(systemId) where only the number is at hand.
//
// The base class answers for a system the layer has no texts for (a
// connection detected as Oracle, SQL Server, ... or none): those answers are
// what the layer has always sent there. MariaDbFamilyDialect
// (mysql/mysql_dialect.cpp) serves MySQL and MariaDB, PostgresDialect
// (pgsql/pgs_dialect.cpp) PostgreSQL. A third server is one more class of
// this kind, one more case of dialectOf and one more connection type.
//
// The objects are constants made once; they hold no state of a session.
//
// The system number itself stays where it is data: the drivers set it, the
// registry reads "none" as a failed connection, system_id.cpp detects it
// from the server's name (a table by system) and maps SQL type codes with
// it; the work area hands it out as a value (its info 101, driver_area_ops)
// and the code generator takes the active connection's (codegen/
// active_system). Nothing else chooses by it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.hpp"
#include "source/sql/server_family.hpp"

namespace vorel::sql {

class Dialect {
 public:
  explicit constexpr Dialect(int systemId) : systemId_(systemId) {}
  virtual ~Dialect() = default;
  Dialect(const Dialect&) = delete;
  Dialect& operator=(const Dialect&) = delete;

  // The system number (nSystemID) the dialect answers for.
  int systemId() const { return systemId_; }

  // --- literals and quoting -------------------------------------------------
  // The content of a text literal without its quotes.
  virtual std::string escapeText(std::string_view text) const;
  // A text literal of `body` (its trailing blanks already cut).
  virtual std::string textLiteral(std::string_view body) const;
  // The opening of a text literal whose body was escaped by escapeText.
  virtual std::string_view escapedTextOpening() const { return "'"; }
  virtual std::string logicalLiteral(bool value) const { return value ? "true" : "false"; }
  virtual std::string timestampLiteral(const platform::Timestamp& t) const;
  // The code generator's literal of a date.
  virtual std::string generatedDateLiteral(const std::string& digits) const;
  // The literal of a logical value in the statements the work area and the
  // code generator build (logicalLiteral is SR_SUBQUOTED's).
  virtual std::string_view builtLogicalLiteral(bool value) const { return value ? "1" : "0"; }
  // The code generator's today, with the blank after it.
  virtual std::string_view currentDate() const { return "CURRENT_DATE "; }
  // The row of the join keyword table (joinKeyword) the server's joins use.
  virtual int joinKeywordSystem() const { return systemId(); }
  virtual char identifierQuote() const { return '"'; }
  // Whether a quoted name of ASCII bytes is sent in lower case.
  virtual bool foldsIdentifiers() const { return false; }

  // --- session set-up -------------------------------------------------------
  // Sent (without raising) as each session opens, before anything else.
  virtual std::vector<std::string> connectStatements() const { return {}; }
  // The statements of a session's set-up, in their order: a Raising one
  // must be taken, a Send one may be refused, Commit ends what came before,
  // StaleLocks clears the lock table's rows of ended sessions (when the
  // table is there).
  struct SessionStep {
    enum class Kind { Raising, Send, Commit, StaleLocks } kind;
    std::string sql;
  };
  virtual std::vector<SessionStep> sessionSteps(std::string_view clientEncoding) const;
  // The same for a query-only connection.
  virtual std::vector<SessionStep> minimalSessionSteps() const { return {}; }
  // The client encoding a full set-up asks for, from the server's own.
  virtual std::string clientEncoding(std::string_view serverEncoding) const;
  // A lock of the server held while the catalogue is set up: the query of
  // one number (1: taken) and the query that frees it; nothing where the
  // server has none. `ownerLiteral` is the catalogue owner as a literal.
  struct SetupLock {
    std::string take;
    std::string release;
    bool retry = false;  // the take answers at once and is asked again
  };
  virtual std::optional<SetupLock> catalogueSetupLock(const std::string& ownerLiteral, int waitSeconds) const;
  // The statements of a read that sees one snapshot (after a new transaction
  // was begun).
  virtual std::vector<std::string> snapshotReadStatements() const { return {}; }
  // The session's lock wait bounded to `millis` (at least 1) and back to
  // the server's default.
  virtual std::string lockWaitText(long long millis) const;
  virtual std::string lockWaitDefaultText() const { return "SET lock_timeout = DEFAULT"; }
  // The query whose row ("wsrep_on", "ON") says the session is a node of a
  // replicating cluster; empty where the server cannot be one.
  virtual std::string clusterNodeQuery() const { return {}; }
  // The named locks' rows kept in the lock table: the query of this
  // session's own id and the one of every live session's; nothing where
  // the server keeps no lock rows.
  struct LockRowTexts {
    std::string ownSession;
    std::string liveSessions;
  };
  virtual std::optional<LockRowTexts> lockRowTexts() const { return std::nullopt; }
  // The type of the lock table's session-id column.
  virtual std::string_view lockSessionColumnType() const { return "NUMERIC(10)"; }

  // --- statements -----------------------------------------------------------
  // DROP INDEX of a quoted index name on a qualified table.
  virtual std::string dropIndexText(const std::string& index, const std::string&) const {
    return "DROP INDEX " + index;
  }
  // The clause of ALTER TABLE that drops a constraint (quoted name).
  virtual std::string dropConstraintClause(const std::string& name, bool) const { return " DROP CONSTRAINT " + name; }
  // Whether every primary key has the server's one name (a primary key
  // found is not known to be the one asked for).
  virtual bool primaryKeysShareOneName() const { return false; }
  // Whether a foreign key keeps the index it was made with, so that the
  // constraint goes before the index can.
  virtual bool constraintHoldsItsIndex() const { return false; }
  // The new name in ALTER TABLE ... RENAME TO: qualified where the server
  // moves a table to the schema the new name gives; "" where the layer
  // renames no table on the server.
  virtual std::string renamedTableName(const std::string& ownerPrefix, const std::string& quotedName) const;
  // Whether SR_SETFIELDDEFAULT sets a column default on the server (else it
  // sends nothing).
  virtual bool setsFieldDefaults() const { return false; }
  // Whether a table's record numbers come from a sequence of its own (named
  // by sequenceName), renamed with the table.
  virtual bool recnoSequence() const { return false; }

  // --- catalogue ------------------------------------------------------------
  // The query whose first column lists the tables of an owner (given as a
  // literal; "" for the default); empty where the server cannot be asked.
  virtual std::string listTablesQuery(const std::string& ownerLiteral) const;

  // --- error classification -------------------------------------------------
  // Whether an error text (a commit refused with no code) means a conflict
  // with another session.
  virtual bool conflictText(std::string_view) const { return false; }

  // --- reads and seeks ------------------------------------------------------
  // The tail that limits a read to `count` rows; empty where the server has
  // no such clause (the read is cut by fetching no more).
  virtual std::string rowLimitTail(std::string_view) const { return {}; }
  // The query of a table's highest record number, one row of one value (an
  // empty table answers no number or no row).
  virtual std::string highestRecnoQuery(const std::string& recno, const std::string& table) const;
  // Whether the server hands a page's rows over as they come, so that rows
  // asked for ahead can wait on the wire.
  virtual bool streamsPageRows() const { return false; }
  // The cast that reads an XML column as text in a row read; empty where
  // the column is read as it comes (and none needs listing for it).
  virtual std::string_view xmlReadCast() const { return {}; }
  // Whether the reads from a key on (a skip's next page, the seek of a text
  // key) are written as a row comparison and UNION terms of one sub-select
  // per key column, rather than as one condition of OR'ed groups.
  virtual bool keyReadsAsUnionTerms() const { return false; }
  // Whether the row a seek reads matches its key as the server compares
  // keys, exactly: a text byte for byte (letter case and accents count), a
  // timestamp against a key piece given as text by its value. Else a text
  // matches as a collation blind to case and accents sees it, and a
  // timestamp does not match a text.
  virtual bool seekMatchesKeysExactly() const { return false; }
  // Whether " >= " with a negative number on a number column with decimals
  // is sent half a unit of its last decimal lower: the server's index holds
  // such values a little below their literal (see comparedTo).
  virtual bool lowersNegativeDecimalBounds() const { return false; }
  // Whether a timestamp value is written as a timestamp literal (else in
  // its serial form, as text).
  virtual bool writesTimestampLiterals() const { return false; }
  // Whether the server compares character columns without their trailing
  // blanks, so that a text compared is sent without them.
  virtual bool comparesTextWithoutTrailingBlanks() const { return false; }
  // Whether an empty date is written NULL (blanks in a synthetic key)
  // rather than as the blank date text.
  virtual bool emptyDateIsNull() const { return false; }
  // Whether an empty value of the type stands for nothing in a column's
  // literal: NULL where the column takes it (a date always), else a blank
  // text or a zero. Else it is written as the value it is.
  virtual bool emptyValueIsNothing(platform::ValueType type) const { return type != platform::ValueType::Logical; }
  // Whether the old-behaviour setting writes an empty text as '' (else it is
  // the one blank ' ').
  virtual bool emptyTextFollowsOldBehavior() const { return false; }
  // A literal of `text` escaped by escapeText, opened by escapedTextOpening,
  // its trailing blanks kept.
  std::string escapedTextLiteral(std::string_view text) const;
  // The catalogue's indexes of a table, where the server lists each index's
  // columns as rows of one query (the index's name in the third cell, the
  // column in the fifth, an index's columns together in key order): that
  // query of the qualified table name; empty where it does not.
  virtual std::string indexColumnRowsQuery(const std::string&) const { return {}; }
  // Where the server lists the indexes first (an id and a name a row, by
  // name) and each index's columns one query at a time: the list of the
  // table named `tableName` (the area's file name) and the query of the
  // n-th column (1 on) of an index by its id, whose one value is empty past
  // the last. Empty where it does not.
  virtual std::string indexListQuery(std::string_view) const { return {}; }
  virtual std::string indexColumnQuery(const std::string&, int) const { return {}; }

  // --- writes and table definitions -----------------------------------------
  // Whether escapeText gives `text` back as it is (asked without a copy).
  virtual bool escapeKeepsText(std::string_view text) const;
  // Whether an INSERT that must tell the new record's number asks for it
  // with a RETURNING clause of the record-number column.
  virtual bool insertReturnsRecno() const { return false; }
  // Whether the number the server gave a new record comes with the INSERT's
  // own result (the client library's insert id), without a question of its
  // own.
  virtual bool insertIdComesWithResult() const { return false; }
  // The definition of a new table's record-number column; sequenceLiteral
  // is the literal of its sequence where recnoSequence().
  virtual std::string recnoColumnDefinition(int length, int decimals, const std::string& sequenceLiteral) const;
  // What follows the type (and NOT NULL) of a new deleted-flag column.
  virtual std::string_view deletedFlagDefault() const { return " default ' '"; }
  // What follows the type of a new number column, before its NOT NULL.
  virtual std::string_view numberColumnDefault() const { return "  default 0 "; }
  // What follows the column list of CREATE TABLE: the storage engine, by
  // the server's version (its number as text).
  virtual std::string tableStorageClause(const std::string&) const { return {}; }
  // The default of a new table under which its texts compare byte by byte
  // (see sqlarea's byteOrderCollation); nothing where the server gets none.
  virtual std::string_view tableCollationClause() const { return {}; }
  // What a text column that must sort byte by byte (a synthetic key) gets
  // after its type.
  virtual std::string_view byteOrderColumnCollation() const { return "COLLATE \"C\""; }
  // What DROP TABLE ends with so that what depends on the table goes too.
  virtual std::string_view dropTableOption() const { return {}; }
  // Whether a new table gets an index of its own over the record number.
  virtual bool indexesRecnoApart() const { return false; }
  // The clause of ALTER TABLE that sets (or drops) a column's NOT NULL;
  // columnType is the column's type as the creation writes it, for a server
  // that restates the whole column.
  virtual std::string nullabilityClause(const std::string& quotedColumn, const std::string& columnType,
                                        bool notNull) const;
  // The constraint drop as SR_DROPCONSTRAINT sends it: dropConstraintClause,
  // where MySQL's primary key drop has always ended in a blank.
  virtual std::string catalogueConstraintDropClause(const std::string& name, bool primaryKey) const {
    return dropConstraintClause(name, primaryKey);
  }
  // The clause of ALTER TABLE that adds a column, up to its type.
  virtual std::string addColumnClause(const std::string& quotedColumn) const;
  // The rule (and the zero for the rows there) of a NOT NULL number column
  // added to a table.
  virtual std::string_view addedNotNullNumberRule() const { return "NOT NULL"; }
  // The clause of ALTER TABLE that changes a column's type, up to the type.
  virtual std::string changeColumnClause(const std::string& quotedColumn) const;
  // Whether a changed column is restated whole, as created and with its NOT
  // NULL (else it gets its new type in place, with the conversion of its
  // values, and keeps its rule).
  virtual bool restatesChangedColumn() const { return false; }
  // Whether a text copied into a number column needs its conversion written
  // out (else the server converts it).
  virtual bool castsTextToNumber() const { return true; }
  // The type a re-created or added memo column gets; empty: the creation's.
  virtual std::string_view alteredMemoType() const { return {}; }
  // Whether a column may change between a text and a number type (C and N),
  // its values converted.
  virtual bool convertsTextAndNumberColumns() const { return false; }

  // --- catalogue probes and the program's questions -------------------------
  // The family whose columns (columnType) the server's tables are made of.
  virtual ServerFamily family() const { return ServerFamily::PostgreSql; }
  // The condition, in the server's SQL, that an object exists: a table (on
  // PostgreSQL any relation: a view, a sequence), an index of a table, a
  // column of a table, a key constraint of a table (with `primaryKey`, where
  // every primary key has one name, whether the table has one at all).
  // Names come as a statement writes them: an optional owner ("erp.") and a
  // name, each plain or quoted. Empty where the server cannot be asked.
  virtual std::string relationExistsCondition(const std::string& qualified) const;
  virtual std::string indexExistsCondition(const std::string& qualifiedTable, const std::string& index) const;
  virtual std::string columnExistsCondition(const std::string& qualifiedTable, const std::string& column) const;
  virtual std::string constraintExistsCondition(const std::string& qualifiedTable, const std::string& name,
                                                bool primaryKey) const;
  // The query of one number, above 0 when the server keeps the table's
  // record-number column (quoted) unique by a valid unique index on it
  // alone, whole, over every row; empty where it is not asked (the rows are
  // looked at instead).
  virtual std::string recnoKeptUniqueQuery(const std::string& qualifiedTable, const std::string& quotedRecno) const;
  // The query of one row with a value per column name, the same for two
  // names the server takes for one column although the DBF does not (a
  // letter case the DBF keeps apart); empty where the server tells apart
  // every two names a DBF does.
  virtual std::string columnNameKeysQuery(const std::vector<std::string>& names) const;

  // --- settings -------------------------------------------------------------
  // Whether the synthetic-index minimum setting applies (else it is 10).
  virtual bool usesSyntheticMinimum() const;

 private:
  int systemId_;
};

// The dialect of a system number; never fails (a system without texts gets
// the base class's answers).
const Dialect& dialectOf(int systemId);

// The statements every MySQL-family session runs after connecting, so that
// the backslash escaping of the literals holds: latin1 text and a sql_mode
// without NO_BACKSLASH_ESCAPES.
const std::vector<std::string>& mySqlEscapingStatements();
// And the one after them that has the session read its results as utf8mb4.
const std::string& mySqlResultsStatement();

// The families' objects (their own files).
const Dialect& mariaDbFamilyDialect(int systemId);
const Dialect& postgresDialect();

}  // namespace vorel::sql
