// DBF files that other programs wrote, made here byte by byte: dBase IV
// tables with their own memo layout are read (and written) as their writer
// meant them, checked against dbfread, and so are C fields with a decimals
// byte, descriptors ended by 0x00 and field names beyond ASCII; formats the
// driver does not read are refused at open by name; a missing memo file is
// named by its own name, and a name that holds no regular file as that,
// without waiting on it.

#include <sys/stat.h>

#include <cstring>

#include "dbf_fixture.hpp"
#include "platform/table/table_error.hpp"
#include "platform/value/text.hpp"

using namespace dbftest;

namespace {

struct FieldSpec {
  std::string name;
  char type;
  int length;
};

std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A DBF of the given version byte: records are the fields' bytes, padded
// here; trailer goes after the descriptors' 0x0D.
std::string dbfBytes(unsigned char version, const std::vector<FieldSpec>& fields,
                     const std::vector<std::vector<std::string>>& records, const std::string& trailer = {}) {
  std::string descriptors;
  int recordLength = 1;
  for (const auto& f : fields) {
    std::string d(32, '\0');
    std::memcpy(d.data(), f.name.data(), f.name.size());
    d[11] = f.type;
    d[16] = static_cast<char>(f.length);
    descriptors += d;
    recordLength += f.length;
  }
  std::string out(1, static_cast<char>(version));
  out += std::string("\x7E\x02\x0D", 3) + le32(static_cast<std::uint32_t>(records.size())) +
         le16(static_cast<unsigned>(32 + descriptors.size() + 1 + trailer.size())) +
         le16(static_cast<unsigned>(recordLength)) + std::string(20, '\0') + descriptors + "\r" + trailer;
  for (const auto& r : records) {
    out += ' ';
    for (std::size_t i = 0; i < fields.size(); ++i) {
      std::string v = r[i];
      v.resize(static_cast<std::size_t>(fields[i].length), ' ');
      out += v;
    }
  }
  return out + "\x1A";
}

// A dBase IV memo file of block length `block`: each memo at its block,
// headed FF FF 08 00 and the length of head and text, its last block filled
// with 1F 20. blocks gets each memo's first block.
std::string db4Dbt(const std::vector<std::string>& memos, unsigned block, std::vector<std::uint32_t>& blocks) {
  std::string body;
  std::uint32_t at = 1;
  for (const auto& text : memos) {
    std::string memo = std::string("\xFF\xFF\x08\x00", 4) + le32(static_cast<std::uint32_t>(8 + text.size())) + text;
    // At least 8 bytes of filler after the text: dbfread reads that far.
    const std::size_t need = (memo.size() + 8 + block - 1) / block;
    for (std::size_t i = 0; memo.size() < need * block; ++i) memo += i % 2 ? '\x20' : '\x1F';
    blocks.push_back(at);
    at += static_cast<std::uint32_t>(need);
    body += memo;
  }
  std::string header =
      le32(at) + std::string(4, '\0') + std::string("M226\0\0\0\0", 8) + std::string(4, '\0') + le16(block);
  header.resize(block, '\0');
  return header + body;
}

std::string pointer(std::uint32_t block) {
  std::string p = std::to_string(block);
  return std::string(10 - p.size(), ' ') + p;
}

const std::vector<FieldSpec> kMemoTable = {{"C001", 'C', 6}, {"C002", 'M', 10}};

struct OtherWritersTest : DbfTest {
  // The memos of one, two and four blocks of 512 bytes, an empty one (a
  // head and no text), one with accented bytes: what dbfread reads too.
  const std::vector<std::string> memos = {
      "First memo\r\n",
      std::string(600, 'b') + "fim",
      std::string(1800, 'c') + "\r\nfim",
      "",
      "Observa\xE7\xE3o \xC2ngela",
  };

  // M226.DBF (0x8B) with the memos in records 1-5 and a blank pointer in
  // record 6; each record's C001 is its number.
  void writeDb4(const std::vector<std::string>& texts, unsigned block) {
    std::vector<std::uint32_t> blocks;
    writeFile(path("M226.DBT"), db4Dbt(texts, block, blocks));
    std::vector<std::vector<std::string>> records;
    for (std::size_t i = 0; i < texts.size(); ++i) records.push_back({std::to_string(i + 1), pointer(blocks[i])});
    records.push_back({std::to_string(texts.size() + 1), ""});
    writeFile(path("M226.DBF"), dbfBytes(0x8B, kMemoTable, records));
  }

