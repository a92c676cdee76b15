// The statement tables "sqllog.dbf" (every statement while logging is on)
// and "long_qry.dbf" (slow statements), written through the table engine's
// "DBFNTX" driver. Several processes append to them: each record is written
// in a shared open that is closed again at once.

#include <optional>

#include "platform/os/file.hpp"
#include "platform/os/process.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/date.hpp"
#include "source/sql/logs.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

// Half-second waits while another process holds the table exclusively: ten
// seconds at most, then the record is dropped rather than hang the run.
constexpr int kMaxOpenWaits = 20;

Value structure(bool withCost) {
  auto field = [](const char* name, const char* type, int length) {
    return Value::array({Value(name), Value(type), Value(length), Value(0)});
  };
  Value s = Value::array({field("USUARIO", "C", 10), field("DATA", "D", 8), field("HORA", "C", 8),
                          field("CONTADOR", "C", 1), field("TRANSCOUNT", "N", 10), field("COMANDO", "M", 10)});
  if (withCost) s.push(field("CUSTO", "N", 12));
  return s;
}

void writeRecord(const char* file, const char* alias, const std::string& statement, std::optional<double> cost) {
  const int previous = platform::currentAreaNumber();
  try {
    if (!platform::fileExists(file)) platform::dbCreate(file, structure(cost.has_value()), "DBFNTX");
    bool opened = false;
    for (int wait = 0; !opened; ++wait) {
      platform::NetErr(false);
      opened = platform::dbUseArea(true, "DBFNTX", file, alias, true, false);
      if (opened || !platform::NetErr() || wait >= kMaxOpenWaits) break;
      platform::sleepSeconds(0.5);
    }
    if (opened) {
      try {
        platform::dbAppend();
        platform::FieldPutByName("DATA", Value(platform::today()));
        platform::FieldPutByName("HORA", Value(platform::timeText()));
        platform::FieldPutByName("COMANDO", Value(statement));
        if (cost) platform::FieldPutByName("CUSTO", Value::number(*cost, 12, 0));
      } catch (const platform::Error&) {
        platform::dbCloseArea();
        throw;
      }
      platform::dbCloseArea();
    }
  } catch (const platform::Error&) {
    // A statement log must never break the statement it records.
  }
  platform::selectArea(previous);
}

}  // namespace

void SR_WRITEDBLOG(const std::string& statement) { writeRecord("sqllog.dbf", "SQLLOG", statement, std::nullopt); }

void SR_WRITETIMELOG(const std::string& statement, double cost) {
  writeRecord("long_qry.dbf", "LONG_QRY", statement, cost);
}

}  // namespace vorel::sql
