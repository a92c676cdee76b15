// IMPORTAR: the import run over the fixed list, over every table of the
// database, or over one table.

#include "app/shell/import_run.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <system_error>

#include "app/catalogue/erp_catalogue.hpp"
#include "app/erp/screen_helpers.hpp"
#include "app/shell/counter_pace.hpp"
#include "app/shell/dbf_copy.hpp"
#include "app/shell/error_text.hpp"
#include "app/shell/progress_lines.hpp"
#include "app/shell/screen_keeper.hpp"
#include "app/shell/shell_services.hpp"
#include "app/shell/transfer_screen.hpp"
#include "platform/compiler/false_positives.hpp"
#include "platform/console/console.hpp"
#include "platform/console/get.hpp"
#include "platform/dbf/table_replacement.hpp"
#include "platform/error/call_levels.hpp"
#include "platform/error/error_handler.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/os/file.hpp"
#include "platform/os/process.hpp"
#include "platform/settings/settings.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/table_error.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/mgmt/catalogue_ops.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/table_lock_wait.hpp"
#include "source/sql/transactions.hpp"
#include "source/sqlarea/driver/app_face.hpp"

namespace vorel::app {

namespace con = platform::console;
using platform::memvarGet;

namespace {

constexpr std::string_view kEcfFolder = "ecf";

enum class Mode { FixedList, AllTables, OneTable };

// Where a table that was not imported is accounted for, inside the run's box
// between the totals and the lines of the table search.
constexpr int kReportRow = 11;
constexpr int kReportWidth = 62;

con::Console& screen() { return con::console(); }

bool textIs(const Value& v, std::string_view text) { return v.isText() && v.asText() == text; }

int connectionNumber() { return transferConnection(); }

// The one-table form; empty when the user left it with Escape.
std::optional<std::string> readTableName() {
  Value name(platform::padr("m001_dbf", 12));
  useColour("VCOR_PADRAO");
  const std::string label = "arquivo(s).....:";
  screen().say(9, 5, label);
  con::GetField field = con::getField(9, 5 + static_cast<int>(label.size()) + 1, name, {}, "WARQ");
  field.valid = [&name] { return G_CONSTR(Value(platform::alltrim(name.asText()))); };
  con::addGet(std::move(field));
  con::readModal();
  if (screen().lastKey() == con::key::Esc) return std::nullopt;
  return platform::alltrim(name.asText());
}

// The folder the fixed list is written to. Made when missing, as someone who
// runs the import expects to find the files there afterwards; false (after
// saying so) when it cannot be made.
bool ensureEcfFolder() {
  if (auto found = platform::findFile(kEcfFolder)) {
    if (std::filesystem::is_directory(*found)) return true;
    G_ERRO("Existe um arquivo ecf no lugar da pasta ecf; importacao cancelada");
    return false;
  }
  std::error_code ec;
  if (std::filesystem::create_directory(std::string(kEcfFolder), ec)) return true;
  G_ERRO("Nao foi possivel criar a pasta ecf (" + ec.message() + "); importacao cancelada");
  return false;
}

// A table that could not be imported: the error that stopped it, with the
// place and a reason the user can act on.
struct TableFailure {
  platform::Error error;
  CopyPosition at;
  std::string reason;
};

// A DBF field name is ASCII letters, digits and "_", a letter first: the
// readers of the files (other programs, the ERP's expressions that name the
// fields) refuse or misread any other.
bool dbfFieldName(std::string_view name) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.empty() || !letter(name.front())) return false;
  for (const char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  return true;
}

// GCC's warning falls on the function's end, where the temporary failure
// moved into the result is destroyed: the whole function is its statement.
VOREL_GCC12_MOVED_UNINITIALIZED_OFF
// The columns of a structure that no DBF field can carry under their own
// name: longer than 10 characters, made of other characters than a field
// name holds, or equal to an earlier one once letter case is folded (the DBF
// readers find fields ignoring case).
std::optional<TableFailure> namesRefused(const Value& structure) {
  std::set<std::string> seen;
  for (std::size_t i = 1; i <= structure.len(); ++i) {
    const std::string name = structure.at(i).at(1).textOr("");
    std::string reason;
    if (name.size() > 10)
      reason = "nome de coluna com mais de 10 caracteres";
    else if (!dbfFieldName(name))
      reason = "nome de coluna fora de A-Z, 0-9 e _ (letra primeiro)";
    else if (!seen.insert(platform::upper(name)).second)
      reason = "nome de coluna repetido quando maiusculas e minusculas se igualam";
    if (!reason.empty())
      return TableFailure{platform::Error(platform::gen::Create, 0, "IMPORTAR", reason, "DBCREATE"), {name, 0}, reason};
  }
  return std::nullopt;
}
VOREL_GCC12_WARNING_ON

// The index files of a table that the import replaced: its keys are those of
// the old file, and a station that opened them with the new one would find
// records under keys they no longer hold. The ERP makes its indexes anew when
// it finds them missing. They are the files of the table's own name and of
// the catalogue's index bags, with the extension NTX in any letter case, in
// the folder of the file.
void removeStaleIndexes(const std::string& dbfFile) {
  std::string path = dbfFile;
  for (char& c : path)
    if (c == '\\') c = '/';
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string base = platform::lower(file.substr(0, file.find('.')));
  std::set<std::string> stale = {base + ".ntx"};
  if (const CatalogueEntry* entry = erpCatalogue().byFile(platform::upper(base) + ".DBF"))
    for (const CatalogueIndex& index : entry->indexesFor(false))
      if (!index.bag.empty()) stale.insert(platform::lower(index.bag) + ".ntx");
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (stale.count(platform::lower(e.path().filename().string())) && e.is_regular_file(ec))
      std::filesystem::remove(e.path(), ec);
}

// Copies the live rows of one source table into a new DBF file, which takes
// the place of the old one only once it holds every row.
void copyTable(const ImportSource& source, const ImportNames& names, std::size_t position, std::size_t count,
               CopyPosition& at) {
  // The target is claimed before anything is read: a table another program
  // holds is not worth the reading.
  platform::dbf::TableReplacement replacement(names.dbfFile, source.nameStep);
  const std::shared_ptr<void> snapshot = source.holdSnapshot ? source.holdSnapshot() : nullptr;

  platform::dbSelectArea(1);
  if (!platform::dbUseArea(false, source.driver, names.table, "arq_orig", false, false, {}, connectionNumber()))
    throw platform::Error(platform::gen::Open, platform::tableErr::SubLockRequired, "IMPORTAR",
                          "a tabela " + names.table + " nao abriu: em uso por outro programa", "DBUSEAREA");
  platform::WorkArea& from = platform::requireArea("IMPORTAR");

  useColour("VCOR_MENU");
  screen().say(8, 10,
               "Total de Arquivos...: " + countText(static_cast<long long>(count)) +
                   "       Lido.: " + countText(static_cast<long long>(position)));
  screen().say(9, 10,
               "Total de Registros..: " + countText(static_cast<long long>(from.reccount())) + std::string(10, ' '));
  G_MENS("Espere, Copiando Tabela " + names.dbfFile + " para a pasta atual " + platform::currentDir());

  const Value structure = from.structure();
  if (auto refused = namesRefused(structure)) {
    at = refused->at;
    throw refused->error;
  }
  if (source.checkRows) source.checkRows(from);
  // What the copy must come to, counted before the first row is read.
  const long long expected = source.countLive ? source.countLive(from) : from.reccount();

  // The lines count as the screen does: rows written of the table's total.
  const long long shownTotal = static_cast<long long>(from.reccount());
  ProgressLines progress("Importando");
  CounterPace counter([&](long long row) {
    G_MENS("gravando " + platform::str(static_cast<double>(row), 7));
    progress.reached(names.dbfFile, row, shownTotal);
  });
  RoundedValues rounded;
  const long long written = copyRowsToDbf(from, structure, replacement, std::ref(counter), at, rounded);
  counter.finish();
  progress.finish();
  if (written != expected)
    throw platform::Error(platform::gen::Read, 0, "IMPORTAR",
                          "copiados " + std::to_string(written) + " registros, a tabela tem " +
                              std::to_string(expected) + " registros vivos",
                          "COUNT");
  // The old indexes go before the new pair comes in: after it, a kill would
  // leave their keys beside the new file. Should the swap fail, the old
  // pair is back without them, and the ERP makes them anew.
  removeStaleIndexes(replacement.target());
  replacement.commit();
  logRoundedValues("IMPORTAR", names.table, names.dbfFile, rounded);
  platform::closeArea(from.areaNumber());
}

// Says on the screen and in sqlerror.log which table was not imported, where
// and why. The previous file of the table is still in place.
void reportNotImported(const ImportNames& names, const CopyPosition& at, const platform::Error& e) {
  const std::string notRegular = notRegularFileText(e);
  const std::string reason = notRegular.empty() ? readableError(e.description) : notRegular;
  std::string where;
  if (!at.column.empty()) where += "coluna " + at.column + ", ";
  if (at.record > 0) where += "registro " + std::to_string(at.record) + ", ";
  sql::SR_MSGLOGFILE({Value("IMPORTAR: table " + names.table + " not imported into " + names.dbfFile),
                      Value("column: " + (at.column.empty() ? std::string("-") : at.column)),
                      Value("record: " + (at.record > 0 ? std::to_string(at.record) : std::string("-"))), Value(reason),
                      Value(readableError(e.summary()))});
  // The status line holds 80 characters; the box keeps the whole account
  // in view until the next table is copied.
  useColour("VCOR_MENU");
  // A server's text carries line ends and tabs, which the screen would draw.
  const auto line = [](int row, const std::string& text) {
    screen().say(row, 10, platform::padr(platform::blankControls(text), kReportWidth));
  };
  line(kReportRow, "Nao importada: " + names.table + " -> " + names.dbfFile);
  line(kReportRow + 1, at.column.empty() && at.record == 0 ? std::string() : where.substr(0, where.size() - 2));
  line(kReportRow + 2, reason);
  G_ERRO("Tabela " + names.table + " nao importada: " + where + reason);
}

void clearReport() {
  useColour("VCOR_MENU");
  screen().clear(kReportRow, 10, kReportRow + 2, 10 + kReportWidth - 1);
}

// Closes what a failed copy left open, so that the next entry starts with
// the same free areas.
void closeCopyAreas() {
  for (const char* alias : {"novo", "arq_orig"}) {
    const int n = platform::areaOfAlias(alias);
    if (n > 0) {
      try {
        platform::closeArea(n);
      } catch (const platform::Error&) {
        // The area of a table that failed may fail to close too (a lost
        // session); the table is reported already and the area is gone.
      }
    }
  }
}

void runEntries(Mode mode, const std::vector<std::string>& entries, const ImportSource& source) {
  useColour("VCOR_MENU");
  G_CAIXA(4, 5, 23, 73);
  screen().clear(16, 18, 22, 61);
  screen().frame(16, 18, 22, 61, false);
  screen().frame(19, 19, 19, 60, false);

  const std::shared_ptr<void> lockWaits = source.boundLockWaits ? source.boundLockWaits() : nullptr;
  const std::size_t count = entries.size();
  // All tables: the files already written, so that two names of one file
  // (tables that differ only in letter case) do not overwrite each other.
  std::set<std::string> filesWritten;
  std::set<std::string> namesSeen;
  bool failed = false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& entry = entries[i];
    transferGauge(i + 1, count);
    if (mode == Mode::AllTables && platform::upper(platform::left(entry, 2)) == "SR") continue;
    // A listing that names a table twice copies it once.
    if (mode == Mode::AllTables && !namesSeen.insert(entry).second) continue;

    if (unsafeImportName(entry)) {
      G_ERRO("Nome de tabela invalido, nao importado: " + entry);
      failed = true;
      if (mode == Mode::OneTable) break;
      continue;
    }
    const ImportNames names =
        mode == Mode::AllTables ? allTablesNames(entry) : importNames(entry, mode == Mode::FixedList);
    useColour("VCOR_MENU");
    screen().say(7, 10, "Importando Arquivo..: " + entry + std::string(10, ' '));
    screen().say(22, 63, entry + " ");

    // What a run killed while it swapped this table's files left is put
    // right first, whether or not the table is copied now.
    try {
      platform::dbf::TableReplacement::recover(names.dbfFile, source.nameStep);
    } catch (const platform::Error& e) {
      failed = true;
      reportNotImported(names, {}, e);
      if (mode == Mode::OneTable) break;
      continue;
    }
    bool present = false;
    try {
      present = source.exists(names.table);
    } catch (const platform::Error& e) {
      // The probe failed without saying that the table is missing: the
      // table is not imported, and a run whose session is gone ends here.
      failed = true;
      reportNotImported(names, {}, e);
      if (source.connectionAlive && !source.connectionAlive()) {
        platform::setErrorLevel(1);
        platform::handleFatalError(e);
        return;
      }
      if (mode == Mode::OneTable) break;
      continue;
    }
    bool copy = true;
    if (mode == Mode::OneTable && !present) copy = G_CONF("Confirma este Arquivo " + names.table);

    if (present) {
      screen().say(15, 15, "Achou o arquivo no banco de dados " + names.table);
    } else {
      screen().say(16, 15, "Nao Achou o arquivo no banco de dados " + names.table);
      screen().tone(900, 10);
      screen().inkey(15);
      // A missing table of a list is passed over: the rest of the list is
      // still worth copying. Only a table the user confirmed by name goes on
      // to the open, which then reports it.
      if (mode != Mode::OneTable) copy = false;
    }
    if (copy && mode == Mode::AllTables && !filesWritten.insert(platform::lower(names.dbfFile)).second) {
      reportNotImported(names, {},
                        platform::Error(platform::gen::Create, 0, "IMPORTAR",
                                        "outra tabela ja foi copiada para " + names.dbfFile, "DBCREATE"));
      failed = true;
      copy = false;
    }
    if (copy) {
      clearReport();
      CopyPosition at;
      try {
        copyTable(source, names, i + 1, count, at);
      } catch (const platform::Error& e) {
        closeCopyAreas();
        failed = true;
        reportNotImported(names, at, e);
        // Without its connection the run cannot copy another table: it ends
        // here, the error shown over the run's screen.
        if (source.connectionAlive && !source.connectionAlive()) {
          platform::setErrorLevel(1);
          platform::handleFatalError(e);
          return;
        }
      }
    }
    if (mode == Mode::OneTable) break;
  }
  if (failed) platform::setErrorLevel(1);
}

}  // namespace

