/*
 * Turns file names into SQL table and index names, runs the DDL on the connection and brings the
 * SR_MGMNT rows into line with it. A name passes through its naming block, gets an owner from
 * tableOwnerPrefix and ends up in the text Exec sends. Whether a table exists is asked of the
 * server, while index lookups and the checks before a rename read the registry rows. Dropping or
 * renaming a table changes the registry after the server has agreed; dropping an index unregisters
 * it first. The one piece of state kept here is the synthetic-column dropper.
 */
#include "source/sql/mgmt/catalogue_ops.hpp"

#include "platform/value/text.hpp"
#include "source/sql/answer_shape.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mgmt/catalogue_probe.hpp"
#include "source/sql/mgmt/file_names.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

// Handed out by reference so that the setter replaces it in place. Until one is installed the
// function is empty, which dropSyntheticColumn takes as the sign to alter the table itself.
SyntheticColumnDropper& columnDropper() {
  static SyntheticColumnDropper dropper;
  return dropper;
}

// Slots count from 1, so a block of exactly `slot` entries still has it. A block that is no array,
// or too short, gives an empty text.
std::string textAt(const Value& info, std::size_t slot) {
  return info.isArray() && info.len() >= slot ? info.at(slot).textOr("") : std::string();
}

// The SQL table name of a file name: the naming block's slot 1 without
// directory and extension.
std::string tableNameOf(const Value& info) {
  return SR_PARSEFILENAME(platform::trim(textAt(info, tableinfo::TableName)));
}

std::string tools() { return SR_GETTOOLSOWNER().textOr(""); }

std::string literal(const std::string& text, int sys) { return SR_SUBQUOTED("C", Value(text), sys); }

// The notes begin with a blank because they are appended directly to the statement.
std::string comment(const SR_CONNECTION& c, const char* text) { return c.opts.lComments ? text : ""; }

// Rows of a query, an empty array when it is refused.
Value query(SR_CONNECTION& c, const std::string& sql, int* result = nullptr) {
  // A refusal and a query without rows both come back as an empty array; a caller that must tell
  // them apart has to pass `result`.
  Value rows = Value::array();
  const int r = c.Exec(sql, false, true, &rows);
  if (result) *result = r;
  if (!succeeded(r) || !rows.isArray()) return Value::array();
  return rows;
}

using answer::cellText;

void dropSyntheticColumn(SR_CONNECTION& c, const std::string& owner, const std::string& table,
                         const std::string& column) {
  // An installed dropper takes over the whole job: it gets the table name without the owner, and
  // neither the existence check nor the Commit below is run.
  if (columnDropper()) {
    columnDropper()(table, column);
    return;
  }
  const int sys = c.nSystemID;
  // Only a column that is there is dropped: a refused DROP is replayed as an
  // error on every other node of a cluster.
  const std::string qualified = owner + SR_DBQUALIFY(table, sys);
  // Only a definite No skips the DROP. When the question stays unanswered the column counts as
  // present, and the statement is sent without raising.
  if (!columnExists(c, qualified, SR_DBQUALIFY(column, sys)).value_or(true)) return;
  c.Exec("ALTER TABLE " + qualified + " DROP COLUMN " + SR_DBQUALIFY(column, sys), false);
  c.Commit();
}

}  // namespace

std::string sequenceName(const std::string& table) {
  // The cut comes before the suffix, so the result has at most 27 + 3 = 30 characters: "CUSTOMER"
  // gives "customer_sq", and a name of 40 characters keeps its first 27.
  return platform::lower(table.size() > 27 ? table.substr(0, 27) : table) + "_sq";
}

void setSyntheticColumnDropper(SyntheticColumnDropper dropper) { columnDropper() = std::move(dropper); }

std::string tableOwnerPrefix(const Value& owner, const SR_CONNECTION& c, const Value& info) {
  std::string o;
  // The test is for text, not for content: an empty text passed as owner also ends the search,
  // whereas an empty global or connection owner falls through to the next.
  if (owner.isText()) {
    o = owner.asText();
  } else if (std::string global = platform::alltrim(SR_GETGLOBALOWNER().textOr("")); !global.empty()) {
    o = global;
  } else if (std::string own = platform::alltrim(c.cOwner); !own.empty()) {
    o = own;
  } else {
    o = textAt(info, tableinfo::Owner);
  }
  return ownerPrefix(o);
}

