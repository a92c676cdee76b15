// EXPORTAR: the export run, unattended or interactive.

#include "app/shell/export_run.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/catalogue/abrir_arq.hpp"
#include "app/erp/screen_helpers.hpp"
#include "app/shell/error_text.hpp"
#include "app/shell/export_column_names.hpp"
#include "app/shell/export_counts.hpp"
#include "app/shell/export_key_fields.hpp"
#include "app/shell/export_log.hpp"
#include "app/shell/progress_lines.hpp"
#include "app/shell/screen_keeper.hpp"
#include "app/shell/shell_services.hpp"
#include "app/shell/stop_signals.hpp"
#include "app/shell/transfer_screen.hpp"
#include "app/shell/unique_key_lookup.hpp"
#include "platform/console/console.hpp"
#include "platform/console/get.hpp"
#include "platform/error/call_levels.hpp"
#include "platform/error/error_handler.hpp"
#include "platform/expr/expr.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/os/directory.hpp"
#include "platform/os/file.hpp"
#include "platform/os/process.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/table_error.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/field_types.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/mgmt/catalogue_ops.hpp"
#include "source/sql/mgmt/file_names.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"
#include "source/sql/registry.hpp"
#include "source/sqlarea/driver/record_writer.hpp"

namespace vorel::app {

namespace con = platform::console;
using platform::memvarGet;

namespace {

constexpr int kSourceArea = 1;
constexpr int kTargetArea = 2;

con::Console& screen() { return con::console(); }

int connectionNumber() { return transferConnection(); }

// The heading a refused record goes under in the log.
const std::string& refusalHeading(sqlarea::RecordOutcome::Refusal why) {
  switch (why) {
    case sqlarea::RecordOutcome::Refusal::Duplicate:
      return refusal::Duplicate;
    case sqlarea::RecordOutcome::Refusal::InvalidValue:
      return refusal::InvalidValue;
    case sqlarea::RecordOutcome::Refusal::RuleBroken:
      return refusal::RuleBroken;
    case sqlarea::RecordOutcome::Refusal::Conflict:
      break;
  }
  return refusal::Conflict;
}

// What the stop line says of a stopped record before the failure's own
// words. After a COMMIT that the lost session never answered the record
// may be in the table or not: the writer asked the transaction session.
std::string stopCause(const sqlarea::RecordOutcome& o) {
  switch (o.stop) {
    case sqlarea::RecordOutcome::Stop::Local:
      return {};
    case sqlarea::RecordOutcome::Stop::Server:
      return "falha do banco de dados: ";
    case sqlarea::RecordOutcome::Stop::SessionLost:
      break;
  }
  if (o.unanswered && !o.atCommit)
    return "sessao com o banco de dados perdida: o registro pode estar na tabela (nao foi possivel verificar): ";
  if (!o.atCommit) return "sessao com o banco de dados perdida: ";
  const std::string where = !o.inTable   ? "o registro pode estar na tabela (nao foi possivel verificar)"
                            : *o.inTable ? "o registro esta na tabela"
                                         : "o registro nao esta na tabela";
  return "sessao com o banco de dados perdida: no COMMIT; " + where + ": ";
}

// A record whose every try the server refused for a conflict: said so on its
// line, so that nobody takes it for a duplicate key.
std::string conflictReason(int tries) {
  return "conflito com outra transacao (deadlock/certificacao), " + std::to_string(tries) + " tentativas";
}

// Where the run stands, for the line that says where it stopped.
struct Position {
  std::string file;
  long long record = 0;  // the DBF's record number; 0 outside the copy
  std::string text() const {
    if (file.empty()) return {};
    return "arquivo " + file + (record > 0 ? ", registro " + std::to_string(record) : std::string());
  }
};

// An error that ends the run: it leaves for the default handler once both
// files are written.
struct RunStop {
  platform::Error error;
};

[[noreturn]] void stopAt(const Position& at, platform::Error e, const std::string& cause = {}) {
  const std::string where = at.text();
  e.description = (where.empty() ? std::string() : where + ": ") + cause + readableError(e.description);
  throw RunStop{std::move(e)};
}

// A file the run cannot take: named on the screen, then the run stops at it.
[[noreturn]] void stopAtFile(const Position& at, const std::string& file, const platform::Error& e) {
  useColour("VCOR_MENU");
  screen().say(9, 8, "Erro no Arquivo.: \"" + file + "\", " + e.description);
  stopAt(at, e);
}

// A DBF that another program holds open alone (the exclusive open of the
// DBF driver, a write lock at 999,999,999): the engine's open answers false
// and leaves the area empty.
platform::Error heldByAnotherProgram(const std::string& file) {
  platform::Error e(platform::gen::Open, platform::tableErr::SubLockRequired, "EXPORTAR", "em uso por outro programa",
                    "DBUSEAREA");
  e.fileName = file;
  return e;
}

// Opens a DBF of the folder in the source area, shared and read-only as the
// stations open it; false when another program holds it alone. The shared
// open keeps any other program's exclusive open out until the area closes.
bool openSource(const std::string& file) {
  platform::dbSelectArea(kSourceArea);
  return platform::dbUseArea(false, "DBFNTX", file, "arq_orig", true, true);
}

class ExportRun {
 public:
  ExportRun(bool unattended, const ExportHooks& hooks) : unattended_(unattended), hooks_(hooks) {}
  void run();

