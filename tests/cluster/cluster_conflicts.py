"""Conflicts for the retry cases of the cluster suite, made with python3-dbf
and PyMySQL, independent of the program.

  cluster_conflicts.py big <folder> <records>
      M001.DBF with <records> unique keys "%08d"
  cluster_conflicts.py hammer <host> <port> <user> <password> <database> <table> <records>
      on that node, writes and takes back again each key just ahead of what
      the export has committed, once, in a transaction of its own, until
      every record is there: an export on another node whose transaction holds one
      of those keys at that moment loses the cluster's certification. Prints
      how many of these transactions went through.
"""
import os
import sys
import time

import dbf


def big(folder, records):
    t = dbf.Table(os.path.join(folder, 'M001.DBF'), 'C001 C(8); C002 C(40); C004 C(10)', dbf_type='db3',
                  codepage='cp1252')
    t.open(dbf.READ_WRITE)
    for i in range(1, records + 1):
        t.append(('%08d' % i, 'nome %d' % i, 'x'))
    t.close()


def hammer(host, port, user, password, database, table, records):
    import pymysql
    c = pymysql.connect(host=host, port=int(port), user=user, password=password, database=database,
                        autocommit=True)
    cur = c.cursor()
    through = 0
    # Each key once: a key written again and again would beat every try.
    hammered = set()
    end = time.time() + 300
    done = 0
    while time.time() < end and done < records:
        try:
            cur.execute('SELECT COUNT(*) FROM ' + table)
            done = cur.fetchone()[0]
        except pymysql.err.MySQLError:
            time.sleep(0.05)  # the table is not there yet
            continue
        if done == 0:
            time.sleep(0.01)
            continue
        for n in range(done + 1, min(done + 4, records) + 1):
            if n in hammered:
                continue
            hammered.add(n)
            key = '%08d' % n
            try:
                cur.execute('BEGIN')
                cur.execute('INSERT INTO ' + table + ' (c001, c002, c004, sr_deleted) VALUES (%s, %s, %s, %s)',
                            (key, 'outro no', 'x', ' '))
                cur.execute('DELETE FROM ' + table + ' WHERE c001 = %s', (key,))
                cur.execute('COMMIT')
                through += 1
            except pymysql.err.MySQLError:
                # The export's record was there first, or won the certification.
                cur.execute('ROLLBACK')
    print(through)


def main():
    if sys.argv[1] == 'big':
        big(sys.argv[2], int(sys.argv[3]))
    elif sys.argv[1] == 'hammer':
        hammer(*sys.argv[2:8], int(sys.argv[8]))


if __name__ == '__main__':
    main()
