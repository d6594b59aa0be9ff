#!/usr/bin/env python3
"""Compares a screenshot with its stored picture, pixel by pixel.

    compare_bmp.py TAKEN STORED [--tolerance N] [--diff FILE]

Both are uncompressed 24- or 32-bit BMP files. Exit 0 when they have the same size and
no channel of any pixel differs by more than the tolerance (default 0); otherwise a
message that names both files, and with --diff a picture of the differing pixels (red
where they differ, the taken picture darkened elsewhere)."""
import struct
import sys


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 54 or data[:2] != b"BM":
        raise ValueError(f"{path}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits not in (24, 32) or compression not in (0, 3) or width <= 0 or height == 0:
        raise ValueError(f"{path}: not an uncompressed 24- or 32-bit BMP ({bits} bits, compression {compression})")
    bottom_up = height > 0
    height = abs(height)
    step = bits // 8
    stride = (width * step + 3) & ~3
    if offset + stride * height > len(data):
        raise ValueError(f"{path}: truncated")
    rows = []
    for y in range(height):
        src = height - 1 - y if bottom_up else y
        start = offset + src * stride
        row = data[start:start + width * step]
        rows.append(bytes(b for i in range(0, len(row), step) for b in row[i:i + 3]))   # B, G, R
    return width, height, rows


def write_bmp(path, width, height, rows):
    stride = (width * 3 + 3) & ~3
    pad = b"\0" * (stride - width * 3)
    body = b"".join(rows[y] + pad for y in range(height - 1, -1, -1))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def two_files(argv, options, usage):
    """The two file arguments of a command line and the values of its options (None
    where not given); None, with the usage said, when there are not two files."""
    args = list(argv[1:])
    values = {}
    for name in options:
        values[name] = None
        if name in args:
            i = args.index(name)
            values[name] = args[i + 1] if i + 1 < len(args) else None
            del args[i:i + 2]
    if len(args) != 2:
        print(usage, file=sys.stderr)
        return None
    return args, values


def main(argv):
    parsed = two_files(argv, ("--tolerance", "--diff"), __doc__)
    if parsed is None:
        return 2
    (taken_path, stored_path), options = parsed
    tolerance = int(options["--tolerance"] or 0)
    diff_path = options["--diff"]
    try:
        tw, th, taken = read_bmp(taken_path)
        sw, sh, stored = read_bmp(stored_path)
    except (OSError, ValueError) as e:
        print(f"compare: {e}", file=sys.stderr)
        return 1
    if (tw, th) != (sw, sh):
        print(f"compare: {taken_path} is {tw}x{th}, the stored {stored_path} is {sw}x{sh}", file=sys.stderr)
        return 1
    count, largest, first = 0, 0, None
    marked = []
    for y in range(th):
        a, b = taken[y], stored[y]
        if a == b and diff_path is None:
            continue
        out = bytearray()
        for x in range(tw):
            d = max(abs(a[3 * x + c] - b[3 * x + c]) for c in range(3))
            if d > tolerance:
                count += 1
                largest = max(largest, d)
                if first is None:
                    first = (x, y)
                out += b"\0\0\xff"
            else:
                out += bytes(v // 3 for v in a[3 * x:3 * x + 3])
        marked.append(bytes(out))
    if count == 0:
        return 0
    print(f"compare: {taken_path} differs from {stored_path} in {count} pixels "
          f"(largest channel difference {largest}, first at {first[0]},{first[1]}; tolerance {tolerance})",
          file=sys.stderr)
    if diff_path:
        write_bmp(diff_path, tw, th, marked)
        print(f"compare: the differing pixels are marked in {diff_path}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
