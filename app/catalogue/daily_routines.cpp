/*
 * Decides whether the daily run is due, marks it as started in CG1, cancels expired quotes and
 * sales orders, has the backup checked, then marks the run finished and stores its whole log. The
 * run's unit, year and code are fixed once and passed down, so the rows of the run, its steps and
 * its documents share them. The log tables are opened before the first step, since the steps
 * append to them by alias. The steps move the current area, so CG1 is selected again before its
 * closing marks.
 */
#include "app/catalogue/daily_routines.hpp"

#include "app/catalogue/daily_records.hpp"
#include "app/erp/erp_placeholders.hpp"
#include "app/erp/screen_helpers.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

using platform::Value;
using namespace daily;

namespace {

// A run that started and never finished may be run again the same day,
// once it has had this long to finish.
constexpr double kStaleRunMinutes = 30;

// What tells the quote pass from the sales-order pass.
struct ExpiryPass {
  std::string_view kind;  // C801 + C802
  std::string_view header;
  // Heads the text of each cancelled document, where `header` stands once at the top of the pass.
  std::string_view documentHeader;
  std::string_view description;
  // Goes to C512 of the log rows, and must be "ORC" or "PED" for a document to get its AJ5 row.
  std::string_view type;
};

constexpr ExpiryPass kQuotes{"AO", "==> Cancelamento de Orcamentos Vencidos",
                             "==>> Cancelamento Automatico de Orcamentos Vencidos na Rotina Diaria",
                             "Cancelamento Automatico de Orcamentos Vencidos", "ORC"};
constexpr ExpiryPass kOrders{"AP", "==> Cancelamento de Pedidos de Venda Vencidos",
                             "==>> Cancelamento Automatico de Pedidos Vencidos na Rotina Diaria",
                             "Cancelamento Automatico de Pedidos de Vendas Vencidos", "PED"};

// The order of EV by kind, validity date and customer.
constexpr int kExpiryOrder = 7;

// Read from the current record, so EV must be current. The walk compares it with the pass's `kind`
// to notice where that kind ends.
std::string documentKind() { return platform::left(field("C801").textOr("") + field("C802").textOr(""), 2); }

std::string documentDescription() {
  return platform::dtoc(field("C112").asDate()) + " " + field("C037").textOr("") + " " + field("C033").textOr("") +
         " Cliente: " + field("C036").textOr("") + platform::str(VDCM_TOTAL_DOCUMENTO("EV").numberOr(0), 12, 2) + " ";
}

// Cancels the documents of one kind whose validity date plus the grace days
// lies before today; the log of the pass ("" when it cancelled nothing).
std::string expiryPass(const ExpiryPass& pass, double graceDays, const DailyRunIds& run) {
  const platform::Date today = platform::today();
  std::string log;
  std::string first = "S";
  int sequence = 1;
  bool cancelledAny = false;
  const RoutineTable tables[] = {openTable("EV"), openTable("MC"), openTable("EI"), openTable("OI")};
  selectAlias("EV");
  platform::OrdSetFocus(Value(kExpiryOrder));
  platform::dbSeek(Value(std::string(pass.kind)));
  // Within a kind the order runs by validity date, so the first document still valid today ends
  // the walk: those after it expire no earlier.
  while (!platform::Eof() && documentKind() == pass.kind && field("C804").asDate().julian < today.julian) {
    const platform::Date validity = field("C804").asDate();
    // The last day of grace still protects the document. Valid until the 10th with 5 days of
    // grace, it is skipped on the 15th and cancelled on the 16th. The cast drops any fraction of a
    // day.
    if (platform::addDays(validity, static_cast<long long>(graceDays)).julian >= today.julian) {
      platform::dbSkip();
      continue;
    }
    // The heading waits for the first cancellation, so a pass that cancels nothing returns an
    // empty log.
    if (!cancelledAny) {
      addLine(log, " ");
      addLine(log, platform::replicate("=", 73));
      addLine(log, pass.header);
      addLine(log, platform::replicate("=", 73));
      cancelledAny = true;
    }
    // Cancelling may move the document out of the order's range: the walk
    // goes on from the record that followed it.
    const platform::RecordNo current = platform::RecNo();
    platform::dbSkip();
    // The end has to be noted here, before dbGoto goes back to the document and clears it; `next`
    // is not a record to go on from when the end was reached.
    const bool nextAtEnd = platform::Eof();
    const platform::RecordNo next = platform::RecNo();
    platform::dbGoto(current);
    VDCM_CANCELAR("EV", "S", "S");
    std::string documentText;
    addLine(documentText, " ");
    addLine(documentText, pass.documentHeader);
    addLine(documentText, platform::replicate("-", 81));
    addLine(documentText, VISU_VD_CM("EV", Value(), Value(), Value(), "S").textOr(""));
    addLine(documentText, platform::replicate("-", 81));
    log += documentText;
    const std::string description = documentDescription();
    // Raised before use, so the first document of a pass is stored as "0002" and the next as
    // "0003". Each pass counts afresh.
    ++sequence;
    // `first` is passed by reference: the first document writes the AJ4 row, with its own text,
    // and turns it to "N", so later ones add only their AJ5 row. The call gives the current area
    // back, which the dbGoto below needs to act on EV.
    GRAVA_PROCESSO_EXECUTADO_ROTINA_DIARIA(pass.type, VDCM_CHAVE("EV").textOr(""), run, documentText, pass.description,
                                           first, platform::strZero(sequence, 4), description);
    if (nextAtEnd) break;
    platform::dbGoto(next);
  }
  if (cancelledAny) {
    addLine(log, platform::replicate("=", 73));
    addLine(log, " ");
  }
  // Handed back as the ERP closes them: EV, EI, MC, OI.
  for (int i : {0, 2, 1, 3}) closeTable(tables[i]);
  return log;
}

// The row's unit, year and run code, then its own values.
FieldValues runRow(const DailyRunIds& run, FieldValues values) {
  // The list is the function's own copy, so the caller's values stay as they were.
  values.insert(values.begin(), {{"C037", Value(run.unit)}, {"C491", Value(run.year)}, {"C492", Value(run.runCode)}});
  return values;
}

}  // namespace