const std::vector<std::string>& importFixedList() {
  static const std::vector<std::string> list = {"m206.dbf", "m246.dbf", "m247.dbf", "m216.dbf", "m327.dbf", "m328.dbf",
                                                "m223.dbf", "m274.dbf", "m202.dbf", "m214.dbf", "m255.dbf", "m251.dbf",
                                                "m271.dbf", "m223.dbf", "m370.dbf", "m220.dbf", "m201.dbf", "m231.dbf",
                                                "m378.dbf", "m232.dbf", "m337.dbf", "m301.dbf", "m631.dbf"};
  return list;
}

ImportNames importNames(const std::string& entry, bool intoEcf) {
  const std::string base = platform::left(entry, static_cast<long long>(entry.size()) - 4);
  const std::string separator = memvarGet("VBARRALINUX").isText() ? memvarGet("VBARRALINUX").asText() : "\\";
  return {base + "_DBF", (intoEcf ? std::string(kEcfFolder) + separator : std::string()) + base + ".dbf"};
}

ImportNames allTablesNames(const std::string& listed) {
  // The table as the listing names it; the file in lower case, as the
  // files of an ERP folder are.
  return {importNames(listed, false).table, importNames(platform::lower(listed), false).dbfFile};
}

bool unsafeImportName(const std::string& entry) {
  if (entry.size() <= 4) return true;
  const std::string base = entry.substr(0, entry.size() - 4);
  if (base.find_first_of("/\\") != std::string::npos || base.find("..") != std::string::npos) return true;
  // The ERP's folder is shared with stations whose file systems refuse
  // these characters and names: such a file could be written here and
  // never opened there.
  for (char c : base)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
        std::string_view("<>:\"|?*").find(c) != std::string_view::npos)
      return true;
  if (base.back() == '.' || base.back() == ' ') return true;
  const std::string stem = platform::upper(base.substr(0, base.find('.')));
  for (const char* reserved : {"CON", "PRN", "AUX", "NUL"})
    if (stem == reserved) return true;
  return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '1' &&
         stem[3] <= '9';
}

