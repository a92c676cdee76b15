#pragma once
// Filter and FOR conditions of the expression language as SQL conditions.
//
// A condition text comes from outside (a caller's filter, an order's FOR
// clause) and the translation is sent to the server, so the translator
// accepts only a small language it fully understands and answers nothing for
// everything else; the caller then evaluates the condition on the client:
//   - columns of the table, with an optional "alias->" in front (dropped);
//     a nullable character or numeric column reads through COALESCE as its
//     blank or zero, the value a NULL stands for, so that a condition on the
//     empty value holds for the rows holding NULL as the client finds it,
//   - text literals in double or single quotes, re-emitted as SQL literals,
//   - numbers, and + - * / between numeric columns and numbers only (the
//     expression language joins texts with +, MySQL adds them),
//   - the comparisons = <> != < <= > >= between two sides of one kind,
//   - .AND. .OR. .NOT. (also !), parentheses, and .NOT. DELETED().
// Function calls, memory variables, logical literals, ==, $, #, ; and an
// unclosed literal are not translated.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorel::sqlarea {

// What the translator needs to know of the table.
struct ConditionTable {
  int systemId = 0;
  // The type letter of a column by its upper-case name; 0 when the table has
  // no such column.
  std::function<char(const std::string& upperName)> columnType;
  // Whether a column by its upper-case name may hold NULL; none: no column does.
  std::function<bool(const std::string& upperName)> columnNullable;
  // The deleted-flag column; empty when the table keeps no flag.
  std::string deletedName;
};

// The SQL condition, with columns as "A." + the quoted name; none when the
// text is outside the translated language.
std::optional<std::string> translateCondition(std::string_view text, const ConditionTable& table);

}  // namespace vorel::sqlarea
