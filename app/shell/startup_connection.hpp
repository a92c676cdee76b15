#pragma once
// The start-up connection: parameters from the export command line or from
// vorel.ini, the connection through the SQL layer and the shared variables
// that record it.

#include "platform/value/value.hpp"

namespace vorel::app {

// CONECTAR_COM_VOREL_INI(W_EXP_DBF, WTIPO_BD, W_HOST, W_DATABASE, W_USUARIO,
// W_SENHA); absent arguments are NIL. Leaves NCNN above 0 when connected, 0
// after a failed attempt, and as it was when no connection is tried.
void CONECTAR_COM_VOREL_INI(const platform::Value& expFlag, const platform::Value& type, const platform::Value& host,
                            const platform::Value& database, const platform::Value& user,
                            const platform::Value& password);

// Switches the catalogue to DBF files (no run calls it).
void CONECTAR_BANCO_DADOS_N_FILES4();
// Kept for the modules that name it: does nothing and answers false.
bool FAZER_CONECXAO_COM_O_BD(const platform::Value& type, const platform::Value& user, const platform::Value& password,
                             const platform::Value& database, const platform::Value& host);

// Makes CONECTAR_COM_VOREL_INI the program's start-up connection.
void installStartupConnection();

}  // namespace vorel::app
