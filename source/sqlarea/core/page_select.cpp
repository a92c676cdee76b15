// The page SELECT's text, and its parts as each reader takes them from the
// area: restrictions, keyset predicates, ORDER BY and row limits.

#include "source/sqlarea/core/page_select.hpp"

#include "source/sql/literals.hpp"
#include "source/sqlarea/core/keyset_predicates.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

// Joins the parts of a row-reading SELECT into one statement, while the functions below decide
// what goes into the parts. pageOf supplies what a page read needs: select list, table and row
// limit. firstPageSelect adds the restriction and the order, nextPageSelect a keyset predicate or
// union terms; recordSelect fills its parts directly. In text(), unionTerms decides the form, and
// where is left out once there are terms.
std::string PageSelect::text() const {
  const std::string head = "SELECT" + limitHead + columns + "FROM" + " " + table + " A ";
  if (unionTerms.empty()) return head + where + orderBy + limitTail + comment;
  std::string out;
  for (std::size_t i = 0; i < unionTerms.size(); ++i) {
    if (i) out += "\r\nUNION\r\n";
    out +=
        "SELECT * FROM (" + head + " WHERE " + unionTerms[i] + orderBy + limitTail + " ) TMP" + std::to_string(i + 1);
  }
  // The union's rows carry no alias.
  std::string outer = orderBy;
  // After an erase, at stands on the text that followed the alias, so the search goes on from
  // there: A.X, A.Y becomes X, Y.
  for (std::size_t at = outer.find("A."); at != std::string::npos; at = outer.find("A.", at)) outer.erase(at, 2);
  return out + outer + limitTail + comment;
}

namespace {

PageSelect pageOf(SR_WORKAREA& wa) {
  PageSelect s;
  const int n = wa.nCurrentFetch;
  s.limitHead = wa.Optmizer_ns ? wa.Optmizer_ns(n) : std::string();
  s.columns = wa.GetSelectList();
  s.table = wa.cQualifiedTableName;
  s.limitTail = wa.Optmizer_ne ? wa.Optmizer_ne(n) : std::string();
  return s;
}

}  // namespace

PageSelect firstPageSelect(SR_WORKAREA& wa, bool top) {
  PageSelect s = pageOf(wa);
  const std::string r = wa.SolveRestrictors();
  if (!r.empty()) s.where = " WHERE " + r;
  s.orderBy = wa.OrderBy(std::nullopt, top);
  s.comment = wa.comment(top ? " /* GoTop */" : " /* GoBottom */");
  return s;
}

PageSelect recordSelect(SR_WORKAREA& wa, double n) {
  PageSelect s;
  s.limitHead = wa.Optmizer_1s;
  s.columns = wa.GetSelectList();
  s.table = wa.cQualifiedTableName;
  s.where = " WHERE A." + wa.quotedRecnoName() + " = " + wa.Quoted(Value(n), false, 18, 0) + " ";
  s.comment = wa.comment(" /* GoTo */");
  return s;
}

PageSelect nextPageSelect(SR_WORKAREA& wa, int direction) {
  PageSelect s = pageOf(wa);
  s.comment = wa.comment(direction == 1 ? " /* Skip FWD */" : " /* Skip BWD */");
  // A descending order reads the rows after the current one backward.
  const bool forwardPredicate = (direction == 1) != wa.aInfo.INFO_ORDER_DESCEND;
  s.orderBy = wa.OrderBy(std::nullopt, direction == 1);
  if (wa.dialect().keyReadsAsUnionTerms()) {
    // Direction 1 takes the forward predicate on an ascending order and the backward one on a
    // descending order. The row predicate is tried first; if it comes back empty, or the predicate
    // is backward, the union terms take its place.
    if (forwardPredicate) s.where = pgsForwardRowPredicate(wa);
    if (s.where.empty()) s.unionTerms = forwardPredicate ? wa.WherePgsMajor() : wa.WherePgsMinor();
  } else
    s.where = forwardPredicate ? wa.WhereMajor() : wa.WhereMinor();
  return s;
}

}  // namespace vorel::sqlarea
