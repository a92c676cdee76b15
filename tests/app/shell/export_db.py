"""DBF folders for the export run, made with python3-dbf, and the check of
the tables it wrote, read back with dbfread.

  export_db.py make FOLDER CASE...          the cases of CASES, in FOLDER
  export_db.py big FOLDER RECORDS           M001.DBF with RECORDS unique keys
  export_db.py bigdup FOLDER RECORDS        M001.DBF with RECORDS keys, every third repeating the one before
  export_db.py bigmemo FOLDER RECORDS       the same with a memo, and one record more whose memo has 300 KB
  export_db.py live FILE                    physical numbers of the live records
  export_db.py compare KIND HOST PORT USER PASSWORD DATABASE FILE TABLE [SKIP]
  export_db.py column KIND ... TABLE COLUMN the column in row order, one per line
  export_db.py count KIND ... TABLE
  export_db.py pk KIND ... TABLE            primary key columns in key order
  export_db.py indexes KIND ... TABLE       rows registered for the table
  export_db.py exec KIND ... SQL...          each SQL in turn
  export_db.py snapshot KIND ...            name, rows and digest of every table
  export_db.py kill KIND ...                ends every other session on DATABASE
  export_db.py conflict my ... TABLE KEY ROUNDS
                                            makes the export's INSERT of KEY the
                                            victim of ROUNDS InnoDB deadlocks

compare reads the DBF's live records with dbfread, leaves out the physical
record numbers in SKIP (comma separated: the refused ones), and compares
what is left value by value, in order, with the table's rows in record
number order. It prints "ok" or the differences.
"""
import datetime
import decimal
import hashlib
import os
import struct
import sys

import dbf

MEMO_1 = 'uma linha'                       # one 512-byte block
MEMO_2 = 'Observa\u00e7\u00e3o ' * 50      # two
MEMO_7 = ('linha %04d; aspas \' e \\ barra\r\n' * 110) % tuple(range(110))  # seven


def table(folder, name, specs):
    t = dbf.Table(os.path.join(folder, name), specs, dbf_type='db3', codepage='cp1252')
    t.open(dbf.READ_WRITE)
    return t


def make_m001(folder, name='M001.DBF'):
    t = table(folder, name, 'C001 C(4); C002 C(40); C004 C(10)')
    for row in [('0001', 'Ana', 'A'), ('0001', 'Bruno repetido', 'B'), ('0003', 'apagado', 'C'),
                ('0004', 'Carla', 'D'), ('0004', 'Davi repetido', 'E'), ('0006', 'Eva', 'F'),
                ('0007', 'apagado repetido', 'G'), ('0006', 'Fabio repetido', 'H')]:
        t.append(row)
    dbf.delete(t[2])
    dbf.delete(t[6])
    t.close()


def make_m216(folder):
    t = table(folder, 'M216.DBF',
              'C036 C(10); C114 C(40); C124 C(20); C374 D; C118 C(10); C406 N(12,2); C500 L; C501 M')
    rows = [
        ('1', 'Jos\u00e9 Ant\u00f4nio Concei\u00e7\u00e3o', 'O\'Hara', datetime.date(1970, 5, 17), 'a;b', -2500.75,
         True, ''),
        ('2', 'C:\\pasta\\arquivo', 'tab\taqui', None, '', -0.01, False, MEMO_1),
        ('3', '\u00c2ngela M\u00fcller', '"duplas"', datetime.date(2024, 2, 29), '\\', 0, None, MEMO_2),
        ('4', 'ponto; e v\u00edrgula', "'; DROP TABLE x; --", datetime.date(1900, 1, 1), 'x', 9999999.99, True,
         MEMO_7),
    ]
    for row in rows:
        t.append(row)
    t.close()


def make_m226(folder):
    # CG: no key. Record 2's N(5,2) holds "12345", which no NUMERIC(5,2)
    # column can take.
    t = table(folder, 'M226.DBF', 'C001 C(10); N001 N(5,2)')
    for row in [('um', 1.5), ('dois', 2.25), ('tres', -3.0)]:
        t.append(row)
    t.close()
    patch_field(os.path.join(folder, 'M226.DBF'), 2, 'N001', b'12345')


