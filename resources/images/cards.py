"""Pictures of the answer cards and their results, the quick-answer race, the dice and the rest
break."""
import math

from canvas import Canvas, save_png, save_gif, button, ORANGE, ORANGE_DARK, GREY, WHITE, DARK

CREAM = (253, 243, 234)
GREEN = (76, 187, 92)
RED = (235, 84, 62)
GOLD = (255, 196, 36)
GOLD_DARK = (214, 150, 20)
BROWN = (150, 96, 52)
BROWN_DARK = (104, 64, 32)
SAND = (236, 198, 136)
SKY = (160, 214, 250)
GRASS = (122, 196, 84)
GRASS_DARK = (84, 160, 60)
SHELL = (255, 250, 238)
SHELL_SPOT = (250, 200, 120)
SHELL_EDGE = (226, 196, 150)
STEEL = (170, 176, 188)


def ellipse(c, cx, cy, rx, ry, rgb, alpha=1.0):
    c.shape(lambda px, py: ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2 <= 1.0, rgb, alpha,
            (cx - rx, cy - ry, cx + rx, cy + ry))


def ring(c, cx, cy, r, width, rgb):
    c.shape(lambda px, py: (r - width) ** 2 <= (px - cx) ** 2 + (py - cy) ** 2 <= r * r, rgb, 1.0,
            (cx - r, cy - r, cx + r, cy + r))


def hill(c, top_of, rgb):
    """Fills every column below the curve y = top_of(x), blending the edge pixel."""
    for x in range(c.w):
        y0 = top_of(x + 0.5)
        first = max(0, int(math.floor(y0)))
        if first < c.h:
            c.blend(x, first, rgb, 1.0 - (y0 - first))
        for y in range(first + 1, c.h):
            c.blend(x, y, rgb, 1.0)


def check(c, cx, cy, s, width, rgb):
    c.line(cx - s * 0.5, cy, cx - s * 0.12, cy + s * 0.38, width, rgb)
    c.line(cx - s * 0.12, cy + s * 0.38, cx + s * 0.55, cy - s * 0.35, width, rgb)


def cross(c, cx, cy, s, width, rgb):
    c.line(cx - s / 2, cy - s / 2, cx + s / 2, cy + s / 2, width, rgb)
    c.line(cx + s / 2, cy - s / 2, cx - s / 2, cy + s / 2, width, rgb)


def star(c, cx, cy, r, rgb, alpha=1.0):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.polygon(pts, rgb, alpha)


def result_card(w, h, right, band_y):
    """White card with a round badge (a check or a cross) and a plain band for the text."""
    c = Canvas(w, h)
    c.rounded_rect(0, 14, w - 18, h - 14, 24, WHITE)
    c.rounded_rect(8, 22, w - 34, h - 30, 18, CREAM)
    c.rounded_rect(20, band_y - 4, w - 58, 48, 20, WHITE)
    colour = GREEN if right else RED
    r = min(w, h) * 0.2
    cx, cy = (w - 18) / 2.0, 22 + r + h * 0.06
    c.circle(cx, cy + 4, r, (0, 0, 0), 0.12)
    c.circle(cx, cy, r, colour)
    if right:
        check(c, cx, cy - r * 0.05, r * 1.1, r * 0.22, WHITE)
        for (dx, dy, s) in ((-1.7, -0.6, 0.22), (1.65, -0.2, 0.18), (-1.4, 0.7, 0.14)):
            star(c, cx + dx * r, cy + dy * r, r * s, GOLD)
    else:
        cross(c, cx, cy, r * 0.9, r * 0.22, WHITE)
    return c


def close_button(bg):
    return button(40, lambda c: cross(c, 20, 20, 13, 3.2, WHITE), bg)


def egg(c, cx, cy, s, spots=True):
    ellipse(c, cx, cy + s * 0.40, s * 0.36, s * 0.07, (0, 0, 0), 0.15)
    c.shape(lambda px, py: ((px - cx) / (s * 0.30 + 2)) ** 2 +
            ((py - cy) / (s * (0.40 if py < cy else 0.34) + 2)) ** 2 <= 1.0, SHELL_EDGE, 1.0,
            (cx - s * 0.3 - 2, cy - s * 0.4 - 2, cx + s * 0.3 + 2, cy + s * 0.34 + 2))
    c.shape(lambda px, py: ((px - cx) / (s * 0.30)) ** 2 +
            ((py - cy) / (s * (0.40 if py < cy else 0.34))) ** 2 <= 1.0, SHELL, 1.0,
            (cx - s * 0.3, cy - s * 0.4, cx + s * 0.3, cy + s * 0.34))
    if spots:
        for (dx, dy, r) in ((-0.12, -0.18, 0.05), (0.10, -0.05, 0.06), (-0.05, 0.15, 0.045),
                            (0.16, 0.18, 0.035), (-0.18, 0.05, 0.03)):
            c.circle(cx + dx * s, cy + dy * s, r * s, SHELL_SPOT)


