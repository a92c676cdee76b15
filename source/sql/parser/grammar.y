/* The statement grammar: LALR(1), one token of lookahead. Each action lists
   its output pieces in the order the generator reads them; no action copies
   a part's opcodes (see parse_state.hpp). The parse does not recover from an
   error: the first token no action accepts ends it. */

%define api.pure full
%define api.prefix {sqlgram_}
%define api.token.prefix {TK_}
%define api.value.type {int}
%parse-param {vorel::sql::parser::ParseState& ps}
%lex-param {ps}

/* The one shift chosen on purpose: a column followed by NOT goes on as NOT
   LIKE or NOT IN, so the NOT NULL form takes a literal on its left. */
%expect 1

%code requires {
#include "source/sql/parser/parse_state.hpp"
}

%code {
#include <cstdio>

#include "source/sql/parser/opcodes.hpp"
#include "source/sql/parser/scanner.hpp"
#include "source/sql/parser/tokens.hpp"

namespace {

using namespace vorel::sql;
using vorel::sql::parser::op;
using vorel::sql::parser::part;
using vorel::sql::parser::tokenValue;

int sqlgram_lex(int* value, vorel::sql::parser::ParseState& ps) { return vorel::sql::parser::scanToken(value, ps); }

// One report line per failed parse, as the layer's callers expect to see it.
void sqlgram_error(vorel::sql::parser::ParseState& ps, const char* message) {
  std::printf("Parse Error %p  %s\n", static_cast<void*>(&ps), message);
  ps.fail(1, ps.scanPos);
}

}  // namespace

#define O(name) op(SQL_PCODE_##name)
#define T(index) tokenValue(index)
#define P(index) part(index)
#define M(...) ps.make({__VA_ARGS__})
}

%token INVALID 258 INTEGER 259 STRING 260 REAL 261 DATE_LITERAL 262 BIND_MARK 263 NULL 264
%token PARAM 265 PARAM_NOT_NULL 266 NAME 267 QUOTED_NAME 268 ASTERISK 269 EQUALS 270 COMPARE 271 ARITH 272
%token IS 273 AND 274 OR 275 IN 276 INSERT 277 UPDATE 278 SELECT 279 DELETE 280 ALL 281 DISTINCT 282
%token WHERE 283 ORDER 284 LIMIT 285 ASC 286 DESC 287 FROM 288 INTO 289 BY 290 VALUES 291 SET 292
%token NOT 293 AS 294 UNION 295 LEFT 296 OUTER 297 JOIN 298 GROUP 299 RIGHT 300 LOCK 301 LIKE 302
%token F_COUNT 303 F_MAX 304 F_MIN 305 F_ISNULL 306 F_SUBSTR 307 F_ABS 308 F_POWER 309 F_ROUND 310
%token F_TRIM 311 F_SUM 312 F_AVG 313 F_DATE 314

%%

statement
  : query order_opt                { ps.result = M(P($1), P($2)); }
  | insert                         { ps.result = $1; }
  | update                         { ps.result = $1; }
  | delete                         { ps.result = $1; }
  ;

query
  : select
  | union_query
  ;

union_query
  : union_query UNION select       { $$ = M(P($1), O(SELECT_UNION), P($3)); }
  | union_query UNION ALL select   { $$ = M(P($1), O(SELECT_UNION_ALL), P($4)); }
  | select UNION select            { $$ = M(P($1), O(SELECT_UNION), P($3)); }
  | select UNION ALL select        { $$ = M(P($1), O(SELECT_UNION_ALL), P($4)); }
  ;

select
  : SELECT lock_opt modifier_opt limit_opt select_list FROM table_list where_opt group_opt
      { $$ = M(P($2), O(SELECT), P($3), P($4), P($5), O(SELECT_FROM), P($7), P($8), P($9)); }
  ;

lock_opt
  : %empty                         { $$ = M(O(NOLOCK)); }
  | LOCK                           { $$ = M(O(LOCK)); }
  ;

modifier_opt
  : %empty                         { $$ = M(O(SELECT_ALL)); }
  | ALL                            { $$ = M(O(SELECT_ALL)); }
  | DISTINCT                       { $$ = M(O(SELECT_DISTINCT)); }
  ;

limit_opt
  : %empty                         { $$ = M(O(SELECT_NO_LIMIT)); }
  | LIMIT INTEGER                  { $$ = M(O(SELECT_LIMIT), T($2)); }
  ;

select_list
  : select_item column_alias_opt   { $$ = M(P($1), P($2)); }
  | select_list ',' select_item column_alias_opt
      { $$ = M(P($1), O(COLUMN_LIST_SEPARATOR), P($3), P($4)); }
  ;

