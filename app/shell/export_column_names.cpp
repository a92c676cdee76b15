#include "app/shell/export_column_names.hpp"

#include <optional>
#include <vector>

#include "platform/value/text.hpp"
#include "source/sql/answer_shape.hpp"
#include "source/sql/column_description.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/literals.hpp"

namespace vorel::app {

namespace {

// A name the server could hold other than as its bytes: any byte outside
// printable ASCII goes through the session's text mapping both ways (and a
// database in another encoding may have no character for it).
bool needsAsking(std::string_view name) {
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return true;
  return false;
}

std::string quotedForMessage(const std::string& name) { return "\"" + name + "\""; }

// The names as the server gives them back as column names of a result, each
// quoted as the table creation quotes the columns it makes; none, with the
// server's reason in `why`, when it refused the statement (its transaction
// is then rolled back, which on PostgreSQL it must be before the next
// statement).
std::optional<std::vector<std::string>> namesAsServed(sql::SR_CONNECTION& c, const std::vector<std::string>& names,
                                                      std::string& why) {
  std::string select = "SELECT ";
  for (std::size_t i = 0; i < names.size(); ++i)
    select += (i ? ", 1 AS " : "1 AS ") + sql::quotedColumn(names[i], c.nSystemID);
  sql::IniFieldsArgs args;
  args.reselect = true;
  args.command = select;
  const std::optional<sql::Fields> described = c.IniFields(args);
  if (!described || described->size() != names.size()) {
    why = platform::alltrim(c.LastError());
    c.RollBack();
    return std::nullopt;
  }
  std::vector<std::string> served;
  for (const sql::ColumnDescription& d : *described) served.push_back(d.name);
  return served;
}

// Two names the server takes for one column although the DBF does not
// (the dialect says which, where there can be any): they would fail the
// table's creation after its old table was dropped.
std::string oneNameToServer(sql::SR_CONNECTION& c, const std::vector<std::string>& names) {
  const std::string select = c.dialect().columnNameKeysQuery(names);
  if (select.empty()) return {};
  platform::Value rows;
  const bool answered = c.Exec(select, false, true, &rows) == sql::rc::Ok;
  const sql::answer::Part row = sql::answer::onlyRow(rows, names.size());
  if (!answered || !row || row->len() != names.size())
    return "o banco de dados nao respondeu se guarda os nomes dos campos: " + platform::alltrim(c.LastError());
  for (std::size_t a = 1; a <= names.size(); ++a)
    for (std::size_t b = a + 1; b <= names.size(); ++b)
      if (row->at(a).textOr("") == row->at(b).textOr(""))
        return "campos " + quotedForMessage(names[a - 1]) + " e " + quotedForMessage(names[b - 1]) +
               " tem um so nome para o banco de dados, que nao distingue maiusculas de minusculas";
  return {};
}

}  // namespace

std::string columnNameFault(const platform::Value& structure, sql::SR_CONNECTION* connection) {
  // The DBF driver gives the names trimmed, never empty, a name of ASCII
  // bytes in upper case (names that differ only in the case of its letters
  // are one name twice, which the structure check finds before this one)
  // and any other as its bytes stand, as the column keeps them.
  std::vector<std::string> names;
  for (std::size_t f = 1; f <= structure.len(); ++f) names.push_back(structure.at(f).at(1).textOr(""));
  std::vector<std::string> asked;
  for (const std::string& n : names)
    if (needsAsking(n)) asked.push_back(n);
  if (asked.empty() || !connection) return {};
  std::string why;
  std::optional<std::vector<std::string>> served = namesAsServed(*connection, asked, why);
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const std::string expected = platform::fieldNameCase(asked[i]);
    if (!served) {
      // The statement with every name failed: the one that fails alone is
      // the one named, with the server's reason.
      if (!namesAsServed(*connection, {asked[i]}, why))
        return "o banco de dados nao guarda o nome do campo " + quotedForMessage(asked[i]) +
               (why.empty() ? std::string() : ": " + why);
      continue;
    }
    if ((*served)[i] != expected)
      return "o banco de dados guarda o nome do campo " + quotedForMessage(asked[i]) + " como " +
             quotedForMessage((*served)[i]);
  }
  // Refused together and held one by one: the names are held, unless two
  // are one to the server.
  return oneNameToServer(*connection, names);
}

}  // namespace vorel::app
