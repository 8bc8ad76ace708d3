"""Pictures of the video and seat tiles: placeholder, badges, signal bars, team badges, head
pictures, speaking and hand-up overlays, and the award animations (frames 1 to 9 of every set)."""
import math

from canvas import Canvas, save_png, ORANGE, ORANGE_DARK, GREY, WHITE, DARK

GOLD = (255, 196, 36)
GOLD_DARK = (222, 150, 18)
GREEN = (105, 212, 42)
RED = (236, 76, 60)
BLUE = (58, 132, 236)
PINK = (255, 150, 180)
CREAM = (255, 244, 222)
BROWN = (170, 110, 60)
MINT = (150, 226, 200)
SKIN = (255, 214, 170)
LIGHT = (236, 238, 242)

# Award animation: the picture pops in, overshoots and settles; sparkles turn around it.
POP = (0.35, 0.6, 0.85, 1.05, 1.12, 1.0, 0.96, 1.0, 1.0)
AWARD_NAMES = ("thumbsup", "icecream", "candy", "cake", "gift", "star")


def ellipse(c, cx, cy, rx, ry, rgb, alpha=1.0):
    c.shape(lambda px, py: ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2 <= 1.0, rgb, alpha,
            (cx - rx, cy - ry, cx + rx, cy + ry))


def ring(c, cx, cy, r, width, rgb, alpha=1.0):
    c.shape(lambda px, py: (r - width) ** 2 <= (px - cx) ** 2 + (py - cy) ** 2 <= r * r, rgb, alpha,
            (cx - r, cy - r, cx + r, cy + r))


def star(c, cx, cy, r, rgb, alpha=1.0, turn=0.0):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + turn + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.polygon(pts, rgb, alpha)


def thumbsup(c, cx, cy, r):
    c.rounded_rect(cx - r * 0.75, cy - r * 0.05, r * 0.35, r * 0.8, r * 0.08, ORANGE_DARK)
    c.rounded_rect(cx - r * 0.35, cy - r * 0.15, r * 0.95, r * 0.9, r * 0.25, SKIN)
    c.polygon([(cx - r * 0.3, cy - r * 0.1), (cx - r * 0.05, cy - r * 0.85), (cx + r * 0.2, cy - r * 0.75),
               (cx + r * 0.1, cy - r * 0.1)], SKIN)
    for i in range(3):
        y = cy + r * (0.08 + i * 0.2)
        c.line(cx + r * 0.25, y, cx + r * 0.55, y, max(1.0, r * 0.05), ORANGE_DARK)


def icecream(c, cx, cy, r):
    c.polygon([(cx - r * 0.45, cy), (cx + r * 0.45, cy), (cx, cy + r * 0.95)], GOLD_DARK)
    c.circle(cx, cy - r * 0.15, r * 0.5, PINK)
    c.circle(cx - r * 0.3, cy - r * 0.05, r * 0.3, MINT)
    c.circle(cx + r * 0.3, cy - r * 0.05, r * 0.3, CREAM)
    c.circle(cx, cy - r * 0.7, r * 0.12, RED)


def candy(c, cx, cy, r):
    c.polygon([(cx - r * 0.45, cy), (cx - r * 0.95, cy - r * 0.4), (cx - r * 0.95, cy + r * 0.4)], PINK)
    c.polygon([(cx + r * 0.45, cy), (cx + r * 0.95, cy - r * 0.4), (cx + r * 0.95, cy + r * 0.4)], PINK)
    c.circle(cx, cy, r * 0.55, RED)
    ring(c, cx, cy, r * 0.38, r * 0.1, WHITE)


def cake(c, cx, cy, r):
    c.rounded_rect(cx - r * 0.8, cy - r * 0.05, r * 1.6, r * 0.75, r * 0.12, BROWN)
    c.rounded_rect(cx - r * 0.8, cy - r * 0.2, r * 1.6, r * 0.3, r * 0.12, CREAM)
    c.rounded_rect(cx - r * 0.06, cy - r * 0.75, r * 0.12, r * 0.55, r * 0.04, BLUE)
    ellipse(c, cx, cy - r * 0.85, r * 0.09, r * 0.16, GOLD)
    c.circle(cx - r * 0.45, cy + r * 0.3, r * 0.1, RED)
    c.circle(cx + r * 0.45, cy + r * 0.3, r * 0.1, RED)


