#pragma once
// The "DBFNTX" work area: a DBF table with its DBT memo file and NTX
// indexes.
//
// Reading: records are read through a read-ahead window of whole records,
// and a field is decoded only when it is asked for, so a sequential scan
// costs about one copy of the file. In a shared open the window is dropped
// whenever the area goes to a record by number or locks one, so a station
// always sees what the others wrote before it locked.
//
// Writing: field assignments change the area's record buffer; the record is
// written when the area goes cold (a move, a commit, a close). An append in
// a shared open claims its record number under the header lock right away,
// so two stations never write the same new record; the header's record
// count is written after the record itself, so a header never counts a
// record that is not in the file.

#include <memory>
#include <string>
#include <vector>

#include "platform/dbf/dbf_header.hpp"
#include "platform/dbf/dbt_memo.hpp"
#include "platform/dbf/field_codec.hpp"
#include "platform/dbf/table_file.hpp"
#include "platform/table/work_area.hpp"

namespace vorel::platform::dbf {

class NtxIndex;

class DbfArea : public WorkArea {
 public:
  explicit DbfArea(Driver& driver);
  ~DbfArea() override;

  bool bof() override;
  bool eof() override;
  bool found() override;
  bool goBottom() override;
  bool go(RecordNo recNo) override;
  bool goTop() override;
  bool seek(bool softSeek, const Value& key, bool findLast) override;
  bool skip(long long count) override;
  bool skipRaw(long long count) override;

  bool append(bool unlockAll) override;
  bool deleteRec() override;
  bool deleted() override;
  bool flush() override;
  bool getRec(std::string& record) override;
  Value getValue(std::size_t field) override;
  bool goCold() override;
  bool goHot() override;
  bool putRec(std::string_view record) override;
  bool putValue(std::size_t field, const Value& value) override;
  bool recall() override;
  RecordNo reccount() override;
  RecordNo recno() override;

  bool close() override;
  bool create(const OpenInfo& info) override;
  bool info(int request, Value& holder) override;
  bool open(const OpenInfo& info) override;
  bool pack() override;
  bool zap() override;

  bool orderListAdd(OrderInfo& order) override;
  bool orderListClear() override;
  bool orderListDelete(OrderInfo& order) override;
  bool orderListFocus(OrderInfo& order) override;
  bool orderListRebuild() override;
  bool orderCreate(const OrderCreateInfo& create) override;
  bool orderDestroy(OrderInfo& order) override;
  bool orderInfo(int request, OrderInfo& order) override;

  Value compile(const std::string& expression) override;
  bool rawLock(RawLock action, RecordNo recNo) override;
  bool lock(LockInfo& lock) override;
  bool unlock(const Value& recId) override;
  bool readDBHeader() override;
  bool writeDBHeader() override;

  void getValueInto(std::size_t field, Value& into) override;
  void getValues(std::vector<Value>& row) override;

  // For tests and tools.
  const DbfHeader& header() const { return hdr_; }
  const std::string& path() const { return path_; }
  bool isShared() const { return shared_; }

 private:
  friend class NtxIndex;
  void openFiles(const OpenInfo& info);
  void loadRecord(RecordNo n, long long direction);
  void startMove();
  bool goEnd(long long direction);
  std::uint32_t orderEnd(NtxIndex& idx, long long direction);
  void goPhantom();
  std::uint32_t memoBlock(const FieldInfo& f);
  void decodeInto(std::size_t index, Value& into);
  void takeRecord();
  void requireWritable(const char* op);
  void refreshCount();
  void writeRecord();
  void updateHeaderCount();
  void flushAppends();
  void dropWindow() {
    windowCount_ = 0;
    windowFirst_ = 0;
  }
  bool isLocked(RecordNo n) const;
  void releaseRecordLocks();
  NtxIndex* currentOrder() const;
  std::size_t resolveOrder(const Value& order) const;
  bool afterOrderMove(bool positioned);
  void captureOldKeys();
  void reindexAll();
  [[noreturn]] void corrupt(const std::string& what, const std::string& file);

  std::string path_;
  TableFile dbf_;
  DbtMemo memo_;
  DbfHeader hdr_;
  bool shared_ = false;
  bool readOnly_ = false;

  RecordNo recNo_ = 0;         // current record; reccount + 1 on the phantom record
  RecordNo recCount_ = 0;      // as last read from the header
  std::vector<char> record_;   // the current record's bytes once it is changed
  const char* cur_ = nullptr;  // the current record: in the window, or record_
  RecordDecoder decoder_;
  bool hot_ = false;
  bool appending_ = false;
  bool recordValid_ = false;

  std::vector<char> window_;  // read-ahead: windowCount_ records from windowFirst_
  RecordNo windowFirst_ = 0;
  RecordNo windowCount_ = 0;
  std::size_t windowBytes_ = 0;

  // Exclusive opens gather appended records and write them in one piece,
  // then the record count: records pendingFirst_ .. recCount_.
  std::vector<char> pending_;
  RecordNo pendingFirst_ = 0;

  std::vector<RecordNo> locks_;  // record locks held (shared opens)
  bool fileLocked_ = false;

  std::vector<std::unique_ptr<NtxIndex>> orders_;
  std::size_t order_ = 0;             // 1-based current order, 0 natural order
  bool orderSynced_ = false;          // the current order's cursor is on recNo_
  std::vector<std::string> oldKeys_;  // per order, the keys before the current change
  bool oldKeysValid_ = false;
};

}  // namespace vorel::platform::dbf
