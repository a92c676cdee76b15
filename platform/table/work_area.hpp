#pragma once
// The abstract work area: one open table in one numbered area.
//
// Every virtual operation below is a slot of the driver's method table (the
// comment gives the slot number). A driver derives from WorkArea and
// overrides what it implements; what it leaves alone is the engine's base
// operation defined here. The base operations hold the logic that is the
// same for every driver: skip as skipRaw + skipFilter per row, the
// client-side filter, locate, relations with a pending relation, evaluation
// with this area selected, the field list and structure, and the error
// operation. Base versions of operations that only a driver can perform
// (positioning, reading a record) raise the engine's "unsupported" error.
//
// Conventions: operations that can refuse answer true for success and false
// for failure; failures that the caller must see are raised as Error.
// Record numbers are 1-based; 0 is "no record".

#include <memory>
#include <string>
#include <vector>

#include "platform/error/error.hpp"
#include "platform/table/table_types.hpp"
#include "platform/value/value.hpp"

namespace vorel::platform {

class Driver;

// Where the engine finds an area's BOF, EOF and FOUND. Each pointer leads to
// the area's own flag (bof_, eof_, found_) unless the driver keeps that flag
// in an object of its own and links it there (linkPositionFlags): the flag
// then has one owner, and the engine's base operations and the driver read
// and write the same bit instead of copying it back and forth.
struct PositionFlags {
  bool* bof;
  bool* eof;
  bool* found;
};

struct TransInfo {
  WorkArea* target = nullptr;
  ScopeInfo scope;
  bool allFields = true;
};

class WorkArea {
 public:
  explicit WorkArea(Driver& driver) : driver_(driver) {}
  virtual ~WorkArea() = default;
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  Driver& driver() const { return driver_; }

  // --- positioning: slots 0-10 ---
  virtual bool bof();                                                 // 0
  virtual bool eof();                                                 // 1
  virtual bool found();                                               // 2
  virtual bool goBottom();                                            // 3
  virtual bool go(RecordNo recNo);                                    // 4
  virtual bool goToId(const Value& id);                               // 5
  virtual bool goTop();                                               // 6
  virtual bool seek(bool softSeek, const Value& key, bool findLast);  // 7
  virtual bool skip(long long count);                                 // 8
  virtual bool skipFilter(long long direction);                       // 9
  virtual bool skipRaw(long long count);                              // 10

  // --- records and fields: slots 11-33 ---
  virtual bool addField(const FieldInfo& field);                 // 11
  virtual bool append(bool unlockAll);                           // 12
  virtual bool createFields(const Value& structure);             // 13
  virtual bool deleteRec();                                      // 14
  virtual bool deleted();                                        // 15
  virtual std::size_t fieldCount();                              // 16
  virtual bool fieldDisplay(std::size_t field);                  // 17
  virtual Value fieldInfo(std::size_t field, int request);       // 18
  virtual std::string fieldName(std::size_t field);              // 19
  virtual bool flush();                                          // 20
  virtual bool getRec(std::string& record);                      // 21
  virtual Value getValue(std::size_t field);                     // 22
  virtual std::size_t getVarLen(std::size_t field);              // 23
  virtual bool goCold();                                         // 24
  virtual bool goHot();                                          // 25
  virtual bool putRec(std::string_view record);                  // 26
  virtual bool putValue(std::size_t field, const Value& value);  // 27
  virtual bool recall();                                         // 28
  virtual RecordNo reccount();                                   // 29
  virtual Value recInfo(const Value& recId, int request);        // 30
  virtual RecordNo recno();                                      // 31
  virtual Value recid();                                         // 32
  virtual bool setFieldExtent(std::size_t count);                // 33

  // --- the area itself: slots 34-49 ---
  virtual std::string alias();                       // 34
  virtual bool close();                              // 35
  virtual bool create(const OpenInfo& info);         // 36
  virtual bool info(int request, Value& holder);     // 37
  virtual bool newArea();                            // 38
  virtual bool open(const OpenInfo& info);           // 39
  virtual void release();                            // 40
  virtual std::size_t structSize();                  // 41
  virtual std::string sysName();                     // 42
  virtual bool dbEval(const EvalInfo& eval);         // 43
  virtual bool pack();                               // 44
  virtual bool packRec(RecordNo recNo, bool& keep);  // 45
  virtual bool sort(const TransInfo& sort);          // 46
  virtual bool trans(const TransInfo& trans);        // 47
  virtual bool transRec(const TransInfo& trans);     // 48
  virtual bool zap();                                // 49

  // --- relations: slots 50-59 ---
  virtual bool childEnd(RelationInfo& rel);           // 50
  virtual bool childStart(RelationInfo& rel);         // 51
  virtual bool childSync(RelationInfo& rel);          // 52
  virtual bool syncChildren();                        // 53
  virtual bool clearRel();                            // 54
  virtual bool forceRel();                            // 55
  virtual int relArea(std::size_t relation);          // 56
  virtual bool relEval(RelationInfo& rel);            // 57
  virtual std::string relText(std::size_t relation);  // 58
  virtual bool setRel(const RelationInfo& rel);       // 59

  // --- orders: slots 60-68 ---
  virtual bool orderListAdd(OrderInfo& order);              // 60
  virtual bool orderListClear();                            // 61
  virtual bool orderListDelete(OrderInfo& order);           // 62
  virtual bool orderListFocus(OrderInfo& order);            // 63
  virtual bool orderListRebuild();                          // 64
  virtual bool orderCondition(const OrderCondition* cond);  // 65 (null clears)
  virtual bool orderCreate(const OrderCreateInfo& create);  // 66
  virtual bool orderDestroy(OrderInfo& order);              // 67
  virtual bool orderInfo(int request, OrderInfo& order);    // 68