select_item
  : expression
  | NAME '.' ASTERISK              { $$ = M(O(SELECT_ITEM_ALIAS_ASTER), T($1)); }
  | ASTERISK                       { $$ = M(O(SELECT_ITEM_ASTERISK)); }
  ;

column_alias_opt
  : %empty                         { $$ = M(O(COLUMN_NO_AS)); }
  | AS STRING                      { $$ = M(O(COLUMN_AS), T($2)); }
  | AS NAME                        { $$ = M(O(COLUMN_AS), T($2)); }
  | AS QUOTED_NAME                 { $$ = M(O(COLUMN_AS), T($2)); }
  ;

order_opt
  : %empty                         { $$ = M(O(SELECT_NO_ORDER)); }
  | ORDER BY order_list            { $$ = M(O(SELECT_ORDER), P($3)); }
  ;

order_list
  : order_item
  | order_list ',' order_item      { $$ = M(P($1), O(COLUMN_LIST_SEPARATOR), P($3)); }
  ;

order_item
  : column_ref                     { $$ = M(O(SELECT_ORDER_ASC), P($1)); }
  | column_ref ASC                 { $$ = M(O(SELECT_ORDER_ASC), P($1)); }
  | column_ref DESC                { $$ = M(O(SELECT_ORDER_DESC), P($1)); }
  ;

table_list
  : table_ref
  | table_list ',' table_ref       { $$ = M(P($1), O(COLUMN_LIST_SEPARATOR), P($3)); }
  ;

table_ref
  : table_name table_alias_opt     { $$ = M(P($1), P($2)); }
  | '(' query ')' table_alias_opt  { $$ = M(O(START_EXPR), P($2), O(STOP_EXPR), P($4)); }
  ;

table_alias_opt
  : %empty                         { $$ = M(O(TABLE_NO_ALIAS)); }
  | NAME                           { $$ = M(O(TABLE_ALIAS), T($1)); }
  ;

table_name
  : NAME                           { $$ = M(O(TABLE_NAME), T($1)); }
  | QUOTED_NAME                    { $$ = M(O(TABLE_NAME), T($1)); }
  | PARAM                          { $$ = M(O(TABLE_PARAM), T($1)); }
  | BIND_MARK NAME                 { $$ = M(O(TABLE_BINDVAR), T($2)); }
  ;

where_opt
  : %empty                         { $$ = M(O(NO_WHERE)); }
  | WHERE condition                { $$ = M(O(WHERE), P($2)); }
  ;

group_opt
  : %empty                         { $$ = M(O(SELECT_NO_GROUPBY)); }
  | GROUP BY group_list            { $$ = M(O(SELECT_GROUPBY), P($3)); }
  ;

group_list
  : group_item
  | group_list ',' group_item      { $$ = M(P($1), O(COLUMN_LIST_SEPARATOR), P($3)); }
  ;

group_item
  : column_ref
  | F_SUBSTR column_ref ',' literal ',' literal ')'
      { $$ = M(O(FUNC_SUBSTR2), P($2), O(COLUMN_LIST_SEPARATOR), P($4), O(COLUMN_LIST_SEPARATOR), P($6),
               O(STOP_EXPR)); }
  | F_SUBSTR column_ref ',' literal ')'
      { $$ = M(O(FUNC_SUBSTR), P($2), O(COLUMN_LIST_SEPARATOR), P($4), O(STOP_EXPR)); }
  | F_TRIM column_ref ')'          { $$ = M(O(FUNC_TRIM), P($2), O(STOP_EXPR)); }
  ;

insert
  : INSERT INTO table_name insert_columns_opt VALUES '(' value_list ')'
      { $$ = M(O(INSERT), P($3), P($4), O(INSERT_VALUES), O(START_EXPR), P($7), O(STOP_EXPR)); }
  ;

insert_columns_opt
  : %empty                         { $$ = M(O(INSERT_NO_LIST)); }
  | '(' column_list ')'            { $$ = M(O(START_EXPR), P($2), O(STOP_EXPR)); }
  ;

column_list
  : column_name
  | column_list ',' column_name    { $$ = M(P($1), O(COLUMN_LIST_SEPARATOR), P($3)); }
  ;

value_list
  : literal
  | value_list ',' literal         { $$ = M(P($1), O(COLUMN_LIST_SEPARATOR), P($3)); }
  ;

update
  : UPDATE table_ref SET assignment_list where_opt { $$ = M(O(UPDATE), P($2), P($4), P($5)); }
  ;

assignment_list
  : assignment
  | assignment_list ',' assignment { $$ = M(P($1), O(COLUMN_LIST_SEPARATOR), P($3)); }
  ;

assignment
  : column_name EQUALS expression  { $$ = M(O(OPERATOR_BASE), P($1), O(OPERATOR_EQ), P($3)); }
  ;

delete
  : DELETE FROM table_ref where_opt { $$ = M(O(DELETE), P($3), P($4)); }
  ;

