#pragma once
// Key codes as the application's routines compare them: printable keys are
// their code-page byte; the others use the numbers below.

namespace vorel::platform::console::key {

inline constexpr int None = 0;
inline constexpr int CtrlRight = 2;
inline constexpr int PgDn = 3;
inline constexpr int Right = 4;
inline constexpr int Up = 5;
inline constexpr int End = 6;
inline constexpr int Del = 7;
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int CtrlEnter = 10;
inline constexpr int Enter = 13;
inline constexpr int Home = 1;
inline constexpr int Left = 19;
inline constexpr int Ins = 22;
inline constexpr int CtrlEnd = 23;
inline constexpr int CtrlW = 23;
inline constexpr int Down = 24;
inline constexpr int CtrlY = 25;
inline constexpr int CtrlLeft = 26;
inline constexpr int Esc = 27;
inline constexpr int F1 = 28;
inline constexpr int CtrlHome = 29;
inline constexpr int CtrlPgDn = 30;
inline constexpr int CtrlPgUp = 31;
inline constexpr int Space = 32;
inline constexpr int PgUp = 18;
inline constexpr int ShiftTab = 271;
// F2 to F10 are -1 to -9.
inline constexpr int F2 = -1;
inline constexpr int F3 = -2;
inline constexpr int F4 = -3;
inline constexpr int F5 = -4;
inline constexpr int F6 = -5;
inline constexpr int F7 = -6;
inline constexpr int F8 = -7;
inline constexpr int F9 = -8;
inline constexpr int F10 = -9;

// Alt with a letter: the keyboard scan code of the letter plus 256.
constexpr int alt(char letter) {
  constexpr int codes[26] = {286, 304, 302, 288, 274, 289, 290, 291, 279, 292, 293, 294, 306,
                             305, 280, 281, 272, 275, 287, 276, 278, 303, 273, 301, 277, 300};
  char c = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 32) : letter;
  return c >= 'A' && c <= 'Z' ? codes[c - 'A'] : 0;
}
inline constexpr int AltI = alt('I');  // 279
inline constexpr int AltP = alt('P');  // 281
inline constexpr int AltF = alt('F');

}  // namespace vorel::platform::console::key
