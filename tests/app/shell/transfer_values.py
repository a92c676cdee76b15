"""The value cases of the transfer runs, made and read back with the
servers' own clients and with python3-dbf / dbfread, byte for byte.

  transfer_values.py export_make FOLDER CASES
      M226.DBF in FOLDER from CASES, lines "F name type length decimals"
      (a field), "R record field hex" (the record's bytes of a field; for
      a memo, its text) and "D record" (marked deleted). Every other byte of
      a record is blank.
  transfer_values.py export_check KIND HOST PORT USER PASSWORD DATABASE TABLE EXPECTED
      the table's rows in record-number order against EXPECTED, lines
      "record field number TEXT" (compared as decimals), "record field null",
      "record field bytes HEX" (a text's bytes in the tables' code page, every
      one of them, trailing blanks too).
  transfer_values.py import_make KIND ... TYPE LITERAL...
      the table m206_dbf with one column VALOR of TYPE and the rows NULL,
      each LITERAL, NULL.
  transfer_values.py field FILE RECORD FIELD
      the field's bytes in the DBF (hex), as the file has them.
  transfer_values.py dbf_check FILE EXPECTED
      the DBF's records read by dbfread, its N fields as decimals (never
      through a float), against EXPECTED lines "record field number TEXT".
  transfer_values.py rename KIND ... FROM TO
      renames the table FROM to TO.

Each prints "ok" or what differs.
"""
import decimal
import os
import sys

import dbf
import dbfread

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from export_db import connect, fields_of, quote  # noqa: E402
from export_db import patch_field as patch  # noqa: E402


def export_make(folder, cases):
    fields, records, deleted = [], {}, []
    with open(cases) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == 'F':
                fields.append((parts[1], parts[2], int(parts[3]), int(parts[4])))
            elif parts[0] == 'D':
                deleted.append(int(parts[1]))
            else:
                records.setdefault(int(parts[1]), []).append((parts[2], bytes.fromhex(parts[3]) if len(parts) > 3
                                                              else b''))
    # python3-dbf makes N fields of up to 19 bytes; a wider one (the import
    # writes N 20,0) is made as C and given its type in the header after.
    wide = [n for n, t, l, _ in fields if t == 'N' and l > 19]
    specs = '; '.join('%s %s' % (n, t if t in 'DLM' else 'C(%d)' % l if n in wide else
                                 '%s(%d,%d)' % (t, l, d) if t == 'N' else '%s(%d)' % (t, l))
                      for n, t, l, d in fields)
    path = os.path.join(folder, 'M226.DBF')
    t = dbf.Table(path, specs, dbf_type='db3', codepage='cp1252')
    t.open(dbf.READ_WRITE)
    types = {n: typ for n, typ, _, _ in fields}
    blank = {n: b' ' * l for n, typ, l, _ in fields}
    for n in range(1, max(records) + 1):
        memos = {name: data.decode('cp1252') for name, data in records.get(n, []) if types[name] == 'M'}
        t.append()
        if memos:
            with t[-1] as r:
                for name, text in memos.items():
                    setattr(r, name.lower(), text)
    for n in deleted:
        dbf.delete(t[n - 1])
    t.close()
    with open(path, 'r+b') as f:
        for i, (n, typ, l, d) in enumerate(fields):
            if n in wide:
                f.seek(32 + 32 * i + 11)
                f.write(b'N')
                f.seek(32 + 32 * i + 17)
                f.write(bytes([d]))
    for n, items in records.items():
        for name, data in items:
            if types[name] != 'M':
                patch(path, n, name, data)
    print('ok')


def as_text(kind, column):
    # Numbers as the server writes their digits, never through a float.
    return '%s::text' % quote(kind, column) if kind == 'pg' else 'CAST(%s AS CHAR)' % quote(kind, column)