def mound(c, cx, cy, s):
    ellipse(c, cx, cy + s * 0.22, s * 0.44, s * 0.12, (0, 0, 0), 0.15)
    c.shape(lambda px, py: py >= cy - s * 0.28 and ((px - cx) / (s * 0.42)) ** 2 +
            ((py - cy - s * 0.2) / (s * 0.48)) ** 2 <= 1.0 and py <= cy + s * 0.22, BROWN, 1.0,
            (cx - s * 0.42, cy - s * 0.3, cx + s * 0.42, cy + s * 0.23))
    for (dx, dy) in ((-0.15, -0.05), (0.12, 0.05), (0.0, -0.18), (-0.22, 0.12), (0.25, -0.02)):
        c.circle(cx + dx * s, cy + dy * s, s * 0.03, BROWN_DARK)


def chest(c, cx, cy, s, alpha=1.0):
    c.rounded_rect(cx - s * 0.3, cy - s * 0.05, s * 0.6, s * 0.3, s * 0.03, BROWN, alpha)
    c.rounded_rect(cx - s * 0.32, cy - s * 0.22, s * 0.64, s * 0.18, s * 0.08, BROWN_DARK, alpha)
    c.rounded_rect(cx - s * 0.32, cy - s * 0.07, s * 0.64, s * 0.04, 0, GOLD_DARK, alpha)
    c.rounded_rect(cx - s * 0.05, cy - s * 0.1, s * 0.1, s * 0.12, s * 0.02, GOLD, alpha)
    for (dx, dy) in ((-0.18, -0.27), (0.0, -0.31), (0.17, -0.26)):
        c.circle(cx + dx * s, cy + dy * s, s * 0.06, GOLD, alpha)


def broken_egg(c, s, stage, right):
    """Frame of a smashed egg, stage 1 to 8 of the animation."""
    cx, cy = s / 2.0, s * 0.55
    if stage <= 4:
        egg(c, cx, cy, s * 0.9)
        for i in range(stage):
            x0 = cx - s * 0.22 + i * s * 0.11
            c.line(x0, cy - s * 0.05, x0 + s * 0.055, cy + s * 0.04, 2.2, GREY)
            c.line(x0 + s * 0.055, cy + s * 0.04, x0 + s * 0.11, cy - s * 0.05, 2.2, GREY)
        # The hammer comes down.
        a = math.radians(60 - 15 * stage)
        hx, hy = cx + s * 0.3 * math.cos(a), cy - s * 0.42 + s * 0.1 * math.sin(a)
        c.line(hx, hy, hx + s * 0.22, hy - s * 0.12, s * 0.05, BROWN)
        c.rounded_rect(hx - s * 0.08, hy - s * 0.07, s * 0.16, s * 0.12, s * 0.02, STEEL)
    else:
        spread = (stage - 4) / 4.0
        # Lower half of the shell stays, the top pieces fly apart.
        c.shape(lambda px, py: py > cy and ((px - cx) / (s * 0.27 + 2)) ** 2 +
                ((py - cy) / (s * 0.31 + 2)) ** 2 <= 1, SHELL_EDGE, 1.0, (0, cy, s, s))
        c.shape(lambda px, py: py > cy and ((px - cx) / (s * 0.27)) ** 2 + ((py - cy) / (s * 0.31)) ** 2 <= 1,
                SHELL, 1.0, (0, cy, s, s))
        for i in range(4):
            x0 = cx - s * 0.27 + i * s * 0.135
            c.polygon([(x0, cy + 1), (x0 + s * 0.0675, cy - s * 0.06), (x0 + s * 0.135, cy + 1)], SHELL)
        for side in (-1, 1):
            px = cx + side * s * (0.12 + 0.22 * spread)
            py = cy - s * (0.25 + 0.1 * spread)
            c.polygon([(px - s * 0.1, py + s * 0.06), (px, py - s * 0.1), (px + s * 0.1, py + s * 0.06)],
                      SHELL, 1.0 - 0.6 * spread)
        if right:
            star(c, cx, cy - s * 0.08 - s * 0.12 * spread, s * (0.12 + 0.1 * spread), GOLD)
            for k in range(3):
                a = -math.pi / 2 + (k - 1) * 0.8
                star(c, cx + math.cos(a) * s * 0.35 * spread, cy - s * 0.1 + math.sin(a) * s * 0.35 * spread,
                     s * 0.05, GOLD, spread)
        else:
            for k in range(3):
                c.circle(cx + (k - 1) * s * 0.12, cy - s * (0.1 + 0.2 * spread) - k % 2 * s * 0.05,
                         s * (0.05 + 0.04 * spread), GREY, 0.5 * (1 - spread) + 0.2)


