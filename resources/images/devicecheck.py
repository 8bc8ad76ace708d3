"""Pictures of the device-check wizard: background, step icons, panels, speed gauge and buttons.

Large panels are drawn at half their design size; the wizard stretches them as border images.
"""
import math

from canvas import Canvas, save_png, ORANGE, ORANGE_DARK, GREY, DARK, WHITE

YELLOW = (245, 198, 78)
GREEN = (76, 186, 110)
RED = (235, 84, 70)
LIGHT = (250, 246, 238)
SKY_TOP = (92, 112, 226)
SKY_BOTTOM = (150, 104, 214)


def rel(name):
    return "DeviceDetection/" + name


# --- icons: drawn around (cx, cy) with size s ------------------------------------------------

def ring_arc(c, cx, cy, r, width, a0, a1, col):
    """A ring of the given width from angle a0 to a1 (degrees, counter-clockwise from +x, y up)."""
    def inside(px, py):
        d = math.hypot(px - cx, py - cy)
        if not (r - width / 2.0 <= d <= r + width / 2.0):
            return False
        a = math.degrees(math.atan2(cy - py, px - cx)) % 360
        return a0 <= a <= a1 if a0 <= a1 else (a >= a0 or a <= a1)
    c.shape(inside, col, 1.0, (cx - r - width, cy - r - width, cx + r + width, cy + r + width))


def icon_wifi(c, cx, cy, s, col):
    for k in (0.95, 0.65, 0.35):
        ring_arc(c, cx, cy + s * 0.35, s * k * 0.75, s * 0.11, 45, 135, col)
    c.circle(cx, cy + s * 0.3, s * 0.08, col)


def icon_camera(c, cx, cy, s, col, hole):
    c.rounded_rect(cx - s * 0.45, cy - s * 0.28, s * 0.65, s * 0.56, s * 0.1, col)
    c.polygon([(cx + s * 0.22, cy - s * 0.08), (cx + s * 0.45, cy - s * 0.24),
               (cx + s * 0.45, cy + s * 0.24), (cx + s * 0.22, cy + s * 0.08)], col)
    c.circle(cx - s * 0.13, cy, s * 0.13, hole)


def icon_speaker(c, cx, cy, s, col, waves=2):
    c.rounded_rect(cx - s * 0.42, cy - s * 0.13, s * 0.18, s * 0.26, s * 0.03, col)
    c.polygon([(cx - s * 0.26, cy - s * 0.13), (cx - s * 0.02, cy - s * 0.34),
               (cx - s * 0.02, cy + s * 0.34), (cx - s * 0.26, cy + s * 0.13)], col)
    for k in range(waves):
        ring_arc(c, cx - s * 0.02, cy, s * (0.16 + 0.14 * k), s * 0.07, 305, 55, col)


def icon_microphone(c, cx, cy, s, col):
    c.rounded_rect(cx - s * 0.13, cy - s * 0.42, s * 0.26, s * 0.5, s * 0.13, col)
    ring_arc(c, cx, cy - s * 0.06, s * 0.25, s * 0.07, 180, 360, col)
    c.line(cx, cy + s * 0.2, cx, cy + s * 0.38, s * 0.07, col)
    c.line(cx - s * 0.15, cy + s * 0.4, cx + s * 0.15, cy + s * 0.4, s * 0.07, col)


def icon_check(c, cx, cy, s, col):
    c.line(cx - s * 0.3, cy, cx - s * 0.08, cy + s * 0.22, s * 0.12, col)
    c.line(cx - s * 0.08, cy + s * 0.22, cx + s * 0.32, cy - s * 0.2, s * 0.12, col)


def icon_cross(c, cx, cy, s, col):
    c.line(cx - s * 0.25, cy - s * 0.25, cx + s * 0.25, cy + s * 0.25, s * 0.12, col)
    c.line(cx + s * 0.25, cy - s * 0.25, cx - s * 0.25, cy + s * 0.25, s * 0.12, col)


def icon_arrow(c, cx, cy, s, col, left=False):
    d = -1 if left else 1
    c.line(cx - d * s * 0.3, cy, cx + d * s * 0.1, cy, s * 0.12, col)
    c.polygon([(cx + d * s * 0.34, cy), (cx + d * s * 0.05, cy - s * 0.25), (cx + d * s * 0.05, cy + s * 0.25)], col)


