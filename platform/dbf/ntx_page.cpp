/*
 * Converts the header page and the B-tree pages of an NTX index between raw 1024-byte blocks and
 * NtxHeader and NtxPage values. The header has to be parsed first, because its key size and keys
 * per page, checked there to fit one page, set the layout that the key page functions rely on.
 * Parsing throws FormatError at the first inconsistency, while building checks nothing and expects
 * values within those limits. Numbers are little-endian, and no state is kept between calls.
 */
#include "platform/dbf/ntx_page.hpp"

#include <cstring>

namespace vorel::platform::dbf {

namespace {

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
  // The top byte is widened to unsigned first; as an int, a value of 0x80 or more would be shifted
  // into the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string cString(const std::uint8_t* p, std::size_t max) {
  std::size_t n = 0;
  while (n < max && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Cuts the text to max - 1 bytes and writes no NUL itself, so the caller must have zeroed the page
// first.
void putString(std::uint8_t* p, const std::string& s, std::size_t max) {
  std::memcpy(p, s.data(), std::min(s.size(), max - 1));
}

bool pageOffsetOk(std::uint32_t off, std::uint64_t fileSize) {
  // The sum is taken in 64 bits so an offset near 4 GB cannot wrap past the size test. In a
  // 3072-byte file only 1024 and 2048 pass.
  return off >= kNtxPage && off % kNtxPage == 0 && static_cast<std::uint64_t>(off) + kNtxPage <= fileSize;
}

}  // namespace

std::uint16_t ntxKeysPerPage(std::uint32_t keySize) {
  // Each key costs its bytes plus 8 for child and record number and 2 for its offset; one slot is
  // held back for the rightmost child. Key size 8 gives 1022 / 18 = 56, less 1 is 55, evened down
  // to 54.
  int m = static_cast<int>((kNtxPage - 2) / (keySize + 10)) - 1;
  if (m % 2 == 1 && m > 2) --m;
  return static_cast<std::uint16_t>(m < 0 ? 0 : m);
}

NtxHeader parseNtxHeader(std::span<const std::uint8_t> b, std::uint64_t fileSize) {
  if (b.size() < kNtxPage || fileSize < kNtxPage) throw FormatError("index shorter than its header page");
  NtxHeader h;
  h.signature = le16(&b[0]);
  // Bit 0 is masked out because buildNtxHeader sets it when there is a FOR condition.
  if ((h.signature & ~1u) != 0x0006 && (h.signature & ~1u) != 0x0002) throw FormatError("not an NTX index (signature)");
  h.version = le16(&b[2]);
  h.root = le32(&b[4]);
  h.freeList = le32(&b[8]);
  const std::uint16_t itemSize = le16(&b[12]);
  h.keySize = le16(&b[14]);
  h.keyDecimals = le16(&b[16]);
  h.maxKeys = le16(&b[18]);
  if (h.keySize == 0 || h.keySize > kMaxNtxKey) throw FormatError("key size out of range");
  if (itemSize != h.keySize + 8) throw FormatError("item size does not match the key size");
  // Guarantees that the offset table and maxKeys + 1 full slots fit the page, which keeps the
  // table reads in parseNtxPage in bounds.
  if (h.maxKeys < 2 || 2u + (h.maxKeys + 1u) * (h.keySize + 10u) > kNtxPage)
    throw FormatError("keys per page out of range");
  if (!pageOffsetOk(h.root, fileSize)) throw FormatError("root page out of range");
  if (h.freeList != 0 && !pageOffsetOk(h.freeList, fileSize)) throw FormatError("free page out of range");
  h.keyText = cString(&b[22], 256);
  h.unique = b[278] != 0;
  h.descending = b[280] != 0;
  h.forText = cString(&b[282], 256);
  h.tagName = cString(&b[538], 12);
  if (h.keyText.empty()) throw FormatError("no key expression");
  return h;
}

void buildNtxHeader(const NtxHeader& h, std::uint8_t out[kNtxPage]) {
  std::memset(out, 0, kNtxPage);
  put16(&out[0], static_cast<std::uint16_t>(h.signature | (h.forText.empty() ? 0 : 1)));
  put16(&out[2], h.version);
  put32(&out[4], h.root);
  put32(&out[8], h.freeList);
  put16(&out[12], static_cast<std::uint16_t>(h.keySize + 8));
  put16(&out[14], h.keySize);
  put16(&out[16], h.keyDecimals);
  put16(&out[18], h.maxKeys);
  put16(&out[20], static_cast<std::uint16_t>(h.maxKeys / 2));
  putString(&out[22], h.keyText, 256);
  out[278] = h.unique ? 1 : 0;
  out[280] = h.descending ? 1 : 0;
  putString(&out[282], h.forText, 256);
  putString(&out[538], h.tagName, 12);
}

NtxPage parseNtxPage(std::span<const std::uint8_t> b, const NtxHeader& h, std::uint64_t fileSize) {
  if (b.size() < kNtxPage) throw FormatError("key page truncated");
  NtxPage p;
  const std::uint16_t n = le16(&b[0]);
  if (n > h.maxKeys) throw FormatError("key count beyond the page");
  const std::uint32_t itemSize = h.keySize + 8u;
  p.items.resize(n);
  // Runs once past the last key, since slot n holds the rightmost child and needs only 4 bytes.
  for (std::uint16_t i = 0; i <= n; ++i) {
    const std::uint16_t off = le16(&b[2 + 2 * i]);
    if (off < 2 || off + (i == n ? 4u : itemSize) > kNtxPage) throw FormatError("item offset out of the page");
    const std::uint32_t child = le32(&b[off]);
    if (child != 0 && !pageOffsetOk(child, fileSize)) throw FormatError("child page out of range");
    if (i == n) {
      p.rightChild = child;
      break;
    }
    NtxItem& it = p.items[i];
    it.child = child;
    it.recNo = le32(&b[off + 4]);
    it.key.assign(reinterpret_cast<const char*>(&b[off + 8]), h.keySize);
  }
  // A page is either a leaf (no children at all) or an inner page with a
  // child on every slot; a mix cannot be walked.
  bool anyChild = p.rightChild != 0, allChildren = p.rightChild != 0;
  for (const auto& it : p.items) {
    anyChild = anyChild || it.child != 0;
    allChildren = allChildren && it.child != 0;
  }
  if (anyChild && !allChildren) throw FormatError("page mixes leaf and inner slots");
  return p;
}

void buildNtxPage(const NtxPage& p, const NtxHeader& h, std::uint8_t out[kNtxPage]) {
  std::memset(out, 0, kNtxPage);
  const std::uint32_t itemSize = h.keySize + 8u;
  const std::uint32_t base = 2 + 2 * (h.maxKeys + 1u);
  put16(&out[0], static_cast<std::uint16_t>(p.items.size()));
  // Offsets are written for unused slots too. With key size 10 and 50 keys per page, base is 104
  // and slots follow every 18 bytes.
  for (std::uint32_t i = 0; i <= h.maxKeys; ++i)
    put16(&out[2 + 2 * i], static_cast<std::uint16_t>(base + i * itemSize));
  for (std::size_t i = 0; i < p.items.size(); ++i) {
    std::uint8_t* it = &out[base + i * itemSize];
    put32(it, p.items[i].child);
    put32(it + 4, p.items[i].recNo);
    // A shorter key stays zero-padded from the memset, and a longer one is cut to the key size.
    std::memcpy(it + 8, p.items[i].key.data(), std::min<std::size_t>(p.items[i].key.size(), h.keySize));
  }
  // Lands directly after the last item, where offset entry N points; p must hold at most maxKeys
  // items for this to stay inside the page.
  put32(&out[base + p.items.size() * itemSize], p.rightChild);
}

}  // namespace vorel::platform::dbf
