// Damaged files: each is refused with an error that names the file, never
// read out of bounds (the sanitizer build runs these).

#include <cstring>

#include "dbf_fixture.hpp"

using namespace dbftest;

namespace {

// Writes a sound table, memo file and index for the tests to damage. The header takes 32 + 2 * 32
// + 1 = 97 bytes, and a record 14: the deleted mark, 3 for A and 10 for the memo pointer. The
// offsets in the tests below rest on this layout.
struct CorruptTest : DbfTest {
  std::string good;
  void SetUp() override {
    DbfTest::SetUp();
    dbCreate(path("g.dbf"), Value::array({row("A", "C", 3, 0), row("M", "M", 10, 0)}));
    ASSERT_TRUE(dbUseArea(true, "", path("g.dbf")));
    for (int i = 0; i < 3; ++i) {
      dbAppend();
      FieldPut(1, Value("abc"));
      FieldPut(2, Value("memo"));
    }
    OrdCreate(path("g.ntx"), "", "A");
    dbCloseAll();
    // Read after the close, so that the bytes are those of a finished file.
    good = readFile(path("g.dbf"));
  }
  Error openError(const std::string& name) {
    try {
      dbUseArea(true, "", path(name));
    } catch (const Error& e) {
      return e;
    }
    // FAIL() returns without a value and cannot stand in a function that answers an Error;
    // ADD_FAILURE records the failure and lets the caller go on.
    ADD_FAILURE() << "no error opening " << name;
    return Error();
  }
};

// Low byte first, as DBF and NTX headers store their numbers: 60000 (0xEA60) becomes 0x60, 0xEA.
// The string must already reach past at + 1.
void put16(std::string& b, std::size_t at, unsigned v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

}  // namespace

TEST_F(CorruptTest, DamagedDbfHeadersGiveAnOpenErrorNamingTheFile) {
  // Byte 4 starts the record count, 8 the header length and 10 the record length; field
  // descriptors start at 32 and 64. A header length of 80 ends inside the second descriptor, and
  // 100 records of 14 bytes need far more than the three present.
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"shorter than a header", [](std::string& b) { b.resize(20); }},
      {"header length beyond the file", [](std::string& b) { put16(b, 8, 60000); }},
      {"record length not the fields'", [](std::string& b) { put16(b, 10, 15); }},
      {"descriptors overrun the header", [](std::string& b) { put16(b, 8, 80); }},
      {"unknown type letter", [](std::string& b) { b[32 + 11] = 'Q'; }},
      {"memo of length 3", [](std::string& b) { b[64 + 16] = 3; }},
      {"records beyond the end", [](std::string& b) { b[4] = 100; }},
      {"not a DBF at all", [](std::string& b) { b[0] = 'P'; }},
      {"a field without name", [](std::string& b) { b[32] = 0; }},
  };
  for (const auto& c : cases) {
    std::string b = good;
    c.damage(b);
    writeFile(path("bad.dbf"), b);
    Error e = openError("bad.dbf");
    EXPECT_EQ(e.genCode, gen::Open) << c.what;
    EXPECT_EQ(e.fileName, path("bad.dbf")) << c.what;
    // A refused open must not leave a half-opened work area behind.
    EXPECT_FALSE(Used()) << c.what;
  }
  Error missing = openError("nosuch.dbf");
  EXPECT_EQ(missing.genCode, gen::Open);
  EXPECT_EQ(missing.osCode, ENOENT);
}

TEST_F(CorruptTest, MemoPointerPastTheEndIsAReadErrorNamingTheMemoFile) {
  std::string b = good;
  // Record 2's memo pointer (after the deleted mark and the 3-byte field).
  const std::size_t at = 32 + 2 * 32 + 1 + 14 + 1 + 3;
  // The pointer is ten characters of text, right-aligned. Block 99999 would start some 51 MB into
  // a memo file that holds three short memos.
  std::memcpy(&b[at], "     99999", 10);
  writeFile(path("g.dbf"), b);
  ASSERT_TRUE(dbUseArea(true, "", path("g.dbf")));
  EXPECT_EQ(FieldGet(2).asText(), "memo");
  dbGoto(2);
  try {
    FieldGet(2);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.genCode, gen::Corruption);
    EXPECT_EQ(e.fileName, path("g.dbt"));
  }
  // A letter among the digits makes the pointer no number at all.
  std::memcpy(&b[at], "   12x4   ", 10);
  writeFile(path("g.dbf"), b);
  dbCloseAll();
  ASSERT_TRUE(dbUseArea(true, "", path("g.dbf")));
  dbGoto(2);
  EXPECT_THROW(FieldGet(2), Error);
}

TEST_F(CorruptTest, DamagedIndexesAreRefusedAtOpenOrAtTheBadPage) {
  const std::string ntx = readFile(path("g.ntx"));
  // Bytes 4 to 7 hold the root page's offset. The first page starts at 1024 with its key count,
  // followed by the two-byte offsets of its items; an item at 1023 would leave one byte before the
  // page ends.
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"root page out of range",
       [](std::string& b) {
         b[4] = 0;
         b[5] = 0x7F;
       }},
      {"root not page-aligned", [](std::string& b) { b[4] = 7; }},
      {"bad signature", [](std::string& b) { b[0] = 0x55; }},
      {"key size zero", [](std::string& b) { put16(b, 14, 0); }},
      {"keys per page beyond a page", [](std::string& b) { put16(b, 18, 900); }},
      {"truncated", [](std::string& b) { b.resize(1500); }},
      {"key count beyond the page", [](std::string& b) { put16(b, 1024, 5000); }},
      {"item offset outside the page", [](std::string& b) { put16(b, 1024 + 2, 1023); }},
  };
  for (const auto& c : cases) {
    std::string b = ntx;
    c.damage(b);
    writeFile(path("bad.ntx"), b);
    ASSERT_TRUE(dbUseArea(true, "", path("g.dbf")));
    try {
      OrdListAdd(path("bad.ntx"));
      FAIL() << c.what;
    } catch (const Error& e) {
      EXPECT_EQ(e.fileName, path("bad.ntx")) << c.what;
    }
    dbCloseAll();
  }
  // A child pointer out of range deeper down shows when the walk reaches it.
  std::string b = ntx;
  // An item begins with the offset of its child page, so overwriting the bytes at the first slot
  // redirects the walk.
  const std::size_t slot = static_cast<unsigned char>(b[1024 + 2]) | (static_cast<unsigned char>(b[1024 + 3]) << 8);
  b[1024 + slot] = 0;
  b[1024 + slot + 1] = 0x40;  // child at 16384, beyond the file
  writeFile(path("bad.ntx"), b);
  ASSERT_TRUE(dbUseArea(true, "", path("g.dbf")));
  EXPECT_THROW(OrdListAdd(path("bad.ntx")), Error);
}
