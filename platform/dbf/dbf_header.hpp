#pragma once
// The DBF file header and field descriptors (dBase III layout as Clipper
// programs write it), parsed and checked against the file size so that a
// damaged file is refused at open instead of being read out of bounds.
//
// Field types stored: C (length above 255 kept in the decimals byte), N, D,
// L, M (10-byte DBT block number) and T. A "T" field has no dBase III form;
// this driver stores it as 8 binary bytes, the day number (Julian day) and
// the milliseconds since midnight, each an unsigned 32-bit little-endian
// integer (all zero bytes: empty), the layout that other DBF readers know for
// a timestamp field. A "T" of length 4 (a time of day from SQL) keeps only the
// milliseconds. Clipper programs cannot read such a field; the ERP's own
// tables have none.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/table/table_types.hpp"

namespace vorel::platform::dbf {

// What a bad file gets: the text says what is wrong; the caller turns it into
// the engine's open error with the file name.
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A file of a format this driver does not read (its version byte says
// which): refused by name rather than read as dBase III, which would give
// wrong values (another memo file layout, other field types, a longer
// header).
struct UnreadableFormat : FormatError {
  UnreadableFormat(std::uint8_t version, std::string name);
  std::uint8_t version;
  std::string name;
};

// The formats met in the wild by their version byte, with the name the
// messages give them.
struct DbfFormat {
  std::uint8_t version;
  const char* name;
  bool readable;
};
// The format of a version byte; nullptr for a byte no known writer uses.
const DbfFormat* dbfFormatOf(std::uint8_t version);

inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr std::size_t kMaxFields = 2046;  // (65535 - 33) / 32
inline constexpr std::uint8_t kVersionPlain = 0x03;
inline constexpr std::uint8_t kVersionMemo = 0x83;
inline constexpr std::uint8_t kVersionDbase4Memo = 0x8B;  // read; never made

struct DbfHeader {
  std::uint8_t version = kVersionPlain;
  int year = 0;  // four digits
  int month = 0;
  int day = 0;
  std::uint32_t recordCount = 0;
  std::uint16_t headerLength = 0;
  std::uint16_t recordLength = 0;
  std::vector<FieldInfo> fields;  // offset = position in the record (after the deleted mark)
  bool hasMemo() const;
  // The memo file of a dBase IV table has the dBase IV layout.
  bool dbase4Memo() const { return version == kVersionDbase4Memo; }
};

// Parses the header bytes (at least the first headerLength bytes of the file,
// or all of them when the file is shorter) of a file of fileSize bytes.
// Raises UnreadableFormat for a known format this driver does not read,
// FormatError for anything else that is wrong.
//
// What other writers do that is read as they meant it: a C field's byte 17
// is the high byte of its length unless the header's record length agrees
// with the fields only when it is not (it then is a decimals count, which a
// text has none of); the descriptors may end with 0x00 where 0x0D belongs
// when no other descriptor fits there and the fields make the whole record.
// A field name of ASCII bytes is read in upper case, any other as its bytes
// stand (see fieldNameCase).
DbfHeader parseDbfHeader(std::span<const std::uint8_t> bytes, std::uint64_t fileSize);

// Checks a field list for create (types, lengths, name length) and computes
// the offsets, header length and record length. Raises FormatError.
DbfHeader layoutDbfHeader(std::vector<FieldInfo> fields);

// The bytes of the header with its descriptors and the 0x0D terminator.
std::vector<std::uint8_t> buildDbfHeader(const DbfHeader& header);
// Just the 32-byte file header (record count, date): what an append rewrites.
void encodeFileHeader(const DbfHeader& header, std::uint8_t out[kHeaderSize]);

}  // namespace vorel::platform::dbf