 private:
  bool readForm();
  bool checkStructures(const std::vector<std::string>& files);
  void exportFile(const std::string& listed, std::size_t position, std::size_t count);
  bool keepExisting(const std::string& name);
  void copyRecords(const std::string& name);
  std::string keyValue(const std::optional<platform::CompiledExpr>& key, long long recno) const;
  void finish(const std::string& stopLine);
  // Stops the run (RunStop) at a signal noted or a transaction session lost,
  // once `finishing` has ended what is on its way.
  void stopIfAsked(const std::function<void()>& finishing = {});
  void writeRunFile(const std::string& name, const std::string& text);
  platform::Timestamp now() const { return hooks_.clock ? hooks_.clock() : platform::now(); }
  bool ask(const std::string& question) { return unattended_ || G_CONF(question); }

  bool unattended_;
  const ExportHooks& hooks_;
  std::string mask_ = "*.dbf";
  std::string indexFlag_ = "S";
  bool logFlag_ = true;
  std::string sameForAll_ = " ";
  std::string overwrite_ = " ";
  ExportLog log_;
  std::string start_;
  Position at_;
  // The lookup's results, kept from one file to the next except where each
  // lookup resets them.
  Value alias_, keyOrder_, key_, description_, found_;
  // The tables already written, by the name they map to: a second file of
  // that name would drop the first one's rows.
  std::map<std::string, std::string> tables_;  // mapped name -> the file listed
  StopSignals signals_;
  bool dropped_ = false;  // the current file's table was dropped
  // The counts part of the log: the account of the file being copied, and
  // what the file's header does not count.
  std::optional<FileCounts> counting_;
  long long beyondHeader_ = 0;
  void endCounts(long long last, bool stopped);
  // The copy's progress as lines, for plain output.
  ProgressLines progress_{"Exportando"};
};

void ExportRun::endCounts(long long last, bool stopped) {
  if (!counting_) return;
  if (logFlag_) log_.counts(counting_->lines(last, stopped), counting_->telling(stopped));
  counting_.reset();
}

bool ExportRun::readForm() {
  G_TELA("SqlVorel - Modulo para Exportar DBF's para Banco de Dados", "Vorel");
  G_LIMPA();
  G_BARHLP(1);
  useColour("VCOR_PADRAO");
  Value mask(platform::padr(mask_, 12));
  Value index(indexFlag_);
  const std::string maskLabel = "Arquivo(s).....:";
  const std::string indexLabel = "Indexar Arquivo(s) ? (S/N).:";
  screen().say(6, 5, maskLabel);
  screen().say(7, 5, indexLabel);
  con::GetField maskField = con::getField(6, 5 + static_cast<int>(maskLabel.size()) + 1, mask, {}, "WARQ");
  maskField.valid = [&mask] { return G_CONSTR(Value(platform::alltrim(mask.asText()))); };
  con::GetField indexField = con::getField(7, 5 + static_cast<int>(indexLabel.size()) + 1, index, "!", "WINDEXAR");
  indexField.valid = [&index] { return G_CONSTR(Value(platform::alltrim(index.asText()))); };
  con::addGet(std::move(maskField));
  con::addGet(std::move(indexField));
  con::readModal();
  if (screen().lastKey() == con::key::Esc) return false;
  mask_ = platform::alltrim(mask.asText());
  indexFlag_ = platform::upper(platform::alltrim(index.asText()));
  return true;
}

// What the structure check found of a file the run cannot export: empty
// when there is nothing.
//
// The header's length is where the records begin; the fields say where
// they should: 32 bytes, 32 per field and the terminator (and the one 0x00
// that original dBase III writes after it). A header that says otherwise
// puts every record off by the difference, and the table would get shifted
// bytes for values. A field the table creation has no column for (F) would
// end the run after the file's old table was dropped.
std::string structureFault(const Value& structure) {
  const std::size_t fields = structure.len();
  const long long expected = 32 + 32 * static_cast<long long>(fields) + 1;
  const long long header = static_cast<long long>(platform::dbInfo(platform::dbi::GetHeaderSize).numberOr(0));
  if (header != expected && header != expected + 1)
    return "tamanho do cabecalho (" + std::to_string(header) + ") nao confere com os " + std::to_string(fields) +
           " campos (" + std::to_string(expected) + ")";
  for (std::size_t f = 1; f <= fields; ++f) {
    const std::string type = structure.at(f).at(2).textOr("");
    if (!sql::tableColumn(sql::fieldType(type)))
      return "campo " + structure.at(f).at(1).textOr("") + " do tipo " + type + ", que o banco de dados nao cria";
  }
  return {};
}

// Why the engine would not open a file, as the structure check says it:
// a file of a format it does not read is named by that format (and by the
// memo file beside it, which often tells the formats apart); a name that
// holds no regular file (a FIFO would have held the open for ever) as that,
// with the memo's name when it is the memo's.
std::string openFault(const platform::Error& e, const std::string& file) {
  if (const std::string notRegular = notRegularFileText(e); !notRegular.empty())
    return e.fileName == file ? "nao e um arquivo comum" : notRegular;
  if (e.subCode != platform::tableErr::SubFormat || e.args.size() < 3) return readableError(e.description);
  const std::string memo = e.args[2].textOr("");
  return "formato " + e.args[0].textOr("") + " (byte de versao " + e.args[1].textOr("") + ")" +
         (memo.empty() ? std::string() : " com o memo " + memo) + ", que o programa nao le";
}

// Every file's fields against each other before anything is touched: a
// table made from a structure with a name twice would fail half-way. A file
// that cannot be read or made into a table stops the run here too, named,
// and so does one whose catalogue keys read a field it lacks: the run would
// drop its old table and fail at the new one's key.
// A name twice ends the run after its stop line is written (false): a run
// that exported nothing must not pass for one that did.
bool ExportRun::checkStructures(const std::vector<std::string>& files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    at_ = {files[i], 0};
    bool opened = false;
    try {
      opened = openSource(files[i]);
    } catch (const platform::Error& e) {
      if (e.subCode != platform::tableErr::SubFormat && notRegularFileText(e).empty()) stopAt(at_, e);
      platform::Error named = e;
      named.description = openFault(e, files[i]);
      stopAtFile(at_, files[i], named);
    }
    if (!opened) stopAtFile(at_, files[i], heldByAnotherProgram(files[i]));
    useColour("VCOR_MENU");
    screen().say(12, 10, "Verificando Estrutura do Arquivo.: " + files[i] + std::string(10, ' '));
    screen().say(13, 10,
                 "Total de Arquivos...: " + countText(static_cast<long long>(files.size())) +
                     "       Lido.: " + countText(static_cast<long long>(i + 1)));
    const Value structure = platform::dbStruct();
    std::optional<std::string> twice;
    for (std::size_t a = 1; a <= structure.len() && !twice; ++a)
      for (std::size_t b = 1; b <= structure.len() && !twice; ++b)
        if (a != b && structure.at(a).at(1).asText() == structure.at(b).at(1).asText())
          twice = structure.at(a).at(1).asText();
    std::string fault = twice ? std::string() : structureFault(structure);
    if (!twice && fault.empty()) fault = columnNameFault(structure, sql::SR_GETCONNECTION(Value(connectionNumber())));
    if (!twice && fault.empty()) fault = keyFieldFault(files[i], structure, indexFlag_ == "S");
    platform::dbCloseArea();
    if (twice) {
      const std::string text = "Erro no Arquivo.: \"" + files[i] + "\", Tem o Campo \"" + *twice + "\" Duplicado.";
      screen().say(9, 8, text);
      G_ERRO(text);
      finish("Exportacao interrompida: " + at_.text() + ": campo " + *twice + " duplicado");
      return false;
    }
    if (!fault.empty()) {
      screen().say(9, 8, "Erro no Arquivo.: \"" + files[i] + "\", " + fault);
      stopAt(at_, platform::Error(platform::gen::Corruption, 0, "EXPORTAR", fault, "DBSTRUCT"));
    }
  }
  at_ = {};
  return true;
}

// True when the file is passed over because its table stays (it exists and is not to be overwritten);
// dropped_ says whether its table was dropped.
bool ExportRun::keepExisting(const std::string& name) {
  dropped_ = false;
  if (!sql::SR_EXISTTABLE(Value(name), Value(), Value(connectionNumber()))) return false;
  if (sameForAll_ == "S") {
    if (overwrite_ != "S") return true;
    dropped_ = sql::SR_DROPTABLE(Value(name));
    return false;
  }
  overwrite_ = ask("Ja possui o arquivo " + name + ", Deseja Sobrepor") ? "S" : "N";
  const bool keep = overwrite_ != "S";
  if (!keep) dropped_ = sql::SR_DROPTABLE(Value(name));
  sameForAll_ = ask("Fazer o Mesmo em todos nesta Mesma Situacao") ? "S" : "N";
  return keep;
}

std::string ExportRun::keyValue(const std::optional<platform::CompiledExpr>& key, long long recno) const {
  const std::string byNumber = "recno()-" + std::to_string(recno);
  if (!key) return byNumber;
  try {
    const Value v = key->evalIn(kSourceArea);
    return v.isText() ? v.asText() : platform::padSource(v);
  } catch (const platform::Error&) {
    // A catalogue key that names no field of this file (or fails on this
    // record) still has to identify the record: by its number.
    return byNumber;
  }
}

void ExportRun::copyRecords(const std::string& name) {
  platform::WorkArea& from = *platform::areaAt(kSourceArea);
  platform::WorkArea& to = platform::requireArea("EXPORTAR");
  const Value structure = from.structure();
  // The target's field for each source field, looked up once for the file.
  std::vector<std::size_t> targetField(from.fieldCount() + 1, 0);
  std::vector<std::string> names(from.fieldCount() + 1);
  for (std::size_t i = 1; i <= from.fieldCount(); ++i) {
    names[i] = structure.at(i).at(1).asText();
    targetField[i] = to.fieldPos(names[i]);
  }

  std::optional<platform::CompiledExpr> key;
  const std::string keyText = key_.textOr("");
  if (!platform::alltrimView(keyText).empty()) {
    try {
      key = platform::compileExpr(keyText);
    } catch (const platform::Error&) {
      // Not an expression at all: every refused record goes by number.
    }
  }

  const long long total = static_cast<long long>(from.reccount());
  long long counter = 0;
  std::vector<Value> values(from.fieldCount() + 1);
  sql::SR_CONNECTION* connection = sql::SR_GETCONNECTION(Value(connectionNumber()));
  // Without a connection no server holds the values: none is named as
  // changed by one (MariaDB's columns keep every byte).
  const ExportValueCheck check(name, from.fields(),
                               connection ? connection->dialect().family() : sql::ServerFamily::MariaDb);
  FileCounts& counts = counting_.emplace(name);
  if (beyondHeader_ > 0) {
    counts.beyondHeader(total, beyondHeader_);
    sql::SR_MSGLOGFILE({Value("EXPORTAR: arquivo " + name + ": o cabecalho conta " + std::to_string(total) +
                              " registros e o arquivo tem " + std::to_string(total + beyondHeader_) +
                              "; os que passam do cabecalho nao sao exportados")});
  }
  std::string bytes;
  // The record's values, read whole before anything is sent: a DBF that
  // fails here is damaged, which no refusal by the database would explain.
  const auto readValues = [&](std::vector<Value>& into) {
    for (std::size_t i = 1; i <= from.fieldCount(); ++i) into[i] = from.getValue(i);
  };
  // The DBF stands on the record being read; one settled later is read
  // again where its key or its values are needed, and the DBF goes back
  // before the next record is read.
  const long long reading = 0;
  long long standing = reading;
  const auto standOn = [&](long long recno) {
    if (static_cast<long long>(from.recno()) == recno) return;
    if (standing == reading) standing = static_cast<long long>(from.recno());
    from.go(static_cast<platform::RecordNo>(recno));
  };
  sqlarea::RecordWriter writer(
      connectionNumber(), to, std::move(targetField), std::move(names), "EXPORTAR",
      [&](long long recno, std::vector<Value>& into) {
        standOn(recno);
        readValues(into);
      },
      [&](long long recno, int attempt) {
        sql::SR_MSGLOGFILE(
            {Value("EXPORTAR: conflito, tentativa " + std::to_string(attempt) + ", " + Position{name, recno}.text())});
      });

  // Each outcome as the log and the counts tell it; a stop ends the run at
  // its record.
  const auto account = [&](const std::vector<sqlarea::RecordOutcome>& outcomes) {
    const long long current = at_.record;
    for (const sqlarea::RecordOutcome& o : outcomes) {
      // 0: a stop met between records, where the run stands.
      at_.record = o.record != 0 ? o.record : current;
      if (o.kind == sqlarea::RecordOutcome::Kind::Written) {
        counts.written();
        continue;
      }
      if (o.kind == sqlarea::RecordOutcome::Kind::Stopped) stopAt(at_, *o.error, stopCause(o));
      const std::string heading = refusalHeading(o.refusal);
      // For a refusal that is not the record's own fault.
      const std::string reason = o.refusal == sqlarea::RecordOutcome::Refusal::Conflict ? conflictReason(o.tries) : "";
      counts.refused(reason.empty() ? heading : reason);
      // The log names the record; why the database refused it goes beside
      // the failed statement, which the layer logged there already.
      sql::SR_MSGLOGFILE(
          {Value("EXPORTAR: recusado, " + at_.text() + (reason.empty() ? std::string() : " (" + reason + ")")),
           Value(readableError(o.error->description)), Value(o.error->operation)});
      if (logFlag_) {
        standOn(o.record);
        log_.refused(name, description_.textOr(""), alias_.textOr(""), o.record, keyValue(key, o.record), keyText,
                     reason, heading);
      }
    }
    at_.record = current;
    if (standing != reading) {
      from.go(static_cast<platform::RecordNo>(standing));
      standing = reading;
    }
  };
  // Every record sent is settled, in order, before the run stops.
  const auto settleAll = [&] { account(writer.finish()); };

  from.goTop();
  while (!from.eof()) {
    const long long recno = static_cast<long long>(from.recno());
    at_.record = recno;
    StopSignals::standAt(recno);
    // Between two records, never inside one (its conflict tries included);
    // what is on its way is finished first.
    stopIfAsked(settleAll);
    ++counter;
    useColour("VCOR_MENU");
    screen().say(12, 10,
                 "Registros do arquivo..: " + countText(counter) + " de " + countText(total) + std::string(10, ' '));
    progress_.reached(name, counter, total);
    try {
      readValues(values);
      counts.reached(recno);
      from.getRec(bytes);
      counts.named(check.check(recno, bytes, values));
    } catch (const platform::Error& e) {
      settleAll();
      at_.record = recno;
      stopAt(at_, e);
    }
    account(writer.write(recno, values));
    try {
      from.skip(1);
    } catch (const platform::Error& e) {
      settleAll();
      // The skip reads the records after this one in turn (the deleted ones
      // too): the one it could not read follows the last it did.
      at_.record = static_cast<long long>(from.recno()) + 1;
      stopAt(at_, e);
    }
  }
  settleAll();
  at_.record = 0;
  log_.endFile();
  endCounts(total, false);
}

void ExportRun::stopIfAsked(const std::function<void()>& finishing) {
  const auto finish = [&] {
    if (!finishing) return;
    const Position at = at_;
    finishing();
    at_ = at;
  };
  if (const int signal = signals_.caught()) {
    finish();
    stopAt(at_, platform::Error(0, 0, "EXPORTAR", std::string("sinal ") + StopSignals::name(signal) + " recebido",
                                "EXPORTAR"));
  }
  // The transaction session holds the existence probes and the change log:
  // lost while the records go on, it would be found only at the next
  // table, as a drop or a create that fails for no reason shown.
  sql::SR_CONNECTION* c = sql::SR_GETCONNECTION(Value(connectionNumber()));
  if (c && c->oSqlTransact && c->oSqlTransact->lostWhileIdle()) {
    finish();
    stopAt(at_,
           platform::Error(99, 0, "EXPORTAR",
                           c->lostWhileIdle() ? "as sessoes principal e de transacoes" : "a sessao de transacoes",
                           "EXPORTAR"),
           "sessao com o banco de dados perdida: ");
  }
}

void ExportRun::exportFile(const std::string& listed, std::size_t position, std::size_t count) {
  const std::string name = platform::lower(platform::alltrim(listed));
  at_ = {name, 0};
  StopSignals::standIn(name);
  stopIfAsked();
  transferGauge(position, count);
  useColour("VCOR_MENU");
  screen().say(7, 10, "Exportando Arquivo..: " + name + std::string(15, ' '));
  screen().say(13, 10, name + std::string(15, ' '));

  // Files that differ only in letter case map to one table: the second's
  // drop would delete what the first wrote.
  if (const auto [first, added] = tables_.emplace(name, listed); !added) {
    const std::string text = "Arquivo " + listed + " nao exportado: mesma tabela de " + first->second;
    G_ERRO(text);
    log_.note(text);
    return;
  }
  // The file listed and checked, not its lower-case name: on a file system
  // that tells letter case apart that may be another file. Opened before its
  // table is dropped: a file another program took alone since the check
  // stops the run here with its old table kept.
  if (!openSource(listed)) stopAtFile(at_, listed, heldByAnotherProgram(listed));
  if (keepExisting(name)) return;
  useColour("VCOR_MENU");
  screen().say(8, 10,
               "Total de Arquivos...: " + countText(static_cast<long long>(count)) +
                   "       Lido.: " + countText(static_cast<long long>(position)));
  screen().say(
      9, 10, "Total de Registros..: " + countText(static_cast<long long>(platform::RecCount())) + std::string(10, ' '));

  Value structure = platform::dbStruct();
  // A file without entry must not inherit the previous file's key or
  // description: its refused records would be logged under them.
  alias_ = Value("");
  key_ = Value("");
  description_ = Value("");
  keyOrder_ = Value(0);
  structure = CHAVE_UNICA_BD_N_BD(name, structure, alias_, keyOrder_, key_, description_, found_);
  beyondHeader_ = recordsBeyondHeader(*platform::areaAt(kSourceArea));
  if (found_.textOr("N") != "S") {
    if (mask_.find('*') != std::string::npos) {
      // Passed over, its table gone if it had one: said where every file's
      // account stands, so that a file the run did not take is never taken
      // for one that went in.
      std::string line = name + ": nao exportado, nao esta no catalogo do vorel";
      if (dropped_) {
        const Value info = sql::evalTableInfo(Value(name));
        const std::string table =
            platform::lower(sql::SR_PARSEFILENAME(platform::alltrim(info.isArray() ? info.at(1).textOr("") : "")));
        line += "; a tabela " + table + " foi apagada e nao criada de novo";
      }
      log_.counts({line}, true);
      sql::SR_MSGLOGFILE({Value("EXPORTAR: arquivo " + line)});
      return;
    }
    const std::string question = "Nao Achou o Arquivo \"" + name + "\" no Vorel, Exportar o Arquivo";
    if (!G_CONF(question)) {
      log_.skipped(question);
      return;
    }
  }

  platform::dbCreate(name, structure, "SQLAREA", false, {}, {}, connectionNumber());

  platform::dbSelectArea(kTargetArea);
  std::string target;
  if (!alias_.textOr("").empty() && indexFlag_ == "S") {
    target = alias_.asText();
    ABRIR_ARQ(target, Value("N"), Value("S"));
  } else {
    target = "arq_dest";
    platform::dbUseArea(false, "SQLAREA", name, target, false, false, {}, connectionNumber());
  }
  // The table was made a moment ago: an open that did not take it (another
  // session holding it) must stop here, before a record is read for it.
  if (platform::areaOfAlias(target) == 0)
    stopAt(at_,
           platform::Error(platform::gen::Open, platform::tableErr::SubLockRequired, "EXPORTAR",
                           "a tabela " + name + " criada agora nao abriu: em uso por outro programa", "DBUSEAREA"));
  if (target == "arq_dest") platform::dbZap();
  copyRecords(name);
  progress_.finish();
  platform::dbSelectArea(target);
  platform::dbCloseArea();
}

void ExportRun::writeRunFile(const std::string& name, const std::string& text) {
  try {
    platform::removeFile(name);
    platform::writeFile(name, text);
  } catch (const platform::Error& e) {
    G_ERRO("Nao foi possivel gravar " + name + ": " + e.description);
    platform::setErrorLevel(1);
  }
}

void ExportRun::finish(const std::string& stopLine) {
  const platform::Timestamp end = now();
  const std::string endTime = platform::timeOfDayText(end.millis);
  // A run that stopped inside a file accounts for it up to where it stood.
  progress_.finish();
  endCounts(at_.record, true);
  useColour("VCOR_MENU");
  screen().say(6, 10, "Hora Final...: " + endTime);
  if (!stopLine.empty()) {
    log_.stopped(stopLine);
    sql::SR_MSGLOGFILE({Value("EXPORTAR: " + stopLine)});
  }
  writeRunFile(exportDurationName(end), log_.durationText(start_, endTime));
  StopSignals::finished();
  if (!log_.empty()) {
    G_MENS("Gravando arquivo vorel.log");
    writeRunFile(exportLogName(end), log_.text());
  }
}

void ExportRun::run() {
  if (!unattended_) {
    if (!readForm()) return;
    if (!G_CONF("confirma os dados acima")) {
      G_MENS("Digite qualquer tecla para continuar");
      screen().inkey(0);
      return;
    }
    logFlag_ = G_CONF("Fazer Consistencia dos Dados e Gerar o vorel.log");
  }

  useColour("VCOR_MENU");
  G_CAIXA(4, 5, 23, 73);
  std::vector<std::string> files;
  for (const platform::DirEntry& e : platform::listDirectory(mask_)) files.push_back(e.name);
  screen().clear(16, 18, 22, 61);
  screen().frame(16, 18, 22, 61, false);
  screen().frame(19, 19, 19, 60, false);

  try {
    // The duration file of a run the check stops says when and where.
    start_ = platform::timeOfDayText(now().millis);
    if (!checkStructures(files)) {
      platform::exitProgram(1);
      return;
    }
    start_ = platform::timeOfDayText(now().millis);
    StopSignals::startedAt(start_);
    useColour("VCOR_MENU");
    screen().say(5, 10, "Hora Inicial....: " + start_);
    if (files.empty()) {
      // A run in the wrong folder would otherwise leave only two times.
      const std::string line = "Nenhum arquivo " + mask_ + " na pasta " + platform::currentDir();
      screen().say(7, 10, line);
      log_.durationLine(line);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      try {
        exportFile(files[i], i + 1, files.size());
      } catch (const platform::Error& e) {
        // A drop, a create, an index or an open that failed: the run cannot
        // tell what the database holds of this file and goes no further.
        stopAt(at_, e);
      }
    }
  } catch (const RunStop& stop) {
    finish("Exportacao interrompida: " + stop.error.description);
    platform::setErrorLevel(1);
    // Whoever sent the signal wants the program ended, not a box to answer.
    if (signals_.caught()) {
      signals_.endBySignal();
      return;
    }
    platform::handleFatalError(stop.error);
    return;
  }
  finish({});
  if (signals_.caught()) {
    // It came after the last record: the run is whole, and ends as asked.
    signals_.endBySignal();
    return;
  }
  if (!unattended_) {
    G_MENS("Digite qualquer tecla para continuar");
    screen().inkey(0);
  }
}

}  // namespace

void EXPORTAR(const Value& W_EXP_DBF) { EXPORTAR(W_EXP_DBF, ExportHooks{}); }

void EXPORTAR(const Value& W_EXP_DBF, const ExportHooks& hooks) {
  const platform::CallLevel callLevel("EXPORTAR");
  ScreenKeeper keeper;
  ExportRun(W_EXP_DBF.isText() && W_EXP_DBF.asText() == "S", hooks).run();
}

void installExportRun() {
  shellServices().exportRun = [](const Value& flag) { EXPORTAR(flag); };
}

}  // namespace vorel::app
