// Lexer and recursive-descent parser of expression text.
//
// Precedence, loosest first: := (right), .OR., .AND., .NOT./!, relational
// (= == != <> # < > <= >= $), + -, * / %, unary + -, postfix ([], ->).
// Runs of one arithmetic or logical level become one Chain/Logical node, so a
// long "a+b+c+..." is a flat list rather than a deep tree; every other way of
// nesting counts against kMaxExprDepth, which bounds the parser's and the
// evaluator's recursion alike.

#include "platform/expr/expr_parser.hpp"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/error/error.hpp"
#include "platform/expr/expr.hpp"
#include "platform/expr/expr_node.hpp"
#include "platform/value/text.hpp"

namespace vorel::platform::expr_detail {

namespace {

// The parser reads the text once, left to right, with a single token of lookahead: next() loads
// tok_, and each grammar function consumes what belongs to it and leaves tok_ on the first token
// it does not know. Operators of looser precedence call the tighter ones for their operands, so
// nodes are built from the leaves up and each parent's height is set from its children. Along the
// way the parser resolves block parameters to frame positions and collects the names read in the
// current area. Failures throw, and the half-built tree goes with its unique_ptrs.
enum class Tok : std::uint8_t {
  End,
  Number,
  String,
  Ident,
  True,
  False,
  LParen,
  RParen,
  LBracket,
  RBracket,
  LBrace,
  RBrace,
  Pipe,
  Comma,
  Arrow,
  Assign,
  Plus,
  Minus,
  Star,
  Slash,
  Percent,
  Eq,
  ExactEq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  Dollar,
  And,
  Or,
  Not,
};

// The text is a view into the source, so it is good only while that lives. Nodes are given
// std::string copies of names and text literals, as the tree outlasts the parse.
struct Token {
  Tok kind = Tok::End;
  int pos = 0;  // 1-based offset in the text
  std::string_view text;
};

bool isIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentChar(char c) { return isIdentStart(c) || isDigit(c); }

class Parser {
 public:
  // Loads the first token, since the grammar functions expect tok_ to be set on entry.
  Parser(std::string_view text, std::vector<std::string>* names) : text_(text), names_(names) { next(); }

  NodePtr parseTop() {
    NodePtr n = parseExpr();
    // An expression can end before the text does: "a b" parses a and then fails at position 3.
    if (tok_.kind != Tok::End) fail(tok_.pos, "unexpected text after the expression");
    return n;
  }

 private:
  // --- errors -------------------------------------------------------------
  [[noreturn]] void fail(int pos, const std::string& what, int gen = gen::Syntax) const {
    // The operation field carries at most 256 bytes of the text, while args below hold it in full.
    // The parameter named gen does not hide gen::, because a name before :: is looked up only
    // among namespaces, types and templates.
    Error e(gen, 0, "BASE", "Syntax error: " + what + " at position " + std::to_string(pos),
            std::string(text_.substr(0, 256)));
    if (gen == gen::NoFunc) e.description = what + " at position " + std::to_string(pos);
    e.args = {Value(std::string(text_)), Value(pos)};
    throw e;
  }

