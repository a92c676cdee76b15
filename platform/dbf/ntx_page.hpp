#pragma once
// NTX index file pages: the 1024-byte header page and the B-tree key pages,
// parsed with every offset checked so that a damaged index is refused
// instead of being followed out of the file.
//
// Header page: signature (6), update counter, root page offset, free list,
// item size, key size, key decimals, keys per page, half of it, key
// expression (256 bytes, NUL-terminated), unique flag at 278, descending
// flag at 280, FOR condition at 282 (256 bytes), tag name at 538.
// Key page: key count N; (keys per page + 1) 2-byte item offsets; items of
// child page offset (4), record number (4), key bytes. Item N carries only
// the rightmost child.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/dbf/dbf_header.hpp"

namespace vorel::platform::dbf {

inline constexpr std::uint32_t kNtxPage = 1024;
inline constexpr std::uint16_t kNtxSignature = 0x0006;
inline constexpr std::uint32_t kMaxNtxKey = 256;

struct NtxHeader {
  std::uint16_t signature = kNtxSignature;
  std::uint16_t version = 0;  // update counter other stations watch
  std::uint32_t root = 0;
  std::uint32_t freeList = 0;
  std::uint16_t keySize = 0;
  std::uint16_t keyDecimals = 0;
  std::uint16_t maxKeys = 0;
  std::string keyText;
  std::string forText;
  std::string tagName;
  bool unique = false;
  bool descending = false;
};

// Keys per page for a key size, as the common writers compute it.
std::uint16_t ntxKeysPerPage(std::uint32_t keySize);

// Parses the header page of a file of fileSize bytes; FormatError when it
// does not describe a usable index.
NtxHeader parseNtxHeader(std::span<const std::uint8_t> page, std::uint64_t fileSize);
void buildNtxHeader(const NtxHeader& h, std::uint8_t out[kNtxPage]);

struct NtxItem {
  std::uint32_t child = 0;
  std::uint32_t recNo = 0;
  std::string key;
};

struct NtxPage {
  std::vector<NtxItem> items;    // the keys in order
  std::uint32_t rightChild = 0;  // child of slot N
  bool leaf() const { return rightChild == 0 && (items.empty() || items.front().child == 0); }
};

// Parses a key page; child offsets must be page-aligned, inside the file and
// not the header page. FormatError otherwise.
NtxPage parseNtxPage(std::span<const std::uint8_t> page, const NtxHeader& h, std::uint64_t fileSize);
void buildNtxPage(const NtxPage& p, const NtxHeader& h, std::uint8_t out[kNtxPage]);

}  // namespace vorel::platform::dbf