TableProbe probeTable(const Value& file, const Value& owner, const Value& connection) {
  SR_CONNECTION* c = SR_GETCONNECTION(connection);
  if (!c) return {TableProbe::Answer::Failed, "no connection"};
  Value info = evalTableInfo(file);
  const std::string prefix = tableOwnerPrefix(owner, *c, info);
  const std::string table = tableNameOf(info);
  // The probe goes through the transaction session: a refusal there leaves
  // the main session's pending work alone.
  SR_CONNECTION& probe = c->oSqlTransact ? *c->oSqlTransact : *c;
  // lastFailure() is read below to classify a refusal, so what an earlier statement left there
  // must not be taken for this one's.
  probe.forgetFailure();
  // The condition is never true, so no rows are fetched from a large table; what counts is whether
  // the server accepts the statement.
  const int result =
      probe.Exec("SELECT * FROM " + prefix + SR_DBQUALIFY(table, probe.nSystemID) + " WHERE 0 = 2", false);
  TableProbe answer;
  // A "no rows" code is the expected outcome of this query and counts as present. The last branch
  // sets no answer because Failed is the default.
  if (succeededOrNoRows(result))
    answer.answer = TableProbe::Answer::Present;
  else if (probe.lastFailure() == FailureKind::MissingRelation)
    answer.answer = TableProbe::Answer::Missing;
  else {
    answer.reason = probe.cSQLError;
    answer.failure = probe.lastFailure();
  }
  // Reached after a refusal too: PostgreSQL takes no further statements in a failed transaction
  // until it is ended. The reason and failure kind have been copied out by then.
  probe.Commit();
  return answer;
}

bool SR_EXISTTABLE(const Value& file, const Value& owner, const Value& connection) {
  return probeTable(file, owner, connection).answer == TableProbe::Answer::Present;
}

// Answered from the registry alone, by the upper-case IDXNAME_; an index the server has but the
// registry lacks is not found. Physical names and tags are not tried, as SR_DROPINDEX does.
bool SR_EXISTINDEX(const Value& name, const Value&) {
  SR_CONNECTION* c = SR_GETCONNECTION();
  if (!c) return false;
  Value info = evalIndexInfo(name);
  const std::string index = platform::upper(platform::alltrim(SR_PARSEFILENAME(textAt(info, tableinfo::TableName))));
  int result = 0;
  Value rows = query(
      *c, "SELECT * FROM " + tools() + "SR_MGMNTINDEXES WHERE IDXNAME_ = " + literal(index, c->nSystemID), &result);
  return succeeded(result) && rows.len() > 0;
}

bool SR_FILE(const Value& name) {
  const std::string lowered = platform::lower(name.textOr(""));
  // Finds the extension anywhere in the name, not just at its end, and the table extensions are
  // tested first: "a.dbf.cdx" is looked up as a table.
  auto has = [&](const char* ext) { return lowered.find(ext) != std::string::npos; };
  if (has(".dbf") || has(".dbt")) return SR_EXISTTABLE(name);
  if (has(".ntx") || has(".cdx")) return SR_EXISTINDEX(name);
  return SR_EXISTTABLE(name) || SR_EXISTINDEX(name);
}

bool SR_DROPTABLE(const Value& file, const Value& owner) {
  SR_CONNECTION* c = SR_GETCONNECTION();
  if (!c) return false;
  const int sys = c->nSystemID;
  Value info = evalTableInfo(file);
  const std::string table = tableNameOf(info);
  const std::string prefix = tableOwnerPrefix(owner, *c, info);
  const bool dropped =
      c->Exec("DROP TABLE " + prefix + SR_DBQUALIFY(table, sys) + comment(*c, " /* drop table */"), true) == rc::Ok;
  c->Commit();
  if (dropped) {
    const std::string name = literal(platform::upper(table), sys);
    const struct {
      const char* catalogue;
      const char* column;
      const char* note;
    } wipes[] = {
        {"SR_MGMNTINDEXES", "TABLE_", " /* Wipe index info */"},
        {"SR_MGMNTTABLES", "TABLE_", " /* Wipe table info */"},
        {"SR_MGMNTLANG", "TABLE_", " /* Wipe table info */"},
        {"SR_MGMNTCONSTRAINTS", "SOURCETABLE_", " /* Wipe table info */"},
        {"SR_MGMNTCONSTRTGTCOLS", "SOURCETABLE_", " /* Wipe table info */"},
        {"SR_MGMNTCONSTRSRCCOLS", "SOURCETABLE_", " /* Wipe table info */"},
    };
    // Each DELETE goes out without raising and has its own Commit, so one that is refused does not
    // hold up the rest.
    for (const auto& w : wipes) {
      c->Exec("DELETE FROM " + tools() + w.catalogue + " WHERE " + w.column + " = " + name + comment(*c, w.note),
              false);
      c->Commit();
    }
  }
  return dropped;
}