  // --- lexer --------------------------------------------------------------
  void next() {
    std::size_t i = at_;
    while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t' || text_[i] == '\r' || text_[i] == '\n')) ++i;
    // Set up as End first, so running out of text needs no further work. The position is then one
    // past the last byte: "a+" reports a missing operand at 3.
    tok_ = Token{Tok::End, static_cast<int>(i) + 1, {}};
    if (i >= text_.size()) {
      at_ = i;
      return;
    }
    const char c = text_[i];
    auto one = [&](Tok k, std::size_t len) {
      tok_.kind = k;
      tok_.text = text_.substr(i, len);
      at_ = i + len;
    };
    const char d = i + 1 < text_.size() ? text_[i + 1] : '\0';
    if (isIdentStart(c)) {
      std::size_t j = i + 1;
      while (j < text_.size() && isIdentChar(text_[j])) ++j;
      return one(Tok::Ident, j - i);
    }
    // A point starts a number only when a digit follows, so .5 is a number while .T. goes on to
    // the dotted words.
    if (isDigit(c) || (c == '.' && isDigit(d))) {
      std::size_t j = i;
      while (j < text_.size() && isDigit(text_[j])) ++j;
      // The point is taken only with a digit behind it. In 1.OR.x the number therefore ends at 1
      // and .OR. is left whole for the next call.
      if (j < text_.size() && text_[j] == '.' && j + 1 < text_.size() && isDigit(text_[j + 1])) {
        ++j;
        while (j < text_.size() && isDigit(text_[j])) ++j;
      }
      return one(Tok::Number, j - i);
    }
    if (c == '\'' || c == '"') {
      // There are no escapes: text runs to the next quote of the same kind, and the other kind may
      // appear inside it.
      std::size_t j = text_.find(c, i + 1);
      if (j == std::string_view::npos) fail(static_cast<int>(i) + 1, "unterminated text");
      tok_.kind = Tok::String;
      // The token leaves out the quotes, which is why one() is not used; at_ still has to move
      // past the closing quote.
      tok_.text = text_.substr(i + 1, j - i - 1);
      at_ = j + 1;
      return;
    }
    if (c == '.') {
      // .T. .F. .Y. .N. .AND. .OR. .NOT.
      std::size_t j = i + 1;
      while (j < text_.size() && isIdentStart(text_[j])) ++j;
      if (j < text_.size() && text_[j] == '.' && j > i + 1) {
        std::string_view w = text_.substr(i + 1, j - i - 1);
        Tok k = Tok::End;
        if (equalsNoCase(w, "T") || equalsNoCase(w, "Y"))
          k = Tok::True;
        else if (equalsNoCase(w, "F") || equalsNoCase(w, "N"))
          k = Tok::False;
        else if (equalsNoCase(w, "AND"))
          k = Tok::And;
        else if (equalsNoCase(w, "OR"))
          k = Tok::Or;
        else if (equalsNoCase(w, "NOT"))
          k = Tok::Not;
        // The length covers both points: for .AND. at i = 0, j stops at 4 and 5 bytes are
        // consumed.
        if (k != Tok::End) return one(k, j - i + 1);
      }
      fail(static_cast<int>(i) + 1, "unexpected '.'");
    }
    switch (c) {
      case '(':
        return one(Tok::LParen, 1);
      case ')':
        return one(Tok::RParen, 1);
      case '[':
        return one(Tok::LBracket, 1);
      case ']':
        return one(Tok::RBracket, 1);
      case '{':
        return one(Tok::LBrace, 1);
      case '}':
        return one(Tok::RBrace, 1);
      case '|':
        return one(Tok::Pipe, 1);
      case ',':
        return one(Tok::Comma, 1);
      case '+':
        return one(Tok::Plus, 1);
      case '*':
        return one(Tok::Star, 1);
      case '/':
        return one(Tok::Slash, 1);
      case '%':
        return one(Tok::Percent, 1);
      case '$':
        return one(Tok::Dollar, 1);
      case '#':
        return one(Tok::Ne, 1);
      case '-':
        // The two-character operators are tried before their one-character prefixes, here and in
        // the cases below; otherwise -> would be read as a minus followed by >.
        return d == '>' ? one(Tok::Arrow, 2) : one(Tok::Minus, 1);
      case ':':
        if (d == '=') return one(Tok::Assign, 2);
        break;
      case '=':
        return d == '=' ? one(Tok::ExactEq, 2) : one(Tok::Eq, 1);
      case '!':
        return d == '=' ? one(Tok::Ne, 2) : one(Tok::Not, 1);
      case '<':
        if (d == '>') return one(Tok::Ne, 2);
        return d == '=' ? one(Tok::Le, 2) : one(Tok::Lt, 1);
      case '>':
        return d == '=' ? one(Tok::Ge, 2) : one(Tok::Gt, 1);
      default:
        break;
    }
    fail(static_cast<int>(i) + 1, "unexpected character");
  }