def gift(c, cx, cy, r):
    c.rounded_rect(cx - r * 0.75, cy - r * 0.25, r * 1.5, r * 1.0, r * 0.08, RED)
    c.rounded_rect(cx - r * 0.85, cy - r * 0.5, r * 1.7, r * 0.3, r * 0.08, RED)
    c.rounded_rect(cx - r * 0.12, cy - r * 0.5, r * 0.24, r * 1.25, 0, GOLD)
    ellipse(c, cx - r * 0.3, cy - r * 0.68, r * 0.3, r * 0.17, GOLD)
    ellipse(c, cx + r * 0.3, cy - r * 0.68, r * 0.3, r * 0.17, GOLD)


def big_star(c, cx, cy, r):
    star(c, cx, cy, r, GOLD_DARK)
    star(c, cx, cy - r * 0.04, r * 0.82, GOLD)


AWARD_DRAWINGS = (thumbsup, icecream, candy, cake, gift, big_star)


def award_frame(size, kind, frame):
    c = Canvas(size, size)
    s = POP[frame - 1]
    cx = cy = size / 2.0
    r = size * 0.34 * s
    if frame >= 4:
        # A soft glow and sparkles turning around the award.
        c.circle(cx, cy, size * 0.44, GOLD, 0.18)
        for i in range(6):
            a = frame * 0.35 + i * math.pi / 3
            star(c, cx + size * 0.42 * math.cos(a), cy + size * 0.42 * math.sin(a), size * 0.05, GOLD)
    AWARD_DRAWINGS[kind](c, cx, cy, r)
    return c


def boom_frame(size, frame):
    """A burst: rays and rings growing outwards, fading on the last frames."""
    c = Canvas(size, size)
    cx = cy = size / 2.0
    t = frame / 9.0
    fade = 1.0 if frame < 7 else (10 - frame) / 4.0
    rays = 10
    for i in range(rays):
        a = i * 2 * math.pi / rays + t * 0.6
        inner, outer = size * 0.12 * t, size * (0.18 + 0.3 * t)
        c.line(cx + inner * math.cos(a), cy + inner * math.sin(a), cx + outer * math.cos(a), cy + outer * math.sin(a),
               size * 0.035, ORANGE if i % 2 else GOLD, fade)
    ring(c, cx, cy, size * (0.1 + 0.36 * t), size * 0.03, GOLD, fade * 0.8)
    c.circle(cx, cy, size * 0.16 * (1.0 - 0.5 * t) + 2, WHITE, fade)
    star(c, cx, cy, size * 0.12 * (1.0 - 0.4 * t) + 2, GOLD, fade, t)
    return c


def signal(level):
    """Four bars, as many lit as the level (4 perfect, 3 good, 1 bad)."""
    c = Canvas(14, 14)
    colour = GREEN if level >= 3 else RED
    for i in range(4):
        h = 3 + i * 3
        c.rounded_rect(1 + i * 3.3, 13 - h, 2.4, h, 0.6, colour if i < level else (200, 200, 205))
    return c


def microphone(size, colour, crossed=False):
    c = Canvas(size, size)
    s = size / 14.0
    c.rounded_rect(4.8 * s, 1 * s, 4.4 * s, 7.5 * s, 2.2 * s, colour)
    c.shape(lambda px, py: py >= 6 * s and (4.0 * s) ** 2 <= (px - 7 * s) ** 2 + (py - 6 * s) ** 2 <= (5.1 * s) ** 2,
            colour, 1.0, (0, 6 * s, size, size))
    c.line(7 * s, 11 * s, 7 * s, 13 * s, 1.1 * s, colour)
    if crossed:
        c.line(2 * s, 2 * s, 12 * s, 12 * s, 1.3 * s, RED)
    return c


