#pragma once
// The columns an order keeps in its table when the database cannot order or
// filter by the key itself: INDKEY_nnn holds each row's evaluated key
// followed by its record number, INDFOR_nnn "T" or "F" for its FOR
// condition. Order creation adds them, fills them over every row and drops
// them again when the creation fails after adding them.

#include <string>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::sqlarea {

class SR_WORKAREA;

// Both blocks are the ones the registry rows compile, so the values the
// creation writes and those every later write computes cannot differ.
struct OrderColumnsPlan {
  std::string key;           // the synthetic key text; empty: a real index
  platform::Value keyBlock;  // {|| SR_Val2Char(key) + str(Recno(),15) }
  int keyWidth = 0;          // the first row's value: the INDKEY_ width
  std::string forText;       // a condition kept in a column; empty: none
  platform::Value forBlock;  // {|| if(for,'T','F') }
};

// Key and FOR texts as their registry blocks (the key text trimmed).
std::string syntheticKeyBlockText(const std::string& key);
std::string conditionBlockText(const std::string& forText);

// Compiles the texts and evaluates them on the first row in natural order
// (the blank record of an empty table), so that a key that cannot become an
// order is refused before anything of an old order is dropped. Raises the
// area's error naming the table and the text when a text does not compile,
// its evaluation fails, the condition gives no logical value, or the key
// with its record number does not fit a column of 254 characters.
OrderColumnsPlan planOrderColumns(SR_WORKAREA& wa, const std::string& key, const std::string& forText);

// The lowest number from 1 to 999 that is not taken; 0 when all are.
int freeColumnNumber(const std::vector<int>& taken);
// The numbers of the area's columns named prefix + three digits.
std::vector<int> columnNumbersInUse(const SR_WORKAREA& wa, const std::string& prefix);
std::string threeDigits(int n);

// Adds a character column of the given width through the structure change's
// add path (no backup, errors returned), keeping the area's arrays in step.
// False when the database refused it.
bool addOrderColumn(SR_WORKAREA& wa, const std::string& name, int width);
// Drops a column and takes it out of every array of the area that is
// indexed by column; nothing when the area has no such column.
void dropOrderColumn(SR_WORKAREA& wa, const std::string& name);

// Writes the key and condition column of every row, deleted and filtered
// ones too, one UPDATE per row and column, committed once at the end. An
// empty column name leaves that column alone. Raises the area's error when a
// key outgrows the column.
void fillOrderColumns(SR_WORKAREA& wa, const OrderColumnsPlan& plan, const std::string& keyColumn,
                      const std::string& forColumn);

}  // namespace vorel::sqlarea
