#pragma once
// SR_WORKAREA: the object behind every table (or SELECT query) opened or
// created with the driver "SQLAREA".
//
// The driver (sqlarea_driver.hpp) keeps only a thin record of its own and
// forwards every operation to this object; the object holds the whole state
// of the area. Its members are public: the driver and the methods spread
// over several files read and write them directly, the way the area's state
// flags (aInfo) and row buffers are shared. The state with rules of its own
// is not: the record cache (CacheRing), the position (AreaPosition) and the
// table's shape (TableShape) change only through the operations that keep
// their rules.
//
// Identity rule: aInfo, aLocalBuffer, aOldBuffer, aIndex, aSelectList and
// aLocked live as long as the object and are changed in place (resize,
// assign into), never swapped for a new container, so a reference taken
// right after open stays valid. Not so the blank row and the cache: the
// blank row (aEmptyBuffer) belongs to the shape, which an open or a
// structure change replaces whole, and the rows (aCache) to the ring, which
// a query area's whole result replaces; a reference to either holds only
// until the next operation of its owner, so read them through shape and
// ring each time. aIniFields is rebuilt too: IniFields makes it anew, and
// the driver reads it only while it builds its field list.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/value/value.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/pipeline_driver.hpp"
#include "source/sqlarea/core/area_position.hpp"
#include "source/sqlarea/core/cache_ring.hpp"
#include "source/sqlarea/core/order_entry.hpp"
#include "source/sqlarea/core/page_read_ahead.hpp"
#include "source/sqlarea/core/row.hpp"
#include "source/sqlarea/core/row_buffers.hpp"
#include "source/sqlarea/core/table_shape.hpp"

namespace vorel::sqlarea {

// The area's state flags and counters (aInfo). The driver reads the flags
// back after every message; the methods read and write all of them.
struct AreaInfo {
  // slots 1-4 and 8 (INFO_BOF, INFO_EOF, INFO_FOUND, INFO_RECNO,
  // INFO_DELETED) are the position's
  int INFO_FIELD_COUNT = 0;     // 5: nFields
  RecNo INFO_LAST_RECNO = 0;    // 6: highest record number as last counted
  bool INFO_HOT = false;        // 7: the current row was changed, not yet written
  int INFO_RECNO_COLUMN = 0;    // 9: hnRecno
  int INFO_DELETED_COLUMN = 0;  // 10: hnDeleted
  bool INFO_SHARED = false;     // 11
  bool INFO_APPENDING = false;  // 12: the current row is a new record not yet inserted
  // slots 13 and 14 (INFO_TOP_RECNO, INFO_BOTTOM_RECNO) are the ring's
  // slot 15 is not used
  int INFO_ORDER = 0;               // 16: index into aIndex; 0 = record-number order
  bool INFO_ORDER_DESCEND = false;  // 17
  long long INFO_SKIP_COUNT = 0;    // 18: signed rows skipped since the last go-top/bottom/to
  // slot 19 is not used
  // slots 20-22 (INFO_CACHE_POS, INFO_CACHE_BEGIN, INFO_CACHE_END) are the ring's
  RecNo INFO_LAZY_RECNO = 0;  // 23: row of the last single-column read
  int INFO_LAZY_READS = 0;    // 24: rows that needed a single-column read
};

class SR_WORKAREA;

// What one open keeps in its connection's aTableInfo hash under cOriginalFN
// so that later opens of the same file skip describing the table. Stored in
// the hash as an object value; a later open takes a deep copy.
struct TableInfoCacheRow : platform::Object {
  std::string className() const override { return "TABLEINFOCACHEROW"; }

