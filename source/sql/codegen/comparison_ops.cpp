/*
 * Classifies comparison opcodes and gives their SQL text. The three functions first pass the value
 * through opcodeOf, so a value that is not a number is answered like an unknown opcode instead of
 * raising an error.
 */
#include "source/sql/codegen/comparison_ops.hpp"

#include "source/sql/parser/opcodes.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

// An opcode is an integral number; anything else is no comparison.
int opcodeOf(const Value& v) {
  if (!v.isNumber()) return -1;
  const double d = v.asNumber();
  // The cast drops a fraction: 2.5 becomes 2, which differs from 2.5, so the answer is -1.
  return d == static_cast<double>(static_cast<int>(d)) ? static_cast<int>(d) : -1;
}

}  // namespace

bool SR_ISCOMPAROP(const Value& opcode) {
  const int n = opcodeOf(opcode);
  // The range test relies on the opcodes from EQ to LIKE being numbered without foreign ones
  // between; NOT LIKE is tested separately.
  return n == SQL_PCODE_OPERATOR_IS_NULL || n == SQL_PCODE_OPERATOR_IS_NOT_NULL ||
         (n >= SQL_PCODE_OPERATOR_EQ && n <= SQL_PCODE_OPERATOR_LIKE) || n == SQL_PCODE_OPERATOR_NOT_LIKE;
}

bool SR_ISCOMPARNULLOP(const Value& opcode) {
  const int n = opcodeOf(opcode);
  return n == SQL_PCODE_OPERATOR_IS_NULL || n == SQL_PCODE_OPERATOR_IS_NOT_NULL;
}

std::string SR_COMPAROPTEXT(const Value& opcode) {
  switch (opcodeOf(opcode)) {
    case SQL_PCODE_OPERATOR_EQ:
      return " = ";
    case SQL_PCODE_OPERATOR_NE:
      return " != ";
    case SQL_PCODE_OPERATOR_GT:
      return " > ";
    case SQL_PCODE_OPERATOR_GE:
      return " >= ";
    case SQL_PCODE_OPERATOR_LT:
      return " < ";
    case SQL_PCODE_OPERATOR_LE:
      return " <= ";
    case SQL_PCODE_OPERATOR_LIKE:
      return " LIKE ";
    case SQL_PCODE_OPERATOR_NOT_LIKE:
      return " NOT LIKE ";
    case SQL_PCODE_OPERATOR_IS_NULL:
      return " IS NULL ";
    case SQL_PCODE_OPERATOR_IS_NOT_NULL:
      return " IS NOT NULL ";
    default:
      return "";
  }
}

}  // namespace vorel::sql
