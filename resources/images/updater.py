"""Pictures of the updater's window (compiled into Update, not into the client)."""
from canvas import Canvas, save_png, ORANGE, WHITE

# Written beside the client's pictures, under resources/updater/image/.
OUT = "../updater/image/"


def draw():
    # Title: the quill logo, an upward arrow and a band, white on the window's orange.
    c = Canvas(391, 62)
    c.circle(31, 31, 29, WHITE)
    c.line(18, 44, 44, 18, 7, ORANGE)
    c.circle(18, 44, 4.5, ORANGE)
    c.polygon([(92, 6), (118, 32), (103, 32), (103, 56), (81, 56), (81, 32), (66, 32)], WHITE)
    c.rounded_rect(136, 14, 240, 14, 7, WHITE)
    c.rounded_rect(136, 38, 170, 10, 5, WHITE, 0.75)
    save_png(c, OUT + "titleImage.png")

    # Close button, 38 x 37: a white cross; hovered, on a darker disc.
    for name, disc in (("close_normal.png", None), ("close_hovered.png", (180, 60, 10))):
        c = Canvas(38, 37)
        if disc:
            c.circle(19, 18.5, 17, disc)
        else:
            c.circle(19, 18.5, 17, WHITE, 0.01)  # keeps the button's round shape as its mask
        c.line(12, 11.5, 26, 25.5, 3, WHITE)
        c.line(26, 11.5, 12, 25.5, 3, WHITE)
        save_png(c, OUT + name)
