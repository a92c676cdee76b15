/*
 * Runs the command-line tools of MySQL and PostgreSQL for the three jobs of the backup menu. Each
 * entry function at the end hands its job to runWorker, which splits the host entry, refuses names
 * that a tool would read as options, and then branches on the type to runMySql or runPostgres.
 * Both build an argument list and start it through runTool, which reports a nonzero status. A
 * backup takes the detour through runBackup, so that its target is replaced only after the tool
 * succeeded.
 */
#include "app/shell/backup_tools.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/erp/screen_helpers.hpp"
#include "app/shell/screen_keeper.hpp"
#include "app/shell/tool_password.hpp"
#include "platform/console/console.hpp"
#include "platform/os/process.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

namespace con = platform::console;
using platform::alltrim;

namespace {

enum class Job { Backup, Restore, Create };

// Where the packaged MySQL/MariaDB client programs live on this platform.
constexpr const char* kMySqlClientsFolder = "/usr/bin";

// Only for the texts of messages: the tools get their arguments as separate list entries, which
// need no quotes.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// A folder can pass the X_OK test too, so the regular-file test is needed. stat follows links, so
// a link to a program counts as one.
bool isProgramFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> searchPath(const std::string& program) {
  const std::string path = platform::getEnv("PATH");
  std::size_t from = 0;
  // An empty PATH gives one pass with an empty piece, which is skipped. After the last piece, from
  // becomes size + 1 and ends the loop.
  while (from <= path.size()) {
    std::size_t to = path.find(':', from);
    if (to == std::string::npos) to = path.size();
    const std::string dir = path.substr(from, to - from);
    if (!dir.empty() && isProgramFile(dir + "/" + program)) return dir + "/" + program;
    from = to + 1;
  }
  return std::nullopt;
}

// A tool reads an argument that begins with "-" as one of its options, so
// such a name would change what the tool does instead of naming something.
bool namesAreSafe(const BackupJob& job, const HostEntry& host) {
  // The host is tested as splitHostEntry left it, without the keys that may follow it in the
  // entry.
  const struct {
    const char* label;
    const std::string& value;
  } names[] = {{"Host", host.host}, {"Base de Dados", job.database}, {"Usuario", job.user}};
  for (const auto& n : names) {
    if (!n.value.empty() && n.value[0] == '-') {
      G_ERRO(std::string("O campo ") + n.label + " nao pode comecar com \"-\"");
      return false;
    }
  }
  return true;
}

// Enters a folder for the life of the object and goes back to the one it
// found however the worker ends.
class FolderChange {
 public:
  // The starting folder is taken in the initialiser list, before the body changes it; comparing
  // the two afterwards tells whether the change took effect.
  explicit FolderChange(const std::string& folder) : before_(platform::currentDir()) {
    platform::changeDir(folder);
    moved_ = platform::currentDir() != before_;
  }
  ~FolderChange() {
    if (moved_) platform::changeDir(before_);
  }
  // A copy would go back to the old folder a second time, when its own life ends.
  FolderChange(const FolderChange&) = delete;
  FolderChange& operator=(const FolderChange&) = delete;
  bool moved() const { return moved_; }

