"""The head-picture picker's panel."""
from canvas import Canvas, save_png, ORANGE, WHITE

CREAM = (255, 248, 240)


def draw():
    w, h = 598, 507
    c = Canvas(w, h)
    c.rounded_rect(0, 0, w, h, 16, ORANGE)
    c.rounded_rect(6, 6, w - 12, h - 12, 12, CREAM)
    c.rounded_rect(6, 6, w - 12, 120, 12, WHITE)
    save_png(c, "sixteen/headselectedbkg.png")
