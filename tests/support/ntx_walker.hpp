#pragma once
// The independent reader of NTX files: a python script written from the
// documented layout alone, run with /usr/bin/python3 and the file's path.

namespace vorel::test {

// Walks an NTX file in key order from the documented layout alone and
// prints one "key|recno" line per entry, after the header facts.
inline constexpr const char* kNtxWalker = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
sig, ver, root, free, item, ksize, kdec, maxk, half = struct.unpack_from('<HHIIHHHHH', data, 0)
expr = data[22:278].split(b'\0')[0].decode()
print('header', sig, item, ksize, kdec, maxk, half, expr, data[280])
def walk(off, depth=0):
    assert off % 1024 == 0 and depth < 40
    n = struct.unpack_from('<H', data, off)[0]
    for i in range(n + 1):
        slot = struct.unpack_from('<H', data, off + 2 + 2 * i)[0]
        child, rec = struct.unpack_from('<II', data, off + slot)
        if child:
            walk(child, depth + 1)
        if i < n:
            print(data[off + slot + 8: off + slot + 8 + ksize].decode('latin-1') + '|' + str(rec))
walk(root)
)";

}  // namespace vorel::test
