"""Pictures of the star ranking, the test statistic, the help pop-up and the large-class games
(knock-star, likes, red packet, feedback, cheers)."""
import math
import os
from multiprocessing import Pool

from canvas import Canvas, save_png, ORANGE, ORANGE_DARK, GREY, DARK, WHITE

GOLD = (255, 200, 40)
GOLD_DARK = (230, 150, 20)
RED = (226, 52, 44)
RED_DARK = (170, 30, 30)
GREEN = (60, 180, 90)
BLUE = (60, 130, 230)
PINK = (250, 110, 150)
CREAM = (253, 243, 234)
BLACK = (40, 40, 48)


def fill(c, x, y, w, h, rgb, alpha=1.0):
    """An axis-aligned rectangle on whole pixels, without sub-sampling (fast for large areas)."""
    for yy in range(max(0, int(y)), min(c.h, int(y + h))):
        for xx in range(max(0, int(x)), min(c.w, int(x + w))):
            c.blend(xx, yy, rgb, alpha)


def vertical_gradient(c, top, bottom, x0=0, y0=0, w=None, h=None):
    w = c.w if w is None else w
    h = c.h if h is None else h
    for y in range(y0, min(c.h, y0 + h)):
        t = (y - y0) / max(1, h - 1)
        rgb = [top[i] + (bottom[i] - top[i]) * t for i in range(3)]
        for x in range(x0, min(c.w, x0 + w)):
            c.px[y * c.w + x] = [rgb[0], rgb[1], rgb[2], 255.0]


def star_points(cx, cy, r_out, r_in, turn=0.0):
    pts = []
    for k in range(10):
        r = r_out if k % 2 == 0 else r_in
        a = -math.pi / 2 + turn + k * math.pi / 5
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(c, cx, cy, r, rgb=GOLD, edge=GOLD_DARK, turn=0.0):
    c.polygon(star_points(cx, cy, r, r * 0.45, turn), edge)
    c.polygon(star_points(cx, cy, r * 0.82, r * 0.37, turn), rgb)


def heart(c, cx, cy, s, rgb, alpha=1.0):
    pts = []
    for k in range(48):
        t = 2 * math.pi * k / 48
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * s / 34.0, cy - y * s / 34.0))
    c.polygon(pts, rgb, alpha)


def check(c, x, y, s, width, rgb):
    c.line(x + s * 0.18, y + s * 0.52, x + s * 0.42, y + s * 0.74, width, rgb)
    c.line(x + s * 0.42, y + s * 0.74, x + s * 0.82, y + s * 0.28, width, rgb)


def cross(c, x, y, s, width, rgb):
    c.line(x + s * 0.28, y + s * 0.28, x + s * 0.72, y + s * 0.72, width, rgb)
    c.line(x + s * 0.72, y + s * 0.28, x + s * 0.28, y + s * 0.72, width, rgb)


def rotated_rect(cx, cy, w, h, angle):
    ca, sa = math.cos(angle), math.sin(angle)
    pts = []
    for (dx, dy) in ((-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)):
        pts.append((cx + dx * ca - dy * sa, cy + dx * sa + dy * ca))
    return pts


# Seven-segment digits for the cheer pictures: segments a..g as (x0, y0, x1, y1) in a 1 x 2 box.
SEGMENTS = {"a": (0, 0, 1, 0), "b": (1, 0, 1, 1), "c": (1, 1, 1, 2), "d": (0, 2, 1, 2),
            "e": (0, 1, 0, 2), "f": (0, 0, 0, 1), "g": (0, 1, 1, 1)}
DIGITS = {"6": "acdefg", "!": "bc"}


def digit(c, ch, x, y, s, width, rgb):
    for seg in DIGITS[ch]:
        x0, y0, x1, y1 = SEGMENTS[seg]
        c.line(x + x0 * s, y + y0 * s, x + x1 * s, y + y1 * s, width, rgb)


# ---------------------------------------------------------------- star ranking

