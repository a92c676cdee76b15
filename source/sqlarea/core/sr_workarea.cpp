// The work-area object's construction, class data and runtime error, and
// its entry in the connection's list of open areas.

#include "source/sqlarea/core/sr_workarea.hpp"

#include <algorithm>
#include <cstdlib>

#include "platform/error/error.hpp"
#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/mgmt/catalogue_ops.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/core/module_settings.hpp"

namespace vorel::sqlarea {

namespace {

int fetchSizeSetting() { return static_cast<int>(sql::SR_FETCHSIZE().numberOr(10)); }

Value acceptEveryRow() {
  return Value::block([](std::span<const Value>) { return Value(true); });
}

}  // namespace

SR_WORKAREA::SR_WORKAREA()
    : nFetchSize(fetchSizeSetting()),
      nCurrentFetch(fetchSizeSetting()),
      bScope(acceptEveryRow()),
      bFilter(acceptEveryRow()) {}

SR_WORKAREA::~SR_WORKAREA() {
  // A connection ended before its areas were closed has already taken its
  // list of areas with it.
  if (registered_ && connectionAlive(oSql)) unregisterFromConnection(*this, false);
}

std::string SR_WORKAREA::comment(const char* text) const {
  return oSql && oSql->opts.lComments ? std::string(text) : std::string();
}

std::string SR_WORKAREA::quotedRecnoName() const { return sql::SR_DBQUALIFY(cRecnoName, systemId()); }

void SR_WORKAREA::ResetStatistics() {
  nCurrentFetch = fetchSizeSetting();
  aInfo.INFO_SKIP_COUNT = 0;
  cLastMove = "OPEN";
}

void SR_WORKAREA::RuntimeErr(std::optional<std::string> cOperation, std::optional<std::string> cErr, int nOSCode,
                             int nGenCode, std::optional<int> nSubCode) {
  const std::string driverName = currentDriverName();
  const std::string operation = cOperation ? *cOperation : driverName;
  // The operation text of the layer's failures is the message number.
  const int subCode = nSubCode ? *nSubCode : static_cast<int>(std::strtol(operation.c_str(), nullptr, 10));
  std::string text;
  if (cErr)
    text = *cErr;
  else if (subCode >= 1 && subCode <= sql::SR_GETERRMESSAGEMAX())
    text = sql::SR_MSG(subCode);
  else
    text = "RunTime Error";
  text = platform::alltrim(text);

  if (connectionAlive(oSql)) oSql->RollBack();

  platform::Error e = sql::makeRuntimeError(text, driverName, operation);
  e.genCode = nGenCode;
  e.subCode = subCode;
  e.osCode = nOSCode;
  e.fileName = cFileName;
  sql::SR_LOGFILE("sqlerror.log", {Value(text)});
  throw e;
}

// Every message exists as a method here, so there is nothing to reference
// by name; the call of the serial form without a value is kept.
void SR_WORKAREA::IncludeAllMethods() { (void)SR_SERIALIZE1(Value()); }

// The list of the table holds this area's own entry too: it is skipped by
// area number, as the writer of a row is.
void SR_WORKAREA::tellOtherAreas() {
  sql::_SR_SCANEXEC(registration_, [this](sql::ConnectionWorkArea& entry, std::size_t) {
    auto* other = dynamic_cast<Registration*>(&entry);
    if (other && entry.nThisArea() != nThisArea) CheckCache(other->owner());
  });
}

// A plain lower-case name is written bare, as the read-back and reset have
// always been sent; any other name quoted, so the text names the sequence
// creation made and nothing else.
std::string SR_WORKAREA::qualifiedSequenceName() const {
  const std::string name = sql::sequenceName(cFileName);
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
  return cOwner + (plain ? name : sql::SR_DBQUALIFY(name, systemId()));
}

int namePosition(const SR_WORKAREA& wa, const std::string& name) { return wa.shape.namePosition(name); }

bool ISNULL(const std::string& literal) { return literal == "NULL" || literal == "0" || literal == " "; }

// --- registration with the connection -----------------------------------

void registerWithConnection(SR_WORKAREA& area) {
  if (!area.oSql) return;
  sql::_SR_REGISTER(area.registration_);
  area.registered_ = true;
}

void unregisterFromConnection(SR_WORKAREA& area, bool byAreaNumber) {
  if (!area.oSql) return;
  if (byAreaNumber) {
    sql::_SR_UNREGISTER(area.registration_);
  } else if (sql::WorkAreaList* list = area.oSql->oHashActiveWAs.Find(area.cFileName)) {
    std::erase(*list, &area.registration_);
  }
  if (sql::WorkAreaList* list = area.oSql->oHashActiveWAs.Find(area.cFileName))
    area.registered_ = std::find(list->begin(), list->end(), &area.registration_) != list->end();
  else
    area.registered_ = false;
}

}  // namespace vorel::sqlarea
