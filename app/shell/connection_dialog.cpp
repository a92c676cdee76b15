/*
 * Lets the operator choose server type, host, database, user and password, and connects with them.
 * The entries live in shared variables: COMUNICAR fills them before its loop, the type check
 * refills them with the defaults of the chosen type, and connectWithEntryVariables reads them. The
 * form comes back until a connection succeeds or Esc is pressed.
 */
#include "app/shell/connection_dialog.hpp"

#include <optional>
#include <vector>

#include "app/erp/screen_helpers.hpp"
#include "app/shell/connection_entries.hpp"
#include "app/shell/form_fields.hpp"
#include "app/shell/screen_keeper.hpp"
#include "app/shell/shell_services.hpp"
#include "platform/console/console.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/os/process.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

namespace con = platform::console;
using platform::memvarGet;
using platform::memvarSet;
using platform::padr;

namespace {

// Holds no value until a password is set; defaultDialogPassword then falls through to the
// environment and the built-in one.
std::optional<std::string>& passwordSetting() {
  static std::optional<std::string> password;
  return password;
}

struct TypeDefaults {
  std::string host, database, user;
};

// The values are padded with blanks to a fixed width; connectionText trims them again before
// connecting.
std::optional<TypeDefaults> defaultsOf(const Value& type) {
  if (type == Value("P")) return TypeDefaults{padr("127.0.0.1", 28), padr("vorel", 33), padr("postgres", 33)};
  if (type == Value("M")) return TypeDefaults{padr("localhost", 33), padr("vorel", 33), padr("root", 33)};
  return std::nullopt;
}

// Both forms share WBASED and WUSUAR, so only the other names are passed in. A refused type leaves
// every entry as it was.
bool fillTypeDefaults(const char* typeVar, const char* hostVar, const char* passwordVar) {
  const auto d = defaultsOf(memvarGet(typeVar));
  if (!d) {
    G_ERRO("Somente pode ser M-P !");
    return false;
  }
  memvarSet(hostVar, Value(d->host));
  memvarSet("WBASED", Value(d->database));
  memvarSet("WUSUAR", Value(d->user));
  memvarSet(passwordVar, Value(padr(defaultDialogPassword(), 20)));
  return true;
}

}  // namespace

std::string defaultDialogPassword() {
  if (const auto& p = passwordSetting()) return *p;
  const std::string fromEnv = platform::getEnv("VOREL_DEFAULT_PASSWORD");
  return fromEnv.empty() ? std::string(kDefaultDialogPassword) : fromEnv;
}

// The old password is read before the new one is stored. An empty text or a value that is no text
// changes nothing, so a call without argument only asks.
Value SETDEFAULTPASSWORD(const Value& password) {
  Value previous(defaultDialogPassword());
  if (password.isText() && !password.asText().empty()) passwordSetting() = password.asText();
  return previous;
}

void resetDefaultDialogPassword() { passwordSetting().reset(); }

bool CON_001() { return fillTypeDefaults("WBANCOD", "WARQUI", "WSENHA"); }

bool CON_002() { return fillTypeDefaults("W_BANCOD", "W_LOCALHOST_OU_IP", "W_SENHA"); }

void COMUNICAR() {
  for (const char* name : {"WBANCOD", "WARQUI", "WBASED", "WUSUAR", "WSENHA", "V_TIPO_BANCO_DADOS", "NCNN"})
    platform::declarePublic(name);
  con::Console& screen = con::console();
  ScreenKeeper keeper;
  G_TELA("SqlVorel - Modulo de Comunicar", "Vorel");
  // Left without a new connection, the one in use stays named as it was.
  const Value ncnnBefore = memvarGet("NCNN");
  const Value typeBefore = memvarGet("V_TIPO_BANCO_DADOS");
  memvarSet("WBANCOD", Value("P"));
  memvarSet("WARQUI", memvarGet("WARQUI1"));
  memvarSet("WBASED", memvarGet("WBASED1"));
  memvarSet("WUSUAR", memvarGet("WUSUAR1"));
  memvarSet("WSENHA", Value(std::string(20, ' ')));

  // The entries are filled before the loop, so a refused try does not reset them to the starting
  // values.
  for (;;) {
    G_LIMPA();
    G_BARHLP(1);
    std::vector<con::GetField> fields;
    fields.push_back(formField(5, 5, "P-PostGres/M-MySql.:", "WBANCOD", "!"));
    fields.push_back(formField(7, 5, "Host...........:", "WARQUI"));
    fields.push_back(formField(8, 5, "Base de Dados..:", "WBASED"));
    fields.push_back(formField(9, 5, "Usuario........:", "WUSUAR"));
    fields.push_back(formField(10, 5, "Senha..........:", "WSENHA"));
    // Goes by position: index 4 must remain the WSENHA field.
    fields[4].masked = true;
    addConnectionChecks(fields, &CON_001);
    for (auto& f : fields) con::addGet(f);
    con::readModal();

    screen.say(12, 5, isPostgresType(memvarGet("WBANCOD")) ? "Banco PostgreSql" : "Banco MySql");
    memvarSet("V_TIPO_BANCO_DADOS", Value(" "));
    if (screen.lastKey() == con::key::Esc) {
      // A refused try has set NCNN to 0 and the line above blanked the type, so both must be put
      // back here.
      memvarSet("NCNN", ncnnBefore);
      memvarSet("V_TIPO_BANCO_DADOS", typeBefore);
      break;
    }

    if (!connectWithEntryVariables()) continue;
    G_ERRO("Conexao OK, Numero da Conexao " + countText(memvarGet("NCNN")));
    break;
  }
}

void installConnectionDialog() { shellServices().connectDialog = &COMUNICAR; }

}  // namespace vorel::app