bool SR_DROPINDEX(const Value& nameArg, const Value& owner, const Value& onlyTable) {
  SR_CONNECTION* c = SR_GETCONNECTION();
  if (!c) return false;
  const int sys = c->nSystemID;
  Value info = evalIndexInfo(nameArg);
  const std::string given = platform::alltrim(nameArg.textOr(""));
  const std::string index =
      platform::upper(platform::alltrim(SR_PARSEFILENAME(platform::trim(textAt(info, tableinfo::TableName)))));
  const std::string prefix = tableOwnerPrefix(owner, *c, info);
  // The order of these columns fixes the cell numbers used below: 1 table, 2 physical name, 3
  // registered name, 4 key column, 5 condition.
  const std::string select =
      "SELECT TABLE_, PHIS_NAME_, IDXNAME_, IDXCOL_, IDXFOR_, IDXKEY_ FROM " + tools() + "SR_MGMNTINDEXES WHERE " +
      (onlyTable.isText() ? "TABLE_ = " + literal(onlyTable.asText(), sys) + " AND " : std::string());

  int result = 0;
  bool byTag = false;
  Value rows = query(*c, select + "IDXNAME_ = " + literal(index, sys), &result);
  // Three searches, each made only when the one before was answered without rows: registered name,
  // physical name, then tag. The tag is compared as the caller wrote it, trimmed but neither
  // parsed nor upper-cased. A refused query ends the search.
  if (succeeded(result) && rows.len() == 0) rows = query(*c, select + "PHIS_NAME_ = " + literal(index, sys), &result);
  if (succeeded(result) && rows.len() == 0) {
    rows = query(*c, select + "TAG_ = " + literal(given, sys), &result);
    byTag = true;
  }
  if (!succeeded(result) || rows.len() == 0) return false;

  const std::string table = platform::trim(cellText(rows.at(1), 1));
  const std::string physical = platform::trim(cellText(rows.at(1), 2));
  const std::string registered = platform::trim(cellText(rows.at(1), 3));
  // A tag match is narrowed to the first row's physical index; other matches go by that row's
  // registered name. The loop below repeats this choice, so the two must change together.
  const std::string where =
      " WHERE TABLE_ = " + literal(table, sys) +
      (byTag ? " AND PHIS_NAME_ = " + literal(physical, sys) : " AND IDXNAME_ = " + literal(registered, sys));
  c->Exec("DELETE FROM " + tools() + "SR_MGMNTINDEXES" + where + comment(*c, " /* Wipe index info */"), false);
  c->Commit();

  // Only the rows just unregistered: the same tag or bag name in another
  // table belongs to another index.
  for (const Value& row : *rows.asArray()) {
    if (platform::trim(cellText(row, 1)) != table) continue;
    if (byTag ? platform::trim(cellText(row, 2)) != physical : platform::trim(cellText(row, 3)) != registered) continue;
    const std::string phys = platform::trim(cellText(row, 2));
    // The dialect builds the text because the syntax differs: MySQL names the table in DROP INDEX,
    // PostgreSQL does not.
    const std::string drop = c->dialect().dropIndexText(SR_DBQUALIFY(phys, sys), prefix + SR_DBQUALIFY(table, sys));
    if (indexExists(*c, prefix + SR_DBQUALIFY(table, sys), SR_DBQUALIFY(phys, sys)).value_or(true)) {
      c->Exec(drop + comment(*c, " /* DROP Index */"), false);
      c->Commit();
    }
    const std::string column = platform::alltrim(cellText(row, 4));
    const std::string condition = cellText(row, 5);
    // Columns go after the index that is built on them. IDXCOL_ "001" names INDKEY_001; an IDXFOR_
    // starting "#002" gives the three characters after the mark, hence INDFOR_002. Other
    // conditions have no column to drop.
    if (!column.empty()) dropSyntheticColumn(*c, prefix, table, "INDKEY_" + column);
    if (!condition.empty() && condition.front() == '#')
      dropSyntheticColumn(*c, prefix, table, "INDFOR_" + condition.substr(1, 3));
  }
  c->Commit();
  SR_CLEANTABINFOCACHE();
  return true;
}

