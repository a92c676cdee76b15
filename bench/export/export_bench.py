"""The fixture and the reference figures of bench/export/run.

  export_bench.py make     FOLDER RECORDS
  export_bench.py database KIND HOST PORT USER PASSWORD BASE DB
  export_bench.py drop     KIND HOST PORT USER PASSWORD BASE DB
  export_bench.py settings my HOST PORT USER PASSWORD DB durable|fast
  export_bench.py show     KIND HOST PORT USER PASSWORD DB
  export_bench.py empty    KIND HOST PORT USER PASSWORD DB
  export_bench.py count    KIND HOST PORT USER PASSWORD DB
  export_bench.py scripts  KIND FOLDER OUT

make writes M001.DBF (+ DBT): RECORDS records of 20 fields (8 texts, 6
numbers, 3 dates, a logical, 2 memos), C001 unique, every hundredth record
deleted. scripts writes, from the live records, OUT.sql (BEGIN; INSERT;
COMMIT for each record, into the program's table m001_dbf) and OUT.tsv with
OUT.load.sql (one COPY / LOAD DATA LOCAL INFILE of them all).
"""
import datetime
import os
import sys

FIELDS = ('C001 C(10); C002 C(40); C004 C(20); C005 C(20); C006 C(20); C007 C(20); C008 C(20); C009 C(20); '
          'N001 N(12,2); N002 N(12,2); N003 N(10,0); N004 N(10,3); N005 N(12,2); N006 N(8,0); '
          'D001 D; D002 D; D003 D; L001 L; M001 M; M002 M')
NAMES = [f.split()[0] for f in FIELDS.split('; ')]


def record(i):
    memo = ('observacao do registro %d; ' % i) * (1 + i % 7) if i % 3 else ''
    return ('%010d' % i, 'nome do usuario %d' % i, 'grupo %d' % (i % 50), 'a', 'b', 'c', 'd', 'e',
            i * 0.25, -i * 0.5, i, i / 1000.0, 0, i % 1000,
            datetime.date(2000 + i % 20, 1 + i % 12, 1 + i % 28), None, datetime.date(2019, 2, 13),
            i % 2 == 0, memo, 'curta' if i % 5 == 0 else '')


def make(folder, records):
    import dbf
    t = dbf.Table(os.path.join(folder, 'M001.DBF'), FIELDS, dbf_type='db3', codepage='cp1252')
    t.open(dbf.READ_WRITE)
    for i in range(1, records + 1):
        t.append(record(i))
    for i in range(99, records, 100):
        dbf.delete(t[i])
    t.close()


def connect(kind, host, port, user, password, db):
    if kind == 'pg':
        import psycopg2
        c = psycopg2.connect(host=host, port=int(port), user=user, password=password, dbname=db)
        c.autocommit = True
        return c
    import pymysql
    return pymysql.connect(host=host, port=int(port), user=user, password=password, database=db, autocommit=True)


def q(kind, name):
    return '"%s"' % name if kind == 'pg' else '`%s`' % name


def live(folder):
    from dbfread import DBF
    return list(DBF(os.path.join(folder, 'M001.DBF'), encoding='cp1252'))


def literal(kind, v):
    if v is None:
        return 'NULL'
    if isinstance(v, bool):
        return ('true' if v else 'false') if kind == 'pg' else ('1' if v else '0')
    if isinstance(v, (int, float)):
        return repr(v)
    if isinstance(v, datetime.date):
        return "'%s'" % v.isoformat()
    s = str(v).replace('\\', '\\\\' if kind == 'my' else '\\').replace("'", "''")
    return "'%s'" % s


def tsv(kind, v):
    if v is None:
        return '\\N'
    if isinstance(v, bool):
        return ('t' if v else 'f') if kind == 'pg' else ('1' if v else '0')
    if isinstance(v, datetime.date):
        return v.isoformat()
    s = str(v)
    return s.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n').replace('\r', '\\r')


def scripts(kind, folder, out):
    rows = live(folder)
    # The deleted flag as the program writes it: MariaDB's column has no default.
    cols = ', '.join(q(kind, n.lower()) for n in NAMES + ['sr_deleted'])
    table = q(kind, 'm001_dbf')
    with open(out + '.sql', 'w', encoding='latin1') as f:
        for r in rows:
            f.write('BEGIN;\nINSERT INTO %s (%s) VALUES (%s);\nCOMMIT;\n' %
                    (table, cols, ', '.join([literal(kind, r[n]) for n in NAMES] + ["' '"])))
    with open(out + '.tsv', 'w', encoding='latin1', newline='') as f:
        for r in rows:
            f.write('\t'.join([tsv(kind, r[n]) for n in NAMES] + [' ']) + '\n')
    with open(out + '.load.sql', 'w') as f:
        if kind == 'pg':
            f.write("\\copy %s (%s) FROM '%s.tsv'\n" % (table, cols, out))
        else:
            f.write("LOAD DATA LOCAL INFILE '%s.tsv' INTO TABLE %s CHARACTER SET latin1 (%s);\n" % (out, table, cols))
    print(len(rows))


def main():
    cmd = sys.argv[1]
    if cmd == 'make':
        make(sys.argv[2], int(sys.argv[3]))
        return
    if cmd == 'scripts':
        scripts(sys.argv[2], sys.argv[3], sys.argv[4])
        return
    kind = sys.argv[2]
    if cmd == 'database':
        host, port, user, password, base, db = sys.argv[3:9]
        c = connect(kind, host, port, user, password, base).cursor()
        c.execute('DROP DATABASE IF EXISTS ' + q(kind, db))
        c.execute('CREATE DATABASE ' + q(kind, db))
        return
    if cmd == 'drop':
        host, port, user, password, base, db = sys.argv[3:9]
        c = connect(kind, host, port, user, password, base).cursor()
        # A run that failed half-way may have left a session on it.
        c.execute('DROP DATABASE IF EXISTS ' + q(kind, db) + (' WITH (FORCE)' if kind == 'pg' else ''))
        return
    host, port, user, password, db = sys.argv[3:8]
    if cmd == 'settings':
        # MariaDB takes its durability at run time; PostgreSQL's fsync only
        # from the configuration its server starts with (bench/export/run).
        on = sys.argv[8] == 'durable'
        c = connect(kind, host, port, user, password, db).cursor()
        c.execute('SET GLOBAL innodb_flush_log_at_trx_commit = %d' % (1 if on else 0))
        c.execute('SET GLOBAL sync_binlog = %d' % (1 if on else 0))
        return
    c = connect(kind, host, port, user, password, db).cursor()
    if cmd == 'show':
        if kind == 'pg':
            out = []
            for name in ('fsync', 'synchronous_commit', 'full_page_writes'):
                c.execute('SHOW ' + name)
                out.append('%s=%s' % (name, c.fetchone()[0]))
        else:
            c.execute("SHOW GLOBAL VARIABLES WHERE Variable_name IN ('innodb_flush_log_at_trx_commit', 'sync_binlog')")
            out = ['%s=%s' % r for r in c.fetchall()]
        print(' '.join(out))
    elif cmd == 'empty':
        c.execute('DELETE FROM ' + q(kind, 'm001_dbf'))
    elif cmd == 'count':
        c.execute('SELECT COUNT(*) FROM ' + q(kind, 'm001_dbf'))
        print(c.fetchone()[0])


if __name__ == '__main__':
    main()
