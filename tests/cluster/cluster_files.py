"""DBF files for the cluster suite, made and read with python3-dbf and
python3-dbfread, independent of the program.

  cluster_files.py make <folder> <set>       writes the DBF files of a set
  cluster_files.py records <file>            records not marked deleted
  cluster_files.py same <exported> <imported>
      "ok" when every record of the exported file that is not marked deleted
      comes back in the imported file with every value equal, in order;
      otherwise the first difference.
"""
import datetime
import os
import sys

import dbf
from dbfread import DBF

SETS = {
    # Tables of the program's import list, so that the import brings them
    # back: accented text, decimals, logicals, dates and an empty date.
    'import': [
        ('M223.DBF', 'UF C(2); NOME C(30); ALIQUOTA N(6,2)',
         [('SP', 'São Paulo', 18), ('PA', 'Pará', 19.5), ('PI', 'Piauí', 21.25), ('MG', 'Minas Gerais', 0)], []),
        ('M246.DBF', 'CODIGO C(3); DESCRICAO C(30); FRACAO L; CRIADO D',
         [('UN', 'Unidade', False, datetime.date(2024, 2, 29)), ('KG', 'Quilograma', True, None),
          ('CX', 'Caixa com doze', False, datetime.date(1999, 12, 31)), ('XX', 'apagado', False, None)], [3]),
    ],
    # Tables whose catalogue indexes have keys no column list can hold
    # (CL's m2921DD(C374), A8's strzero), which the export keeps in
    # synthetic key columns; CL has a date left empty.
    'keys': [
        ('M216.DBF', 'C036 C(10); C114 C(40); C124 C(20); C374 D; C118 C(10); C406 N(12,2)',
         [('1', 'José', 'Rua A', datetime.date(1970, 5, 17), 'a', -2500.75),
          ('2', 'Ângela', 'Rua B', None, 'b', 0),
          ('3', 'Conceição', 'Rua C', datetime.date(2024, 2, 29), 'c', 9999999.99)], []),
        ('M378.DBF', 'C130 C(2); C230 C(6); C231 N(12,2)',
         [('01', 'PAGAR', 30), ('02', 'RECEB', 12.5), ('03', 'PAGAR', -1)], []),
    ],
    # Another table, with a repeated key the export refuses.
    'users': [
        ('M001.DBF', 'C001 C(4); C002 C(40); C004 C(10)',
         [('0001', 'Ana Conceição', 'caixa'), ('0002', 'Bruno', 'gerente'), ('0001', 'chave repetida', 'x'),
          ('0003', 'apagado', 'x'), ('0004', 'Célia', 'estoque')], [3]),
    ],
}


def make(folder, name):
    for file, specs, rows, deleted in SETS[name]:
        t = dbf.Table(os.path.join(folder, file), specs, dbf_type='db3', codepage='cp1252')
        t.open(dbf.READ_WRITE)
        for r in rows:
            t.append(r)
        for n in deleted:
            dbf.delete(t[n])
        t.close()


def live(path):
    return [dict(r) for r in DBF(path, encoding='cp1252', char_decode_errors='strict')]


def same(exported, imported):
    want = live(exported)
    got = live(imported)
    if len(want) != len(got):
        return '%d records exported, %d imported' % (len(want), len(got))
    for n, (w, g) in enumerate(zip(want, got), 1):
        for key, value in w.items():
            if key not in g:
                return 'record %d: no field %s' % (n, key)
            if g[key] != value:
                return 'record %d: %s is %r, was %r' % (n, key, g[key], value)
    return 'ok'


def main():
    cmd = sys.argv[1]
    if cmd == 'make':
        make(sys.argv[2], sys.argv[3])
    elif cmd == 'records':
        print(len(live(sys.argv[2])))
    elif cmd == 'same':
        print(same(sys.argv[2], sys.argv[3]))
    else:
        sys.exit('unknown command ' + cmd)


if __name__ == '__main__':
    main()
