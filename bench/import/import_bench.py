"""Table set-up and the reference figures of bench/import/run.

  import_bench.py setup   KIND HOST PORT USER PASSWORD BASE DB ROWS
  import_bench.py program PROGRAM FOLDER
  import_bench.py compare KIND HOST PORT USER PASSWORD BASE DB ROWS START END FOLDER
"""
import datetime
import os
import sys
import time

PAGE = 600
# 20 columns: 8 text, 6 numbers, 3 dates, 1 logical, 2 memos.
COLUMNS = ([('c%d' % i, 'C', 20, 0) for i in range(8)] + [('n%d' % i, 'N', 12, 2) for i in range(6)] +
           [('d%d' % i, 'D', 8, 0) for i in range(3)] + [('l0', 'L', 1, 0)] + [('m%d' % i, 'M', 10, 0) for i in range(2)])


def connect(kind, host, port, user, password, db):
    if kind == 'pg':
        import psycopg2
        c = psycopg2.connect(host=host, port=int(port), user=user, password=password, dbname=db)
        c.autocommit = True
        return c
    import pymysql
    return pymysql.connect(host=host, port=int(port), user=user, password=password, database=db,
                           charset='latin1', autocommit=True)


def sqltype(kind, t, l, d):
    return {'C': 'CHAR (%d)' % l, 'N': ('NUMERIC' if kind == 'pg' else 'REAL') + ' (%d,%d)' % (l, d), 'D': 'DATE',
            'L': 'BOOLEAN' if kind == 'pg' else 'TINYINT', 'M': 'TEXT' if kind == 'pg' else 'MEDIUMBLOB'}[t]


def quoted(kind, name):
    return ('"%s"' if kind == 'pg' else '`%s`') % name


def drop_database(kind, host, port, user, password, base, db):
    connect(kind, host, port, user, password, base).cursor().execute('DROP DATABASE IF EXISTS ' + quoted(kind, db))


def new_table(kind, host, port, user, password, base, db, cols):
    """A new database db holding m206_dbf of the given column definitions and
    the driver's record-number and deleted-flag columns; answers its cursor."""
    drop_database(kind, host, port, user, password, base, db)
    connect(kind, host, port, user, password, base).cursor().execute('CREATE DATABASE ' + quoted(kind, db))
    cur = connect(kind, host, port, user, password, db).cursor()
    cols = list(cols)
    if kind == 'pg':
        cur.execute('CREATE SEQUENCE m206_dbf_SQ START 1')
        cols += ['"sr_recno" NUMERIC (15,0) default (nextval(\'m206_dbf_SQ\')) NOT NULL UNIQUE',
                 '"sr_deleted" CHAR (1) NOT NULL default \' \'']
    else:
        cols += ['`sr_recno` BIGINT (15) NOT NULL UNIQUE AUTO_INCREMENT', '`sr_deleted` CHAR (1) NOT NULL default \' \'']
    cur.execute('CREATE TABLE %s ( %s )' % (quoted(kind, 'm206_dbf'), ', '.join(cols)))
    return cur


def setup(kind, args):
    host, port, user, password, base, db, rows = args
    cur = new_table(kind, host, port, user, password, base, db,
                    ['%s %s' % (quoted(kind, c[0]), sqltype(kind, *c[1:])) for c in COLUMNS])
    names = ', '.join(c[0] for c in COLUMNS)
    memo = 'memo text ' * 30
    day = datetime.date(2020, 1, 1)
    batch = []
    for i in range(int(rows)):
        batch.append(tuple(['texto %d %d' % (i, k) for k in range(8)] + [i * 0.25 + k for k in range(6)] +
                           [day + datetime.timedelta(days=i % 900), None, day] + [i % 2 == 0] +
                           [memo if i % 3 == 0 else 'curta', '']))
        if len(batch) == 5000:
            cur.executemany('INSERT INTO m206_dbf (%s) VALUES (%s)' % (names, ', '.join(['%s'] * len(COLUMNS))), batch)
            batch = []
    if batch:
        cur.executemany('INSERT INTO m206_dbf (%s) VALUES (%s)' % (names, ', '.join(['%s'] * len(COLUMNS))), batch)
    # Settled before any reader is timed, as a table in use is: the first
    # read of rows just written would pay PostgreSQL's marking of them as
    # committed, and only whoever reads first would pay it.
    cur.execute('VACUUM ANALYZE m206_dbf' if kind == 'pg' else 'ANALYZE TABLE m206_dbf')
    if kind == 'my':
        cur.fetchall()


