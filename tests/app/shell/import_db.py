"""Tables for the import run on a real server, and the check of what it wrote.

  import_db.py setup   KIND HOST PORT USER PASSWORD DATABASE
  import_db.py compare KIND HOST PORT USER PASSWORD DATABASE FOLDER TABLE...

  import_db.py fault   KIND HOST PORT USER PASSWORD DATABASE CASE [TABLE]
  import_db.py big     KIND HOST PORT USER PASSWORD DATABASE ROWS
  import_db.py kill    KIND HOST PORT USER PASSWORD DATABASE
  import_db.py snapshot KIND HOST PORT USER PASSWORD DATABASE
  import_db.py exec    KIND HOST PORT USER PASSWORD DATABASE SQL...
  import_db.py hold    KIND HOST PORT USER PASSWORD DATABASE TABLE RELEASE SECONDS
  import_db.py records FILE
  import_db.py values  FILE [ENCODING]

KIND is pg or my. setup (re)creates m206_dbf, m223_dbf and m216_dbf in the
SQL driver's layout with rows that exercise every field type, a memo longer
than one DBT block and a row marked deleted. compare reads every DBF/DBT with
dbfread and compares it value by value with the live rows of the table; it
prints "ok" or the differences.

fault replaces TABLE (default m206_dbf) by a table of four rows (a few cases more) whose third row (or whose
columns, or record numbers) the DBF cannot hold unchanged: CASE is one of FAULTS. big replaces
it by ROWS rows of about 200 bytes with a memo in every tenth. kill ends
every other session on DATABASE; exec runs each SQL in turn. snapshot prints one line per table of the
database: its name, its row count and a digest of its sorted rows. records prints the record count of a DBF as
dbfread reads it, or "unreadable: ..."; hold locks TABLE from a session of its own (PostgreSQL's
ACCESS EXCLUSIVE, MariaDB's LOCK TABLES ... WRITE), prints "locked" and keeps it until the file RELEASE exists
or SECONDS have passed; values the sorted values of its first
field, joined by commas, read in ENCODING (default latin1).
"""
import datetime
import decimal
import os
import sys
import time

MEMO = 'Observa\u00e7\u00e3o longa: ' + 'linha de texto com acentua\u00e7\u00e3o \u00e1\u00e9\u00ed\u00f3\u00fa. ' * 30

# name, type, length, decimals
FIELDS = {
    'm206_dbf': [('codigo', 'C', 13, 0), ('descricao', 'C', 40, 0), ('preco', 'N', 12, 2),
                 ('estoque', 'N', 10, 3), ('cadastro', 'D', 8, 0), ('ativo', 'L', 1, 0), ('obs', 'M', 10, 0)],
    'm223_dbf': [('uf', 'C', 2, 0), ('nome', 'C', 30, 0), ('aliquota', 'N', 6, 2)],
    'm216_dbf': [('codigo', 'N', 6, 0), ('nome', 'C', 40, 0), ('nascimento', 'D', 8, 0),
                 ('bloqueado', 'L', 1, 0), ('historico', 'M', 10, 0)],
}
ROWS = {
    'm206_dbf': [
        ('7891000100103', 'Caf\u00e9 torrado e mo\u00eddo', decimal.Decimal('18.90'), decimal.Decimal('120.500'),
         datetime.date(2024, 2, 29), True, MEMO, ' '),
        ('7891000200200', 'A\u00e7\u00facar cristal', decimal.Decimal('4.79'), decimal.Decimal('0'), None, False, '', ' '),
        ('7891000400404', 'Item exclu\u00eddo', decimal.Decimal('1'), decimal.Decimal('1'), datetime.date(2020, 1, 1),
         True, 'n\u00e3o copiar', 'T'),
        ('7891000300307', 'P\u00e3o de queijo', decimal.Decimal('-22.35'), decimal.Decimal('37.250'),
         datetime.date(1999, 12, 31), True, 'curta', ' '),
    ],
    'm223_dbf': [('SP', 'S\u00e3o Paulo', decimal.Decimal('18.00'), ' '), ('PA', 'Par\u00e1', decimal.Decimal('19.50'), ' ')],
    'm216_dbf': [(1, 'Jos\u00e9 Ant\u00f4nio', datetime.date(1970, 5, 17), False, MEMO[:600], ' '),
                 (2, 'Maria Gon\u00e7alves', None, True, None, 'T'),
                 (3, '\u00c2ngela M\u00fcller', datetime.date(1988, 11, 2), False, 'e-mail', ' ')],
}


