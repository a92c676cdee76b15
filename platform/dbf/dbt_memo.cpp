#include "platform/dbf/dbt_memo.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/table/table_error.hpp"

namespace vorel::platform::dbf {

namespace {

// Waiting appends beyond this go to the file.
constexpr std::size_t kPendingMax = 256 * 1024;

// dBase IV: the memo head (FF FF 08 00, then the length of head and text),
// and the header's bytes this driver reads (the block length at 20-21).
constexpr std::size_t kDb4Head = 8;
constexpr std::size_t kDb4HeaderUsed = 22;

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

void DbtMemo::open(const std::string& path, bool readOnly, bool shared, MemoLayout layout) {
  shared_ = shared;
  layout_ = layout;
  blockLength_ = kMemoBlock;
  if (!file_.open(path, readOnly)) {
    const int os = errno;
    // The table's own name is on the error of its open: this one names the
    // memo file, which is what is missing or locked.
    raiseTableError(gen::Open, file_.openSubCode(), "DBFNTX",
                    "Open error: memo file " + path + ": " + file_.failureText(os), "DBUSEAREA", path, os);
  }
  size_ = file_.size();
  const std::uint64_t need = layout == MemoLayout::DbaseIV ? kDb4HeaderUsed : 4;
  if (size_ < need) {
    file_.close();
    raiseTableError(gen::Open, tableErr::SubCorrupt, "DBFNTX", "Corrupt memo file: header truncated", "DBUSEAREA",
                    path);
  }
  if (layout == MemoLayout::DbaseIV) {
    std::uint8_t h[kDb4HeaderUsed] = {};
    file_.readAt(0, h, sizeof h);
    blockLength_ = static_cast<std::uint32_t>(h[20] | (h[21] << 8));
    // Block 0 is the header: a block shorter than the header's fields would
    // put memo 1 over them.
    if (blockLength_ < kDb4HeaderUsed) {
      file_.close();
      raiseTableError(gen::Open, tableErr::SubCorrupt, "DBFNTX",
                      "Corrupt memo file: block length " + std::to_string(blockLength_), "DBUSEAREA", path);
    }
  }
}

void DbtMemo::create(const std::string& path) {
  shared_ = false;
  layout_ = MemoLayout::DbaseIII;
  blockLength_ = kMemoBlock;
  if (!file_.create(path)) {
    const int os = errno;
    raiseTableError(gen::Create, tableErr::SubCreate, "DBFNTX", "Create error: " + file_.failureText(os), "DBCREATE",
                    path, os);
  }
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

void DbtMemo::corrupt(const std::string& what) const {
  raiseTableError(gen::Corruption, tableErr::SubCorrupt, "DBFNTX", "Corrupt memo file: " + what, "GETVALUE",
                  file_.path());
}

void DbtMemo::readSpan(std::uint64_t pos, std::size_t n, std::string& out) const {
  // Small memos come through the read-ahead; a long one is read at once.
  constexpr std::size_t kAhead = 64 * 1024;
  if (n > kAhead) {
    const std::size_t at = out.size();
    out.resize(at + n);
    out.resize(at + file_.readAt(pos, out.data() + at, n));
    return;
  }
  while (n > 0) {
    if (pos < cacheStart_ || pos >= cacheStart_ + cache_.size()) {
      cache_.resize(kAhead);
      cache_.resize(file_.readAt(pos, cache_.data(), cache_.size()));
      cacheStart_ = pos;
      if (cache_.empty()) return;
    }
    const std::size_t from = static_cast<std::size_t>(pos - cacheStart_);
    const std::size_t take = std::min(n, cache_.size() - from);
    out.append(cache_, from, take);
    pos += take;
    n -= take;
  }
}

void DbtMemo::readHeaded(std::uint32_t block, std::uint64_t start, std::string& out) const {
  std::string head;
  readSpan(start, kDb4Head, head);
  const auto* h = reinterpret_cast<const std::uint8_t*>(head.data());
  if (head.size() < kDb4Head || h[0] != 0xFF || h[1] != 0xFF || h[2] != 0x08 || h[3] != 0x00)
    corrupt("block " + std::to_string(block) + " holds no memo head");
  const std::uint32_t length = static_cast<std::uint32_t>(h[4]) | (static_cast<std::uint32_t>(h[5]) << 8) |
                               (static_cast<std::uint32_t>(h[6]) << 16) | (static_cast<std::uint32_t>(h[7]) << 24);
  if (length < kDb4Head) corrupt("memo at block " + std::to_string(block) + " shorter than its head");
  if (start + length > size_) size_ = file_.size();  // another station may be appending
  if (start + length > size_)
    corrupt("memo at block " + std::to_string(block) + " runs past the end (" + std::to_string(length) + " bytes)");
  readSpan(start + kDb4Head, length - kDb4Head, out);
  if (out.size() != length - kDb4Head) corrupt("memo at block " + std::to_string(block) + " cut short");
}

void DbtMemo::read(std::uint32_t block, std::string& out) const {
  out.clear();
  if (block == 0) return;
  const std::uint64_t start = static_cast<std::uint64_t>(block) * blockLength_;
  // A memo is written whole: one that starts among the waiting appends ends there.
  if (!pending_.empty() && block >= pendingBlock_) {
    const std::size_t at = static_cast<std::size_t>(block - pendingBlock_) * blockLength_;
    if (at < pending_.size()) {
      if (layout_ == MemoLayout::DbaseIV) {
        const auto* h = reinterpret_cast<const std::uint8_t*>(pending_.data() + at);
        const std::size_t length = h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<std::size_t>(h[7]) << 24);
        out.assign(pending_, at + kDb4Head, length - kDb4Head);
        return;
      }
      const std::size_t end = pending_.find('\x1A', at);
      out.assign(pending_, at, end == std::string::npos ? std::string::npos : end - at);
      return;
    }
  }
  if (start >= size_) size_ = file_.size();  // another station may have appended
  if (start >= size_) corrupt("block " + std::to_string(block) + " beyond the end");
  if (layout_ == MemoLayout::DbaseIV) return readHeaded(block, start, out);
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
  // the file length says: appending there would overwrite memos. (dBase IV
  // keeps a chain of freed blocks from there; they stay unused.)
  const std::uint64_t blocks = (file_.size() + blockLength_ - 1) / blockLength_;
  if (next < blocks) next = static_cast<std::uint32_t>(blocks);
  if (next == 0) next = 1;
  return next;
}

std::uint32_t DbtMemo::blocksFor(std::size_t textSize) const {
  const std::size_t total = textSize + (layout_ == MemoLayout::DbaseIV ? kDb4Head : 2);
  return static_cast<std::uint32_t>((total + blockLength_ - 1) / blockLength_);
}

void DbtMemo::layOut(std::string_view text, std::string& out) const {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(blocksFor(text.size())) * blockLength_, '\0');
  char* p = out.data() + at;
  if (layout_ == MemoLayout::DbaseIV) {
    const std::uint32_t length = static_cast<std::uint32_t>(text.size() + kDb4Head);
    const std::uint8_t head[kDb4Head] = {0xFF,
                                         0xFF,
                                         0x08,
                                         0x00,
                                         static_cast<std::uint8_t>(length),
                                         static_cast<std::uint8_t>(length >> 8),
                                         static_cast<std::uint8_t>(length >> 16),
                                         static_cast<std::uint8_t>(length >> 24)};
    std::memcpy(p, head, kDb4Head);
    std::memcpy(p + kDb4Head, text.data(), text.size());
    // The rest of the block as dBase IV fills it: readers that read a few
    // bytes past the text stop at its 0x1F.
    for (std::size_t i = kDb4Head + text.size(); i < out.size() - at; ++i)
      p[i] = (i - kDb4Head - text.size()) % 2 ? 0x20 : 0x1F;
    return;
  }
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = 0x1A;
  p[text.size() + 1] = 0x1A;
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
  if (static_cast<std::uint64_t>(block) * blockLength_ < cacheStart_ + cache_.size()) cache_.clear();
  const std::uint32_t blocks = blocksFor(text.size());
  if (!shared_) {
    // next_ runs on from the waiting appends, so the new blocks follow them.
    if (pending_.empty()) pendingBlock_ = block;
    layOut(text, pending_);
    next_ = block + blocks;
    size_ = std::max<std::uint64_t>(size_, static_cast<std::uint64_t>(next_) * blockLength_);
    if (pending_.size() >= kPendingMax) flush();
    return block;
  }
  std::string buf;
  layOut(text, buf);
  file_.writeAt(static_cast<std::uint64_t>(block) * blockLength_, buf.data(), buf.size());
  writeNextFree(file_, block + blocks);
  next_ = 0;
  size_ = std::max<std::uint64_t>(size_, static_cast<std::uint64_t>(block + blocks) * blockLength_);
  return block;
}

void DbtMemo::flush() {
  if (pending_.empty()) return;
  // Dropped even when the write fails: its error is raised once, here, and
  // the table's next write does not repeat it. The buffer keeps its
  // storage for the appends that follow.
  struct Drop {
    std::string& pending;
    ~Drop() { pending.clear(); }
  } drop{pending_};
  file_.writeAt(static_cast<std::uint64_t>(pendingBlock_) * blockLength_, pending_.data(), pending_.size());
  writeNextFree(file_, next_);
}

void DbtMemo::reset() {
  pending_.clear();
  cache_.clear();
  next_ = 0;
  if (layout_ == MemoLayout::DbaseIV) {
    // The header block stays as its writer made it (the table's name, the
    // block length); only its next free block starts again.
    file_.truncate(blockLength_);
    writeNextFree(file_, 1);
    size_ = blockLength_;
    return;
  }
  file_.truncate(0);
  writeHeader(file_, 1);
  size_ = kMemoBlock;
}

}  // namespace vorel::platform::dbf
