/*
 * Offers a menu for creating, backing up and restoring a database, and runs the three through one
 * form. runForm() declares the entries as private variables, lets the user edit them, and for
 * backup and restore proves them by a trial login. After a confirmation it copies them into a
 * BackupJob and hands that to the matching worker. The variables live as long as the form's
 * PrivateFrame, so the field list, the checks and the job all read the same entries. The menu is
 * reached through the hook that installBackupMenu() sets.
 */
#include "app/shell/backup_menu.hpp"

#include <vector>

#include "app/erp/screen_helpers.hpp"
#include "app/shell/backup_tools.hpp"
#include "app/shell/connection_dialog.hpp"
#include "app/shell/connection_entries.hpp"
#include "app/shell/form_fields.hpp"
#include "app/shell/screen_keeper.hpp"
#include "app/shell/shell_services.hpp"
#include "platform/compiler/false_positives.hpp"
#include "platform/console/console.hpp"
#include "platform/console/menu.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/os/process.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "source/sql/connection_types.hpp"
#include "source/sql/registry.hpp"

namespace vorel::app {

namespace con = platform::console;
using platform::alltrim;
using platform::memvarGet;
using platform::memvarSet;
using platform::padr;

namespace {

// Selects the starting values, the field rows, the checks, the question and the worker in
// runForm().
enum class Form { Backup, Restore, Create };

std::string defaultBackupName() {
  std::string time = platform::timeText();
  // The time's colons are dropped to keep them out of the file name. The result has 10 + 8 + 1 + 6
  // + 7 = 32 characters and so fits the 40 given to WNOME_ARQ.
  std::erase(time, ':');
  return "bkp_vorel_" + platform::dtos(platform::today()) + "_" + time + ".backup";
}

// The form's values, private to the form and seen by the worker it calls.
void declareFormValues(Form form) {
  const std::string user = paddedText("V_USUARIO", 30);
  const std::string password = paddedText("V_SENHA", 30);
  const bool creating = form == Form::Create;
  // The entries are padded to fixed widths because the edit fields work on the variable's text;
  // jobOfForm() trims the blanks off names, host and folder again.
  platform::declarePrivate("W_BANCOD", Value(paddedText("V_MYSQL_POSTRGRES", 1)));
  platform::declarePrivate("W_LOCALHOST_OU_IP",
                           Value(creating ? padr("127.0.0.1", 30) : paddedText("V_IP_LOCALHOST", 30)));
  // A database to be created has no name to take over from the current settings, so the field
  // starts blank.
  platform::declarePrivate("WBASED", Value(creating ? std::string(30, ' ') : paddedText("V_DATABASE", 30)));
  platform::declarePrivate("WUSUAR", Value(user));
  platform::declarePrivate("W_SENHA", Value(password));
  platform::declarePrivate("WNOME_ARQ", Value(padr(defaultBackupName(), 40)));
  platform::declarePrivate("WDIRETORIO", Value(padr(postgresProgramFolder(), 40)));
}

bool typeIsKnown() {
  const Value type = memvarGet("W_BANCOD");
  // The comparison is with capital letters, which the "!" picture on this field provides.
  if (type == Value("P") || type == Value("M")) return true;
  G_ERRO("Somente pode ser M-P !");
  return false;
}

std::vector<con::GetField> formFields(Form form) {
  const bool creating = form == Form::Create;
  std::vector<con::GetField> f;
  f.push_back(formField(5, 5, "P-PostGres/M-MySql.:", "W_BANCOD", "!"));
  f.push_back(formField(7, 5, "Host...............:", "W_LOCALHOST_OU_IP"));
  f.push_back(creating ? formField(9, 5, "Nome do Database...:", "WBASED")
                       : formField(8, 5, "Base de Dados......:", "WBASED"));
  f.push_back(formField(creating ? 11 : 9, 5, "Usuario............:", "WUSUAR"));
  f.push_back(formField(creating ? 12 : 10, 5, "Senha..............:", "W_SENHA"));
  // Applies to the field pushed last, so it must directly follow the password's line.
  f.back().masked = true;
  // Creating a database involves no backup file, so that form leaves the name out and spaces its
  // rows differently.
  if (!creating) f.push_back(formField(11, 5, "Nome do Arquivo....:", "WNOME_ARQ"));
  f.push_back(formField(creating ? 14 : 12, 5, "Diretorio PostGres.:", "WDIRETORIO"));
  addConnectionChecks(f, creating ? &CON_002 : &typeIsKnown);
  return f;
}

std::string text(const char* variable) { return memvarGet(variable).asText(); }

// The entries are checked by logging in with them, query-only: a full
// connection would set the catalogue tables up in the database, and a restore
// target must stay empty for the restore. The check leaves no session open
// and the active connection as it was.
bool entriesConnect() {
  // Must be read before the trial login, which may change the active connection.
  const int active = sql::SR_GETACTIVECONNECTION();
  // The query-only flag is added to the type that the M or P entry selects.
  const int n = connectWithEntries(serverConnectionType(memvarGet("W_BANCOD")) + sql::conntype::QueryOnly,
                                   text("W_LOCALHOST_OU_IP"), text("WBASED"), text("WUSUAR"), text("W_SENHA"));
  // A negative number means that no connection was made, so there is nothing to end.
  if (n < 0) return false;
  sql::SR_ENDCONNECTION(Value(n));
  // Without an earlier connection there is none to go back to, and the call is skipped.
  if (active > 0) sql::SR_SETACTIVECONNECTION(Value(active));
  return true;
}

BackupJob jobOfForm() {
  BackupJob job;
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  job.origin = "M";
  VOREL_GCC12_WARNING_ON
  job.database = alltrim(text("WBASED"));
  job.user = alltrim(text("WUSUAR"));
  job.password = text("W_SENHA");
  job.host = alltrim(text("W_LOCALHOST_OU_IP"));
  // The full path: a tool started in the PostgreSQL folder still writes to
  // and reads from the folder the program was started in.
  job.file = platform::currentDir() + "/" + alltrim(text("WNOME_ARQ"));
  job.type = text("W_BANCOD");
  job.folder = alltrim(text("WDIRETORIO"));
  return job;
}

void runForm(Form form) {
  con::Console& screen = con::console();
  // Must exist before declareFormValues(), whose privates belong to it and go away on any return
  // from the form.
  platform::PrivateFrame frame;
  ScreenKeeper keeper;
  G_TELA(form == Form::Create ? "SqlVorel - Modulo para Criar Database"
                              : "SqlVorel - Modulo para Baixar Backup da Database",
         "Vorel");
  // Done once, outside the loop, so that a failed login or a refused question brings the form back
  // with what the user typed.
  declareFormValues(form);
  for (;;) {
    G_LIMPA();
    G_BARHLP(1);
    // The fields are built and queued anew on each round, since G_LIMPA() has just cleared the
    // form area.
    for (auto& f : formFields(form)) con::addGet(std::move(f));
    if (form == Form::Restore) screen.say(14, 5, "Padrao p o Postrgrees (R-pg_Rrestore / P-Psql).: R");
    con::readModal();
    // Written after the read, so it names the type the user ended with; for a restore it replaces
    // the start of the hint on the same row.
    screen.say(14, 5, isPostgresType(memvarGet("W_BANCOD")) ? "Banco PostgreSql" : "Banco MySql");
    if (screen.lastKey() == con::key::Esc) return;
    // Creating skips the trial login, because the database named in the form does not have to
    // exist yet.
    if (form != Form::Create && !entriesConnect()) {
      G_ERRO(" Erro de Conexao , olhe o sql1.log ");
      continue;
    }
    const char* question = form == Form::Backup    ? "Confirma o Backup"
                           : form == Form::Restore ? "Confirma Voltar o Backup"
                                                   : "Confirma Criar a DataBase";
    if (!G_CONF(question)) continue;
    // Built only after the confirmation, so the job holds the final entries.
    const BackupJob job = jobOfForm();
    if (form == Form::Backup)
      IMP_DATABASE_BD(job);
    else if (form == Form::Restore)
      VOLTA_DATABASE_BD(job);
    else
      CRIA__DATABASE_BD(job);
    // One job ends the form, and control goes back to the menu.
    return;
  }
}

}  // namespace

void FAZER_BACKUP() { runForm(Form::Backup); }
void VOLTAR_BACKUP() { runForm(Form::Restore); }
void CRIAR_DATABASE() { runForm(Form::Create); }

void MENU_DE_BACKUP() {
  con::Console& screen = con::console();
  // Taken before the first box is drawn, so the restore at the end also removes the box and its
  // shadow.
  const con::SavedRect saved = screen.save();
  for (;;) {
    G_CAIXA(12, 23, 17, 58);
    screen.setColour("i");
    const int choice = con::menuTo({{13, 25, " A -> Criar DataBase no Banco    "},
                                    {14, 25, " B -> Fazer Backup do Banco      "},
                                    {15, 25, " C -> Enviar Backup para o Banco "},
                                    {16, 25, " D -> Apagar Database no Banco   "}});
    // Escape or no choice leaves the menu. After any other choice the loop draws the box again and
    // asks once more.
    if (screen.lastKey() == con::key::Esc || choice == 0) break;
    if (choice == 1) CRIAR_DATABASE();
    if (choice == 2) FAZER_BACKUP();
    if (choice == 3) VOLTAR_BACKUP();
    if (choice == 4) G_ERRO("nao disponivel");
  }
  screen.restore(saved);
}

// Only stores the function's address; nothing is drawn until the shell calls the hook.
void installBackupMenu() { shellServices().backupMenu = &MENU_DE_BACKUP; }

}  // namespace vorel::app
