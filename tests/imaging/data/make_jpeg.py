# Makes the 32 x 16 and 64 x 32 quadrant JPEG files (ImageMagick) and adds EXIF
# orientation blocks; cmyk_adobe.jpg and cmyk_plain.jpg come from make_cmyk_jpeg.c.
import subprocess, struct
def ppm(name, w, h, f):
    data = bytes(c for y in range(h) for x in range(w) for c in f(x, y))
    open(name, 'wb').write(b'P6\n%d %d\n255\n' % (w, h) + data)
# 32 x 16: red, green / blue, white quadrants of 16 x 8 (whole 8 x 8 blocks)
def quad(w, h):
    return lambda x, y: [(255,0,0),(0,255,0),(0,0,255),(255,255,255)][(2 if y >= h//2 else 0) + (1 if x >= w//2 else 0)]
ppm('q.ppm', 32, 16, quad(32, 16))
subprocess.check_call(['/usr/bin/convert','q.ppm','-strip','-quality','95','-sampling-factor','1x1','base.jpg'])
def exif(orientation, big):
    e = '>' if big else '<'
    tiff = (b'MM' if big else b'II') + struct.pack(e+'HI', 42, 8)
    # two entries: another tag first, so the search must walk the directory
    tiff += struct.pack(e+'H', 2)
    tiff += struct.pack(e+'HHI', 0x010F, 2, 4) + b'Cam\0'
    tiff += struct.pack(e+'HHIH', 0x0112, 3, 1, orientation) + b'\0\0'
    tiff += struct.pack(e+'I', 0)
    body = b'Exif\0\0' + tiff
    return b'\xff\xe1' + struct.pack('>H', len(body) + 2) + body
base = open('base.jpg','rb').read()
for o in range(1, 9):
    open(f'orientation{o}.jpg','wb').write(base[:2] + exif(o, o % 2 == 0) + base[2:])
# 64 x 32 for the reduced decodes
ppm('q64.ppm', 64, 32, quad(64, 32))
subprocess.check_call(['/usr/bin/convert','q64.ppm','-strip','-quality','95','-sampling-factor','1x1','large.jpg'])
subprocess.check_call(['/usr/bin/convert','q.ppm','-strip','-quality','95','-sampling-factor','1x1','-colorspace','CMYK','ycck.jpg'])
