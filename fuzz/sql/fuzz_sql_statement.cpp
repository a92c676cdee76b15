// Parses arbitrary bytes as a statement and generates what parses for MySQL
// and PostgreSQL; with a first byte of 0xFF the rest is read instead as an
// opcode array of any shape and handed to the generator directly. The error
// object, given to the handler, is the only acceptable way to fail.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/error/error.hpp"
#include "source/sql/codegen/sql_codegen.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"
#include "source/sql/parser/opcodes.hpp"
#include "source/sql/parser/sql_parse.hpp"
#include "source/sql/system_ids.hpp"

using namespace vorel;
using platform::Value;

namespace {

const sql::CodegenErrorHandler kIgnore = [](const platform::Error&) { return Value(); };

// Each byte an element: mostly opcodes of the vocabulary, now and then an
// operand of any type, so operands go missing and mistyped on purpose.
Value arrayFrom(const std::uint8_t* data, std::size_t size) {
  Value code = Value::array();
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    switch (b % 8) {
      case 0:
        code.push(Value(std::string(1, static_cast<char>('a' + b % 26))));
        break;
      case 1:
        code.push(Value(static_cast<int>(b / 8) - 2));
        break;
      default:
        code.push(Value(sql::kOpcodeNames[b % sql::kOpcodeNames.size()].number));
        break;
    }
  }
  return code;
}

void generate(const Value& code) {
  const Value params = Value::array({Value(1), Value("x'y"), Value()});
  for (int system : {sql::sysid::MySql, sql::sysid::PostgreSql}) {
    sql::SR_SQLCODEGEN(code, params, system, true, true, kIgnore);
    sql::SR_SQLCODEGEN(code, params, system, false, false, kIgnore);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sql::SR_STARTSQL();
  // Every failed parse prints its report line; the fuzzer's own output is on stderr.
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] == 0xFF) {
    generate(arrayFrom(data + 1, size - 1));
    return 0;
  }
  Value errorCode, errorPos;
  const Value code =
      sql::SR_SQLPARSE(Value(std::string(reinterpret_cast<const char*>(data), size)), &errorCode, &errorPos);
  if (!code.isArray()) __builtin_trap();
  if (code.len() == 0) {
    // A failure always says where: within the text or one past its end.
    if (!errorCode.isNumber() || !errorPos.isNumber() || errorPos.asNumber() > static_cast<double>(size) + 1)
      __builtin_trap();
    return 0;
  }
  generate(code);
  return 0;
}
