#include "platform/dbf/dbf_area.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/dbf/field_codec.hpp"
#include "platform/dbf/ntx_index.hpp"
#include "platform/settings/settings.hpp"
#include "platform/table/driver.hpp"
#include "platform/table/table_error.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/date.hpp"

namespace vorel::platform::dbf {

namespace {

// The read-ahead window starts small after a jump and doubles while the area
// keeps reading on, up to kWindowMax: random access reads little, a scan
// reads the file in large pieces.
constexpr std::size_t kWindowMin = 4 * 1024;
constexpr std::size_t kWindowMax = 1024 * 1024;
const char* const kDriver = "DBFNTX";

void today(int& y, int& m, int& d) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  y = tm.tm_year + 1900;
  m = tm.tm_mon + 1;
  d = tm.tm_mday;
}

[[noreturn]] void openError(const std::string& what, const std::string& file, int os, int sub = tableErr::SubOpen) {
  raiseTableError(gen::Open, sub, kDriver, what, "DBUSEAREA", file, os);
}

// The memo file beside a DBF of a format not read, whatever it is called:
// the refusal names it, as it is often what tells the formats apart.
std::string memoBeside(const std::string& dbfPath) {
  for (const char* ext : {".fpt", ".dbt", ".smt"}) {
    const std::string found = findFileIgnoringCase(replaceExtension(dbfPath, ext));
    struct stat st {};
    if (::stat(found.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return found;
  }
  return {};
}

// The open error of a file of a format this driver does not read; args
// hold the format's name, its version byte ("0xF5") and the memo file found
// beside it (or "").
[[noreturn]] void unreadableFormat(const std::string& path, const UnreadableFormat& e) {
  static const char hex[] = "0123456789ABCDEF";
  const std::string version = std::string("0x") + hex[e.version >> 4] + hex[e.version & 15];
  const std::string memo = memoBeside(path);
  Error err(gen::Open, tableErr::SubFormat, kDriver,
            "Unsupported DBF format: " + e.name + " (version byte " + version + ")" +
                (memo.empty() ? std::string() : ", memo file " + memo),
            "DBUSEAREA");
  err.fileName = path;
  err.args = {Value(e.name), Value(version), Value(memo)};
  throw err;
}

}  // namespace

DbfArea::DbfArea(Driver& driver) : WorkArea(driver) {}

DbfArea::~DbfArea() = default;

void DbfArea::corrupt(const std::string& what, const std::string& file) {
  raiseTableError(gen::Corruption, tableErr::SubCorrupt, kDriver, "Corrupt file: " + what, "READ", file);
}

// --- open, create, close ---

void DbfArea::openFiles(const OpenInfo& info) {
  path_ = findFileIgnoringCase(withDefaultExtension(info.fileName, ".dbf"));
  shared_ = info.shared;
  readOnly_ = info.readOnly;
  if (!dbf_.open(path_, readOnly_)) {
    const int os = errno;
    openError("Open error: " + dbf_.failureText(os), path_, os, dbf_.openSubCode());
  }
  // The header first, then the size: another station appends the record
  // before it counts it, so a size taken after the header covers the count.
  std::vector<std::uint8_t> head(65536);
  head.resize(dbf_.readAt(0, head.data(), head.size()));
  const std::uint64_t size = dbf_.size();
  try {
    hdr_ = parseDbfHeader(head, size);
  } catch (const UnreadableFormat& e) {
    dbf_.close();
    unreadableFormat(path_, e);
  } catch (const FormatError& e) {
    dbf_.close();
    openError(std::string("Corrupt DBF file: ") + e.what(), path_, 0, tableErr::SubCorrupt);
  }
}

bool DbfArea::open(const OpenInfo& info) {
  WorkArea::open(info);
  openFiles(info);
  // The open mode lives as a lock for as long as the table is open: shared
  // opens share it, an exclusive open needs it alone.
  if (!dbf_.lockRange(kOpenLockOffset, 1, !shared_)) {
    dbf_.close();
    netErr_ = true;
    return false;
  }
  if (hdr_.hasMemo()) {
    // The memo of the DBF's own letter case first: a stale memo of another
    // case beside it must not be the one read.
    std::string memoPath = memoPathFor(path_);
    struct stat st {};
    if (::stat(memoPath.c_str(), &st) != 0) memoPath = findFileIgnoringCase(memoPath);
    try {
      memo_.open(memoPath, readOnly_, shared_, hdr_.dbase4Memo() ? MemoLayout::DbaseIV : MemoLayout::DbaseIII);
    } catch (...) {
      dbf_.close();
      throw;
    }
  }
  recCount_ = hdr_.recordCount;
  record_.assign(hdr_.recordLength, ' ');
  cur_ = record_.data();
  decoder_ = RecordDecoder(hdr_.fields);
  for (const auto& f : hdr_.fields) fields_.push_back(f);
  bumpAreaGeneration();
  return goTop();
}

bool DbfArea::create(const OpenInfo& info) {
  path_ = withDefaultExtension(info.fileName, ".dbf");
  for (auto& c : path_)
    if (c == '\\') c = '/';
  // An existing file of another letter case is replaced, not doubled.
  std::string existing = findFileIgnoringCase(path_);
  struct stat st {};
  if (::stat(existing.c_str(), &st) == 0) path_ = existing;
  try {
    hdr_ = layoutDbfHeader(fields_);
  } catch (const FormatError& e) {
    raiseTableError(gen::Create, tableErr::SubCreate, kDriver, std::string("Create error: ") + e.what(), "DBCREATE",
                    path_);
  }
  today(hdr_.year, hdr_.month, hdr_.day);
  if (!dbf_.create(path_)) {
    const int os = errno;
    if (os == EWOULDBLOCK)
      raiseTableError(gen::Create, tableErr::SubCreate, kDriver, "Create error: file in use by another program",
                      "DBCREATE", path_, os);
    raiseTableError(gen::Create, tableErr::SubCreate, kDriver, "Create error: " + dbf_.failureText(os), "DBCREATE",
                    path_, os);
  }
  std::vector<std::uint8_t> bytes = buildDbfHeader(hdr_);
  bytes.push_back(0x1A);
  dbf_.writeAt(0, bytes.data(), bytes.size());
  if (hdr_.hasMemo()) memo_.create(memoPathFor(path_));
  fields_ = hdr_.fields;
  alias_ = info.alias.empty() ? aliasFromFileName(info.fileName) : info.alias;
  area_ = info.area;
  shared_ = false;
  readOnly_ = false;
  recCount_ = 0;
  record_.assign(hdr_.recordLength, ' ');
  cur_ = record_.data();
  decoder_ = RecordDecoder(hdr_.fields);
  bumpAreaGeneration();
  return goTop();
}

bool DbfArea::close() {
  if (dbf_.isOpen()) {
    goCold();
    flush();
    releaseRecordLocks();
    if (fileLocked_) dbf_.unlockRange(kLockBase, kLockSpan);
    fileLocked_ = false;
  }
  orders_.clear();
  order_ = 0;
  memo_.close();
  dbf_.close();
  WorkArea::close();
  return true;
}

bool DbfArea::flush() {
  if (!dbf_.isOpen()) return true;
  goCold();
  flushAppends();
  for (auto& o : orders_) o->flush();
  return true;
}

// --- records ---

void DbfArea::refreshCount() {
  if (!shared_ || hot_) return;
  std::uint8_t b[4];
  if (dbf_.readAt(4, b, 4) == 4) {
    RecordNo n = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<RecordNo>(b[3]) << 24);
    // Never believe a count the file does not hold (another station may be
    // half-way through an append, or the header may be damaged).
    const std::uint64_t size = dbf_.size();
    const RecordNo fit = size > hdr_.headerLength ? (size - hdr_.headerLength) / hdr_.recordLength : 0;
    recCount_ = std::min(n, fit);
  }
}

void DbfArea::loadRecord(RecordNo n, long long direction) {
  if (!pending_.empty()) flushAppends();
  const std::size_t len = hdr_.recordLength;
  if (n < windowFirst_ || n >= windowFirst_ + windowCount_) {
    // Fill the window around n in the direction of travel.
    const bool onward = windowCount_ > 0 && (n == windowFirst_ + windowCount_ || n + 1 == windowFirst_);
    windowBytes_ = onward ? std::min(kWindowMax, windowBytes_ * 2) : kWindowMin;
    RecordNo per = std::max<RecordNo>(1, static_cast<RecordNo>(windowBytes_ / len));
    RecordNo first = direction < 0 ? std::max<RecordNo>(1, n - per + 1) : n;
    RecordNo count = std::min<RecordNo>(per, recCount_ - first + 1);
    if (count < 1) count = 1;
    // The refill may move the window's storage: the current record is kept
    // in its own buffer first, so a read that fails below leaves the area on
    // the record it had, not on freed memory.
    takeRecord();
    window_.resize(static_cast<std::size_t>(count) * len);
    std::size_t got =
        dbf_.readAt(hdr_.headerLength + static_cast<std::uint64_t>(first - 1) * len, window_.data(), window_.size());
    windowFirst_ = first;
    windowCount_ = static_cast<RecordNo>(got / len);
    if (n >= windowFirst_ + windowCount_) corrupt("record " + std::to_string(n) + " beyond the end", path_);
  }
  // The record is read where the window holds it; it is copied out only
  // when it is about to change (goHot).
  cur_ = window_.data() + static_cast<std::size_t>(n - windowFirst_) * len;
  recNo_ = n;
  recordValid_ = true;
}

void DbfArea::goPhantom() {
  std::fill(record_.begin(), record_.end(), ' ');
  cur_ = record_.data();
  recNo_ = recCount_ + 1;
  recordValid_ = false;
  eof_ = true;
}

// What every absolute move starts with: the pending relation is dropped,
// the record written, and a shared open sees what the others wrote.
void DbfArea::startMove() {
  pendingRel_ = nullptr;
  goCold();
  if (shared_) {
    dropWindow();
    refreshCount();
  }
  found_ = false;
}

bool DbfArea::go(RecordNo n) {
  startMove();
  orderSynced_ = false;
  if (n < 1 || n > recCount_) {
    goPhantom();
    bof_ = recCount_ == 0;
  } else {
    loadRecord(n, 1);
    bof_ = eof_ = false;
  }
  if (!relations_.empty()) syncChildren();
  return true;
}

bool DbfArea::goTop() { return goEnd(1); }
bool DbfArea::goBottom() { return goEnd(-1); }

// The record of the first (direction 1) or last (-1) key of the order
// within its scope; 0 when the scope holds none.
std::uint32_t DbfArea::orderEnd(NtxIndex& idx, long long direction) {
  const std::string& bound = direction > 0 ? idx.scopeTopKey : idx.scopeBottomKey;
  std::uint32_t rec;
  if (bound.empty()) {
    rec = direction > 0 ? idx.first() : idx.last();
  } else {
    bool exact;
    rec = idx.seek(bound, direction < 0, exact);
    // The bottom bound is a prefix: past it the entry before is the last.
    if (direction < 0 && !exact) rec = rec ? idx.prev() : idx.last();
  }
  if (rec && !idx.inScope(idx.cursorKey())) rec = 0;
  return rec;
}

// GO TOP (direction 1) or GO BOTTOM (-1), in the current order or the file.
bool DbfArea::goEnd(long long direction) {
  startMove();
  top_ = direction > 0;
  bottom_ = direction < 0;
  if (NtxIndex* idx = currentOrder()) {
    const std::uint32_t rec = orderEnd(*idx, direction);
    afterOrderMove(rec != 0 && rec <= recCount_ && (loadRecord(rec, direction), true));
    orderSynced_ = true;
  } else if (recCount_ > 0) {
    loadRecord(direction > 0 ? 1 : recCount_, direction);
    bof_ = eof_ = false;
  } else {
    goPhantom();
  }
  if (recCount_ == 0 || eof_) bof_ = eof_ = true, goPhantom();
  skipFilter(direction);
  // Every row hidden by the filter or the deleted marks: the range is empty,
  // and an empty range stands at both ends.
  if (eof_) bof_ = true;
  if (!relations_.empty()) syncChildren();
  return true;
}

// The area is on a record the index cursor points at (positioned) or ran
// off the index.
bool DbfArea::afterOrderMove(bool positioned) {
  if (positioned) {
    bof_ = eof_ = false;
  } else {
    goPhantom();
  }
  return positioned;
}

bool DbfArea::skip(long long count) {
  // The step of a plain scan (natural order, nothing to hide, no child to
  // move, the next record already in the window) is a pointer move; a scan
  // takes it once per record, so it skips the general per-row machinery.
  if (count == 1 && !pendingRel_ && !hot_ && recordValid_ && order_ == 0 && relations_.empty() && !hasFilter() &&
      pending_.empty() && recNo_ < recCount_ && recNo_ + 1 >= windowFirst_ &&
      recNo_ + 1 < windowFirst_ + windowCount_ && !setDeleted()) {
    ++recNo_;
    cur_ = window_.data() + static_cast<std::size_t>(recNo_ - windowFirst_) * hdr_.recordLength;
    bof_ = eof_ = top_ = bottom_ = false;
    return true;
  }
  if (pendingRel_) forceRel();
  goCold();
  const bool ok = WorkArea::skip(count);
  // The children follow the record the steps end on.
  if (count != 0 && !relations_.empty()) syncChildren();
  return ok;
}

bool DbfArea::skipRaw(long long count) {
  if (count == 0) {
    // Re-read the current record (another station may have changed it).
    goCold();
    if (recordValid_) {
      dropWindow();
      refreshCount();
      loadRecord(recNo_, 1);
    }
    return true;
  }
  if (NtxIndex* idx = currentOrder()) {
    const bool atPhantom = !recordValid_;
    if (atPhantom) {
      if (count > 0) return true;  // stays at EOF
      const std::uint32_t rec = orderEnd(*idx, -1);
      if (rec && rec <= recCount_) {
        loadRecord(rec, -1);
        orderSynced_ = true;
        bof_ = eof_ = false;
      } else {
        bof_ = true;
      }
      return true;
    }
    // After a goto or a change of the record's key the cursor is found
    // again from the record. A record the index does not hold (its key fails
    // the FOR) resumes at the entry that follows where its key would be.
    bool onFollower = false;
    if (!orderSynced_ || !idx->positioned()) {
      std::string key = idx->currentKey();
      if (!idx->position(key, static_cast<std::uint32_t>(recNo_))) {
        idx->seekAfter(key, static_cast<std::uint32_t>(recNo_));
        onFollower = true;
      }
      orderSynced_ = true;
    }
    for (long long left = count > 0 ? count : -count; left > 0; --left) {
      std::uint32_t rec;
      if (onFollower && count > 0)
        rec = idx->cursorRec();
      else
        rec = count > 0 ? idx->next() : idx->prev();
      onFollower = false;
      if (rec && !idx->inScope(idx->cursorKey())) rec = 0;
      if (!rec || rec > recCount_) {
        if (count > 0) {
          goPhantom();
        } else {
          bof_ = true;
          orderSynced_ = false;
        }
        return true;
      }
      loadRecord(rec, count > 0 ? 1 : -1);
    }
    bof_ = eof_ = false;
    return true;
  }
  if (count > 0) {
    if (!recordValid_) return true;
    RecordNo target = recNo_ + count;
    if (target > recCount_) refreshCount();
    if (target > recCount_) {
      goPhantom();
      return true;
    }
    loadRecord(target, 1);
    bof_ = eof_ = false;
    return true;
  }
  RecordNo from = recordValid_ ? recNo_ : recCount_ + 1;
  RecordNo target = from + count;
  if (target < 1) {
    // Before the first record: stay on the first, flagged BOF.
    if (recCount_ > 0) {
      loadRecord(1, -1);
      eof_ = false;
    }
    bof_ = true;
    return true;
  }
  loadRecord(target, -1);
  bof_ = eof_ = false;
  return true;
}

bool DbfArea::bof() {
  if (pendingRel_) forceRel();
  return bof_;
}
bool DbfArea::eof() {
  if (pendingRel_) forceRel();
  return eof_;
}
bool DbfArea::found() {
  if (pendingRel_) forceRel();
  return found_;
}

RecordNo DbfArea::recno() {
  if (pendingRel_) forceRel();
  return recNo_;
}

RecordNo DbfArea::reccount() {
  refreshCount();
  return std::max(recCount_, appending_ ? recNo_ : 0);
}

bool DbfArea::deleted() {
  if (pendingRel_) forceRel();
  return cur_[0] == '*';
}

std::uint32_t DbfArea::memoBlock(const FieldInfo& f) {
  std::uint32_t block = 0;
  if (!decodeMemoBlock(cur_ + f.offset, block))
    corrupt("memo pointer of " + f.name + " in record " + std::to_string(recNo_), path_);
  return block;
}

void DbfArea::decodeInto(std::size_t index, Value& into) {
  const FieldInfo& f = fields_[index];
  if (f.type != 'M') return decodeField(f, cur_, into);
  const std::uint32_t block = memoBlock(f);
  if (!into.isText()) into.setText({});
  memo_.read(block, into.textRef());
}

Value DbfArea::getValue(std::size_t field) {
  if (pendingRel_) forceRel();
  if (field == 0 || field > fields_.size()) raiseBoundError("FIELDGET");
  const FieldInfo& f = fields_[field - 1];
  if (f.type == 'M') return Value(memo_.read(memoBlock(f)));
  return decodeField(f, cur_);
}

void DbfArea::getValueInto(std::size_t field, Value& into) {
  if (pendingRel_) forceRel();
  if (field == 0 || field > fields_.size()) raiseBoundError("FIELDGET");
  decodeInto(field - 1, into);
}

void DbfArea::getValues(std::vector<Value>& row) {
  if (pendingRel_) forceRel();
  row.resize(fields_.size());
  decoder_.decodeAll(cur_, row.data());
  for (std::uint32_t i : decoder_.memoFields()) decodeInto(i, row[i]);
}

bool DbfArea::getRec(std::string& record) {
  record.assign(cur_, record_.size());
  return true;
}

bool DbfArea::isLocked(RecordNo n) const {
  return !shared_ || fileLocked_ || std::find(locks_.begin(), locks_.end(), n) != locks_.end();
}

void DbfArea::requireWritable(const char* op) {
  if (readOnly_) raiseTableError(gen::Write, tableErr::SubReadOnly, kDriver, "Table opened read-only", op, path_);
  if (!recordValid_ && !appending_) return;  // the phantom record takes no writes, quietly
  if (!appending_ && !isLocked(recNo_))
    raiseTableError(gen::Lock, tableErr::SubLockRequired, kDriver, "Lock required", op, path_);
}

bool DbfArea::goHot() {
  if (!hot_) {
    captureOldKeys();
    takeRecord();
    hot_ = true;
  }
  return true;
}

void DbfArea::takeRecord() {
  if (cur_ != record_.data()) std::memcpy(record_.data(), cur_, record_.size());
  cur_ = record_.data();
}

void DbfArea::captureOldKeys() {
  oldKeys_.clear();
  oldKeysValid_ = false;
  if (orders_.empty() || appending_) return;
  for (auto& o : orders_) oldKeys_.push_back(o->currentPassesFor() ? o->currentKey() : std::string());
  oldKeysValid_ = true;
}

bool DbfArea::putValue(std::size_t field, const Value& value) {
  if (pendingRel_) forceRel();
  if (field == 0 || field > fields_.size()) raiseBoundError("FIELDPUT");
  requireWritable("FIELDPUT");
  if (!recordValid_ && !appending_) return false;
  goHot();
  const FieldInfo& f = fields_[field - 1];
  if (f.type == 'M') {
    if (!value.isText()) raiseTableError(gen::DataType, 1020, kDriver, "Data type error: " + f.name, "FIELDPUT", path_);
    // A memo ends at its first 0x1A: one held inside would be read back cut
    // there, so it is refused instead of written changed.
    if (memo_.endsAtMark() && value.asText().find('\x1A') != std::string::npos)
      raiseTableError(gen::DataType, 1022, kDriver, "Data type error: memo " + f.name + " holds the byte 0x1A",
                      "FIELDPUT", path_);
    std::uint32_t block = memo_.write(value.asText());
    encodeMemoBlock(block, record_.data() + f.offset);
    return true;
  }
  encodeField(f, value, record_.data(), path_);
  return true;
}

bool DbfArea::putRec(std::string_view record) {
  requireWritable("PUTREC");
  if (record.size() != record_.size()) return false;
  goHot();
  std::memcpy(record_.data(), record.data(), record.size());
  return true;
}

bool DbfArea::deleteRec() {
  if (pendingRel_) forceRel();
  requireWritable("DBDELETE");
  if (!recordValid_ && !appending_) return false;
  goHot();
  record_[0] = '*';
  return true;
}

bool DbfArea::recall() {
  if (pendingRel_) forceRel();
  requireWritable("DBRECALL");
  if (!recordValid_ && !appending_) return false;
  goHot();
  record_[0] = ' ';
  return true;
}

void DbfArea::updateHeaderCount() {
  hdr_.recordCount = static_cast<std::uint32_t>(recCount_);
  today(hdr_.year, hdr_.month, hdr_.day);
  std::uint8_t h[kHeaderSize];
  encodeFileHeader(hdr_, h);
  dbf_.writeAt(0, h, 12);
}

void DbfArea::flushAppends() {
  // The memos first: a record on the file never points past its memo file.
  memo_.flush();
  if (pending_.empty()) return;
  const std::uint64_t at = hdr_.headerLength + static_cast<std::uint64_t>(pendingFirst_ - 1) * hdr_.recordLength;
  pending_.push_back(0x1A);
  dbf_.writeAt(at, pending_.data(), pending_.size());
  pending_.clear();
  updateHeaderCount();
}

void DbfArea::writeRecord() {
  const std::size_t len = hdr_.recordLength;
  const std::uint64_t at = hdr_.headerLength + static_cast<std::uint64_t>(recNo_ - 1) * len;
  if (!shared_ && appending_ && recNo_ == recCount_ + 1) {
    if (pending_.empty()) pendingFirst_ = recNo_;
    pending_.insert(pending_.end(), record_.begin(), record_.end());
    recCount_ = recNo_;
    if (pending_.size() >= kWindowMax) flushAppends();
    return;
  }
  if (!pending_.empty()) flushAppends();
  if (appending_ && recNo_ > recCount_) {
    // Record and end-of-file mark in one write, then the count.
    std::vector<char> buf(record_.begin(), record_.end());
    buf.push_back(0x1A);
    dbf_.writeAt(at, buf.data(), buf.size());
    recCount_ = recNo_;
    updateHeaderCount();
  } else {
    dbf_.writeAt(at, record_.data(), len);
  }
  // Keep the read-ahead window in step with what was written.
  if (recNo_ >= windowFirst_ && recNo_ < windowFirst_ + windowCount_)
    std::memcpy(window_.data() + static_cast<std::size_t>(recNo_ - windowFirst_) * len, record_.data(), len);
}

bool DbfArea::goCold() {
  if (!hot_) return true;
  writeRecord();
  recordValid_ = true;
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    NtxIndex& o = *orders_[i];
    const bool inNow = o.currentPassesFor();
    std::string newKey = inNow ? o.currentKey() : std::string();
    const bool wasIn = !appending_ && oldKeysValid_ && !oldKeys_[i].empty();
    if (wasIn && inNow && oldKeys_[i] == newKey) continue;
    if (wasIn) o.remove(oldKeys_[i], static_cast<std::uint32_t>(recNo_));
    if (inNow) o.insert(newKey, static_cast<std::uint32_t>(recNo_));
    orderSynced_ = false;
  }
  hot_ = false;
  appending_ = false;
  oldKeysValid_ = false;
  return true;
}