  std::vector<std::string> engineMemos() {
    std::vector<std::string> out;
    EXPECT_TRUE(dbUseArea(true, "", path("M226.DBF"), "t", true, true));
    for (dbGoTop(); !Eof(); dbSkip(1)) out.push_back(FieldGet(2).asText());
    dbCloseAll();
    return out;
  }

  // The memos dbfread reads of M226.DBF, as hex, one per record.
  std::vector<std::string> readerMemos() {
    const std::string out = python(R"(
import dbfread
for r in dbfread.DBF(')" + path("M226.DBF") +
                                   R"(', encoding='latin-1'):
    print((r['C002'] or '').encode('latin-1').hex())
)");
    std::vector<std::string> memos;
    std::size_t at = 0;
    for (std::size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
      memos.push_back(out.substr(at, end - at));
    return memos;
  }

  static std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += std::string{digits[c >> 4], digits[c & 15]};
    return out;
  }

  Error openError(const std::string& name) {
    try {
      dbUseArea(true, "", path(name), "t", true, true);
    } catch (const Error& e) {
      return e;
    }
    ADD_FAILURE() << "no error opening " << name;
    return Error();
  }
};

}  // namespace

TEST_F(OtherWritersTest, DbaseIvMemosAreReadByTheirHeadAndLengthAsTheReaderReadsThem) {
  writeDb4(memos, 512);
  std::vector<std::string> expected = memos;
  expected.push_back("");  // the blank pointer
  EXPECT_EQ(engineMemos(), expected);
  std::vector<std::string> reader;
  for (const auto& m : expected) reader.push_back(hex(m));
  EXPECT_EQ(readerMemos(), reader);
}

TEST_F(OtherWritersTest, TheBlockLengthComesFromTheMemoFileAndNoByteEndsAMemo) {
  // 1024-byte blocks, and texts holding the bytes that end memos in the
  // dBase III layout (0x1A) or fill dBase IV blocks (0x1F): only the
  // length says where a memo ends.
  const std::vector<std::string> texts = {
      "um\x1A"
      "dois",
      std::string(1030, 'x') +
          "\x1F\x1F"
          "fim",
      "tres"};
  writeDb4(texts, 1024);
  std::vector<std::string> expected = texts;
  expected.push_back("");
  EXPECT_EQ(engineMemos(), expected);
}

TEST_F(OtherWritersTest, DamagedDbaseIvMemosGiveErrorsNamingTheMemoFile) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    int genCode;
  } cases[] = {
      {"block length 0", [](std::string& b) { b[20] = b[21] = 0; }, gen::Open},
      {"header cut short", [](std::string& b) { b.resize(16); }, gen::Open},
      {"no memo head", [](std::string& b) { b[512] = 'x'; }, gen::Corruption},
      {"length past the end", [](std::string& b) { b[512 + 6] = 0x7F; }, gen::Corruption},
      {"length shorter than the head", [](std::string& b) { b[512 + 4] = 4; }, gen::Corruption},
  };
  for (const auto& c : cases) {
    writeDb4(memos, 512);
    std::string dbt = readFile(path("M226.DBT"));
    c.damage(dbt);
    writeFile(path("M226.DBT"), dbt);
    try {
      ASSERT_TRUE(dbUseArea(true, "", path("M226.DBF"), "t", true, true));
      FieldGet(2);
      ADD_FAILURE() << c.what;
    } catch (const Error& e) {
      EXPECT_EQ(e.genCode, c.genCode) << c.what;
      EXPECT_EQ(e.fileName, path("M226.DBT")) << c.what;
      EXPECT_NE(e.description.find("Corrupt memo file"), std::string::npos) << c.what << ": " << e.description;
    }
    dbCloseAll();
  }
}

