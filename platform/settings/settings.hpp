#pragma once
// The platform's numbered settings. Each setter takes the new value and
// returns the previous one; a value of the wrong kind leaves the setting as
// it was (and still returns the current value), as the callers expect.

#include "platform/value/value.hpp"

namespace vorel::platform {

enum class Set : int {
  Exact = 1,    // logical: exact text comparison with "="
  Fixed,        // logical
  Decimals,     // number: decimals shown for computed numbers
  DateFormat,   // text: "dd/mm/yyyy" and the like
  Epoch,        // number: first year of the two-digit century window
  Path,         // text
  Default,      // text
  Exclusive,    // logical: default open mode
  SoftSeek,     // logical
  Unique,       // logical
  Deleted,      // logical: hide records marked deleted
  Cancel,       // logical
  Debug,        // number
  TypeAhead,    // number
  Color,        // text: current colour
  Cursor,       // number
  Console,      // logical
  Alternate,    // logical
  AltFile,      // text
  Device,       // text: "SCREEN" or "PRINTER"
  Extra,        // logical
  ExtraFile,    // text
  Printer,      // logical
  PrintFile,    // text
  Margin,       // number
  Bell,         // logical
  Confirm,      // logical
  Escape,       // logical
  Insert,       // logical
  Exit,         // logical
  Intensity,    // logical
  Scoreboard,   // logical
  Delimiters,   // logical
  DelimChars,   // text
  Wrap,         // logical
  Message,      // number
  MCenter,      // logical
  ScrollBreak,  // logical
  EventMask,    // number
  VideoMode,    // number
  MBlockSize,   // number
  MFileExt,     // text
  StrictRead,   // logical
  Optimize,     // logical
  AutOpen,      // logical: open an index file with its table
  AutOrder,     // number
  AutoShare,    // number
  Century,      // logical (kept in step with DateFormat)
  Count_        // not a setting
};

// Reads the current value.
Value setting(Set s);
// Sets a new value and returns the previous one. Setting Century rewrites the
// year part of DateFormat ("yy" <-> "yyyy"), and DateFormat sets Century.
Value setSetting(Set s, const Value& v);

// Typed shorthands for the hot readers.
bool setExact();
bool setDeleted();
bool setSoftSeek();
bool setCentury();
int setEpoch();
int setDecimals();
const std::string& setDateFormat();

// Restores every setting to its platform default (used by tests).
void resetSettings();

}  // namespace vorel::platform
