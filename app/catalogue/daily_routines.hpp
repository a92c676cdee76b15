#pragma once
// The ERP's daily routine: once a day it cancels the quotes and sales orders
// whose validity ran out, checks that the last backup was made on the day it
// was expected, notifies the responsible users when it was not, and logs
// what it did in AH9 (the run), AJ4 (each kind of step) and AJ5 (each
// processed document). The monthly routine is only the list of its future
// steps.
//
// The routines lean on ERP functions that this program holds only as
// placeholders (erp_placeholders.hpp): G_EM_USO answers true while another
// station holds the current record (every append and rewrite asks again
// until it is free), G_DESTRAVA frees it after the change, NV_GERA numbers,
// G_HORA_CALC_TEMPO minutes, VDCM_* the sales documents. The tables are
// reached through the opening wrappers (opening_wrappers.hpp) and handed to
// A1_CLOS_ with whether the routine opened them.
//
// Log texts are the routines' results: every line ends with V_ENTER
// (carriage return and line feed); dates in them are DTOC texts.

#include <string>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::app {

// What identifies one daily run in its log rows: the unit (VCODIGUNIDA),
// the year of the run ("YYYY") and the run code (AH9's next internal number,
// 8 digits). The ERP keeps them as private variables of the daily routine,
// seen by the routines it calls.
struct DailyRunIds {
  std::string unit;
  std::string year;
  std::string runCode;
};

// The daily routine: runs when today is after the last run's day (CG1), or
// on the same day when the last run started more than 30 minutes ago and
// never finished; then only on a station with W_SO_PARA_TULVAD "S" and when
// the user confirms. Always true.
bool ROTINA_DIARIA_N_ABREAR();

// Cancels the expired quotes and sales orders as CG's switches and grace
// days say; the log of what it cancelled ("" when nothing).
std::string CANC_PEDIDOS_VENCIDOS(const DailyRunIds& run);

// With its flag "S": checks the last backup against the expected day,
// notifies when it is missing, and records the step. Without it, "".
std::string ROTINA_CONTROLE_BACKUP_VOREL(const platform::Value& backupInUse, const DailyRunIds& run);

// True when BK's last backup is not older than the expected date: the most
// recent of the seven days before today whose weekday CG1 marks (empty when
// none is marked, and then false). `log` is left as it is.
bool ACHOU_O_ULTIMO_BACKUP(platform::Date& expected, std::string& log);

// The notices to every active "BKPU" destination whose user US has.
std::string ENVIAR_MENSAGENS_DE_ERRO_P_DESTINOS(platform::Date expected, const DailyRunIds& run);

// One user's notice: the Alt+M flag on the user's US record (unless another
// station holds it), an internal mail (LC) and a pending task (ED).
std::string GRAVA_MENSAGEM_ERRO_DESTINO(std::string_view kind, std::string_view user, platform::Date expected,
                                        const DailyRunIds& run);

// Logs a step: the AJ4 row of its type when `first` is "S" (then "N"), and
// for "ORC" and "PED" the document's AJ5 row. The current area is kept.
void GRAVA_PROCESSO_EXECUTADO_ROTINA_DIARIA(std::string_view type, std::string_view key, const DailyRunIds& run,
                                            std::string_view logText, std::string_view description, std::string& first,
                                            std::string_view sequence, std::string_view documentDescription);

// Telling the vendor about a failure is not done here: "" and nothing
// recorded.
std::string GRAVAR_COMUNICACAO_COM_A_VOREL(std::string_view kind, platform::Date expected);

// The description of a step type.
std::string DESC_TIPO_PROCESSO(std::string_view type);

// The monthly routine's future steps, one status-line message each. True.
bool ROTINA_MENSAL_N_ABREAR();

}  // namespace vorel::app
