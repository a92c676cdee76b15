#pragma once
// The fields of the shell's forms: a label, and one column after it an edit
// field bound to a shared variable by name, entered through G_F2NAO.

#include <string>

#include "platform/console/get.hpp"

namespace vorel::app {

// Shows the label at row, col and gives the field that follows it.
platform::console::GetField formField(int row, int col, const std::string& label, const std::string& variable,
                                      std::string picture = {});

// A variable's text padded (or cut) to width; blanks when it holds no text.
std::string paddedText(const std::string& variable, std::size_t width);

}  // namespace vorel::app