bool DbfArea::append(bool unlockAll) {
  if (pendingRel_) pendingRel_ = nullptr;
  goCold();
  if (readOnly_)
    raiseTableError(gen::Write, tableErr::SubReadOnly, kDriver, "Table opened read-only", "DBAPPEND", path_);
  if (shared_) {
    // Claim the next record number under the header lock, so that two
    // stations never append the same record.
    const bool ownHeader = fileLocked_;
    bool locked = ownHeader;
    for (int tries = 0; !locked && tries < 200; ++tries) {
      locked = dbf_.lockRange(kLockBase, 1, true);
      if (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!locked) {
      netErr_ = true;
      return false;
    }
    hot_ = false;
    refreshCount();
    if (unlockAll) releaseRecordLocks();
    recNo_ = recCount_ + 1;
    std::fill(record_.begin(), record_.end(), ' ');
    cur_ = record_.data();
    appending_ = true;
    try {
      writeRecord();
    } catch (...) {
      if (!ownHeader) dbf_.unlockRange(kLockBase, 1);
      throw;
    }
    if (!ownHeader) dbf_.unlockRange(kLockBase, 1);
    if (!fileLocked_ && dbf_.lockRange(kLockBase + static_cast<std::uint64_t>(recNo_), 1, true))
      locks_.push_back(recNo_);
    hot_ = true;  // the record's keys go into the indexes at goCold
  } else {
    if (unlockAll) releaseRecordLocks();
    recNo_ = recCount_ + 1;
    std::fill(record_.begin(), record_.end(), ' ');
    cur_ = record_.data();
    appending_ = true;
    hot_ = true;
  }
  oldKeysValid_ = false;
  recordValid_ = true;
  bof_ = eof_ = found_ = false;
  return true;
}

// --- whole-table changes ---

bool DbfArea::zap() {
  goCold();
  flushAppends();
  if (shared_ && !fileLocked_)
    raiseTableError(gen::Lock, tableErr::SubLockRequired, kDriver, "Exclusive use required", "__DBZAP", path_);
  requireWritable("__DBZAP");
  recCount_ = 0;
  dbf_.truncate(hdr_.headerLength);
  const std::uint8_t eofMark = 0x1A;
  dbf_.writeAt(hdr_.headerLength, &eofMark, 1);
  updateHeaderCount();
  if (memo_.isOpen()) memo_.reset();
  dropWindow();
  reindexAll();
  return goTop();
}

bool DbfArea::pack() {
  goCold();
  flushAppends();
  if (shared_)
    raiseTableError(gen::Lock, tableErr::SubLockRequired, kDriver, "Exclusive use required", "__DBPACK", path_);
  requireWritable("__DBPACK");
  const std::size_t len = hdr_.recordLength;
  RecordNo out = 0;
  std::vector<char> rec(len);
  for (RecordNo n = 1; n <= recCount_; ++n) {
    dbf_.readAt(hdr_.headerLength + static_cast<std::uint64_t>(n - 1) * len, rec.data(), len);
    if (rec[0] == '*') continue;
    ++out;
    if (out != n) dbf_.writeAt(hdr_.headerLength + static_cast<std::uint64_t>(out - 1) * len, rec.data(), len);
  }
  // Shrink the count first, then the file: the header never counts more
  // records than the file holds.
  recCount_ = out;
  updateHeaderCount();
  const std::uint64_t end = hdr_.headerLength + static_cast<std::uint64_t>(out) * len;
  const std::uint8_t eofMark = 0x1A;
  dbf_.writeAt(end, &eofMark, 1);
  dbf_.truncate(end + 1);
  dropWindow();
  reindexAll();
  return goTop();
}

void DbfArea::reindexAll() {
  for (auto& o : orders_) o->rebuild();
}

// --- info ---

bool DbfArea::info(int request, Value& holder) {
  switch (request) {
    case dbi::IsDbf:
    case dbi::CanPutRec:
      holder = Value(true);
      return true;
    case dbi::GetHeaderSize:
      holder = Value(static_cast<long long>(hdr_.headerLength));
      return true;
    case dbi::LastUpdate:
      holder = Value(makeDate(hdr_.year, hdr_.month, hdr_.day));
      return true;
    case dbi::GetRecSize:
      holder = Value(static_cast<long long>(hdr_.recordLength));
      return true;
    case dbi::GetLockArray: {
      Value a = Value::array();
      for (RecordNo n : locks_) a.push(Value(static_cast<long long>(n)));
      holder = a;
      return true;
    }
    case dbi::TableExt:
      holder = Value(".dbf");
      return true;
    case dbi::MemoExt:
      holder = Value(".dbt");
      return true;
    case dbi::FullPath:
      holder = Value(path_);
      return true;
    case dbi::IsFLock:
      holder = Value(fileLocked_);
      return true;
    case dbi::LockCount:
      holder = Value(static_cast<long long>(locks_.size()));
      return true;
    case dbi::Shared:
      holder = Value(shared_);
      return true;
    case dbi::IsReadOnly:
      holder = Value(readOnly_);
      return true;
    case dbi::MemoBlockSize:
      holder = Value(static_cast<long long>(memo_.isOpen() ? memo_.blockLength() : kMemoBlock));
      return true;
    default:
      return WorkArea::info(request, holder);
  }
}

bool DbfArea::readDBHeader() {
  refreshCount();
  return true;
}

bool DbfArea::writeDBHeader() {
  updateHeaderCount();
  return true;
}

// --- locks ---

void DbfArea::releaseRecordLocks() {
  if (!fileLocked_)
    for (RecordNo n : locks_) dbf_.unlockRange(kLockBase + static_cast<std::uint64_t>(n), 1);
  locks_.clear();
}

bool DbfArea::rawLock(RawLock action, RecordNo recNo) {
  if (!shared_) return true;
  switch (action) {
    case RawLock::FileLock:
      return dbf_.lockRange(kLockBase, kLockSpan, true);
    case RawLock::FileUnlock:
      dbf_.unlockRange(kLockBase, kLockSpan);
      return true;
    case RawLock::RecordLock:
      return dbf_.lockRange(kLockBase + static_cast<std::uint64_t>(recNo), 1, true);
    case RawLock::RecordUnlock:
      dbf_.unlockRange(kLockBase + static_cast<std::uint64_t>(recNo), 1);
      return true;
    case RawLock::HeaderLock:
    case RawLock::AppendLock:
      return dbf_.lockRange(kLockBase, 1, true);
    case RawLock::HeaderUnlock:
    case RawLock::AppendUnlock:
      dbf_.unlockRange(kLockBase, 1);
      return true;
  }
  return false;
}

bool DbfArea::lock(LockInfo& li) {
  goCold();
  li.result = false;
  if (li.method == LockMethod::File) {
    if (!shared_ || fileLocked_) {
      li.result = true;
      return true;
    }
    releaseRecordLocks();
    if (!dbf_.lockRange(kLockBase, kLockSpan, true)) return true;
    fileLocked_ = true;
    li.result = true;
    dropWindow();
    refreshCount();
    if (recordValid_) loadRecord(recNo_, 1);
    return true;
  }
  RecordNo n = li.recId.isNil() ? recNo_ : static_cast<RecordNo>(li.recId.numberOr(0));
  if (!shared_ || fileLocked_) {
    if (std::find(locks_.begin(), locks_.end(), n) == locks_.end()) {
      if (li.method == LockMethod::Exclusive) locks_.clear();
      locks_.push_back(n);
    }
    li.result = true;
    return true;
  }
  if (li.method == LockMethod::Exclusive) {
    for (RecordNo held : locks_)
      if (held != n) dbf_.unlockRange(kLockBase + static_cast<std::uint64_t>(held), 1);
    std::erase_if(locks_, [&](RecordNo held) { return held != n; });
  }
  if (std::find(locks_.begin(), locks_.end(), n) == locks_.end()) {
    if (!dbf_.lockRange(kLockBase + static_cast<std::uint64_t>(n), 1, true)) return true;
    locks_.push_back(n);
  }
  li.result = true;
  // What another station wrote before it let go of the record is read now.
  dropWindow();
  refreshCount();
  if (recordValid_ && n == recNo_ && n <= recCount_) loadRecord(n, 1);
  return true;
}

bool DbfArea::unlock(const Value& recId) {
  goCold();
  flush();
  if (recId.isNil()) {
    releaseRecordLocks();
    if (fileLocked_) dbf_.unlockRange(kLockBase, kLockSpan);
    fileLocked_ = false;
    return true;
  }
  RecordNo n = static_cast<RecordNo>(recId.numberOr(0));
  auto it = std::find(locks_.begin(), locks_.end(), n);
  if (it != locks_.end()) {
    if (shared_ && !fileLocked_) dbf_.unlockRange(kLockBase + static_cast<std::uint64_t>(n), 1);
    locks_.erase(it);
  }
  return true;
}

Value DbfArea::compile(const std::string& expression) { return WorkArea::compile(expression); }

}  // namespace vorel::platform::dbf
