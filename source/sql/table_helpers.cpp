// Helpers that reach a table through the active connection or the table engine.

#include "platform/table/work_areas.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/text_form.hpp"

namespace vorel::sql {

using platform::Value;

namespace {
// "owner.table" with each part quoted: a name from outside cannot end its quotes.
std::string qualifiedName(const std::string& name, int sys) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = name.find('.', start);
    out += SR_DBQUALIFY(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start), sys);
    if (dot == std::string::npos) return out;
    out += '.';
    start = dot + 1;
  }
}
}  // namespace

void SR_SETFIELDDEFAULT(const std::string& table, const std::string& column, const Value& value) {
  SR_CONNECTION* c = SR_GETCONNECTION();
  if (!c || !c->dialect().setsFieldDefaults()) return;
  const int sys = c->nSystemID;
  std::string sql =
      "ALTER TABLE " + qualifiedName(table, sys) + " ALTER COLUMN " + quotedColumn(column, sys) + " SET DEFAULT ";
  if (value.isNumber())
    sql += textform::numberTrimmed(value.asNumberFull());
  else if (value.isText() && value.isEmpty())
    sql += "''";
  else if (value.isText())
    sql += SR_SUBQUOTED("C", value, sys);
  // Any other value adds nothing: the server refuses the statement and the
  // connection raises its error.
  c->Exec(sql, true, false);
  c->Commit();
}

std::string SR_GETRDDNAME(std::optional<int> area) {
  platform::WorkArea* wa = area ? platform::areaAt(*area) : platform::currentArea();
  if (!wa) return "    ";
  return wa->sysName();
}

}  // namespace vorel::sql