namespace {

// The live rows of an open SQL table: every row the copy reads, those
// without a record number too (the copy cannot place them, so the counts
// then differ and say so).
long long sqlLiveRows(platform::WorkArea& area) {
  const std::optional<long long> rows = sqlarea::liveRowCount(area);
  if (!rows)
    throw platform::Error(platform::gen::Read, 0, "IMPORTAR", "a contagem de registros nao respondeu", "COUNT");
  return *rows;
}

// A record number that more than one live row carries: the copy reads the
// rows page by page after the last number read, so such rows are read twice
// or not at all.
void refuseRepeatedRecordNumbers(platform::WorkArea& area) {
  const std::optional<sqlarea::RepeatedRecordNumber> repeated = sqlarea::repeatedRecordNumber(area);
  if (!repeated) return;
  throw platform::Error(platform::gen::Read, 0, "IMPORTAR",
                        "numero de registro repetido: " + repeated->column + " " + std::to_string(repeated->recno) +
                            " em " + std::to_string(repeated->rows) +
                            " linhas; a tabela precisa de numeros de registro unicos",
                        "SR_RECNO");
}

// Whether the run's connection still answers. A statement that failed may
// have left the session's transaction aborted: it is rolled back once
// before the session counts as lost.
bool sessionAnswers(sql::SR_CONNECTION& c) {
  if (c.Exec("SELECT 1", false) == sql::rc::Ok) return true;
  c.RollBack();
  return c.Exec("SELECT 1", false) == sql::rc::Ok;
}

// Both sessions: the tables are read on the main one, their existence asked
// on the transaction one.
bool sqlConnectionAlive() {
  sql::SR_CONNECTION* c = sql::SR_GETCONNECTION(Value(connectionNumber()));
  if (!c || !sessionAnswers(*c)) return false;
  return !c->oSqlTransact || sessionAnswers(*c->oSqlTransact);
}

// The first look at a table waits this long for another session's lock;
// a table still held then is said to be waited for, up to the whole wait.
constexpr long long kFirstLookMs = 1000;

bool lockTimedOut(const sql::TableProbe& probe) {
  return probe.answer == sql::TableProbe::Answer::Failed && probe.failure == sql::FailureKind::LockTimeout;
}

// The existence probe, which is the first statement to meet a table another
// session holds locked: bounded by the connection's wait, and said on the
// screen and on plain output while it waits, so that a run held by a lock
// never stands without a word.
sql::TableProbe probeWithinLockWait(const std::string& table) {
  sql::SR_CONNECTION* c = sql::SR_GETCONNECTION(Value(connectionNumber()));
  if (!c) return sql::probeTable(Value(table), Value(), Value(connectionNumber()));
  sql::SR_CONNECTION& session = c->oSqlTransact ? *c->oSqlTransact : *c;
  const long long waitMs = 1000LL * sql::tableLockWaitSeconds(*c);
  sql::TableLockWait bound(session, std::min(kFirstLookMs, waitMs));
  sql::TableProbe probe = sql::probeTable(Value(table), Value(), Value(connectionNumber()));
  if (lockTimedOut(probe) && waitMs > kFirstLookMs) {
    const std::string line =
        table + " bloqueada por outra sessao; esperando ate " + std::to_string(waitMs / 1000) + " segundos";
    useColour("VCOR_MENU");
    screen().say(15, 10, platform::padr(line, 62));
    screen().refresh();
    screen().backend().textLine(line);
    bound.set(waitMs - kFirstLookMs);
    probe = sql::probeTable(Value(table), Value(), Value(connectionNumber()));
  }
  if (lockTimedOut(probe))
    probe.reason = "tabela bloqueada por outra sessao por mais de " + std::to_string(waitMs / 1000) + " segundos (" +
                   probe.reason + ")";
  return probe;
}

}  // namespace

