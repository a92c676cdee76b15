#include "source/sql/mgmt/catalogue_probe.hpp"

#include <vector>

#include "platform/value/text.hpp"
#include "source/sql/answer_shape.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/system_ids.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

struct NamePart {
  std::string text;
  bool quoted = false;
};

// "erp.`m001`" -> {erp, plain} {m001, quoted}; dots inside quotes stay, and
// a doubled quote inside quotes is one quote character of the name.
std::vector<NamePart> splitName(const std::string& qualified) {
  std::vector<NamePart> parts(1);
  char quote = 0;
  for (std::size_t i = 0; i < qualified.size(); ++i) {
    const char ch = qualified[i];
    if (quote) {
      if (ch == quote && i + 1 < qualified.size() && qualified[i + 1] == quote)
        parts.back().text += qualified[++i];
      else if (ch == quote)
        quote = 0;
      else
        parts.back().text += ch;
    } else if (ch == '`' || ch == '"' || ch == '[') {
      quote = ch == '[' ? ']' : ch;
      parts.back().quoted = true;
    } else if (ch == '.') {
      parts.emplace_back();
    } else if (ch != ' ') {
      parts.back().text += ch;
    }
  }
  return parts;
}

// The owner part of a qualified name as written, with its dot ("" for none).
std::string ownerPrefix(const std::string& qualified) {
  char quote = 0;
  std::size_t dot = std::string::npos;
  for (std::size_t i = 0; i < qualified.size(); ++i) {
    const char ch = qualified[i];
    if (quote) {
      if (ch == quote) quote = 0;
    } else if (ch == '`' || ch == '"' || ch == '[') {
      quote = ch == '[' ? ']' : ch;
    } else if (ch == '.') {
      dot = i;
    }
  }
  return dot == std::string::npos ? std::string() : qualified.substr(0, dot + 1);
}

std::string literal(const std::string& text, int sys) { return SR_SUBQUOTED("C", Value(text), sys); }

// The condition on a MySQL catalogue column for one part of a name: exact
// when quoted, else as the server would match a plain name.
std::string mySqlMatch(const std::string& column, const NamePart& part, int sys) {
  if (part.quoted) return column + " = " + literal(part.text, sys);
  return "UPPER(" + column + ") = " + literal(platform::upper(part.text), sys);
}

// PostgreSQL folds a plain name to lower case; a quoted one stands as written.
std::string pgName(const NamePart& part) { return part.quoted ? part.text : platform::lower(part.text); }

std::string mySqlSchema(const std::vector<NamePart>& parts, int sys) {
  if (parts.size() < 2 || parts[parts.size() - 2].text.empty()) return "TABLE_SCHEMA = DATABASE()";
  return mySqlMatch("TABLE_SCHEMA", parts[parts.size() - 2], sys);
}

std::optional<bool> askYesNo(SR_CONNECTION& c, const std::string& sql) {
  Value rows;
  const int result = c.Exec(sql, false, true, &rows);
  if (!succeeded(result)) return std::nullopt;
  const answer::Part value = answer::firstValue(rows);
  if (!value) return std::nullopt;
  const std::string said = platform::alltrim(value->textOr(""));
  if (said == "Y") return true;
  if (said == "N") return false;
  return std::nullopt;
}

}  // namespace

namespace {

// The condition, in the server's own SQL, that a relation of that name exists;
// empty for a system that cannot be asked.
std::string existsCondition(int sys, const std::string& qualified) {
  if (sys == sysid::PostgreSql) return "to_regclass(" + literal(qualified, sys) + ") IS NOT NULL";
  if (!isMySqlFamily(sys)) return std::string();
  const std::vector<NamePart> parts = splitName(qualified);
  return "EXISTS (SELECT 1 FROM information_schema.TABLES WHERE " + mySqlSchema(parts, sys) + " AND " +
         mySqlMatch("TABLE_NAME", parts.back(), sys) + ")";
}

}  // namespace

std::optional<bool> relationExists(SR_CONNECTION& c, const std::string& qualified) {
  return relationsExist(c, {qualified});
}