def make_m292(folder):
    # DP: its key names a field CC311 that no file has.
    t = table(folder, 'M292.DBF', 'C311 C(4); C312 N(3,0)')
    for row in [('A', 1), ('A', 2), ('A', 1), ('B', 1)]:
        t.append(row)
    t.close()


def make_x999(folder):
    t = table(folder, 'X999.DBF', 'A C(3)')
    t.append(('x',))
    t.close()


def make_obrien(folder):
    t = table(folder, "o'brien; x.dbf", 'A C(3)')
    t.append(('x',))
    t.close()


def make_dupfield(folder):
    # A header naming C002 twice: python3-dbf will not write one, so the
    # second field's name is patched.
    t = table(folder, 'ZDUP.DBF', 'C001 C(4); C003 C(4)')
    t.append(('1', '2'))
    t.close()
    path = os.path.join(folder, 'ZDUP.DBF')
    with open(path, 'r+b') as f:
        f.seek(32 + 32)
        f.write(b'C001'.ljust(11, b'\0'))


def make_damaged(folder):
    # M216 whose third record's memo points past the end of the DBT.
    make_m216(folder)
    patch_field(os.path.join(folder, 'M216.DBF'), 3, 'C501', b'%10d' % 999999)


def make_liar(folder):
    # M001 whose header length says the records begin 5 bytes later than
    # they do; 5 bytes more at the end let every record be read, shifted.
    make_m001(folder)
    path = os.path.join(folder, 'M001.DBF')
    with open(path, 'r+b') as f:
        f.seek(8)
        header = struct.unpack('<H', f.read(2))[0]
        f.seek(8)
        f.write(struct.pack('<H', header + 5))
        f.seek(0, 2)
        f.write(b' ' * 5)


def make_ffield(folder):
    # M223 whose second field is of the type F, which python3-dbf does not
    # write in a dBase III file: patched from N.
    t = table(folder, 'M223.DBF', 'UF C(2); ALIQ N(6,2)')
    t.append(('SP', 18.0))
    t.close()
    with open(os.path.join(folder, 'M223.DBF'), 'r+b') as f:
        f.seek(32 + 32 + 11)
        f.write(b'F')


def make_m001_twice(folder):
    # Twin names of one table; the lower-case one an older copy of a single
    # record, which must not stand in for the file the run lists first.
    make_m001(folder)
    t = table(folder, 'm001.dbf', 'C001 C(4); C002 C(40); C004 C(10)')
    t.append(('9999', 'copia antiga', 'Z'))
    t.close()


def make_m001_cases(folder):
    # Keys that differ only in letter case or in an accent: four records
    # of the ERP, none a duplicate of another.
    t = table(folder, 'M001.DBF', 'C001 C(4); C002 C(40); C004 C(10)')
    for row in [('abc', 'minusculas', 'A'), ('ABC', 'maiusculas', 'B'), ('JOSE', 'sem acento', 'C'),
                ('JOS\u00c9', 'com acento', 'D')]:
        t.append(row)
    t.close()


CASES = {'m001': make_m001, 'm001cases': make_m001_cases, 'm216': make_m216, 'm226': make_m226, 'm292': make_m292, 'x999': make_x999,
         'obrien': make_obrien, 'dupfield': make_dupfield, 'damaged': make_damaged, 'twice': make_m001_twice,
         'liar': make_liar, 'ffield': make_ffield}


def fields_of(path):
    with open(path, 'rb') as f:
        head = f.read(32)
        count, header, length = struct.unpack('<IHH', head[4:12])
        out, offset = {}, 1
        while True:
            d = f.read(32)
            if not d or d[0] == 0x0D:
                break
            out[d[:11].split(b'\0')[0].decode()] = (offset, d[16])
            offset += d[16]
    return count, header, length, out


def patch_field(path, recno, field, data):
    count, header, length, fields = fields_of(path)
    offset, size = fields[field]
    assert len(data) == size
    with open(path, 'r+b') as f:
        f.seek(header + (recno - 1) * length + offset)
        f.write(data)