def pages(cur):
    last = 0
    names = ', '.join(c[0] for c in COLUMNS)
    while True:
        cur.execute('SELECT %s, sr_recno FROM m206_dbf WHERE sr_recno > %%s AND sr_deleted = \' \' '
                    'ORDER BY sr_recno LIMIT %d' % (names, PAGE), (last,))
        rows = cur.fetchall()
        if not rows:
            return
        last = rows[-1][-1]
        yield rows


def program(path, args):
    """Runs the program in FOLDER with "S" answered and prints the start and
    the end of the copy of m206 as two clock readings: the end is the moment
    the run names the next entry of the list. The rest of the run is the
    tone and wait of each of the 22 entries the database lacks, which is not
    import work; so is the tone of the question answered "S" at the start,
    the time from its line to the next one, which the start is moved by."""
    import subprocess
    folder, = args
    start = time.time()
    proc = subprocess.Popen([path], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    proc.stdin.write(b'S' + b' ' * 22)
    proc.stdin.close()
    end = None
    asked = None  # when the question's line came, until the next one
    with open(os.path.join(folder, 'screen.txt'), 'wb') as screen:
        for line in proc.stdout:
            now = time.time()
            if asked is not None and line.strip():
                start += now - asked
                asked = None
            if b'(S/N)' in line and end is None:
                asked = now
            if end is None and b'Importando Arquivo..: m246.dbf' in line:
                end = now
            screen.write(line)
    proc.wait()
    print('%.6f %.6f' % (start, end if end is not None else time.time()))


def compare(kind, args):
    host, port, user, password, base, db, rows, start, end, folder = args
    rows = int(rows)
    conn = connect(kind, host, port, user, password, db)
    program = float(end) - float(start)

    t = time.time()
    n = sum(len(p) for p in pages(conn.cursor()))
    keyset = time.time() - t

    import dbf
    layout = '; '.join('%s %s' % (c[0], {'C': 'C(20)', 'N': 'N(12,2)', 'D': 'D', 'L': 'L', 'M': 'M'}[c[1]])
                     for c in COLUMNS)
    path = os.path.join(folder, 'plain.dbf')
    t = time.time()
    table = dbf.Table(path, layout, codepage='cp1252')
    table.open(dbf.READ_WRITE)
    for page in pages(conn.cursor()):
        for r in page:
            values = list(r[:-1])
            values = [v.decode('latin1') if isinstance(v, (bytes, bytearray)) else v for v in values]
            values = [float(v) if c[1] == 'N' else (bool(v) if c[1] == 'L' else v) for v, c in zip(values, COLUMNS)]
            table.append(tuple(values))
    table.close()
    plain = time.time() - t

    # GDAL's ogr2ogr, where it is installed: the table to a DBF of its own.
    ogr = None
    import shutil
    import subprocess
    if shutil.which('ogr2ogr'):
        source = ('PG:host=%s port=%s user=%s password=%s dbname=%s' % (host, port, user, password, db)
                  if kind == 'pg' else 'MYSQL:%s,host=%s,port=%s,user=%s,password=%s' % (db, host, port, user, password))
        out = os.path.join(folder, 'ogr')
        t = time.time()
        done = subprocess.run(['ogr2ogr', '-f', 'ESRI Shapefile', out, source, 'm206_dbf'], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0
        ogr = time.time() - t if done else None

    written = len(dbf.Table(os.path.join(folder, 'ecf', 'm206.dbf')).open()) if os.path.exists(
        os.path.join(folder, 'ecf', 'm206.dbf')) else 0
    print('%s: %d rows; sqlvorel %.1f s (%.0f rows/s, %d written); keyset read alone %.1f s (%.0f rows/s); '
          'plain Python import %.1f s (%.0f rows/s); sqlvorel / keyset %.2f, sqlvorel / plain %.2f' %
          (kind, rows, program, rows / program, written, keyset, n / keyset, plain, n / plain,
           program / keyset, program / plain))
    # The same as speeds: above 1, sqlvorel is the faster.
    print('  speed of sqlvorel: %.2f of the keyset read alone, %.2fx the plain Python import%s' %
          (keyset / program, plain / program,
           ', %.2fx ogr2ogr (%.1f s)' % (ogr / program, ogr) if ogr else ', ogr2ogr not installed or failed'))


if __name__ == '__main__':
    {'setup': setup, 'program': program, 'compare': compare}[sys.argv[1]](sys.argv[2], sys.argv[3:])
