#!/usr/bin/env python3
"""Whether an X screen shows a picture whole, pixel for pixel.

    screen_holds.py SCREEN PICTURE [--frame STORED] [--save FILE]

SCREEN is the frame buffer file of an X virtual frame buffer (Xvfb -fbdir writes the
screen there in the X window dump format, 24 or 32 bits a pixel); PICTURE and STORED
are uncompressed 24- or 32-bit BMP files. Exit 0 when the whole picture appears
somewhere on the screen (and says where) and, with --frame, the picture is the stored
frame scaled: sampled at the centre of each frame pixel's cell it gives the stored
frame's pixels. Otherwise a message, and with --save the screen as a BMP file to look
at."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_bmp import read_bmp, two_files, write_bmp  # noqa: E402


def read_xwd(path):
    """The screen's width, height and rows of B, G, R bytes."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 100:
        raise ValueError(f"{path}: not an X window dump")
    fields = struct.unpack_from(">25I", data, 0)
    header_size, version, pixmap_format, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14:17]
    ncolors = fields[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError(f"{path}: an X window dump of {bits_per_pixel} bits a pixel, format {pixmap_format}")
    if (red_mask, green_mask, blue_mask) != (0xFF0000, 0xFF00, 0xFF):
        raise ValueError(f"{path}: colour masks {red_mask:#x} {green_mask:#x} {blue_mask:#x}")
    start = header_size + 12 * ncolors
    if start + bytes_per_line * height > len(data):
        raise ValueError(f"{path}: truncated")
    step = bits_per_pixel // 8
    rows = []
    for y in range(height):
        row = data[start + y * bytes_per_line:start + y * bytes_per_line + width * step]
        if byte_order == 0:   # least significant byte first: B, G, R
            rows.append(bytes(b for i in range(0, len(row), step) for b in row[i:i + 3]))
        else:
            rows.append(bytes(row[i + step - 1 - c] for i in range(0, len(row), step) for c in range(3)))
    return width, height, rows


def find(screen, picture):
    """The top left corner where the picture appears whole on the screen, or None."""
    sw, sh, srows = screen
    pw, ph, prows = picture
    if pw > sw or ph > sh:
        return None
    for y in range(sh - ph + 1):
        at = srows[y].find(prows[0])
        while at >= 0:
            if at % 3 == 0 and all(srows[y + r][at:at + 3 * pw] == prows[r] for r in range(1, ph)):
                return at // 3, y
            at = srows[y].find(prows[0], at + 1)
    return None


def scaled_from(picture, frame):
    """The first frame pixel (x, y) that the picture, sampled at the centre of that
    pixel's cell, does not show, or None."""
    pw, ph, prows = picture
    fw, fh, frows = frame
    for y in range(fh):
        py = (2 * y + 1) * ph // (2 * fh)
        for x in range(fw):
            px = (2 * x + 1) * pw // (2 * fw)
            if prows[py][3 * px:3 * px + 3] != frows[y][3 * x:3 * x + 3]:
                return x, y
    return None


def main(argv):
    parsed = two_files(argv, ("--save", "--frame"), __doc__)
    if parsed is None:
        return 2
    (screen_path, picture_path), options = parsed
    save, frame_path = options["--save"], options["--frame"]
    try:
        screen = read_xwd(screen_path)
        picture = read_bmp(picture_path)
        frame = read_bmp(frame_path) if frame_path else None
    except (OSError, ValueError) as e:
        print(f"screen: {e}", file=sys.stderr)
        return 1
    if save:
        write_bmp(save, *screen)
    at = find(screen, picture)
    if at is None:
        print(f"screen: the {screen[0]}x{screen[1]} screen does not show {picture_path} "
              f"({picture[0]}x{picture[1]}) whole" + (f"; the screen is in {save}" if save else ""), file=sys.stderr)
        return 1
    if frame:
        wrong = scaled_from(picture, frame)
        if wrong is not None:
            print(f"screen: {picture_path} is not {frame_path} scaled (first at its pixel {wrong[0]},{wrong[1]})",
                  file=sys.stderr)
            return 1
    print(f"screen: {picture_path} ({picture[0]}x{picture[1]}) is shown whole at {at[0]},{at[1]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
