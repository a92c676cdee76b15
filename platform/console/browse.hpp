#pragma once
// The full-screen table browser over the current work area: one column per
// field under its name, one row per record, the current cell in the
// enhanced colour. Up/Down, PgUp/PgDn, Ctrl-PgUp/Ctrl-PgDn move through the
// records, Left/Right, Home/End through the columns.
//
// A user function, when given, is called with a mode and the current column
// (1-based) and answers 0 to leave the browser, 1 to go on, 2 to go on after
// the table moved under it (the browser always redraws):
//   0 idle (no key waiting), 1 the top was hit, 2 the bottom was hit,
//   3 the table is empty, 4 any key the browser does not handle itself (it is
//   the last key). Without a user function Escape and Enter leave.

#include <functional>

namespace vorel::platform::console {

enum BrowseMode : int { Idle = 0, HitTop = 1, HitBottom = 2, Empty = 3, Except = 4 };
enum BrowseAnswer : int { Leave = 0, GoOn = 1, Refresh = 2 };

using BrowseUserFunction = std::function<int(int mode, int column)>;

// Browses the current work area inside the rectangle (top row for the
// headings, the next one for their rule, records below). Nothing happens
// when no table is open in the current area.
void browse(int top, int left, int bottom, int right, const BrowseUserFunction& userFunction = {});

}  // namespace vorel::platform::console
