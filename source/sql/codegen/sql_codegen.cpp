#include "source/sql/codegen/sql_codegen.hpp"

#include <utility>
#include <vector>

#include "platform/compiler/false_positives.hpp"
#include "platform/expr/expr.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"
#include "source/sql/codegen/active_system.hpp"
#include "source/sql/codegen/comparison_ops.hpp"
#include "source/sql/codegen/quoted_string.hpp"
#include "source/sql/codegen/solve_filters.hpp"
#include "source/sql/dialect.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"
#include "source/sql/parser/opcodes.hpp"

namespace vorel::sql {

namespace {

using platform::Value;

enum class Clause {
  None,
  SelectList,
  FromList,
  WherePending,  // the next operand writes " WHERE "
  AndPending,    // the next operand writes " AND "
  InsideWhere,
  GroupBy,
  OrderBy,
  AfterUnion,
  Insert,
  Update,
  Delete,
};

// Where a finished parenthesised level's text goes in the level around it.
enum class Into { Text, FromList };

struct JoinRecord {
  std::string first;   // alias as written
  std::string second;  // alias as written
  std::string condition;
  int kind;  // 1 left outer, 2 right outer: the join keyword's kind
};

// One parenthesis level of the statement: what a recursive call would keep
// per call. The levels live on an explicit stack, so the deepest statement
// the parser accepts renders without deepening the C++ stack. A level whose
// text goes into its parent's text writes straight into the parent's buffer
// from `start` on: copying each level's text into the one around it would
// cost the square of the depth.
struct Level {
  std::size_t buffer = 0;  // index into the generator's buffers
  std::size_t start = 0;   // where this level's text begins in it
  Clause clause = Clause::None;
  int parens = 0;
  bool lock = false;                   // selects texts only for systems not carried here
  Value filters;                       // made an array when the first table's filters are collected
  std::vector<std::string> names;      // table name (TableInfo slot 1) or as written
  std::vector<std::string> qualified;  // slot 15, or as written, or "(" + a sub-select
  std::vector<std::string> aliases;    // quoted alias or ""
  std::vector<JoinRecord> joins;       // in the order the operators came
  std::optional<std::string> savedSelect;
  std::string limit;
  int indent = 0;
  Into into = Into::Text;  // Text: shares its parent's buffer; FromList: owns one
  bool closed = false;     // ended by its STOP_EXPR, whose ")" is written last
  // UPDATE and DELETE with table filters: the statement's condition goes in
  // parentheses after them, so an OR in it cannot reach around a filter.
  bool wrapCondition = false;
  bool conditionOpen = false;
};

[[noreturn]] void raise(int number, const Value& arg1 = {}, const Value& arg2 = {}) {
  throw codegenError(arg1, arg2, std::string(), number, "SR_SQLCODEGEN");
}

int integral(const Value& v) {
  if (!v.isNumber()) return -1;
  const double d = v.asNumber();
  return (d >= 0 && d <= 100000 && d == static_cast<double>(static_cast<int>(d))) ? static_cast<int>(d) : -1;
}

// A parameter number as an operand may be any number: only a whole one in
// range names a parameter (a cast of 1e300 to an integer is undefined).
bool isParamNumber(const Value& v) {
  if (!v.isNumber()) return false;
  const double d = v.asNumber();
  return d >= 0 && d < 1e9 && d == static_cast<double>(static_cast<long long>(d));
}

// An identifier taken from a value (a parameter, a bind variable's result).
std::string identText(const Value& v) { return v.isText() ? v.asText() : SR_VAL2CHAR(v); }

// What an unmapped table name from a value may be: a name, or owner.name.
bool isPlainTableName(std::string_view name) {
  auto word = [](std::string_view w) {
    if (w.empty()) return false;
    for (char c : w)
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
  };
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return word(name);
  return word(name.substr(0, dot)) && word(name.substr(dot + 1));
}

std::string missingParameter(long long number, bool notNull) {
  std::string digits = std::to_string(number + 1);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return "##PARAM_" + digits + (notNull ? "_NOT_NULL_NOT_SUPPLIED##" : "_NOT_SUPPLIED##");
}

class Generator {
 public:
  Generator(const platform::ArrayData& code, const Value& params, int system, bool layout, bool mapping,
            std::size_t& position)
      : code_(code), params_(params), system_(system), layout_(layout), mapping_(mapping), pos_(position) {}

