#pragma once
// The program entry and the main loop.

#include <string>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::app {

using platform::Value;

// MAIN(CDSN, WTIPO_BD, W_HOST, W_DATABASE, W_USUARIO, W_SENHA): the program's
// arguments in order; missing ones are NIL.
void MAIN(const std::vector<Value>& args);

// The arguments of the command line that MAIN receives: those beginning
// "//" are the platform's own switches and are left out. The password of an
// export start (`EXP type host database user password`) is wiped from argv
// once copied, so that the process list does not show it.
std::vector<Value> programArguments(int argc, char** argv);

// UPLOAD(CBASEDIR, CPREFIX, CDRIVER): the main loop; reads W_EXP_DBF and
// W_IMP_ECF as shared variables. The parameters are not used.
void UPLOAD(const Value& CBASEDIR, const Value& CPREFIX, const Value& CDRIVER);

// The menu options that need a connection, the main menu's import sub-menu
// and the connected-tables browser.
bool requireConnection();
void importMenu();
void connectedTablesBrowser();

// The connection line of the start screen (row 21), or "" without a
// connection.
std::string connectionLine();

}  // namespace vorel::app
