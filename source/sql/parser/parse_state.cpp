/*
 * Keeps token values and fragments in two growing lists that refer to each other by index, and
 * walks them depth first from the result fragment to give the opcodes in order.
 */
#include "source/sql/parser/parse_state.hpp"

#include <utility>

namespace vorel::sql::parser {

using platform::Value;

ParseState::ParseState(std::string_view statement) {
  // The text stays a view, so the caller's characters must outlive the state.
  const std::size_t nul = statement.find('\0');
  text = nul == std::string_view::npos ? statement : statement.substr(0, nul);
  length = text.size() + 1;
}

int ParseState::addToken(Value v) {
  tokens.push_back(std::move(v));
  return static_cast<int>(tokens.size() - 1);
}

int ParseState::make(std::initializer_list<Piece> pieces) {
  fragments.emplace_back(pieces);
  return static_cast<int>(fragments.size() - 1);
}

void ParseState::fail(int code, std::size_t pos) {
  // Zero means no error yet, so a recorded code has to be nonzero.
  if (errorCode != 0) return;
  errorCode = code;
  errorPos = pos;
}

platform::ArrayData ParseState::flatten() const {
  platform::ArrayData out;
  if (result < 0) return out;
  struct Walk {
    int fragment;
    std::size_t next;
  };
  std::vector<Walk> stack{{result, 0}};
  while (!stack.empty()) {
    Walk& top = stack.back();
    const std::vector<Piece>& pieces = fragments[static_cast<std::size_t>(top.fragment)];
    if (top.next == pieces.size()) {
      stack.pop_back();
      continue;
    }
    // The place moves on before a child is pushed, so the walk resumes after it: with fragment 0
    // as {op 7}, {part(0), op 5} gives 7, 5.
    const Piece p = pieces[top.next++];
    switch (p.kind) {
      case Piece::Kind::Opcode:
        out.emplace_back(p.index);
        break;
      case Piece::Kind::Token:
        out.push_back(tokens[static_cast<std::size_t>(p.index)]);
        break;
      case Piece::Kind::Fragment:
        stack.push_back({p.index, 0});  // `top` is not used past this point
        break;
    }
  }
  return out;
}

}  // namespace vorel::sql::parser
