"""DBF files as other writers make them, written byte by byte for the export
run, and the checks of what the export and the import made of them.

  export_writers.py make FOLDER CASE...   the cases of CASES, in FOLDER
  export_writers.py table KIND HOST PORT USER PASSWORD DATABASE CASE TABLE
  export_writers.py readback CASE FILE

table reads TABLE's rows in record order and compares them with the case's
records field by field, each field found under the column of its own
bytes (a name of ASCII bytes in lower case, as the tool makes every
identifier; any other byte for byte): texts as bytes, numbers as decimals.
readback reads FILE (the import's copy of the table) with dbfread and
compares its fields (name, type, length, decimals) and records with the
case's. Both print "ok" or the differences.
"""
import collections
import decimal
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import export_formats  # noqa: E402

# name: bytes; decimals of a C field: the byte 17 its writer put there
# (a length above 255 takes it as the high byte, whatever `high` says).
Field = collections.namedtuple('Field', 'name type length decimals high')
Case = collections.namedtuple('Case', 'file version fields records terminator')


def field(name, ftype, length, decimals=0, high=None):
    if high is None:
        high = length >> 8 if ftype == b'C' else decimals
    return Field(name, ftype, length, decimals if ftype == b'N' else 0, high)


# The name 畜主姓名 in big5: each character's second byte is an ASCII
# letter (b, D, m, W), which folding would make another character.
BIG5_NAME = '\u755c\u4e3b\u59d3\u540d'.encode('big5')

CASES = {
    # A spreadsheet program's short texts with a decimals byte: C 8 with
    # byte 17 = 2, the record length that of the one-byte lengths.
    'excel': Case('M003.DBF', 0x03, [field(b'FLUGHOEHE', b'C', 8, high=2), field(b'NOME', b'C', 12, high=1),
                                     field(b'VALOR', b'N', 8, 2)],
                  [(b'1250', b'Jos\xe9', b'12.50'), (b'FL350', b'', b'-3.75'), (b'12345678', b'doze letras!', b'0.00')],
                  b'\r'),
    # Clipper's long texts: the length's high byte in byte 17.
    'clipper': Case('M004.DBF', 0x03, [field(b'C001', b'C', 10), field(b'C002', b'C', 300), field(b'C003', b'C', 600)],
                    [(b'um', b'x' * 299 + b'y', b'texto longo ' * 50), (b'dois', b'', b'z' * 600)], b'\r'),
    # The descriptors ended by 0x00 where 0x0D belongs.
    'zeroterm': Case('M005.DBF', 0x03, [field(b'C001', b'C', 6), field(b'N001', b'N', 5)],
                     [(b'um', b'1'), (b'dois', b'-22')], b'\0'),
    # A field name in big5 beside an ASCII one.
    'big5': Case('M006.DBF', 0x03, [field(BIG5_NAME, b'C', 10), field(b'CODIGO', b'C', 4)],
                 [(b'Maria', b'1'), (b'Joao', b'2')], b'\r'),
    # A file under the name of the ERP's A8 table (index
    # c130+c230+strzero(c231,12,2)) whose fields are another program's.
    'nokey': Case('m378.dbf', 0x03, [field(b'ID', b'N', 4), field(b'NAME', b'C', 20)], [(b'1', b'Ana')], b'\r'),
    # The ERP's GR table (primary key C005) without its key field.
    'nopk': Case('M002.DBF', 0x03, [field(b'C006', b'C', 10)], [(b'grupo',)], b'\r'),
    # A table with memos, for a memo file that is not a file.
    'memo': Case('M003.DBF', 0x83, [field(b'C001', b'C', 6), field(b'C002', b'M', 10)], [(b'um', b'')], b'\r'),
}


def dbf_bytes(case):
    descriptors = b''.join(
        f.name.ljust(11, b'\0')[:11] + f.type + b'\0' * 4 + bytes([f.length & 0xFF, f.high]) + b'\0' * 14
        for f in case.fields)
    header_length = 32 + len(descriptors) + 1
    record_length = 1 + sum(f.length for f in case.fields)
    head = struct.pack('<B3BIHH', case.version, 125, 6, 1, len(case.records), header_length,
                       record_length) + b'\0' * 20
    body = b''
    for rec in case.records:
        body += b' ' + b''.join(v.rjust(f.length) if f.type == b'N' else v.ljust(f.length)
                                for v, f in zip(rec, case.fields))
    return head + descriptors + case.terminator + body + b'\x1a'