def big(folder, records):
    t = table(folder, 'M001.DBF', 'C001 C(8); C002 C(40); C004 C(10)')
    for i in range(1, records + 1):
        t.append(('%08d' % i, 'nome %d' % i, 'x'))
    t.close()


def bigdup(folder, records):
    # Record i's key is i, but every third record repeats the key of the
    # one before it: refusals all through the copy.
    t = table(folder, 'M001.DBF', 'C001 C(8); C002 C(40); C004 C(10)')
    for i in range(1, records + 1):
        t.append(('%08d' % (i - 1 if i % 3 == 0 else i), 'nome %d' % i, 'x'))
    t.close()


def bigmemo(folder, records):
    # M001.DBF with a memo field: RECORDS small records, then one whose memo
    # holds 300 KB.
    t = table(folder, 'M001.DBF', 'C001 C(8); C002 C(40); C004 C(10); C099 M')
    for i in range(1, records + 1):
        t.append(('%08d' % i, 'nome %d' % i, 'x', ''))
    t.append(('%08d' % (records + 1), 'memo grande', 'x', ('linha de memo %06d\r\n' % 0) * 15000))
    t.close()


def live(path):
    count, header, length, _ = fields_of(path)
    out = []
    with open(path, 'rb') as f:
        for n in range(1, count + 1):
            f.seek(header + (n - 1) * length)
            if f.read(1) != b'*':
                out.append(n)
    return out


def connect(kind, host, port, user, password, database):
    if kind == 'pg':
        import psycopg2
        c = psycopg2.connect(host=host, port=int(port), user=user, password=password, dbname=database)
        c.autocommit = True
        return c
    import pymysql
    return pymysql.connect(host=host, port=int(port), user=user, password=password, database=database,
                           charset='utf8mb4', autocommit=True)


def quote(kind, name):
    return '"%s"' % name if kind == 'pg' else '`%s`' % name


def real_name(kind, conn, name):
    # The tables and columns of the driver are named in either case,
    # depending on the server.
    cur = conn.cursor()
    schema = "'public'" if kind == 'pg' else 'DATABASE()'
    cur.execute('SELECT table_name FROM information_schema.tables WHERE table_schema = ' + schema +
                ' AND upper(table_name) = upper(%s)', (name,))
    found = cur.fetchone()
    return found[0] if found else name


def table_rows(kind, conn, name):
    cur = conn.cursor()
    cur.execute('SELECT * FROM %s WHERE 1 = 0' % quote(kind, name))
    recno = [d[0] for d in cur.description if d[0].upper() == 'SR_RECNO'][0]
    cur.execute('SELECT * FROM %s ORDER BY %s' % (quote(kind, name), quote(kind, recno)))
    names = [d[0].upper() for d in cur.description]
    return [dict(zip(names, r)) for r in cur.fetchall()]


def same(ftype, dec, a, b):
    # The work area writes an empty value as NULL in a nullable column and
    # drops the trailing blanks of texts: a reader sees NULL as the empty
    # value of the field's type, and blanks at the end of a text as none.
    if isinstance(b, (bytes, bytearray)):
        b = b.decode('cp1252')
    if ftype in ('C', 'M'):
        return (a or '').rstrip() == (b or '').rstrip()
    if ftype == 'N':
        q = decimal.Decimal(1).scaleb(-dec)
        return decimal.Decimal(str(a or 0)).quantize(q) == decimal.Decimal(str(b or 0)).quantize(q)
    if ftype == 'L':
        # A blank logical is false in the engine that reads it.
        return bool(a) == (b not in (None, False, 0, 'F'))
    return a == b


def compare(kind, conn, path, name, skip):
    from dbfread import DBF
    # The file named, not another of its name in other letter case.
    d = DBF(path, encoding='cp1252', char_decode_errors='strict', ignorecase=False)
    kinds = {f.name.upper(): (f.type, f.decimal_count) for f in d.fields}
    numbers = live(path)
    dbf_rows = [(n, r) for n, r in zip(numbers, d) if n not in skip]
    sql_rows = table_rows(kind, conn, name)
    out = []
    if len(dbf_rows) != len(sql_rows):
        out.append('%d live records to copy, %d rows' % (len(dbf_rows), len(sql_rows)))
    for (n, record), row in zip(dbf_rows, sql_rows):
        for field, value in record.items():
            ftype, dec = kinds[field.upper()]
            got = row.get(field.upper(), '<missing>')
            if not same(ftype, dec, value, got):
                out.append('record %d %s: %r stored as %r' % (n, field, value, got))
    print('\n'.join(out) if out else 'ok')


