#pragma once
// The shell's diagnostic routines: offered to callers for trying things out,
// called by none of the program's runs.

#include <string>

#include "app/shell/vorel_ini.hpp"
#include "platform/error/error.hpp"
#include "platform/value/value.hpp"
#include "source/sql/connection.hpp"

namespace vorel::app {

// Shows "waaa := waas9877" on the status line, then reads a variable that
// nobody declares, so that the default error handler comes up: Retry reads
// again, Quit writes error.log and ends the program with exit code 1.
void TESTE_BD_SQL();

// After "Confirma ? (S/N)" answered S: opens "m261" of the current folder in
// a free area under the alias "EC" (default driver, shared or exclusive as the
// Exclusive setting says) and gives each of its 73 rewritten fields its own
// value, in their order, then closes the area. Every field is read before the
// first is written, so a file that lacks one gets the engine's error with
// nothing written; the area is closed on that way out too.
void TESTE_REPLACE();

// Runs a statement of the layer's own SQL dialect ("?" markers filled from
// params) on the active connection, which it stores in `connection`:
// - parsed by SR_SQLPARSE; a statement that does not parse raises through
//   SR_SQLPARSEERROR (the parser's error code and position as the error's
//   arguments) and sends nothing, as a generator error does;
// - generated for the connection's system by SR_SQLCODEGEN;
// - sent with Exec, raising on failure, its rows into the caller's memory
//   variable W_VETOR_RETORNO (which must exist: its read error otherwise,
//   before anything is sent);
// - a query is then sent once more with Execute, its result left open for
//   the caller's Fetch. INSERT, UPDATE and DELETE are sent once only (a
//   second send would repeat the change): W_VETOR_RETORNO gets an empty
//   array and no result is left open.
// Returns true.
bool EXEC_COMANDO_SQL(const platform::Value& statement, const platform::Value& params, sql::SR_CONNECTION*& connection);

// When the data were not saved: "A T E N C A O, Ocorreu um erro e as
// Informacoes nao foram Gravadas !!!" in a message box with an OK button.
void FINAL_GRAVACAO_N_BD(bool saved);

// The report of an error that kept data from being saved, put first into
// "trace.log" through the ERP's GRAVA_ERRO_N_BD (newest report first) and
// shown in a message box. The report's module, routine and line are where
// the error object was made (Error::raisedAt): file name without its
// folder, routine without its scope and parameters; empty and 0 for an
// error built field by field.
void MOSTRA_E_GRAVA_ERRO(const platform::Error& error);

// The ERP's save epilogue; here it has nothing to do.
void FINAL_GRAVACAO_DADOS(bool saved);

// The configuration-file reader under the second name the ERP's code also
// uses: the same function, not a copy.
inline constexpr auto& LER___ARQUIVO_INI = LER_ARQUIVO_INI;

}  // namespace vorel::app
