#pragma once
// The fields of the shell's forms: a label, and one column after it an edit
// field bound to a shared variable by name, entered through G_F2NAO.

#include <functional>
#include <string>
#include <vector>

#include "platform/console/get.hpp"

namespace vorel::app {

// Shows the label at row, col and gives the field that follows it.
platform::console::GetField formField(int row, int col, const std::string& label, const std::string& variable,
                                      std::string picture = {});

// The checks of the connection forms, whose fields begin with the type,
// host, database and user: the type field passes `typeCheck` (which may fill
// the other fields' defaults: they show at once, not only when the cursor
// reaches each one), and host, database and user must not be empty.
void addConnectionChecks(std::vector<platform::console::GetField>& fields, std::function<bool()> typeCheck);

// A variable's text padded (or cut) to width; blanks when it holds no text.
std::string paddedText(const std::string& variable, std::size_t width);

}  // namespace vorel::app
