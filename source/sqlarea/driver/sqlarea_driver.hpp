#pragma once
// The table driver "SQLAREA": the table engine's operations on a SQL table
// forward to the area's SR_WORKAREA object, in a fixed pattern:
//   1. a pending relation is forced first,
//   2. a pending go-top (the first interaction after open) runs,
//   3. before a move or a deletion a changed row is written,
//   4. the object's method runs.
// The object holds all state, also the BOF, EOF and FOUND that the engine
// reads (the record links them to the object's position at open); this record
// adds only those ordering flags, the field map and the cache walk of
// skipRaw.

#include <memory>
#include <string>
#include <vector>

#include "platform/table/driver.hpp"
#include "platform/table/work_area.hpp"
#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

// Registers "SQLAREA" with the table engine; the program entry calls it
// after the default driver and before anything else runs. The first call
// also starts the SQL layer and installs the naming blocks. Answers the
// engine's result: 0 newly registered, 1 already there.
int registerSqlAreaDriver();

class SqlAreaDriver : public platform::Driver {
 public:
  std::string name() const override { return kDriverName; }
  std::unique_ptr<platform::WorkArea> newWorkArea() override;
  void exit() override;
  bool drop(const std::string& table, const std::string& index, int connection) override;
  bool exists(const std::string& table, const std::string& index, int connection) override;
  bool rddInfo(int request, platform::Value& holder, int connection) override;
};

// The driver's work-area record (the engine's state plus the fields below).
class SqlWorkAreaRecord : public platform::WorkArea, public SqlObjectHolder {
 public:
  explicit SqlWorkAreaRecord(platform::Driver& driver) : platform::WorkArea(driver) {}

  bool bof() override;
  bool eof() override;
  bool found() override;
  bool goBottom() override;
  bool go(platform::RecordNo recNo) override;
  bool goToId(const platform::Value& id) override;
  bool goTop() override;
  bool seek(bool softSeek, const platform::Value& key, bool findLast) override;
  bool skip(long long count) override;
  bool skipFilter(long long direction) override;
  bool skipRaw(long long count) override;
  bool append(bool unlockAll) override;
  bool createFields(const platform::Value& structure) override;
  bool deleteRec() override;
  bool deleted() override;
  bool flush() override;
  platform::Value getValue(std::size_t field) override;  // driver_fields.cpp
  void getValueInto(std::size_t field, platform::Value& into) override;
  void getValues(std::vector<platform::Value>& row) override;
  bool goCold() override;
  bool putValue(std::size_t field, const platform::Value& value) override;  // driver_fields.cpp
  bool recall() override;
  platform::RecordNo reccount() override;
  platform::RecordNo recno() override;
  platform::Value recid() override;
  bool setFieldExtent(std::size_t count) override;
  bool close() override;
  bool create(const platform::OpenInfo& info) override;
  bool info(int request, platform::Value& holder) override;
  bool newArea() override;
  bool open(const platform::OpenInfo& info) override;
  std::size_t structSize() override { return sizeof(*this); }
  bool pack() override;
  bool zap() override;
  bool childEnd(platform::RelationInfo& rel) override;
  bool childStart(platform::RelationInfo& rel) override;
  bool childSync(platform::RelationInfo& rel) override;
  bool forceRel() override;
  bool orderListAdd(platform::OrderInfo& order) override;
  bool orderListClear() override;
  bool orderListFocus(platform::OrderInfo& order) override;
  bool orderCondition(const platform::OrderCondition* cond) override;
  bool orderCreate(const platform::OrderCreateInfo& create) override;
  bool orderDestroy(platform::OrderInfo& order) override;
  bool orderInfo(int request, platform::OrderInfo& order) override;  // driver_orders.cpp
  bool clearFilter() override;
  std::string filterText() override;
  bool setFilter(const platform::FilterInfo& filter) override;
  bool setScope(const platform::ScopeValue& scope) override;   // driver_seek.cpp
  bool scopeInfo(int type, platform::Value& result) override;  // driver_seek.cpp
  bool lock(platform::LockInfo& lock) override;
  bool unlock(const platform::Value& recId) override;

  // The error of an object that is not valid, and of a type mismatch in a
  // field write: general code 33, sub-code 1020, raised through the
  // engine's error operation. fileName: an optional detail text.
  [[noreturn]] void driverError(const std::string& fileName = {});

  SR_WORKAREA* object() const override { return object_.get(); }
  // FOUND of the area (the object's flag once the area is open).
  void setFound(bool found) { foundFlag() = found; }

  // --- the record's own fields (shared with the files named above) ---
  std::string fileName_;  // the file name given to open or create
  bool shared_ = false;
  bool readOnly_ = false;
  int currentOrder_ = 0;  // order number last answered by the object
  std::string tableCodePage_;
  std::string areaCodePage_;
  std::shared_ptr<SR_WORKAREA> object_;
  bool goTopPending_ = false;
  bool afterDeletion_ = false;  // from deleteRec until the next positioning
  bool opened_ = false;         // until then recid answers 0
  std::vector<int> fieldMap_;   // field (1-based) -> column in aFields
  std::vector<bool> selected_;  // field's aSelectList entry already set
  bool sqlFilterActive_ = false;
  bool creating_ = false;
  platform::Value structure_;  // remembered by createFields

  // The current order's key of the current row against a value: 1 when the
  // key begins with it, 0 when not (for a value that is not text: the
  // difference of the first differing bytes), -1 when the value is longer
  // than the key (for text only with longerBefore).
  int keyCompare(const platform::Value& key, bool longerBefore);
  // A scope through the work-area object; success arms the go-top of the
  // next movement while go-top-on-scope is on.
  bool applyScope(int type, const platform::Value& value);

  // go-top (top) or go-bottom.
  bool goToEnd(bool top);
  // Forwarding steps.
  void forcePendingRelation();
  void runPendingGoTop();
  void relationOrGoTop();
  // The object's column of a field about to be read, the row made to stand
  // first (columnForRead) or standing already (mappedColumn); the field is
  // marked read (driver_fields.cpp).
  int columnForRead(std::size_t field);
  int mappedColumn(std::size_t field);
  void writePending();
  void leaveRow();  // writePending, and a new record is no longer new
  // Builds the engine's field list from aIniFields; false on an unknown type.
  bool buildFieldList();
  void rebuildFieldMap();
  // Points the engine's BOF, EOF and FOUND at the object's flags.
  void linkFlags();
};

}  // namespace vorel::sqlarea