ImportSource sqlImportSource() {
  ImportSource s;
  s.exists = [](const std::string& table) {
    const sql::TableProbe probe = probeWithinLockWait(table);
    // A lock is named as one, first: the server's text follows it.
    if (lockTimedOut(probe))
      throw platform::Error(platform::gen::Lock, 0, "IMPORTAR", readableError(probe.reason), "SR_EXISTTABLE");
    if (probe.answer == sql::TableProbe::Answer::Failed)
      throw platform::Error(platform::gen::Open, 0, "IMPORTAR",
                            "a consulta da tabela no banco de dados falhou: " + readableError(probe.reason),
                            "SR_EXISTTABLE");
    return probe.answer == sql::TableProbe::Answer::Present;
  };
  s.listTables = [] { return sql::SR_LISTTABLES(); };
  s.countLive = [](platform::WorkArea& area) { return sqlLiveRows(area); };
  s.connectionAlive = [] { return sqlConnectionAlive(); };
  s.checkRows = [](platform::WorkArea& area) { refuseRepeatedRecordNumbers(area); };
  s.holdSnapshot = []() -> std::shared_ptr<void> {
    sql::SR_CONNECTION* c = sql::SR_GETCONNECTION(Value(connectionNumber()));
    if (!c) return nullptr;
    return std::make_shared<sql::SnapshotRead>(*c);
  };
  return s;
}

