// System identification, the SQL type code mapping and the table list of a
// connection.

#include "source/sql/connection.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/text_form.hpp"

namespace vorel::sql {

using platform::Value;
namespace tf = textform;

namespace {
bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The three words may stand apart and in any order, so a name with other text between them still
// matches.
bool isMsSql(const std::string& name) { return has(name, "MICROSOFT") && has(name, "SQL") && has(name, "SERVER"); }

// Takes the digits before the first dot, or the whole text when it has none: "10.50.1600" gives
// 10. A text that does not start with a number gives 0, which passes none of the version checks
// below.
int leadingNumber(const std::string& version) {
  std::string head = version.substr(0, version.find('.'));
  return std::atoi(tf::trim(head).c_str());
}
}  // namespace

// Sets nSystemID from the first test in the chain that matches the upper-cased system name, then
// adjusts options and names for that system. A name that matches nothing raises a runtime error,
// unless the connection is query-only.
void SR_CONNECTION::DetectTargetDb() {
  const std::string name = tf::upper(cSystemName);
  const std::string& vers = cSystemVers;
  nSystemID = sysid::Unknown;
  std::string trimmedVers = tf::trim(vers);
  std::string v3 = trimmedVers.substr(0, std::min<std::size_t>(3, trimmedVers.size()));

  // The order decides where names overlap: "MICROSOFT SQL SERVER" also contains "SQL SERVER", so
  // the Microsoft tests must come before the one that answers 5, and the 10.25 and 6.5 tests
  // before the general one that answers 3.
  if (has(name, "ORACLE"))
    nSystemID = 1;
  else if (isMsSql(name) && has(vers, "10.25"))
    nSystemID = 18;
  else if (isMsSql(name) && has(vers, "6.5"))
    nSystemID = 2;
  else if (has(name, "MICROSOFT SQL SERVER")) {
    nSystemID = 3;
    int major = leadingNumber(vers);
    // The flags are cumulative: major 9 sets lClustered alone, major 10 sets both.
    if (major >= 8) lClustered = true;
    if (major >= 10) lSqlServer2008 = true;
  } else if (isMsSql(name) && (has(vers, "7.0") || has(vers, "8.0") || has(vers, "9.0") || has(vers, "10.00") ||
                               has(vers, "10.50") || has(vers, "11.00"))) {
    nSystemID = 3;
    if (leadingNumber(vers) >= 8) lClustered = true;
  } else if (has(name, "ANYWHERE"))
    nSystemID = 4;
  else if (has(name, "SYBASE") || has(name, "SQL SERVER"))
    nSystemID = 5;
  else if (has(name, "ACCESS"))
    nSystemID = 6;
  else if (has(name, "INGRES"))
    nSystemID = 7;
  else if (has(name, "SQLBASE"))
    nSystemID = 8;
  else if (has(name, "INFORMIX"))
    nSystemID = 10;
  else if (has(name, "ADABAS"))
    nSystemID = 9;
  else if (has(name, "POSTGRESQL"))
    nSystemID = 13;
  else if (has(name, "DB2") || has(name, "SQLDS/VM"))
    nSystemID = 11;
  else if (has(name, "MYSQL") && v3 >= "4.1")
    nSystemID = 12;
  else if (has(name, "MARIADB"))
    nSystemID = 19;
  else if (has(name, "FIREBIRD") || has(name, "INTERBASE"))
    nSystemID = 14;
  else if (has(name, "INTERSYSTEMS CACHE"))
    nSystemID = 15;
  else if (has(name, "OTERRO"))
    nSystemID = 16;
  else if (has(name, "PERVASIVE.SQL"))
    nSystemID = 17;

  std::string usedName = name;
  switch (nSystemID) {
    case 9:
    case 15:
    case 16:
    case 17:
      opts.lComments = false;
      break;
    case 11:
      opts.lComments = false;
      if (has(vers, "05.03")) {
        // The replacement name reaches cTargetDB through usedName, because name is const;
        // nSystemID stays 11.
        cSystemName = "DB2/400";
        usedName = "DB2/400";
      }
      break;
    case sysid::Unknown:
      if (opts.lQueryOnly) {
        opts.lComments = false;
      } else {
        // Filled in before the error is raised: if RuntimeErr throws, the assignment after the
        // switch is not reached.
        cTargetDB = usedName;
        RuntimeErr(std::nullopt, SR_MSG(msg::UnsupportedDatabase) + cSystemName + " " + cSystemVers);
      }
      break;
    default:
      break;
  }
  cTargetDB = usedName;
}

std::string SR_CONNECTION::SQLType(int code, const Value&, int length) {
  const bool nwg = nwgCompat();
  switch (code) {
    case 1:
    case 12:
    case -9:
    case -11:
      if (length != 4000 && !(nwg && length == 2000)) return "C";
      break;
    case 5:
    case -6:
      // SQLLen answers the same two codes with 10 or 1 under the same option, so type and length
      // must change together.
      return opts.lQueryOnly ? "N" : "L";
    case -7:
      return "L";
    case 2:
    case 3:
    case 4:
    case -5:
    case 6:
    case 7:
    case 8:
      return "N";
    case 9:
    case 91:
      return "D";
    case 10:
      return (nSystemID == 13 || isMySqlFamily(nSystemID) || nSystemID == 14) ? "T" : "C";
    case -1:
    case -99:
    case -100:
    case -4:
      return "M";
    case -3:
      return nSystemID == 3 ? "V" : "M";
    case 11:
    case 93:
    case -40:
      return "T";
    default:
      break;
  }
  SR_MSGLOGFILE({Value(SR_MSG(msg::UndefinedSqlType) + std::to_string(code))});
  return "U";
}

int SR_CONNECTION::SQLLen(int code, int length, int decimals) {
  const bool nwg = nwgCompat();
  switch (code) {
    case 1:
    case 12:
    case -9:
      if (length != 4000 && !(nwg && length == 2000)) return length;
      return length;
    case 5:
    case -6:
      return opts.lQueryOnly ? 10 : 1;
    case -7:
      return 1;
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
      // Tested before the clamp, which would cut 38 to 20. Other lengths are held within 1 to 20:
      // 0 becomes 1 and 25 becomes 20.
      if (length == 38 && decimals == 0) return 38;
      return std::clamp(length, 1, 20);
    case 9:
    case 11:
    case 93:
    case 91:
    case -40:
    case 10:
      return 8;
    case -1:
    case -4:
    case -100:
    case -3:
      return 10;
    case -11:
      return 36;
    default:
      return length;
  }
}

// An owner passed in wins even when it is empty, and the query then gets no owner; only an absent
// one falls back on the global owner.
std::vector<std::string> SR_CONNECTION::ListCatTables(std::optional<std::string> owner) {
  std::string o = owner ? *owner : SR_SETGLOBALOWNER().textOr("");
  if (!o.empty() && o.back() == '.') o.pop_back();
  const std::string sql = dialect().listTablesQuery(o.empty() ? std::string() : SR_SUBQUOTED("C", Value(o), nSystemID));
  // A dialect that returns no query text yields an empty list, and nothing is sent.
  if (sql.empty()) return {};
  Value rows = Value::array();
  Exec(sql, true, true, &rows);
  std::vector<std::string> out;
  for (const Value& row : *rows.asArray()) {
    if (!row.isArray() || row.len() == 0) continue;
    const Value& first = row.at(1);
    // Names are compared more easily in one form: trailing blanks go and ASCII letters are raised,
    // so the list may differ in case from the server's own spelling.
    out.push_back(tf::upper(tf::rtrim(first.isText() ? first.asText() : SR_VAL2CHARQ(first))));
  }
  return out;
}

}  // namespace vorel::sql
