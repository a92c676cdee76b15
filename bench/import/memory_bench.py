"""Peak resident memory of the import run on a table of wide rows
(bench/import/memory).

  memory_bench.py setup KIND HOST PORT USER PASSWORD BASE DB ROWS MEMO_BYTES
  memory_bench.py peak  PROGRAM FOLDER ROWS MEMO_BYTES
  memory_bench.py drop  KIND HOST PORT USER PASSWORD BASE DB

The table m206_dbf holds ROWS rows with a memo of MEMO_BYTES each. The run
answers "S" and a key for every absent entry of the list; once ecf/m206.dbf
appears (the copy is renamed into place when it holds every row) the peak
resident size of the process (VmHWM) is read and the program is ended.
"""
import os
import select
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from import_bench import drop_database, new_table  # noqa: E402

BOUND = 64 * 1024 * 1024


def memo(i, size):
    line = ('linha %d da observacao do registro, ' % i).encode()
    return (line * (size // len(line) + 1))[:size].decode()


def setup(kind, args):
    host, port, user, password, base, db, rows, size = args
    cur = new_table(kind, host, port, user, password, base, db,
                    ['codigo CHAR (10)', 'obs ' + ('TEXT' if kind == 'pg' else 'MEDIUMBLOB')])
    for i in range(int(rows)):
        cur.execute('INSERT INTO m206_dbf (codigo, obs) VALUES (%s, %s)', ('K%d' % i, memo(i, int(size))))


def drop(kind, args):
    drop_database(kind, *args)


def peak_of(pid):
    with open('/proc/%d/status' % pid) as f:
        for line in f:
            if line.startswith('VmHWM:'):
                return int(line.split()[1]) * 1024
    return 0


def peak(args):
    program, folder, rows, size = args
    start = time.time()
    proc = subprocess.Popen([program], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    proc.stdin.write(b'S' + b' ' * 22)
    proc.stdin.close()
    out = proc.stdout.fileno()
    top = 0
    target = os.path.join(folder, 'ecf', 'm206.dbf')
    while not os.path.exists(target) and proc.poll() is None:
        top = max(top, peak_of(proc.pid))
        ready, _, _ = select.select([out], [], [], 0.01)
        if ready:
            os.read(out, 65536)
    seconds = time.time() - start
    if proc.poll() is None:
        top = max(top, peak_of(proc.pid))
        proc.send_signal(signal.SIGTERM)
    proc.stdout.read()
    proc.wait()
    size = int(size)
    written = os.path.getsize(os.path.join(folder, 'ecf', 'm206.dbt')) if os.path.exists(target) else 0
    print('%s rows with %.1f MB memos: peak resident %.1f MB (bound 64 MB + one row = %.1f MB: %s); '
          'copy %.1f s, memo file %.0f MB' %
          (rows, size / 2**20, top / 2**20, (BOUND + size) / 2**20, 'within' if top <= BOUND + size else 'OVER',
           seconds, written / 2**20))


if __name__ == '__main__':
    if sys.argv[1] == 'peak':
        peak(sys.argv[2:])
    else:
        {'setup': setup, 'drop': drop}[sys.argv[1]](sys.argv[2], sys.argv[3:])
