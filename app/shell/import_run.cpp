// IMPORTAR: the import run over the fixed list, over every table of the
// database, or over one table.

#include "app/shell/import_run.hpp"

#include <filesystem>
#include <system_error>

#include "app/erp/screen_helpers.hpp"
#include "app/shell/shell_services.hpp"
#include "platform/console/console.hpp"
#include "platform/console/get.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/os/file.hpp"
#include "platform/os/process.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"
#include "source/sql/mgmt/catalogue_ops.hpp"

namespace vorel::app {

namespace con = platform::console;
using platform::memvarGet;

namespace {

constexpr std::string_view kEcfFolder = "ecf";
// The gauge's fill: a medium shade block in the console's code page.
constexpr std::string_view kGaugeFill = "\xB1";
constexpr std::string_view kGaugeColour = "R+/N+*";

enum class Mode { FixedList, AllTables, OneTable };

con::Console& screen() { return con::console(); }

bool textIs(const Value& v, std::string_view text) { return v.isText() && v.asText() == text; }

int connectionNumber() {
  Value n = memvarGet("NCNN");
  return n.isNumber() ? static_cast<int>(n.asNumber()) : 0;
}

// Restores the screen and hides the cursor however the routine ends, an
// error on the way to the default handler included.
class ScreenKeeper {
 public:
  ScreenKeeper() : saved_(screen().save()) { screen().setCursor(con::CursorShape::Underline); }
  ~ScreenKeeper() {
    screen().setCursor(con::CursorShape::None);
    screen().restore(saved_);
  }
  ScreenKeeper(const ScreenKeeper&) = delete;
  ScreenKeeper& operator=(const ScreenKeeper&) = delete;

 private:
  con::SavedRect saved_;
};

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

// Copies the live rows of one source table into a new DBF file.
void copyTable(const ImportSource& source, const ImportNames& names, std::size_t position, std::size_t count) {
  platform::dbSelectArea(1);
  platform::dbUseArea(false, source.driver, names.table, "arq_orig", false, false, {}, connectionNumber());
  platform::WorkArea& from = platform::requireArea("IMPORTAR");

  useColour("VCOR_MENU");
  screen().say(8, 10,
               "Total de Arquivos...: " + countText(static_cast<long long>(count)) +
                   "       Lido.: " + countText(static_cast<long long>(position)));
  screen().say(9, 10,
               "Total de Registros..: " + countText(static_cast<long long>(from.reccount())) + std::string(10, ' '));
  G_MENS("Espere, Copiando Tabela " + names.dbfFile + " para a pasta atual " + platform::currentDir());

  const Value structure = from.structure();
  platform::dbCreate(names.dbfFile, structure, "DBFNTX");
  platform::dbUseArea(true, "DBFNTX", names.dbfFile, "novo");
  platform::WorkArea& to = platform::requireArea("IMPORTAR");

  // The target was made from the source's structure, so its fields stand in
  // the same order: each is assigned from the field of the same name without
  // looking the name up again for every row.
  const std::size_t fields = std::min(from.fieldCount(), to.fieldCount());
  long long written = 0;
  from.goTop();
  while (!from.eof()) {
    G_MENS("gravando " + platform::str(static_cast<double>(++written), 7));
    to.append(true);
    for (std::size_t i = 1; i <= fields; ++i) {
      Value v = from.getValue(i);
      // A value the database left empty stays the blank the new record has.
      if (!v.isNil()) to.putValue(i, v);
    }
    from.skip(1);
  }
  platform::closeArea(to.areaNumber());
  platform::closeArea(from.areaNumber());
}

void runEntries(Mode mode, const std::vector<std::string>& entries, const ImportSource& source) {
  useColour("VCOR_MENU");
  G_CAIXA(4, 5, 23, 73);
  screen().clear(16, 18, 22, 61);
  screen().frame(16, 18, 22, 61, false);
  screen().frame(19, 19, 19, 60, false);

  const std::size_t count = entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& entry = entries[i];
    G_GAUGE(17, 20, kGaugeFill, memvarGet("VCOR_PADRAO").asText(), kGaugeColour, static_cast<double>(i + 1),
            static_cast<double>(count));
    if (mode == Mode::AllTables && platform::upper(platform::left(entry, 2)) == "SR") continue;

    if (unsafeImportName(entry)) {
      G_ERRO("Nome de tabela invalido, nao importado: " + entry);
      if (mode == Mode::OneTable) break;
      continue;
    }
    // The listing upper-cases every table name; the files of an ERP folder
    // are lower-case, as the fixed list writes them, so the all-tables mode
    // names its files the same way.
    const ImportNames names =
        importNames(mode == Mode::AllTables ? platform::lower(entry) : entry, mode == Mode::FixedList);
    useColour("VCOR_MENU");
    screen().say(7, 10, "Importando Arquivo..: " + entry + std::string(10, ' '));
    screen().say(22, 63, entry + " ");

    const bool present = source.exists(names.table);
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
    if (copy) copyTable(source, names, i + 1, count);
    if (mode == Mode::OneTable) break;
  }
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

bool unsafeImportName(const std::string& entry) {
  if (entry.size() <= 4) return true;
  const std::string base = entry.substr(0, entry.size() - 4);
  return base.find_first_of("/\\") != std::string::npos || base.find("..") != std::string::npos ||
         base.find('\0') != std::string::npos;
}

ImportSource sqlImportSource() {
  ImportSource s;
  s.exists = [](const std::string& table) {
    return sql::SR_EXISTTABLE(Value(table), Value(), Value(connectionNumber()));
  };
  s.listTables = [] { return sql::SR_LISTTABLES(); };
  return s;
}

void IMPORTAR(const Value& WPAR) { IMPORTAR(WPAR, sqlImportSource()); }

void IMPORTAR(const Value& WPAR, const ImportSource& source) {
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
  if (mode == Mode::FixedList && !ensureEcfFolder()) return;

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
}

void installImportRun() {
  shellServices().importRun = [](const Value& argument) { IMPORTAR(argument); };
}

}  // namespace vorel::app