  // --- filters, scopes, locate: slots 69-79 ---
  virtual bool clearFilter();                                                  // 69
  virtual bool clearLocate();                                                  // 70
  virtual bool clearScope();                                                   // 71
  virtual bool countScope(const Value& scope, RecordNo& recNo);                // 72
  virtual std::string filterText();                                            // 73
  virtual bool scopeInfo(int type, Value& result);                             // 74
  virtual bool setFilter(const FilterInfo& filter);                            // 75
  virtual bool setLocate(const ScopeInfo& scope);                              // 76
  virtual bool setScope(const ScopeValue& scope);                              // 77
  virtual bool skipScope(RecordNo recNo, long long direction, bool& inScope);  // 78
  virtual bool locate(bool continuing);                                        // 79

  // --- miscellany: slots 80-85 ---
  virtual Value compile(const std::string& expression);  // 80
  virtual bool error(Error& err);                        // 81 (raises)
  virtual Value evalBlock(const Value& block);           // 82
  virtual bool rawLock(RawLock action, RecordNo recNo);  // 83
  virtual bool lock(LockInfo& lock);                     // 84
  virtual bool unlock(const Value& recId);               // 85 (NIL: all)

  // --- memo files: slots 86-90 ---
  virtual bool closeMemFile();                                                      // 86
  virtual bool createMemFile(const OpenInfo& info);                                 // 87
  virtual bool getValueFile(std::size_t field, const std::string& file, int mode);  // 88
  virtual bool openMemFile(const OpenInfo& info);                                   // 89
  virtual bool putValueFile(std::size_t field, const std::string& file, int mode);  // 90

  // --- header: slots 91-92 ---
  virtual bool readDBHeader();   // 91
  virtual bool writeDBHeader();  // 92
  // Slots 93-99 (init, exit, drop, exists, rename, rddInfo, whoCares) act on
  // the driver, not on an area: see Driver.

  // --- reads into existing values (engine additions, no slot number) ---
  // getValue into `into`, which the driver overwrites in place: a text value
  // keeps its storage, so a caller that reads each field into the same slot
  // record after record (a copy to another table) allocates nothing once the
  // slots have grown. The base versions go through getValue.
  virtual void getValueInto(std::size_t field, Value& into);
  // Every field of the current record, field n into row[n - 1].
  virtual void getValues(std::vector<Value>& row);

  // --- engine state shared by every driver ---
  int areaNumber() const { return area_; }
  void setAreaNumber(int n) { area_ = n; }
  void setAlias(std::string alias) { alias_ = std::move(alias); }
  const std::vector<FieldInfo>& fields() const { return fields_; }
  // 1-based position of a field by name (case-insensitive), 0 when absent.
  std::size_t fieldPos(std::string_view name) const;
  // The structure as {name, type, length, decimals} rows.
  Value structure() const;

  const FilterInfo& filter() const { return filter_; }
  bool hasFilter() const { return !filter_.block.isNil(); }
  const std::vector<std::unique_ptr<RelationInfo>>& relations() const { return relations_; }
  RelationInfo* pendingRelation() const { return pendingRel_; }
  bool atTop() const { return top_; }
  bool atBottom() const { return bottom_; }

  // Set after a shared or exclusive open that another process blocked.
  bool netError() const { return netErr_; }
  void setNetError(bool v) { netErr_ = v; }

  // The condition ordCondSet left for the next orderCreate (null: none).
  const OrderCondition* pendingOrderCondition() const { return orderCond_.get(); }

  // Forgets a child that is being closed (relations pointing at it).
  void dropRelationsTo(const WorkArea* child);

 protected:
  // Raises the engine's "operation not supported by this driver" error.
  [[noreturn]] void unsupported(const char* operation);
  // Evaluates a FOR/WHILE style block with this area selected; NIL is true.
  bool evalCondition(const Value& block);

  // The flags as the engine reads them (see PositionFlags). A driver that
  // links its flags reaches them only through these (or through its own
  // object), never through bof_, eof_ and found_.
  bool& bofFlag() { return *flags_.bof; }
  bool& eofFlag() { return *flags_.eof; }
  bool& foundFlag() { return *flags_.found; }
  // The flags live in the driver's object from now on; it must outlive the
  // link (unlinkPositionFlags before it goes).
  void linkPositionFlags(bool& bof, bool& eof, bool& found) { flags_ = {&bof, &eof, &found}; }
  void unlinkPositionFlags() { flags_ = {&bof_, &eof_, &found_}; }
  // The walk of skipFilter from the current record in the direction of step
  // (1 or -1) past every record that the filter or the deleted-record setting
  // hides. False when a move failed; stopped: it ran onto BOF or EOF instead
  // of reaching a record that is shown.
  bool walkToVisible(long long step, bool& stopped);

  int area_ = 0;
  std::string alias_;
  std::vector<FieldInfo> fields_;
  std::size_t fieldExtent_ = 0;
  bool bof_ = false;
  bool eof_ = false;
  bool found_ = false;
  bool top_ = false;
  bool bottom_ = false;
  bool netErr_ = false;
  FilterInfo filter_;
  ScopeInfo locate_;
  bool locateSet_ = false;
  std::vector<std::unique_ptr<RelationInfo>> relations_;  // this area as parent (stable addresses)
  RelationInfo* pendingRel_ = nullptr;                    // this area as child, not yet synced
  int parents_ = 0;                                       // relations in which this is the child
  std::unique_ptr<OrderCondition> orderCond_;
  PositionFlags flags_{&bof_, &eof_, &found_};

 private:
  Driver& driver_;
};

}  // namespace vorel::platform
