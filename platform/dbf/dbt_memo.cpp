#include "platform/dbf/dbt_memo.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/table/table_error.hpp"

namespace vorel::platform::dbf {

namespace {

// Waiting appends beyond this go to the file.
constexpr std::size_t kPendingMax = 256 * 1024;

void writeHeader(TableFile& f, std::uint32_t next) {
  std::uint8_t h[kMemoBlock] = {};
  for (int i = 0; i < 4; ++i) h[i] = static_cast<std::uint8_t>(next >> (8 * i));
  h[16] = 0x03;
  f.writeAt(0, h, sizeof h);
}

// Only the next-free number changes after the file was made.
void writeNextFree(TableFile& f, std::uint32_t next) {
  std::uint8_t h[4];
  for (int i = 0; i < 4; ++i) h[i] = static_cast<std::uint8_t>(next >> (8 * i));
  f.writeAt(0, h, sizeof h);
}

}  // namespace

void DbtMemo::open(const std::string& path, bool readOnly, bool shared) {
  shared_ = shared;
  if (!file_.open(path, readOnly))
    raiseTableError(gen::Open, tableErr::SubOpen, "DBFNTX", std::string("Open error: ") + std::strerror(errno),
                    "DBUSEAREA", path, errno);
  size_ = file_.size();
  if (size_ < 4) {
    file_.close();
    raiseTableError(gen::Open, tableErr::SubCorrupt, "DBFNTX", "Corrupt memo file: header truncated", "DBUSEAREA",
                    path);
  }
}

void DbtMemo::create(const std::string& path) {
  shared_ = false;
  if (!file_.create(path))
    raiseTableError(gen::Create, tableErr::SubCreate, "DBFNTX", std::string("Create error: ") + std::strerror(errno),
                    "DBCREATE", path, errno);
  writeHeader(file_, 1);
  size_ = kMemoBlock;
}

std::string DbtMemo::read(std::uint32_t block) const {
  std::string out;
  read(block, out);
  return out;
}

void DbtMemo::close() {
  flush();
  file_.close();
}

void DbtMemo::read(std::uint32_t block, std::string& out) const {
  out.clear();
  if (block == 0) return;
  // A memo is written whole: one that starts among the waiting appends ends there.
  if (!pending_.empty() && block >= pendingBlock_) {
    const std::size_t at = static_cast<std::size_t>(block - pendingBlock_) * kMemoBlock;
    if (at < pending_.size()) {
      const std::size_t end = pending_.find('\x1A', at);
      out.assign(pending_, at, end == std::string::npos ? std::string::npos : end - at);
      return;
    }
  }
  const std::uint64_t start = static_cast<std::uint64_t>(block) * kMemoBlock;
  if (start >= size_) size_ = file_.size();  // another station may have appended
  if (start >= size_)
    raiseTableError(gen::Corruption, tableErr::SubCorrupt, "DBFNTX",
                    "Corrupt memo file: block " + std::to_string(block) + " beyond the end", "GETVALUE", file_.path());
  constexpr std::size_t kAhead = 64 * 1024;
  std::uint64_t pos = start;
  std::uint64_t size = size_;
  for (;;) {
    while (pos < size) {
      if (pos < cacheStart_ || pos >= cacheStart_ + cache_.size()) {
        cache_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kAhead, size - pos)));
        cache_.resize(file_.readAt(pos, cache_.data(), cache_.size()));
        cacheStart_ = pos;
        if (cache_.empty()) break;
      }
      const char* from = cache_.data() + (pos - cacheStart_);
      const std::size_t n = cache_.size() - static_cast<std::size_t>(pos - cacheStart_);
      const char* end = static_cast<const char*>(std::memchr(from, 0x1A, n));
      if (end) {
        out.append(from, static_cast<std::size_t>(end - from));
        return;
      }
      out.append(from, n);
      pos += n;
    }
    // No end mark within what was known of the file: another station may
    // have appended the rest meanwhile.
    const std::uint64_t now = file_.size();
    if (pos < size || now <= size) break;
    size_ = size = now;
  }
  // No end mark: the memo runs to the end of the file.
}

std::uint32_t DbtMemo::nextFree() {
  if (!shared_ && next_) return next_;
  std::uint8_t h[4] = {};
  file_.readAt(0, h, 4);
  std::uint32_t next = h[0] | (h[1] << 8) | (h[2] << 16) | (static_cast<std::uint32_t>(h[3]) << 24);
  // Never trust a header that points inside the file's used blocks less than
  // the file length says: appending there would overwrite memos.
  const std::uint64_t blocks = (file_.size() + kMemoBlock - 1) / kMemoBlock;
  if (next < blocks) next = static_cast<std::uint32_t>(blocks);
  if (next == 0) next = 1;
  return next;
}

std::uint32_t DbtMemo::write(std::string_view text) {
  if (text.empty()) return 0;
  // Another station may append at the same time: the header is read and
  // advanced under a lock of the memo file.
  if (shared_) file_.lockRangeWait(kLockBase, 1);
  struct Unlock {
    TableFile& f;
    bool on;
    ~Unlock() {
      if (on) f.unlockRange(kLockBase, 1);
    }
  } unlock{file_, shared_};
  const std::uint32_t block = nextFree();
  if (static_cast<std::uint64_t>(block) * kMemoBlock < cacheStart_ + cache_.size()) cache_.clear();
  const std::size_t total = text.size() + 2;
  const std::size_t blocks = (total + kMemoBlock - 1) / kMemoBlock;
  if (!shared_) {
    // next_ runs on from the waiting appends, so the new blocks follow them.
    if (pending_.empty()) pendingBlock_ = block;
    const std::size_t at = pending_.size();
    pending_.resize(at + blocks * kMemoBlock, '\0');
    std::memcpy(pending_.data() + at, text.data(), text.size());
    pending_[at + text.size()] = 0x1A;
    pending_[at + text.size() + 1] = 0x1A;
    next_ = block + static_cast<std::uint32_t>(blocks);
    size_ = std::max<std::uint64_t>(size_, static_cast<std::uint64_t>(next_) * kMemoBlock);
    if (pending_.size() >= kPendingMax) flush();
    return block;
  }
  std::vector<char> buf(blocks * kMemoBlock, 0);
  std::memcpy(buf.data(), text.data(), text.size());
  buf[text.size()] = 0x1A;
  buf[text.size() + 1] = 0x1A;
  file_.writeAt(static_cast<std::uint64_t>(block) * kMemoBlock, buf.data(), buf.size());
  writeNextFree(file_, block + static_cast<std::uint32_t>(blocks));
  next_ = shared_ ? 0 : block + static_cast<std::uint32_t>(blocks);
  size_ = std::max<std::uint64_t>(size_, static_cast<std::uint64_t>(block + blocks) * kMemoBlock);
  return block;
}

void DbtMemo::flush() {
  if (pending_.empty()) return;
  // Dropped even when the write fails: its error is raised once, here, and
  // the table's next write does not repeat it.
  const std::string blocks = std::move(pending_);
  pending_.clear();
  file_.writeAt(static_cast<std::uint64_t>(pendingBlock_) * kMemoBlock, blocks.data(), blocks.size());
  writeNextFree(file_, next_);
}

void DbtMemo::reset() {
  pending_.clear();
  file_.truncate(0);
  cache_.clear();
  next_ = 0;
  writeHeader(file_, 1);
  size_ = kMemoBlock;
}

}  // namespace vorel::platform::dbf
