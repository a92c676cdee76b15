// The daily routine's check of the last backup and the notices it sends
// when the backup was not made on the day it was expected.

#include "app/catalogue/daily_records.hpp"
#include "app/catalogue/daily_routines.hpp"
#include "app/erp/erp_placeholders.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

using platform::Value;
using namespace daily;

namespace {

// BK's order by the backup's date.
constexpr int kBackupDateOrder = 2;

// CG1's flags of the days a backup is expected, by the English day name.
std::string_view weekdayFlag(const std::string& dayName) {
  // The names are compared exactly, capitals included, so they must stay spelt as cdow gives them:
  // "Monday" leads to C112.
  static constexpr std::pair<std::string_view, std::string_view> kFlags[] = {
      {"Sunday", "C111"},   {"Monday", "C112"}, {"Tuesday", "C113"}, {"Wednesday", "C114"},
      {"Thursday", "C115"}, {"Friday", "C116"}, {"Saturday", "C117"}};
  for (const auto& [name, flag] : kFlags)
    if (name == dayName) return flag;
  return {};
}

// Closes a block of the log: a rule of 62 signs, then a line of four blanks.
void addFrame(std::string& log) {
  addLine(log, platform::replicate("=", 62));
  addLine(log, platform::space(4));
}

}  // namespace

// Runs the backup step from check to record. The expected day found by the check goes into the log
// text and, on failure, into the notices; the finished log is then stored as the step's row and
// also returned for the run's own log.
std::string ROTINA_CONTROLE_BACKUP_VOREL(const Value& backupInUse, const DailyRunIds& run) {
  std::string log;
  if (backupInUse.textOr("") != "S") return log;
  // CG1 must have an area before the calls below: the check reads the weekday flags and the notice
  // reads C122 through fieldOf, which raises an error for an alias that is not open.
  const RoutineTable cg1 = openTable("CG1");
  addLine(log, platform::space(4));
  addLine(log, platform::replicate("=", 62));
  // Filled by the check on both outcomes, so the failure text can name the day. It stays empty
  // when CG1 marks no weekday.
  platform::Date expected;
  if (ACHOU_O_ULTIMO_BACKUP(expected, log)) {
    addLine(log, "==> Conferencia de Backp OK - Backup dia " + platform::dtoc(expected));
    addFrame(log);
  } else {
    addLine(log, "==> Nao Achou o Ultimo Backup Esperado no dia " + platform::dtoc(expected));
    addFrame(log);
    log += ENVIAR_MENSAGENS_DE_ERRO_P_DESTINOS(expected, run);
    log += GRAVAR_COMUNICACAO_COM_A_VOREL("BKP", expected);
  }
  // "S" makes the call write the step's AJ4 row. "BKP" is not one of the document types, so no AJ5
  // row follows and the "0001" and the last empty text are not stored.
  std::string first = "S";
  GRAVA_PROCESSO_EXECUTADO_ROTINA_DIARIA("BKP", "", run, log, "Erro no Backup, Nao Executado como Programado...", first,
                                         "0001", "");
  closeTable(cg1);
  return log;
}

bool ACHOU_O_ULTIMO_BACKUP(platform::Date& expected, std::string&) {
  const RoutineTable bk = openTable("BK");
  // In date order the bottom row is the newest backup. Eof after going to the bottom means the
  // table has no row to show, and the date is left empty.
  platform::OrdSetFocus(Value(kBackupDateOrder));
  platform::dbGoBottom();
  const platform::Date lastBackup = platform::Eof() ? platform::Date{} : field("C834").asDate();
  closeTable(bk);

  const platform::Date today = platform::today();
  expected = {};
  // Goes back from yesterday, so the nearest marked day wins and today is not considered. On a
  // Wednesday with Monday and Friday marked, Tuesday is passed over and Monday becomes the
  // expected day: a backup dated Monday or later passes, one from Sunday does not. Seven steps
  // meet each weekday once, ending on today's weekday a week ago.
  for (int back = 1; back <= 7; ++back) {
    const platform::Date day = platform::addDays(today, -back);
    if (platform::rtrim(fieldOf("CG1", weekdayFlag(platform::cdow(day))).textOr("")) == "S") {
      expected = day;
      break;
    }
  }
  // The empty test comes first: without a marked weekday there is no day to compare with, and the
  // answer is false whatever the last backup was.
  return !expected.empty() && lastBackup.julian >= expected.julian;
}

