"""DBF files of other writers for the export run, written byte by byte, and
the check of the table a run made of one, as bytes.

  export_formats.py make FOLDER CASE...   the cases of CASES, in FOLDER
  export_formats.py memos FILE            the memos dbfread reads, one
                                          "field record hex" line each
  export_formats.py compare KIND HOST PORT USER PASSWORD DATABASE FILE TABLE

compare reads FILE with dbfread (its texts and memos as the bytes of the
file) and the table's rows in record order, and compares them field by
field: texts and memos byte for byte (the table's text is taken back to
the file's code page), numbers as decimals. It prints "ok" or the
differences.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import export_db  # noqa: E402

# Memos of one, two and four 512-byte blocks of a dBase IV file, one that
# is empty (a head and no text), and one of accented cp1252 bytes.
DB4_MEMOS = [
    b'First memo\r\n',
    b'linha de duas ' * 40 + b'fim',
    b''.join(b'%04d aspas \' e \\ barra\r\n' % i for i in range(70)),
    b'',
    b'Observa\xe7\xe3o \xc2ngela M\xfcller',
]
DB4_RECORDS = [(b'um', 0), (b'dois', 1), (b'tres', 2), (b'quatro', None), (b'cinco', 3), (b'seis', 4)]


def descriptor(name, ftype, length, decimals=0):
    return name.ljust(11, b'\0') + ftype + b'\0' * 4 + bytes([length, decimals]) + b'\0' * 14


def dbf_bytes(version, fields, records, trailer=b''):
    """A DBF: fields as (name, type, length), records as tuples of the
    fields' bytes (padded here); trailer goes after the 0x0D (Visual
    FoxPro's back-link)."""
    descriptors = b''.join(descriptor(*f) for f in fields)
    header_length = 32 + len(descriptors) + 1 + len(trailer)
    record_length = 1 + sum(f[2] for f in fields)
    head = struct.pack('<B3BIHH', version, 126, 2, 13, len(records), header_length, record_length) + b'\0' * 20
    body = b''
    for rec in records:
        body += b' ' + b''.join(v.ljust(f[2]) if f[1] != b'N' else v.rjust(f[2]) for v, f in zip(rec, fields))
    return head + descriptors + b'\r' + trailer + body + b'\x1a'


def write(folder, name, data):
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def db4_dbt(memos, block=512, table=b'M226'):
    """A dBase IV memo file: its header, then each memo at its block with
    the head FF FF 08 00 and its length, the rest of its last block the
    1F 20 filler dBase IV writes. Answers the bytes and each memo's block."""
    blocks, body, at = [], b'', 1
    for text in memos:
        memo = b'\xff\xff\x08\x00' + struct.pack('<I', 8 + len(text)) + text
        # dbfread reads 8 bytes past the text and cuts at the first 0x1F:
        # every memo keeps that much filler after it.
        need = (len(memo) + 8 + block - 1) // block
        memo += (b'\x1f\x20' * block)[:need * block - len(memo)]
        blocks.append(at)
        body += memo
        at += need
    header = struct.pack('<I', at) + b'\0' * 4 + table.ljust(8, b'\0') + b'\0' * 4 + struct.pack('<H', block)
    header = header.ljust(block, b'\0')
    return header + body, blocks


def make_db4memo(folder):
    dbt, blocks = db4_dbt(DB4_MEMOS)
    records = [(key, b'%10d' % blocks[m] if m is not None else b'') for key, m in DB4_RECORDS]
    write(folder, 'M226.DBF', dbf_bytes(0x8B, [(b'C001', b'C', 10), (b'C002', b'M', 10)], records))
    write(folder, 'M226.DBT', dbt)


def fpt_bytes(memos, block=64):
    """A FoxPro memo file: header with the next free block and the block
    size (big-endian), each memo a type (1: text) and a length, big-endian."""
    blocks, body = [], b''
    at = 512 // block
    for text in memos:
        memo = struct.pack('>II', 1, len(text)) + text
        memo += b'\0' * (-len(memo) % block)
        blocks.append(at)
        body += memo
        at += len(memo) // block
    header = struct.pack('>IHH', at, 0, block).ljust(512, b'\0')
    return header + body, blocks


