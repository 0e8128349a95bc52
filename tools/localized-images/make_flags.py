# Language badges for LocalizationImage/<Language>/language_flag.png: a rounded flag-like picture per
# language, drawn with a few stripes and discs:
#   python3 tools/localized-images/make_flags.py
import os, zlib, struct, math
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../Assets/GameMain/Resources/LocalizationImage')
W, H = 72, 52
def hexc(s): return tuple(int(s[i:i+2], 16) for i in (1, 3, 5))
def png(path, px):
    raw = b''.join(b'\0' + bytes(sum((list(p) for p in row), [])) for row in px)
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, 'wb').write(data)
def inside_round(x, y, r=8):
    cx = min(max(x, r), W - r); cy = min(max(y, r), H - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
def flag(fn):
    px = []
    for y in range(H):
        row = []
        for x in range(W):
            if not inside_round(x + 0.5, y + 0.5):
                row.append((0, 0, 0, 0)); continue
            c = fn(x + 0.5, y + 0.5)
            edge = not inside_round(x + 0.5, y + 0.5, 8) or x < 1 or y < 1 or x > W - 2 or y > H - 2
            if edge: c = tuple(int(v * 0.6) for v in c)
            row.append(c + (255,))
        px.append(row)
    return px
def hstripes(*cs):
    cs = [hexc(c) for c in cs]
    return lambda x, y: cs[min(int(y / H * len(cs)), len(cs) - 1)]
def vstripes(*cs):
    cs = [hexc(c) for c in cs]
    return lambda x, y: cs[min(int(x / W * len(cs)), len(cs) - 1)]
def disc(base, color, r, cx=W/2, cy=H/2):
    b, c = hexc(base), hexc(color)
    return lambda x, y: c if (x - cx) ** 2 + (y - cy) ** 2 <= r * r else b
def thai(x, y):
    f = y / H
    return hexc('#A51931') if f < 1/6 or f >= 5/6 else hexc('#F4F5F8') if f < 2/6 or f >= 4/6 else hexc('#2D2A4A')
def korea(x, y):
    dx, dy = x - W/2, y - H/2
    if dx * dx + dy * dy <= 14 * 14: return hexc('#CD2E3A') if dy < 0 else hexc('#0047A0')
    return hexc('#FFFFFF')
def english(x, y):
    if abs(x - W/2) < 5 or abs(y - H/2) < 5: return hexc('#C8102E')
    if abs(x - W/2) < 9 or abs(y - H/2) < 9: return hexc('#FFFFFF')
    return hexc('#012169')
def portugal(x, y):
    base = hexc('#046A38') if x < W * 0.4 else hexc('#DA291C')
    if (x - W * 0.4) ** 2 + (y - H/2) ** 2 <= 10 * 10: return hexc('#FFE900')
    return base
def spain(x, y):
    return hexc('#AA151B') if y < H/4 or y >= 3*H/4 else hexc('#F1BF00')
flags = {
    'English': english, 'French': vstripes('#002395', '#FFFFFF', '#ED2939'), 'German': hstripes('#000000', '#DD0000', '#FFCE00'),
    'Indonesian': hstripes('#CE1126', '#FFFFFF'), 'Japanese': disc('#FFFFFF', '#BC002D', 13), 'Korean': korea,
    'PortuguesePortugal': portugal, 'Russian': hstripes('#FFFFFF', '#0039A6', '#D52B1E'), 'Spanish': spain, 'Thai': thai,
}
for lang, fn in flags.items():
    png(f'{ROOT}/{lang}/language_flag.png', flag(fn))
print('ok')