  platform::Value aTableInfo;                 // 1: the TableInfo array (16 slots)
  std::string cFileName;                      // 2
  sql::SR_CONNECTION* oSql = nullptr;         // 3
  std::vector<IndexRegistryRow> aIndexMgmnt;  // 4: as loaded at that open
  TableShape shape;                           // 5-13: aFields .. nPosColPK, aNamesLower
  bool filled = false;                        // the shape was stored
};

class SR_WORKAREA : public platform::Object {
 public:
  SR_WORKAREA();
  ~SR_WORKAREA() override;
  SR_WORKAREA(const SR_WORKAREA&) = delete;
  SR_WORKAREA& operator=(const SR_WORKAREA&) = delete;

  std::string className() const override { return "SR_WORKAREA"; }

  // --- class data (shared by every instance) ---------------------------
  static inline int nCnt = 0;       // 0 until first use
  static inline std::string cWSID;  // set by the first open or create
  struct ExclusiveTable {
    int area = 0;
    std::string table;
  };
  static inline std::vector<ExclusiveTable> aExclusive;

  // --- instance data, in declaration order -------------------------------
  AreaInfo aInfo;                             // 1
  AreaPosition position;                      // aInfo slots 1-4 and 8, moved only by its operations
  std::vector<RecNo> aLocked;                 // 2
  std::vector<OrderEntry> aIndex;             // 3
  std::vector<IndexRegistryRow> aIndexMgmnt;  // 4
  std::vector<platform::Value> aConstrMgmnt;  // 5: declared, never filled
  CacheRing ring;                             // 6: aCache, with aInfo slots 13, 14, 20-22
  PageReadAhead readAhead;                    // the rows of a long scan left waiting (page_read_ahead.hpp)
  RowBuffers buffers;                         // 7, 8: loaded and compared only through it
  Row& aLocalBuffer = buffers.aLocalBuffer;   // 7: the current row
  Row& aOldBuffer = buffers.aOldBuffer;       // 8: the current row as last read or written
  // 9 aEmptyBuffer: the shape's
  std::vector<int> aSelectList;                 // 10: 1 = column wanted in row reads
  int nThisArea = 0;                            // 11
  int nFetchSize;                               // 12: SR_FETCHSIZE() at creation
  std::string cOwner;                           // 13: ends in "." when not empty
  std::string cColPK;                           // 14
  std::string cFor;                             // 15
  std::string cScope;                           // 16: never set
  std::string cOriginalFN;                      // 17
  std::string cRights;                          // 18
  std::string cRecnoName;                       // 19
  std::string cDeletedName;                     // 20
  std::string cQualifiedTableName;              // 21
  bool lTableIsSelect = false;                  // 22
  std::string Optmizer_1s;                      // 23
  std::string Optmizer_1e;                      // 24
  std::function<std::string(int)> Optmizer_ns;  // 25
  std::function<std::string(int)> Optmizer_ne;  // 26
  int nCurrentFetch;                            // 27
  int nSkipCount = 0;                           // 28: not used
  RecNo nLastRecordAded = -1;                   // 29
  double nLastRefresh = 0;                      // 30: seconds since midnight
  // 31 hnRecno, 32 hnDeleted: the shape's
  std::string cLastMove;                      // 33
  std::string cLastComm;                      // 34
  bool lStable = true;                        // 35
  bool lOrderValid = false;                   // 36
  bool lTableLocked = false;                  // 37
  bool lHistoric = false;                     // 38
  bool lHistEnable = true;                    // 39
  bool lNoData = false;                       // 40
  bool lEmptyTable = false;                   // 41
  bool lVers = true;                          // 42
  bool lDisableFlts = false;                  // 43
  bool lSharedLock = false;                   // 44
  bool lOpened = true;                        // 45
  bool lCreating = false;                     // 46
  bool lQuickAppend = false;                  // 47
  bool lUseSequences = true;                  // 48
  bool lCollectingBehavior = true;            // 49
  bool lAllColumnsSelected = false;           // 50
  int nTCCompat = 0;                          // 51
  int nSequencePerTable = 0;                  // 52: not needed since the INSERT answers its number
  platform::Value bScope;                     // 53: block(row) -> logical
  platform::Value bFilter;                    // 54: block(row) -> logical
  sql::SR_CONNECTION* oSql = nullptr;         // 55: owned by the registry
  std::string cFileName;                      // 56
  TableShape shape;                           // 57-61, with 9, 31, 32 and 84
  std::string cAlias;                         // 62
  std::vector<std::string> aFilters;          // 63
  int nFields = 0;                            // 64
  platform::Date CurrDate;                    // 65
  std::string cFltUsr;                        // 66
  std::string cFilter;                        // 67
  int nLogMode = 0;                           // 68
  bool lCanSel = false;                       // 69
  bool lCanUpd = false;                       // 70
  bool lCanIns = false;                       // 71
  bool lCanDel = false;                       // 72
  int nRelacType = 0;                         // 73
  bool lISAM = true;                          // 74
  std::string cCustomSQL;                     // 75
  RecNo nLastRec = 0;                         // 76
  bool lGoTopOnFirstInteract = true;          // 77
  std::vector<platform::Value> aLastOrdCond;  // 78
  bool lFetchAll = false;                     // 79
  std::vector<RecNo> aFetch;                  // 80
  std::string cDel;                           // 81
  std::string cUpd;                           // 82
  std::string cIns;                           // 83
  // 84 nPosDtHist: the shape's
  platform::Date dNextDt;           // 85
  platform::Value aPosition;        // 86
  platform::Value aQuoted;          // 87
  platform::Value aDat;             // 88
  int nPartialDateSeek = 0;         // 89
  std::vector<RecNo> aRecnoFilter;  // 90
  // The next insert reads its record number back also in a quick-append
  // area: after a refused INSERT (the sequence may have used a number up)
  // and after a zap (PostgreSQL's sequence starts again, MySQL's keeps
  // counting), last + 1 names no row the database will number.
  bool lNumberUnsure = false;