Value SR_LISTINDEX(const Value& file) {
  SR_CONNECTION* c = SR_GETCONNECTION();
  if (!c) return Value::array();
  Value info = evalIndexInfo(file);
  const std::string table = platform::upper(platform::alltrim(tableNameOf(info)));
  Value rows = query(*c, "SELECT IDXNAME_,PHIS_NAME_,IDXKEY_,IDXFOR_,IDXCOL_,TAG_,TAGNUM_ FROM " + tools() +
                             "SR_MGMNTINDEXES WHERE TABLE_ = " + literal(table, c->nSystemID));
  // Trims IDXNAME_ in place through the reference; the other cells stay as the server sent them.
  for (Value& row : *rows.asArray())
    if (row.isArray() && row.len() > 0 && row.at(1).isText()) row.at(1) = platform::trim(row.at(1).asText());
  return rows;
}

bool SR_RENAMETABLE(const Value& oldFile, const Value& newFile, const Value& owner) {
  SR_CONNECTION* c = SR_GETCONNECTION();
  if (!c) return false;
  const int sys = c->nSystemID;
  Value oldInfo = evalTableInfo(oldFile);
  const std::string oldName = tableNameOf(oldInfo);
  const std::string prefix = tableOwnerPrefix(owner, *c, oldInfo);
  const std::string newName = tableNameOf(evalTableInfo(newFile));
  const std::string registered = "SELECT * FROM " + tools() + "SR_MGMNTTABLES WHERE TABLE_ = ";

  int result = 0;
  Value rows = query(*c, registered + literal(platform::upper(oldName), sys), &result);
  // Only an answered query without rows stops here; a refused one lets the rename go on.
  if (succeeded(result) && rows.len() == 0) return false;
  rows = query(*c, registered + literal(platform::upper(newName), sys), &result);
  if (rows.len() > 0) return false;

  const Dialect& dialect = c->dialect();
  const std::string renamed = dialect.renamedTableName(prefix, SR_DBQUALIFY(newName, sys));
  // The dialect can decline with an empty text, and this is checked before anything has been
  // altered.
  if (renamed.empty()) return false;
  // The sequence takes the name sequenceName gives for the new table, so later lookups find it.
  // Only the old name carries the owner, since RENAME TO in PostgreSQL takes a bare name.
  if (dialect.recnoSequence()) {
    c->Exec("ALTER TABLE " + prefix + SR_DBQUALIFY(sequenceName(oldName), sys) + " RENAME TO " +
                SR_DBQUALIFY(sequenceName(newName), sys),
            false);
    c->Commit();  // a table without its sequence must not fail the rename below
  }
  const bool done =
      succeeded(c->Exec("ALTER TABLE " + prefix + SR_DBQUALIFY(oldName, sys) + " RENAME TO " + renamed, false));
  if (done && dialect.recnoSequence()) {
    // The sequence name is quoted as an identifier first and then wrapped as a text literal, which
    // the cast to regclass reads back. Unlike the renames, this statement raises when refused.
    c->Exec("ALTER TABLE " + prefix + SR_DBQUALIFY(newName, sys) + " ALTER COLUMN " + recnoName() +
                " SET DEFAULT nextval(" + literal(prefix + SR_DBQUALIFY(sequenceName(newName), sys), sys) +
                "::regclass)",
            true);
  }
  if (done) {
    // The registry keeps table names in upper case, so both the old and the new name are
    // converted. Both updates share one Commit.
    const std::string set = " SET TABLE_ = " + literal(platform::upper(newName), sys) +
                            " WHERE TABLE_ = " + literal(platform::upper(oldName), sys);
    c->Exec("UPDATE " + tools() + "SR_MGMNTINDEXES" + set, false);
    c->Exec("UPDATE " + tools() + "SR_MGMNTTABLES" + set, false);
    c->Commit();
  }
  return done;
}

std::vector<std::string> SR_LISTTABLES(const Value& owner) {
  SR_CONNECTION* c = SR_GETCONNECTION();
  if (!c) return {};
  // An empty text is still passed on as a given owner; only a value that is no text becomes
  // "none".
  return c->ListCatTables(owner.isText() ? std::optional<std::string>(owner.asText()) : std::nullopt);
}

std::vector<std::string> SR_LISTCREATEDTABLES() {
  SR_CONNECTION* c = SR_GETCONNECTION();
  if (!c) return {};
  std::vector<std::string> names;
  // Lists what the registry holds, not what the server has; a refused query gives an empty list.
  Value rows = query(*c, "SELECT TABLE_ FROM " + tools() + "SR_MGMNTTABLES");
  for (const Value& row : *rows.asArray()) names.push_back(platform::alltrim(cellText(row, 1)));
  return names;
}

}  // namespace vorel::sql
