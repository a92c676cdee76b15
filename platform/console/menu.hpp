#pragma once
// The light-bar menu: prompts at fixed places, the current one highlighted in
// the enhanced colour. Up/Left and Down/Right move (wrapping round the ends
// when the wrap setting is on), Home and End go to the ends, Enter, PgUp and
// PgDn choose the current prompt, the first non-blank letter of a prompt
// chooses it at once, and Escape gives 0.

#include <string>
#include <vector>

namespace vorel::platform::console {

struct MenuPrompt {
  int row = 0;
  int col = 0;
  std::string text;
};

// Returns the 1-based number of the chosen prompt, 0 on Escape (or with no
// prompts). `initial` out of range starts on the first.
int menuTo(const std::vector<MenuPrompt>& prompts, int initial = 1);

}  // namespace vorel::platform::console