  // The connection system of the area (0 without a connection).
  int systemId() const { return oSql ? oSql->nSystemID : 0; }
  // What differs on the area's server: ask it, never the system number.
  const sql::Dialect& dialect() const { return sql::dialectOf(systemId()); }
  // The comment the statements carry when the connection asks for comments.
  std::string comment(const char* text) const;
  // The record-number column quoted for the area's system.
  std::string quotedRecnoName() const;

  // --- construction, statistics, runtime error ---
  void ResetStatistics();
  int FCount() const { return nFields; }
  void SetNextDt(platform::Date d) { dNextDt = d; }
  bool SetQuickAppend(bool flag) { return std::exchange(lQuickAppend, flag); }
  void SetCurrDate(platform::Date d) { CurrDate = d; }
  // Rolls the connection back, logs one line to "sqlerror.log" and raises
  // the error (never returns). Sub-code defaults to the operation's number.
  [[noreturn]] void RuntimeErr(std::optional<std::string> cOperation = std::nullopt,
                               std::optional<std::string> cErr = std::nullopt, int nOSCode = 0, int nGenCode = 99,
                               std::optional<int> nSubCode = std::nullopt);
  void IncludeAllMethods();

  // --- values as SQL literals ---
  // `bound`, when given, is set to what the literal stands for.
  std::string QuotedNull(const platform::Value& uData, bool trim = false, std::optional<int> nLen = std::nullopt,
                         std::optional<int> nDec = std::nullopt, std::optional<int> nTargetDB = std::nullopt,
                         bool lNull = true, bool lMemo = false, sql::StatementValue* bound = nullptr);
  std::string Quoted(const platform::Value& uData, bool trim = false, std::optional<int> nLen = std::nullopt,
                     std::optional<int> nDec = std::nullopt, std::optional<int> nTargetDB = std::nullopt,
                     bool lSynthetic = false, sql::StatementValue* bound = nullptr);
  // lPeriodEnd: a date or timestamp given in part is completed to the last
  // day (millisecond) of the period it names, else to its first.
  platform::Value ConvType(std::string cData, const std::string& cType, bool& lPartialSeek, int nThis,
                           bool lLike = false, bool lPeriodEnd = false);