// Written to, a dBase IV table stays one: its new memos have the head and
// the block length of its memo file, so its writer still reads them.
TEST_F(OtherWritersTest, MemosWrittenToADbaseIvTableKeepItsLayout) {
  writeDb4(memos, 512);
  ASSERT_TRUE(dbUseArea(true, "", path("M226.DBF"), "t", false, false));
  dbGoto(1);
  FieldPut(2, Value(std::string("novo\x1A"
                                "texto")));
  ASSERT_TRUE(dbAppend());
  FieldPut(1, Value("7"));
  FieldPut(2, Value(std::string(700, 'n')));
  dbCloseAll();
  const std::string dbf = readFile(path("M226.DBF"));
  EXPECT_EQ(static_cast<unsigned char>(dbf[0]), 0x8B);
  const std::string dbt = readFile(path("M226.DBT"));
  // The memos went after the file's ten blocks: 1 and 2 blocks.
  EXPECT_EQ(dbt.size(), 13u * 512);
  EXPECT_EQ(dbt.substr(0, 4), le32(13));
  EXPECT_EQ(dbt.substr(20, 2), le16(512));
  EXPECT_EQ(dbt.substr(10 * 512, 8), std::string("\xFF\xFF\x08\x00", 4) + le32(8 + 10));
  EXPECT_EQ(dbt.substr(11 * 512, 8), std::string("\xFF\xFF\x08\x00", 4) + le32(8 + 700));

  std::vector<std::string> expected = memos;
  expected[0] = std::string(
      "novo\x1A"
      "texto");
  expected.push_back("");
  expected.push_back(std::string(700, 'n'));
  EXPECT_EQ(engineMemos(), expected);
  std::vector<std::string> reader;
  for (const auto& m : expected) reader.push_back(hex(m));
  EXPECT_EQ(readerMemos(), reader);

  // A zap keeps the header block as it was, next free block 1.
  ASSERT_TRUE(dbUseArea(true, "", path("M226.DBF"), "t", false, false));
  dbZap();
  dbCloseAll();
  const std::string zapped = readFile(path("M226.DBT"));
  EXPECT_EQ(zapped.size(), 512u);
  EXPECT_EQ(zapped.substr(0, 4), le32(1));
  EXPECT_EQ(zapped.substr(8, 4), "M226");
  EXPECT_EQ(zapped.substr(20, 2), le16(512));
}

TEST_F(OtherWritersTest, FormatsNotReadAreRefusedAtOpenByNameWithTheirMemoFile) {
  const std::vector<std::vector<std::string>> records = {{"um", "         8"}};
  const std::string fpt = std::string("\0\0\0\x0A\0\0\0\x40", 8) + std::string(504, '\0') +
                          std::string("\0\0\0\x01\0\0\0\x04memo", 12) + std::string(52, '\0');
  const struct {
    const char* what;
    std::string dbf;
    const char* memoFile;  // written beside it with the FPT's bytes
    const char* name;
    const char* version;
  } cases[] = {
      {"Visual FoxPro", dbfBytes(0x30, {{"C001", 'C', 6}, {"N001", 'N', 5}}, {{"um", "1"}}, std::string(263, '\0')), "",
       "Visual FoxPro", "0x30"},
      {"Visual FoxPro autoincrement", dbfBytes(0x31, {{"C001", 'C', 6}}, {{"um"}}, std::string(263, '\0')), "",
       "Visual FoxPro com autoincremento", "0x31"},
      {"FoxPro with FPT", dbfBytes(0xF5, kMemoTable, records), "X.FPT", "FoxPro", "0xF5"},
      {"FoxPro with its FPT renamed", dbfBytes(0xF5, kMemoTable, records), "x.dbt", "FoxPro", "0xF5"},
      {"FoxPro without its FPT", dbfBytes(0xF5, kMemoTable, records), "", "FoxPro", "0xF5"},
      {"dBase 7 without memo", dbfBytes(0x04, {{"C001", 'C', 6}}, {{"um"}}), "", "dBase 7 sem memo", "0x04"},
      {"dBase 7 with memo", dbfBytes(0x8C, kMemoTable, records), "x.dbt", "dBase 7 com memo", "0x8C"},
  };
  for (const auto& c : cases) {
    for (const char* old : {"X.FPT", "x.dbt"}) fs::remove(path(old));
    writeFile(path("x.dbf"), c.dbf);
    if (*c.memoFile) writeFile(path(c.memoFile), fpt);
    const Error e = openError("x.dbf");
    EXPECT_EQ(e.genCode, gen::Open) << c.what;
    EXPECT_EQ(e.subCode, tableErr::SubFormat) << c.what;
    EXPECT_EQ(e.fileName, path("x.dbf")) << c.what;
    const std::string memo = *c.memoFile ? path(c.memoFile) : "";
    ASSERT_EQ(e.args.size(), 3u) << c.what;
    EXPECT_EQ(e.args[0].asText(), c.name) << c.what;
    EXPECT_EQ(e.args[1].asText(), c.version) << c.what;
    EXPECT_EQ(e.args[2].asText(), memo) << c.what;
    EXPECT_EQ(e.description, std::string("Unsupported DBF format: ") + c.name + " (version byte " + c.version + ")" +
                                 (memo.empty() ? "" : ", memo file " + memo))
        << c.what;
    EXPECT_FALSE(Used()) << c.what;
  }
}

