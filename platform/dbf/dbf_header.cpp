#include "platform/dbf/dbf_header.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/value/text.hpp"

namespace vorel::platform::dbf {

namespace {

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Checks one field's type and size; the same rules for files read and made.
void checkField(const FieldInfo& f) {
  auto bad = [&](const std::string& why) { throw FormatError("field " + f.name + ": " + why); };
  switch (f.type) {
    case 'C':
      if (f.length < 1 || f.length > 0xFFFF) bad("character length out of range");
      break;
    case 'N':
    case 'F':
      if (f.length < 1 || f.length > 255) bad("numeric length out of range");
      if (f.decimals > 0 && f.decimals + 2u > f.length) bad("decimals do not fit the length");
      break;
    case 'D':
      if (f.length != 8) bad("date length is not 8");
      break;
    case 'L':
      if (f.length != 1) bad("logical length is not 1");
      break;
    case 'M':
      if (f.length != 10) bad("memo length is not 10");
      break;
    case 'T':
      if (f.length != 8 && f.length != 4) bad("timestamp length is not 8 or 4");
      break;
    default:
      bad(std::string("unknown field type '") + (std::isprint(static_cast<unsigned char>(f.type)) ? f.type : '?') +
          "'");
  }
}

// The version bytes of the formats met in the wild. Only the dBase III
// layout (with its DBT memos, or dBase IV's) is read: the others differ in
// the header (dBase 7's 48-byte descriptors and its language driver name,
// Visual FoxPro's back-link), in
// their field types or in their memo files (FoxPro's FPT, SIX's SMT).
constexpr DbfFormat kFormats[] = {
    {0x02, "FoxBASE", false},
    {0x03, "dBase III sem memo", true},
    {0x04, "dBase 7 sem memo", false},
    {0x05, "dBase V sem memo", false},
    {0x07, "Visual Objects sem memo", false},
    {0x30, "Visual FoxPro", false},
    {0x31, "Visual FoxPro com autoincremento", false},
    {0x32, "Visual FoxPro com Varchar/Varbinary", false},
    {0x43, "dBase IV SQL sem memo", false},
    {0x63, "dBase IV SQL de sistema sem memo", false},
    {0x7B, "dBase IV com memo", false},
    {0x83, "dBase III com memo", true},
    {0x87, "Visual Objects com memo", false},
    {0x8B, "dBase IV com memo", true},
    {0x8C, "dBase 7 com memo", false},
    {0x8E, "dBase IV com tabela SQL", false},
    {0xB3, "Flagship", false},
    {0xCB, "dBase IV SQL com memo", false},
    {0xE5, "SIX com memo SMT", false},
    {0xF5, "FoxPro", false},
    {0xFB, "FoxBASE", false},
};

}  // namespace

UnreadableFormat::UnreadableFormat(std::uint8_t v, std::string n)
    : FormatError("format " + n + " not read"), version(v), name(std::move(n)) {}

const DbfFormat* dbfFormatOf(std::uint8_t version) {
  for (const DbfFormat& f : kFormats)
    if (f.version == version) return &f;
  return nullptr;
}

bool DbfHeader::hasMemo() const {
  for (const auto& f : fields)
    if (f.type == 'M') return true;
  return false;
}

DbfHeader parseDbfHeader(std::span<const std::uint8_t> b, std::uint64_t fileSize) {
  if (b.size() < kHeaderSize || fileSize < kHeaderSize) throw FormatError("file shorter than the DBF header");
  DbfHeader h;
  h.version = b[0];
  const DbfFormat* format = dbfFormatOf(h.version);
  if (!format) throw FormatError("not a DBF file (version byte " + std::to_string(h.version) + ")");
  if (!format->readable) throw UnreadableFormat(h.version, format->name);
  h.year = 1900 + b[1];
  h.month = b[2];
  h.day = b[3];
  h.recordCount = le32(&b[4]);
  h.headerLength = le16(&b[8]);
  h.recordLength = le16(&b[10]);
  if (h.headerLength < kHeaderSize + 1) throw FormatError("header length too small");
  if (h.headerLength > fileSize) throw FormatError("header length beyond the end of the file");
  if (b.size() < h.headerLength) throw FormatError("header truncated");

  // The descriptors first, then the lengths of the C fields: which reading
  // of their byte 17 is meant shows only in the sum of all fields.
  struct Descriptor {
    FieldInfo field;
    std::uint8_t low = 0, high = 0;  // bytes 16 and 17
  };
  std::vector<Descriptor> read;
  // The record lengths under the two readings of a C field's byte 17: as
  // the high byte of its length (Clipper's long texts) or as a decimals
  // count that means nothing (some spreadsheet programs set one).
  std::uint32_t wide = 1, narrow = 1;
  bool narrowFits = true;  // no C field would be empty in the one-byte reading
  const auto lengthsAgree = [&] { return wide == h.recordLength || narrow == h.recordLength; };
  std::size_t pos = kHeaderSize;
  for (;;) {
    if (pos >= h.headerLength) break;  // no terminator: the header length decides
    if (b[pos] == 0x0D) break;
    if (pos + kDescriptorSize > h.headerLength) {
      // No room for another descriptor: this byte is where the terminator
      // belongs. Some writers put 0x00 there; another byte is named when
      // the fields read so far make the whole record.
      if (b[pos] == 0x00 && lengthsAgree()) break;
      if (!lengthsAgree()) throw FormatError("field descriptors do not fit the header");
      throw FormatError("field descriptors end with the byte 0x" +
                        strToHex(std::string_view(reinterpret_cast<const char*>(&b[pos]), 1)) + " instead of 0x0D");
    }
    if (read.size() >= kMaxFields) throw FormatError("too many fields");
    const std::uint8_t* d = &b[pos];
    Descriptor r;
    FieldInfo& f = r.field;
    std::size_t n = 0;
    while (n < 11 && d[n] != 0) ++n;
    f.name.assign(reinterpret_cast<const char*>(d), n);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    f.name = fieldNameCase(f.name);
    if (f.name.empty()) throw FormatError("field " + std::to_string(read.size() + 1) + " has no name");
    f.type = static_cast<char>(std::toupper(d[11]));
    r.low = d[16];
    r.high = d[17];
    if (f.type == 'C') {
      wide += r.low + 256u * r.high;
      narrow += r.low;
      narrowFits = narrowFits && r.low > 0;
    } else {
      wide += r.low;
      narrow += r.low;
    }
    read.push_back(std::move(r));
    pos += kDescriptorSize;
  }
  if (read.empty()) throw FormatError("no fields");
  const bool oneByte = narrowFits && narrow == h.recordLength && wide != h.recordLength;

  std::uint32_t offset = 1;
  for (Descriptor& r : read) {
    FieldInfo& f = r.field;
    if (f.type == 'C') {
      f.length = oneByte ? r.low : r.low + 256u * r.high;
      f.decimals = 0;
    } else {
      f.length = r.low;
      f.decimals = r.high;
    }
    checkField(f);
    f.offset = offset;
    offset += f.length;
    h.fields.push_back(std::move(f));
  }
  if (offset != h.recordLength) throw FormatError("record length does not match the fields");
  const std::uint64_t need = h.headerLength + static_cast<std::uint64_t>(h.recordCount) * h.recordLength;
  if (need > fileSize) throw FormatError("record count beyond the end of the file");
  return h;
}

DbfHeader layoutDbfHeader(std::vector<FieldInfo> fields) {
  if (fields.empty()) throw FormatError("no fields");
  if (fields.size() > kMaxFields) throw FormatError("too many fields");
  DbfHeader h;
  std::uint32_t offset = 1;
  std::vector<std::string> folded;
  for (auto& f : fields) {
    if (f.name.empty() || f.name.size() > 10)
      throw FormatError("field name '" + f.name + "' is empty or longer than 10");
    // Readers find fields by name without regard to case: two names that
    // differ only in case would make one of them unreachable.
    std::string key = fieldNameCase(f.name);
    if (std::find(folded.begin(), folded.end(), key) != folded.end())
      throw FormatError("field name '" + f.name + "' appears twice");
    folded.push_back(std::move(key));
    if (f.type == 'C' || f.type == 'D' || f.type == 'L' || f.type == 'M' || f.type == 'T') f.decimals = 0;
    checkField(f);
    f.offset = offset;
    offset += f.length;
    if (offset > 0xFFFF) throw FormatError("record longer than 65535 bytes");
  }
  h.fields = std::move(fields);
  h.recordLength = static_cast<std::uint16_t>(offset);
  h.headerLength = static_cast<std::uint16_t>(kHeaderSize + kDescriptorSize * h.fields.size() + 1);
  h.version = h.hasMemo() ? kVersionMemo : kVersionPlain;
  return h;
}

void encodeFileHeader(const DbfHeader& h, std::uint8_t out[kHeaderSize]) {
  std::memset(out, 0, kHeaderSize);
  out[0] = h.version;
  out[1] = static_cast<std::uint8_t>(h.year >= 1900 ? h.year - 1900 : h.year);
  out[2] = static_cast<std::uint8_t>(h.month);
  out[3] = static_cast<std::uint8_t>(h.day);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(h.recordCount >> (8 * i));
  out[8] = static_cast<std::uint8_t>(h.headerLength);
  out[9] = static_cast<std::uint8_t>(h.headerLength >> 8);
  out[10] = static_cast<std::uint8_t>(h.recordLength);
  out[11] = static_cast<std::uint8_t>(h.recordLength >> 8);
}

std::vector<std::uint8_t> buildDbfHeader(const DbfHeader& h) {
  std::vector<std::uint8_t> out(
      std::max<std::size_t>(h.headerLength, kHeaderSize + kDescriptorSize * h.fields.size() + 1), 0);
  encodeFileHeader(h, out.data());
  std::size_t pos = kHeaderSize;
  for (const auto& f : h.fields) {
    std::uint8_t* d = &out[pos];
    std::memcpy(d, f.name.data(), std::min<std::size_t>(f.name.size(), 10));
    d[11] = static_cast<std::uint8_t>(f.type);
    if (f.type == 'C') {
      d[16] = static_cast<std::uint8_t>(f.length & 0xFF);
      d[17] = static_cast<std::uint8_t>(f.length >> 8);
    } else {
      d[16] = static_cast<std::uint8_t>(f.length);
      d[17] = static_cast<std::uint8_t>(f.decimals);
    }
    pos += kDescriptorSize;
  }
  out[pos] = 0x0D;
  return out;
}

}  // namespace vorel::platform::dbf
