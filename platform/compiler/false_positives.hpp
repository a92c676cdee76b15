#pragma once
// Warnings of the optimised build that are the compiler's own mistakes,
// switched off around the one statement that shows them and nowhere else:
// the build stays clean with warnings as errors, and a real warning of the
// same kind anywhere else still stops it. Each pair stands on lines of its
// own, before and after the statement:
//
//   VOREL_GCC12_STRING_COPY_RESTRICT_OFF
//   s = v.asLogical() ? "T" : "F";
//   VOREL_GCC12_WARNING_ON
//
// VOREL_GCC12_STRING_COPY_RESTRICT_OFF: GCC 12 at -O2 and above warns
// -Wrestrict inside std::string's own copy ("accessing 9223372036854775810
// or more bytes ... may overlap") when a text is assigned a literal, or a
// literal is put before a text made on the spot ("(" + f()): GCC bug 105329.
// The sizes it names are larger than any string can be, and source and
// target are different buffers.
//
// VOREL_GCC12_MOVED_UNINITIALIZED_OFF: GCC 12 at -O2 and above warns
// -Wmaybe-uninitialized when it destroys the std::string of a temporary
// whose value it cannot follow through a std::variant or a move (a Value
// made for a default argument, an aggregate moved into a std::optional): the
// destructor reads a member the constructor has set.
//
// Other compilers see nothing to silence, and clang would warn of a warning
// name it does not know: the macros are empty there.

#if defined(__GNUC__) && !defined(__clang__)
#define VOREL_GCC12_STRING_COPY_RESTRICT_OFF \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define VOREL_GCC12_MOVED_UNINITIALIZED_OFF \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define VOREL_GCC12_WARNING_ON _Pragma("GCC diagnostic pop")
#else
#define VOREL_GCC12_STRING_COPY_RESTRICT_OFF
#define VOREL_GCC12_MOVED_UNINITIALIZED_OFF
#define VOREL_GCC12_WARNING_ON
#endif