def export_check(kind, conn, table, expected):
    cur = conn.cursor()
    cur.execute('SELECT * FROM %s WHERE 1 = 0' % quote(kind, table))
    columns = {d[0].upper(): d[0] for d in cur.description}
    wants = []
    with open(expected) as f:
        for line in f:
            parts = line.split()
            if parts:
                wants.append((int(parts[0]), parts[1], parts[2], parts[3] if len(parts) > 3 else ''))
    problems = []
    order = quote(kind, columns['SR_RECNO'])
    for record, field, how, want in wants:
        column = columns[field.upper()]
        select = as_text(kind, column) if how == 'number' else quote(kind, column)
        cur.execute('SELECT %s FROM %s ORDER BY %s' % (select, quote(kind, table), order))
        rows = cur.fetchall()
        if len(rows) < record:
            problems.append('%s: %d rows' % (table, len(rows)))
            continue
        got = rows[record - 1][0]
        if how == 'null':
            ok = got is None
        elif how == 'number':
            ok = got is not None and decimal.Decimal(got) == decimal.Decimal(want)
        else:
            if isinstance(got, str):
                # A UTF-8 database holds each byte as the code point of its
                # number (PostgreSQL); MariaDB's latin1 is cp1252.
                got = got.encode('latin1' if kind == 'pg' else 'cp1252')
            ok = got is not None and bytes(got) == bytes.fromhex(want)
            got = bytes(got).hex() if got is not None else None
        if not ok:
            problems.append('record %d %s: %r, not %s %s' % (record, field, got, how, want))
    print('\n'.join(problems) if problems else 'ok')


def import_make(kind, conn, column_type, *literals):
    q = '"%s"' if kind == 'pg' else '`%s`'
    cur = conn.cursor()
    cur.execute('DROP TABLE IF EXISTS %s' % (q % 'm206_dbf'))
    recno = ('"sr_recno" NUMERIC (15,0)' if kind == 'pg' else '`sr_recno` BIGINT (15)')
    deleted = ('"sr_deleted" CHAR (1) NOT NULL default \' \'' if kind == 'pg' else
               '`sr_deleted` CHAR (1) NOT NULL default \' \'')
    cur.execute('CREATE TABLE %s ( %s %s, %s, %s )' % (q % 'm206_dbf', q % 'valor', column_type, recno, deleted))
    for n, value in enumerate(('NULL',) + literals + ('NULL',), 1):
        cur.execute('INSERT INTO %s VALUES (%s, %d, \' \')' % (q % 'm206_dbf', value, n))
    print('ok')


def field(path, record, name):
    count, header, length, fields = fields_of(path)
    offset, size = fields[name.upper()]
    with open(path, 'rb') as f:
        f.seek(header + (int(record) - 1) * length + offset)
        print(f.read(size).hex())


def dbf_check(path, expected):
    class Exact(dbfread.FieldParser):
        def parseN(self, field, data):
            text = data.strip(b' \0')
            return decimal.Decimal(text.decode('ascii')) if text else None

    records = list(dbfread.DBF(path, parserclass=Exact, encoding='cp1252', char_decode_errors='strict'))
    problems = []
    with open(expected) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            record, field, want = int(parts[0]), parts[1], parts[3]
            if len(records) < record:
                problems.append('%s: %d records' % (path, len(records)))
                continue
            got = records[record - 1].get(field)
            if got is None or got != decimal.Decimal(want):
                problems.append('record %d %s: %r, not %s' % (record, field, got, want))
    print('\n'.join(problems) if problems else 'ok')


def rename(kind, conn, old, new):
    q = '"%s"' if kind == 'pg' else '`%s`'
    cur = conn.cursor()
    cur.execute('ALTER TABLE %s RENAME TO %s' % (q % old, q % new))
    conn.commit()
    print('ok')


def main():
    cmd = sys.argv[1]
    if cmd == 'export_make':
        export_make(sys.argv[2], sys.argv[3])
        return
    if cmd == 'field':
        field(*sys.argv[2:5])
        return
    if cmd == 'dbf_check':
        dbf_check(*sys.argv[2:4])
        return
    kind = sys.argv[2]
    conn = connect(kind, *sys.argv[3:8])
    rest = sys.argv[8:]
    if cmd == 'export_check':
        export_check(kind, conn, rest[0], rest[1])
    elif cmd == 'import_make':
        import_make(kind, conn, *rest)
    elif cmd == 'rename':
        rename(kind, conn, rest[0], rest[1])


if __name__ == '__main__':
    main()