  // Looks beyond the current token without consuming anything. It starts at at_, which already
  // lies behind the '{', and skips blanks so that "{ |x| x }" is still taken as a block.
  bool peekIsPipe() const {
    std::size_t i = at_;
    while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t' || text_[i] == '\r' || text_[i] == '\n')) ++i;
    return i < text_.size() && text_[i] == '|';
  }

  // Checks the current token and moves past it, so on return tok_ is the one that follows.
  void expect(Tok k, const char* what) {
    if (tok_.kind != k) fail(tok_.pos, std::string("expected ") + what);
    next();
  }

  // --- depth ----------------------------------------------------------------
  struct Nest {
    explicit Nest(Parser& p) : p_(p) {
      if (++p_.nest_ > kMaxExprDepth) p_.fail(p_.tok_.pos, "expression nested too deeply");
    }
    ~Nest() { --p_.nest_; }
    Parser& p_;
  };

  // Takes raw pointers to the children, because by now their unique_ptrs have moved into the
  // parent. The nodes themselves stay where they are, so the pointers remain good.
  NodePtr checked(NodePtr n, std::initializer_list<const Node*> kids) {
    int h = 0;
    for (const Node* k : kids)
      if (k && k->height() > h) h = k->height();
    if (h + 1 > kMaxExprDepth) fail(n->pos(), "expression nested too deeply");
    n->setHeight(h + 1);
    return n;
  }
  // --- grammar --------------------------------------------------------------
  NodePtr parseExpr() {
    Nest nest(*this);
    // The target is parsed as an ordinary expression and judged afterwards, so the parser needs no
    // lookahead to find out that a := follows.
    NodePtr lhs = parseOr();
    if (tok_.kind != Tok::Assign) return lhs;
    int pos = tok_.pos;
    // Names, fields and subscripts pass. Block parameters and computed values such as a + b do
    // not.
    if (!lhs->assignable()) fail(pos, "cannot assign to this");
    next();
    // Recursion makes := group to the right: a := b := 1 assigns b first, then a.
    NodePtr rhs = parseExpr();
    const Node *l = lhs.get(), *r = rhs.get();
    return checked(std::make_unique<Assign>(pos, std::move(lhs), std::move(rhs)), {l, r});
  }

  NodePtr parseOr() { return parseRun(Tok::Or, Op::Or, &Parser::parseAnd); }
  NodePtr parseAnd() { return parseRun(Tok::And, Op::And, &Parser::parseNot); }

  // Collects operands as long as the same operator follows. Without one the single operand is
  // returned as it is, so a plain expression gains no extra node. The node's position is that of
  // its first operand, not of the operator.
  NodePtr parseRun(Tok tok, Op op, NodePtr (Parser::*sub)()) {
    int pos = tok_.pos;
    NodePtr first = (this->*sub)();
    if (tok_.kind != tok) return first;
    std::vector<NodePtr> items;
    items.push_back(std::move(first));
    while (tok_.kind == tok) {
      next();
      items.push_back((this->*sub)());
    }
    int h = 0;
    for (const auto& k : items) h = std::max(h, k->height());
    NodePtr n = std::make_unique<Logical>(pos, op, std::move(items));
    return setHeight(std::move(n), h);
  }

  // Limits the height of the finished tree, and with it the recursion of eval(). Nest does not see
  // trees that grow in a loop, such as a[1][1][1], so both limits are needed. A leaf has height 1,
  // a + b has 2 and -(a + b) has 3.
  NodePtr setHeight(NodePtr n, int childHeight) {
    if (childHeight + 1 > kMaxExprDepth) fail(n->pos(), "expression nested too deeply");
    n->setHeight(childHeight + 1);
    return n;
  }

