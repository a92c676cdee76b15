#pragma once
// EXPORTAR: copies every DBF file of the current folder into a table of the
// connected database, with the catalogue's unique key as primary key and
// its indexes, one transaction per record. Records the database refuses go
// to the log file vorel<date>_<hhmm>.log; the run's start and end times to
// duracao_<date>_<hhmm>.txt.
//
// Unattended (W_EXP_DBF "S", the program started with EXP) it answers its
// own questions; otherwise it reads the mask and the index flag and asks.

#include <functional>

#include "platform/value/value.hpp"

namespace vorel::app {

using platform::Value;

// What the run takes from outside besides the screen and the database: the
// clock its times and file names come from.
struct ExportHooks {
  std::function<platform::Timestamp()> clock;  // empty: the local clock
};

// A DBF file with two fields of one name ends the program (exit code 0)
// before any table is touched. A record the database refuses is logged and
// the run goes on. Anything that stops the run half-way (a lost session, a
// DBF that cannot be read in the middle, a failed drop, create or index)
// writes both files with a line saying where it stopped, then reaches the
// default handler offering Quit alone: the exit code is 1.
void EXPORTAR(const Value& W_EXP_DBF);
void EXPORTAR(const Value& W_EXP_DBF, const ExportHooks& hooks);

// Makes EXPORTAR the main loop's export run.
void installExportRun();

}  // namespace vorel::app