  // --- open ---
  // Returns this object; lOpened tells success. connection 0 or NIL: active.
  SR_WORKAREA& sqlOpenArea(const std::string& cFileName, int nArea, bool lShared, bool lReadOnly,
                           const std::string& cAlias, const platform::Value& nDBConnection = {});
  // With lLoadCache the rows the cache reads next stay open in *rows (or,
  // with none, as the connection's current statement).
  void IniFields(bool lReSelect, bool lLoadCache = false, TableInfoCacheRow* aCacheRow = nullptr,
                 sql::Statement* rows = nullptr);
  RecNo LineCount(bool lMsg = true);
  // The row-limit texts of a table area on the given system (Optmizer_*).
  void setRowLimitTexts(int system);
  // After an open or a create: no rows kept, the blank row current, the
  // paging counters and row-limit texts at their start.
  void standOnBlankRow(int system);

  // --- close, drop, exists ---
  void sqlClose();
  bool sqlDrop(const std::string& name);
  bool sqlExists(const std::string& name);

  // --- table locks ---
  // lCheck4ExLock: only test that nobody uses the table exclusively; else
  // take its file lock (lFlock) or its exclusive use. False when refused.
  bool LockTable(bool lCheck4ExLock = true, bool lFlock = false);
  // lClosing forces the end of exclusive use, which otherwise lasts.
  bool UnlockTable(bool lClosing = false);

  // --- the record cache and paging, query-area moves ---
  Row& GetBuffer(bool lClean = false, std::optional<int> nCache = std::nullopt);
  // Reads the first page from rows, the result of a positioning statement.
  void FirstFetch(sql::Statement& rows, int nDirection = 0);
  void ReadPage(int nDirection, bool lWasDel);
  std::string OrderBy(std::optional<int> nOrder = std::nullopt, bool lAscend = true, bool lRec = true);
  std::string WhereMajor();
  std::string WhereMinor();
  std::string WhereVMajor();
  std::string WhereVMinor();
  // aEmpty: per given value, whether it is a blank or zero piece, which the
  // rows holding NULL in a nullable column match as well.
  std::vector<std::string> WherePgsMajor(const std::vector<platform::Value>* aQuotedCols = nullptr,
                                         bool lPartialSeek = true, const std::vector<bool>* aEmpty = nullptr);
  // cPrefix: the text that the last given value's column begins with, for a
  // partial key read backward; the terms then take every key with that prefix.
  std::vector<std::string> WherePgsMinor(const std::vector<platform::Value>* aQuotedCols = nullptr,
                                         const std::string* cPrefix = nullptr,
                                         const std::vector<bool>* aEmpty = nullptr);
  void Default();  // a query area onto its first row
  int SkipRawCache(long long nToSkip = 1);
  int Normalize(int nDirection = 1);
  void Stabilize();
  void CheckCache(SR_WORKAREA& oWorkArea);

  // --- positioning ---
  void sqlGoBottom();
  void sqlGoPhantom();
  void sqlGoTo(const platform::Value& uRecord, bool lForce = false);
  void sqlGoTop();
  void SetBOF();
  bool sqlGoCold();
  void Refresh(bool lGoCold = true);

  // --- the select list, field reads, restrictions, counts ---
  std::string GetSelectList();
  platform::Value sqlGetValue(int nField);
  std::string SolveSQLFilters(std::string cAliasSQL = {});
  std::string SolveRestrictors();
  std::string RecnoExpr();
  std::string WhereEqual();
  RecNo sqlKeyCount(bool lFilters = true);
  // The condition that leaves out the rows marked deleted while deleted
  // rows are hidden; empty when nothing is left out.
  std::string notDeletedCondition() const;
  long long sqlRecSize();

