// The driver's open, create, close and information answers, and the
// driver-level drop, exists and rddInfo.

#include <algorithm>

#include "platform/settings/settings.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"

namespace vorel::sqlarea {

using platform::Value;

namespace {

// Structure letters the engine can hold; anything else refuses the open.
bool engineType(const std::string& letter, char& type) {
  if (letter.size() != 1) return false;
  type = platform::upperChar(letter[0]);
  return std::string_view("CDLMNTV").find(type) != std::string_view::npos;
}

}  // namespace

bool SqlWorkAreaRecord::buildFieldList() {
  const auto& rows = object_->shape.aIniFields();
  setFieldExtent(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    platform::FieldInfo f;
    if (!engineType(rows[i].type, f.type)) return false;
    f.name = rows[i].name;
    f.length = static_cast<std::uint32_t>(std::max(rows[i].length, 0));
    f.decimals = f.type == 'N' ? static_cast<std::uint16_t>(std::max(rows[i].decimals, 0)) : 0;
    if (!addField(f)) return false;
    fieldMap_[i] = rows[i].position;
  }
  return true;
}

void SqlWorkAreaRecord::linkFlags() {
  const AreaPosition::EngineFlags flags = object_->position.engineFlags();
  linkPositionFlags(flags.bof, flags.eof, flags.found);
}

void SqlWorkAreaRecord::rebuildFieldMap() {
  const auto& rows = object_->shape.aIniFields();
  fieldMap_.assign(rows.size(), 0);
  selected_.assign(rows.size(), false);
  for (std::size_t i = 0; i < rows.size(); ++i) fieldMap_[i] = rows[i].position;
}

bool SqlWorkAreaRecord::open(const platform::OpenInfo& info) {
  fileName_ = info.fileName;
  platform::OpenInfo request = info;
  if (request.alias.empty()) request.alias = platform::aliasFromFileName(info.fileName);
  if (!platform::WorkArea::open(request)) {
    close();
    return false;
  }
  shared_ = info.shared;
  readOnly_ = info.readOnly;
  tableCodePage_ = info.codePage;

  object_ = std::make_shared<SR_WORKAREA>();
  linkFlags();
  object_->sqlOpenArea(info.fileName, info.area, info.shared, info.readOnly, request.alias, Value(info.connection));
  goTopPending_ = object_->lGoTopOnFirstInteract;
  opened_ = true;
  afterDeletion_ = false;
  if (!object_->lOpened) {
    // Only a refused table lock ends an open without an error of its own:
    // another session uses the table.
    setNetError(true);
    return false;
  }

  if (!buildFieldList()) return false;
  if (platform::setting(platform::Set::AutOpen).logicalOr(false)) currentOrder_ = object_->sqlOpenAllIndexes();
  return true;
}

bool SqlWorkAreaRecord::create(const platform::OpenInfo& info) {
  fileName_ = info.fileName;
  creating_ = true;
  top_ = false;
  bottom_ = true;
  bofFlag() = false;
  eofFlag() = true;
  object_ = std::make_shared<SR_WORKAREA>();
  linkFlags();
  object_->sqlCreate(structure_, info.fileName, info.alias, info.area, Value(info.connection));
  goTopPending_ = object_->lGoTopOnFirstInteract;
  opened_ = true;
  const auto& rows = object_->shape.aIniFields();
  if (!object_->lOpened || rows.empty()) return false;
  // The engine's fields come from the structure, which may hold a field of
  // the record-number column's name: the driver made its own column of it,
  // so each field finds its column by name, not by its place.
  for (std::size_t i = 0; i < fieldMap_.size() && i < fieldCount(); ++i) {
    const std::string name = fieldName(i + 1);
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const IniField& r) { return r.name == name; });
    fieldMap_[i] = row != rows.end()             ? row->position
                   : name == object_->cRecnoName ? object_->shape.hnRecno()
                                                 : (i < rows.size() ? rows[i].position : 0);
  }
  // The engine's part of a create is the open's: alias and area number.
  platform::OpenInfo request = info;
  if (request.alias.empty()) request.alias = object_->cAlias;
  if (!platform::WorkArea::open(request)) {
    close();
    return false;
  }
  goTop();
  goTopPending_ = false;
  afterDeletion_ = false;
  return true;
}

bool SqlWorkAreaRecord::close() {
  if (object_) {
    // The object goes even when its close raises (a failing write).
    std::shared_ptr<SR_WORKAREA> closing = std::move(object_);
    unlinkPositionFlags();
    closing->sqlClose();
  }
  sqlFilterActive_ = false;  // the SQL filter went with the object; the engine's own goes next
  const bool ok = platform::WorkArea::close();
  fileName_.clear();
  fieldMap_.clear();
  selected_.clear();
  opened_ = false;
  return ok;
}

bool SqlWorkAreaRecord::info(int request, Value& holder) {
  switch (request) {
    case 1:
    case 2:
      holder = Value(false);
      return true;
    case 3:
      holder = Value(0);
      return true;
    case 4:
      holder = Value(platform::makeDate(2003, 12, 31));
      return true;
    case 7:
      holder = Value(object_->sqlRecSize());
      return true;
    case 8: {
      Value locks = Value::array();
      for (RecNo r : object_->aLocked) locks.push(Value(static_cast<long long>(r)));
      holder = locks;
      return true;
    }
    case 9:
    case 37:
      holder = Value("");
      return true;
    case 10:
      holder = Value(fileName_);
      return true;
    case 20:
      if (!object_) driverError();
      holder = Value(object_->lTableLocked);
      return true;
    case 23:
    case 38:
    case 39:
      holder = Value(0);
      return true;
    case 26:
      holder = Value(bof());
      return true;
    case 27:
      holder = Value(eof());
      return true;
    case 36:
      holder = Value(shared_);
      return true;
    case 101:
      if (!object_ || !object_->oSql) driverError();
      holder = Value(object_->oSql->nSystemID);
      return true;
    case 102:
      if (!object_ || !object_->oSql) driverError();
      holder = Value(object_->oSql->cMgmntVers);
      return true;
    case 129:
      holder = Value(readOnly_);
      return true;
    case 1001:
      holder = Value(std::static_pointer_cast<platform::Object>(object_));
      return true;
    case 1002:
      // Without a table of code pages every named page is taken as known.
      if (holder.isText() && !holder.asText().empty()) areaCodePage_ = holder.asText();
      holder = Value(areaCodePage_);
      return true;
    case 1030:
      holder = Value(15);
      return true;
    default:
      return true;
  }
}

// --- driver level -----------------------------------------------------------

bool SqlAreaDriver::drop(const std::string& table, const std::string&, int) {
  SR_WORKAREA area;
  return area.sqlDrop(table);
}

bool SqlAreaDriver::exists(const std::string& table, const std::string& index, int) {
  const std::string& name = !table.empty() ? table : index;
  if (name.empty()) return false;
  SR_WORKAREA area;
  return area.sqlExists(name);
}

bool SqlAreaDriver::rddInfo(int request, Value& holder, int connection) {
  switch (request) {
    case 7:
    case 8:
    case 9:
      holder = Value();
      return true;
    case 21:
    case 29:
    case 30:
    case 31:
      holder = Value(true);
      return true;
    default:
      return platform::Driver::rddInfo(request, holder, connection);
  }
}

}  // namespace vorel::sqlarea