def dig(c, s, stage, right):
    """Frame of the dig-treasure animation, stage 1 to 8."""
    cx, cy = s / 2.0, s * 0.55
    if stage <= 4:
        mound(c, cx, cy, s * (1.0 - 0.08 * stage))
        a = math.radians(20 + 12 * stage)
        sx, sy = cx + s * 0.28, cy - s * 0.25
        c.line(sx, sy, sx + s * 0.2 * math.cos(a), sy - s * 0.2 * math.sin(a), s * 0.04, BROWN_DARK)
        c.polygon([(sx - s * 0.06, sy), (sx + s * 0.06, sy), (sx, sy + s * 0.12)], STEEL)
        for k in range(stage):
            c.circle(cx + s * (0.3 + 0.05 * k), cy - s * (0.05 + 0.06 * k), s * 0.025, BROWN)
    else:
        spread = (stage - 4) / 4.0
        ellipse(c, cx, cy + s * 0.15, s * 0.4, s * 0.12, BROWN_DARK)
        ellipse(c, cx, cy + s * 0.15, s * 0.3, s * 0.07, (60, 36, 18))
        if right:
            chest(c, cx, cy + s * 0.1 - s * 0.2 * spread, s * 0.9, min(1.0, 0.4 + spread))
            for k in range(3):
                star(c, cx + (k - 1) * s * 0.3 * spread, cy - s * 0.35 * spread - s * 0.05, s * 0.05, GOLD, spread)
        else:
            c.circle(cx, cy + s * 0.1 - s * 0.1 * spread, s * 0.09, GREY)
            for k in range(2):
                c.circle(cx + (k * 2 - 1) * s * 0.25 * spread, cy - s * 0.1 * spread, s * 0.03, BROWN)


def strip(rel, sky, ground, ground_dark, things):
    w, h = 1920, 280
    c = Canvas(w, h)
    c.gradient(sky, tuple(min(255, v + 30) for v in sky))
    hill(c, lambda x: 150 + 18 * math.sin(x / 170.0) + 8 * math.sin(x / 53.0), ground_dark)
    hill(c, lambda x: 175 + 14 * math.sin(x / 230.0 + 1.3) + 6 * math.sin(x / 41.0), ground)
    for i in range(12):
        things(c, 80 + i * 160, 60 + (i * 37) % 50)
    save_png(c, rel)


def clouds(c, x, y):
    for (dx, dy, r) in ((0, 0, 16), (18, -6, 20), (38, 0, 15)):
        c.circle(x + dx, y + dy, r, (244, 250, 255))


def flowers(c, x, y):
    clouds(c, x, y - 20)
    c.circle(x + 30, 200 + (x % 3) * 10, 5, (255, 230, 90))
    c.circle(x - 40, 215 - (x % 2) * 8, 4, (255, 160, 190))


def stones(c, x, y):
    clouds(c, x, y - 20)
    ellipse(c, x + 25, 215 + (x % 3) * 6, 9, 5, (170, 130, 90))


def cursor(kind):
    c = Canvas(55, 58)
    if kind == "hammer":
        c.line(14, 50, 36, 20, 6, BROWN)
        c.rounded_rect(24, 4, 28, 18, 4, STEEL)
        c.rounded_rect(22, 8, 6, 10, 2, GREY)
    else:
        c.line(10, 52, 34, 22, 5, BROWN)
        c.polygon([(30, 16), (50, 4), (42, 26)], STEEL)
        c.line(6, 50, 16, 56, 5, BROWN_DARK)
    return c