def pk(kind, conn, name):
    cur = conn.cursor()
    if kind == 'pg':
        cur.execute('SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid '
                    'AND a.attnum = ANY(i.indkey) WHERE i.indisprimary AND i.indrelid = %s::regclass '
                    'ORDER BY array_position(i.indkey, a.attnum)', ('"%s"' % name,))
    else:
        cur.execute("SELECT COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() "
                    "AND TABLE_NAME = %s AND CONSTRAINT_NAME = 'PRIMARY' ORDER BY ORDINAL_POSITION", (name,))
    print(','.join(r[0].upper() for r in cur.fetchall()))


def conflict(conn, args, table, key, rounds):
    """Deadlocks the export's INSERT of `key` ROUNDS times in a row, the way
    three sessions inserting one key deadlock: a holder has the key inserted
    and uncommitted, the export's INSERT waits for it, a heavier session's
    INSERT of the key queues behind, and the holder rolls back: the export and
    the heavier session both hold a share lock and both want the key, and
    InnoDB gives up the lighter one, the export. The heavier session is the
    next round's holder. The last holder rolls back at the end, so a retry
    that is still waiting then lands."""
    import threading
    import time
    import pymysql
    cur = conn.cursor()
    # A table of a hundred rows for each heavier session to change: its locks
    # must not hold the next one up.
    for n in range(rounds):
        cur.execute('CREATE TABLE conflict_ballast_%d (id INT PRIMARY KEY, v INT)' % n)
        cur.execute('INSERT INTO conflict_ballast_%d SELECT seq, 0 FROM seq_1_to_100' % n)

    def session():
        c = pymysql.connect(host=args[0], port=int(args[1]), user=args[2], password=args[3], database=args[4],
                            autocommit=True)
        k = c.cursor()
        k.execute('SELECT CONNECTION_ID()')
        return c, k, k.fetchone()[0]

    mine = {conn.thread_id()}

    def wait_until(what, seconds=60):
        end = time.time() + seconds
        while time.time() < end:
            # InnoDB refreshes its transaction list only after 0.1 s without
            # a read of it: a closer read sees the list as it was.
            time.sleep(0.15)
            found = what()
            if found:
                return found
        raise SystemExit('timed out')

    def waiting():
        # Only this database's sessions: other tests wait for their own locks.
        cur.execute("SELECT t.trx_mysql_thread_id FROM information_schema.innodb_trx t "
                    "JOIN information_schema.processlist p ON p.id = t.trx_mysql_thread_id "
                    "WHERE t.trx_state = 'LOCK WAIT' AND p.db = DATABASE()")
        return {r[0] for r in cur.fetchall()}

    def rows():
        cur.execute("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() "
                    "AND table_name = %s", (table,))
        if cur.fetchone()[0] == 0:
            return 0
        cur.execute('SELECT COUNT(*) FROM ' + table)
        return cur.fetchone()[0]

    wait_until(lambda: rows() > 0)
    holder, hk, hid = session()
    mine.add(hid)
    hk.execute('BEGIN')
    hk.execute('INSERT INTO ' + table + ' (c001, c002, c004, sr_deleted) VALUES (%s, %s, %s, %s)', (key, 'outro', 'x', ' '))
    export = wait_until(lambda: waiting() - mine) if rounds > 0 else set()
    for n in range(rounds):
        heavy, k, kid = session()
        mine.add(kid)
        k.execute('BEGIN')
        k.execute('UPDATE conflict_ballast_%d SET v = v + 1' % n)
        queued = threading.Thread(target=k.execute, args=('INSERT INTO ' + table + ' (c001, c002, c004, sr_deleted) VALUES (%s, %s, %s, %s)', (key, 'outro', 'x', ' ')))
        queued.start()
        # Both wait for the key when the holder gives it up.
        wait_until(lambda: export | {kid} <= waiting())
        hk.execute('ROLLBACK')
        queued.join()
        holder.close()
        holder, hk = heavy, k
    if rounds > 0:
        # The export either waits behind the last holder (its retry) or has
        # given the record up and gone on.
        time.sleep(0.3)
    hk.execute('ROLLBACK')
    holder.close()
    print('ok')