def dbase7_bytes():
    """A dBase 7 table with memos: its 68-byte header (language driver name
    at 32), 48-byte descriptors, the terminator and an empty properties
    block, one record."""
    descriptors = b'C001'.ljust(32, b'\0') + b'C' + bytes([10, 0]) + b'\0' * 13
    descriptors += b'C002'.ljust(32, b'\0') + b'M' + bytes([10, 0]) + b'\0' * 13
    header_length = 68 + len(descriptors) + 1
    head = struct.pack('<B3BIHH', 0x8C, 125, 6, 1, 1, header_length, 21) + b'\0' * 20
    head += b'DB\x00'.ljust(32, b'\0') + b'\0' * 4
    return head + descriptors + b'\r' + b' ' + b'um'.ljust(10) + b' ' * 10 + b'\x1a'


def make(folder, name):
    if name == 'dbase7':
        export_formats.write(folder, 'M226.DBF', dbase7_bytes())
        export_formats.write(folder, 'M226.DBT', struct.pack('<I', 1).ljust(512, b'\0'))
        return
    case = CASES[name]
    export_formats.write(folder, case.file, dbf_bytes(case))


def column_name(name):
    text = name.decode('latin-1')
    return text.lower() if all(b < 0x80 for b in name) else text


def same(f, want, got):
    if f.type == b'N':
        q = decimal.Decimal(1).scaleb(-f.decimals)
        return decimal.Decimal(want.decode() or 0).quantize(q) == decimal.Decimal(str(got or 0)).quantize(q)
    # A text's trailing blanks are its padding.
    return want.rstrip(b' ') == export_formats.as_bytes(got).rstrip(b' ')


def table(kind, conn, name, table_name):
    case = CASES[name]
    cur = conn.cursor()
    cur.execute('SELECT * FROM %s WHERE 1 = 0' % export_formats.export_db.quote(kind, table_name))
    # The names as the server holds them, each byte as the character of its
    # number (cp1252 on MariaDB, whose latin1 is that code page).
    names = [d[0].encode('cp1252' if kind == 'my' else 'latin-1', 'replace').decode('latin-1')
             for d in cur.description]
    recno = [n for n in names if n.upper() == 'SR_RECNO'][0]
    cur.execute('SELECT * FROM %s ORDER BY %s' % (export_formats.export_db.quote(kind, table_name),
                                                   export_formats.export_db.quote(kind, recno)))
    rows = [dict(zip(names, r)) for r in cur.fetchall()]
    out = []
    for f in case.fields:
        if column_name(f.name) not in names:
            out.append('no column %r among %r' % (column_name(f.name), names))
    if len(rows) != len(case.records):
        out.append('%d records, %d rows' % (len(case.records), len(rows)))
    for n, (record, row) in enumerate(zip(case.records, rows), 1):
        for f, want in zip(case.fields, record):
            got = row.get(column_name(f.name), '<missing>')
            if not same(f, want, got):
                out.append('record %d %r: %r stored as %r' % (n, f.name, want, got))
    print('\n'.join(out) if out else 'ok')


def readback(name, path):
    from dbfread import DBF
    case = CASES[name]
    d = DBF(path, encoding='latin-1', char_decode_errors='strict')
    out = []
    got = [(f.name.encode('latin-1'), f.type, f.length, f.decimal_count) for f in d.fields]
    want = [(f.name.upper(), f.type.decode(), f.length, f.decimals) for f in case.fields]
    if got != want:
        out.append('fields %r, the file had %r' % (got, want))
    rows = list(d)
    if len(rows) != len(case.records):
        out.append('%d records, the file had %d' % (len(rows), len(case.records)))
    for n, (record, row) in enumerate(zip(case.records, rows), 1):
        for f, want_value in zip(case.fields, record):
            value = row[f.name.decode('latin-1')]
            got_value = value.encode('latin-1') if isinstance(value, str) else value
            if not same(f, want_value, got_value):
                out.append('record %d %r: %r read as %r' % (n, f.name, want_value, value))
    print('\n'.join(out) if out else 'ok')


def main():
    cmd = sys.argv[1]
    if cmd == 'make':
        for name in sys.argv[3:]:
            make(sys.argv[2], name)
        print('ok')
    elif cmd == 'table':
        kind = sys.argv[2]
        conn = export_formats.export_db.connect(kind, *sys.argv[3:8])
        table(kind, conn, sys.argv[8], sys.argv[9])
    elif cmd == 'readback':
        readback(sys.argv[2], sys.argv[3])


if __name__ == '__main__':
    main()
