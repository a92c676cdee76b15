/*
 * Keeps an index file as a B-tree whose inner pages hold entries of their own beside their child
 * links. Pages are parsed into pages_ on first use, changed there and marked in dirty_, and
 * flush() writes them with the header. The cursor is a path of page frames in stack_ plus the key
 * and record that settle() takes from it. Searches and steps build or move that path, and insert()
 * and remove() follow it back up to split or merge pages. In shared use, beginWrite() and
 * endWrite() hold a file lock around a change, and the header's counter tells other stations to
 * reread.
 */
#include "platform/dbf/ntx_index.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dbf/dbf_area.hpp"
#include "platform/dbf/field_codec.hpp"
#include "platform/table/table_error.hpp"
#include "platform/value/number_text.hpp"

namespace vorel::platform::dbf {

namespace {

constexpr std::size_t kMaxDepth = 64;  // deeper than any real tree: a page cycle

// The cast to unsigned char is needed: toupper is not defined for the negative values a plain char
// may have above 0x7F.
std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Changes of an exclusive open may still wait in memory here, as endWrite() flushes in shared use
// only. The catch keeps a failed write from leaving the destructor, which would end the program.
NtxIndex::~NtxIndex() {
  try {
    flush();
  } catch (...) {
    // A failing write at close has no one to report to; the file keeps the
    // state of its last successful write.
  }
}

void NtxIndex::corrupt(const std::string& what) const {
  raiseTableError(gen::Corruption, tableErr::SubCorrupt, "DBFNTX", "Corrupt index: " + what, "READ", file_.path());
}

// Without a tag name in the header the file's base name serves: "/data/orders.ntx" gives "ORDERS".
// Only the last dot is cut, so "a.b.ntx" gives "A.B".
std::string NtxIndex::tagName() const {
  if (!hdr_.tagName.empty()) return upper(hdr_.tagName);
  std::string p = file_.path();
  std::size_t slash = p.find_last_of('/');
  if (slash != std::string::npos) p = p.substr(slash + 1);
  std::size_t dot = p.find_last_of('.');
  if (dot != std::string::npos) p = p.substr(0, dot);
  return upper(p);
}

// --- keys ---

std::string NtxIndex::keyBytes(const Value& v, bool full) const {
  const std::size_t size = hdr_.keySize;
  auto mismatch = [&]() -> std::string {
    raiseTableError(gen::DataType, tableErr::SubKeyType, "DBFNTX", "Data type mismatch in key", "DBSEEK", file_.path());
  };
  switch (keyType_) {
    case 'C': {
      if (!v.isText()) mismatch();
      // A longer text is cut to the key size. Blanks are added for a stored key (full), while a
      // search text stays short so that comparePrefix() can match it as a prefix.
      std::string s = v.asText().substr(0, size);
      if (full) s.resize(size, ' ');
      return s;
    }
    case 'N': {
      if (!v.isNumber()) mismatch();
      // The key is STR() of the value at the key's width, asterisks when it
      // does not fit, so a key matches what the table's programs show.
      // A number of more digits than a double keeps is keyed by them.
      const Number& n = v.asNumberFull();
      std::string s;
      if (n.hasDigits())
        s = str(n, static_cast<int>(size), static_cast<int>(hdr_.keyDecimals));
      else
        appendStr(s, n.value, static_cast<int>(size), static_cast<int>(hdr_.keyDecimals));
      // The sign has to be noted before the next loop overwrites it. At width 3, -5 is " -5", then
      // "005", then ",,'" as each digit c becomes the character 44 - c; -12 becomes ",+*". The '+'
      // (43) is below the ',' (44), so -12 sorts before -5, and both lie below "005", whose '0' is
      // 48.
      const bool negative = s.find('-') != std::string::npos;
      for (auto& c : s)
        if (c == ' ' || c == '-') c = '0';
      // Negative numbers sort below positive ones, larger magnitudes first.
      if (negative)
        for (auto& c : s)
          if (c >= '0' && c <= '9') c = static_cast<char>(44 - (c - '0'));
      return s;
    }
    case 'D': {
      if (!v.isDate()) mismatch();
      // The year comes first in the text, then month and day, so comparing bytes puts the days in
      // calendar order.
      char out[8];
      encodeDate(v.asDate(), out);
      return std::string(out, 8);
    }
    case 'L':
      if (!v.isLogical()) mismatch();
      return v.asLogical() ? "T" : "F";
    default:
      return mismatch();
  }
}

Value NtxIndex::evalKey() { return area_.evalBlock(keyBlock_); }

std::string NtxIndex::currentKey() { return keyBytes(evalKey(), true); }

// No condition lets each record in, and so does a condition whose value is not logical; only a
// logical false keeps a record out.
bool NtxIndex::currentPassesFor() {
  if (forBlock_.isNil()) return true;
  Value r = area_.evalBlock(forBlock_);
  return !r.isLogical() || r.asLogical();
}

// Text keys are left unpadded for a prefix search. The other types have one full form, so a
// partial key makes no sense for them.
std::string NtxIndex::seekKey(const Value& v) const { return keyBytes(v, keyType_ != 'C'); }

// Answers 0 when key begins with prefix: "SMITH" against "SMI" is equal, "SM" against "SMI" is
// below. A descending index turns the sign here, so the tree searches need no case of their own
// for it.
int NtxIndex::comparePrefix(const std::string& key, const std::string& prefix) const {
  std::size_t n = std::min(key.size(), prefix.size());
  int c = std::memcmp(key.data(), prefix.data(), n);
  if (c == 0 && key.size() < prefix.size()) c = -1;
  c = c < 0 ? -1 : c > 0;
  return hdr_.descending ? -c : c;
}

// The record number breaks ties, which gives entries with equal keys a definite place and lets
// position() and remove() find one of them directly. Descending reverses the record order within a
// key as well.
int NtxIndex::compareEntry(const std::string& k1, std::uint32_t r1, const std::string& k2, std::uint32_t r2) const {
  int c = std::memcmp(k1.data(), k2.data(), std::min<std::size_t>(hdr_.keySize, std::min(k1.size(), k2.size())));
  c = c < 0 ? -1 : c > 0;
  if (c == 0) c = r1 < r2 ? -1 : r1 > r2;
  return hdr_.descending ? -c : c;
}

// An empty bound is no bound. As comparePrefix() already turns its sign for a descending index,
// top and bottom are meant in index order, and a short bound takes in the keys that begin with it.
bool NtxIndex::inScope(const std::string& key) const {
  if (!scopeTopKey.empty() && comparePrefix(key, scopeTopKey) < 0) return false;
  if (!scopeBottomKey.empty() && comparePrefix(key, scopeBottomKey) > 0) return false;
  return true;
}

// --- pages ---

const NtxPage& NtxIndex::page(std::uint32_t offset) {
  // A cached page is used without looking at the file again; checkShared() is what drops the cache
  // when another station has written.
  auto it = pages_.find(offset);
  if (it != pages_.end()) return it->second;
  std::uint8_t buf[kNtxPage];
  // Offset 0 is the header and never a tree page. A page must start on a page boundary and lie
  // wholly within the file.
  const std::uint64_t size = file_.size();
  if (offset < kNtxPage || offset % kNtxPage || offset + static_cast<std::uint64_t>(kNtxPage) > size)
    corrupt("page offset " + std::to_string(offset) + " out of range");
  if (file_.readAt(offset, buf, kNtxPage) != kNtxPage) corrupt("page truncated");
  try {
    // The limit for child links is the larger of file size and fileEnd_, because a parent may
    // already point at pages from newPage() that flush() has not yet put on the file.
    return pages_.emplace(offset, parseNtxPage(buf, hdr_, std::max<std::uint64_t>(size, fileEnd_))).first->second;
  } catch (const FormatError& e) {
    corrupt(e.what());
  }
}

// page() comes first so that the contents are loaded before the page is marked; flush() looks up
// each marked offset in pages_ and needs to find it there. Callers hold several of these
// references at once, so loading another page must not move the ones in pages_.
NtxPage& NtxIndex::pageForWrite(std::uint32_t offset) {
  page(offset);
  dirty_.insert(offset);
  return pages_.at(offset);
}

// Takes the head of the free list if there is one, else the space at fileEnd_. A page from the end
// exists only in memory until flush() writes it.
std::uint32_t NtxIndex::newPage() {
  std::uint32_t off = 0;
  if (hdr_.freeList) {
    off = hdr_.freeList;
    std::uint8_t link[4] = {};
    file_.readAt(off, link, 4);
    std::uint32_t next = link[0] | (link[1] << 8) | (link[2] << 16) | (static_cast<std::uint32_t>(link[3]) << 24);
    // The first four bytes of a free page link to the next one. A link off a page boundary or past
    // the end stops the list, so that it cannot hand out a bad offset; the pages behind it are
    // then just not reused.
    hdr_.freeList = (next % kNtxPage == 0 && next < fileEnd_) ? next : 0;
  } else {
    off = static_cast<std::uint32_t>(fileEnd_);
    fileEnd_ += kNtxPage;
  }
  pages_[off] = NtxPage{};
  dirty_.insert(off);
  headerDirty_ = true;
  return off;
}

// The page is written at once with the old list head as its link. It must leave dirty_ too, or
// flush() would look for a page no longer in pages_. References to the page are dead after this
// call.
void NtxIndex::freePage(std::uint32_t offset) {
  pages_.erase(offset);
  dirty_.erase(offset);
  std::uint8_t buf[kNtxPage] = {};
  for (int i = 0; i < 4; ++i) buf[i] = static_cast<std::uint8_t>(hdr_.freeList >> (8 * i));
  file_.writeAt(offset, buf, kNtxPage);
  hdr_.freeList = offset;
  headerDirty_ = true;
}

void NtxIndex::writeHeader() {
  std::uint8_t buf[kNtxPage];
  buildNtxHeader(hdr_, buf);
  file_.writeAt(0, buf, kNtxPage);
  headerDirty_ = false;
}

// Pages go first, in file order, and the header with its raised counter last: a station that sees
// the new counter then finds the new pages already written.
void NtxIndex::flush() {
  if (!file_.isOpen() || readOnly_) return;
  if (dirty_.empty() && !headerDirty_) return;
  std::vector<std::uint32_t> offs(dirty_.begin(), dirty_.end());
  std::sort(offs.begin(), offs.end());
  std::uint8_t buf[kNtxPage];
  for (std::uint32_t off : offs) {
    buildNtxPage(pages_.at(off), hdr_, buf);
    file_.writeAt(off, buf, kNtxPage);
  }
  dirty_.clear();
  ++hdr_.version;
  writeHeader();
}

// Another station's change shows in the header's update counter; the pages
// read before it are then stale.
void NtxIndex::checkShared() {
  // An exclusive open has no other writer and skips the read. During a change of our own the
  // counter on the file still equals ours, since flush() raises it only at the end, so calls from
  // within a change do not drop the pages being worked on.
  if (!shared_) return;
  std::uint8_t b[12];
  if (file_.readAt(0, b, 12) != 12) corrupt("header truncated");
  const std::uint16_t version = static_cast<std::uint16_t>(b[2] | (b[3] << 8));
  if (version == hdr_.version) return;
  hdr_.version = version;
  hdr_.root = b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<std::uint32_t>(b[7]) << 24);
  hdr_.freeList = b[8] | (b[9] << 8) | (b[10] << 16) | (static_cast<std::uint32_t>(b[11]) << 24);
  pages_.clear();
  dirty_.clear();
  fileEnd_ = (file_.size() + kNtxPage - 1) / kNtxPage * kNtxPage;
  if (hdr_.root < kNtxPage || hdr_.root % kNtxPage || hdr_.root >= fileEnd_) corrupt("root page out of range");
  // Frames in stack_ may now name pages that have changed. The new stamp makes next() and prev()
  // find their place again from the key and record.
  ++treeStamp_;
}

void NtxIndex::beginWrite() {
  if (readOnly_)
    raiseTableError(gen::Write, tableErr::SubReadOnly, "DBFNTX", "Index opened read-only", "WRITE", file_.path());
  // Only the outermost of nested changes takes the lock. The counter is looked at after the lock
  // is held, as another station may have written while this one waited.
  if (writeDepth_++ == 0 && shared_) {
    file_.lockRangeWait(kLockBase, 1);
    checkShared();
    fileEnd_ = std::max<std::uint64_t>(fileEnd_, (file_.size() + kNtxPage - 1) / kNtxPage * kNtxPage);
  }
}

void NtxIndex::endWrite() {
  // The flush comes before the unlock, so the next station to get the lock reads the finished
  // tree. An exclusive open keeps its changes in memory until flush() is called.
  if (--writeDepth_ == 0 && shared_) {
    flush();
    file_.unlockRange(kLockBase, 1);
  }
}

// --- cursor ---

template <typename Before>
void NtxIndex::descendLowerBound(Before before) {
  // before must hold for a leading run of the entries in index order and for none after it. Each
  // page is halved to its first entry where it fails, and the search goes on in the child left of
  // that entry, or in the right child when there is none, down to a leaf. An inner frame's index
  // is thus also the number of the child taken, which splitUp() and fixUnderflow() rely on.
  stack_.clear();
  std::uint32_t off = hdr_.root;
  for (;;) {
    if (stack_.size() >= kMaxDepth) corrupt("page cycle");
    const NtxPage& p = page(off);
    std::size_t lo = 0, hi = p.items.size();
    while (lo < hi) {
      std::size_t mid = (lo + hi) / 2;
      if (before(p.items[mid]))
        lo = mid + 1;
      else
        hi = mid;
    }
    stack_.push_back({off, static_cast<int>(lo)});
    std::uint32_t child = lo < p.items.size() ? p.items[lo].child : p.rightChild;
    if (child == 0) break;
    off = child;
  }
  cursorStamp_ = treeStamp_;
}

std::uint32_t NtxIndex::entryRec() const { return curRec_; }

// A frame past its page's last entry is dropped. Its parent's index names the child just left, and
// the entry at that same index is the next one in order. With no frame left the cursor is cleared
// and the answer is 0.
std::uint32_t NtxIndex::settle() {
  while (!stack_.empty()) {
    const Level& top = stack_.back();
    const NtxPage& p = page(top.page);
    if (top.index >= 0 && static_cast<std::size_t>(top.index) < p.items.size()) {
      curKey_ = p.items[top.index].key;
      curRec_ = p.items[top.index].recNo;
      cursorStamp_ = treeStamp_;
      return curRec_;
    }
    stack_.pop_back();
  }
  curKey_.clear();
  curRec_ = 0;
  return 0;
}

void NtxIndex::descendLeftmost(std::uint32_t off) {
  for (;;) {
    if (stack_.size() >= kMaxDepth) corrupt("page cycle");
    stack_.push_back({off, 0});
    const NtxPage& p = page(off);
    if (p.leaf()) return;
    off = p.items.empty() ? p.rightChild : p.items[0].child;
  }
}

// Inner frames get the index one past their last entry, which stands for the right child; the leaf
// gets its last entry, or -1 when it is empty.
void NtxIndex::descendRightmost(std::uint32_t off) {
  for (;;) {
    if (stack_.size() >= kMaxDepth) corrupt("page cycle");
    const NtxPage& p = page(off);
    if (p.leaf()) {
      stack_.push_back({off, static_cast<int>(p.items.size()) - 1});
      return;
    }
    stack_.push_back({off, static_cast<int>(p.items.size())});
    off = p.rightChild;
  }
}

const std::string& NtxIndex::cursorKey() const { return curKey_; }

std::uint32_t NtxIndex::first() {
  checkShared();
  stack_.clear();
  descendLeftmost(hdr_.root);
  return settle();
}

std::uint32_t NtxIndex::last() {
  checkShared();
  stack_.clear();
  descendRightmost(hdr_.root);
  return settleBackward();
}

// From the frame on top, whose index may have gone before its first entry
// (an empty leaf at the end of an empty index has -1): climbs to the entry
// before the subtree. 0, with the cursor cleared, when there is none.
std::uint32_t NtxIndex::settleBackward() {
  while (!stack_.empty()) {
    Level& top = stack_.back();
    const NtxPage& p = page(top.page);
    if (top.index >= 0 && static_cast<std::size_t>(top.index) < p.items.size()) return settle();
    stack_.pop_back();
    while (!stack_.empty() && stack_.back().index == 0) stack_.pop_back();
    if (stack_.empty()) break;
    --stack_.back().index;
  }
  curKey_.clear();
  curRec_ = 0;
  return 0;
}

std::uint32_t NtxIndex::next() {
  checkShared();
  // The path belongs to an older tree, so the entry is looked up again. If it has gone, the first
  // entry after its old place is already the next one, and stepping further would skip it.
  if (cursorStamp_ != treeStamp_ && curRec_) {
    if (!position(curKey_, curRec_)) return seekAfter(curKey_, curRec_);
  }
  if (stack_.empty()) return 0;
  Level& top = stack_.back();
  const NtxPage& p = page(top.page);
  // After an inner entry comes the leftmost entry of the child to its right. After a leaf entry
  // comes its neighbour, or, past the leaf's end, the parent entry that settle() climbs to.
  if (!p.leaf()) {
    const int i = top.index + 1;
    top.index = i;
    std::uint32_t child = static_cast<std::size_t>(i) < p.items.size() ? p.items[i].child : p.rightChild;
    descendLeftmost(child);
  } else {
    ++top.index;
  }
  return settle();
}

std::uint32_t NtxIndex::prev() {
  checkShared();
  if (cursorStamp_ != treeStamp_ && curRec_) {
    if (!position(curKey_, curRec_)) seekAfter(curKey_, curRec_);
  }
  if (stack_.empty()) return 0;
  {
    Level& top = stack_.back();
    const NtxPage& p = page(top.page);
    // The entry before an inner one is the last of its own child's subtree. In a leaf the index
    // may drop to -1, from which settleBackward() climbs.
    if (!p.leaf() && top.index >= 0 && static_cast<std::size_t>(top.index) < p.items.size()) {
      descendRightmost(p.items[top.index].child);
    } else {
      --top.index;
    }
  }
  return settleBackward();
}

// With last false, finds the first entry matching key as a prefix, with last true the final one.
// Without a match exact is false and the cursor stands on the entry that would follow, or the
// answer is 0 when there is none.
std::uint32_t NtxIndex::seek(const std::string& key, bool last, bool& exact) {
  checkShared();
  exact = false;
  if (!last) {
    descendLowerBound([&](const NtxItem& e) { return comparePrefix(e.key, key) < 0; });
    std::uint32_t rec = settle();
    exact = rec && comparePrefix(curKey_, key) == 0;
    return rec;
  }
  descendLowerBound([&](const NtxItem& e) { return comparePrefix(e.key, key) <= 0; });
  std::uint32_t after = settle();
  // The search stops on the first entry beyond the matches, so the last match, if any, is one step
  // back, or the last entry of the index when nothing lies beyond.
  std::uint32_t p = after ? prev() : this->last();
  if (p && comparePrefix(curKey_, key) == 0) {
    exact = true;
    return p;
  }
  // Nothing matched: stand on the first entry that follows the key.
  if (!after) {
    stack_.clear();
    curKey_.clear();
    curRec_ = 0;
    return 0;
  }
  // The step back left the cursor before the key, so one step forward returns to the following
  // entry. If there was nothing to step back to, that entry is the first of the index.
  return p ? next() : first();
}

// When the pair is not there, the answer is false and the cursor stands on the entry that would
// follow it, or on nothing.
bool NtxIndex::position(const std::string& key, std::uint32_t recNo) {
  checkShared();
  descendLowerBound([&](const NtxItem& e) { return compareEntry(e.key, e.recNo, key, recNo) < 0; });
  std::uint32_t rec = settle();
  return rec == recNo && curKey_.compare(0, hdr_.keySize, key, 0, hdr_.keySize) == 0;
}

std::uint32_t NtxIndex::seekAfter(const std::string& key, std::uint32_t recNo) {
  checkShared();
  descendLowerBound([&](const NtxItem& e) { return compareEntry(e.key, e.recNo, key, recNo) <= 0; });
  return settle();
}

std::uint64_t NtxIndex::keyCount() {
  checkShared();
  std::uint64_t n = 0;
  std::vector<std::pair<std::uint32_t, std::size_t>> todo{{hdr_.root, 0}};
  std::size_t visited = 0;
  // A sound tree has no more pages than the file has room for, so visiting more means that some
  // page is reached twice. fileEnd_ counts in the pages not yet written.
  const std::size_t maxPages = static_cast<std::size_t>(std::max<std::uint64_t>(fileEnd_, file_.size()) / kNtxPage);
  while (!todo.empty()) {
    auto [off, depth] = todo.back();
    todo.pop_back();
    if (depth >= kMaxDepth || ++visited > maxPages) corrupt("page cycle");
    const NtxPage& p = page(off);
    // Inner entries are counted too, as they are not repeated in the leaves.
    n += p.items.size();
    if (!p.leaf()) {
      for (const auto& it : p.items) todo.push_back({it.child, depth + 1});
      todo.push_back({p.rightChild, depth + 1});
    }
  }
  return n;
}

// --- changes ---

void NtxIndex::splitUp(std::size_t depth) {
  // The upper half stays at its offset, so the parent's link to it remains right; the lower half
  // moves to a new page. Of five entries, 0 and 1 move, 2 goes up and 3 and 4 stay.
  const std::uint32_t off = stack_[depth].page;
  NtxPage& p = pageForWrite(off);
  const std::size_t h = p.items.size() / 2;
  NtxPage left;
  left.items.assign(p.items.begin(), p.items.begin() + static_cast<long>(h));
  // The promoted entry's child holds keys below it, so it becomes the right child of the lower
  // half. In a leaf it is 0, which keeps the new page a leaf.
  left.rightChild = p.items[h].child;
  NtxItem promoted = p.items[h];
  p.items.erase(p.items.begin(), p.items.begin() + static_cast<long>(h) + 1);
  const std::uint32_t leftOff = newPage();
  pages_[leftOff] = std::move(left);
  promoted.child = leftOff;
  if (depth == 0) {
    const std::uint32_t rootOff = newPage();
    NtxPage& root = pages_[rootOff];
    root.items.push_back(std::move(promoted));
    root.rightChild = off;
    hdr_.root = rootOff;
    headerDirty_ = true;
    return;
  }
  NtxPage& q = pageForWrite(stack_[depth - 1].page);
  // The index is the number of the child that was split. Inserting there puts the lower half's
  // link just before the link to the page that stayed.
  q.items.insert(q.items.begin() + stack_[depth - 1].index, std::move(promoted));
  if (q.items.size() > hdr_.maxKeys) splitUp(depth - 1);
}

void NtxIndex::insert(const std::string& key, std::uint32_t recNo) {
  beginWrite();
  struct End {
    NtxIndex& i;
    ~End() { i.endWrite(); }
  } end{*this};
  if (hdr_.unique) {
    bool exact;
    seek(key, false, exact);
    if (exact) return;  // a unique index keeps the first record of a key
  }
  descendLowerBound([&](const NtxItem& e) { return compareEntry(e.key, e.recNo, key, recNo) < 0; });
  // The descent ends in a leaf, so new entries go in there and reach inner pages only through a
  // split. The page may hold one entry over maxKeys until splitUp() runs, which has to be before
  // it is written.
  NtxPage& leaf = pageForWrite(stack_.back().page);
  leaf.items.insert(leaf.items.begin() + stack_.back().index, NtxItem{0, recNo, key.substr(0, hdr_.keySize)});
  leaf.items[stack_.back().index].key.resize(hdr_.keySize, ' ');
  if (leaf.items.size() > hdr_.maxKeys) splitUp(stack_.size() - 1);
  ++treeStamp_;
  stack_.clear();
}

void NtxIndex::remove(const std::string& key, std::uint32_t recNo) {
  beginWrite();
  struct End {
    NtxIndex& i;
    ~End() { i.endWrite(); }
  } end{*this};
  descendLowerBound([&](const NtxItem& e) { return compareEntry(e.key, e.recNo, key, recNo) < 0; });
  // The entry is in the deepest frame that still points at an item.
  std::size_t d = stack_.size();
  // The search always runs down to a leaf, even when the entry sits in an inner page. The frames
  // below it then point past their last entry and are skipped.
  while (d > 0) {
    const Level& f = stack_[d - 1];
    if (static_cast<std::size_t>(f.index) < page(f.page).items.size()) break;
    --d;
  }
  if (d == 0) return;
  --d;
  stack_.resize(d + 1);
  NtxPage& p = pageForWrite(stack_[d].page);
  const int idx = stack_[d].index;
  // The search gives the place where the pair would be, which may hold another entry. Passing the
  // same record number twice leaves just the keys to be compared.
  if (p.items[idx].recNo != recNo || compareEntry(p.items[idx].key, recNo, key, recNo) != 0) {
    stack_.clear();
    return;  // not in the index: nothing to remove
  }
  std::size_t leafDepth = d;
  if (p.leaf()) {
    p.items.erase(p.items.begin() + idx);
  } else {
    // Replace with the predecessor, the last entry of the left subtree.
    descendRightmost(p.items[idx].child);
    // An inner entry also separates two children, so it cannot simply be erased. The last leaf
    // entry of its left subtree takes its place, which keeps the order, and the leaf is the page
    // that shrinks.
    NtxPage& leaf = pageForWrite(stack_.back().page);
    if (leaf.items.empty()) corrupt("empty leaf page");
    NtxPage& inner = pageForWrite(stack_[d].page);
    inner.items[idx].key = leaf.items.back().key;
    inner.items[idx].recNo = leaf.items.back().recNo;
    leaf.items.pop_back();
    leafDepth = stack_.size() - 1;
  }
  // Pages are rebalanced only when they become empty, not when half full. An empty root leaf is
  // allowed: it is the empty index.
  if (leafDepth > 0 && page(stack_[leafDepth].page).items.empty()) fixUnderflow(leafDepth);
  ++treeStamp_;
  stack_.clear();
}

// A page left without keys borrows one through its parent from a sibling,
// or is merged with a sibling that has only one.
void NtxIndex::fixUnderflow(std::size_t d) {
  const std::uint32_t pOff = stack_[d].page;
  const std::uint32_t qOff = stack_[d - 1].page;
  const int j = stack_[d - 1].index;
  NtxPage& q = pageForWrite(qOff);
  // Counts the right child as the one after the last entry, so that siblings can be reached by
  // number. It answers a reference, for the links to be changed through it.
  auto childAt = [&](int k) -> std::uint32_t& {
    return static_cast<std::size_t>(k) < q.items.size() ? q.items[k].child : q.rightChild;
  };
  NtxPage& p = pageForWrite(pOff);
  if (j > 0) {
    const std::uint32_t sOff = childAt(j - 1);
    NtxPage& s = pageForWrite(sOff);
    NtxItem& sep = q.items[j - 1];
    if (s.items.size() > 1) {
      // The separator comes down into the empty page and the sibling's last entry goes up in its
      // place. The sibling's right child moves along, since its keys lie between those two
      // entries.
      p.items.insert(p.items.begin(), NtxItem{s.rightChild, sep.recNo, sep.key});
      s.rightChild = s.items.back().child;
      sep.key = s.items.back().key;
      sep.recNo = s.items.back().recNo;
      s.items.pop_back();
      return;
    }
    // The sibling takes in the separator and the empty page's remaining child. The link to the
    // freed page is turned to the sibling before the separator is erased, as the sibling's own
    // link goes with it.
    s.items.push_back(NtxItem{s.rightChild, sep.recNo, sep.key});
    s.rightChild = p.rightChild;
    childAt(j) = sOff;
    q.items.erase(q.items.begin() + (j - 1));
    freePage(pOff);
  } else {
    const std::uint32_t sOff = childAt(1);
    NtxPage& s = pageForWrite(sOff);
    NtxItem& sep = q.items[0];
    if (s.items.size() > 1) {
      // The mirror case for a first child: the separator comes down at the end, and the right
      // sibling's first child moves over with it.
      p.items.push_back(NtxItem{p.rightChild, sep.recNo, sep.key});
      p.rightChild = s.items.front().child;
      sep.key = s.items.front().key;
      sep.recNo = s.items.front().recNo;
      s.items.erase(s.items.begin());
      return;
    }
    p.items.push_back(NtxItem{p.rightChild, sep.recNo, sep.key});
    p.items.insert(p.items.end(), s.items.begin(), s.items.end());
    p.rightChild = s.rightChild;
    childAt(1) = pOff;
    q.items.erase(q.items.begin());
    freePage(sOff);
  }
  NtxPage& q2 = pageForWrite(qOff);
  if (!q2.items.empty()) return;
  if (d - 1 == 0) {
    // A root without entries has one child left, which becomes the root; the tree gets one level
    // lower.
    if (q2.rightChild) {
      hdr_.root = q2.rightChild;
      headerDirty_ = true;
      freePage(qOff);
    }
    return;
  }
  // The merge took the parent's last entry, so the parent is now the empty page and is treated the
  // same way one level up.
  fixUnderflow(d - 1);
}

void NtxIndex::resetTree() {
  pages_.clear();
  dirty_.clear();
  stack_.clear();
  file_.truncate(kNtxPage);
  fileEnd_ = kNtxPage;
  // The list must be emptied before newPage(), which would otherwise take the root from a list of
  // pages just cut off.
  hdr_.freeList = 0;
  hdr_.root = newPage();
  headerDirty_ = true;
  ++treeStamp_;
}

void NtxIndex::rebuild() {
  beginWrite();
  struct End {
    NtxIndex& i;
    ~End() { i.endWrite(); }
  } end{*this};
  resetTree();
  std::vector<std::pair<std::string, std::uint32_t>> entries;
  const RecordNo count = area_.recCount_;
  entries.reserve(static_cast<std::size_t>(count));
  for (RecordNo n = 1; n <= count; ++n) {
    area_.loadRecord(n, 1);
    if (currentPassesFor()) entries.emplace_back(currentKey(), static_cast<std::uint32_t>(n));
  }
  std::sort(entries.begin(), entries.end(),
            [&](const auto& a, const auto& b) { return compareEntry(a.first, a.second, b.first, b.second) < 0; });
  const std::string* prevKey = nullptr;
  for (const auto& [key, rec] : entries) {
    // Equal keys are neighbours after the sort, so comparing with the last key kept is enough. The
    // pointer stays valid because entries no longer changes.
    if (hdr_.unique && prevKey && *prevKey == key) continue;
    prevKey = &key;
    // Sorted input always lands at the end of the rightmost leaf.
    stack_.clear();
    descendRightmost(hdr_.root);
    // The index is set one past the last entry, the place of the new one, so the whole path says
    // "at the end" and splitUp() inserts in the right spot.
    stack_.back().index = static_cast<int>(page(stack_.back().page).items.size());
    NtxPage& leaf = pageForWrite(stack_.back().page);
    leaf.items.push_back(NtxItem{0, rec, key});
    if (leaf.items.size() > hdr_.maxKeys) splitUp(stack_.size() - 1);
  }
  stack_.clear();
  ++treeStamp_;
  // endWrite() writes nothing for an exclusive open, so the rebuilt tree is put on the file here.
  if (!shared_) flush();
}

// --- open and create ---

std::unique_ptr<NtxIndex> NtxIndex::open(DbfArea& area, const std::string& path, bool shared, bool readOnly) {
  std::unique_ptr<NtxIndex> idx(new NtxIndex(area));
  idx->shared_ = shared;
  idx->readOnly_ = readOnly;
  if (!idx->file_.open(path, readOnly)) {
    // errno is saved first, as later calls may change it.
    const int os = errno;
    raiseTableError(gen::Open, idx->file_.openSubCode(), "DBFNTX", "Open error: " + idx->file_.failureText(os),
                    "ORDLISTADD", path, os);
  }
  const std::uint64_t size = idx->file_.size();
  std::uint8_t buf[kNtxPage] = {};
  idx->file_.readAt(0, buf, kNtxPage);
  try {
    // The length passed on is what the file really has, so a short file is not taken for a header
    // filled up with zeros.
    idx->hdr_ = parseNtxHeader(std::span<const std::uint8_t>(buf, std::min<std::uint64_t>(size, kNtxPage)), size);
  } catch (const FormatError& e) {
    raiseTableError(gen::Open, tableErr::SubCorrupt, "DBFNTX", std::string("Corrupt index: ") + e.what(), "ORDLISTADD",
                    path);
  }
  idx->fileEnd_ = (size + kNtxPage - 1) / kNtxPage * kNtxPage;
  try {
    // Reading the root now reports a damaged one as an open error instead of a read error at first
    // use.
    idx->page(idx->hdr_.root);
  } catch (const Error& e) {
    raiseTableError(gen::Open, tableErr::SubCorrupt, "DBFNTX", e.description, "ORDLISTADD", path);
  }
  idx->keyBlock_ = area.compile(idx->hdr_.keyText);
  if (!idx->hdr_.forText.empty()) idx->forBlock_ = area.compile(idx->hdr_.forText);
  // The key's type is taken from its value on the current record and decides how keyBytes() lays
  // out search keys.
  Value k = idx->evalKey();
  idx->keyType_ = k.typeLetter();
  if (idx->keyType_ != 'C' && idx->keyType_ != 'N' && idx->keyType_ != 'D' && idx->keyType_ != 'L')
    raiseTableError(gen::Open, tableErr::SubKeyType, "DBFNTX", "Key expression of an unsupported type", "ORDLISTADD",
                    path);
  return idx;
}

std::unique_ptr<NtxIndex> NtxIndex::create(DbfArea& area, const std::string& path, const OrderCreateInfo& info,
                                           const OrderCondition* cond) {
  std::unique_ptr<NtxIndex> idx(new NtxIndex(area));
  idx->keyBlock_ = info.keyBlock.isNil() ? area.compile(info.keyText) : info.keyBlock;
  if (cond && !cond->forBlock.isNil())
    idx->forBlock_ = cond->forBlock;
  else if (cond && !cond->forText.empty())
    idx->forBlock_ = area.compile(cond->forText);
  // The key's type and size come from its value on the current record (the
  // blank record of an empty table gives the same).
  Value k = idx->evalKey();
  NtxHeader& h = idx->hdr_;
  idx->keyType_ = k.typeLetter();
  switch (idx->keyType_) {
    case 'C':
      // The cap keeps a long text from wrapping in 16 bits: 65537 would become 1 and pass the
      // range check below.
      h.keySize = static_cast<std::uint16_t>(std::min<std::size_t>(k.asText().size(), 0xFFFF));
      break;
    case 'N': {
      const Number& n = k.asNumberFull();
      int dec = n.decimals > 0 ? n.decimals : 0;
      // A number without a width gets 10 places, or with decimals 10 and the point besides: two
      // decimals give 13.
      int width = n.width > 0 ? n.width : (dec > 0 ? 11 + dec : 10);
      h.keySize = static_cast<std::uint16_t>(width);
      h.keyDecimals = static_cast<std::uint16_t>(dec);
      break;
    }
    case 'D':
      h.keySize = 8;
      break;
    case 'L':
      h.keySize = 1;
      break;
    default:
      raiseTableError(gen::DataType, tableErr::SubKeyType, "DBFNTX", "Key expression of an unsupported type",
                      "ORDCREATE", path);
  }
  if (h.keySize == 0 || h.keySize > kMaxNtxKey)
    raiseTableError(gen::DataWidth, tableErr::SubKeyType, "DBFNTX",
                    "Key size " + std::to_string(h.keySize) + " out of range", "ORDCREATE", path);
  h.maxKeys = ntxKeysPerPage(h.keySize);
  h.keyText = info.keyText.substr(0, 255);
  h.forText = cond ? cond->forText.substr(0, 255) : std::string();
  h.descending = cond && cond->descending;
  h.unique = info.unique;
  h.tagName = upper(info.tagName).substr(0, 11);
  if (!idx->file_.create(path)) {
    const int os = errno;
    raiseTableError(gen::Create, tableErr::SubCreate, "DBFNTX", "Create error: " + idx->file_.failureText(os),
                    "ORDCREATE", path, os);
  }
  // The new file has no header yet, and in shared mode checkShared() would raise an error on it.
  // rebuild() writes the header and pages before sharing is turned on.
  idx->shared_ = false;  // nobody else has the new file open yet
  idx->rebuild();
  idx->shared_ = area.isShared();
  return idx;
}

}  // namespace vorel::platform::dbf
