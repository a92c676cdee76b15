#include "platform/console/error_presenter.hpp"

#include "platform/console/message_box.hpp"

namespace vorel::platform::console {

ErrorChoice ConsoleErrorPresenter::choose(const Error& e) {
  std::vector<std::string> options{"Quit"};
  std::vector<ErrorChoice> meaning{ErrorChoice::Quit};
  if (e.canRetry) {
    options.emplace_back("Retry");
    meaning.push_back(ErrorChoice::Retry);
  }
  if (e.canDefault) {
    options.emplace_back("Default");
    meaning.push_back(ErrorChoice::Default);
  }
  // The error's text may hold ";" (SQL), which would otherwise split lines,
  // and a server's message line ends and tabs, which a screen cell cannot
  // show: they stand as blanks.
  std::string text = "Error " + e.summary();
  for (auto& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == ';')
      c = ',';
    else if (byte < 0x20 || byte == 0x7F)
      c = ' ';
  }
  int chosen = messageBox(messageLines(text), options, Colour{15, 4}, Colour{15, 1});
  // Escape (or an unattended run with nobody to answer) quits.
  return chosen >= 1 ? meaning[static_cast<std::size_t>(chosen - 1)] : ErrorChoice::Quit;
}

void presentErrorsOnConsole() {
  static ConsoleErrorPresenter presenter;
  setErrorPresenter(&presenter);
}

}  // namespace vorel::platform::console
