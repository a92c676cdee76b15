#pragma once
// The progress of a transfer run as lines of text, for whoever reads the
// output of an unattended run (a script, a scheduled job). There the gauge
// and the record counter of the screen come out only when the program next
// comes to rest, and a folder of a million records would run for minutes
// without a word. A line names the file, the records done of its records and
// the percent the gauge would show:
//
//   Exportando m001.dbf: 1500 de 4000 registros (38 %)
//
// one at most every interval while a file is copied, and a last one when the
// copy of the file ends, however it ends. On a terminal, which shows the
// screen itself, the console writes no such lines.

#include <functional>
#include <string>

namespace vorel::app {

class ProgressLines {
 public:
  // Milliseconds from a clock that never goes back.
  using Clock = std::function<long long()>;
  // One line, without its line end, in the console's code page.
  using Write = std::function<void(const std::string&)>;

  static constexpr long long kIntervalMs = 5000;

  // `verb` opens each line ("Exportando", "Importando"). Without a clock or
  // a writer, the console's back end gives the time and takes the lines, so
  // that only plain output shows them and a test's in-memory back end keeps
  // them at the time it sets.
  explicit ProgressLines(std::string verb, long long intervalMs = kIntervalMs, Clock clock = {}, Write write = {});
  // A file still under way gets its last line.
  ~ProgressLines();
  ProgressLines(const ProgressLines&) = delete;
  ProgressLines& operator=(const ProgressLines&) = delete;

  // `done` of the `total` records of `file` are copied. The first count of
  // a file starts its clock; a line follows once intervalMs have passed
  // since then or since its last line. A count of another file ends the
  // one under way first.
  void reached(const std::string& file, long long done, long long total);
  // The copy of the file under way has ended: its last line, unless the
  // line written last already said the same. Nothing when no file is under
  // way (its copy never counted a record, or it was ended already).
  void finish();

  // The line for a count.
  static std::string line(const std::string& verb, const std::string& file, long long done, long long total);

 private:
  long long now() const;
  void write(const std::string& text);
  // Plain output writes the screen's rows when the program comes to rest;
  // the rows that tell of a file (its name, its record total) go out before
  // its first line, and its last count before its last line, so that the
  // output reads in order.
  void settleScreen() const;

  std::string verb_;
  long long intervalMs_;
  Clock clock_;
  Write write_;
  std::string file_;  // the file under way; empty when none
  long long done_ = 0;
  long long total_ = 0;
  long long lineAt_ = 0;  // when its clock started or its last line was written
  std::string lastLine_;  // the line written last for the file under way
};

}  // namespace vorel::app
