# Makes the PNG test files from PAM pictures with ImageMagick; run in an empty folder.
import subprocess, struct, zlib, sys
def pam(name, w, h, depth, maxval, tupl, vals):
    data = b''
    for v in vals:
        data += struct.pack('>H', v) if maxval > 255 else bytes([v])
    hdr = f"P7\nWIDTH {w}\nHEIGHT {h}\nDEPTH {depth}\nMAXVAL {maxval}\nTUPLTYPE {tupl}\nENDHDR\n".encode()
    open(name, 'wb').write(hdr + data)
def conv(src, out, *opts):
    subprocess.check_call(['/usr/bin/convert', src, '-strip', *opts, out])
def ihdr(path):
    b = open(path,'rb').read()
    w,h,d,c,_,_,i = struct.unpack('>IIBBBBB', b[16:29])
    chunks=[]; p=8
    while p < len(b):
        n=struct.unpack('>I',b[p:p+4])[0]; chunks.append(b[p+4:p+8].decode()); p+=12+n
    return (w,h,d,c,i,len(b),chunks)
def png(name, src, ctype, depth, *extra):
    conv(src, name, '-define', f'png:color-type={ctype}', '-define', f'png:bit-depth={depth}', *extra)
    print(name, ihdr(name))
# grey 4x2
G = lambda rows: [v for r in rows for v in r]
pam('g1.pam',4,2,1,255,'GRAYSCALE',G([[0,255,0,255],[255,255,0,0]])); png('gray1.png','g1.pam',0,1)
pam('g2.pam',4,2,1,255,'GRAYSCALE',G([[0,85,170,255],[255,170,85,0]])); png('gray2.png','g2.pam',0,2)
pam('g4.pam',4,2,1,255,'GRAYSCALE',G([[0x11,0x33,0x77,0xEE],[0xFF,0x00,0x88,0x22]])); png('gray4.png','g4.pam',0,4)
pam('g8.pam',4,2,1,255,'GRAYSCALE',G([[0x12,0x34,0x56,0x78],[0x9A,0xBC,0xDE,0xF1]])); png('gray8.png','g8.pam',0,8)
pam('g16.pam',4,2,1,65535,'GRAYSCALE',G([[0x1234,0x12FF,0xABCD,0xFFFF],[0x0000,0x8080,0x0180,0xFE7F]])); png('gray16.png','g16.pam',0,16)
RGB=[[(255,0,0),(0,255,0),(0,0,255),(255,255,255)],[(0,0,0),(0x80,0x40,0x20),(255,255,0),(0x12,0x34,0x56)]]
pam('rgb8.pam',4,2,3,255,'RGB',[c for r in RGB for p in r for c in p]); png('rgb8.png','rgb8.pam',2,8)
RGB16=[[(0x1234,0x12FF,0xABCD),(0xFFFF,0,0x8080)],[(0x0180,0xFE7F,0x5555),(0,0,0)]]
pam('rgb16.pam',2,2,3,65535,'RGB',[c for r in RGB16 for p in r for c in p]); png('rgb16.png','rgb16.pam',2,16)
A=[[255,128,0,255],[255,64,255,200]]
pam('rgba8.pam',4,2,4,255,'RGB_ALPHA',[c for y,r in enumerate(RGB) for x,p in enumerate(r) for c in (*p,A[y][x])]); png('rgba8.png','rgba8.pam',6,8)
pam('rgba16.pam',2,2,4,65535,'RGB_ALPHA',[c for y,r in enumerate(RGB16) for x,p in enumerate(r) for c in (*p,[[0xFFFF,0x8080],[0x0000,0x12FF]][y][x])]); png('rgba16.png','rgba16.pam',6,16)
pam('ga8.pam',4,2,2,255,'GRAYSCALE_ALPHA',G([[0x12,255,0x34,128,0x56,0,0x78,255],[0x9A,1,0xBC,254,0xDE,255,0xF1,64]])); png('gray_alpha8.png','ga8.pam',4,8)
pam('ga16.pam',2,2,2,65535,'GRAYSCALE_ALPHA',G([[0x1234,0xFFFF,0x12FF,0x8080],[0xABCD,0,0xFFFF,0x0180]])); png('gray_alpha16.png','ga16.pam',4,16)
print('---')
# palettes: colours with alpha
P1=[[(255,0,0,255),(0,0,0,0),(255,0,0,255),(255,0,0,255)],[(0,0,0,0),(0,0,0,0),(255,0,0,255),(0,0,0,0)]]
P2=[[(255,0,0,255),(0,255,0,128),(0,0,0,0),(255,255,255,255)],[(255,255,255,255),(0,0,0,0),(0,255,0,128),(255,0,0,255)]]
P4=[[(255,0,0,255),(0,255,0,128),(0,0,0,0),(255,255,255,255)],[(0,0,0,255),(0x80,0x40,0x20,200),(255,255,0,255),(0x12,0x34,0x56,255)]]
for name,P,d in (('palette1.png',P1,1),('palette2.png',P2,2),('palette4.png',P4,4),('palette8.png',P4,8)):
    pam('p.pam',4,2,4,255,'RGB_ALPHA',[c for r in P for p in r for c in p]); conv('p.pam',name,'-type','PaletteAlpha','-define',f'png:bit-depth={d}'); print(name, ihdr(name))
pam('gt.pam',4,2,2,255,'GRAYSCALE_ALPHA',G([[0x12,255,0x34,0,0x56,255,0x34,0],[0x9A,255,0x34,0,0xBC,255,0xFF,255]])); png('gray_trns.png','gt.pam',0,8)
pam('rt.pam',4,2,4,255,'RGB_ALPHA',[c for r in [[(255,0,0,255),(0,255,0,0),(0,0,255,255),(0,255,0,0)],[(1,2,3,255),(0,255,0,0),(9,9,9,255),(255,255,255,255)]] for p in r for c in p]); png('rgb_trns.png','rt.pam',2,8)

print('===')
# interlaced: 10 x 9, colour (x*25, y*28, 255 - x*25), alpha 255 except where x == y (0) and x + y == 9 (128)
W,H=10,9
vals=[]
for y in range(H):
    for x in range(W):
        a = 0 if x==y else (128 if x+y==9 else 255)
        vals += [x*25, y*28, 255-x*25, a]
pam('il.pam',W,H,4,255,'RGB_ALPHA',vals)
subprocess.check_call(['/usr/bin/convert','il.pam','-interlace','PNG','-define','png:color-type=6','interlaced.png']); print('interlaced.png', ihdr('interlaced.png'))
vals=[ (x+y)%2*255 for y in range(H) for x in range(W)]
pam('il1.pam',W,H,1,255,'GRAYSCALE',vals)
subprocess.check_call(['/usr/bin/convert','il1.pam','-strip','-interlace','PNG','-define','png:color-type=0','-define','png:bit-depth=1','interlaced_gray1.png']); print('interlaced_gray1.png', ihdr('interlaced_gray1.png'))
