/*
 * Works on real files in a scratch folder that is also the current one, which is why bare names
 * are enough. Lookup ignores case and takes backslashes as separators, so tests often reach a file
 * by another spelling than the one that made it. The helpers for whole files, the File handle and
 * the folder listing all go through such names. Two table tests put a link or a FIFO under the
 * name first, and the mask test at the end needs no files.
 */
#include "platform/os/file.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "fixture.hpp"
#include "platform/error/error.hpp"
#include "platform/os/directory.hpp"
#include "platform/settings/settings.hpp"

using namespace vorel::platform;

using Files = ScratchDir;

// Needs a file system that tells case apart, since two names differing only in case must exist
// side by side.
TEST_F(Files, LookupIgnoresCaseAndBackslashes) {
  touch("M001.DBF", "x");
  touch("ECF/Sub/M002.dbf", "y");
  // The result is the name as stored on disk, not as asked for. A leading "./" or an absolute
  // folder is kept in front.
  EXPECT_EQ(findFile("m001.dbf").value(), "M001.DBF");
  EXPECT_EQ(findFile("ecf\\sub\\m002.DBF").value(), "ECF/Sub/M002.dbf");
  EXPECT_EQ(findFile("./ecf/SUB/m002.dbf").value(), "./ECF/Sub/M002.dbf");
  EXPECT_EQ(findFile(dir_ + "/m001.dbf").value(), dir_ + "/M001.DBF");
  EXPECT_TRUE(fileExists("M001.dbf"));
  EXPECT_FALSE(fileExists("m003.dbf"));
  EXPECT_FALSE(fileExists("nope/m001.dbf"));
  EXPECT_FALSE(fileExists(""));
  touch("m001.dbf", "exact");
  EXPECT_EQ(findFile("m001.dbf").value(), "m001.dbf");  // an exact match wins
  // Only the separators change here; the case stays as given although the folder on disk is ECF.
  EXPECT_EQ(erpPath("ecf\\m001.dbf"), "ecf/m001.dbf");
}

TEST_F(Files, LookupAlongTheDefaultFolderAndPath) {
  touch("data/M001.DBF");
  touch("lib/CONF.DBF");
  touch("here.txt");
  // Starts with no default folder and no path, whatever an earlier test set.
  resetSettings();
  EXPECT_EQ(findFileOnPath("here.txt").value(), "here.txt");
  // The file lies in data/, and folders below the current one are not searched unless a setting
  // names them.
  EXPECT_FALSE(findFileOnPath("m001.dbf"));
  setSetting(Set::Default, "data");
  EXPECT_EQ(findFileOnPath("m001.dbf").value(), "data/M001.DBF");
  EXPECT_FALSE(findFileOnPath("here.txt"));  // the default folder replaces the current one
  // Entries are split at semicolons, the blank before "lib" does not count, and a folder that does
  // not exist is passed over.
  setSetting(Set::Path, "nowhere; lib");
  EXPECT_EQ(findFileOnPath("conf.dbf").value(), "lib/CONF.DBF");
  EXPECT_EQ(findFileOnPath("lib\\conf.dbf").value(), "lib/CONF.DBF");  // a folder given: as is
  EXPECT_FALSE(findFileOnPath("data2\\m001.dbf"));
  resetSettings();
}

TEST_F(Files, WholeFileReadWriteAppend) {
  // The length is given because the text holds a NUL after the first byte, where a plain C string
  // would end. All six bytes must come back, line ends and 0x1a included.
  std::string bytes("a\0b\r\n\x1a", 6);
  writeFile("Data.bin", bytes);
  EXPECT_EQ(readFile("DATA.BIN"), bytes);
  appendFile("data.bin", "zz");
  EXPECT_EQ(readFile("data.bin"), bytes + "zz");
  EXPECT_FALSE(tryReadFile("missing.txt").has_value());
  try {
    readFile("missing.txt");
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.genCode, gen::Open);
    EXPECT_EQ(e.osCode, ENOENT);
    EXPECT_EQ(e.fileName, "missing.txt");
  }
  // Missing folders are not created on the way.
  EXPECT_THROW(writeFile("no/such/dir/x", "a"), Error);
  EXPECT_TRUE(removeFile("DATA.bin"));
  // Removing what is not there gives false and does not throw.
  EXPECT_FALSE(removeFile("DATA.bin"));
}

