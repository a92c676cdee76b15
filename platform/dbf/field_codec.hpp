#pragma once
// Field bytes <-> values for the DBF record layout. Decoding never reads
// outside the field's bytes; encoding raises the data type or width error
// when a value does not fit.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/table_types.hpp"
#include "platform/value/value.hpp"

namespace vorel::platform::dbf {

// YYYYMMDD (blanks or zeros: empty) -> Date; garbage gives the empty date.
Date decodeDate(const char* p);
void encodeDate(Date d, char* out8);

// Numeric text -> Number carrying the field's width and decimals; blanks: 0.
// A text of more than 15 significant digits keeps them (decimal_digits.hpp).
// Writing a number is the value layer's numberFieldText (number_field.hpp).
Number decodeNumber(const char* p, std::size_t len, int width, int decimals);

// Whether a number field's bytes are a clean number text, one that reads as
// itself: blanks (the empty number), or blanks, an optional "-", digits with
// at most one point and no more decimals than the field keeps, and blanks.
// Anything else ("12,50", "1.2.3", "+5", NUL bytes) reads as some other
// number, which a copy must name.
bool numberBytesClean(const char* p, std::size_t len, int decimals);
// The same for a date field's eight bytes: blanks or zeros (the empty date)
// or a day of the calendar.
bool dateBytesClean(const char* p);

Value decodeField(const FieldInfo& f, const char* record);  // not for M
// As above into an existing value: a text value keeps its storage, so a
// caller that reads each field into the same slot row after row (a copy to
// another table) allocates nothing once the slots have grown.
void decodeField(const FieldInfo& f, const char* record, Value& into);
// How every field of one table is decoded, worked out once when the table is
// opened. The fields are kept grouped by kind, so that decoding a whole
// record runs one short loop per kind instead of a switch per field, and
// each field's offset, width and decimals are at hand without a look-up.
class RecordDecoder {
 public:
  RecordDecoder() = default;
  explicit RecordDecoder(const std::vector<FieldInfo>& fields);

  // Every field but the memos into row[0 .. fieldCount - 1].
  void decodeAll(const char* record, Value* row) const;
  // The 0-based indexes of the memo fields, which the caller reads itself.
  const std::vector<std::uint32_t>& memoFields() const { return memos_; }

 private:
  enum class Kind : std::uint8_t { Text, Number, Date, Logical, Other, Memo };
  struct Slot {
    std::uint32_t index;
    std::uint32_t offset;
    std::uint32_t length;
    std::int16_t decimals;
  };
  std::vector<Slot> texts_, numbers_, dates_, logicals_;
  std::vector<FieldInfo> others_;  // decoded through decodeField
  std::vector<std::uint32_t> otherIndex_;
  std::vector<std::uint32_t> memos_;
};

// Stores v into the field's bytes (not for M). Raises the data type error
// (33) for a value of the wrong kind and the width error (34) for a number
// too wide for the field.
void encodeField(const FieldInfo& f, const Value& v, char* record, const std::string& fileName);

// Memo pointer text (10 bytes) -> block number; 0 for blanks. Returns false
// for text that is not a block number.
bool decodeMemoBlock(const char* p, std::uint32_t& block);
void encodeMemoBlock(std::uint32_t block, char* out10);

}  // namespace vorel::platform::dbf