def die_face(c, x, y, s, n, tilt=0.0):
    c.rounded_rect(x + 4, y + 8, s, s, s * 0.18, (0, 0, 0), 0.2)
    c.rounded_rect(x, y, s, s, s * 0.18, WHITE)
    c.rounded_rect(x + s * 0.04, y + s * 0.04, s * 0.92, s * 0.92, s * 0.15, (250, 246, 240))
    spots = {1: [(0.5, 0.5)], 2: [(0.28, 0.28), (0.72, 0.72)], 3: [(0.25, 0.25), (0.5, 0.5), (0.75, 0.75)],
             4: [(0.28, 0.28), (0.72, 0.28), (0.28, 0.72), (0.72, 0.72)],
             5: [(0.26, 0.26), (0.74, 0.26), (0.5, 0.5), (0.26, 0.74), (0.74, 0.74)],
             6: [(0.28, 0.22), (0.72, 0.22), (0.28, 0.5), (0.72, 0.5), (0.28, 0.78), (0.72, 0.78)]}[n]
    for (u, v) in spots:
        if tilt:
            u, v = 0.5 + (u - 0.5) * math.cos(tilt) - (v - 0.5) * math.sin(tilt), \
                0.5 + (u - 0.5) * math.sin(tilt) + (v - 0.5) * math.cos(tilt)
        c.circle(x + u * s, y + v * s, s * (0.11 if n == 1 else 0.08), RED if n == 1 else DARK)


def quantize(c, palette):
    cache = {}
    idx = []
    for p in c.px:
        if p[3] < 128:
            idx.append(0)
            continue
        key = (int(p[0]) >> 3, int(p[1]) >> 3, int(p[2]) >> 3)
        best = cache.get(key)
        if best is None:
            best = min(range(1, len(palette)), key=lambda i: sum((palette[i][j] - p[j]) ** 2 for j in range(3)))
            cache[key] = best
        idx.append(best)
    return idx