def head(n):
    """Head picture n of 24: a round face on a coloured disc; colour, hair and mouth vary."""
    size = 80
    hues = [(255, 179, 102), (130, 200, 255), (170, 222, 130), (255, 150, 170), (190, 160, 255), (255, 214, 90)]
    hair = [(60, 40, 30), (120, 70, 30), (30, 30, 40), (200, 120, 50)]
    c = Canvas(size, size)
    c.circle(40, 40, 39.5, hues[(n - 1) % 6])
    c.circle(40, 45, 24, SKIN)
    hc = hair[((n - 1) // 6) % 4]
    c.shape(lambda px, py: (px - 40) ** 2 + (py - 40) ** 2 <= 25 ** 2 and py < 34 + 4 * math.sin(px / 5.0 + n),
            hc, 1.0, (15, 15, 65, 40))
    c.circle(31, 46, 2.6, DARK)
    c.circle(49, 46, 2.6, DARK)
    if n % 3 == 0:
        ellipse(c, 40, 57, 5, 3.5, RED)
    else:
        c.shape(lambda px, py: py >= 55 and (px - 40) ** 2 + (py - 53) ** 2 <= 36 and
                (px - 40) ** 2 + (py - 52) ** 2 >= 16, RED, 1.0, (33, 53, 47, 60))
    c.circle(26, 53, 3, (255, 150, 150), 0.6)
    c.circle(54, 53, 3, (255, 150, 150), 0.6)
    return c


def pk_badge(w, h, colour):
    c = Canvas(w, h)
    c.polygon([(0, 0), (w, 0), (w, h * 0.75), (w / 2.0, h), (0, h * 0.75)], colour)
    s = w / 24.0
    # "PK" in two strokes each.
    c.line(5 * s, 7 * s, 5 * s, 17 * s, 1.8 * s, WHITE)
    c.rounded_rect(5 * s, 7 * s, 5 * s, 5.5 * s, 2.5 * s, WHITE)
    c.rounded_rect(6.5 * s, 8.5 * s, 2.2 * s, 2.5 * s, 1 * s, colour)
    c.line(13 * s, 7 * s, 13 * s, 17 * s, 1.8 * s, WHITE)
    c.line(13.5 * s, 12 * s, 19 * s, 7 * s, 1.8 * s, WHITE)
    c.line(14.5 * s, 11.5 * s, 19 * s, 17 * s, 1.8 * s, WHITE)
    return c


def arrow(up):
    c = Canvas(20, 20)
    c.circle(10, 10, 9.5, WHITE, 0.25)
    y0, y1 = (12.5, 7.5) if up else (7.5, 12.5)
    c.line(5.5, y0, 10, y1, 2, WHITE)
    c.line(10, y1, 14.5, y0, 2, WHITE)
    return c


def draw():
    # Video placeholder: a grey camera on white.
    c = Canvas(64, 64)
    c.circle(32, 32, 30, LIGHT)
    c.rounded_rect(14, 22, 26, 20, 4, GREY)
    c.polygon([(40, 32), (50, 24), (50, 40)], GREY)
    save_png(c, "chatroom/student_video_icon_3.png")

    # Small icons.
    c = Canvas(20, 20)
    thumbsup(c, 10, 11, 8)
    save_png(c, "BigClass/ic_zan.png")
    c = Canvas(14, 14)
    star(c, 7, 7.5, 6.5, GOLD)
    save_png(c, "classroom/14x14.png")
    c = Canvas(18, 18)
    star(c, 9, 9.5, 8.5, GOLD)
    save_png(c, "sixteen/student_icon_star.png")
    c = Canvas(20, 20)
    star(c, 10, 10.5, 9.5, GOLD)
    save_png(c, "chatroom/new_star.png")
    for level, name in ((4, "perfect"), (3, "good"), (1, "bad")):
        save_png(signal(level), "sixteen/zb_signal_%s.png" % name)
    save_png(microphone(14, GREEN), "classroom/student_icon_voice.png")
    c = Canvas(14, 14)
    c.line(3, 11, 10, 4, 2.6, ORANGE)
    c.polygon([(10.5, 1.5), (12.5, 3.5), (11, 5), (9, 3)], DARK)
    c.circle(3, 11, 1.8, ORANGE_DARK)
    save_png(c, "classroom/student_icon_brush.png")
    save_png(microphone(14, GREEN), "sixteen/xszb_icon_voice.png")
    save_png(microphone(14, GREY, crossed=True), "sixteen/xszb_icon_novoice.png")

    # Team badges, large (mode 1) and small (mode 2).
    for colour, name in ((RED, "red"), (BLUE, "blue")):
        save_png(pk_badge(39, 41, colour), "chatroom/icon_pk_%s.png" % name)
        save_png(pk_badge(24, 27, colour), "chatroom/icon_pk_%s2.png" % name)

    # Seat tile: the empty head, the speaking levels and the raised hand.
    c = Canvas(60, 60)
    c.circle(30, 30, 29.5, (249, 221, 185))
    c.circle(30, 24, 10, WHITE)
    c.shape(lambda px, py: py > 36 and (px - 30) ** 2 + ((py - 52) * 1.1) ** 2 <= 18 ** 2, WHITE, 1.0, (10, 36, 50, 60))
    save_png(c, "sixteen/zb_img_txdi.png")
    for level in (1, 2, 3):
        c = Canvas(30, 30)
        c.rounded_rect(11, 4, 8, 14, 4, WHITE)
        c.line(15, 22, 15, 26, 2, WHITE)
        for i in range(level):
            ring(c, 15, 12, 9 + i * 4, 1.6, GREEN)
        save_png(c, "sixteen/lszb_icon_voice%d.png" % level)
    c = Canvas(30, 30)
    c.rounded_rect(9, 12, 13, 15, 5, SKIN)
    for i in range(4):
        c.rounded_rect(9 + i * 3.3, 4 + (i % 3), 3, 11, 1.5, SKIN)
    c.rounded_rect(4, 14, 7, 4, 2, SKIN)
    save_png(c, "sixteen/lszb_icon_uphands.png")
    for n in range(1, 25):
        save_png(head(n), "sixteen/%d.png" % n)

    # Large-class capsules.
    c = Canvas(30, 30)
    c.circle(15, 15, 14.5, (120, 190, 255))
    c.circle(15, 12, 6, SKIN)
    c.shape(lambda px, py: py > 19 and (px - 15) ** 2 + ((py - 30) * 1.2) ** 2 <= 11 ** 2, DARK, 1.0, (3, 19, 27, 30))
    c.rounded_rect(8, 5, 14, 4, 2, DARK)
    save_png(c, "BigClass/tx_img_teacher.png")
    c = Canvas(20, 20)
    c.circle(10, 10, 9.5, ORANGE)
    c.line(7, 6, 13, 6, 1.8, WHITE)
    c.line(10, 6, 10, 15, 1.8, WHITE)
    c.line(6.5, 10.5, 13.5, 10.5, 1.8, WHITE)
    save_png(c, "BigClass/ic_fen_small.png")
    c = Canvas(20, 20)
    c.circle(8, 7, 3.5, WHITE)
    c.shape(lambda px, py: py > 11 and (px - 8) ** 2 + ((py - 19) * 1.1) ** 2 <= 7 ** 2, WHITE, 1.0, (1, 11, 15, 19))
    c.circle(14, 8, 2.8, WHITE, 0.7)
    save_png(c, "BigClass/ic_people.png")
    save_png(arrow(True), "BigClass/ic_sq.png")
    save_png(arrow(False), "BigClass/ic_zk.png")

    # Award animations: the tiles' sets, the large tile's sets and the burst.
    for kind, name in enumerate(AWARD_NAMES):
        for frame in range(1, 10):
            save_png(award_frame(96, kind, frame), "award/%s_0000%d.png" % (name, frame))
            save_png(award_frame(160, kind, frame), "BigClass/awardFrame/%s/%s_0000%d.png" % (name, name, frame))
    for frame in range(1, 10):
        save_png(boom_frame(160, frame), "BigClass/boom_0%d.png" % frame)
