// Values as SQL literals in the statements the work area builds. QuotedNull
// knows the column (nullable or not, memo or not) and writes NULL for an
// empty value where the column allows it; Quoted always writes a literal.
// Text content always goes through the connection layer's escaping.

#include "platform/compiler/false_positives.hpp"
#include "platform/serial/json.hpp"
#include "platform/value/date.hpp"
#include "platform/value/decimal_digits.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"
#include "source/sql/field_types.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/seek_key.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

using platform::ValueType;

namespace {

// The literal of a date or timestamp in its text `form`.
std::string quotedDate(std::string form, sql::StatementValue* bound) {
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  std::string literal = "'" + form + "'";
  VOREL_GCC12_WARNING_ON
  if (bound) *bound = {sql::StatementValue::Kind::Date, std::move(form)};
  return literal;
}

std::string timestampLiteral(platform::Timestamp t, std::optional<int> length, sql::StatementValue* bound) {
  if (length && *length == 4) return quotedDate(platform::timestampShortText(t, "yyyy-mm-dd"), bound);
  return quotedDate(platform::timestampIsoText(t, true), bound);
}

std::string nullLiteral(sql::StatementValue* bound) {
  if (bound) bound->kind = sql::StatementValue::Kind::Null;
  return "NULL";
}

std::string bareNumber(std::string text, sql::StatementValue* bound) {
  if (bound) *bound = sql::numberValue(text);
  return text;
}

std::string logicalLiteral(bool b, const sql::Dialect& dialect, sql::StatementValue* bound) {
  if (bound) *bound = sql::logicalValue(b);
  return std::string(dialect.builtLogicalLiteral(b));
}

std::string textLiteral(std::string_view text, bool trim, const sql::Dialect& dialect, sql::StatementValue* bound) {
  const std::string_view body = trim ? platform::rtrimView(text) : text;
  if (bound) *bound = sql::textValue(body, dialect.systemId());
  return dialect.escapedTextLiteral(body);
}

std::string ltrimmed(std::string s) { return platform::ltrim(s); }

// A number in the width its column's field gives it; a number its field
// holds only in a shorter text ("-.25" in an N 4,2) has no room there, and a
// literal of asterisks would be no number at all: it is written whole.
std::string numberLiteral(const platform::Number& n, int width, int decimals) {
  std::string text = ltrimmed(platform::str(n, width, decimals));
  if (!text.empty() && text[0] == '*') return platform::decimalText(n, decimals);
  return text;
}

}  // namespace

std::string SR_WORKAREA::QuotedNull(const Value& uData, bool trim, std::optional<int> nLen, std::optional<int> nDec,
                                    std::optional<int> nTargetDB, bool lNull, bool lMemo, sql::StatementValue* bound) {
  // A literal not told below stands for nothing surer than itself.
  if (bound) *bound = {};
  const int targetId = nTargetDB ? *nTargetDB : systemId();
  const sql::Dialect& target = sql::dialectOf(targetId);
  const ValueType type = uData.type();
  const bool reference = type == ValueType::Array || type == ValueType::Object || type == ValueType::Hash;

  // A memo is kept byte for byte: only one without any byte is empty, not
  // one of blanks or line ends.
  const bool keptMemo = lMemo && type == ValueType::Text && !uData.asText().empty();
  if (!reference && !keptMemo && uData.isEmpty()) {
    if (target.emptyValueIsNothing(type)) {
      if (lNull) return nullLiteral(bound);
      if (type == ValueType::Date || type == ValueType::Timestamp) return nullLiteral(bound);
      if (type == ValueType::Text) {
        if (nTCCompat > 0) {
          if (bound) *bound = sql::unescapedTextValue(uData.asText());
          return "'" + uData.asText() + "'";
        }
        const bool none = target.emptyTextFollowsOldBehavior() && sql::GETPGSOLDBEHAVIOR();
        if (bound) *bound = {sql::StatementValue::Kind::Text, none ? "" : " "};
        return none ? "''" : "' '";
      }
      if (type == ValueType::Number) return bareNumber("0", bound);
    }
  }

  if (type == ValueType::Text) {
    std::string text = uData.asText();
    if (nLen) {
      if (nTCCompat > 0) {
        trim = false;
        text = platform::padr(text, *nLen);
      } else if (text.size() > static_cast<std::size_t>(std::max(*nLen, 0))) {
        text.resize(static_cast<std::size_t>(std::max(*nLen, 0)));
      }
    }
    return textLiteral(text, trim, target, bound);
  }
  if (type == ValueType::Date && !lMemo) return quotedDate(platform::dtos(uData.asDate()), bound);
  if (type == ValueType::Timestamp && dialect().writesTimestampLiterals()) {
    if (uData.asTimestamp().empty()) return nullLiteral(bound);
    return timestampLiteral(uData.asTimestamp(), nLen, bound);
  }
  if (type == ValueType::Number && !lMemo) {
    if (nLen) return bareNumber(numberLiteral(uData.asNumberFull(), *nLen + 1, nDec.value_or(0)), bound);
    return bareNumber(ltrimmed(platform::numberText(uData.asNumberFull())), bound);
  }
  if (type == ValueType::Logical && !lMemo) return logicalLiteral(uData.asLogical(), target, bound);
  if (type == ValueType::Array && sql::SR_GETSERIALIZEARRAYASJSON())
    return Quoted(Value(platform::toJson(uData)), false, std::nullopt, nDec, targetId, false, bound);
  return Quoted(Value(sql::serialForm(uData)), false, std::nullopt, nDec, targetId, false, bound);
}