  NodePtr parseNot() {
    if (tok_.kind != Tok::Not) return parseRel();
    Nest nest(*this);
    int pos = tok_.pos;
    next();
    // Parses a whole relational expression under the operator, so !a = b means !(a = b).
    NodePtr e = parseNot();
    // Read before e is moved: the order in which function arguments are evaluated is not fixed, so
    // asking e inside the call could find it empty.
    int h = e->height();
    return setHeight(std::make_unique<Unary>(pos, Op::Not, std::move(e)), h);
  }

  static bool relOp(Tok k, Op& op) {
    switch (k) {
      case Tok::Eq:
        op = Op::Eq;
        return true;
      case Tok::ExactEq:
        op = Op::ExactEq;
        return true;
      case Tok::Ne:
        op = Op::Ne;
        return true;
      case Tok::Lt:
        op = Op::Lt;
        return true;
      case Tok::Gt:
        op = Op::Gt;
        return true;
      case Tok::Le:
        op = Op::Le;
        return true;
      case Tok::Ge:
        op = Op::Ge;
        return true;
      case Tok::Dollar:
        op = Op::Contains;
        return true;
      default:
        return false;
    }
  }

  NodePtr parseRel() {
    NodePtr l = parseAdd();
    Op op;
    // Comparisons group to the left, so a = b = c compares the result of a = b with c. Each round
    // adds a level to the tree, which setHeight limits.
    while (relOp(tok_.kind, op)) {
      int pos = tok_.pos;
      next();
      NodePtr r = parseAdd();
      int h = std::max(l->height(), r->height());
      l = setHeight(std::make_unique<Compare>(pos, op, std::move(l), std::move(r)), h);
    }
    return l;
  }

  // Serves both arithmetic levels: the additive one takes multiplicative chains as operands, and
  // those take unary expressions. 2 + 3 * 4 becomes a chain that starts with 2 and has one step
  // adding the chain 3 * 4.
  NodePtr parseChain(bool additive) {
    int pos = tok_.pos;
    NodePtr first = additive ? parseChain(false) : parseUnary();
    // Tests whether the current token is an operator of this level and, if so, sets op; it
    // consumes nothing. The loop below can therefore ask again about the token that has just been
    // tested.
    auto opOf = [&](Op& op) {
      if (additive) {
        if (tok_.kind == Tok::Plus) return op = Op::Add, true;
        if (tok_.kind == Tok::Minus) return op = Op::Sub, true;
      } else {
        if (tok_.kind == Tok::Star) return op = Op::Mul, true;
        if (tok_.kind == Tok::Slash) return op = Op::Div, true;
        if (tok_.kind == Tok::Percent) return op = Op::Mod, true;
      }
      return false;
    };
    Op op;
    if (!opOf(op)) return first;
    int h = first->height();
    auto chain = std::make_unique<Chain>(pos, std::move(first));
    while (opOf(op)) {
      // Each step keeps its own operator's position, while the chain as a whole has that of its
      // first operand.
      int opPos = tok_.pos;
      next();
      NodePtr r = additive ? parseChain(false) : parseUnary();
      h = std::max(h, r->height());
      chain->add(op, opPos, std::move(r));
    }
    return setHeight(std::move(chain), h);
  }
  NodePtr parseAdd() { return parseChain(true); }

  // A leading ! has already been taken by parseNot; one that arrives here follows another
  // operator, as in a = !b, and covers just its own operand. Signs bind tighter than * and looser
  // than subscripts: -a[1] negates the element.
  NodePtr parseUnary() {
    Op op;
    if (tok_.kind == Tok::Minus)
      op = Op::Neg;
    else if (tok_.kind == Tok::Plus)
      op = Op::Plus;
    else if (tok_.kind == Tok::Not)
      op = Op::Not;
    else
      return parsePostfix();
    Nest nest(*this);
    int pos = tok_.pos;
    next();
    NodePtr e = parseUnary();
    int h = e->height();
    return setHeight(std::make_unique<Unary>(pos, op, std::move(e)), h);
  }

