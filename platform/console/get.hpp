#pragma once
// Edit fields and the modal read. A field is bound to a variable through a
// getter and a setter, shown at a row and column with a picture, and guarded
// by a WHEN condition (may the cursor enter it) and a VALID condition (may
// the cursor leave it). Fields are collected in the console's pending list
// until a read takes them.
//
// Pictures: an optional function part ("@!" upper-cases every character,
// "@K" clears the field when the first key typed is a character), then an
// optional template: "!" any character upper-cased, "X" any, "9" digit (and
// sign and point in numbers), "#" digit, sign or blank, "A" letter,
// "N" letter or digit, "L"/"Y" logical letters; other template characters are
// shown and skipped. Without a template the field is as wide as its value.

#include <functional>
#include <string>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::platform::console {

struct GetField {
  int row = 0;
  int col = 0;
  std::string name;  // the variable's name, for callers that ask which field is read
  std::function<Value()> get;
  std::function<void(const Value&)> set;
  std::string picture;
  std::function<bool()> when;   // empty: always enterable
  std::function<bool()> valid;  // empty: always valid
  // A secret: shown as one "*" per character up to the last non-blank one,
  // so that no byte of it ever reaches a screen cell.
  bool masked = false;
};

// Binds a field to a Value held by the caller.
GetField getField(int row, int col, Value& var, std::string picture = {}, std::string name = {});

// Shows the field at its place and adds it to the pending list.
void addGet(GetField field);
// Shows the field at its place as addGet does (a form whose check changes
// other fields' variables shows them again at once).
void showGet(const GetField& field);
// The pending list: saved (and emptied), restored, cleared.
std::vector<GetField> saveGets();
void restoreGets(std::vector<GetField> saved);
void clearGets();
std::size_t pendingGets();

// Reads the pending fields in order, then empties the list. Escape ends the
// read and drops the change to the field being edited; Up goes back a field;
// Enter, Down and a full field (unless confirm is on) go on; PgUp, PgDn and
// Ctrl-W end the read. Leaving a field assigns its variable and asks VALID,
// which can keep the cursor there. With the exit setting on, Up in the first
// field and Down in the last end the read. Returns true when a variable was
// changed.
bool readModal();

// The text a field shows for a value under a picture (also used to draw it).
std::string fieldText(const Value& v, const std::string& picture);

}  // namespace vorel::platform::console