CAR_COLOURS = [(230, 60, 60), (250, 140, 30), (240, 200, 40), (120, 200, 60), (40, 170, 110), (40, 180, 200),
               (60, 130, 230), (110, 90, 220), (170, 80, 210), (230, 80, 170), (150, 100, 60), (90, 90, 100),
               (250, 110, 110), (120, 220, 200), (200, 160, 250), (255, 170, 90)]


def car(rgb):
    c = Canvas(94, 54)
    c.rounded_rect(6, 20, 84, 22, 9, rgb)
    c.polygon([(26, 21), (34, 6), (64, 6), (74, 21)], rgb)
    c.polygon([(32, 20), (38, 10), (50, 10), (50, 20)], (210, 235, 250))
    c.polygon([(54, 20), (54, 10), (62, 10), (69, 20)], (210, 235, 250))
    c.rounded_rect(82, 26, 8, 6, 2, GOLD)
    for x in (26, 70):
        c.circle(x, 42, 10, BLACK)
        c.circle(x, 42, 4.5, (200, 200, 210))
    return c


def football():
    c = Canvas(48, 48)
    c.circle(24, 24, 22.5, BLACK)
    c.circle(24, 24, 21, WHITE)
    c.polygon(star_points(24, 24, 8, 8, math.pi / 5)[::2], BLACK)
    for k in range(5):
        a = -math.pi / 2 + k * 2 * math.pi / 5
        cx, cy = 24 + 17 * math.cos(a), 24 + 17 * math.sin(a)
        c.polygon(star_points(cx, cy, 5, 5, a + math.pi / 2)[::2], BLACK)
        c.line(24 + 8 * math.cos(a), 24 + 8 * math.sin(a), cx, cy, 1.4, BLACK)
    return c


def horse():
    c = Canvas(68, 52)
    brown = (150, 90, 50)
    c.rounded_rect(14, 16, 36, 16, 8, brown)
    c.polygon([(42, 20), (52, 4), (58, 6), (62, 14), (52, 16), (48, 26)], brown)
    c.polygon([(50, 5), (46, 0), (54, 2)], brown)
    c.polygon([(44, 10), (40, 22), (47, 16)], (90, 50, 30))
    for (x0, x1) in ((18, 12), (24, 26), (40, 36), (46, 50)):
        c.line(x0, 28, x1, 48, 4, brown)
    c.line(14, 20, 4, 32, 4, (90, 50, 30))
    c.circle(55, 9, 1.5, BLACK)
    return c


