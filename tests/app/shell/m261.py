"""The table M261.DBF of the rewrite test, made with python3-dbf
and read back with dbfread.

  m261.py make FOLDER [OMIT]   M261.DBF with the 73 rewritten fields (OMIT
                               left out), two records
  m261.py values FILE          every record's values, one line each
  m261.py raw FILE FIELD       the stored bytes of FIELD in record 1

Record 1's C034EFETIV is stored left-aligned ("1.5" then blanks), as some
writers leave a number: it reads as 1.5, and a rewrite of the field stores
it the engine's way, right-aligned with its four decimals.
"""
import datetime
import os
import struct
import sys

import dbf
import dbfread

FIELDS = [
    'C012', 'C033', 'C001', 'C262', 'C263', 'C034', 'C035', 'C458', 'C037', 'C163', 'C495', 'C610', 'C108',
    'C802', 'C487', 'C488', 'C489', 'C031', 'C137', 'C341', 'C665', 'C669', 'C681', 'C490', 'C491', 'C427',
    'C492', 'C493', 'C288', 'C497', 'C212', 'C213', 'C214', 'C215', 'C216', 'C260', 'C261', 'C291', 'C292',
    'C293', 'C294', 'C295', 'C296', 'C494', 'C297', 'C456', 'C699', 'C304', 'C305', 'C306', 'C307', 'C308',
    'C309', 'C310', 'C311', 'C312', 'C313', 'C314', 'C315', 'C499G', 'C014', 'C316', 'C317', 'DESCOITEM',
    'FRETEITEM', 'ENFINITEM', 'OUDESITEM', 'OUTROITEM', 'SEGURITEM', 'BASE_IPI', 'ALIQU_IPI', 'ALIQU_ST',
    'C034EFETIV',
]
assert len(FIELDS) == 73

# A few kinds of field, taken in turn; the last field is a number with
# decimals (see above).
KINDS = [('C(12)', ['Jo\u00e3o; \u00e7\u00e1', '']), ('N(12,2)', [-1234.56, 0]),
         ('D', [datetime.date(2024, 2, 29), None]), ('L', [True, False]), ('N(5,0)', [42, -7])]


def kind(i):
    return ('N(12,4)', [1.5, 2.25]) if i == len(FIELDS) - 1 else KINDS[i % len(KINDS)]


def make(folder, omit):
    fields = [(i, name) for i, name in enumerate(FIELDS) if name != omit]
    specs = '; '.join('%s %s' % (name, kind(i)[0]) for i, name in fields)
    path = os.path.join(folder, 'M261.DBF')
    t = dbf.Table(path, specs, dbf_type='db3', codepage='cp1252')
    t.open(dbf.READ_WRITE)
    for r in range(2):
        t.append(tuple(kind(i)[1][r] for i, _ in fields))
    t.close()
    if omit != 'C034EFETIV':
        patch(path, 'C034EFETIV', b'1.5'.ljust(12))


def layout(path):
    with open(path, 'rb') as f:
        data = f.read()
    header_len, record_len = struct.unpack('<HH', data[8:12])
    offsets, at, pos = {}, 1, 32
    while data[pos] != 0x0D:
        name = data[pos:pos + 11].split(b'\0')[0].decode()
        offsets[name] = (at, data[pos + 16])
        at += data[pos + 16]
        pos += 32
    return data, header_len, offsets


def patch(path, field, raw):
    data, header_len, offsets = layout(path)
    at, length = offsets[field]
    assert len(raw) == length
    start = header_len + at
    with open(path, 'r+b') as f:
        f.seek(start)
        f.write(raw)


def main():
    cmd = sys.argv[1]
    if cmd == 'make':
        make(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None)
        print('ok')
    elif cmd == 'values':
        for record in dbfread.DBF(sys.argv[2], encoding='cp1252', char_decode_errors='strict'):
            print(repr(list(record.items())))
    elif cmd == 'raw':
        data, header_len, offsets = layout(sys.argv[2])
        at, length = offsets[sys.argv[3]]
        print(data[header_len + at:header_len + at + length].decode('latin-1'))


main()
