# Makes the flat pictures that sit at the memory bound of their format: the
# fewest bytes a real encoder spends on a picture of that size. ImageMagick
# for the JPEG files, zlib at its best compression for the PNG file.
import struct, subprocess, zlib
subprocess.check_call(['/usr/bin/convert', '-size', '8192x8', 'xc:gray(128)', '-strip', '-colorspace', 'Gray',
                       '-quality', '90', 'flat_wide.jpg'])
subprocess.check_call(['/usr/bin/convert', '-size', '1024x1024', 'xc:gray(128)', '-strip', '-colorspace', 'Gray',
                       '-interlace', 'JPEG', '-define', 'jpeg:optimize-coding=true', 'flat_progressive.jpg'])
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
# 16384 x 256, one bit of grey per pixel, every pixel black: a filter byte and
# 2048 zero bytes a row.
width, height = 16384, 256
raw = bytes(height * (1 + width // 8))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 1, 0, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
open('flat_deflate.png', 'wb').write(png)

# Bombs, the fuzzing seeds of the bound: a few bytes whose headers claim
# 16384 x 16384 (or, for the JPEG file, 8192 x 16384) pixels.
def bmp_rle8(width, height, bits):
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 1, len(bits), 2835, 2835, 2, 0)
    palette = b'\0\0\0\0\xff\xff\xff\0'
    offset = 14 + len(header) + len(palette)
    return b'BM' + struct.pack('<IHHI', offset + len(bits), 0, 0, offset) + header + palette + bits
open('bomb_rle8.bmp', 'wb').write(bmp_rle8(16384, 16384, b'\0\1'))
def gif(screen, frame):
    out = b'GIF89a' + struct.pack('<HHBBB', screen, screen, 0x80, 0, 0) + b'\0\0\0\xff\xff\xff'
    # Clear (4), colour 0, end (5) in three-bit codes, first bits lowest.
    out += b'\x2c' + struct.pack('<HHHHB', 0, 0, frame, frame, 0) + b'\x02\x02\x44\x01\x00'
    return out + b'\x3b'
open('bomb_frame.gif', 'wb').write(gif(16384, 16384))
open('bomb_screen.gif', 'wb').write(gif(16384, 1))
jpeg = bytearray(open('flat_wide.jpg', 'rb').read())
sof = jpeg.index(b'\xff\xc0')
jpeg[sof + 5:sof + 7] = struct.pack('>H', 16384)
open('bomb_wide.jpg', 'wb').write(bytes(jpeg))
png = bytearray(open('flat_deflate.png', 'rb').read())
png[20:24] = struct.pack('>I', 16384)
png[29:33] = struct.pack('>I', zlib.crc32(bytes(png[12:29])))
open('bomb_flat.png', 'wb').write(bytes(png))