def connect(kind, host, port, user, password, database):
    if kind == 'pg':
        import psycopg2
        c = psycopg2.connect(host=host, port=int(port), user=user, password=password, dbname=database)
        c.autocommit = True
        return c
    import pymysql
    return pymysql.connect(host=host, port=int(port), user=user, password=password, database=database,
                           charset='utf8mb4', autocommit=True)


def column_sql(kind, name, t, length, dec):
    q = '"%s"' % name if kind == 'pg' else '`%s`' % name
    if t == 'C':
        return '%s %s (%d)' % (q, 'VARCHAR' if kind == 'pg' and length > 30 else 'CHAR', length)
    if t == 'N':
        return '%s %s (%d,%d) default 0' % (q, 'NUMERIC' if kind == 'pg' else 'REAL', length, dec)
    if t == 'D':
        return q + ' DATE'
    if t == 'L':
        return q + (' BOOLEAN' if kind == 'pg' else ' TINYINT')
    return q + (' TEXT' if kind == 'pg' else ' MEDIUMBLOB')


def setup(kind, conn, step=1):
    # step > 1 numbers the rows as a cluster node does: 1, 1 + step, ...
    cur = conn.cursor()
    if kind == 'my':
        cur.execute('SET SESSION auto_increment_increment = %d' % step)
    for table, fields in FIELDS.items():
        cols = [column_sql(kind, *f) for f in fields]
        if kind == 'pg':
            cur.execute('DROP TABLE IF EXISTS "%s" CASCADE' % table)
            cur.execute('DROP SEQUENCE IF EXISTS %s_SQ' % table)
            cur.execute('CREATE SEQUENCE %s_SQ START 1' % table + (' INCREMENT %d' % step if step > 1 else ''))
            cols.append('"sr_recno" NUMERIC (15,0) default (nextval(\'%s_SQ\')) NOT NULL UNIQUE' % table)
            cols.append('"sr_deleted" CHAR (1) NOT NULL default \' \'')
            cur.execute('CREATE TABLE "%s" ( %s )' % (table, ', '.join(cols)))
        else:
            cur.execute('DROP TABLE IF EXISTS `%s`' % table)
            cols.append('`sr_recno` BIGINT (15) NOT NULL UNIQUE AUTO_INCREMENT')
            cols.append('`sr_deleted` CHAR (1) NOT NULL')
            cur.execute('CREATE TABLE `%s` ( %s ) Engine=InnoDb' % (table, ', '.join(cols)))
        names = [f[0] for f in fields] + ['sr_deleted']
        marks = ', '.join(['%s'] * len(names))
        for row in ROWS[table]:
            values = list(row)
            if kind == 'my':
                # A memo column holds the bytes of the single-byte code page.
                values = [v.encode('latin1') if f[1] == 'M' and v is not None else v
                          for v, f in zip(values, fields + [('sr_deleted', 'C', 1, 0)])]
            cur.execute('INSERT INTO %s (%s) VALUES (%s)' % (table, ', '.join(names), marks), values)
        cur.execute('SELECT sr_recno FROM %s ORDER BY sr_recno' % table)
        numbers = [int(r[0]) for r in cur.fetchall()]
        assert numbers == list(range(1, 1 + step * len(numbers), step)), numbers


def sql_value(kind, t, dec, v):
    if v is None:
        return {'C': '', 'M': '', 'N': 0.0, 'L': False, 'D': None}[t]
    if t == 'C':
        return v.rstrip()
    if t == 'M':
        return v.decode('latin1') if isinstance(v, (bytes, bytearray)) else v
    if t == 'N':
        return round(float(v), dec)
    if t == 'L':
        return bool(v)
    return v


def dbf_value(t, dec, v):
    if v is None:
        return {'C': '', 'M': '', 'N': 0.0, 'L': False, 'D': None}[t]
    if t == 'C':
        return v.rstrip()
    if t == 'N':
        return round(float(v), dec)
    return v


