#pragma once
// One NTX index file attached to a DBF work area: a B-tree of (key, record
// number) entries in key order, then record order. Pages are read on demand
// into a cache; in a shared open the cache is dropped whenever the header's
// update counter shows that another station changed the file, and every
// change is made under the index's write lock and written through.
//
// The cursor remembers its path from the root, so skipping in index order is
// a step to the neighbouring entry; it is rebuilt by a search whenever the
// tree changed under it.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/dbf/ntx_page.hpp"
#include "platform/dbf/table_file.hpp"
#include "platform/table/table_types.hpp"
#include "platform/value/value.hpp"

namespace vorel::platform::dbf {

class DbfArea;

class NtxIndex {
 public:
  // Builds a new index file over every record of the area (those that pass
  // the condition's FOR, when one is given).
  static std::unique_ptr<NtxIndex> create(DbfArea& area, const std::string& path, const OrderCreateInfo& info,
                                          const OrderCondition* cond);
  // Opens an existing index file; raises the open error naming it.
  static std::unique_ptr<NtxIndex> open(DbfArea& area, const std::string& path, bool shared, bool readOnly);
  ~NtxIndex();

  const std::string& path() const { return file_.path(); }
  const NtxHeader& header() const { return hdr_; }
  std::string tagName() const;
  char keyType() const { return keyType_; }
  const std::string& keyText() const { return hdr_.keyText; }
  const std::string& forText() const { return hdr_.forText; }
  bool descending() const { return hdr_.descending; }
  bool unique() const { return hdr_.unique; }

  // Key of the area's current record, and whether it passes the FOR.
  std::string currentKey();
  bool currentPassesFor();
  Value evalKey();
  // Key bytes for a seek or scope value (shorter than the key for a partial
  // text key). Raises the data type error for a value of another type.
  std::string seekKey(const Value& v) const;

  // Cursor moves; each answers the record number at the new position or 0
  // when it ran off the end.
  std::uint32_t first();
  std::uint32_t last();
  std::uint32_t next();
  std::uint32_t prev();
  // First entry whose key begins with (or, soft, follows) key; with last, the
  // last entry that begins with it. exact tells whether it matched.
  std::uint32_t seek(const std::string& key, bool last, bool& exact);
  // Puts the cursor on the first entry after (key, recNo); answers its record.
  std::uint32_t seekAfter(const std::string& key, std::uint32_t recNo);
  std::uint32_t cursorRec() const { return curRec_; }
  // Puts the cursor on the entry (key, recNo); false when it is not there.
  bool position(const std::string& key, std::uint32_t recNo);
  bool positioned() const { return !stack_.empty(); }
  const std::string& cursorKey() const;
  // Compares a key with a prefix in the order of the tree (descending flips).
  int comparePrefix(const std::string& key, const std::string& prefix) const;

  void insert(const std::string& key, std::uint32_t recNo);
  void remove(const std::string& key, std::uint32_t recNo);
  // Every entry rebuilt from the records (pack, zap, reindex).
  void rebuild();
  void flush();
  std::uint64_t keyCount();

  // Scope: prefixes that bound the keys the area shows (empty = none).
  Value scopeTop, scopeBottom;
  std::string scopeTopKey, scopeBottomKey;
  bool inScope(const std::string& key) const;

 private:
  NtxIndex(DbfArea& area) : area_(area) {}
  struct Level {
    std::uint32_t page;
    int index;
  };
  // Stack frames are (page, index): the top frame's index is the current
  // entry, the others' the child the path went down.
  const NtxPage& page(std::uint32_t offset);
  NtxPage& pageForWrite(std::uint32_t offset);
  std::uint32_t newPage();
  void freePage(std::uint32_t offset);
  template <typename Before>
  void descendLowerBound(Before before);
  std::uint32_t settle();          // moves a past-the-end leaf position up; answers the record
  std::uint32_t settleBackward();  // the same for a position before a page's first entry
  std::uint32_t entryRec() const;
  void descendLeftmost(std::uint32_t pageOffset);
  void descendRightmost(std::uint32_t pageOffset);
  int compareEntry(const std::string& k1, std::uint32_t r1, const std::string& k2, std::uint32_t r2) const;
  void fixUnderflow(std::size_t depth);
  void splitUp(std::size_t depth);
  void checkShared();
  void beginWrite();
  void endWrite();
  void writeHeader();
  void resetTree();
  std::string keyBytes(const Value& v, bool full) const;
  [[noreturn]] void corrupt(const std::string& what) const;

  DbfArea& area_;
  TableFile file_;
  NtxHeader hdr_;
  bool shared_ = false;
  bool readOnly_ = false;
  char keyType_ = 'C';
  Value keyBlock_;
  Value forBlock_;
  std::unordered_map<std::uint32_t, NtxPage> pages_;
  std::unordered_set<std::uint32_t> dirty_;
  bool headerDirty_ = false;
  std::uint64_t fileEnd_ = 0;  // where a new page goes when the free list is empty
  std::vector<Level> stack_;
  std::uint64_t treeStamp_ = 0;    // bumped on every change of the tree
  std::uint64_t cursorStamp_ = 0;  // treeStamp_ when the stack was built
  std::string curKey_;
  std::uint32_t curRec_ = 0;
  int writeDepth_ = 0;
};

}  // namespace vorel::platform::dbf