def icon_again(c, cx, cy, s, col):
    ring_arc(c, cx, cy, s * 0.28, s * 0.1, 60, 360, col)
    c.polygon([(cx + s * 0.14, cy - s * 0.42), (cx + s * 0.36, cy - s * 0.24), (cx + s * 0.08, cy - s * 0.14)], col)


def icon_play(c, cx, cy, s, col):
    c.polygon([(cx - s * 0.2, cy - s * 0.3), (cx + s * 0.3, cy), (cx - s * 0.2, cy + s * 0.3)], col)


def icon_headset(c, cx, cy, s, col):
    ring_arc(c, cx, cy + s * 0.05, s * 0.3, s * 0.08, 0, 180, col)
    c.rounded_rect(cx - s * 0.38, cy, s * 0.16, s * 0.3, s * 0.05, col)
    c.rounded_rect(cx + s * 0.22, cy, s * 0.16, s * 0.3, s * 0.05, col)


def icon_clock(c, cx, cy, s, col):
    ring_arc(c, cx, cy, s * 0.32, s * 0.08, 0, 360, col)
    c.line(cx, cy, cx, cy - s * 0.2, s * 0.07, col)
    c.line(cx, cy, cx + s * 0.14, cy, s * 0.07, col)


# --- whole pictures ---------------------------------------------------------------------------

def pill(w, h, fill, icon=None, icon_col=WHITE, border=None, at=0.5):
    c = Canvas(w, h)
    if border:
        c.rounded_rect(0, 0, w, h, h / 2.0, border)
        c.rounded_rect(2, 2, w - 4, h - 4, h / 2.0 - 2, fill)
    else:
        c.rounded_rect(0, 0, w, h, h / 2.0, fill)
    if icon:
        icon(c, w * at, h / 2.0, h * 0.8, icon_col)
    return c


def disc(size, fill, icon=None, icon_col=WHITE, scale=0.6):
    c = Canvas(size, size)
    c.circle(size / 2.0, size / 2.0, size / 2.0 - 0.5, fill)
    if icon:
        icon(c, size / 2.0, size / 2.0, size * scale, icon_col)
    return c


def card(w, h, radius, fill=WHITE, shade=True):
    c = Canvas(w, h)
    if shade:
        c.rounded_rect(0, 2, w, h - 2, radius, (40, 40, 80), 0.18)
    c.rounded_rect(1, 0, w - 2, h - 3, radius, fill)
    return c


def gauge(level):
    """Speed gauge 152 x 117: a grey arc filled from the left up to level (1..4).

    The network page shows a frame as a pixmap over frame 1, its label's own picture, so every
    frame covers frame 1 wholly: no needle, and the fill always starts at the same end.
    """
    c = Canvas(152, 117)
    cx, cy, r = 76.0, 92.0, 66.0
    ring_arc(c, cx, cy, r, 16, 0, 180, (225, 225, 232))
    colours = {1: RED, 2: YELLOW, 3: YELLOW, 4: GREEN}
    ring_arc(c, cx, cy, r, 16, 180 - 45 * level, 180, colours[level])
    for k in range(1, 4):
        a = math.radians(180 - 45 * k)
        c.line(cx + math.cos(a) * (r - 8), cy - math.sin(a) * (r - 8),
               cx + math.cos(a) * (r + 8), cy - math.sin(a) * (r + 8), 2, WHITE)
    c.circle(cx, cy, 10, colours[level])
    return c


