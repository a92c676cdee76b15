#pragma once
// The call stack that the SQL layer writes into "sqlerror.log" and the
// change log: the system's own active call levels, each as its routine and
// source file, with the line where the level began.

namespace vorel::app {

// Installed by the program entry before anything can write a log line.
void installCallStackSource();

}  // namespace vorel::app
