#pragma once
// The two files an export run leaves in the current folder: the log of the
// records the database refused (and of the files not exported), and the
// duration file. Both are named after the run's end, so that the runs of a
// night keep their own.

#include <string>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::app {

// "20190213_1507": the date and the hours and minutes of `at`.
std::string exportStamp(platform::Timestamp at);
// "vorel<stamp>.log" and "duracao_<stamp>.txt".
std::string exportLogName(platform::Timestamp end);
std::string exportDurationName(platform::Timestamp end);

// The texts of the log as the run gathers them. Every line ends in CR LF.
class ExportLog {
 public:
  // A file the user declined in the interactive run: the question asked of
  // it, without " ? (S/N)". The block's header comes before the first one.
  void skipped(const std::string& question);
  // The refused records of one file: its block is opened by the first and
  // closed by endFile. A reason (a record refused for another cause than its
  // key) follows the key expression.
  void refused(const std::string& file, const std::string& description, const std::string& alias, long long recno,
               const std::string& keyValue, const std::string& keyExpression, const std::string& reason = {});
  void endFile();
  // A line of its own among the blocks (a file that was passed over).
  void note(const std::string& line);
  // Where a run that could not go on stopped; written after everything else.
  void stopped(const std::string& line) { stopped_ = line; }
  // One exported file's account of its records and of the values named
  // (export_counts.hpp), in the counts part after the refused records.
  // Telling: the file had more than live records written as they were (a
  // refusal, a value named, a stop, records past its header); a run of
  // files without any leaves no log, as every record went in as it was.
  void counts(const std::vector<std::string>& lines, bool telling);

  bool empty() const { return skipped_.empty() && refused_.empty() && !countsTell_ && stopped_.empty(); }
  // The whole log: the skipped files, the refused records, the counts part,
  // the stop line and the final CR LF.
  std::string text() const;
  // The duration file's content.
  std::string durationText(const std::string& start, const std::string& end) const;

 private:
  std::string skipped_;
  std::string refused_;
  std::string counts_;
  bool countsTell_ = false;
  std::string stopped_;
  bool fileOpen_ = false;
};

// The refused record's line: the record number right-aligned in 10, three
// blanks, the key value filled to 40 (three blanks when it is longer), the
// key expression; then, when there is one, three blanks and the reason.
std::string refusedLine(long long recno, const std::string& keyValue, const std::string& keyExpression,
                        const std::string& reason = {});

}  // namespace vorel::app
