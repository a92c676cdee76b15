/*
 * Accounts for the records of an exported DBF file and names the values that do not reach the
 * table unchanged. ExportValueCheck compares a record's raw bytes with its decoded values and logs
 * each difference, while FileCounts keeps running totals that lines turns into log text. The
 * totals rest on record numbers: a gap between two reached records counts as deleted ones, so
 * reached has to be called in file order, before the record's outcome is noted.
 */
#include "app/shell/export_counts.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/dbf/field_codec.hpp"
#include "platform/value/decimal_digits.hpp"
#include "source/sql/field_types.hpp"
#include "source/sql/logs.hpp"

namespace vorel::app {

using platform::Value;

namespace {

// The bytes as the log shows them: in double quotes, each byte that is no
// printable character as \xNN.
std::string shownBytes(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // The quote and the backslash are escaped too, so neither can be mistaken for the closing
    // quote or an escape. Bytes from 0x80 up go out as they are.
    if (b < 0x20 || b == 0x7F || c == '"' || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string count(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A refusal's reason as the counts group it: the text before its details
// (the tries of a conflict).
std::string reasonGroup(const std::string& reason) {
  if (reason.empty()) return "recusado pelo banco de dados";
  // Without a comma find gives npos and the whole reason is the group; "conflito, 3 tentativas"
  // and "conflito, 5 tentativas" both count under "conflito".
  return reason.substr(0, reason.find(','));
}

}  // namespace

ExportValueCheck::ExportValueCheck(std::string file, const std::vector<platform::FieldInfo>& fields,
                                   sql::ServerFamily family)
    : file_(std::move(file)), fields_(fields), family_(family) {}

void ExportValueCheck::name(long long recno, const platform::FieldInfo& f, const std::string& what) const {
  sql::SR_MSGLOGFILE({Value("EXPORTAR: valor nomeado, arquivo " + file_ + ", registro " + std::to_string(recno) +
                            ", campo " + f.name + ": " + what)});
}

int ExportValueCheck::check(long long recno, const std::string& bytes, const std::vector<Value>& values) const {
  int named = 0;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const platform::FieldInfo& f = fields_[i];
    // Slot 0 of values belongs to no field: field i has its value at i + 1. A field that reaches
    // past the record's bytes, or has no value, is skipped without being counted.
    if (f.offset + f.length > bytes.size() || i + 1 >= values.size()) continue;
    const char* p = bytes.data() + f.offset;
    const Value& v = values[i + 1];
    const sql::FieldType type = sql::fieldType(f.type);
    switch (type) {
      case sql::FieldType::Numeric:
      case sql::FieldType::Float:
        // Both conditions are needed: the bytes must be unclean and the value must still be a
        // number, since the message quotes that number as written.
        if (!platform::dbf::numberBytesClean(p, f.length, static_cast<int>(f.decimals)) && v.isNumber()) {
          // The table's number columns are NOT NULL: an empty number is
          // written as 0, and every value goes with the field's decimals.
          const std::string written = platform::decimalText(v.asNumberFull(), static_cast<int>(f.decimals));
          name(recno, f,
               "gravado " + written + ", os bytes " + shownBytes(std::string_view(p, f.length)) +
                   " nao sao um numero do campo");
          ++named;
        }
        break;
      case sql::FieldType::Date:
        if (f.length == 8 && !platform::dbf::dateBytesClean(p)) {
          name(recno, f, "gravado NULL, os bytes " + shownBytes(std::string_view(p, 8)) + " nao sao uma data");
          ++named;
        }
        break;
      case sql::FieldType::Character:
      case sql::FieldType::Memo:
        if (!sql::keepsNulByte(type, family_) && v.isText() && v.asText().find('\0') != std::string::npos) {
          name(recno, f, "o PostgreSQL nao guarda o byte NUL, gravado o texto sem ele");
          ++named;
        }
        break;
      default:
        break;
    }
  }
  return named;
}

long long recordsBeyondHeader(platform::WorkArea& dbf) {
  Value path, header, record;
  // Any property that cannot be read gives 0, the same answer as no extra records; the record size
  // must be positive because it divides below.
  if (!dbf.info(platform::dbi::FullPath, path) || !dbf.info(platform::dbi::GetHeaderSize, header) ||
      !dbf.info(platform::dbi::GetRecSize, record) || !path.isText() || record.numberOr(0) <= 0)
    return 0;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path.asText(), ec);
  if (ec) return 0;
  const auto start = static_cast<std::uintmax_t>(header.numberOr(0));
  // Also keeps the unsigned subtraction below from wrapping round. With a 200-byte header,
  // 100-byte records and a size of 1001, 801 / 100 gives 8 records; a header counting 6 leaves 2
  // beyond it.
  if (size <= start) return 0;
  // The end-of-file byte after the last record is no record.
  const long long held = static_cast<long long>((size - start) / static_cast<std::uintmax_t>(record.numberOr(1)));
  const long long counted = static_cast<long long>(dbf.reccount());
  return held > counted ? held - counted : 0;
}

void FileCounts::reached(long long recno) {
  // After record 2, reaching 5 adds 5 - 2 - 1 = 2 deleted records, 3 and 4. lastReached_ starts at
  // 0, so deleted records at the top of the file count as well.
  if (recno > lastReached_ + 1) deleted_ += recno - lastReached_ - 1;
  if (recno > lastReached_) lastReached_ = recno;
  ++live_;
}

void FileCounts::refused(const std::string& reason) { ++refused_[reasonGroup(reason)]; }

bool FileCounts::telling(bool stopped) const {
  // Deleted records are passed over by design: alone they are no news.
  return stopped || !refused_.empty() || named_ > 0 || beyond_ > 0;
}

std::vector<std::string> FileCounts::lines(long long last, bool stopped) const {
  long long deleted = deleted_;
  long long read = lastReached_;
  // Deleted records at the end are never followed by a live one, so reached cannot count them.
  // With last 10 and 6 the last one reached, 7 to 10 are added here. After a stop the records
  // beyond were not read and stay out.
  if (!stopped && last > lastReached_) {
    deleted += last - lastReached_;
    read = last;
  }
  long long refused = 0;
  std::string reasons;
  for (const auto& [reason, n] : refused_) {
    refused += n;
    reasons += (reasons.empty() ? "" : ", ") + reason + ": " + std::to_string(n);
  }
  // The record the copy stood on when it stopped is neither.
  const long long inFlight = live_ - written_ - refused;
  std::string line = file_ + ": " + count(read, "registro lido", "registros lidos") + " = " +
                     count(written_, "gravado", "gravados") + " + " + count(refused, "recusado", "recusados");
  if (!reasons.empty()) line += " (" + reasons + ")";
  line += " + " + count(deleted, "apagado passado", "apagados passados");
  if (inFlight > 0) line += " + " + count(inFlight, "interrompido", "interrompidos");
  // As inFlight is live_ less written and refused, this compares read with live_ + deleted. A
  // record reached twice breaks the balance: reaching 5 two times gives 2 live and 4 deleted
  // against 5 read.
  if (read != written_ + refused + deleted + inFlight) line += " (NAO CONFERE)";
  line += "; " + count(named_, "valor nomeado", "valores nomeados") + " (sqlerror.log)";
  std::vector<std::string> out = {line};
  if (beyond_ > 0)
    out.push_back(file_ + ": o cabecalho conta " + std::to_string(header_) + " registros e o arquivo tem " +
                  std::to_string(header_ + beyond_) + "; " + count(beyond_, "registro", "registros") + " depois do " +
                  std::to_string(header_) + " nao exportado(s)");
  return out;
}

}  // namespace vorel::app