def compare(kind, conn, folder, tables):
    from dbfread import DBF
    problems = []
    cur = conn.cursor()
    for table in tables:
        fields = FIELDS[table]
        cur.execute('SELECT %s FROM %s WHERE sr_deleted = \' \' ORDER BY sr_recno' %
                    (', '.join(f[0] for f in fields), table))
        want = [[sql_value(kind, f[1], f[3], v) for f, v in zip(fields, row)] for row in cur.fetchall()]
        path = os.path.join(folder, table[:-4] + '.dbf')
        if not os.path.exists(path):
            problems.append('%s: not written' % path)
            continue
        dbf = DBF(path, encoding='latin1', char_decode_errors='strict')
        got_fields = [(f.name, f.type, f.length, f.decimal_count) for f in dbf.fields]
        if [(n.upper(), t, l, d) for n, t, l, d in fields] != got_fields:
            problems.append('%s: structure %r' % (path, got_fields))
            continue
        got = [[dbf_value(f[1], f[3], rec[f[0].upper()]) for f in fields] for rec in dbf]
        if len(got) != len(want):
            problems.append('%s: %d records, %d live rows' % (path, len(got), len(want)))
        for i, (g, w) in enumerate(zip(got, want)):
            for f, gv, wv in zip(fields, g, w):
                if gv != wv:
                    problems.append('%s record %d %s: %r, the table has %r' % (path, i + 1, f[0], gv, wv))
    print('\n'.join(problems) if problems else 'ok')


TEXT_COLUMN = {'pg': ['"nome" VARCHAR (20)'], 'my': ['`nome` VARCHAR (20) CHARACTER SET utf8mb4']}

# CASE: (column definitions per kind, the four rows' values); each row also
# gets its sr_recno and sr_deleted. A definition of None means the server
# cannot hold the case (a MariaDB column name is not case-sensitive).
FAULTS = {
    'numeric_12_2': ({'pg': ['"valor" NUMERIC (12,2)'], 'my': ['`valor` DECIMAL (12,2)']},
                     [('1.50',), ('2.00',), ('9999999999.99',), ('3.00',)]),
    'numeric_5_0': ({'pg': ['"valor" NUMERIC (5,0)'], 'my': ['`valor` DECIMAL (5,0)']},
                    [('1',), ('2',), ('-99999',), ('3',)]),
    'double_wide': ({'pg': ['"valor" FLOAT8'], 'my': ['`valor` DOUBLE (18,6)']},
                    [(1.5,), (2.0,), ('1e12',), (3.0,)]),
    'big_int': ({'pg': ['"valor" BIGINT'], 'my': ['`valor` BIGINT']},
                [('1',), ('2',), ('9223372036854775807',), ('3',)]),
    'not_finite': ({'pg': ['"valor" FLOAT8'], 'my': None}, [(1.5,), (2.0,), ('NaN',), (3.0,)]),
    'time_day': ({'pg': None, 'my': ['`valor` TIME']}, [('01:00:00',), ('02:00:00',), ('838:59:59',), ('03:00:00',)]),
    'uuid': ({'pg': ['"valor" UUID'], 'my': None}, [('a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a1%d' % i,) for i in range(4)]),
    'year': ({'pg': None, 'my': ['`valor` YEAR']}, [('2001',), ('2002',), ('2003',), ('2004',)]),
    'double_free': ({'pg': ['"valor" FLOAT8'], 'my': ['`valor` DOUBLE']}, [(1.5,), (2.25,), (-3.125,), (4.0,)]),
    'memo_1a': ({'pg': ['"obs" TEXT'], 'my': ['`obs` MEDIUMBLOB']},
                [('um',), ('dois',), ('antes\x1adepois',), ('quatro',)]),
    'long_name': ({'pg': ['"descricao_longa" CHAR (10)'], 'my': ['`descricao_longa` CHAR (10)']},
                  [('a',), ('b',), ('c',), ('d',)]),
    'folded_names': ({'pg': ['"Nome" CHAR (5)', '"nome" CHAR (5)'], 'my': None},
                     [('a', 'b'), ('c', 'd'), ('e', 'f'), ('g', 'h')]),
    # Text in a Unicode column that the DBF's single-byte code page may lack.
    'text_euro': (TEXT_COLUMN, [('a',), ('b',), ('\u20ac 10',), ('d',)]),
    'text_cp1252': (TEXT_COLUMN, [('a',), ('b',), ('\u0153uvre \u0160 \u201cx\u201d',), ('d',)]),
    'text_accents': (TEXT_COLUMN, [('a',), ('b',), ('a\u00e7\u00e3o \u00c9',), ('d',)]),
    'text_emoji': (TEXT_COLUMN, [('a',), ('b',), ('ok \U0001f600',), ('d',)]),
    'text_latin_extended': (TEXT_COLUMN, [('a',), ('b',), ('\u0101',), ('d',)]),
    'memo_emoji': ({'pg': ['"obs" TEXT'], 'my': ['`obs` TEXT CHARACTER SET utf8mb4']},
                   [('um',), ('dois',), ('ok \U0001f600',), ('quatro',)]),
    'null_recno': ({'pg': ['"nome" CHAR (5)'], 'my': ['`nome` CHAR (5)']},
                   [('a',), ('b',), ('c',), ('d',)]),
    # Record numbers 1 to 20 twice, as a table restored without its unique
    # key may hold them.
    'repeated_recno': ({'pg': ['"nome" CHAR (5)'], 'my': ['`nome` CHAR (5)']},
                       [('r%02d' % i,) for i in range(40)]),
    # The same numbers under unique indexes that do not keep them unique: on
    # the number and another column, and on part of the rows only.
    'repeated_recno_wide_unique': ({'pg': ['"nome" CHAR (5)'], 'my': ['`nome` CHAR (5)']},
                                   [('r%02d' % i,) for i in range(40)]),
    'repeated_recno_partial_unique': ({'pg': ['"nome" CHAR (5)'], 'my': None}, [('r%02d' % i,) for i in range(40)]),
}