condition
  : and_condition
  | condition OR and_condition     { $$ = M(O(OPERATOR_BASE), P($1), O(OPERATOR_OR), P($3)); }
  ;

and_condition
  : not_condition
  | and_condition AND not_condition { $$ = M(O(OPERATOR_BASE), P($1), O(OPERATOR_AND), P($3)); }
  ;

not_condition
  : condition_primary
  | NOT condition_primary          { $$ = M(O(NOT_EXPR), P($2)); }
  ;

condition_primary
  : predicate
  | '(' condition ')'              { $$ = M(O(START_EXPR), P($2), O(STOP_EXPR)); }
  ;

predicate
  : expression EQUALS expression   { $$ = M(O(OPERATOR_BASE), P($1), O(OPERATOR_EQ), P($3)); }
  | expression COMPARE expression  { $$ = M(O(OPERATOR_BASE), P($1), op($2), P($3)); }
  | expression EQUALS '(' select ')'
      { $$ = M(O(OPERATOR_BASE), P($1), O(OPERATOR_EQ), O(START_EXPR), P($4), O(STOP_EXPR)); }
  | expression COMPARE '(' select ')'
      { $$ = M(O(OPERATOR_BASE), P($1), op($2), O(START_EXPR), P($4), O(STOP_EXPR)); }
  | column_ref LIKE literal        { $$ = M(O(OPERATOR_BASE), P($1), O(OPERATOR_LIKE), P($3)); }
  | column_ref NOT LIKE literal    { $$ = M(O(OPERATOR_BASE), P($1), O(OPERATOR_NOT_LIKE), P($4)); }
  | column_ref IN '(' query ')'    { $$ = M(P($1), O(OPERATOR_IN), O(START_EXPR), P($4), O(STOP_EXPR)); }
  | column_ref IN '(' literal_list ')'
      { $$ = M(P($1), O(OPERATOR_IN), O(START_EXPR), P($4), O(STOP_EXPR)); }
  | column_ref NOT IN '(' query ')'
      { $$ = M(P($1), O(OPERATOR_NOT_IN), O(START_EXPR), P($5), O(STOP_EXPR)); }
  | column_ref NOT IN '(' literal_list ')'
      { $$ = M(P($1), O(OPERATOR_NOT_IN), O(START_EXPR), P($5), O(STOP_EXPR)); }
  | expression IS NULL             { $$ = M(O(OPERATOR_BASE), P($1), O(OPERATOR_IS_NULL)); }
  | expression IS NOT NULL         { $$ = M(O(OPERATOR_BASE), P($1), O(OPERATOR_IS_NOT_NULL)); }
  | operand NOT NULL               { $$ = M(O(OPERATOR_BASE), P($1), O(OPERATOR_IS_NOT_NULL)); }
  | column_ref JOIN column_ref     { $$ = M(O(OPERATOR_BASE), P($1), O(OPERATOR_JOIN), P($3)); }
  | column_ref LEFT OUTER JOIN column_ref
      { $$ = M(O(OPERATOR_LEFT_OUTER_JOIN), P($1), P($5)); }
  | column_ref RIGHT OUTER JOIN column_ref
      { $$ = M(O(OPERATOR_RIGHT_OUTER_JOIN), P($1), P($5)); }
  ;

literal_list
  : literal
  | literal_list ',' literal       { $$ = M(P($1), O(COLUMN_LIST_SEPARATOR), P($3)); }
  ;

expression
  : term
  | '(' expression ')'             { $$ = M(O(START_EXPR), P($2), O(STOP_EXPR)); }
  | expression ARITH term          { $$ = M(O(OPERATOR_BASE), P($1), op($2), P($3)); }
  | expression ASTERISK term       { $$ = M(O(OPERATOR_BASE), P($1), op($2), P($3)); }
  | expression ARITH '(' expression ')'
      { $$ = M(O(OPERATOR_BASE), P($1), op($2), O(START_EXPR), P($4), O(STOP_EXPR)); }
  | expression ASTERISK '(' expression ')'
      { $$ = M(O(OPERATOR_BASE), P($1), op($2), O(START_EXPR), P($4), O(STOP_EXPR)); }
  ;