def draw():
    # Background: a sky gradient with a few soft bubbles.
    c = Canvas(683, 384)
    c.gradient(SKY_TOP, SKY_BOTTOM)
    for (x, y, r, a) in ((80, 330, 70, 0.10), (610, 60, 90, 0.08), (560, 340, 40, 0.12), (140, 90, 30, 0.10)):
        c.circle(x, y, r, WHITE, a)
    save_png(c, rel("test_background_img.png"))

    save_png(disc(57, WHITE, lambda c, x, y, s, col: icon_arrow(c, x, y, s, col, left=True), ORANGE),
             rel("btn_back.png"))

    c = Canvas(204, 4)
    for x in range(0, 204, 12):
        c.rounded_rect(x, 0, 8, 4, 2, WHITE, 0.85)
    save_png(c, rel("test_img_line.png"))

    # Step icons (white, on the wizard's yellow discs) and the step verdicts.
    for name, fn in (("wifi", icon_wifi), ("camera", lambda c, x, y, s, col: icon_camera(c, x, y, s, col, YELLOW)),
                     ("volume", icon_speaker), ("microphone", icon_microphone)):
        c = Canvas(36, 36)
        fn(c, 18, 18, 30, WHITE)
        save_png(c, rel("test_icon_%s.png" % name))
        save_png(disc(39, ORANGE, fn if name != "camera" else
                      (lambda c, x, y, s, col: icon_camera(c, x, y, s, col, ORANGE)), WHITE, 0.7),
                 rel("test_resulticon_%s.png" % name))
    save_png(disc(57, GREEN, icon_check), rel("test_icon_pass.png"))
    save_png(disc(57, RED, icon_cross), rel("test_icon_failed.png"))

    # Panels and cards.
    save_png(card(343, 262, 22, LIGHT), rel("text_img_light.png"))
    save_png(pill(202, 43, ORANGE), rel("text_img_remind.png"))
    c = card(353, 182, 18)
    c.rounded_rect(40, 14, 273, 6, 3, YELLOW)
    save_png(c, rel("test_img_begin.png"))
    c = card(466, 221, 18)
    c.rounded_rect(20, 108, 426, 1.5, 0, (230, 230, 236))
    save_png(c, rel("test_img_result.png"))
    save_png(pill(200, 48, ORANGE_DARK), rel("test_result_title.png"))
    save_png(card(277, 131, 14), rel("test_img_tc.png"))
    c = Canvas(268, 114)
    c.rounded_rect(0, 0, 268, 100, 18, DARK, 0.85)
    c.polygon([(120, 99), (148, 99), (134, 114)], DARK, 0.85)
    save_png(c, rel("manyTimes.png"))
    c = Canvas(297, 210)
    c.rounded_rect(0, 0, 297, 190, 20, (255, 236, 170))
    c.polygon([(250, 189), (282, 189), (290, 210)], (255, 236, 170))
    save_png(c, rel("test_img_care.png"))

    # Mascot: a round orange bird with a quill-shaped crest.
    c = Canvas(135, 214)
    c.circle(67, 140, 62, ORANGE)
    c.circle(67, 150, 40, (255, 214, 170))
    c.circle(67, 70, 44, ORANGE)
    c.circle(52, 64, 10, WHITE)
    c.circle(82, 64, 10, WHITE)
    c.circle(54, 66, 5, DARK)
    c.circle(84, 66, 5, DARK)
    c.polygon([(60, 80), (74, 80), (67, 92)], YELLOW)
    c.line(67, 28, 90, 4, 8, ORANGE_DARK)
    c.rounded_rect(36, 196, 22, 12, 6, YELLOW)
    c.rounded_rect(76, 196, 22, 12, 6, YELLOW)
    save_png(c, rel("test_img_pelnik.png"))

    # Network gauge frames 1 (bad) to 4 (good).
    for level in range(1, 5):
        save_png(gauge(level), rel("test_icon_speed%d.png" % level))

    # Speaker picture.
    save_png(disc(152, YELLOW, lambda c, x, y, s, col: icon_speaker(c, x, y, s, col, 3), WHITE, 0.62),
             rel("test_icon_volume3.png"))

    # Buttons, 182 x 48.
    # The countdown's digits sit right of the middle of the "checking" button.
    save_png(pill(182, 48, (255, 242, 226), icon_clock, ORANGE, ORANGE, 0.36), rel("btn_zzjc.png"))
    save_png(pill(182, 48, ORANGE, icon_play), rel("btn_ksjc.png"))
    save_png(pill(182, 48, WHITE, icon_again, ORANGE, ORANGE), rel("btn_cxjc.png"))
    save_png(pill(182, 48, ORANGE, icon_headset), rel("btn_qzjszc.png"))
    save_png(pill(182, 48, ORANGE, icon_check), rel("btn_qd.png"))
    save_png(pill(182, 48, (200, 200, 206), lambda c, x, y, s, col: icon_arrow(c, x, y, s, col, left=True)),
             rel("btn_tcjc.png"))
    save_png(pill(182, 48, ORANGE, icon_arrow), rel("btn_jxjc.png"))
    save_png(pill(182, 48, (200, 200, 206), icon_cross), rel("btn_cannot.png"))
    save_png(pill(182, 48, ORANGE, icon_check), rel("btn_can.png"))
    save_png(disc(43, (200, 200, 206), icon_cross, WHITE, 0.7), rel("btn_dtq_close.png"))

    c = Canvas(24, 14)
    c.line(5, 4, 12, 10, 2.5, GREY)
    c.line(12, 10, 19, 4, 2.5, GREY)
    save_png(c, rel("test_icon_down.png"))