def draw():
    # Answer card: option letters (plain and chosen) and the confirm button.
    c = Canvas(62, 62)
    c.circle(31, 33, 29, (0, 0, 0), 0.10)
    c.circle(31, 31, 29, WHITE)
    ring(c, 31, 31, 29, 3, ORANGE)
    save_png(c, "answer/dtq_btn_nor.png")
    c = Canvas(62, 62)
    c.circle(31, 33, 29, (0, 0, 0), 0.12)
    c.circle(31, 31, 29, ORANGE)
    ring(c, 31, 31, 29, 3, ORANGE_DARK)
    save_png(c, "answer/dtq_btn_per.png")
    c = Canvas(150, 40)
    c.rounded_rect(0, 2, 150, 38, 19, ORANGE_DARK)
    c.rounded_rect(0, 0, 150, 36, 18, ORANGE)
    check(c, 75, 16, 18, 4, WHITE)
    save_png(c, "answer/btn_qd.png")

    # Result pictures: band for the text at h - 50 (small) or h - 70 (large).
    for right, name in ((True, "yes"), (False, "wrong")):
        save_png(result_card(316, 246, right, 246 - 50), "answer/dt_img_%s.png" % name)
        save_png(result_card(456, 354, right, 354 - 70), "answer/dt_img_%s2.png" % name)
        c = Canvas(314, 245)
        c.rounded_rect(0, 10, 300, 235, 22, WHITE)
        c.rounded_rect(8, 18, 284, 219, 16, CREAM)
        c.rounded_rect(90 - 6, 50 - 6, 145, 145, 30, (GREEN if right else RED), 0.25)
        c.rounded_rect(20, 245 - 74, 260, 48, 20, WHITE)
        save_png(c, "BigClass/dt_tc_%s.png" % name)
    save_png(close_button(GREY), "answersheet/btn_dtq_close.png")
    save_png(close_button(ORANGE), "BigClass/btn_dtq_close.png")

    # Theme end pictures.
    for right, name in ((True, "right"), (False, "wrong")):
        c = Canvas(133, 133)
        broken_egg(c, 133, 8, right)
        save_png(c, "BigClass/zd_%s_end.png" % name)
        c = Canvas(142, 142)
        dig(c, 133, 8, right)
        save_png(c, "BigClass/img_wabao_%s_end.png" % name)

    # Smash-egg and dig-treasure strips, options, cursors and animation frames.
    strip("BigClass/zd_small_bg.png", SKY, GRASS, GRASS_DARK, flowers)
    strip("BigClass/wb_small_bg.png", (250, 220, 170), SAND, (214, 170, 110), stones)
    c = Canvas(142, 142)
    egg(c, 71, 76, 142 * 0.9)
    save_png(c, "BigClass/img_zadan.png")
    c = Canvas(142, 142)
    mound(c, 71, 80, 142)
    save_png(c, "BigClass/img_wabao.png")
    save_png(cursor("hammer"), "BigClass/zd_ic_mouse.png")
    save_png(cursor("shovel"), "BigClass/wb_ic_mouse.png")
    for right, name in ((True, "right"), (False, "wrong")):
        for stage in range(1, 9):
            c = Canvas(142, 142)
            broken_egg(c, 142, stage, right)
            save_png(c, "BigClass/zadan_%s_%02d.png" % (name, stage))
            c = Canvas(142, 142)
            dig(c, 142, stage, right)
            save_png(c, "BigClass/wabao_%s_%02d.png" % (name, stage))

    # Rest break: a steaming cup.
    c = Canvas(145, 145)
    c.circle(72, 72, 70, (255, 226, 200))
    c.rounded_rect(38, 62, 56, 50, 12, WHITE)
    ring(c, 98, 84, 13, 5, WHITE)
    c.rounded_rect(30, 110, 86, 8, 4, (230, 200, 170))
    for k in range(3):
        x = 52 + k * 14
        c.line(x, 54, x + 4, 44, 3, WHITE)
        c.line(x + 4, 44, x, 34, 3, WHITE)
    save_png(c, "BigClass/tc_img_rest.png")

    # Quick-answer race.
    c = Canvas(394, 134)
    c.rounded_rect(0, 0, 394, 134, 28, WHITE)
    c.rounded_rect(8, 8, 378, 118, 22, CREAM)
    c.polygon([(60, 30), (104, 30), (82, 67)], ORANGE)
    c.polygon([(82, 67), (60, 104), (104, 104)], ORANGE_DARK)
    c.rounded_rect(54, 24, 56, 8, 4, BROWN)
    c.rounded_rect(54, 102, 56, 8, 4, BROWN)
    for k in range(3):
        c.circle(200 + k * 50, 67, 12, ORANGE, 0.4 + 0.3 * k)
    save_png(c, "chatroom/compete_wait.png")
    c = Canvas(316, 246)
    c.rounded_rect(0, 10, 296, 236, 24, WHITE)
    c.rounded_rect(8, 18, 280, 220, 18, CREAM)
    c.circle(148, 110, 62, RED)
    c.rounded_rect(108, 100, 80, 20, 6, WHITE)
    save_png(c, "chatroom/compete_end.png")
    c = Canvas(316, 246)
    c.rounded_rect(0, 40, 296, 206, 24, WHITE)
    c.rounded_rect(8, 48, 280, 190, 18, CREAM)
    c.polygon([(108, 20), (188, 20), (176, 90), (120, 90)], GOLD)
    ring(c, 108, 46, 20, 6, GOLD_DARK)
    ring(c, 188, 46, 20, 6, GOLD_DARK)
    c.rounded_rect(138, 88, 20, 30, 4, GOLD_DARK)
    c.rounded_rect(118, 116, 60, 14, 5, BROWN)
    star(c, 148, 50, 16, WHITE)
    save_png(c, "chatroom/compete_true.png")
    c = Canvas(99, 99)
    c.circle(49.5, 54, 44, (0, 0, 0), 0.15)
    c.circle(49.5, 49.5, 45, RED)
    c.circle(49.5, 45, 34, (255, 120, 100))
    c.polygon([(52, 20), (34, 52), (48, 52), (44, 78), (66, 42), (52, 42)], WHITE)
    save_png(c, "chatroom/compete_action.png")

    # Dice: six faces and the rolling animation.
    for n in range(1, 7):
        c = Canvas(143, 164)
        die_face(c, 2, 14, 135, n)
        save_png(c, "chatroom/dice%d.png" % n)
    palette = [(255, 255, 255), (255, 255, 254), (250, 246, 240), DARK, RED, (200, 200, 200), (120, 120, 120),
               (60, 60, 60), (230, 225, 218)]
    frames = []
    for f in range(8):
        c = Canvas(226, 226)
        a = f * math.pi / 4
        s = 120
        cx, cy = 113, 113 - 30 * abs(math.sin(a))
        pts = [(cx + s / 1.5 * math.cos(a + k * math.pi / 2 + math.pi / 4),
                cy + s / 1.5 * math.sin(a + k * math.pi / 2 + math.pi / 4)) for k in range(4)]
        ellipse(c, 113, 200, 60 - 15 * abs(math.sin(a)), 10, (0, 0, 0), 0.25)
        c.polygon(pts, (230, 225, 218))
        c.polygon([((x - cx) * 0.92 + cx, (y - cy) * 0.92 + cy) for x, y in pts], WHITE)
        n = f % 6 + 1
        for k in range(n):
            ang = a + k * 2 * math.pi / max(1, n)
            rr = 0 if n == 1 else 30
            c.circle(cx + rr * math.cos(ang), cy + rr * math.sin(ang), 9, RED if n == 1 else DARK)
        frames.append((quantize(c, palette), 226, 226))
    save_gif(frames, palette, "chatroom/dice.gif", 8)
