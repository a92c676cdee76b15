#pragma once
// The layer's modal message box with option buttons (SQLBINDBYVAL): the
// message turned into lines and the colour pairs read the layer's way, shown
// by the console's message box. With the NOALERT switch nothing is shown.

#include <string>
#include <utility>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::sql {

// The NOALERT start switch (//NOALERT on the command line): the box returns
// at once without showing anything. The first box asks the start switches
// and the answer holds for the run; setNoAlert gives the answer instead, and
// forgetNoAlert makes the next box ask again (tests).
void setNoAlert(bool on);
void forgetNoAlert();

// The chosen option (1-based), 0 on Escape; NIL when nothing was shown.
platform::Value SQLBINDBYVAL(const platform::Value& message = {}, const platform::Value& options = {},
                             const platform::Value& colours = {}, const platform::Value& delay = {});
std::string COLORLETTER(const platform::Value& text);
bool COLORVALID(const platform::Value& text);

// The screen trace of a connection: the statement, waiting for confirmation.
void showTracedCommand(const std::string& command);

// The message lines the box shows: ";" splits, lines wrap at 58.
std::vector<std::string> messageLines(const platform::Value& message);
// The normal and highlight pairs ("W+/R", "W+/B") of a colour argument.
std::pair<std::string, std::string> boxColours(const platform::Value& colours);

}  // namespace vorel::sql