// The run's files and logs are written by name in a folder others may
// write to: a link planted under the name is replaced by a file of its own,
// and what it points to keeps its bytes, whether the file is written anew,
// appended to or made by a handle.
TEST_F(Files, ALinkUnderTheNameIsReplacedNeverFollowed) {
  // Lies beside the scratch folder, not in it, so the test has to remove it itself at the end.
  const std::string outside = dir_ + "_outside";
  std::filesystem::create_directories(outside);
  const std::string victim = outside + "/victim";
  const struct {
    const char* what;
    std::function<void(const std::string&)> write;
    std::string after;
  } cases[] = {
      {"writeFile", [](const std::string& n) { writeFile(n, "run file"); }, "run file"},
      {"appendFile", [](const std::string& n) { appendFile(n, "log line\r\n"); }, "log line\r\n"},
      {"File Create", [](const std::string& n) { File(n, File::Mode::Create).write("handle", 6); }, "handle"},
  };
  for (const auto& c : cases) {
    // In the dangling round the target does not exist. A write that followed the link would create
    // it, so the target must still be missing afterwards.
    for (const bool dangling : {false, true}) {
      std::filesystem::remove(victim);
      if (!dangling) touch(victim, "someone else's");
      // Acts on the name itself: it takes away the file left by the last round and never the
      // target of a link.
      std::filesystem::remove("sqlerror.log");
      std::filesystem::create_symlink(victim, "sqlerror.log");
      c.write("sqlerror.log");
      // symlink_status looks at the name without following it; plain status would report the
      // target and accept a link still in place.
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("sqlerror.log"))) << c.what;
      EXPECT_EQ(readFile("sqlerror.log"), c.after) << c.what;
      EXPECT_EQ(tryReadFile(victim), dangling ? std::nullopt : std::optional<std::string>("someone else's"))
          << c.what << (dangling ? " dangling" : "");
    }
  }
  std::filesystem::remove_all(outside);
}

// A FIFO under the name would hold the open for writing until someone
// read it: its name is replaced by a file, as a link's is.
TEST_F(Files, AFifoUnderTheNameIsReplacedNeverWaitedOn) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> write;
    std::string after;
  } cases[] = {
      {"writeFile", [](const std::string& n) { writeFile(n, "run file"); }, "run file"},
      {"appendFile", [](const std::string& n) { appendFile(n, "log line\r\n"); }, "log line\r\n"},
      {"File Create", [](const std::string& n) { File(n, File::Mode::Create).write("handle", 6); }, "handle"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove("sqlerror.log");
    // Must hold before going on, as without the FIFO the round would prove nothing. A write that
    // opened the FIFO would hang the test here and not fail it.
    ASSERT_EQ(::mkfifo("sqlerror.log", 0644), 0);
    c.write("sqlerror.log");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("sqlerror.log"))) << c.what;
    EXPECT_EQ(readFile("sqlerror.log"), c.after) << c.what;
  }
}

TEST_F(Files, HandleReadsWritesAndMoves) {
  File f("T.DAT", File::Mode::Create);
  f.write("hello world", 11);
  EXPECT_EQ(f.size(), 11u);
  // Offset 6 is the byte after "hello ", so the five bytes replace "world" and the size stays 11.
  f.writeAt(6, "WORLD", 5);
  char buf[16] = {};
  EXPECT_TRUE(f.readAt(0, buf, 11));
  EXPECT_EQ(std::string(buf, 11), "hello WORLD");
  // Eight bytes from offset 8 would need 16, and the file has 11. readAt reports this as false,
  // whereas read() below returns the shorter count.
  EXPECT_FALSE(f.readAt(8, buf, 8));  // runs past the end
  f.seek(6);
  // From position 6 only 11 - 6 = 5 bytes are left, though 16 are asked for.
  EXPECT_EQ(f.read(buf, 16), 5u);
  f.truncate(5);
  EXPECT_EQ(f.size(), 5u);
  // The move hands over the open file and leaves the source closed.
  File moved = std::move(f);
  EXPECT_FALSE(f.isOpen());
  EXPECT_TRUE(moved.isOpen());
  moved.close();
  File again("t.dat", File::Mode::Read);
  // The path is the name found on disk, not the one passed in.
  EXPECT_EQ(again.path(), "T.DAT");
  // ReadWrite opens an existing file and does not make one; Create does.
  EXPECT_THROW(File("absent.dat", File::Mode::ReadWrite), Error);
}

TEST_F(Files, ListingByMaskSortedByName) {
  for (const char* n : {"m002.dbf", "M001.DBF", "conf.DBF", "m001.ntx", "notes.txt"}) touch(n);
  touch("ecf/m010.dbf");
  std::filesystem::create_directory("dir.dbf");
  std::vector<std::string> names;
  for (const auto& e : listDirectory("*.dbf")) names.push_back(e.name);
  // The order is by byte value, so capitals come before small letters: "M", "c", "m". The folder
  // dir.dbf and the file inside ecf/ are left out.
  EXPECT_EQ(names, (std::vector<std::string>{"M001.DBF", "conf.DBF", "m002.dbf"}));
  names.clear();
  for (const auto& e : listDirectory("m00?.*")) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"M001.DBF", "m001.ntx", "m002.dbf"}));
  auto sub = listDirectory("ECF\\*.DBF");
  ASSERT_EQ(sub.size(), 1u);
  // The folder part is matched without regard to case, but the entry holds the bare name.
  EXPECT_EQ(sub[0].name, "m010.dbf");
  EXPECT_TRUE(listDirectory("missing/*.dbf").empty());
  bool sawDir = false;
  // The second argument adds folders to the listing.
  for (const auto& e : listDirectory("*.dbf", true)) sawDir = sawDir || (e.isDirectory && e.name == "dir.dbf");
  EXPECT_TRUE(sawDir);
}

TEST(Mask, Matching) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"M001.DBF", "*.dbf", true},
      {"m001.dbf", "M0??.DBF", true},
      {"m01.dbf", "m0??.dbf", false},
      {"abc", "*", true},
      {"", "*", true},
      {"abc", "a*c*", true},
      {"abc", "*b", false},
      {"a.b.c", "*.c", true},
      {"abc", "abcd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(matchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}
