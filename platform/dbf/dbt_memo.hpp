#pragma once
// The DBT memo file. The dBase III / Clipper layout, the one this driver
// makes: 512-byte blocks, block 0 the header with the next free block
// number; a memo starts at its block and ends at the first 0x1A. The dBase IV
// layout (tables of version 0x8B) has the block length in its header and
// starts each memo with a head FF FF 08 00 and the length of head and text,
// which is all that says where its text ends: its filler is no end mark.
// Memos are only ever appended: a rewritten memo gets new blocks and the old
// ones stay unused until the table is packed.

#include <cstdint>
#include <string>

#include "platform/dbf/table_file.hpp"

namespace vorel::platform::dbf {

inline constexpr std::uint32_t kMemoBlock = 512;

enum class MemoLayout { DbaseIII, DbaseIV };

class DbtMemo {
 public:
  // Opens an existing memo file; raises the open error naming it, or the
  // corruption error when its header cannot be of the layout. An exclusive
  // open takes no lock around its appends.
  void open(const std::string& path, bool readOnly, bool shared = true, MemoLayout layout = MemoLayout::DbaseIII);
  void create(const std::string& path);
  // Writes the appends still waiting (see flush), then closes.
  void close();
  bool isOpen() const { return file_.isOpen(); }
  const std::string& path() const { return file_.path(); }
  TableFile& file() { return file_; }

  MemoLayout layout() const { return layout_; }
  std::uint32_t blockLength() const { return blockLength_; }
  // Whether a memo ends at its first 0x1A, so that a text holding one
  // cannot be written.
  bool endsAtMark() const { return layout_ == MemoLayout::DbaseIII; }

  // The memo at block; raises the corruption error naming the file when the
  // block lies past the end of the file (or, in the dBase IV layout, holds
  // no memo head or a length past the end).
  std::string read(std::uint32_t block) const;
  // The same into out (replacing its contents, keeping its storage).
  void read(std::uint32_t block, std::string& out) const;
  // Appends text and answers its first block (0 for an empty text, which
  // takes no block).
  std::uint32_t write(std::string_view text);
  // Empties the file (zap), keeping its layout.
  void reset();
  // Puts the appends of an exclusive open on the file, with the header's
  // next free block; the table calls it before it writes the records that
  // point at them.
  void flush();

 private:
  std::uint32_t nextFree();
  // The bytes of a memo of text as the layout lays them out, up to its last
  // block's end, appended to out.
  void layOut(std::string_view text, std::string& out) const;
  std::uint32_t blocksFor(std::size_t textSize) const;
  // n bytes at pos through the read-ahead; short only at the end of the file.
  void readSpan(std::uint64_t pos, std::size_t n, std::string& out) const;
  void readHeaded(std::uint32_t block, std::uint64_t start, std::string& out) const;
  [[noreturn]] void corrupt(const std::string& what) const;
  TableFile file_;
  MemoLayout layout_ = MemoLayout::DbaseIII;
  std::uint32_t blockLength_ = kMemoBlock;
  bool shared_ = true;
  std::uint32_t next_ = 0;  // next free block while no one else can append (0: read it)
  mutable std::uint64_t size_ = 0;
  // Read-ahead of the memo blocks: memos are written in record order and
  // never rewritten in place, so bytes once read stay valid until a zap.
  mutable std::string cache_;
  mutable std::uint64_t cacheStart_ = 0;  // known file size; looked up again before a block counts as missing
  // The appends of an exclusive open, from block pendingBlock_ on, not yet
  // on the file: one write for many memos, where each would cost two (its
  // blocks and the header). No one else can read the file meanwhile; reads
  // of these blocks are served from here.
  std::string pending_;
  std::uint32_t pendingBlock_ = 0;
};

}  // namespace vorel::platform::dbf
