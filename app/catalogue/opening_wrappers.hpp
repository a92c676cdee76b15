#pragma once
// The short openers the ERP's routines use instead of calling ABRIR_ARQ
// themselves. They never create indexes: every open goes through the
// catalogue in attach-only mode with the index flag "N".
//
// In the SQL storage (VLINUXBD true) the tables are open already and an
// opener only selects the alias's area; an alias that is not open raises
// the table engine's "Alias does not exist". In the DBF storage an opener
// upper-cases the alias and does nothing when an area has it already.
//
// The table of internal numbers "NV" is shared by every station and is
// waited for: each try that finds it in use waits 0.1 second (the console's
// sleep), and after 80 such waits "Esperando destravar o Arquivo NV" is
// shown and the count starts again. The wait has no limit.

#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::app {

// True when this call opened the table; false when it was open already or
// in the SQL storage. For "NV" (any alias beginning with it): in the SQL
// storage goes to the first record and waits while G_EM_USO says it is in
// use; in the DBF storage opens VDBF + "m230.dbf" as "NV", not shared,
// again while the open fails because another station has the file.
bool G_ABRE(std::string_view alias);

// As G_ABRE without the "NV" rule; "CG1" and "CG2" go to their own openers.
void G_ABRE1(std::string_view alias);

// As G_ABRE without the "NV" rule.
void G_ABRE2(std::string_view alias);

// As G_ABRE in the DBF storage, with the "NV" rule for the alias "NV"
// exactly; in the SQL storage it only selects (no waiting).
void G_ABRE5(std::string_view alias);

// The configuration tables' openers: select "CG1" / "CG2" in the SQL
// storage, G_ABRE of it in the DBF storage.
void G_ABRCG1();
void G_ABRCG2();

// Kept so that the ERP's callers resolve; it does nothing here.
void G__ABRE_NV_VD(const platform::Value& first = {}, const platform::Value& second = {});

}  // namespace vorel::app
