// DBF and DBT bytes as other programs read and write them, checked with the
// independent Debian readers.

#include <set>

#include "dbf_fixture.hpp"

using namespace dbftest;

namespace {

// A record is 243 bytes: the deleted mark and fields of 6, 200, 12, 5, 8, 1 and 10.
Value sampleStructure() {
  return Value::array({row("CODIGO", "C", 6, 0), row("NOME", "C", 200, 0), row("VALOR", "N", 12, 2),
                       row("QTD", "N", 5, 0), row("DATA", "D", 8, 0), row("ATIVO", "L", 1, 0), row("OBS", "M", 10, 0)});
}

}  // namespace

TEST_F(DbfTest, TablesWeWriteReadBackFieldByFieldInAnIndependentReader) {
  dbCreate(path("m001.dbf"), sampleStructure());
  ASSERT_TRUE(dbUseArea(true, "", path("m001.dbf"), "t"));
  struct Rec {
    const char* code;
    std::string name;
    double valor;
    double qtd;
    Date date;
    bool ativo;
    std::string memo;
    bool del;
  } recs[] = {
      {"A1", "Ana", 1234.5, 3, ymd(2019, 2, 13), true, "first memo", false},
      {"B2", std::string(180, 'x') + "end", -0.25, -42, Date{}, false, "", true},
      {"C3", "Caf\xe9", 0, 0, ymd(1999, 12, 31), true, std::string(1500, 'm'), false},
  };
  for (const auto& r : recs) {
    ASSERT_TRUE(dbAppend());
    // Lower case on purpose: field names are matched without regard to letter case.
    FieldPutByName("codigo", Value(r.code));
    FieldPutByName("NOME", Value(r.name));
    FieldPutByName("VALOR", Value(r.valor));
    FieldPutByName("QTD", Value(r.qtd));
    FieldPutByName("DATA", Value(r.date));
    FieldPutByName("ATIVO", Value(r.ativo));
    FieldPutByName("OBS", Value(r.memo));
    if (r.del) dbDelete();
  }
  dbCloseAll();

  // dbfread: every field of every record, deleted ones included.
  std::string out = python(R"(
import dbfread
t = dbfread.DBF(')" + path("m001.dbf") +
                           R"(', encoding='latin-1', char_decode_errors='strict', load=True)
for r in t.records:
    print('|'.join(repr(r[f]) for f in ['CODIGO','NOME','VALOR','QTD','DATA','ATIVO','OBS']))
print('deleted', [(r['CODIGO']) for r in t.deleted])
print('fields', [(f.name, f.type, f.length, f.decimal_count) for f in t.fields])
)");
  EXPECT_NE(out.find("'A1'|'Ana'|1234.5|3|datetime.date(2019, 2, 13)|True|'first memo'"), std::string::npos) << out;
  EXPECT_NE(out.find("'C3'|'Caf\xc3\xa9'|0.0|0|datetime.date(1999, 12, 31)|True|'" + std::string(1500, 'm') + "'"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("deleted ['B2']"), std::string::npos) << out;
  EXPECT_NE(out.find("('NOME', 'C', 200, 0)"), std::string::npos) << out;
  EXPECT_NE(out.find("('VALOR', 'N', 12, 2)"), std::string::npos) << out;

  // python3-dbf: the deleted record's values, the empty date and memo.
  out = python(R"(
import dbf
t = dbf.Table(')" +
               path("m001.dbf") + R"(', codepage='cp1252')
t.open(dbf.READ_ONLY)
r = t[1]
print(repr(r.codigo.strip()), len(r.nome.strip()), float(r.valor), int(r.qtd), r.data, r.ativo, repr(r.obs), dbf.is_deleted(r))
print(len(t))
t.close()
)");
  EXPECT_NE(out.find("'B2' 183 -0.25 -42 None False '' True"), std::string::npos) << out;
  EXPECT_NE(out.find("\n3\n"), std::string::npos) << out;

  // And our own reader agrees, with the number's width and decimals.
  ASSERT_TRUE(dbUseArea(true, "", path("M001.DBF"), "back"));
  dbGoto(2);
  EXPECT_TRUE(Deleted());
  EXPECT_EQ(FieldGetByName("NOME").asText().size(), 200u);
  EXPECT_EQ(FieldGetByName("VALOR").asNumberFull().decimals, 2);
  EXPECT_DOUBLE_EQ(FieldGetByName("VALOR").asNumber(), -0.25);
  EXPECT_TRUE(FieldGetByName("DATA").asDate().empty());
  EXPECT_EQ(FieldGetByName("OBS").asText(), "");
  dbGoto(3);
  EXPECT_EQ(FieldGetByName("OBS").asText(), std::string(1500, 'm'));
}

TEST_F(DbfTest, ExactBytesOfHeaderRecordsAndMemo) {
  dbCreate(path("b.dbf"), Value::array({row("NAME", "C", 3, 0), row("N", "N", 5, 1), row("M", "M", 10, 0)}));
  ASSERT_TRUE(dbUseArea(true, "", path("b.dbf")));
  dbAppend();
  FieldPut(1, Value("ab"));
  FieldPut(2, Value(-2.5));
  FieldPut(3, Value("hi"));
  dbCloseAll();
  std::string b = readFile(path("b.dbf"));
  ASSERT_EQ(b.size(), 32u + 3 * 32 + 1 + 19 + 1);
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x83);
  EXPECT_EQ(b.substr(4, 4), std::string("\x01\0\0\0", 4));
  EXPECT_EQ(static_cast<unsigned char>(b[8]) | (static_cast<unsigned char>(b[9]) << 8), 129);
  EXPECT_EQ(static_cast<unsigned char>(b[10]), 19);
  EXPECT_EQ(b.substr(32, 11), std::string("NAME\0\0\0\0\0\0\0", 11));
  EXPECT_EQ(b[32 + 11], 'C');
  EXPECT_EQ(b[128], '\x0d');
  EXPECT_EQ(b.substr(129, 19), " ab  -2.5         1");
  EXPECT_EQ(b.back(), '\x1a');
  std::string m = readFile(path("b.dbt"));
  ASSERT_EQ(m.size(), 1024u);
  EXPECT_EQ(m.substr(0, 4), std::string("\x02\0\0\0", 4));
  EXPECT_EQ(m.substr(512, 4), "hi\x1a\x1a");
}

TEST_F(DbfTest, LongCharacterFieldKeepsItsLengthInTheDecimalsByte) {
  dbCreate(path("l.dbf"), Value::array({row("TXT", "C", 1000, 0)}));
  std::string b = readFile(path("l.dbf"));
  EXPECT_EQ(static_cast<unsigned char>(b[32 + 16]), 1000 & 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(b[32 + 17]), 1000 >> 8);
  ASSERT_TRUE(dbUseArea(true, "", path("l.dbf")));
  EXPECT_EQ(dbStruct().at(1).at(3).asInt(), 1000);
  dbAppend();
  FieldPut(1, Value(std::string(999, 'q') + "z"));
  dbCloseAll();
  std::string out = python(R"(
import dbfread
t = dbfread.DBF(')" + path("l.dbf") +
                           R"(')
print(t.fields[0].length, [len(r['TXT']) for r in t], list(t)[0]['TXT'][-2:])
)");
  EXPECT_NE(out.find("1000 [1000] qz"), std::string::npos) << out;
}

TEST_F(DbfTest, TablesWrittenByPythonDbfAreReadByUs) {
  python(R"(
import dbf, datetime
t = dbf.Table(')" +
         path("PY.DBF") + R"(', 'CODE C(4); PRICE N(9,3); WHEN D; OK L; NOTE M', dbf_type='db3')
t.open(dbf.READ_WRITE)
t.append(('ab', 12.125, datetime.date(2020, 1, 31), True, 'memo one'))
t.append(('cd', -1.5, None, False, ''))
t.append(('ef', 0, datetime.date(1900, 1, 1), None, 'x' * 700))
dbf.delete(t[1])
t.close()
)");
  setSetting(Set::Deleted, true);
  ASSERT_TRUE(dbUseArea(true, "", path("py.dbf"), "py"));  // other letter case
  EXPECT_EQ(RecCount(), 3);
  dbGoTop();
  EXPECT_EQ(FieldGet(1).asText(), "ab  ");
  EXPECT_DOUBLE_EQ(FieldGet(2).asNumber(), 12.125);
  EXPECT_EQ(FieldGet(3).asDate(), ymd(2020, 1, 31));
  EXPECT_TRUE(FieldGet(4).asLogical());
  EXPECT_EQ(FieldGet(5).asText(), "memo one");
  dbSkip();
  EXPECT_EQ(RecNo(), 3) << "the deleted record is hidden";
  EXPECT_EQ(FieldGet(3).asDate(), ymd(1900, 1, 1));
  EXPECT_FALSE(FieldGet(4).asLogical());
  EXPECT_EQ(FieldGet(5).asText(), std::string(700, 'x'));
  dbGoto(2);
  EXPECT_TRUE(Deleted());
  EXPECT_TRUE(FieldGet(3).asDate().empty());
  EXPECT_EQ(FieldGet(5).asText(), "");
}

TEST_F(DbfTest, TimestampFieldsStoreDayAndMilliseconds) {
  dbCreate(path("ts.dbf"), Value::array({row("AT", "T", 8, 0), row("TOD", "T", 4, 0)}));
  ASSERT_TRUE(dbUseArea(true, "", path("ts.dbf")));
  dbAppend();
  const Timestamp t{ymd(2026, 12, 15).julian, ((13 * 60 + 5) * 60 + 7) * 1000 + 250};
  FieldPut(1, Value(t));
  FieldPut(2, Value(Timestamp{0, 3600 * 1000}));
  dbAppend();
  dbCloseAll();
  std::string out = python(R"(
import dbfread
for r in dbfread.DBF(')" + path("ts.dbf") +
                           R"(', raw=True):
    print(r['AT'].hex())
)");
  // Julian day 2461390 (0x258ECE) and 47107250 ms (0x02CECCB2), little endian.
  EXPECT_NE(out.find("ce8e2500b2ccce02"), std::string::npos) << out;
  ASSERT_TRUE(dbUseArea(true, "", path("ts.dbf")));
  EXPECT_EQ(FieldGet(1).asTimestamp(), t);
  EXPECT_EQ(FieldGet(2).asTimestamp().millis, 3600 * 1000);
  dbSkip();
  EXPECT_TRUE(FieldGet(1).asTimestamp().empty());
}

TEST_F(DbfTest, DuplicateFieldNamesStillOpen) {
  dbCreate(path("dup.dbf"), Value::array({row("A", "C", 2, 0), row("B", "C", 2, 0)}));
  std::string b = readFile(path("dup.dbf"));
  b[64] = 'A';  // the second descriptor's name becomes "A" too
  writeFile(path("dup.dbf"), b);
  ASSERT_TRUE(dbUseArea(true, "", path("dup.dbf")));
  EXPECT_EQ(FCount(), 2u);
  EXPECT_EQ(FieldName(1), FieldName(2));
}

TEST_F(DbfTest, FilesAreFoundIgnoringLetterCase) {
  fs::create_directory(dir / "ECF");
  dbCreate((dir / "ECF" / "M206.DBF").string(), Value::array({row("X", "C", 1, 0)}));
  EXPECT_TRUE(dbUseArea(true, "DBFNTX", (dir / "ecf" / "m206").string()));
  EXPECT_EQ(Alias(), "M206");
  dbCloseArea();
  EXPECT_TRUE(dbUseArea(true, "", (dir.string() + "\\ecf\\m206.dbf")));
  // Creating under another case replaces the existing file instead of
  // making a second one beside it.
  dbCloseAll();
  dbCreate((dir / "ecf" / "m206.dbf").string(), Value::array({row("Y", "N", 3, 0)}));
  int files = 0;
  for (auto& e : fs::directory_iterator(dir / "ECF")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(DbfTest, PackAndZapKeepHeaderAndRecordsInStep) {
  dbCreate(path("p.dbf"), Value::array({row("N", "N", 3, 0)}));
  ASSERT_TRUE(dbUseArea(true, "", path("p.dbf")));
  for (int i = 1; i <= 5; ++i) {
    dbAppend();
    FieldPut(1, Value(i));
    if (i % 2 == 0) dbDelete();
  }
  dbPack();
  EXPECT_EQ(RecCount(), 3);
  std::string out = python(R"(
import dbfread
print([r['N'] for r in dbfread.DBF(')" +
                           path("p.dbf") + R"(')], len(open(')" + path("p.dbf") + R"(','rb').read()))
)");
  EXPECT_NE(out.find("[1, 3, 5] " + std::to_string(32 + 32 + 1 + 3 * 4 + 1)), std::string::npos) << out;
  dbZap();
  EXPECT_EQ(RecCount(), 0);
  EXPECT_TRUE(Eof() && Bof());
  EXPECT_EQ(readFile(path("p.dbf")).size(), 32u + 32 + 1 + 1);
}

TEST_F(DbfTest, ValuesThatDoNotFitRaise) {
  dbCreate(path("v.dbf"), Value::array({row("N", "N", 4, 1), row("D", "D", 8, 0)}));
  ASSERT_TRUE(dbUseArea(true, "", path("v.dbf")));
  dbAppend();
  FieldPut(1, Value(99.9));
  try {
    FieldPut(1, Value(1000.0));
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.genCode, gen::DataWidth);
  }
  try {
    FieldPut(2, Value("20200101"));
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.genCode, gen::DataType);
  }
  EXPECT_DOUBLE_EQ(FieldGet(1).asNumber(), 99.9);
}

// An exclusive open gathers its memo appends before it writes them: memos
// read back while they wait, after a rewrite, past the size that sends them
// to the file, and once closed in the independent reader, with the header's
// next free block at the end of the file.
TEST_F(DbfTest, MemosWrittenInOneGoReadBackBeforeAndAfterClose) {
  dbCreate(path("m002.dbf"), Value::array({row("N", "N", 6, 0), row("OBS", "M", 10, 0)}));
  ASSERT_TRUE(dbUseArea(true, "", path("m002.dbf"), "t", false));
  auto memoOf = [](int n) {
    return n % 7 == 0 ? std::string() : std::string(static_cast<std::size_t>(n * 3), 'a' + n % 26);
  };
  constexpr int kRecords = 600;  // about 540 KB of memo blocks
  for (int n = 1; n <= kRecords; ++n) {
    ASSERT_TRUE(dbAppend());
    FieldPutByName("N", Value(n));
    FieldPutByName("OBS", Value(memoOf(n)));
    if (n % 97 == 0) {
      dbGoto(n / 2);
      ASSERT_EQ(FieldGetByName("OBS").asText(), memoOf(n / 2)) << n;
      FieldPutByName("OBS", Value("rewritten " + std::to_string(n / 2)));
      ASSERT_EQ(FieldGetByName("OBS").asText(), "rewritten " + std::to_string(n / 2));
      dbGoBottom();
    }
  }
  dbGoto(kRecords);
  EXPECT_EQ(FieldGetByName("OBS").asText(), memoOf(kRecords));
  dbCloseAll();

  const std::string dbt = readFile(path("m002.dbt"));
  ASSERT_EQ(dbt.size() % 512, 0u);
  const std::uint32_t next = static_cast<unsigned char>(dbt[0]) | static_cast<unsigned char>(dbt[1]) << 8 |
                             static_cast<unsigned char>(dbt[2]) << 16 |
                             static_cast<std::uint32_t>(static_cast<unsigned char>(dbt[3])) << 24;
  EXPECT_EQ(next, dbt.size() / 512);
  std::string out = python(R"(
import dbfread
t = dbfread.DBF(')" + path("m002.dbf") +
                           R"(', encoding='latin-1', load=True)
for r in t.records:
    print(int(r['N']), r['OBS'] or '')
)");
  std::set<int> rewrites;
  for (int k = 97; k <= kRecords; k += 97) rewrites.insert(k / 2);
  std::string want;
  for (int n = 1; n <= kRecords; ++n) {
    const bool rewritten = rewrites.count(n) > 0;
    want += std::to_string(n) + " " + (rewritten ? "rewritten " + std::to_string(n) : memoOf(n)) + "\n";
  }
  EXPECT_TRUE(out == want) << "the independent reader sees other memos";
}