# Indexes a case's table gets once made.
FAULT_INDEXES = {
    'repeated_recno_wide_unique': 'CREATE UNIQUE INDEX {t}_wide ON {q} (sr_recno, nome)',
    'repeated_recno_partial_unique': 'CREATE UNIQUE INDEX {t}_part ON {q} (sr_recno) WHERE sr_recno > 20',
}


def fault(kind, conn, case, table='m206_dbf'):
    columns, rows = FAULTS[case]
    cols = columns[kind]
    if cols is None:
        print('none')
        return
    q = '"%s"' if kind == 'pg' else '`%s`'
    cur = conn.cursor()
    cur.execute('DROP TABLE IF EXISTS %s' % (q % table))
    # No constraint on sr_recno: a table made by hand, or restored without it.
    recno = ('"sr_recno" NUMERIC (15,0)' if kind == 'pg' else '`sr_recno` BIGINT (15)')
    deleted = ('"sr_deleted" CHAR (1) NOT NULL default \' \'' if kind == 'pg' else
               '`sr_deleted` CHAR (1) NOT NULL default \' \'')
    cur.execute('CREATE TABLE %s ( %s )' % (q % table, ', '.join(cols + [recno, deleted])))
    if case in FAULT_INDEXES:
        cur.execute(FAULT_INDEXES[case].format(t=table, q=q % table))
    repeated = list(range(1, 21)) * 2
    numbers = {'null_recno': [1, 2, None, 3], 'repeated_recno': repeated, 'repeated_recno_wide_unique': repeated,
               'repeated_recno_partial_unique': repeated}.get(case, [1, 2, 3, 4])
    for row, n in zip(rows, numbers):
        values = list(row)
        if kind == 'my' and case == 'memo_1a':
            values = [v.encode('latin1') for v in values]
        marks = ', '.join(['%s'] * (len(values) + 1))
        cur.execute('INSERT INTO %s VALUES (%s, \' \')' % (table, marks), values + [n])
    print('ok')


def big(kind, conn, rows):
    q = '"%s"' if kind == 'pg' else '`%s`'
    cur = conn.cursor()
    cur.execute('DROP TABLE IF EXISTS %s' % (q % 'm206_dbf'))
    if kind == 'pg':
        cur.execute('DROP SEQUENCE IF EXISTS m206_dbf_SQ')
        cur.execute('CREATE SEQUENCE m206_dbf_SQ START 1')
        cur.execute('CREATE TABLE m206_dbf ( codigo CHAR (13), descricao VARCHAR (120), preco NUMERIC (12,2), '
                    'obs TEXT, sr_recno NUMERIC (15,0) default (nextval(\'m206_dbf_SQ\')) NOT NULL UNIQUE, '
                    'sr_deleted CHAR (1) NOT NULL default \' \' )')
        cur.execute("INSERT INTO m206_dbf (codigo, descricao, preco, obs) SELECT lpad(i::text, 13, '0'), "
                    "repeat('descricao ', 12), i * 0.25, CASE WHEN i %% 10 = 0 THEN repeat('memo ', 60) "
                    "ELSE '' END FROM generate_series(1, %d) i" % rows)
    else:
        cur.execute('CREATE TABLE m206_dbf ( codigo CHAR (13), descricao VARCHAR (120), preco DECIMAL (12,2), '
                    'obs MEDIUMBLOB, sr_recno BIGINT (15) NOT NULL UNIQUE AUTO_INCREMENT, '
                    'sr_deleted CHAR (1) NOT NULL default \' \' ) Engine=InnoDb')
        batch = []
        for i in range(1, rows + 1):
            batch.append(('%013d' % i, 'descricao ' * 12, i * 0.25, b'memo ' * 60 if i % 10 == 0 else b''))
            if len(batch) == 5000 or i == rows:
                cur.executemany('INSERT INTO m206_dbf (codigo, descricao, preco, obs) VALUES (%s, %s, %s, %s)',
                                batch)
                batch = []
    print('ok')