bool ROTINA_DIARIA_N_ABREAR() {
  const RoutineTable cg1 = openTable("CG1");
  platform::dbGoTop();
  // The last run's values are taken before the start marks below overwrite them.
  const Value backupInUse = field("C110");
  const platform::Date lastDay = field("C118").asDate();
  const Value startTime = field("C119");
  const std::string state = text("C121");
  const platform::Date today = platform::today();
  bool due = today.julian > lastDay.julian;
  // State "I" on the same day means a start without a finish. Started at 08:00, the run is not due
  // at 08:30 but is at 08:31, since the limit must be exceeded. A run marked "F" waits for the
  // next day.
  if (!due && today.julian == lastDay.julian && state == "I")
    due =
        G_HORA_CALC_TEMPO("M", "N", Value(lastDay), startTime, Value(today), Value(platform::timeText())).numberOr(0) >
        kStaleRunMinutes;
  // The question comes last, so the user is asked only when a run is due and the station is one
  // that does it.
  if (!due || sharedText("W_SO_PARA_TULVAD") != "S" || !G_CONF("Rotina de Backup")) {
    closeTable(cg1);
    return true;
  }

  selectAlias("CG1");
  waitForRecord();
  // Written before any work, so that another station reading CG1 meanwhile finds today's date with
  // "I" and keeps off until the stale limit. The finishing time is blanked, as it belonged to the
  // previous run.
  put("C118", Value(today));
  put("C119", Value(platform::timeText()));
  put("C120", Value(platform::space(15)));
  put("C121", Value("I"));
  releaseRecord();

  const RoutineTable logTables[] = {openTable("AH9"), openTable("AJ4"), openTable("AJ5")};
  DailyRunIds run;
  run.unit = sharedText("VCODIGUNIDA");
  // dtos gives "YYYYMMDD", so the first four characters are the year: "20240315" gives "2024".
  run.year = platform::dtos(today).substr(0, 4);
  run.runCode = platform::strZero(NV_GERA("AH9", run.unit, run.year).numberOr(0), 8);

  std::string log = CANC_PEDIDOS_VENCIDOS(run);
  log += ROTINA_CONTROLE_BACKUP_VOREL(backupInUse, run);

  selectAlias("CG1");
  waitForRecord();
  put("C120", Value(platform::timeText()));
  put("C121", Value("F"));
  releaseRecord();

  appendRow(
      "AH9",
      runRow(run, {{"C493", Value(today)}, {"C494", Value("F")}, {"C495", Value("INICIO")}, {"C496", Value(log)}}));
  for (const RoutineTable& t : logTables) closeTable(t);
  closeTable(cg1);
  return true;
}

std::string CANC_PEDIDOS_VENCIDOS(const DailyRunIds& run) {
  const RoutineTable cg = openTable("CG");
  // CG's switches and grace days are copied out here because CG is closed before the passes start.
  const Value cancelQuotes = field("C524");
  const double quoteGrace = field("C5019").numberOr(0);
  const double orderGrace = field("C5023").numberOr(0);
  const Value cancelOrders = field("C5024");
  platform::declarePublic("W_CANORV") = cancelQuotes;
  closeTable(cg);
  std::string log;
  if (cancelQuotes.textOr("") == "S") log += expiryPass(kQuotes, quoteGrace, run);
  if (cancelOrders.textOr("") == "S") log += expiryPass(kOrders, orderGrace, run);
  return log;
}

void GRAVA_PROCESSO_EXECUTADO_ROTINA_DIARIA(std::string_view type, std::string_view key, const DailyRunIds& run,
                                            std::string_view logText, std::string_view description, std::string& first,
                                            std::string_view sequence, std::string_view documentDescription) {
  const int previous = platform::Select();
  if (first == "S") {
    first = "N";
    appendRow("AJ4", runRow(run, {{"C512", Value(type)}, {"C514", Value(logText)}, {"C515", Value(description)}}));
  }
  // Looks for the type inside the list: "ORC" is found at 1 and "PED" at 5, while "BKP" gives 0
  // and gets no document row.
  if (platform::at(type, "ORC-PED") > 0) {
    appendRow("AJ5", runRow(run, {{"C512", Value(type)},
                                  {"C494", Value(sequence)},
                                  {"C513", Value(key)},
                                  {"C514", Value(logText)},
                                  {"C515", Value(documentDescription)}}));
  }
  platform::dbSelectArea(previous);
}

std::string GRAVAR_COMUNICACAO_COM_A_VOREL(std::string_view, platform::Date) { return {}; }

// The three known texts are all 18 characters wide, the one for "PED" by its trailing blanks. The
// text for an unknown type does not keep that width.
std::string DESC_TIPO_PROCESSO(std::string_view type) {
  if (type == "BKP") return "Backup do VorelBKP";
  if (type == "ORC") return "Cancel. Orcamentos";
  if (type == "PED") return "Cancel. Pedidos   ";
  return "Nao Achou tipo " + std::string(type) + "   ";
}

}  // namespace vorel::app