void IMPORTAR(const Value& WPAR) { IMPORTAR(WPAR, sqlImportSource()); }

void IMPORTAR(const Value& WPAR, const ImportSource& source) {
  const platform::CallLevel callLevel("IMPORTAR");
  const Mode mode = textIs(WPAR, "T")                     ? Mode::AllTables
                    : textIs(memvarGet("W_IMP_ECF"), "S") ? Mode::FixedList
                                                          : Mode::OneTable;
  ScreenKeeper keeper;
  G_TELA("SqlVorel - Modulo de Importacao", "Vorel");
  G_LIMPA();
  G_BARHLP(1);

  std::string oneTable;
  if (mode == Mode::AllTables) {
    // No to this question ends the routine, as every other question of it
    // does: the run copies nothing the user declined.
    if (!G_CONF("Confirma Importar Todos as Tabelas para DBF")) return;
  } else {
    if (mode == Mode::OneTable) {
      std::optional<std::string> name = readTableName();
      if (!name) return;
      oneTable = *name;
    }
    if (!G_CONF("confirma os dados acima")) return;
  }
  if (mode == Mode::FixedList && !ensureEcfFolder()) {
    platform::setErrorLevel(1);
    return;
  }

  try {
    std::vector<std::string> entries;
    switch (mode) {
      case Mode::AllTables:
        entries = source.listTables();
        break;
      case Mode::FixedList:
        entries = importFixedList();
        break;
      case Mode::OneTable:
        entries = {oneTable};
        break;
    }
    runEntries(mode, entries, source);
  } catch (const platform::Error& e) {
    // What the run could not pass over (the listing, a lookup on a session
    // that is gone) ends it: the box shows over the run's screen, which
    // comes back only after it, and offers Quit alone.
    platform::setErrorLevel(1);
    platform::handleFatalError(e);
  }
}

void installImportRun() {
  shellServices().importRun = [](const Value& argument) { IMPORTAR(argument); };
}

}  // namespace vorel::app