term
  : operand
  | F_COUNT ASTERISK ')'           { $$ = M(O(FUNC_COUNT_AST), O(STOP_EXPR)); }
  | F_COUNT argument ')'           { $$ = M(O(FUNC_COUNT), P($2), O(STOP_EXPR)); }
  | F_ABS argument ')'             { $$ = M(O(FUNC_ABS), P($2), O(STOP_EXPR)); }
  | F_MAX argument ')'             { $$ = M(O(FUNC_MAX), P($2), O(STOP_EXPR)); }
  | F_MIN argument ')'             { $$ = M(O(FUNC_MIN), P($2), O(STOP_EXPR)); }
  | F_TRIM argument ')'            { $$ = M(O(FUNC_TRIM), P($2), O(STOP_EXPR)); }
  | F_SUM argument ')'             { $$ = M(O(FUNC_SUM), P($2), O(STOP_EXPR)); }
  | F_AVG argument ')'             { $$ = M(O(FUNC_AVG), P($2), O(STOP_EXPR)); }
  | F_ISNULL argument ',' argument ')'
      { $$ = M(O(FUNC_ISNULL), P($2), O(COLUMN_LIST_SEPARATOR), P($4), O(STOP_EXPR)); }
  | F_POWER argument ',' argument ')'
      { $$ = M(O(FUNC_POWER), P($2), O(COLUMN_LIST_SEPARATOR), P($4), O(STOP_EXPR)); }
  | F_ROUND argument ',' argument ')'
      { $$ = M(O(FUNC_ROUND), P($2), O(COLUMN_LIST_SEPARATOR), P($4), O(STOP_EXPR)); }
  | F_SUBSTR argument ',' argument ')'
      { $$ = M(O(FUNC_SUBSTR), P($2), O(COLUMN_LIST_SEPARATOR), P($4), O(STOP_EXPR)); }
  | F_SUBSTR argument ',' argument ',' argument ')'
      { $$ = M(O(FUNC_SUBSTR2), P($2), O(COLUMN_LIST_SEPARATOR), P($4), O(COLUMN_LIST_SEPARATOR), P($6),
               O(STOP_EXPR)); }
  | F_DATE ')'                     { $$ = M(O(FUNC_DATE)); }
  ;

argument
  : operand
  | F_ISNULL argument ',' argument ')'
      { $$ = M(O(FUNC_ISNULL), P($2), O(COLUMN_LIST_SEPARATOR), P($4), O(STOP_EXPR)); }
  | argument ARITH argument_operand    { $$ = M(O(OPERATOR_BASE), P($1), op($2), P($3)); }
  | argument ASTERISK argument_operand { $$ = M(O(OPERATOR_BASE), P($1), op($2), P($3)); }
  ;

argument_operand
  : operand
  | F_ISNULL operand ',' operand ')'
      { $$ = M(O(FUNC_ISNULL), P($2), O(COLUMN_LIST_SEPARATOR), P($4), O(STOP_EXPR)); }
  ;

operand
  : literal
  | column_ref
  ;

literal
  : INTEGER                        { $$ = M(O(COLUMN_BY_VALUE), T($1)); }
  | REAL                           { $$ = M(O(COLUMN_BY_VALUE), T($1)); }
  | STRING                         { $$ = M(O(COLUMN_BY_VALUE), T($1)); }
  | DATE_LITERAL                   { $$ = M(O(COLUMN_BY_VALUE), T($1)); }
  | NULL                           { $$ = M(O(COLUMN_BY_VALUE), T(ps.addToken({}))); }
  | PARAM                          { $$ = M(O(COLUMN_PARAM), T($1)); }
  | PARAM_NOT_NULL                 { $$ = M(O(COLUMN_PARAM_NOTNULL), T($1)); }
  | BIND_MARK NAME                 { $$ = M(O(COLUMN_BINDVAR), T($2)); }
  ;

column_ref
  : NAME                           { $$ = M(O(COLUMN_NAME), T($1)); }
  | QUOTED_NAME                    { $$ = M(O(COLUMN_NAME), T($1)); }
  | NAME '.' NAME                  { $$ = M(O(COLUMN_ALIAS), T($1), O(COLUMN_NAME), T($3)); }
  | NAME '.' QUOTED_NAME           { $$ = M(O(COLUMN_ALIAS), T($1), O(COLUMN_NAME), T($3)); }
  | NAME '.' PARAM                 { $$ = M(O(COLUMN_ALIAS), T($1), O(COLUMN_NAME_PARAM), T($3)); }
  | NAME '.' BIND_MARK NAME        { $$ = M(O(COLUMN_ALIAS), T($1), O(COLUMN_NAME_BINDVAR), T($4)); }
  ;

column_name
  : NAME                           { $$ = M(O(COLUMN_NAME), T($1)); }
  | QUOTED_NAME                    { $$ = M(O(COLUMN_NAME), T($1)); }
  ;

%%

static_assert(TK_INVALID == vorel::sql::parser::tok::Invalid && TK_ARITH == vorel::sql::parser::tok::Arith &&
              TK_NOT == vorel::sql::parser::tok::Not && TK_F_COUNT == vorel::sql::parser::tok::FuncCount &&
              TK_F_DATE == 314);

namespace vorel::sql::parser {

int runGrammar(ParseState& ps) { return sqlgram_parse(ps); }

}  // namespace vorel::sql::parser