  // --- record writing and historic tables ---
  RecNo GetNextRecordNumber();
  // aResultSet: the rows a record lock fetched (arrays in aFields order).
  void UpdateCache(const platform::Value& aResultSet);
  // The area may commit on its own: no open transaction, shared, no record lock.
  bool lCanICommitNow();
  // True when the row was written; false when there was nothing to write.
  bool WriteBuffer(bool lInsert, Row& aBuffer);
  bool WriteBuffer();  // the pending change of the current row, as the driver sends it
  // The INSERT of the appended current row as WriteBuffer sends it, handed
  // over instead, with RETURNING of the record number on PostgreSQL; the
  // area is left as after the write, its row numbered last + 1 until
  // insertNumbered gives the number the database chose. Only where
  // insertsHandedOver: the database numbers the rows, the area may insert,
  // and nothing (a historic version, the change log) needs a statement of
  // its own around the INSERT.
  bool insertsHandedOver() const;
  // withValues: the INSERT carries its values beside their literals, for a
  // pipeline that binds them.
  sql::PipelinedInsert handOverInsert(bool withValues);
  void insertNumbered(RecNo number);
  // A handed-over INSERT the server refused, raised as WriteBuffer raises it.
  [[noreturn]] void insertRefused(const std::string& command, const std::string& lastError);
  // WriteBuffer's parts: the INSERT, its text and its values (the
  // record-number column filled in `number` when the layer numbers rows),
  // the area after an INSERT went in as `number`, and the end of every
  // write. numberWanted: the INSERT asks for the new row's number where the
  // server answers it that way (Dialect::insertReturnsRecno).
  sql::PipelinedInsert insertStatement(Row& aBuffer, RecNo& number, bool numberWanted, NullMarks& insertedNull,
                                       bool withValues);
  void insertDone(Row& aBuffer, RecNo number, NullMarks insertedNull);
  void writeDone(const Row& aBuffer);
  // A historic table's write: whether it inserts a new version row.
  bool historicWriteIsInsert(bool lInsert, Row& aBuffer);
  std::string SetColPK(const std::string& cColName);
  std::string HistExpression(std::optional<int> n = std::nullopt, std::optional<std::string> cAlias = std::nullopt);
  void DisableHistoric();
  void EnableHistoric();
  void sqlFlush();

  // --- deletion, recall, pack and zap (deletion.cpp) ---
  void sqlDeleteRec();
  void sqlRecall();
  // False when the area may not delete (logged) or the zap was refused.
  bool sqlPack();
  bool sqlZap();

  // --- record locks (record_locks.cpp) ---
  // nType 1: this record only, 2: in addition to those held, 3: the table.
  bool sqlLock(int nType, const platform::Value& uRecord);
  // Every record lock and the file lock; the record number is not used.
  void sqlUnLock(const platform::Value& uRecord = {});

  // After a change of a row: every other area open on the table on the same
  // connection drops its cache (CheckCache), one on the row takes it.
  void tellOtherAreas();
  // The table's record-number sequence (PostgreSQL) as an SQL name with its
  // owner: creation, the number read-back and the zap's reset share it.
  std::string qualifiedSequenceName() const;