  NodePtr parsePostfix() {
    NodePtr base = parsePrimary();
    while (tok_.kind == Tok::LBracket) {
      next();
      // A comma inside the brackets wraps another Subscript around the base, so a[i, j] builds the
      // same tree as a[i][j].
      for (;;) {
        int pos = tok_.pos;
        NodePtr idx = parseExpr();
        int h = std::max(base->height(), idx->height());
        base = setHeight(std::make_unique<Subscript>(pos, std::move(base), std::move(idx)), h);
        if (tok_.kind != Tok::Comma) break;
        next();
      }
      expect(Tok::RBracket, "']'");
    }
    return base;
  }

  // (e1, e2, ...) : the caller has consumed '('.
  NodePtr parseParenList(int pos) {
    std::vector<NodePtr> items;
    items.push_back(parseExpr());
    while (tok_.kind == Tok::Comma) {
      next();
      items.push_back(parseExpr());
    }
    expect(Tok::RParen, "')'");
    // One item in parentheses is returned bare, so grouping adds nothing to the tree and (a) := 1
    // is still an assignment to a.
    if (items.size() == 1) return std::move(items.front());
    int h = 0;
    for (const auto& k : items) h = std::max(h, k->height());
    return setHeight(std::make_unique<List>(pos, std::move(items)), h);
  }

  NodePtr parsePrimary() {
    // A copy, because next() overwrites tok_ while the token's text and position are still needed.
    const Token t = tok_;
    switch (t.kind) {
      case Tok::Number: {
        next();
        return std::make_unique<Literal>(t.pos, numberLiteral(t.text));
      }
      case Tok::String:
        next();
        return std::make_unique<Literal>(t.pos, Value(std::string(t.text)));
      case Tok::True:
        next();
        return std::make_unique<Literal>(t.pos, Value(true));
      case Tok::False:
        next();
        return std::make_unique<Literal>(t.pos, Value(false));
      case Tok::LParen: {
        // Lives until the closing parenthesis has been parsed, so the level counts for everything
        // inside.
        Nest nest(*this);
        next();
        return parseParenList(t.pos);
      }
      case Tok::LBrace:
        // A '{' is accepted only as the start of a block; without a '|' after it the text is
        // refused.
        if (peekIsPipe()) return parseBlock();
        fail(t.pos, "array literals are not supported");
      case Tok::Ident:
        return parseName();
      case Tok::End:
        fail(t.pos, "unexpected end of expression");
      default:
        fail(t.pos, "unexpected '" + std::string(t.text) + "'");
    }
  }

  // Keeps the number of decimals as written, up to 30, because it matters for later arithmetic:
  // 12.50 has the value 12.5 with 2 decimals.
  static Value numberLiteral(std::string_view digits) {
    std::string s(digits);
    double v = std::strtod(s.c_str(), nullptr);
    auto dot = s.find('.');
    int decimals = dot == std::string::npos ? 0 : static_cast<int>(s.size() - dot - 1);
    if (decimals > 30) decimals = 30;
    return Value::number(v, -1, decimals);
  }

