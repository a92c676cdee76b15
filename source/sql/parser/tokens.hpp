#pragma once
// Token codes the statement scanner hands the grammar. The grammar declares
// the same numbers and checks them against these at compile time, so the
// scanner needs nothing generated.

namespace vorel::sql::parser::tok {

inline constexpr int End = 0;
inline constexpr int Invalid = 258;
inline constexpr int Integer = 259;
inline constexpr int String = 260;
inline constexpr int Real = 261;
inline constexpr int DateLiteral = 262;
inline constexpr int BindMark = 263;
inline constexpr int Null = 264;
inline constexpr int Param = 265;
inline constexpr int ParamNotNull = 266;
inline constexpr int Name = 267;
inline constexpr int QuotedName = 268;
inline constexpr int Asterisk = 269;
inline constexpr int Equals = 270;
inline constexpr int Compare = 271;
inline constexpr int Arith = 272;
// Keywords 273 to 302, in this order.
inline constexpr int Is = 273;
inline constexpr int Not = 293;
// Function keywords with their "(", 303 to 314.
inline constexpr int FuncCount = 303;

}  // namespace vorel::sql::parser::tok