std::optional<bool> relationsExist(SR_CONNECTION& c, const std::vector<std::string>& qualified) {
  std::string all;
  for (const std::string& name : qualified) {
    const std::string one = existsCondition(c.nSystemID, name);
    if (one.empty()) return std::nullopt;
    all += (all.empty() ? "" : " AND ") + one;
  }
  if (all.empty()) return true;
  return askYesNo(c, "SELECT CASE WHEN " + all + " THEN 'Y' ELSE 'N' END");
}

std::optional<bool> indexExists(SR_CONNECTION& c, const std::string& qualifiedTable, const std::string& index) {
  const int sys = c.nSystemID;
  // PostgreSQL names an index in the table's schema, among its relations.
  if (sys == sysid::PostgreSql) return relationExists(c, ownerPrefix(qualifiedTable) + index);
  if (!isMySqlFamily(sys)) return std::nullopt;
  const std::vector<NamePart> parts = splitName(qualifiedTable);
  return askYesNo(c, "SELECT CASE WHEN EXISTS (SELECT 1 FROM information_schema.STATISTICS WHERE " +
                         mySqlSchema(parts, sys) + " AND " + mySqlMatch("TABLE_NAME", parts.back(), sys) + " AND " +
                         mySqlMatch("INDEX_NAME", splitName(index).back(), sys) + ") THEN 'Y' ELSE 'N' END");
}

std::optional<bool> columnExists(SR_CONNECTION& c, const std::string& qualifiedTable, const std::string& column) {
  const int sys = c.nSystemID;
  const NamePart name = splitName(column).back();
  if (sys == sysid::PostgreSql)
    return askYesNo(c, "SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass(" +
                           literal(qualifiedTable, sys) + ") AND attnum > 0 AND NOT attisdropped AND attname = " +
                           literal(pgName(name), sys) + ") THEN 'Y' ELSE 'N' END");
  if (!isMySqlFamily(sys)) return std::nullopt;
  const std::vector<NamePart> parts = splitName(qualifiedTable);
  // MySQL matches column names in any letter case, quoted or not.
  return askYesNo(c, "SELECT CASE WHEN EXISTS (SELECT 1 FROM information_schema.COLUMNS WHERE " +
                         mySqlSchema(parts, sys) + " AND " + mySqlMatch("TABLE_NAME", parts.back(), sys) +
                         " AND UPPER(COLUMN_NAME) = " + literal(platform::upper(name.text), sys) +
                         ") THEN 'Y' ELSE 'N' END");
}

std::optional<bool> constraintExists(SR_CONNECTION& c, const std::string& qualifiedTable, const std::string& name,
                                     bool primaryKey) {
  const int sys = c.nSystemID;
  const NamePart constraint = splitName(name).back();
  if (sys == sysid::PostgreSql)
    return askYesNo(c, "SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_constraint WHERE conrelid = to_regclass(" +
                           literal(qualifiedTable, sys) + ") AND conname = " + literal(pgName(constraint), sys) +
                           ") THEN 'Y' ELSE 'N' END");
  if (!isMySqlFamily(sys)) return std::nullopt;
  const std::vector<NamePart> parts = splitName(qualifiedTable);
  return askYesNo(c, "SELECT CASE WHEN EXISTS (SELECT 1 FROM information_schema.TABLE_CONSTRAINTS WHERE " +
                         mySqlSchema(parts, sys) + " AND " + mySqlMatch("TABLE_NAME", parts.back(), sys) + " AND " +
                         (primaryKey ? std::string("CONSTRAINT_TYPE = 'PRIMARY KEY'")
                                     : mySqlMatch("CONSTRAINT_NAME", constraint, sys)) +
                         ") THEN 'Y' ELSE 'N' END");
}

bool onClusterNode(SR_CONNECTION& c) {
  const std::string query = c.dialect().clusterNodeQuery();
  if (query.empty()) return false;
  // A server without the variable (no cluster support) answers no row.
  Value rows;
  const int result = c.Exec(query, false, true, &rows);
  if (!succeeded(result)) return false;
  const answer::Part row = answer::firstRow(rows, 2);
  return row && platform::upper(platform::alltrim(row->at(2).textOr(""))) == "ON";
}

}  // namespace vorel::sql