  std::string run(int indent) {
    buffers_.emplace_back();
    levels_.emplace_back();
    levels_.back().indent = indent;
    for (;;) {
      Level& level = levels_.back();
      if (pos_ > code_.size() || level.parens < 0) {
        finish(level);
        if (levels_.size() == 1) return std::move(buffers_.back());
        if (level.into == Into::FromList) {
          std::string text = std::move(buffers_.back());
          buffers_.pop_back();
          levels_.pop_back();
          levels_.back().names.push_back("(" + text);
          VOREL_GCC12_STRING_COPY_RESTRICT_OFF
          levels_.back().qualified.push_back("(" + std::move(text));
          VOREL_GCC12_WARNING_ON
        } else {
          levels_.pop_back();
        }
        continue;
      }
      step(level);
    }
  }

  // After an error: the text as far as it got, each level's select list put
  // back before its FROM part and sub-selects of a FROM list after the text.
  std::string textSoFar() {
    for (;;) {
      Level& level = levels_.back();
      std::string& buf = buffers_[level.buffer];
      if (level.savedSelect) buf.insert(level.start, *level.savedSelect);
      if (levels_.size() == 1) return std::move(buf);
      const bool owns = level.into == Into::FromList;
      levels_.pop_back();
      if (owns) {
        std::string text = std::move(buffers_.back());
        buffers_.pop_back();
        buffers_[levels_.back().buffer] += "(" + text;
      }
    }
  }

 private:
  // The element k places after the current opcode, or nullptr past the end.
  const Value* at(std::size_t k) const {
    const std::size_t i = pos_ - 1 + k;
    return i < code_.size() ? &code_[i] : nullptr;
  }
  int opcodeAt(std::size_t k) const {
    const Value* v = at(k);
    return v ? integral(*v) : -1;
  }
  const std::string* textAt(std::size_t k) const {
    const Value* v = at(k);
    return v && v->isText() ? &v->asText() : nullptr;
  }
  void toEnd() { pos_ = code_.size() + 1; }

  std::string brk() const { return layout_ ? "\r\n" : ""; }
  static std::string ind(const Level& level) { return std::string(static_cast<std::size_t>(level.indent), ' '); }
  std::string quote(std::string_view name) const { return SR_DBQUALIFY(name, system_); }

  std::optional<Value> parameter(const Value& number) const {
    const long long n = number.asInt();
    if (!params_.isArray() || static_cast<std::size_t>(n) >= params_.len()) return std::nullopt;
    const Value& v = params_.at(static_cast<std::size_t>(n) + 1);
    return v.isBlock() ? v.call() : v;
  }

  static Value evalName(const std::string& name) { return platform::compileExpr(name).eval(); }

  std::string& out(const Level& level) { return buffers_[level.buffer]; }

  void prefix(Level& level) {
    if (level.clause == Clause::WherePending) {
      out(level) += " WHERE ";
    } else if (level.clause == Clause::AndPending) {
      if (level.wrapCondition && !level.conditionOpen) {
        out(level) += " AND (";
        level.conditionOpen = true;
      } else {
        out(level) += " AND ";
      }
    } else {
      return;
    }
    level.clause = Clause::InsideWhere;
  }

