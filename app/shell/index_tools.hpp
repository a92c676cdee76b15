#pragma once
// The index and key maintenance tools over the ERP tables of the connected
// SQL database: two whole-database checks that list every table with the
// outcome of its check in the temporary table tmp_arq_ind and show it in the
// ERP's list dialog, and the four actions of that dialog's buttons, which the
// dialog evaluates as texts ("indices_tabela_n_bd()" ...).
//
// The checks lean on ERP functions (the progress dialog, the temporary
// table, the list dialog, the reopening of the user's tables) that reach
// this program as placeholders: with them a confirmed or refused check ends
// the program at its first such call.

namespace vorel::app {

// The index check of all tables; answers false.
bool CONFERIR_E_AJUSTAR_INDICES_N_BD();
// The index and primary-key check of all tables; answers false.
bool AJUSTAR_INDICES_PRIMARY_KEY__N_BD();

// The buttons of the list dialog, each over the current row of tmp_arq_ind:
// I, the table's registered indexes ("A" is not offered there);
void INDICES_TABELA_N_BD();
// N, the catalogue's indexes of the table;
void INDICES_NO_VOREL_N_BD();
// F, switches the list between the rows to adjust and the others (W_FILTROU);
void INDICES_FILTRAR_N_BD();
// R, drops the table's registered indexes and its bag and creates the
// catalogue's indexes again as tags "01", "02" ... of the bag.
void INDICES_PARA_FILTRAR_N_BD();

// Registers the four buttons' actions with the expression library.
void registerIndexTools();

}  // namespace vorel::app