def kill(kind, conn, database):
    cur = conn.cursor()
    if kind == 'pg':
        cur.execute('SELECT pg_terminate_backend(pid) FROM pg_stat_activity '
                    'WHERE datname = %s AND pid <> pg_backend_pid()', (database,))
        print(len(cur.fetchall()))
        return
    cur.execute('SELECT id FROM information_schema.processlist WHERE db = %s AND id <> CONNECTION_ID()',
                (database,))
    ids = [r[0] for r in cur.fetchall()]
    for i in ids:
        try:
            cur.execute('KILL %d' % i)
        except Exception:
            pass
    print(len(ids))


def snapshot(kind, conn):
    import hashlib
    cur = conn.cursor()
    schema = "'public'" if kind == 'pg' else 'DATABASE()'
    cur.execute('SELECT table_name FROM information_schema.tables WHERE table_schema = ' + schema +
                " AND table_type = 'BASE TABLE' ORDER BY 1")
    lines = []
    for (name,) in cur.fetchall():
        cur.execute('SELECT * FROM ' + ('"%s"' if kind == 'pg' else '`%s`') % name)
        rows = sorted(repr(r) for r in cur.fetchall())
        lines.append('%s %d %s' % (name, len(rows), hashlib.md5('\n'.join(rows).encode()).hexdigest()))
    print('\n'.join(lines))


def records(path):
    from dbfread import DBF
    try:
        print(sum(1 for _ in DBF(path, encoding='latin1', char_decode_errors='strict')))
    except Exception as e:
        print('unreadable: %s' % e)


def values(path, encoding='latin1'):
    from dbfread import DBF
    table = DBF(path, encoding=encoding)
    first = table.field_names[0]
    print(','.join(sorted(str(r[first]).strip() for r in table)))


def hold(kind, conn, table, release, seconds):
    cur = conn.cursor()
    if kind == 'pg':
        conn.autocommit = False
        cur.execute('LOCK TABLE "%s" IN ACCESS EXCLUSIVE MODE' % table)
    else:
        cur.execute('LOCK TABLES `%s` WRITE' % table)
    print('locked', flush=True)
    end = time.time() + float(seconds)
    while time.time() < end and not os.path.exists(release):
        time.sleep(0.05)
    if kind == 'pg':
        conn.rollback()
    else:
        cur.execute('UNLOCK TABLES')
    print('released', flush=True)


def main():
    if sys.argv[1] == 'records':
        records(sys.argv[2])
        return
    if sys.argv[1] == 'values':
        values(*sys.argv[2:4])
        return
    cmd, kind = sys.argv[1], sys.argv[2]
    conn = connect(kind, *sys.argv[3:8])
    if cmd == 'setup':
        setup(kind, conn, *[int(a) for a in sys.argv[8:9]])
        print('ok')
    elif cmd == 'fault':
        fault(kind, conn, *sys.argv[8:10])
    elif cmd == 'big':
        big(kind, conn, int(sys.argv[8]))
    elif cmd == 'snapshot':
        snapshot(kind, conn)
    elif cmd == 'kill':
        kill(kind, conn, sys.argv[7])
    elif cmd == 'hold':
        hold(kind, conn, *sys.argv[8:11])
    elif cmd == 'exec':
        cur = conn.cursor()
        for sql in sys.argv[8:]:
            cur.execute(sql)
        print('ok')
    else:
        compare(kind, conn, sys.argv[8], sys.argv[9:])


if __name__ == '__main__':
    main()
