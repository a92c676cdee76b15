"""The import run on a terminal against the same run with plain output
(bench/import/terminal).

  terminal_bench.py setup KIND HOST PORT USER PASSWORD BASE DB ROWS
  terminal_bench.py time  PROGRAM FOLDER RUNS
  terminal_bench.py drop  KIND HOST PORT USER PASSWORD BASE DB

The table is m206_dbf of short rows (a code, a name and an amount), so the
time of the copy is mostly the time of the rows and of the screen. Each run
answers "S" and a key for every absent entry of the list; the clock stops
when ecf/m206.dbf appears (the copy is renamed into place once it holds every
row), and the program is ended there: what follows is the tone and wait of
the 22 absent entries, which is not import work.
"""
import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from import_bench import drop_database, new_table  # noqa: E402


def setup(kind, args):
    host, port, user, password, base, db, rows = args
    cur = new_table(kind, host, port, user, password, base, db,
                    ['codigo CHAR (10)', 'nome CHAR (30)', 'valor ' + ('NUMERIC' if kind == 'pg' else 'REAL') + ' (12,2)'])
    batch = []
    for i in range(int(rows)):
        batch.append(('K%d' % i, 'nome %d' % i, i * 0.25))
        if len(batch) == 5000 or i == int(rows) - 1:
            cur.executemany('INSERT INTO m206_dbf (codigo, nome, valor) VALUES (%s, %s, %s)', batch)
            batch = []


def drop(kind, args):
    drop_database(kind, *args)


def copied(folder):
    return os.path.exists(os.path.join(folder, 'ecf', 'm206.dbf'))


def plain_run(program, folder):
    """Standard output a pipe: the program's plain back end."""
    start = time.time()
    proc = subprocess.Popen([program], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    proc.stdin.write(b'S' + b' ' * 22)
    proc.stdin.close()
    out = proc.stdout.fileno()
    while not copied(folder) and proc.poll() is None:
        ready, _, _ = select.select([out], [], [], 0.005)
        if ready:
            os.read(out, 65536)
    end = time.time()
    proc.send_signal(signal.SIGTERM)
    proc.stdout.read()
    proc.wait()
    return end - start


def terminal_run(program, folder):
    """A pseudo-terminal of 25 rows by 80 columns whose output is read as
    fast as the program writes it (a terminal that keeps up)."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80, 0, 0))
    env = dict(os.environ, TERM='xterm')
    start = time.time()
    proc = subprocess.Popen([program], cwd=folder, stdin=slave, stdout=slave, stderr=slave, env=env,
                            start_new_session=True)
    os.close(slave)
    os.write(master, b'S' + b' ' * 22)
    written = 0
    while not copied(folder) and proc.poll() is None:
        ready, _, _ = select.select([master], [], [], 0.005)
        if ready:
            try:
                written += len(os.read(master, 65536))
            except OSError:
                break
    end = time.time()
    proc.send_signal(signal.SIGTERM)
    # Whatever the program still writes while it ends is read, so that it
    # never blocks on a full terminal.
    while proc.poll() is None:
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                os.read(master, 65536)
            except OSError:
                break
    proc.wait()
    os.close(master)
    return end - start, written


def clean(folder):
    ecf = os.path.join(folder, 'ecf')
    if os.path.isdir(ecf):
        for name in os.listdir(ecf):
            os.remove(os.path.join(ecf, name))


def timed(args):
    program, folder, runs = args
    plain, terminal, output = [], [], []
    for _ in range(int(runs)):
        clean(folder)
        plain.append(plain_run(program, folder))
        clean(folder)
        t, written = terminal_run(program, folder)
        terminal.append(t)
        output.append(written)
    p, t = statistics.median(plain), statistics.median(terminal)
    print('plain output %.2f s, terminal %.2f s (%.0f bytes written to it), median of %s; terminal / plain %.2f' %
          (p, t, statistics.median(output), runs, t / p))


if __name__ == '__main__':
    if sys.argv[1] == 'time':
        timed(sys.argv[2:])
    else:
        {'setup': setup, 'drop': drop}[sys.argv[1]](sys.argv[2], sys.argv[3:])
