"""Drawing helpers shared by the picture modules: a supersampled canvas, PNG and GIF writers."""
import math
import os
import struct
import zlib

# Pictures are written under resources/Image/.
HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SS = 4  # supersampling per axis for smooth edges

ORANGE = (254, 104, 28)
ORANGE_DARK = (214, 80, 12)
GREY = (120, 120, 128)
DARK = (51, 51, 51)
WHITE = (255, 255, 255)
PINK = (251, 223, 255)
PURPLE = (122, 82, 200)


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, rgb, a):
        if a <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        p = self.px[y * self.w + x]
        sa = a
        da = p[3] / 255.0
        oa = sa + da * (1 - sa)
        if oa <= 0:
            return
        for i in range(3):
            p[i] = (rgb[i] * sa + p[i] * da * (1 - sa)) / oa
        p[3] = oa * 255.0

    def shape(self, inside, rgb, alpha=1.0, box=None):
        """Fills every pixel by the share of its sub-samples for which inside(x, y) holds."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)) + 1)):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)) + 1)):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                if hits:
                    self.blend(x, y, rgb, alpha * hits / (SS * SS))

    def rounded_rect(self, x, y, w, h, r, rgb, alpha=1.0):
        def inside(px, py):
            if not (x <= px <= x + w and y <= py <= y + h):
                return False
            cx = min(max(px, x + r), x + w - r)
            cy = min(max(py, y + r), y + h - r)
            return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
        self.shape(inside, rgb, alpha, (x, y, x + w, y + h))

    def circle(self, cx, cy, r, rgb, alpha=1.0):
        self.shape(lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= r * r, rgb, alpha,
                   (cx - r, cy - r, cx + r, cy + r))

    def line(self, ax, ay, bx, by, width, rgb, alpha=1.0):
        r = width / 2.0
        dx, dy = bx - ax, by - ay
        ll = dx * dx + dy * dy

        def inside(px, py):
            t = 0 if ll == 0 else max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / ll))
            qx, qy = ax + t * dx, ay + t * dy
            return (px - qx) ** 2 + (py - qy) ** 2 <= r * r
        self.shape(inside, rgb, alpha, (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r))

    def polygon(self, pts, rgb, alpha=1.0):
        def inside(px, py):
            c = False
            n = len(pts)
            for i in range(n):
                (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % n]
                if (y1 > py) != (y2 > py) and px < (x2 - x1) * (py - y1) / (y2 - y1) + x1:
                    c = not c
            return c
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.shape(inside, rgb, alpha, (min(xs), min(ys), max(xs), max(ys)))

    def gradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(1, self.h - 1)
            rgb = tuple(top[i] + (bottom[i] - top[i]) * t for i in range(3))
            for x in range(self.w):
                self.px[y * self.w + x] = [rgb[0], rgb[1], rgb[2], 255.0]

    def rgba_rows(self):
        rows = []
        for y in range(self.h):
            row = bytearray([0])
            for x in range(self.w):
                row.extend(max(0, min(255, int(round(v)))) for v in self.px[y * self.w + x])
            rows.append(bytes(row))
        return b"".join(rows)


def save_png(canvas, rel):
    path = os.path.join(HERE, "Image", rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + \
        chunk(b"IDAT", zlib.compress(canvas.rgba_rows(), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def lzw_encode(indices, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bit_buf = 0
    bit_len = 0

    def emit(code, size):
        nonlocal bit_buf, bit_len
        bit_buf |= code << bit_len
        bit_len += size
        while bit_len >= 8:
            out.append(bit_buf & 0xFF)
            bit_buf >>= 8
            bit_len -= 8

    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    size = min_code_size + 1
    emit(clear, size)
    w = ()
    for k in indices:
        wk = w + (k,)
        if wk in table:
            w = wk
            continue
        emit(table[w], size)
        if next_code < 4096:
            table[wk] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            size = min_code_size + 1
        w = (k,)
    if w:
        emit(table[w], size)
    emit(end, size)
    if bit_len:
        out.append(bit_buf & 0xFF)
    return bytes(out)


def save_gif(frames, palette, rel, delay_cs):
    """frames: lists of palette indices; index 0 is transparent."""
    path = os.path.join(HERE, "Image", rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    w, h = frames[0][1], frames[0][2]
    pal = list(palette) + [(0, 0, 0)] * (256 - len(palette))
    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0))
    for rgb in pal:
        data.extend(bytes(rgb))
    data.extend(b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00")  # loop for ever
    for indices, _, _ in frames:
        data.extend(b"\x21\xF9\x04" + struct.pack("<BHB", 0x09, delay_cs, 0) + b"\x00")
        data.extend(b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0))
        data.append(8)
        body = lzw_encode(indices, 8)
        for i in range(0, len(body), 255):
            part = body[i:i + 255]
            data.append(len(part))
            data.extend(part)
        data.append(0)
    data.append(0x3B)
    with open(path, "wb") as f:
        f.write(bytes(data))


def button(size, draw, bg=None):
    c = Canvas(size, size)
    if bg:
        c.rounded_rect(0, 0, size, size, size / 2.0, bg)
    draw(c)
    return c