std::string SR_WORKAREA::Quoted(const Value& uData, bool trim, std::optional<int> nLen, std::optional<int> nDec,
                                std::optional<int> nTargetDB, bool lSynthetic, sql::StatementValue* bound) {
  if (bound) *bound = {};
  const sql::Dialect& server = dialect();
  const ValueType type = uData.type();

  if (type == ValueType::Text) {
    std::string text = uData.asText();
    if (nLen && text.size() > static_cast<std::size_t>(std::max(*nLen, 0)))
      text.resize(static_cast<std::size_t>(std::max(*nLen, 0)));
    if (nTCCompat > 0) trim = false;
    return textLiteral(text, server.comparesTextWithoutTrailingBlanks() || trim, server, bound);
  }
  if (type == ValueType::Date) {
    if (server.emptyDateIsNull() && uData.asDate().empty())
      return lSynthetic ? std::string(8, ' ') : nullLiteral(bound);
    return quotedDate(platform::dtos(uData.asDate()), bound);
  }
  if (type == ValueType::Timestamp && server.writesTimestampLiterals())
    return timestampLiteral(uData.asTimestamp(), nLen, bound);
  if (type == ValueType::Number) {
    if (nLen) return bareNumber(numberLiteral(uData.asNumberFull(), *nLen, nDec.value_or(0)), bound);
    return bareNumber(ltrimmed(platform::numberText(uData.asNumberFull())), bound);
  }
  if (type == ValueType::Logical) return logicalLiteral(uData.asLogical(), server, bound);
  if (type == ValueType::Array && sql::SR_GETSERIALIZEARRAYASJSON())
    return Quoted(Value(platform::toJson(uData)), trim, nLen, nDec, nTargetDB, false, bound);
  return Quoted(Value(sql::serialForm(uData)), trim, nLen, nDec, nTargetDB, false, bound);
}

Value SR_WORKAREA::ConvType(std::string cData, const std::string& cType, bool& lPartialSeek, int nThis, bool lLike,
                            bool lPeriodEnd) {
  const sql::FieldType type = sql::fieldType(cType);
  const auto pattern = [&]() {
    if (lLike && lPartialSeek) return Value(platform::rtrim(cData + "%"));
    return Value(cData);
  };
  if (type == sql::FieldType::Character) {
    if (cData.size() < static_cast<std::size_t>(std::max(nThis, 0))) lPartialSeek = true;
    return pattern();
  }
  if (type == sql::FieldType::Numeric) return Value(platform::val(cData));
  if (type == sql::FieldType::Date || type == sql::FieldType::Timestamp) {
    const std::size_t full = type == sql::FieldType::Date ? 8 : 15;
    // A date given in part names a period ("2024", "202403"): the seek
    // starts where an index of its DTOS keys would, at the period's first
    // day, or at its last one when it reads backward.
    if (!cData.empty() && cData.size() < full) {
      nPartialDateSeek = static_cast<int>(cData.size());
      lPartialSeek = true;
      if (type == sql::FieldType::Date) return Value(lPeriodEnd ? lastDateOfPrefix(cData) : firstDateOfPrefix(cData));
      return Value(lPeriodEnd ? lastTimestampOfPrefix(cData) : firstTimestampOfPrefix(cData));
    }
    lPartialSeek = false;
    if (type == sql::FieldType::Date) return Value(platform::stod(cData));
    return Value(platform::stot(cData));
  }
  if (type == sql::FieldType::Logical) return Value(platform::at(cData, "SY.T.") > 0);
  return pattern();
}

}  // namespace vorel::sqlarea