 private:
  std::string before_;
  bool moved_ = false;
};

// A backup is written beside its target and replaces it only when the tool
// succeeded: a refused dump leaves an empty or partial file, and writing
// straight into the target would lose the last good backup of that name.
class PendingFile {
 public:
  explicit PendingFile(std::string target) : target_(std::move(target)) {
    // mkstemp replaces the six X in place and creates the file. It stands in the target's own
    // folder, so the later rename stays within one file system.
    std::string pattern = target_ + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    // An empty path_ means that there is no pending file; runBackup tests for it before it starts
    // the tool.
    if (fd < 0) return;
    ::close(fd);
    path_ = pattern;
  }
  ~PendingFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  const std::string& path() const { return path_; }
  // The rename replaces an older target in one step. Clearing path_ afterwards keeps the
  // destructor from unlinking; after a failed rename path_ stays set and the destructor removes
  // the pending file.
  bool commit() {
    if (path_.empty() || std::rename(path_.c_str(), target_.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  std::string target_;
  std::string path_;
};

void reportStatus(const std::string& tool, int status) {
  G_ERRO("Erro ao executar " + tool + ", codigo " + std::to_string(status));
}

// Runs the tool in the foreground and says when it did not succeed.
int runTool(const std::string& tool, const std::vector<std::string>& argv, const platform::RunRedirect& redirect,
            const std::vector<std::string>& environment) {
  int status;
  {
    // The inner block ends the handover before reportStatus writes its message on the screen.
    con::TerminalHandover handover;
    status = platform::runProgram(argv, redirect, environment);
  }
  if (status != 0) reportStatus(tool, status);
  return status;
}

// The tool writes its dump to standard output, which is redirected into the pending file. Status
// -1 marks a failure around the tool: no pending file, or a failed rename.
void runBackup(const std::string& tool, const std::vector<std::string>& argv, const std::string& target,
               const std::vector<std::string>& environment) {
  PendingFile pending(target);
  if (pending.path().empty()) {
    reportStatus(tool, -1);
    return;
  }
  // commit runs only after status 0. A failing tool was already reported by runTool, so it is not
  // reported twice here.
  if (runTool(tool, argv, {"", pending.path()}, environment) == 0 && !pending.commit()) reportStatus(tool, -1);
}

// A name inside back-ticks, a back-tick in it doubled.
std::string backTicked(const std::string& name) {
  // The name a`b becomes `a``b`, which SQL reads back as one name.
  std::string q = "`";
  for (char c : name) {
    if (c == '`') q += '`';
    q += c;
  }
  return q + "`";
}

// The MySQL tools always work on the local server.
void runMySql(Job job, const BackupJob& j) {
  const std::string tool = job == Job::Backup ? "mariadb-dump" : "mariadb";
  const auto program = mysqlToolPath(tool);
  if (!program) {
    G_ERRO("Falta Arquivo " + quoted(tool) + " nesta pasta, copie ele para esta pasta");
    G_ERRO("Arquivo Provavelmente em " + quoted(kMySqlClientsFolder));
    return;
  }
  const std::string password = alltrim(j.password);
  // Declared at function level so that it outlives the tool's run, which still needs it.
  std::optional<ClientOptionFile> options;
  if (!password.empty()) options.emplace(password);
  std::vector<std::string> argv{*program};
  // The MySQL clients take an option-file argument only in first place, so nothing may be pushed
  // between the program and this one.
  if (options) argv.push_back(options->argument());
  argv.push_back("-u" + j.user);
  // Without a password the tool asks for one on the terminal.
  if (!options) argv.push_back("-p");
  switch (job) {
    case Job::Backup:
      argv.push_back(j.database);
      runBackup(tool, argv, j.file, {});
      break;
    case Job::Restore:
      // No file is named in the arguments: the client reads the backup's statements from standard
      // input, redirected from j.file.
      argv.insert(argv.end(), {"-h", "localhost", j.database});
      runTool(tool, argv, {j.file, ""}, {});
      break;
    case Job::Create:
      argv.insert(argv.end(), {"-h", "localhost", "-e", "CREATE DATABASE " + backTicked(j.database)});
      runTool(tool, argv, {}, {});
      break;
  }
}

// Gives false only when the folder cannot be entered; a missing program or a failed tool gives NIL
// after its message. The folder stays current while the tool runs, so j.file must be a full path.
platform::Value runPostgres(Job job, const BackupJob& j, const HostEntry& host, ScreenKeeper& keeper) {
  FolderChange into(j.folder);
  if (!into.moved()) {
    G_ERRO(std::string(job == Job::Restore ? "Nao Conseguiu ir para o Diretorio do Postgres "
                                           : "Nao Possui o Diretorio do Postgres ") +
           quoted(j.folder));
    keeper.leaveAsIs();
    return platform::Value(false);
  }
  const std::string tool = job == Job::Backup ? "pg_dump" : job == Job::Restore ? "pg_restore" : "createdb";
  // Built from the current folder, not from j.folder, so a relative folder or one ending in "/"
  // works as well.
  const std::string program = platform::currentDir() + "/" + tool;
  if (!isProgramFile(program)) {
    G_ERRO("Falta Arquivo " + quoted(tool) + " na pasta " + quoted(j.folder));
    return {};
  }
  // The password travels in the tool's environment and never appears in its argument list.
  const auto environment = postgresPasswordEnvironment(alltrim(j.password));
  std::vector<std::string> argv{program};
  // The entry "db1;PRT=5433" gives -h db1 -p 5433; without a port, -p is left out and the tool
  // uses its own default.
  auto addServer = [&] {
    argv.insert(argv.end(), {"-h", host.host});
    if (host.port) argv.insert(argv.end(), {"-p", *host.port});
    argv.insert(argv.end(), {"-U", j.user});
  };
  switch (job) {
    case Job::Backup:
      addServer();
      // pg_restore reads the custom format but not a plain SQL dump, so the restore below depends
      // on this choice.
      argv.insert(argv.end(), {"--format", "custom", "--blobs", "--encoding", "WIN1252", j.database});
      runBackup(tool, argv, j.file, environment);
      break;
    case Job::Restore:
      addServer();
      argv.insert(argv.end(), {"-d", j.database, "-v"});
      runTool(tool, argv, {j.file, ""}, environment);
      break;
    case Job::Create: {
      ScreenKeeper lines(false);
      con::Console& screen = con::console();
      screen.clearScreen();
      const char* said[] = {" ", "digite a Senha", " ", " "};
      for (int r = 0; r < 4; ++r) screen.say(r, 0, said[r]);
      // The four texts fill rows 0 to 3; the cursor waits below them when the terminal goes to the
      // tool.
      screen.setPos(4, 0);
      // PostgreSQL accepts an encoding or locale that differs from the template's only with
      // template0, and locale C goes with any encoding, WIN1252 included.
      argv.insert(argv.end(), {"-D", "pg_default", "-l", "C", "-T", "template0", "-p", host.port.value_or("5432"), "-h",
                               host.host, "-U", j.user, "-E", "WIN1252", "-e", j.database});
      runTool(tool, argv, {}, environment);
      break;
    }
  }
  return {};
}

// The keeper is passed on because runPostgres must tell it to leave the screen alone when the
// folder cannot be entered.
platform::Value runWorker(Job job, const BackupJob& j) {
  ScreenKeeper keeper(false);
  G_MENS(job == Job::Backup ? "Espere, Fazendo Backup" : "Espere, Enviando o Backup");
  const HostEntry host = splitHostEntry(j.host);
  if (!namesAreSafe(j, host)) return {};
  if (j.type != "M") return runPostgres(job, j, host, keeper);
  runMySql(job, j);
  return {};
}

}  // namespace

// "db1; prt = 5433;X=1" gives host "db1" and port "5433": keys are trimmed and compared in upper
// case, and others are ignored. Of several PRT keys the last wins. Without a ";" the whole entry
// is the host.
HostEntry splitHostEntry(const std::string& entry) {
  HostEntry h;
  std::size_t at = entry.find(';');
  h.host = entry.substr(0, at);
  while (at != std::string::npos) {
    const std::size_t next = entry.find(';', at + 1);
    const std::string piece = entry.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    const std::size_t eq = piece.find('=');
    if (eq != std::string::npos && platform::upper(alltrim(piece.substr(0, eq))) == "PRT")
      h.port = alltrim(piece.substr(eq + 1));
    at = next;
  }
  return h;
}

std::optional<std::string> mysqlToolPath(const std::string& tool) {
  const std::string here = platform::currentDir() + "/" + tool;
  if (isProgramFile(here)) return here;
  return searchPath(tool);
}

std::string postgresProgramFolder() {
  // The packaged clients of every installed version sit side by side; the
  // newest reads the dumps of every older server.
  const std::string base = "/usr/lib/postgresql";
  long best = -1;
  if (DIR* d = ::opendir(base.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      char* end = nullptr;
      const long version = std::strtol(e->d_name, &end, 10);
      // The whole name must be a number: "15" counts, while "..", "9.6" and "15beta" are passed
      // over.
      if (end == e->d_name || *end != '\0') continue;
      // Compared as numbers, so 10 beats 9, and a version folder without a runnable pg_dump does
      // not count.
      if (version > best && isProgramFile(base + "/" + e->d_name + "/bin/pg_dump")) best = version;
    }
    ::closedir(d);
  }
  if (best >= 0) return base + "/" + std::to_string(best) + "/bin/";
  // Keeps the last slash: "/opt/pg/bin/pg_dump" gives "/opt/pg/bin/".
  if (const auto onPath = searchPath("pg_dump")) return onPath->substr(0, onPath->rfind('/') + 1);
  return "/usr/bin/";
}

platform::Value IMP_DATABASE_BD(const BackupJob& job) { return runWorker(Job::Backup, job); }
platform::Value VOLTA_DATABASE_BD(const BackupJob& job) { return runWorker(Job::Restore, job); }
platform::Value CRIA__DATABASE_BD(const BackupJob& job) { return runWorker(Job::Create, job); }

}  // namespace vorel::app
