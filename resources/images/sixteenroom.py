"""Pictures of the sixteen-seat window: the hint under the own panel, the hand-up and the
out-of-class test buttons."""
from canvas import Canvas, save_png, button, WHITE, DARK

SKY = (100, 196, 250)
SKY_DARK = (42, 140, 226)
ORANGE = (255, 170, 60)
CREAM = (252, 240, 225)


def hint():
    # A speech bubble with a raised hand and a pencil: what the buttons above it are for. The
    # window scales it into the space under the own panel, ignoring its shape.
    c = Canvas(240, 180)
    c.rounded_rect(10, 10, 220, 130, 24, WHITE)
    c.polygon([(60, 138), (90, 138), (58, 170)], WHITE)
    # The hand.
    c.rounded_rect(52, 58, 44, 50, 12, ORANGE)
    for i, top in enumerate((30, 24, 26, 34)):
        c.rounded_rect(52 + i * 11, top, 9, 40, 4.5, ORANGE)
    c.rounded_rect(90, 70, 22, 10, 5, ORANGE)
    # The pencil.
    c.line(140, 110, 196, 54, 14, SKY)
    c.line(189, 61, 201, 49, 14, (250, 214, 160))
    c.polygon([(132, 118), (136, 100), (150, 114)], SKY_DARK)
    save_png(c, "sixteen/img_tishi.png")


def hand_up_buttons():
    def draw(c):
        c.rounded_rect(14, 18, 13, 14, 4, WHITE)
        for i, top in enumerate((9, 7, 8, 11)):
            c.rounded_rect(14 + i * 3.3, top, 2.8, 13, 1.4, WHITE)
        c.rounded_rect(25, 21, 6, 3, 1.5, WHITE)
    for name, bg in (("btn_handup", ORANGE), ("btn_handup_checked", (214, 120, 20))):
        save_png(button(40, draw, bg), "sixteen/%s.png" % name)


def out_test_button():
    # A sheet with lines and a tick.
    def draw(c):
        c.rounded_rect(11, 8, 18, 24, 3, WHITE)
        for y in (14, 19, 24):
            c.line(14, y, 26, y, 1.6, SKY)
        c.line(22, 27, 25, 30, 2.2, DARK)
        c.line(25, 30, 31, 22, 2.2, DARK)
    save_png(button(40, draw, SKY), "sixteen/btn_out_test.png")


def draw():
    hint()
    hand_up_buttons()
    out_test_button()
