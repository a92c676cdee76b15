/*
 * Holds the settings in one table for the whole process, indexed by the number of the Set value
 * and filled from defaults() on first use. A slot pairs a value with the type it must keep, and
 * setSetting ignores a value of another type. The typed readers rely on that when they convert
 * without checking. Century and DateFormat are two views of one choice, so a change to either also
 * updates the other.
 */
#include "platform/settings/settings.hpp"

#include <array>
#include <cctype>

namespace vorel::platform {
namespace {

struct Slot {
  Value value;
  ValueType kind;
};

using Table = std::array<Slot, static_cast<std::size_t>(Set::Count_)>;

Table defaults() {
  Table t;
  // Gives the slots a valid logical value first, including index 0, which no setting uses because
  // the numbers start at 1.
  for (auto& s : t) s = {Value(false), ValueType::Logical};
  auto put = [&](Set s, Value v) {
    auto& slot = t[static_cast<std::size_t>(s)];
    // The type has to be read before the value is moved away.
    slot.kind = v.type();
    slot.value = std::move(v);
  };
  // The literal also fixes the type a setting accepts from then on: false makes it logical, 2 a
  // number, "" text.
  put(Set::Exact, false);
  put(Set::Fixed, false);
  put(Set::Decimals, 2);
  put(Set::DateFormat, "mm/dd/yy");
  put(Set::Epoch, 1900);
  put(Set::Path, "");
  put(Set::Default, "");
  put(Set::Exclusive, true);
  put(Set::SoftSeek, false);
  put(Set::Unique, false);
  put(Set::Deleted, false);
  put(Set::Cancel, true);
  put(Set::Debug, 0);
  put(Set::TypeAhead, 50);
  put(Set::Color, "W/N,N/W,N/N,N/N,N/W");
  put(Set::Cursor, 1);
  put(Set::Console, true);
  put(Set::Alternate, false);
  put(Set::AltFile, "");
  put(Set::Device, "SCREEN");
  put(Set::Extra, false);
  put(Set::ExtraFile, "");
  put(Set::Printer, false);
  put(Set::PrintFile, "");
  put(Set::Margin, 0);
  put(Set::Bell, false);
  put(Set::Confirm, false);
  put(Set::Escape, true);
  put(Set::Insert, false);
  put(Set::Exit, false);
  put(Set::Intensity, true);
  put(Set::Scoreboard, true);
  put(Set::Delimiters, false);
  put(Set::DelimChars, "::");
  put(Set::Wrap, false);
  put(Set::Message, 0);
  put(Set::MCenter, false);
  put(Set::ScrollBreak, true);
  put(Set::EventMask, 128);
  put(Set::VideoMode, 0);
  put(Set::MBlockSize, 64);
  put(Set::MFileExt, "");
  put(Set::StrictRead, false);
  put(Set::Optimize, true);
  put(Set::AutOpen, true);
  put(Set::AutOrder, 0);
  put(Set::AutoShare, 0);
  // Has to agree with the two-digit year in the DateFormat default, as put() does not link the
  // two.
  put(Set::Century, false);
  return t;
}

// The settings table is platform state, like the work-area and memvar tables.
Table& table() {
  static Table t = defaults();
  return t;
}

Slot& slot(Set s) { return table()[static_cast<std::size_t>(s)]; }

std::string withCentury(std::string fmt, bool on) {
  // Lower-case copy to find the year run; keep the caller's letters elsewhere.
  std::size_t pos = std::string::npos, n = 0;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(fmt[i])) == 'y') {
      if (pos == std::string::npos) pos = i;
      ++n;
    } else if (pos != std::string::npos) {
      break;
    }
  }
  // A format without a year stays as it is, even when Century is switched on.
  if (pos == std::string::npos) return fmt;
  char y = fmt[pos];
  // Replaces the first run of y whatever its length, repeating its first letter: "mm/dd/yy"
  // becomes "mm/dd/yyyy", and "DD.MM.YYYY" switched off becomes "DD.MM.YY".
  fmt.replace(pos, n, std::string(on ? 4 : 2, y));
  return fmt;
}

// Counts the y's in the whole format, not just in the first run.
bool hasCentury(const std::string& fmt) {
  std::size_t n = 0;
  for (char c : fmt)
    if (std::tolower(static_cast<unsigned char>(c)) == 'y') ++n;
  return n >= 4;
}

}  // namespace

Value setting(Set s) { return slot(s).value; }

Value setSetting(Set s, const Value& v) {
  auto& sl = slot(s);
  // Copied before the slot is overwritten, since it is the result.
  Value previous = sl.value;
  if (v.type() != sl.kind) return previous;
  if (s == Set::Century) {
    sl.value = v;
    // Writes the partner slot directly; going through setSetting would make the two settings
    // update each other in turn.
    auto& df = slot(Set::DateFormat).value;
    df = Value(withCentury(df.asText(), v.asLogical()));
  } else if (s == Set::DateFormat) {
    sl.value = v;
    slot(Set::Century).value = Value(hasCentury(v.asText()));
  } else {
    sl.value = v;
  }
  return previous;
}

bool setExact() { return slot(Set::Exact).value.asLogical(); }
bool setDeleted() { return slot(Set::Deleted).value.asLogical(); }
bool setSoftSeek() { return slot(Set::SoftSeek).value.asLogical(); }
bool setCentury() { return slot(Set::Century).value.asLogical(); }
int setEpoch() { return static_cast<int>(slot(Set::Epoch).value.asInt()); }
int setDecimals() { return static_cast<int>(slot(Set::Decimals).value.asInt()); }
// Refers to the text inside the table, so copy it if it must outlast a change to DateFormat or
// Century, or a reset.
const std::string& setDateFormat() { return slot(Set::DateFormat).value.asText(); }

void resetSettings() { table() = defaults(); }

}  // namespace vorel::platform
