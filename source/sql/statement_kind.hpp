#pragma once
// How the statement run classifies a command text: a query or not, a change
// or not, and whether a ResultCode is a failure for that command.

#include <string_view>

namespace vorel::sql {

// True when command, after leading blanks, begins with word (an upper-case
// text; the command's ASCII letters are compared raised).
bool beginsWithWord(std::string_view command, std::string_view word);
bool isNotQuery(std::string_view command);
// UPDATE, INSERT or DELETE as the command's first word.
bool isChangeStatement(std::string_view command);
bool isFailure(int resultCode, std::string_view command);

}  // namespace vorel::sql