  // Opens a parenthesised level after the opener (whose text is written).
  // `level` must not be used by the caller afterwards: the stack may move.
  void open(const Level& level, Into into) {
    Level child;
    child.indent = level.indent + (layout_ ? 2 : 0);
    child.into = into;
    if (into == Into::FromList) {
      buffers_.emplace_back();
      child.buffer = buffers_.size() - 1;
    } else {
      child.buffer = level.buffer;
      child.start = buffers_[level.buffer].size();
    }
    ++pos_;
    levels_.push_back(std::move(child));
  }

  void finish(Level& level) {
    if (level.savedSelect) assembleFrom(level);
    if (level.conditionOpen) out(level) += ')';
    // The sub-select's LIMIT belongs inside its parentheses.
    if (level.closed) out(level) += ')';
  }

  void writeFilters(Level& level) {
    bool first = true;
    for (const Value& f : *level.filters.asArray()) {
      out(level) += first ? brk() + ind(level) + "  " : " AND ";
      VOREL_GCC12_STRING_COPY_RESTRICT_OFF
      out(level) += "(" + identText(f) + ")";
      VOREL_GCC12_WARNING_ON
      first = false;
    }
  }
  bool hasFilters(const Level& level) const { return level.filters.isArray() && level.filters.len() > 0; }

  void step(Level& level);
  void tableName(Level& level, int opcode);
  void orderItem(Level& level, bool descending);
  void andOperator(Level& level);
  void outerJoin(Level& level, int kind);
  void assembleFrom(Level& level);
  int findTable(const Level& level, const std::string& alias) const;
  std::string tableText(const Level& level, const std::string& alias) const;

