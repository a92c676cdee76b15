/*
 * Draws all prompts, then loops on keys until one is chosen or Escape leaves. Only the two prompts
 * involved are redrawn when the highlight moves. Positions are counted from 0 inside and from 1 in
 * the result, which leaves 0 free for Escape.
 */
#include "platform/console/menu.hpp"

#include <cctype>

#include "platform/console/console.hpp"
#include "platform/settings/settings.hpp"

namespace vorel::platform::console {

int menuTo(const std::vector<MenuPrompt>& prompts, int initial) {
  int n = static_cast<int>(prompts.size());
  if (n == 0) return 0;
  Console& con = console();
  int cur = initial >= 1 && initial <= n ? initial - 1 : 0;
  auto draw = [&](int i, bool lit) {
    const MenuPrompt& p = prompts[static_cast<std::size_t>(i)];
    con.say(p.row, p.col, p.text, lit ? con.enhanced() : con.standard());
  };
  con.dispBegin();
  for (int i = 0; i < n; ++i) draw(i, i == cur);
  con.dispEnd();
  // Read once, before the first key, so a later change of the setting does not reach a menu
  // already open.
  const bool wrap = setting(Set::Wrap).logicalOr(false);
  for (;;) {
    const MenuPrompt& p = prompts[static_cast<std::size_t>(cur)];
    con.setPos(p.row, p.col);
    int k = con.inkey(0);
    int next = cur;
    switch (k) {
      case key::Esc:
        // With the escape setting off the key is ignored, and the menu can only be left by
        // choosing.
        if (setting(Set::Escape).logicalOr(true)) return 0;
        break;
      case key::Enter:
      case key::PgUp:
      case key::PgDn:
        return cur + 1;
      case key::Up:
      case key::Left:
        next = cur > 0 ? cur - 1 : (wrap ? n - 1 : cur);
        break;
      case key::Down:
      case key::Right:
        next = cur < n - 1 ? cur + 1 : (wrap ? 0 : cur);
        break;
      case key::Home:
        next = 0;
        break;
      case key::End:
        next = n - 1;
        break;
      default:
        // The search starts at the first prompt, not at the current one, so of two prompts with
        // the same letter the earlier is chosen.
        if (k > 32 && k <= 255) {
          int want = std::toupper(k);
          for (int i = 0; i < n; ++i) {
            const std::string& t = prompts[static_cast<std::size_t>(i)].text;
            auto at = t.find_first_not_of(' ');
            if (at != std::string::npos && std::toupper(static_cast<unsigned char>(t[at])) == want) {
              // Unlit before lit: when i is already the current prompt, it must end up
              // highlighted.
              draw(cur, false);
              draw(i, true);
              return i + 1;
            }
          }
        }
        break;
    }
    if (next != cur) {
      draw(cur, false);
      draw(next, true);
      cur = next;
    }
  }
}

}  // namespace vorel::platform::console
