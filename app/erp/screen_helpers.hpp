#pragma once
// The application's screen and dialog helpers. They draw on the 25 x 80
// console and take their colours from the shared colour variables that the
// main loop sets (VCOR_PADRAO normal, VCOR_MENU boxes and menus, VCOR_FMENU
// shadows, VCOR_STATUS status line and highlighted rows): a colour variable is
// applied by reading its value when the helper runs.

#include <optional>
#include <string>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::app {

using platform::Value;

inline constexpr int kStatusRow = 24;
inline constexpr int kMessageRow = 23;

// Sets the four colour variables to the application's colours.
void setShellColours();
// Applies the colour text held by a variable.
void useColour(std::string_view variable);

// The text of a number where a screen text joins a text and a count: the
// number's STR text without its blanks.
std::string countText(const Value& n);
std::string countText(long long n);

void G_CAIXA(int top, int left, int bottom, int right);
void G_ERRO(std::string_view text);
std::string G_MESS(std::string_view text);
bool G_CONF(std::string_view question);
void G_CENTRA(std::string_view text);
void G_GAUGE(int row, int col, std::string_view fill, std::string_view barColour, std::string_view fillColour,
             double position, double total);
bool G_F2NAO();
void G_LIMPA();
void G_BARHLP(int bar);
void G_TELA(std::string_view title, std::string_view module);
void G_MENS(std::string_view text, bool bell = false);
bool G_CONSTR(const Value& value);
void G_MOLDUR(int top, int left, int bottom, int right, std::string_view header, std::string_view title);

// The list picker over the caller's private array WARRAY; the row format is
// an expression evaluated with W_FI_ set to each shown item. `first` and
// `current` are the first shown and the current item (1-based), read and
// written back. Returns "27" for Escape, else the command key typed.
std::string G_DARRAY(int top, int left, int bottom, int right, std::string_view commandKeys, std::string_view helpText,
                     std::string_view rowFormat, int& first, int& current,
                     std::optional<std::string> allowedOnEmpty = std::nullopt);

// The key handler that the table browser of the pickers calls with its mode
// (0 idle, 1 top, 2 bottom, 3 empty, 4 a key): 1 go on, 0 leave.
int G_F2DBTA(int mode);

// The date as "MMDD" (month and day of its text in the date format); four
// blanks for the empty date. Also callable from expressions.
std::string M2921DD(const Value& date);
// Registers the application's functions with the expression library.
void registerShellFunctions();

}  // namespace vorel::app
