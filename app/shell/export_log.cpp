/*
 * Builds the text of the export's log and duration file in memory and leaves the writing to the
 * caller. Refused records gather in an open block, grouped by heading, until endFile renders it
 * into the refused text, so endFile must run before the next file's first refusal. Skipped
 * questions and counts have buffers of their own, and text() joins the parts.
 */
#include "app/shell/export_log.hpp"

#include <cstdio>

#include "platform/value/date.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

namespace {

using platform::kCrLf;

void line(std::string& out, std::string_view text) {
  out += text;
  out += kCrLf;
}

}  // namespace

std::string exportStamp(platform::Timestamp at) {
  // Whole minutes since midnight, seconds dropped: 54,420,000 ms gives 907, printed as 1507 (907 /
  // 60 = 15, 907 % 60 = 7).
  const int minutes = at.millis / 60000;
  char hhmm[8];
  std::snprintf(hhmm, sizeof hhmm, "%02d%02d", (minutes / 60) % 100, minutes % 60);
  return platform::dtos(platform::Date{at.julian}) + "_" + hhmm;
}

std::string exportLogName(platform::Timestamp end) { return "vorel" + exportStamp(end) + ".log"; }
std::string exportDurationName(platform::Timestamp end) { return "duracao_" + exportStamp(end) + ".txt"; }

std::string refusedLine(long long recno, const std::string& keyValue, const std::string& keyExpression,
                        const std::string& reason) {
  std::string out = platform::padl(std::to_string(recno), 10) + "   " + keyValue;
  // A 12-character value gets 28 blanks, so the expression starts after 53 characters, under its
  // column header; a value of 40 or more pushes it right.
  out += keyValue.size() < 40 ? std::string(40 - keyValue.size(), ' ') : std::string(3, ' ');
  out += keyExpression;
  if (!reason.empty()) out += "   " + reason;
  return out;
}

void ExportLog::skipped(const std::string& question) {
  if (skipped_.empty()) {
    line(skipped_, " ");
    line(skipped_, "Arquivos Nao Exportados, nao sao do vorel");
    line(skipped_, std::string(42, '-'));
  }
  line(skipped_, question);
}

std::string refusalHeader(const std::string& heading) {
  return "     Linha   " + platform::padr(heading, 40) + "Campo da Chave" + std::string(15, ' ');
}

void ExportLog::refused(const std::string& file, const std::string& description, const std::string& alias,
                        long long recno, const std::string& keyValue, const std::string& keyExpression,
                        const std::string& reason, const std::string& heading) {
  // Only the first refusal sets the title; the file, description and alias of later calls are
  // ignored while the block is open.
  if (!open_) open_ = Block{"-> Arquivo.: " + file + "-" + description + "  -  Alias.: " + alias, {}};
  auto group = open_->groups.begin();
  while (group != open_->groups.end() && group->first != heading) ++group;
  // The iterator is taken from insert because growing the vector can invalidate the old one.
  if (group == open_->groups.end()) group = open_->groups.insert(group, {heading, {}});
  group->second.push_back(refusedLine(recno, keyValue, keyExpression, reason));
}

std::string ExportLog::rendered(const Block& block) {
  std::string out;
  line(out, " ");
  line(out, std::string(76, '-'));
  line(out, block.title);
  line(out, std::string(76, '-'));
  for (const auto& [heading, lines] : block.groups) {
    line(out, refusalHeader(heading));
    for (const std::string& l : lines) line(out, l);
  }
  line(out, std::string(76, '-'));
  line(out, " ");
  return out;
}

void ExportLog::endFile() {
  if (!open_) return;
  refused_ += rendered(*open_);
  open_.reset();
}

void ExportLog::note(const std::string& text) {
  // Written at once, so a note made while a block is open comes out before that block.
  line(refused_, " ");
  line(refused_, text);
}

void ExportLog::counts(const std::vector<std::string>& lines, bool telling) {
  // Once set, the flag stays set: a later file that is not telling cannot make the log count as
  // empty again.
  countsTell_ = countsTell_ || telling;
  if (counts_.empty()) {
    line(counts_, " ");
    line(counts_, "Registros por arquivo: lidos = gravados + recusados + apagados passados");
    line(counts_, std::string(76, '-'));
  }
  for (const std::string& l : lines) line(counts_, l);
}

std::string ExportLog::text() const {
  // A run that stopped inside a file still closes that file's block.
  std::string out = skipped_ + refused_ + (open_ ? rendered(*open_) : std::string());
  out += counts_;
  if (!stopped_.empty()) line(out, stopped_);
  return out + std::string(kCrLf);
}

std::string ExportLog::durationText(const std::string& start, const std::string& end) const {
  std::string out;
  line(out, "Hora Inicial.: " + start + "     Hora Final...: " + end);
  for (const std::string& l : durationLines_) line(out, l);
  if (!stopped_.empty()) line(out, stopped_);
  return out;
}

}  // namespace vorel::app
