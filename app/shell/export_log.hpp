#pragma once
// The two files an export run leaves in the current folder: the log of the
// records the database refused (and of the files not exported), and the
// duration file. Both are named after the run's end, so that the runs of a
// night keep their own.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::app {

// "20190213_1507": the date and the hours and minutes of `at`.
std::string exportStamp(platform::Timestamp at);
// "vorel<stamp>.log" and "duracao_<stamp>.txt".
std::string exportLogName(platform::Timestamp end);
std::string exportDurationName(platform::Timestamp end);

// The headings of the refused records, one per reason: the column header
// of a group is "     Linha   " + the heading filled to 40 + "Campo da
// Chave" and 15 blanks.
namespace refusal {
inline const std::string Duplicate = "Conteudo Duplicado";               // a unique key holds the value
inline const std::string InvalidValue = "Valor Invalido para a Coluna";  // a value its column cannot take
inline const std::string RuleBroken = "Regra da Tabela Violada";         // NOT NULL, foreign key, check
inline const std::string Conflict = "Conflito com Outra Transacao";      // every try lost to another writer
}  // namespace refusal

// The column header of a group of refused records.
std::string refusalHeader(const std::string& heading);

// The texts of the log as the run gathers them. Every line ends in CR LF.
class ExportLog {
 public:
  // A file the user declined in the interactive run: the question asked of
  // it, without " ? (S/N)". The block's header comes before the first one.
  void skipped(const std::string& question);
  // The refused records of one file: its block is opened by the first and
  // closed by endFile. Inside it the records stand under the heading of
  // their reason (refusal::Duplicate and the others below), each heading
  // once, in the order of its first record. A reason text (a record refused
  // for a conflict) follows the key expression.
  void refused(const std::string& file, const std::string& description, const std::string& alias, long long recno,
               const std::string& keyValue, const std::string& keyExpression, const std::string& reason = {},
               const std::string& heading = refusal::Duplicate);
  void endFile();
  // A line of its own among the blocks (a file that was passed over).
  void note(const std::string& line);
  // A line of the duration file after the times (a folder without a file
  // to export).
  void durationLine(const std::string& line) { durationLines_.push_back(line); }
  // Where a run that could not go on stopped; written after everything else.
  void stopped(const std::string& line) { stopped_ = line; }
  // One exported file's account of its records and of the values named
  // (export_counts.hpp), in the counts part after the refused records.
  // Telling: the file had more than live records written as they were (a
  // refusal, a value named, a stop, records past its header); a run of
  // files without any leaves no log, as every record went in as it was.
  void counts(const std::vector<std::string>& lines, bool telling);

  bool empty() const { return skipped_.empty() && refused_.empty() && !countsTell_ && stopped_.empty() && !open_; }
  // The whole log: the skipped files, the refused records, the counts part,
  // the stop line and the final CR LF.
  std::string text() const;
  // The duration file's content.
  std::string durationText(const std::string& start, const std::string& end) const;

 private:
  // The block of the file being copied, kept apart until it closes: its
  // records gather under their headings.
  struct Block {
    std::string title;
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;  // heading, lines
  };
  static std::string rendered(const Block& block);

  std::string skipped_;
  std::string refused_;
  std::string counts_;
  bool countsTell_ = false;
  std::string stopped_;
  std::vector<std::string> durationLines_;
  std::optional<Block> open_;
};

// The refused record's line: the record number right-aligned in 10, three
// blanks, the key value filled to 40 (three blanks when it is longer), the
// key expression; then, when there is one, three blanks and the reason.
std::string refusedLine(long long recno, const std::string& keyValue, const std::string& keyExpression,
                        const std::string& reason = {});

}  // namespace vorel::app
