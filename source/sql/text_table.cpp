/*
 * Lays out a query result as a fixed-width text table: a heading line, then the rows. The caller
 * supplies the data through two callbacks, next to move to a row and field to read a column of it,
 * so no cursor is touched here. Column widths are worked out once from the field descriptions and
 * used for headings, cells and memo continuation lines alike, which keeps the columns aligned.
 */
#include "source/sql/text_table.hpp"

#include <algorithm>
#include <vector>

#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/text_form.hpp"

namespace vorel::sql {

using platform::Value;
namespace tf = textform;

namespace {

using platform::kCrLf;

std::string padTo(std::string s, std::size_t width) {
  if (s.size() > width)
    s.resize(width);
  else
    s.append(width - s.size(), ' ');
  return s;
}

// Word-wrapped lines of a memo text at the given width (hard line breaks kept).
std::vector<std::string> wrapMemo(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  if (width == 0) width = 1;
  std::size_t start = 0;
  // The comparison includes the end of the text, so an empty text, or one ending in a line break,
  // still gives a last empty line.
  while (start <= text.size()) {
    std::size_t eol = text.find('\n', start);
    std::string para = text.substr(start, eol == std::string::npos ? std::string::npos : eol - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    while (para.size() > width) {
      // The search includes position width, so a word that fills the line exactly stays whole:
      // "hello big world" at width 10 is cut at 9 into "hello big" and "world". Without a usable
      // blank the cut falls at width, so each pass shortens para and the loop ends.
      std::size_t cutAt = para.rfind(' ', width);
      if (cutAt == std::string::npos || cutAt == 0) cutAt = width;
      lines.push_back(tf::rtrim(para.substr(0, cutAt)));
      para = tf::ltrim(para.substr(cutAt));
    }
    lines.push_back(para);
    if (eol == std::string::npos) break;
    start = eol + 1;
  }
  return lines;
}

}  // namespace

std::string textTable(const Fields& fields, const TextTableRules& rules, const std::function<bool()>& next,
                      const std::function<Value(int)>& field) {
  std::vector<std::size_t> widths;
  std::string out;
  for (const auto& f : fields) {
    std::size_t w = f.fieldType() == FieldType::Memo
                        ? std::max<std::size_t>(f.name.size(), rules.showTxtMemo ? 79 : 30)
                        : std::max<std::size_t>(f.name.size(), static_cast<std::size_t>(std::max(0, f.length)));
    widths.push_back(w);
    std::string head = f.name;
    if (head.size() < w) head.append(w - head.size(), '-');
    out += head + " ";
  }
  out += kCrLf;

  int counter = 0;
  // The limit is tested first, so no row is fetched and then dropped. It is tested between rows
  // only: a row once begun is written with all its memo lines.
  while (counter <= rules.maxTextLines && next()) {
    std::vector<std::vector<std::string>> wrapped(fields.size());
    std::size_t extra = 1;
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      Value v = field(static_cast<int>(i + 1));
      if (fields[i].fieldType() == FieldType::Memo) {
        wrapped[i] = wrapMemo(v.isText() ? v.asText() : SR_VAL2CHAR(v), widths[i]);
        extra = std::max(extra, wrapped[i].size());
        line += padTo(wrapped[i].empty() ? std::string() : wrapped[i][0], widths[i]) + " ";
      } else if (v.isNumber()) {
        // In the column's own width: STR()'s default width, cut to the
        // column, would drop the digits.
        line += padTo(SR_VAL2CHAR(v, std::max(1, fields[i].length), fields[i].decimals), widths[i]) + " ";
      } else {
        line += padTo(SR_VAL2CHAR(v), widths[i]) + " ";
      }
    }
    out += line + kCrLf;
    ++counter;
    // Without this option a memo shows its first wrapped line only.
    if (rules.showTxtMemo) {
      for (std::size_t n = 1; n < extra; ++n) {
        std::string more;
        for (std::size_t i = 0; i < fields.size(); ++i) {
          // Columns with nothing left to show are filled with blanks to hold their place.
          std::string part =
              fields[i].fieldType() == FieldType::Memo && n < wrapped[i].size() ? wrapped[i][n] : std::string();
          more += padTo(part, widths[i]) + " ";
        }
        out += more + kCrLf;
        ++counter;
      }
    }
  }
  return out;
}

}  // namespace vorel::sql
