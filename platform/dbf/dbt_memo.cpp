#include "platform/dbf/dbt_memo.hpp"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/table/table_error.hpp"

namespace vorel::platform::dbf {

namespace {

void writeHeader(TableFile& f, std::uint32_t next) {
  std::uint8_t h[kMemoBlock] = {};
  for (int i = 0; i < 4; ++i) h[i] = static_cast<std::uint8_t>(next >> (8 * i));
  h[16] = 0x03;
  f.writeAt(0, h, sizeof h);
}

}  // namespace

void DbtMemo::open(const std::string& path, bool readOnly) {
  if (!file_.open(path, readOnly))
    raiseTableError(gen::Open, tableErr::SubOpen, "DBFNTX", std::string("Open error: ") + std::strerror(errno),
                    "DBUSEAREA", path, errno);
  if (file_.size() < 4) {
    file_.close();
    raiseTableError(gen::Open, tableErr::SubCorrupt, "DBFNTX", "Corrupt memo file: header truncated", "DBUSEAREA",
                    path);
  }
}

void DbtMemo::create(const std::string& path) {
  if (!file_.create(path))
    raiseTableError(gen::Create, tableErr::SubCreate, "DBFNTX", std::string("Create error: ") + std::strerror(errno),
                    "DBCREATE", path, errno);
  writeHeader(file_, 1);
}

std::string DbtMemo::read(std::uint32_t block) const {
  if (block == 0) return {};
  const std::uint64_t size = file_.size();
  const std::uint64_t start = static_cast<std::uint64_t>(block) * kMemoBlock;
  if (start >= size)
    raiseTableError(gen::Corruption, tableErr::SubCorrupt, "DBFNTX",
                    "Corrupt memo file: block " + std::to_string(block) + " beyond the end", "GETVALUE", file_.path());
  std::string out;
  char buf[kMemoBlock * 8];
  std::uint64_t pos = start;
  while (pos < size) {
    std::size_t n = file_.readAt(pos, buf, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, size - pos)));
    if (n == 0) break;
    const char* end = static_cast<const char*>(std::memchr(buf, 0x1A, n));
    if (end) {
      out.append(buf, static_cast<std::size_t>(end - buf));
      return out;
    }
    out.append(buf, n);
    pos += n;
  }
  return out;  // no end mark: the memo runs to the end of the file
}

std::uint32_t DbtMemo::nextFree() {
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
  file_.lockRangeWait(kLockBase, 1);
  struct Unlock {
    TableFile& f;
    ~Unlock() { f.unlockRange(kLockBase, 1); }
  } unlock{file_};
  const std::uint32_t block = nextFree();
  const std::size_t total = text.size() + 2;
  const std::size_t blocks = (total + kMemoBlock - 1) / kMemoBlock;
  std::vector<char> buf(blocks * kMemoBlock, 0);
  std::memcpy(buf.data(), text.data(), text.size());
  buf[text.size()] = 0x1A;
  buf[text.size() + 1] = 0x1A;
  file_.writeAt(static_cast<std::uint64_t>(block) * kMemoBlock, buf.data(), buf.size());
  writeHeader(file_, block + static_cast<std::uint32_t>(blocks));
  return block;
}

void DbtMemo::reset() {
  file_.truncate(0);
  writeHeader(file_, 1);
}

}  // namespace vorel::platform::dbf
