#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Converts a 24/32-bit TrueColor XWD screen dump (xwd -root) to PNG.
   xwd2png.py IN.xwd OUT.png"""
import struct
import sys
import zlib


def main(src, dst):
    data = open(src, 'rb').read()
    header = struct.unpack('>25I', data[:100])
    header_size, _, fmt, depth, width, height = header[:6]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    red_mask, green_mask, blue_mask = header[14], header[15], header[16]
    ncolors = header[19]
    if fmt != 2 or bits_per_pixel not in (24, 32):
        sys.exit('only ZPixmap dumps of 24 or 32 bits per pixel are read')
    pixels = data[header_size + ncolors * 12:]
    step = bits_per_pixel // 8
    order = '<' if byte_order == 0 else '>'
    shift = lambda mask: (mask & -mask).bit_length() - 1
    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        line = pixels[y * bytes_per_line:y * bytes_per_line + width * step]
        out = bytearray(b'\0')
        for x in range(width):
            if step == 4:
                (p,) = struct.unpack(order + 'I', line[x * 4:x * 4 + 4])
            else:
                b = line[x * 3:x * 3 + 3]
                p = int.from_bytes(b, 'little' if byte_order == 0 else 'big')
            out += bytes(((p & red_mask) >> rs, (p & green_mask) >> gs, (p & blue_mask) >> bs))
        rows.append(bytes(out))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b'')
    open(dst, 'wb').write(png)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