  // What follows the name decides first: '(' makes it a call and -> an alias, even if a block
  // parameter has the same name. A name on its own is tried as NIL, then as a parameter, and last
  // becomes a field or memvar looked up at run time.
  NodePtr parseName() {
    const Token t = tok_;
    next();
    if (tok_.kind == Tok::LParen) return parseCall(t);
    if (tok_.kind == Tok::Arrow) {
      next();
      if (equalsNoCase(t.text, "M") || equalsNoCase(t.text, "MEMVAR")) {
        Token n = expectIdent();
        return std::make_unique<MemvarRef>(n.pos, n.text);
      }
      if (tok_.kind == Tok::LParen) {
        Nest nest(*this);
        int pos = tok_.pos;
        next();
        // Its names are read in the alias's area, not the current one.
        ++aliased_;
        // aliased_ is a counter rather than a flag, so that leaving an inner a->(b->(x) + y) does
        // not turn name collection back on while y is still read in the area of a.
        NodePtr e = parseParenList(pos);
        --aliased_;
        int h = e->height();
        return setHeight(std::make_unique<AliasedExpr>(t.pos, std::string(t.text), std::move(e)), h);
      }
      Token n = expectIdent();
      bool current = equalsNoCase(t.text, "FIELD") || equalsNoCase(t.text, "_FIELD");
      // FIELD->name reads the current area and counts as one of its names; with a real alias the
      // name belongs to another area and is left out.
      if (current) noteName(n.text);
      return std::make_unique<FieldRef>(t.pos, current ? std::string() : std::string(t.text), std::string(n.text));
    }
    if (equalsNoCase(t.text, "NIL")) return std::make_unique<Literal>(t.pos, Value());
    // Block parameters hide fields and memvars of the same name.
    for (std::size_t up = 0; up < scopes_.size(); ++up) {
      // Goes from the innermost block outwards, so an inner parameter hides an outer one of the
      // same name. `up` then equals the number of frames to climb at run time.
      auto& scope = scopes_[scopes_.size() - 1 - up];
      for (std::size_t i = 0; i < scope.params.size(); ++i) {
        if (equalsNoCase(scope.params[i], t.text)) {
          // Blocks between the use and the owner need a frame as well, even without parameters of
          // their own. ParamRef counts frames, so a block that ran without one would make it stop
          // at the wrong place.
          for (std::size_t k = 0; k <= up; ++k) scopes_[scopes_.size() - 1 - k].usesEnv = true;
          return std::make_unique<ParamRef>(t.pos, static_cast<int>(up), static_cast<int>(i));
        }
      }
    }
    noteName(t.text);
    return std::make_unique<NameRef>(t.pos, std::string(t.text));
  }

  // Keeps the first spelling and ignores later ones that differ just in case. A null names_ means
  // the caller does not want the list.
  void noteName(std::string_view name) {
    if (!names_ || aliased_ > 0) return;
    for (const std::string& known : *names_)
      if (equalsNoCase(known, name)) return;
    names_->emplace_back(name);
  }

  Token expectIdent() {
    Token n = tok_;
    if (n.kind != Tok::Ident) fail(n.pos, "expected a name after '->'");
    next();
    return n;
  }

  NodePtr parseCall(const Token& name) {
    Nest nest(*this);
    next();  // '('
    std::vector<NodePtr> args;
    // f() has no arguments, but once the loop is entered each comma adds one: f(a,) passes a and
    // NIL, and f(,) passes two NILs.
    if (tok_.kind != Tok::RParen) {
      for (;;) {
        // An omitted argument, as in f(a,,c), passes NIL.
        if (tok_.kind == Tok::Comma || tok_.kind == Tok::RParen)
          args.push_back(std::make_unique<Literal>(tok_.pos, Value()));
        else
          args.push_back(parseExpr());
        if (tok_.kind != Tok::Comma) break;
        next();
      }
    }
    expect(Tok::RParen, "')'");
    int h = 0;
    for (const auto& a : args) h = std::max(h, a->height());
    // Handled before the registry is asked, because a registered function gets its arguments
    // already evaluated, while IfNode must evaluate only the branch it chooses.
    if (equalsNoCase(name.text, "IF") || equalsNoCase(name.text, "IIF")) {
      if (args.size() != 3) fail(name.pos, "IIF() takes three arguments");
      NodePtr n = std::make_unique<IfNode>(name.pos, std::move(args[0]), std::move(args[1]), std::move(args[2]));
      return setHeight(std::move(n), h);
    }
    // The node stores this pointer and uses it at each evaluation, so the definition has to stay
    // in place as long as the tree is in use.
    const FunctionDef* def = findFunction(name.text);
    if (!def) fail(name.pos, "Undefined function " + upper(name.text), gen::NoFunc);
    int n = static_cast<int>(args.size());
    // A negative maxArgs means that there is no upper limit.
    if (n < def->minArgs || (def->maxArgs >= 0 && n > def->maxArgs))
      fail(name.pos, "wrong number of arguments for " + def->name + "()");
    return setHeight(std::make_unique<Call>(name.pos, def, std::move(args)), h);
  }