def ranking_background(kind):
    c = Canvas(770, 578)
    if kind == "car":
        vertical_gradient(c, (70, 76, 96), (46, 50, 66))
    elif kind == "football":
        vertical_gradient(c, (70, 160, 80), (40, 120, 60))
    else:
        vertical_gradient(c, (200, 150, 90), (160, 110, 60))
    # Title band and the table's panel on the left.
    fill(c, 0, 0, 770, 52, (255, 255, 255), 0.18)
    fill(c, 0, 57, 178, 521, (0, 0, 0), 0.22)
    # One lane per seat line, starting where the tokens stand.
    for i in range(17):
        y = int(round((57 + 32 * i) * 578 / 568.0))
        fill(c, 188, y, 582, 1, WHITE, 0.35)
    # The finish line, checked.
    for y in range(57, 578, 8):
        for x in (700, 708):
            fill(c, x + (4 if (y // 8) % 2 else 0), y, 4, 4, WHITE, 0.8)
    c.rounded_rect(315, 10, 140, 32, 16, ORANGE)
    star(c, 385, 26, 12)
    return c


# ---------------------------------------------------------------- test statistic

def statistic_background():
    c = Canvas(770, 578)
    vertical_gradient(c, (255, 246, 232), (252, 236, 214))
    fill(c, 0, 0, 770, 36, ORANGE)
    fill(c, 0, 36, 770, 4, ORANGE_DARK)
    c.rounded_rect(300, 8, 170, 22, 11, WHITE, 0.9)
    # The title's emblem, a small bar chart (the panel has no title text).
    for k, h in enumerate((6, 10, 14)):
        c.rounded_rect(373 + 9 * k, 26 - h, 6, h, 1.5, ORANGE)
    return c


def round_icon(size, bg, draw):
    c = Canvas(size, size)
    c.circle(size / 2.0, size / 2.0, size / 2.0 - 0.5, bg)
    draw(c)
    return c


def book(on):
    c = Canvas(23, 24)
    col = ORANGE if on else (190, 190, 196)
    c.rounded_rect(2, 2, 19, 20, 3, col)
    c.rounded_rect(5, 5, 13, 14, 1, WHITE)
    for y in (8, 11, 14):
        c.line(7, y, 16, y, 1.2, col)
    return c


def play(on):
    col = ORANGE if on else (190, 190, 196)
    return round_icon(24, col, lambda c: c.polygon([(9, 6.5), (18, 12), (9, 17.5)], WHITE))


# ---------------------------------------------------------------- knock-star

def target(kind, size):
    c = Canvas(size, size)
    m = size / 2.0
    if kind == 0:
        star(c, m, m * 1.04, m * 0.96)
    elif kind == 1:
        c.circle(m, m * 1.1, m * 0.72, BLACK)
        c.circle(m * 0.78, m * 0.88, m * 0.18, (110, 110, 130))
        c.line(m * 1.3, m * 0.5, m * 1.55, m * 0.22, size * 0.06, (150, 110, 70))
        star(c, m * 1.62, m * 0.16, m * 0.16, GOLD, RED)
    elif kind == 2:
        c.rounded_rect(size * 0.14, size * 0.38, size * 0.72, size * 0.5, size * 0.06, RED)
        c.rounded_rect(size * 0.1, size * 0.28, size * 0.8, size * 0.16, size * 0.05, RED_DARK)
        fill(c, m - size * 0.06, size * 0.28, size * 0.12, size * 0.6, GOLD)
        c.circle(m - size * 0.12, size * 0.22, size * 0.1, GOLD)
        c.circle(m + size * 0.12, size * 0.22, size * 0.1, GOLD)
    elif kind == 3:
        c.polygon([(size * 0.2, size * 0.36), (size * 0.34, size * 0.16), (size * 0.66, size * 0.16),
                   (size * 0.8, size * 0.36), (m, size * 0.86)], BLUE)
        c.polygon([(size * 0.34, size * 0.36), (m, size * 0.16), (size * 0.66, size * 0.36), (m, size * 0.8)],
                  (140, 190, 255))
    else:
        heart(c, m, m * 1.02, size * 0.86, PINK)
        c.circle(m * 0.7, m * 0.7, size * 0.07, WHITE, 0.8)
    return c


def plus_one():
    c = Canvas(120, 120)
    star(c, 60, 62, 44, GOLD, GOLD_DARK)
    c.line(38, 62, 70, 62, 9, ORANGE_DARK)
    c.line(54, 46, 54, 78, 9, ORANGE_DARK)
    c.line(82, 44, 82, 80, 8, ORANGE_DARK)
    return c


def boom(frame):
    c = Canvas(120, 120)
    t = frame / 5.0
    r = 14 + 44 * t
    fade = 1.0 - 0.6 * t
    for k in range(12):
        a = k * math.pi / 6 + frame * 0.2
        c.line(60 + r * 0.5 * math.cos(a), 60 + r * 0.5 * math.sin(a), 60 + r * math.cos(a), 60 + r * math.sin(a),
               5 * fade + 1, GOLD, fade)
    c.circle(60, 60, r * 0.7, ORANGE, fade)
    c.circle(60, 60, r * 0.45, GOLD, fade)
    c.circle(60, 60, r * 0.2, WHITE, fade)
    return c


def start_card():
    c = Canvas(550, 480)
    c.rounded_rect(40, 60, 470, 380, 30, WHITE)
    c.rounded_rect(50, 70, 450, 360, 24, CREAM)
    c.rounded_rect(125, 30, 300, 70, 35, ORANGE)
    for k, x in enumerate((190, 275, 360)):
        star(c, x, 65, 18 if k != 1 else 24)
    star(c, 180, 250, 60)
    c.circle(370, 250, 52, WHITE)
    c.circle(370, 250, 48, (255, 236, 214))
    return c


def title_ribbon(w, h, rgb):
    c = Canvas(w, h)
    c.polygon([(0, h * 0.3), (24, h * 0.3), (24, h * 0.95), (12, h * 0.8), (0, h * 0.95)], ORANGE_DARK)
    c.polygon([(w, h * 0.3), (w - 24, h * 0.3), (w - 24, h * 0.95), (w - 12, h * 0.8), (w, h * 0.95)], ORANGE_DARK)
    c.rounded_rect(14, 4, w - 28, h * 0.72, h * 0.2, rgb)
    return c


# ---------------------------------------------------------------- likes

def thumb(pressed):
    c = Canvas(74, 80)
    bg = ORANGE_DARK if pressed else ORANGE
    c.circle(37, 40, 35, bg)
    c.rounded_rect(19, 36, 10, 24, 3, WHITE)
    c.polygon([(31, 36), (40, 18), (45, 19), (44, 33), (56, 33), (58, 38), (54, 58), (31, 60)], WHITE)
    return c


def float_picture(k):
    c = Canvas(50, 50)
    if k == 1:
        heart(c, 25, 26, 44, PINK)
    elif k == 2:
        star(c, 25, 26, 23)
    elif k == 3:
        c.circle(25, 25, 22, ORANGE)
        c.circle(17, 20, 3, WHITE)
        c.circle(33, 20, 3, WHITE)
        c.line(15, 30, 25, 37, 3, WHITE)
        c.line(25, 37, 35, 30, 3, WHITE)
    elif k == 4:
        heart(c, 25, 26, 44, RED)
    else:
        c.circle(25, 25, 22, BLUE)
        c.polygon([(19, 24), (25, 12), (28, 13), (27, 22), (35, 22), (36, 25), (33, 37), (19, 38)], WHITE)
    return c


def like_total():
    c = Canvas(420, 280)
    c.rounded_rect(0, 30, 420, 250, 24, WHITE)
    c.rounded_rect(10, 40, 400, 230, 18, CREAM)
    heart(c, 210, 62, 96, PINK)
    c.rounded_rect(134, 180, 156, 80, 40, WHITE)
    return c


# ---------------------------------------------------------------- red packet

def red_packet(angle):
    c = Canvas(285, 289)
    c.polygon(rotated_rect(142, 150, 200, 250, angle), RED_DARK)
    c.polygon(rotated_rect(142, 146, 192, 242, angle), RED)
    # The flap and the gold seal turn with the packet.
    ca, sa = math.cos(angle), math.sin(angle)

    def turn(x, y):
        dx, dy = x - 142, y - 146
        return (142 + dx * ca - dy * sa, 146 + dx * sa + dy * ca)
    c.polygon([turn(46, 25), turn(238, 25), turn(238, 80), turn(142, 130), turn(46, 80)], (240, 80, 70))
    sx, sy = turn(142, 128)
    c.circle(sx, sy, 28, GOLD_DARK)
    c.circle(sx, sy, 24, GOLD)
    star(c, sx, sy + 1, 14, (255, 240, 160), GOLD_DARK)
    return c


def red_packet_open():
    c = Canvas(334, 360)
    for k in range(16):
        a = k * math.pi / 8
        c.line(167, 110, 167 + 160 * math.cos(a), 110 + 160 * math.sin(a), 14, GOLD, 0.25)
    c.rounded_rect(62, 30, 210, 150, 14, WHITE)
    star(c, 167, 100, 48)
    c.rounded_rect(47, 150, 240, 200, 18, RED)
    c.polygon([(47, 170), (167, 230), (287, 170), (287, 160), (47, 160)], (240, 80, 70))
    return c


# ---------------------------------------------------------------- feedback

def face(happy):
    c = Canvas(170, 170)
    c.rounded_rect(0, 0, 170, 170, 24, WHITE)
    c.circle(85, 85, 62, GOLD if happy else (140, 190, 255))
    c.circle(62, 70, 8, DARK)
    c.circle(108, 70, 8, DARK)
    if happy:
        for k in range(9):
            a0 = math.pi * (0.15 + 0.7 * k / 9.0)
            a1 = math.pi * (0.15 + 0.7 * (k + 1) / 9.0)
            c.line(85 + 34 * math.cos(a0), 88 + 34 * math.sin(a0), 85 + 34 * math.cos(a1), 88 + 34 * math.sin(a1),
                   6, DARK)
    else:
        c.line(62, 118, 108, 112, 6, DARK)
    return c


def mark(rgb, ticked):
    c = Canvas(73, 73)
    c.circle(36.5, 36.5, 34, rgb)
    c.circle(36.5, 36.5, 29, WHITE if not ticked else rgb)
    if ticked:
        check(c, 6, 6, 61, 7, WHITE)
    return c


# ---------------------------------------------------------------- cheers

def confetti(c, frame, seed, count):
    for k in range(count):
        a = (seed * 31 + k * 47) % 360 * math.pi / 180
        speed = 40 + (k * 37 + seed) % 90
        t = frame / 44.0
        x = 236 + math.cos(a) * speed * t * 2.2
        y = 132 + math.sin(a) * speed * t * 1.3 + 60 * t * t
        col = CAR_COLOURS[(k + seed) % len(CAR_COLOURS)]
        c.rounded_rect(x - 3, y - 3, 6, 6, 1.5, col, max(0.0, 1.0 - t * 0.8))


def pop(frame, grow_frames=8):
    """Grows to 1.15, settles at 1."""
    if frame < grow_frames:
        return 0.2 + 0.95 * frame / grow_frames
    return 1.0 + 0.15 * math.exp(-(frame - grow_frames) / 3.0) * math.cos((frame - grow_frames) * 0.9)


def cheer_frame(args):
    theme, frame = args
    c = Canvas(472, 265)
    s = pop(frame)
    if theme == "666":
        confetti(c, frame, 3, 24)
        size = 44 * s
        for k in range(3):
            x = 236 + (k - 1) * size * 1.7 - size / 2
            digit(c, "6", x + 3, 132 - size + 3, size, size * 0.28, ORANGE_DARK)
            digit(c, "6", x, 132 - size, size, size * 0.28, GOLD)
    elif theme == "bang":
        turn = frame * 0.06
        star(c, 236, 132, 110 * s, GOLD, ORANGE, turn)
        thumb_like = 48 * s
        c.circle(236, 132, thumb_like, ORANGE)
        c.polygon([(236 - thumb_like * 0.45, 132 - thumb_like * 0.05), (236 - thumb_like * 0.05, 132 - thumb_like * 0.7),
                   (236 + thumb_like * 0.1, 132 - thumb_like * 0.68), (236 + thumb_like * 0.05, 132 - thumb_like * 0.15),
                   (236 + thumb_like * 0.55, 132 - thumb_like * 0.15), (236 + thumb_like * 0.45, 132 + thumb_like * 0.55),
                   (236 - thumb_like * 0.45, 132 + thumb_like * 0.55)], WHITE)
        confetti(c, frame, 11, 16)
    else:
        for k in range(5):
            phase = frame * 0.35 + k * 1.3
            h = 70 + 30 * math.sin(phase)
            x = 136 + k * 50
            c.polygon([(x - 22, 230), (x, 230 - h * s), (x + 22, 230)], RED, 0.85)
            c.polygon([(x - 12, 230), (x, 230 - h * s * 0.6), (x + 12, 230)], GOLD, 0.9)
        heart(c, 236, 96, 90 * s, PINK)
        confetti(c, frame, 7, 12)
    rel = "BigClass/666/%s_%05d.png" % (theme, frame)
    save_png(c, rel)
    return rel


def draw():
    # Star ranking.
    for i, rgb in enumerate(CAR_COLOURS):
        save_png(car(rgb), "rewardstatistics/tj_icon_car%d.png" % (i + 1))
    save_png(football(), "rewardstatistics/tj_icon_football.png")
    save_png(horse(), "rewardstatistics/tj_icon_horse.png")
    for kind in ("car", "football", "horse"):
        save_png(ranking_background(kind), "rewardstatistics/tj_background_%s.png" % kind)
    c = Canvas(64, 21)
    c.rounded_rect(0, 0, 64, 21, 10.5, (0, 0, 0), 0.35)
    save_png(c, "rewardstatistics/tj_icon_starbackground.png")
    c = Canvas(20, 20)
    star(c, 10, 10.6, 9.5)
    save_png(c, "rewardstatistics/star.png")
    c = Canvas(32, 22)
    c.polygon([(0, 0), (26, 0), (32, 11), (26, 22), (0, 22)], ORANGE)
    c.circle(12, 11, 5, WHITE)
    save_png(c, "rewardstatistics/tj_icon_my.png")

    # Test statistic.
    save_png(statistic_background(), "primertestgeneral/tj_background_rmc.png")
    save_png(round_icon(24, GREEN, lambda c: check(c, 0, 0, 24, 2.6, WHITE)), "primertestgeneral/tj_icon_truth.png")
    save_png(round_icon(24, RED, lambda c: cross(c, 0, 0, 24, 2.6, WHITE)), "primertestgeneral/tj_icon_wrong.png")
    save_png(round_icon(24, (190, 190, 196), lambda c: c.line(7, 12, 17, 12, 2.6, WHITE)),
             "primertestgeneral/tj_icon_none.png")
    save_png(book(True), "primertestgeneral/ti_ic_worknor.png")
    save_png(book(False), "primertestgeneral/ti_ic_workdis.png")
    save_png(play(True), "primertestgeneral/ti_ic_playnor.png")
    save_png(play(False), "primertestgeneral/ti_ic_playdis.png")

    # Help pop-up's close button.
    c = Canvas(40, 40)
    c.circle(20, 20, 19, (0, 0, 0), 0.45)
    cross(c, 0, 0, 40, 3.4, WHITE)
    save_png(c, "HttpDownLoad/btn_dtq_close.png")

    # Knock-star.
    for kind in range(5):
        save_png(target(kind, 70), "BigClass/star_%d.png" % kind)
        save_png(target(kind, 100), "BigClass/starBig_%d.png" % kind)
    save_png(plus_one(), "BigClass/qxx_ic_plus.png")
    for frame in range(1, 6):
        save_png(boom(frame), "BigClass/boom_fast_0%d.png" % frame)
    save_png(start_card(), "BigClass/qxx_img_start.png")
    save_png(title_ribbon(314, 68, ORANGE), "BigClass/qxx_img_title.png")

    # Likes.
    save_png(thumb(False), "BigClass/img_zan.png")
    save_png(thumb(True), "BigClass/img_zan_per.png")
    for k in range(1, 6):
        save_png(float_picture(k), "BigClass/ic_x%d.png" % k)
    save_png(like_total(), "BigClass/dz_img_tc.png")

    # Red packet: three shaking frames, then open.
    for k, angle in ((1, 0.0), (2, -0.07), (3, 0.07)):
        save_png(red_packet(angle), "BigClass/red_img%d.png" % k)
    save_png(red_packet_open(), "BigClass/red_img_open.png")

    # Feedback.
    save_png(title_ribbon(114, 37, ORANGE), "BigClass/fk_title.png")
    save_png(face(True), "BigClass/fk_1_nor.png")
    save_png(face(False), "BigClass/fk_2_nor.png")
    save_png(mark((200, 200, 206), False), "BigClass/fk_ic_nor.png")
    save_png(mark(ORANGE, True), "BigClass/fk_ic1_per.png")
    save_png(mark(BLUE, True), "BigClass/fk_ic2_per.png")

    # Cheers: 44, 53 and 47 frames, drawn in parallel.
    jobs = [("666", f) for f in range(44)] + [("bang", f) for f in range(53)] + [("jiayou", f) for f in range(47)]
    with Pool(min(3, os.cpu_count() or 1)) as pool:
        pool.map(cheer_frame, jobs)