TEST_F(OtherWritersTest, AMissingMemoFileIsNamedByItsOwnName) {
  writeFile(path("M247.DBF"), dbfBytes(0x83, kMemoTable, {{"um", "         1"}}));
  const Error e = openError("M247.DBF");
  EXPECT_EQ(e.genCode, gen::Open);
  EXPECT_EQ(e.osCode, ENOENT);
  EXPECT_EQ(e.fileName, path("M247.DBT"));
  EXPECT_EQ(e.description, "Open error: memo file " + path("M247.DBT") + ": No such file or directory");
  EXPECT_FALSE(Used());
}

namespace {

// A descriptor as other writers fill it: bytes 16 and 17 as given.
struct RawField {
  std::string name;
  char type;
  unsigned char low, high;
};

// A dBase III header with the record length given and `terminator` after
// the descriptors, then the records' bytes as they are.
std::string rawDbf(const std::vector<RawField>& fields, unsigned recordLength, char terminator,
                   const std::vector<std::string>& records) {
  std::string descriptors;
  for (const auto& f : fields) {
    std::string d(32, '\0');
    std::memcpy(d.data(), f.name.data(), f.name.size());
    d[11] = f.type;
    d[16] = static_cast<char>(f.low);
    d[17] = static_cast<char>(f.high);
    descriptors += d;
  }
  std::string out = std::string("\x03\x7E\x02\x0D", 4) + le32(static_cast<std::uint32_t>(records.size())) +
                    le16(static_cast<unsigned>(32 + descriptors.size() + 1)) + le16(recordLength) +
                    std::string(20, '\0') + descriptors + terminator;
  for (const auto& r : records) out += r;
  return out + "\x1A";
}

}  // namespace