  const platform::ArrayData& code_;
  const Value& params_;
  const int system_;
  const bool layout_;
  const bool mapping_;
  std::size_t& pos_;
  std::vector<Level> levels_;
  std::vector<std::string> buffers_;  // the statement's, then one per sub-select of a FROM list
};

void Generator::step(Level& level) {
  const int opcode = opcodeAt(0);
  std::string& out = this->out(level);  // open() may add a buffer: return right after it
  switch (opcode) {
    case SQL_PCODE_SELECT:
      out += "SELECT" + brk() + ind(level) + "  ";
      level.clause = Clause::SelectList;
      break;
    case SQL_PCODE_INSERT:
      out += "INSERT INTO ";
      level.clause = Clause::Insert;
      break;
    case SQL_PCODE_UPDATE:
      out += "UPDATE " + brk() + ind(level) + "  ";
      level.clause = Clause::Update;
      break;
    case SQL_PCODE_DELETE:
      out += "DELETE FROM ";
      level.clause = Clause::Delete;
      break;
    case SQL_PCODE_COLUMN_NAME:
    case SQL_PCODE_COLUMN_ALIAS:
    case SQL_PCODE_COLUMN_AS:
    case SQL_PCODE_SELECT_ITEM_ALIAS_ASTER:
    case SQL_PCODE_TABLE_ALIAS: {
      if (!at(1)) return toEnd();
      const std::string* name = textAt(1);
      pos_ += 2;
      if (!name) return;  // a mistyped operand is skipped with its opcode
      if (opcode == SQL_PCODE_COLUMN_NAME) {
        prefix(level);
        out += quote(*name);
      } else if (opcode == SQL_PCODE_COLUMN_ALIAS) {
        prefix(level);
        out += quote(*name) + ".";
      } else if (opcode == SQL_PCODE_COLUMN_AS) {
        out += " AS " + quote(*name);
      } else if (opcode == SQL_PCODE_SELECT_ITEM_ALIAS_ASTER) {
        out += quote(*name) + ".*";
      } else {
        level.aliases.push_back(quote(*name));
      }
      return;
    }
    case SQL_PCODE_COLUMN_BY_VALUE: {
      const Value* value = at(1);
      if (!value) return toEnd();
      prefix(level);
      out += SR_SQLQUOTEDSTRING(*value, system_, true);
      pos_ += 2;
      return;
    }
    case SQL_PCODE_COLUMN_PARAM:
    case SQL_PCODE_COLUMN_PARAM_NOTNULL:
    case SQL_PCODE_COLUMN_NAME_PARAM: {
      const Value* number = at(1);
      if (!number) return toEnd();
      pos_ += 2;
      if (!isParamNumber(*number)) return;
      prefix(level);
      const bool notNull = opcode == SQL_PCODE_COLUMN_PARAM_NOTNULL;
      const std::optional<Value> v = parameter(*number);
      if (!v)
        out += missingParameter(number->asInt(), notNull);
      else if (opcode == SQL_PCODE_COLUMN_NAME_PARAM)
        out += quote(identText(*v));
      else
        out += SR_SQLQUOTEDSTRING(*v, system_, notNull);
      return;
    }
    case SQL_PCODE_COLUMN_BINDVAR:
    case SQL_PCODE_COLUMN_NAME_BINDVAR: {
      if (!at(1)) return toEnd();
      const std::string* name = textAt(1);
      pos_ += 2;
      if (!name) return;
      prefix(level);
      const Value v = evalName(*name);
      out += opcode == SQL_PCODE_COLUMN_BINDVAR ? SR_SQLQUOTEDSTRING(v, system_, true) : quote(identText(v));
      return;
    }
    case SQL_PCODE_LOCK:
    case SQL_PCODE_NOLOCK:
      level.lock = opcode == SQL_PCODE_LOCK;
      break;
    case SQL_PCODE_NO_WHERE:
      if (hasFilters(level)) {
        out += brk() + ind(level) + "WHERE";
        writeFilters(level);
        out += " ";
      }
      level.clause = Clause::None;
      break;
    case SQL_PCODE_WHERE:
      if (hasFilters(level)) {
        out += brk() + ind(level) + "WHERE ";
        writeFilters(level);
        level.clause = Clause::AndPending;
        level.wrapCondition = true;
      } else {
        level.clause = Clause::WherePending;
      }
      break;
    case SQL_PCODE_TABLE_NAME:
    case SQL_PCODE_TABLE_PARAM:
    case SQL_PCODE_TABLE_BINDVAR:
      return tableName(level, opcode);
    case SQL_PCODE_TABLE_NO_ALIAS:
      level.aliases.emplace_back();
      break;
    case SQL_PCODE_COLUMN_LIST_SEPARATOR:
      if (level.clause != Clause::FromList) out += "," + brk() + ind(level) + "  ";
      break;
    case SQL_PCODE_START_EXPR:
      if (level.clause == Clause::FromList) return open(level, Into::FromList);
      prefix(level);
      out += "(";
      return open(level, Into::Text);
    case SQL_PCODE_STOP_EXPR:
      if (--level.parens < 0)
        level.closed = true;
      else
        out += ")";
      break;
    case SQL_PCODE_NOT_EXPR:
      prefix(level);
      out += " NOT ";
      break;
    case SQL_PCODE_FUNC_COUNT_AST:
      out += "COUNT(*";
      return open(level, Into::Text);
    case SQL_PCODE_FUNC_COUNT:
      out += "COUNT(";
      return open(level, Into::Text);
    case SQL_PCODE_FUNC_ABS:
    case SQL_PCODE_FUNC_AVG:
    case SQL_PCODE_FUNC_ISNULL:
    case SQL_PCODE_FUNC_MAX:
    case SQL_PCODE_FUNC_MIN:
    case SQL_PCODE_FUNC_POWER:
    case SQL_PCODE_FUNC_ROUND:
    case SQL_PCODE_FUNC_SUBSTR:
    case SQL_PCODE_FUNC_SUBSTR2:
    case SQL_PCODE_FUNC_SUM:
    case SQL_PCODE_FUNC_TRIM: {
      prefix(level);
      static constexpr const char* kNames[] = {"ABS(",   "AVG(",    "COALESCE(", "MAX(", "MIN(", "POWER(",
                                               "ROUND(", "SUBSTR(", "SUBSTR(",   "SUM(", "TRIM("};
      out += kNames[opcode - SQL_PCODE_FUNC_ABS];
      return open(level, Into::Text);
    }
    case SQL_PCODE_FUNC_DATE:
      prefix(level);
      out += dialectOf(system_).currentDate();
      break;
    case SQL_PCODE_SELECT_ITEM_ASTERISK:
      out += "*";
      break;
    case SQL_PCODE_SELECT_DISTINCT:
      out += "DISTINCT ";
      break;
    case SQL_PCODE_SELECT_LIMIT: {
      const Value* count = at(1);
      if (!count) return toEnd();
      pos_ += 2;
      if (count->isNumber()) level.limit = " LIMIT " + platform::numberText(count->asNumberFull()) + " ";
      return;
    }
    case SQL_PCODE_SELECT_ORDER_ASC:
    case SQL_PCODE_SELECT_ORDER_DESC:
      return orderItem(level, opcode == SQL_PCODE_SELECT_ORDER_DESC);
    case SQL_PCODE_SELECT_ORDER:
      out += brk() + ind(level) + " ORDER BY ";
      level.clause = Clause::OrderBy;
      break;
    case SQL_PCODE_SELECT_NO_ORDER:
      level.clause = Clause::OrderBy;
      break;
    case SQL_PCODE_SELECT_NO_GROUPBY:
      level.clause = Clause::GroupBy;
      break;
    case SQL_PCODE_SELECT_GROUPBY:
      out += brk() + ind(level) + " GROUP BY ";
      level.clause = Clause::GroupBy;
      break;
    case SQL_PCODE_SELECT_FROM:
      level.savedSelect = out.substr(level.start);
      out.resize(level.start);
      level.clause = Clause::FromList;
      break;
    case SQL_PCODE_SELECT_UNION:
    case SQL_PCODE_SELECT_UNION_ALL:
      if (level.savedSelect) assembleFrom(level);
      out +=
          brk() + ind(level) + (opcode == SQL_PCODE_SELECT_UNION ? " UNION" : " UNION ALL") + brk() + ind(level) + "  ";
      level.names.clear();
      level.qualified.clear();
      level.aliases.clear();
      level.joins.clear();
      level.savedSelect.reset();
      level.clause = Clause::AfterUnion;
      break;
    case SQL_PCODE_INSERT_VALUES:
      out += brk() + " VALUES" + brk() + ind(level) + "  ";
      break;
    case SQL_PCODE_OPERATOR_IN:
      out += " IN ";
      break;
    case SQL_PCODE_OPERATOR_NOT_IN:
      out += " NOT IN ";
      break;
    case SQL_PCODE_OPERATOR_AND:
      return andOperator(level);
    case SQL_PCODE_OPERATOR_OR:
      if (level.clause == Clause::WherePending || level.clause == Clause::AndPending)
        raise(codegen_error::OrWithoutLeft);
      out += " OR ";
      break;
    case SQL_PCODE_OPERATOR_IS_NULL:
    case SQL_PCODE_OPERATOR_IS_NOT_NULL:
    case SQL_PCODE_OPERATOR_EQ:
    case SQL_PCODE_OPERATOR_NE:
    case SQL_PCODE_OPERATOR_GT:
    case SQL_PCODE_OPERATOR_GE:
    case SQL_PCODE_OPERATOR_LT:
    case SQL_PCODE_OPERATOR_LE:
    case SQL_PCODE_OPERATOR_LIKE:
    case SQL_PCODE_OPERATOR_NOT_LIKE:
      out += SR_COMPAROPTEXT(Value(opcode));
      break;
    case SQL_PCODE_OPERATOR_PLUS:
      out += " + ";
      break;
    case SQL_PCODE_OPERATOR_MINUS:
      out += " - ";
      break;
    case SQL_PCODE_OPERATOR_MULT:
      out += " * ";
      break;
    case SQL_PCODE_OPERATOR_DIV:
      out += " / ";
      break;
    case SQL_PCODE_OPERATOR_CONCAT:
      // MySQL reads it as concatenation under the session's PIPES_AS_CONCAT.
      out += " || ";
      break;
    case SQL_PCODE_OPERATOR_JOIN:
      out += " = ";
      break;
    case SQL_PCODE_OPERATOR_LEFT_OUTER_JOIN:
      return outerJoin(level, 1);
    case SQL_PCODE_OPERATOR_RIGHT_OUTER_JOIN:
      return outerJoin(level, 2);
    default:
      // SELECT_ALL, SELECT_NO_LIMIT, INSERT_NO_LIST, OPERATOR_BASE, COLUMN_NO_AS
      // and numbers outside the vocabulary write nothing.
      break;
  }
  ++pos_;
}

void Generator::tableName(Level& level, int opcode) {
  const Value* operand = at(1);
  if (!operand) return toEnd();
  pos_ += 2;
  std::string name;
  bool fromValue = false;
  if (opcode == SQL_PCODE_TABLE_NAME) {
    if (!operand->isText()) return;
    name = operand->asText();
  } else if (opcode == SQL_PCODE_TABLE_PARAM) {
    if (!isParamNumber(*operand)) return;
    if (const std::optional<Value> v = parameter(*operand)) {
      name = identText(*v);
      fromValue = true;
    } else {
      name = missingParameter(operand->asInt(), false);
    }
  } else {
    if (!operand->isText()) return;
    name = identText(evalName(operand->asText()));
    fromValue = true;
  }

  std::string tableName = name;
  std::string qualifiedName = name;
  Value info;
  if (mapping_) {
    info = evalTableInfo(Value(name), system_, tableinfo::QualifiedName);
    tableName = info.at(tableinfo::TableName).textOr("");
    qualifiedName = info.at(tableinfo::QualifiedName).textOr("");
  } else if (fromValue && !isPlainTableName(name)) {
    // Unmapped, the name goes into the text as it is: only a plain name may.
    raise(codegen_error::TableNameNotPlain, Value(name), Value(system_));
  }

  auto collectFilters = [&] {
    if (!mapping_) return;
    if (!level.filters.isArray()) level.filters = Value::array();
    SR_SOLVEFILTERS(level.filters, info, std::nullopt, system_);
  };
  switch (level.clause) {
    case Clause::FromList:
      level.names.push_back(std::move(tableName));
      level.qualified.push_back(std::move(qualifiedName));
      break;
    case Clause::Insert:
      out(level) += qualifiedName + brk() + ind(level) + "  ";
      break;
    case Clause::Update:
      out(level) += qualifiedName;
      collectFilters();
      out(level) += brk() + " SET" + brk() + "  ";
      break;
    case Clause::Delete:
      out(level) += qualifiedName;
      collectFilters();
      break;
    default:
      break;
  }
}

void Generator::orderItem(Level& level, bool descending) {
  ++pos_;
  if (opcodeAt(0) == SQL_PCODE_COLUMN_ALIAS && textAt(1)) {
    out(level) += quote(*textAt(1)) + ".";
    pos_ += 2;
  }
  const int opcode = opcodeAt(0);
  if (opcode == SQL_PCODE_COLUMN_NAME && textAt(1)) {
    out(level) += quote(*textAt(1));
    pos_ += 2;
  } else if (opcode == SQL_PCODE_COLUMN_NAME_BINDVAR && textAt(1)) {
    out(level) += quote(identText(evalName(*textAt(1))));
    pos_ += 2;
  } else if (opcode == SQL_PCODE_COLUMN_NAME_PARAM && at(1) && isParamNumber(*at(1))) {
    const std::optional<Value> v = parameter(*at(1));
    out(level) += v ? quote(identText(*v)) : missingParameter(at(1)->asInt(), false);
    pos_ += 2;
  }
  out(level) += descending ? " DESC" : " ASC";
}

void Generator::andOperator(Level& level) {
  // "AND b.k = 1" right after an outer join on alias b belongs to its ON.
  if (opcodeAt(1) == SQL_PCODE_OPERATOR_BASE && opcodeAt(2) == SQL_PCODE_COLUMN_ALIAS && textAt(3) &&
      opcodeAt(4) == SQL_PCODE_COLUMN_NAME && textAt(5) && at(6) && SR_ISCOMPAROP(*at(6))) {
    const bool nullTest = SR_ISCOMPARNULLOP(*at(6));
    if (nullTest || (opcodeAt(7) == SQL_PCODE_COLUMN_BY_VALUE && at(8))) {
      const std::string& alias = *textAt(3);
      for (JoinRecord& record : level.joins) {
        if (!platform::equalsNoCase(record.second, alias)) continue;
        record.condition += " AND " + quote(alias) + "." + quote(*textAt(5)) + SR_COMPAROPTEXT(*at(6));
        // Written as the same literal would be in the WHERE part: 0 stays 0.
        if (!nullTest) record.condition += SR_SQLQUOTEDSTRING(*at(8), system_, true);
        pos_ += nullTest ? 7 : 9;
        return;
      }
    }
  }
  ++pos_;
  const int next = opcodeAt(0);
  if (next == SQL_PCODE_OPERATOR_LEFT_OUTER_JOIN || next == SQL_PCODE_OPERATOR_RIGHT_OUTER_JOIN) return;
  if (level.clause == Clause::WherePending || level.clause == Clause::AndPending)
    prefix(level);
  else if (level.clause == Clause::InsideWhere)
    level.clause = Clause::AndPending;  // written by the next operand, if any
  else
    out(level) += " AND ";
}

void Generator::outerJoin(Level& level, int kind) {
  const std::string* firstAlias = textAt(2);
  const std::string* firstColumn = textAt(4);
  const std::string* secondAlias = textAt(6);
  const std::string* secondColumn = textAt(8);
  if (opcodeAt(1) != SQL_PCODE_COLUMN_ALIAS || opcodeAt(3) != SQL_PCODE_COLUMN_NAME ||
      opcodeAt(5) != SQL_PCODE_COLUMN_ALIAS || opcodeAt(7) != SQL_PCODE_COLUMN_NAME || !firstAlias || !firstColumn ||
      !secondAlias || !secondColumn)
    raise(codegen_error::OuterJoinOperands);
  level.joins.push_back(
      {*firstAlias, *secondAlias,
       quote(*firstAlias) + "." + quote(*firstColumn) + " = " + quote(*secondAlias) + "." + quote(*secondColumn),
       kind});
  pos_ += 9;
}

int Generator::findTable(const Level& level, const std::string& alias) const {
  const std::string quoted = quote(alias);
  for (std::size_t i = 0; i < level.aliases.size() && i < level.qualified.size(); ++i)
    if (level.aliases[i] == quoted) return static_cast<int>(i);
  // Mapped names are upper case while the statement may not be.
  for (std::size_t i = 0; i < level.names.size() && i < level.qualified.size(); ++i)
    if (platform::equalsNoCase(level.names[i], alias)) return static_cast<int>(i);
  return -1;
}

std::string Generator::tableText(const Level& level, const std::string& alias) const {
  const int i = findTable(level, alias);
  const auto at = static_cast<std::size_t>(i);
  return level.qualified[at] + " " + (at < level.aliases.size() ? level.aliases[at] : std::string());
}

void Generator::assembleFrom(Level& level) {
  // Every alias is looked up before anything moves, so a failure leaves the
  // text as it was for the error's report.
  for (const JoinRecord& r : level.joins)
    for (const std::string* alias : {&r.first, &r.second})
      if (findTable(level, *alias) < 0) raise(codegen_error::OuterJoinOperands, Value(*alias), Value(system_));

  std::string& buf = this->out(level);
  std::string rest = buf.substr(level.start);
  buf.resize(level.start);
  std::string out = std::move(*level.savedSelect);
  level.savedSelect.reset();
  out += brk() + ind(level) + "FROM" + brk() + ind(level) + "  ";

  const int joinSystem = dialectOf(system_).joinKeywordSystem();
  // Records keep the order the operators came in: ordering them by "both
  // aliases greater" is no strict weak ordering, so no sort is run on it.
  const std::string* prevFirst = nullptr;
  const std::string* prevSecond = nullptr;
  for (std::size_t i = 0; i < level.joins.size(); ++i) {
    const JoinRecord& r = level.joins[i];
    const bool newFirst = !prevFirst || r.first != *prevFirst;
    const bool sameBoth = !newFirst && r.second == *prevSecond;
    if (newFirst && i > 0)
      out += ", \r\n";
    else if (sameBoth)
      out += " AND ";
    else if (i > 0)
      out += "\r\n";
    const std::string& keyword = joinKeyword(joinSystem, r.kind);
    if (newFirst)
      out +=
          tableText(level, r.first) + brk() + ind(level) + keyword + tableText(level, r.second) + " ON " + r.condition;
    else if (sameBoth)
      out += r.condition;
    else
      out += keyword + tableText(level, r.second) + " ON " + r.condition;
    prevFirst = &r.first;
    prevSecond = &r.second;
  }

  auto remove = [&level, this](const std::string& alias) {
    const int i = findTable(level, alias);
    if (i < 0) return;
    const auto at = static_cast<std::ptrdiff_t>(i);
    level.names.erase(level.names.begin() + at);
    level.qualified.erase(level.qualified.begin() + at);
    if (static_cast<std::size_t>(i) < level.aliases.size()) level.aliases.erase(level.aliases.begin() + at);
  };
  for (const JoinRecord& r : level.joins) {
    remove(r.second);
    remove(r.first);
  }

  if (!level.qualified.empty() && !level.joins.empty()) out += ", \r\n";
  for (std::size_t i = 0; i < level.qualified.size(); ++i) {
    out += level.qualified[i] + " " + (i < level.aliases.size() ? level.aliases[i] : std::string()) + " ";
    VOREL_GCC12_STRING_COPY_RESTRICT_OFF
    if (i + 1 < level.qualified.size()) out += "," + brk() + ind(level) + "  ";
    VOREL_GCC12_WARNING_ON
  }
  out += rest;
  out += level.limit;
  level.limit.clear();
  buf += out;
}

}  // namespace

std::string SR_SQLCODEGEN2(const Value& code, const Value& params, int systemId, bool layout, std::size_t& position,
                           int& indent, bool mapping, const CodegenErrorHandler& onError) {
  if (!code.isArray()) return {};
  if (position == 0) position = 1;
  const platform::ArrayRef keep = code.asArray();  // a bind variable's code cannot free it meanwhile
  Generator generator(*keep, params, systemId, layout, mapping, position);
  const int start = indent;
  try {
    std::string text = generator.run(indent);
    indent = start;
    return text;
  } catch (const platform::Error& e) {
    indent = start;
    if (!onError) throw;
    onError(e);
    return generator.textSoFar();
  }
}

std::string SR_SQLCODEGEN(const Value& code, const Value& params, std::optional<int> systemId, bool layout,
                          bool mapping, const CodegenErrorHandler& onError) {
  const int system = systemId ? *systemId : activeConnectionSystem();
  std::size_t position = 1;
  int indent = 0;
  return SR_SQLCODEGEN2(code, params, system, layout, position, indent, mapping, onError);
}

}  // namespace vorel::sql