std::string ENVIAR_MENSAGENS_DE_ERRO_P_DESTINOS(platform::Date expected, const DailyRunIds& run) {
  std::string log;
  const RoutineTable ah8 = openTable("AH8");
  // US is not opened here, so it must already have an area or selectAlias raises an error. Its
  // filter is dropped so that it cannot hide a destination's user from the seek below.
  selectAlias("US");
  platform::dbClearFilter();
  platform::OrdSetFocus(Value(1));
  selectAlias("AH8");
  platform::OrdSetFocus(Value(1));
  // A soft seek: without an exact match it stops at the next key instead of the end of the file,
  // and the prefix test of the loop then decides whether there is anything to walk.
  platform::dbSeek(Value("BKPU"), Value(true));
  while (!platform::Eof() && platform::left(field("C607").textOr("") + field("C603").textOr(""), 4) == "BKPU") {
    if (text("C606") == "A") {
      const std::string user = platform::left(field("C604").textOr(""), 3);
      selectAlias("US");
      // The notice writes to the US record this seek has just found, so it must run while US
      // stands there. It leaves other areas behind, hence the return to AH8 before the skip.
      if (platform::dbSeek(Value(user))) log += GRAVA_MENSAGEM_ERRO_DESTINO("U", user, expected, run);
      selectAlias("AH8");
    }
    platform::dbSkip();
  }
  closeTable(ah8);
  G_UN_POS();
  return log;
}

// Needs US open and positioned on the user's record, since the Alt+M flag is put on whatever
// record is current there.
std::string GRAVA_MENSAGEM_ERRO_DESTINO(std::string_view, std::string_view user, platform::Date expected,
                                        const DailyRunIds& run) {
  std::string log;
  const RoutineTable lc = openTable("LC");
  const RoutineTable ed = openTable("ED");
  const std::string title = ">>> Backup NAO Efetuado em " + platform::dtoc(expected) + " <<<";
  const std::string who(user);

  selectAlias("US");
  addLine(log, platform::space(4));
  // Asked once, without the waiting that appendRow does: a user record in use costs only the flag,
  // and the mail and the task are still written.
  if (G_EM_USO().logicalOr(false)) {
    addLine(log, "==> NAO Ativou Mensagem no Alt+M para o Usuario " + who + " Registro usuario estava locked");
  } else {
    put("C439", Value("M"));
    releaseRecord();
    addLine(log, "==> Ativou Mensagem no Alt+M para o Usuario " + who);
  }
  addLine(log, platform::space(4));

  const platform::Date today = platform::today();
  const std::string now = hourMinute();
  const std::string message;  // the notice says it all in its title
  appendRow("LC", {{"C668", Value(title)},
                   {"C666", Value(today)},
                   {"C667", Value(now)},
                   {"C014", Value(who)},
                   {"C005", Value("")},
                   {"C0141", Value("VRL")},
                   {"C670", Value("E")},
                   {"C672", Value("N")},
                   {"C669", Value(message)}});
  addLine(log, "==> Gravou Mensagem no Alt+M para o Usuario " + who);
  addLine(log, platform::space(4));
  addLine(log, "==> Gerou Pendencia/Meta para o Usuario " + who);
  addLine(log, platform::space(4));

  // Padded with zeros to 8 digits: 42 becomes "00000042". The number is drawn for the same unit
  // and year that the row stores in C037 and C887.
  const std::string number = platform::strZero(NV_GERA("ED", run.unit, run.year).numberOr(0), 8);
  const Value subject = fieldOf("CG1", "C122");
  appendRow("ED", {{"C547", Value(title)},
                   {"C014", Value(who)},
                   {"C0141", Value("VRL")},
                   {"C870", subject},
                   {"C545", Value(today)},
                   {"C549", Value(today)},
                   {"C546", Value(now)},
                   {"C550", Value(now)},
                   {"C548", Value("F")},
                   {"C551", Value("")},
                   {"C552", Value("000000")},
                   {"C553", Value("O")},
                   {"C554", Value("A")},
                   {"C557", Value(message)},
                   {"C037", Value(run.unit)},
                   {"C887", Value(run.year)},
                   {"C888", Value(number)}});

  closeTable(lc);
  closeTable(ed);
  log += GRAVAR_COMUNICACAO_COM_A_VOREL("BKP", expected);
  return log;
}

}  // namespace vorel::app