// Byte 17 of a C field is its length's high byte (Clipper) unless only the
// other reading, a decimals count, makes the header's record length; a
// header neither reading fits is refused. Descriptors may end with 0x00
// where no other one fits; another byte there is named.
TEST_F(OtherWritersTest, TextLengthsAndTerminatorsAreReadAsTheRecordLengthSays) {
  const std::string big(300, 'x');
  const struct {
    const char* what;
    std::string dbf;
    std::vector<unsigned> lengths;  // empty: refused
    std::string refusal;
    std::vector<std::string> first;  // the first record's values
  } cases[] = {
      {"C 8 with decimals 2",
       rawDbf({{"ALT", 'C', 8, 2}, {"N", 'N', 3, 0}}, 12, '\r', {" FL350    12"}),
       {8, 3},
       "",
       {"FL350", "12"}},
      {"Clipper C 300",
       rawDbf({{"T", 'C', 44, 1}, {"U", 'C', 2, 0}}, 303, '\r', {" " + big + "ok"}),
       {300, 2},
       "",
       {big, "ok"}},
      {"both readings agree", rawDbf({{"T", 'C', 5, 0}}, 6, '\r', {" cinco"}), {5}, "", {"cinco"}},
      {"neither reading fits",
       rawDbf({{"A", 'C', 8, 2}, {"T", 'C', 44, 1}}, 309, '\r', {}),
       {},
       "record length does not match the fields",
       {}},
      {"ended by 0x00", rawDbf({{"A", 'C', 4, 0}, {"N", 'N', 2, 0}}, 7, '\0', {" abcd 7"}), {4, 2}, "", {"abcd", "7"}},
      {"ended by another byte",
       rawDbf({{"A", 'C', 4, 0}}, 5, ' ', {" abcd"}),
       {},
       "end with the byte 0x20 instead of 0x0D",
       {}},
      {"ended by 0x00, lengths wrong",
       rawDbf({{"A", 'C', 4, 0}}, 9, '\0', {}),
       {},
       "field descriptors do not fit the header",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(path("o.dbf"), c.dbf);
    if (c.lengths.empty()) {
      const Error e = openError("o.dbf");
      EXPECT_EQ(e.subCode, tableErr::SubCorrupt);
      EXPECT_NE(e.description.find(c.refusal), std::string::npos) << e.description;
      continue;
    }
    ASSERT_TRUE(dbUseArea(true, "", path("o.dbf"), "t", true, true));
    const Value s = dbStruct();
    ASSERT_EQ(s.len(), c.lengths.size());
    for (std::size_t i = 0; i < c.lengths.size(); ++i) {
      EXPECT_EQ(s.at(i + 1).at(3).asInt(), c.lengths[i]) << i;
      if (s.at(i + 1).at(2).asText() == "C") {
        EXPECT_EQ(s.at(i + 1).at(4).asInt(), 0) << i;
      }
    }
    for (std::size_t i = 0; i < c.first.size(); ++i) {
      const Value v = FieldGet(i + 1);
      EXPECT_EQ(v.isText() ? rtrim(v.asText()) : std::to_string(v.asInt()), c.first[i]) << i;
    }
    dbCloseAll();
  }
}

// In big5 the second byte of 畜 and of 姓 is a small ASCII letter: folded,
// the name would spell other characters. A name of ASCII alone is read in
// upper case as ever; either is found by its own bytes.
TEST_F(OtherWritersTest, AFieldNameBeyondAsciiKeepsEveryByte) {
  const std::string big5 = "\xAF\x62\xA5\x44\xA9\x6D\xA6\x57";  // 畜主姓名
  writeFile(path("n.dbf"), rawDbf({{big5, 'C', 3, 0}, {"nome", 'C', 2, 0}}, 6, '\r', {" abcde"}));
  ASSERT_TRUE(dbUseArea(true, "", path("n.dbf"), "t", true, true));
  EXPECT_EQ(FieldName(1), big5);
  EXPECT_EQ(FieldName(2), "NOME");
  EXPECT_EQ(FieldPos(big5), 1u);
  EXPECT_EQ(FieldPos("Nome"), 2u);
  // Another name to big5 than the one its letters' case would fold it to.
  EXPECT_EQ(FieldPos("\xAF\x42\xA5\x44\xA9\x4D\xA6\x57"), 0u);
}

// A FIFO's open for reading waits for a writer: an unattended run would
// hang there. Neither it nor a folder is opened as a table or its memo.
TEST_F(OtherWritersTest, NamesThatHoldNoRegularFileAreRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo(path("f.dbf").c_str(), 0644), 0);
  fs::create_directory(path("d.dbf"));
  writeFile(path("m.dbf"), dbfBytes(0x83, kMemoTable, {{"um", "         1"}}));
  ASSERT_EQ(::mkfifo(path("m.dbt").c_str(), 0644), 0);
  for (const char* name : {"f.dbf", "d.dbf", "m.dbf"}) {
    SCOPED_TRACE(name);
    const Error e = openError(name);
    const std::string file = std::string(name) == "m.dbf" ? path("m.dbt") : path(name);
    EXPECT_EQ(e.genCode, gen::Open);
    EXPECT_EQ(e.subCode, tableErr::SubNotRegular);
    EXPECT_EQ(e.fileName, file);
    EXPECT_NE(e.description.find("not a regular file"), std::string::npos) << e.description;
    EXPECT_FALSE(Used());
  }
}