  // --- orders, filters, scopes, seeks, structure changes and column rules ---
  std::string ParseIndexColInfo(const std::string& cSQL);
  bool HasFilters();
  std::string ParseForClause(const std::string& cFor);
  int OrdSetForClause(const std::string& cFor, const std::string& cForxBase, const platform::Value& nOrder);
  void LoadRegisteredTags();
  bool AlterColumns(const platform::Value& aCreate, bool lDisplayErrorMessage = true, bool lBakcup = true);
  bool AlterColumnsDirect(const platform::Value& aCreate, bool lDisplayErrorMessage = true, bool lBakcup = true,
                          const platform::Value& aRemove = {});
  // The area's arrays keep the column unless lRemoveFromWA: a re-created
  // column takes its old place in them, and BACKUP_ stays until a reopen.
  bool DropColumn(const std::string& cColumn, bool lDisplayErrorMessage = true, bool lRemoveFromWA = false);
  void DropColRules(const std::string& cColumn, bool lDisplayErrorMessage = true,
                    const platform::Value& aDeletedIndexes = {});
  bool AddRuleNotNull(const std::string& cColumn);
  bool DropRuleNotNull(const std::string& cColumn);
  bool DropConstraint(const std::string& cTable, const std::string& cConstraintName, bool lFKs = true,
                      const std::string& cConstrType = {});
  // Target columns: an array of names, or an array whose first element is one.
  void CreateConstraint(const std::string& cSourceTable, const platform::Value& aSourceColumns,
                        const std::string& cTargetTable, const platform::Value& aTargetColumns,
                        const std::string& cConstraintName);
  void CreateOrclFunctions(const std::string& cOwner, const std::string& cFileName);
  int sqlOpenAllIndexes();
  platform::Value sqlSeek(const platform::Value& uKey, const platform::Value& lSoft = {}, bool lLast = false);
  // nDBConnection: the engine's connection, used when the table info names none.
  void sqlCreate(const platform::Value& aStruct, const std::string& cFileName, const std::string& cAlias, int nArea,
                 const platform::Value& nDBConnection = {});
  int sqlOrderListAdd(const std::string& cBagName, const platform::Value& cTag = {});
  int sqlOrderListClear();
  int sqlOrderListFocus(const platform::Value& uOrder, const platform::Value& cBag = {});
  int sqlOrderListNum(const platform::Value& uOrder);
  void sqlOrderCondition(std::vector<platform::Value> values);
  int sqlOrderCreate(const std::string& cIndexName, const std::string& cColumns, const std::string& cTag,
                     const platform::Value& extra = {});
  int sqlOrderDestroy(const platform::Value& uOrder, const platform::Value& cBag = {});
  int sqlClearFilter();
  int sqlClearScope();
  std::string sqlFilterText();
  int sqlSetFilter(const std::string& cFilter);
  int sqlSetScope(int nType, const platform::Value& uValue);
  std::string GetSyntheticVirtualExpr(const platform::Value& aExpr, const std::string& cAlias = {});

  // The connection keeps a list of the areas open on each table; this is
  // this area's entry there (the names it asks for clash with members).
  sql::ConnectionWorkArea& registration() { return registration_; }

 private:
  class Registration : public sql::ConnectionWorkArea {
   public:
    explicit Registration(SR_WORKAREA& owner) : owner_(owner) {}
    const std::string& cFileName() const override { return owner_.cFileName; }
    int nThisArea() const override { return owner_.nThisArea; }
    sql::SR_CONNECTION* oSql() const override { return owner_.oSql; }
    void Refresh(bool writePending) override { owner_.Refresh(writePending); }
    SR_WORKAREA& owner() const { return owner_; }

   private:
    SR_WORKAREA& owner_;
  };
  Registration registration_{*this};
  bool registered_ = false;

  friend void registerWithConnection(SR_WORKAREA& area);
  friend void unregisterFromConnection(SR_WORKAREA& area, bool byAreaNumber);
};

using WorkAreaRef = std::shared_ptr<SR_WORKAREA>;

// Registration in the connection's list of open areas. The object also takes
// itself out when it is destroyed, so the list never holds a dead area.
void registerWithConnection(SR_WORKAREA& area);
// byAreaNumber: every entry of that area number on the table goes (close);
// otherwise only this object's own entry.
void unregisterFromConnection(SR_WORKAREA& area, bool byAreaNumber);

// The 1-based position of a column name in aNames (exact match), 0 when
// absent: the shape's look-up.
int namePosition(const SR_WORKAREA& wa, const std::string& name);

// True for the bare texts that stand for an empty value: "NULL", "0", " ".
bool ISNULL(const std::string& literal);

// The next record number of a table of the compatibility layout, and the
// next-record block that asks it (installed when such a table opens).
RecNo SR_TCNEXTRECORD(SR_WORKAREA& o);
platform::Value tcNextRecordBlock();

}  // namespace vorel::sqlarea
