#pragma once
// The interactive connection dialog of the main menu, and the defaults that
// choosing a database type fills in (also for the create-database form).

#include "platform/value/value.hpp"

namespace vorel::app {

inline constexpr const char* kDefaultDialogPassword = "qerbix";

// The password the type defaults fill in: the one set with
// SETDEFAULTPASSWORD, else the environment variable VOREL_DEFAULT_PASSWORD
// when it is set, else kDefaultDialogPassword. SETDEFAULTPASSWORD returns the
// password in force before the call and sets a new one when given a
// non-empty text.
platform::Value SETDEFAULTPASSWORD(const platform::Value& password = {});
std::string defaultDialogPassword();
// Forgets a password set with SETDEFAULTPASSWORD (tests).
void resetDefaultDialogPassword();

// COMUNICAR: the form, then SR_ADDCONNECTION with its entries. On success
// NCNN and the active-connection variables name the new connection; left
// without one, NCNN and V_TIPO_BANCO_DADOS are as they were.
void COMUNICAR();

// The check of the type field: true for "M" or "P" after filling host,
// database, user and password with the type's defaults; otherwise false
// after "Somente pode ser M-P !". CON_001 reads WBANCOD and fills WARQUI,
// WBASED, WUSUAR, WSENHA; CON_002 reads W_BANCOD and fills
// W_LOCALHOST_OU_IP, WBASED, WUSUAR, W_SENHA.
bool CON_001();
bool CON_002();

// Makes COMUNICAR the main menu's connection dialog.
void installConnectionDialog();

}  // namespace vorel::app
