#pragma once
// The texts of a table creation: each column's definition, the CREATE TABLE
// layout and the storage clause after it. Column names reach the text only
// quoted; a name from a DBF header may be a reserved word or hold a quote.

#include <string>
#include <vector>

namespace vorel::sqlarea {

// One column of a new table, as the creation lays it out.
struct NewColumn {
  enum class Role { Plain, Recno, Deleted };
  std::string name;  // upper case
  std::string type;  // "C" "N" "D" "L" "M" "T", anything else has no definition
  int length = 0;
  int decimals = 0;
  bool notNull = false;
  Role role = Role::Plain;
};

// Whether a column whose nullability nobody asked for may hold NULL: every
// kind but a number. A number column holds its zero as 0, which an order
// puts between the negative and the positive numbers (NULL sorts before them
// all), and the area then writes an empty number as 0.
bool nullableUnlessAsked(const std::string& type);

// The definition text of a column on a system; empty for an unknown type.
// sequenceLiteral: the PostgreSQL record-number default's sequence literal
// ("'\"owner\".\"t_sq\"'" as SR_SUBQUOTED writes it).
std::string columnDefinition(const NewColumn& column, int systemId, const std::string& sequenceLiteral = {});

// "CREATE TABLE " + table + " ( " + the columns + " )" + the storage clause
// + the byte-order collation.
std::string createTableText(const std::string& qualifiedTable, const std::vector<NewColumn>& columns, int systemId,
                            const std::string& serverVersion, const std::string& sequenceLiteral = {});

// What follows " )" on a system: MariaDB always " Engine=InnoDb ", MySQL
// " Type=InnoDb " below version 50500 (the number as text), PostgreSQL nothing.
std::string storageClause(int systemId, const std::string& serverVersion);

// The table default that MySQL and MariaDB tables get ("DEFAULT CHARACTER
// SET latin1 COLLATE latin1_bin "), nothing elsewhere. The servers' default
// collations ignore letter case and accents, so that "abc" and "ABC" (or a
// name with and without its accent) would be one key; the DBF holds them as distinct keys
// in byte order, and so do the table's text columns, those added or changed
// later too, in the single-byte code page every session talks.
std::string byteOrderCollation(int systemId);

}  // namespace vorel::sqlarea
