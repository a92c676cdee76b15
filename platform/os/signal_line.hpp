#pragma once
// The last line a copy leaves on plain output when a signal ends the program
// in the middle of it, as it leaves one when the copy ends:
//
//   Importando ecf\m206.dbf: 1500 de 4000 registros (38 %)
//
// A handler that ends the program at a signal (temporary_files.hpp) writes
// it with write(2) alone: the text before the counts sits in memory set
// aside at start, the count changes with one store, and the line is put
// together from them in the handler.

#include <string_view>

namespace vorel::platform {

// The percent a gauge shows for done of total: whole hundredths, rounded
// half away from zero; 0 for a total of 0.
long long gaugePercent(long long done, long long total);

// From now on a signal that ends the program writes `head` (bytes as they
// go out), "<done> de <total> registros (<percent> %)" and a line feed.
// A head too long for the line's room is cut.
void armSignalLine(std::string_view head, long long total);
// The copy has come to `done` records.
void countSignalLine(long long done);
// The copy's line is written or no longer wanted: a signal writes none.
void disarmSignalLine();
// Writes the line, when one is armed, to standard output and disarms it.
// Async-signal-safe.
void writeSignalLine();

}  // namespace vorel::platform