  // {|a, b| e1, e2}
  NodePtr parseBlock() {
    Nest nest(*this);
    int pos = tok_.pos;
    next();  // '{'
    expect(Tok::Pipe, "'|'");
    Scope scope;
    if (tok_.kind != Tok::Pipe) {
      for (;;) {
        if (tok_.kind != Tok::Ident) fail(tok_.pos, "expected a parameter name");
        scope.params.emplace_back(tok_.text);
        next();
        if (tok_.kind != Tok::Comma) break;
        next();
      }
    }
    expect(Tok::Pipe, "'|'");
    if (!scopes_.empty()) scopes_.back().usesEnv = true;  // the new block captures ours
    // Pushed after the parameter list and before the body, so that the body's names can find the
    // parameters.
    scopes_.push_back(std::move(scope));
    std::vector<NodePtr> items;
    if (tok_.kind != Tok::RBrace) {
      items.push_back(parseExpr());
      while (tok_.kind == Tok::Comma) {
        next();
        items.push_back(parseExpr());
      }
    }
    expect(Tok::RBrace, "'}'");
    // Taken off only after the body is parsed, because usesEnv may be set by any name or nested
    // block inside it.
    Scope done = std::move(scopes_.back());
    scopes_.pop_back();
    int h = 0;
    for (const auto& k : items) h = std::max(h, k->height());
    NodePtr body;
    // A block with nothing behind the bars, {||}, evaluates to NIL.
    if (items.empty())
      body = std::make_unique<Literal>(pos, Value());
    else if (items.size() == 1)
      body = std::move(items.front());
    else
      body = setHeight(std::make_unique<List>(pos, std::move(items)), h);
    // Shared rather than owned, because each block value made from this literal holds on to the
    // body and may outlive the tree.
    std::shared_ptr<const Node> shared(std::move(body));
    auto n = std::make_unique<BlockLiteral>(pos, static_cast<int>(done.params.size()),
                                            done.usesEnv || !done.params.empty(), std::move(shared));
    // Counts one level more than the body's items to allow for the List that may wrap them.
    return setHeight(std::move(n), h + 1);
  }

  // The parameters of a block being parsed, and whether calls of it need a frame because of what
  // its body refers to.
  struct Scope {
    std::vector<std::string> params;
    bool usesEnv = false;
  };

  std::string_view text_;
  std::size_t at_ = 0;
  Token tok_;
  int nest_ = 0;
  std::vector<Scope> scopes_;
  std::vector<std::string>* names_;
  int aliased_ = 0;  // inside alias->( ... )
};

}  // namespace

// Names are added to the caller's list while parsing, so after an error it may hold those found up
// to that point.
NodePtr parseExpression(std::string_view text, std::vector<std::string>* names) {
  if (text.size() > kMaxExprLength) {
    Error e(gen::Syntax, 0, "BASE", "Syntax error: expression text too long", std::string(text.substr(0, 256)));
    // Unlike other syntax errors this one carries only the first 256 bytes of the text. The
    // position is 65537, the first byte over the limit.
    e.args = {Value(std::string(text.substr(0, 256))), Value(static_cast<int>(kMaxExprLength) + 1)};
    throw e;
  }
  Parser p(text, names);
  return p.parseTop();
}

}  // namespace vorel::platform::expr_detail
