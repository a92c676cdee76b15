#pragma once
// The state of one parse: the text, the scanner's place, the error found
// and the opcode fragments the grammar's actions build.
//
// The generated parser moves its value stack bytewise, so a stack value is
// only an int: for a token the index of its value in `tokens`, for a
// nonterminal the index of its fragment in `fragments`. A fragment lists its
// pieces (opcodes, token values, other fragments) without copying them; the
// result is flattened once, at the end, without recursion, so the deepest
// statement the stack allows flattens as well as a flat one. Whatever a
// failed parse built goes away with the state.

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::sql::parser {

struct Piece {
  enum class Kind : unsigned char { Opcode, Token, Fragment };
  Kind kind;
  int index;  // the opcode number, or an index into tokens / fragments
};

inline Piece op(int number) { return {Piece::Kind::Opcode, number}; }
inline Piece tokenValue(int index) { return {Piece::Kind::Token, index}; }
inline Piece part(int index) { return {Piece::Kind::Fragment, index}; }

struct ParseState {
  explicit ParseState(std::string_view statement);

  int parameterCounter = 0;
  int errorCode = 0;
  std::string_view text;    // up to the first NUL, which ends the statement
  std::size_t length = 0;   // text.size() + 1: the scanner also reads the end
  std::size_t scanPos = 0;  // where the scanner goes on
  std::size_t tokenStart = 0;
  std::size_t errorPos = 0;  // 0-based, valid when errorCode != 0
  int result = -1;           // fragment of an accepted statement

  std::vector<platform::Value> tokens;
  std::vector<std::vector<Piece>> fragments;

  int addToken(platform::Value v);
  int make(std::initializer_list<Piece> pieces);
  // Records the first error only: a scanner error stays what it was when
  // the grammar reports the INVALID token that follows it.
  void fail(int code, std::size_t pos);
  // Flattens the result fragment into the opcode array.
  platform::ArrayData flatten() const;
};

// Runs the generated parser over the state: 0 accepted, 1 syntax error,
// 2 stack exhausted (both failures are recorded in the state as code 1).
int runGrammar(ParseState& ps);

}  // namespace vorel::sql::parser