def make_foxpro(folder, memo_name='M226.FPT'):
    # FoxPro keeps the memo's block number in the field as 10 digits too.
    fpt, blocks = fpt_bytes([b'memo de FoxPro', b'outro memo ' * 20])
    records = [(b'um', b'%10d' % blocks[0]), (b'dois', b'%10d' % blocks[1])]
    write(folder, 'M226.DBF', dbf_bytes(0xF5, [(b'C001', b'C', 10), (b'C002', b'M', 10)], records))
    write(folder, memo_name, fpt)


def make_foxdbt(folder):
    make_foxpro(folder, 'M226.DBT')


def make_vfp(folder):
    # A sound Visual FoxPro table of texts and numbers: its 263-byte
    # back-link after the descriptors is what dBase has not.
    records = [(b'um', b'1'), (b'dois', b'22')]
    write(folder, 'M226.DBF', dbf_bytes(0x30, [(b'C001', b'C', 10), (b'N001', b'N', 5)], records, b'\0' * 263))


def make_nodbt(folder):
    # A dBase III table with memos whose DBT is not there.
    write(folder, 'M247.DBF', dbf_bytes(0x83, [(b'C001', b'C', 10), (b'C002', b'M', 10)], [(b'um', b'         1')]))


CASES = {'db4memo': make_db4memo, 'foxpro': make_foxpro, 'foxdbt': make_foxdbt, 'vfp': make_vfp,
         'nodbt': make_nodbt}


def read_dbf(path):
    from dbfread import DBF
    # latin-1 gives every byte back as the character of its number.
    d = DBF(path, encoding='latin-1', char_decode_errors='strict', ignorecase=False)
    kinds = {f.name.upper(): f.type for f in d.fields}
    return kinds, list(d)


def memos(path):
    kinds, rows = read_dbf(path)
    for n, record in enumerate(rows, 1):
        for field, value in record.items():
            if kinds[field.upper()] == 'M':
                print(field, n, (value or '').encode('latin-1').hex())


def as_bytes(value):
    if value is None:
        return b''
    if isinstance(value, (bytes, bytearray, memoryview)):
        return bytes(value)
    # The bytes cp1252 leaves undefined come back as the control character
    # of their number.
    out = bytearray()
    for ch in value:
        try:
            out += ch.encode('cp1252')
        except UnicodeEncodeError:
            out += bytes([ord(ch)]) if ord(ch) < 256 else b'?'
    return bytes(out)


def compare(kind, conn, path, name):
    import decimal
    kinds, rows = read_dbf(path)
    sql_rows = export_db.table_rows(kind, conn, name)
    out = []
    if len(rows) != len(sql_rows):
        out.append('%d records, %d rows' % (len(rows), len(sql_rows)))
    for n, (record, row) in enumerate(zip(rows, sql_rows), 1):
        for field, value in record.items():
            got = row.get(field.upper(), '<missing>')
            ftype = kinds[field.upper()]
            if ftype == 'N':
                same = decimal.Decimal(str(value or 0)) == decimal.Decimal(str(got or 0))
            elif ftype in ('C', 'M'):
                want = (value or '').encode('latin-1')
                # A C field's trailing blanks are its padding.
                pad = b' ' if ftype == 'C' else b''
                same = want.rstrip(pad) == as_bytes(got).rstrip(pad)
            else:
                same = value == got
            if not same:
                out.append('record %d %s: %r stored as %r' % (n, field, value, got))
    print('\n'.join(out) if out else 'ok')


def main():
    cmd = sys.argv[1]
    if cmd == 'make':
        for case in sys.argv[3:]:
            CASES[case](sys.argv[2])
        print('ok')
    elif cmd == 'memos':
        memos(sys.argv[2])
    elif cmd == 'compare':
        kind = sys.argv[2]
        conn = export_db.connect(kind, *sys.argv[3:8])
        compare(kind, conn, sys.argv[8], sys.argv[9])


if __name__ == '__main__':
    main()
