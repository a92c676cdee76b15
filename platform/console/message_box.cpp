/*
 * Breaks a message into lines and shows it in a centred box with a row of options. messageLines
 * prepares the text; messageBox sizes the box from the lines and options, saves the screen
 * beneath, loops on keys and puts the screen, cursor and held output back before it returns. The
 * result is the number of the option counted from 1, or 0 for Escape.
 */
#include "platform/console/message_box.hpp"

#include <algorithm>
#include <cctype>

#include "platform/console/code_page.hpp"
#include "platform/console/console.hpp"

namespace vorel::platform::console {

std::vector<std::string> messageLines(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  // A width of 0 would cut nothing off and loop for ever.
  if (width == 0) width = 1;
  std::size_t start = 0;
  for (;;) {
    auto semi = text.find(';', start);
    std::string_view part = text.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
    while (part.size() > width) {
      std::size_t cut = width;
      // Looks backwards for the last blank, starting at index width itself, since a blank just
      // past a full line is a good break. At width 7 "one two three" gives "one two" and then "
      // three", the blank staying with the rest.
      for (std::size_t i = width + 1; i-- > 0;)
        if (i < part.size() && (part[i] == ' ' || part[i] == '\t')) {
          cut = i;
          break;
        }
      // A blank found only at the front would cut nothing, so the line is cut at the full width
      // and the loop moves on.
      if (cut == 0) cut = width;
      std::string first(part.substr(0, cut));
      while (!first.empty() && (first.back() == ' ' || first.back() == '\t')) first.pop_back();
      lines.push_back(first);
      part.remove_prefix(cut);
    }
    // Empty parts are kept: "a;;b" gives an empty line in the middle, and an empty text gives one
    // empty line.
    lines.emplace_back(part);
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return lines;
}

int messageBox(const std::vector<std::string>& lines, const std::vector<std::string>& givenOptions,
               const Colour& normal, const Colour& highlight, double delaySeconds) {
  Console& con = console();
  std::vector<std::string> options;
  // The result counts the options kept here, not those given. The letter search below also relies
  // on none being empty.
  for (const auto& o : givenOptions)
    if (!o.empty()) options.push_back(o);
  if (options.empty()) options.push_back("Ok");
  const int nLines = static_cast<int>(lines.size());

  int width = 0;
  for (const auto& l : lines) width = std::max(width, static_cast<int>(l.size()));
  width += 2;
  if (nLines == 1) width += 4;
  int optionsWidth = 2;
  // Each option takes its text, a blank on either side and a gap of two: "Quit" and "Retry" need 2
  // + 8 + 9 = 19 columns.
  for (const auto& o : options) optionsWidth += static_cast<int>(o.size()) + 4;
  width = std::max(width, optionsWidth);

  const int top = static_cast<int>((kRows - 1 - (nLines + 4)) / 2.0 + 0.5);
  const int left = static_cast<int>((kCols - 1 - (width + 2)) / 2.0 + 0.5);
  // The height is the lines plus four rows: two for the frame, an empty one and the option row.
  const int bottom = top + nLines + 3;
  const int right = left + width + 1;
  const int optionRow = top + nLines + 2;
  std::vector<int> optionCol;
  int col = left + (width - optionsWidth) / 2 + 2;
  for (const auto& o : options) {
    optionCol.push_back(col);
    col += static_cast<int>(o.size()) + 4;
  }

  // The box must be seen even inside a batch of held output.
  int held = con.dispCount();
  while (con.dispCount() > 0) con.dispEnd();
  const int curRow = con.row(), curCol = con.col();
  const CursorShape shape = con.setCursor(CursorShape::None);
  // Must come before the box is drawn, or the restore at the end would bring back the box itself.
  const SavedRect under = con.save(top, left, bottom, right);

  con.box(top, left, bottom, right, std::string(kFrameSingle) + " ", normal);
  for (int i = 0; i < nLines; ++i) {
    int len = static_cast<int>(lines[static_cast<std::size_t>(i)].size());
    con.say(top + 1 + i, left + 1 + static_cast<int>((width - len) / 2.0 + 0.5), lines[static_cast<std::size_t>(i)],
            normal);
  }

  const int n = static_cast<int>(options.size());
  int chosen = 0;
  int result = -1;
  double delay = delaySeconds;
  while (result < 0) {
    con.dispBegin();
    for (int i = 0; i < n; ++i)
      con.say(optionRow, optionCol[static_cast<std::size_t>(i)], " " + options[static_cast<std::size_t>(i)] + " ",
              i == chosen ? highlight : normal);
    con.dispEnd();
    int k = con.inkey(delay);
    switch (k) {
      case 0:
      case key::Enter:
      case key::Space:
        // No key within the delay (0) accepts the highlighted option, just as Enter does.
        result = chosen + 1;
        break;
      case key::Esc:
        result = 0;
        break;
      case key::Left:
      case key::ShiftTab:
        if (n > 1) {
          chosen = chosen == 0 ? n - 1 : chosen - 1;
          // Moving the highlight drops the caller's delay for the waits that follow.
          delay = 0;
        }
        break;
      case key::Right:
      case key::Tab:
        if (n > 1) {
          chosen = chosen == n - 1 ? 0 : chosen + 1;
          delay = 0;
        }
        break;
      default:
        if (k > 32 && k <= 255) {
          for (int i = 0; i < n; ++i) {
            const std::string& o = options[static_cast<std::size_t>(i)];
            if (std::toupper(static_cast<unsigned char>(o[0])) == std::toupper(k)) {
              result = i + 1;
              break;
            }
          }
        }
        break;
    }
  }

  con.restore(under);
  con.setCursor(shape);
  con.setPos(curRow, curCol);
  // Opens as many batches as were closed above, so that the caller's own dispEnd calls still
  // match.
  for (int i = 0; i < held; ++i) con.dispBegin();
  return result;
}

}  // namespace vorel::platform::console