def main():
    cmd = sys.argv[1]
    if cmd == 'make':
        for case in sys.argv[3:]:
            CASES[case](sys.argv[2])
        print('ok')
        return
    if cmd == 'big':
        big(sys.argv[2], int(sys.argv[3]))
        print('ok')
        return
    if cmd == 'bigdup':
        bigdup(sys.argv[2], int(sys.argv[3]))
        print('ok')
        return
    if cmd == 'bigmemo':
        bigmemo(sys.argv[2], int(sys.argv[3]))
        print('ok')
        return
    if cmd == 'live':
        print(','.join(str(n) for n in live(sys.argv[2])))
        return
    kind = sys.argv[2]
    conn = connect(kind, *sys.argv[3:8])
    rest = sys.argv[8:]
    cur = conn.cursor()
    if cmd == 'compare':
        compare(kind, conn, rest[0], rest[1], {int(n) for n in rest[2].split(',') if n} if len(rest) > 2 else set())
    elif cmd == 'column':
        for row in table_rows(kind, conn, rest[0]):
            print(row[rest[1].upper()])
    elif cmd == 'null_dates':
        # The column's NULLs: a blank DBF date is no date at all.
        cur.execute('SELECT * FROM %s WHERE 1 = 0' % quote(kind, rest[0]))
        column = [d[0] for d in cur.description if d[0].upper() == rest[1].upper()][0]
        cur.execute('SELECT COUNT(*) FROM %s WHERE %s IS NULL' % (quote(kind, rest[0]), quote(kind, column)))
        print(cur.fetchone()[0])
    elif cmd == 'count':
        cur.execute('SELECT COUNT(*) FROM %s' % quote(kind, rest[0]))
        print(cur.fetchone()[0])
    elif cmd == 'pk':
        pk(kind, conn, rest[0])
    elif cmd == 'indexes':
        indexes = real_name(kind, conn, 'sr_mgmntindexes')
        cur.execute('SELECT * FROM %s WHERE 1 = 0' % quote(kind, indexes))
        column = [d[0] for d in cur.description if d[0].upper() == 'TABLE_'][0]
        cur.execute('SELECT COUNT(*) FROM %s WHERE upper(%s) = %%s' % (quote(kind, indexes), quote(kind, column)),
                    (rest[0].upper(),))
        print(cur.fetchone()[0])
    elif cmd == 'exec':
        for sql in rest:
            cur.execute(sql)
        print('ok')
    elif cmd == 'snapshot':
        schema = "'public'" if kind == 'pg' else 'DATABASE()'
        cur.execute('SELECT table_name FROM information_schema.tables WHERE table_schema = ' + schema +
                    " AND table_type = 'BASE TABLE' ORDER BY 1")
        lines = []
        for (name,) in cur.fetchall():
            cur.execute('SELECT * FROM ' + quote(kind, name))
            rows = sorted(repr(r) for r in cur.fetchall())
            lines.append('%s %d %s' % (name, len(rows), hashlib.md5('\n'.join(rows).encode()).hexdigest()))
        print('\n'.join(lines))
    elif cmd == 'conflict':
        conflict(conn, sys.argv[3:8], rest[0], rest[1], int(rest[2]))
    elif cmd == 'kill':
        if kind == 'pg':
            cur.execute('SELECT pg_terminate_backend(pid) FROM pg_stat_activity '
                        'WHERE datname = %s AND pid <> pg_backend_pid()', (sys.argv[7],))
            print(len(cur.fetchall()))
            return
        cur.execute('SELECT id FROM information_schema.processlist WHERE db = %s AND id <> CONNECTION_ID()',
                    (sys.argv[7],))
        ids = [r[0] for r in cur.fetchall()]
        for i in ids:
            try:
                cur.execute('KILL %d' % i)
            except Exception:
                pass
        print(len(ids))


if __name__ == '__main__':
    main()
