#pragma once
// The texts of the layers' errors as the runs show and write them. The
// layers put the failed statement on lines of their own, and whole: an
// INSERT carries every memo of its record, hundreds of kilobytes of it. The
// screen, the error box, error.log and the run's own files get one line, cut
// to a readable length that keeps the server's reason (which comes before
// the statement) and says how long the text was.

#include <cstddef>
#include <string>

#include "platform/error/error.hpp"

namespace vorel::app {

// Every run of blanks that holds a line end or a tab folded into one blank;
// none at the ends. Other blanks stay as they are.
std::string oneLine(const std::string& text);

// The first `keep` characters of oneLine(text), followed, when it is longer,
// by " ... (N caracteres)" with its full length.
inline constexpr std::size_t kReadableErrorLength = 400;
std::string readableError(const std::string& text, std::size_t keep = kReadableErrorLength);

// The engine's refusal of a name that holds no regular file (a folder, a
// FIFO, a device) as the runs say it: "<file> nao e um arquivo comum", the
// file as the error names it. Empty for any other error.
std::string notRegularFileText(const platform::Error& e);

}  // namespace vorel::app
