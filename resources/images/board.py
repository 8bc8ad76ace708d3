"""Pictures of the whiteboard: the pen cursor."""
from canvas import Canvas, save_png, DARK, WHITE, ORANGE


def draw():
    # Pen cursor, 32 x 32: the pen's tip sits at the centre, which is the cursor's hot spot.
    c = Canvas(32, 32)
    c.line(19.5, 12.5, 28, 4, 7, WHITE)
    c.line(19.5, 12.5, 28, 4, 4.5, ORANGE)
    c.polygon([(16, 16), (17, 11), (21, 15)], DARK)
    c.line(26, 6, 28.5, 3.5, 4.5, DARK)
    c.circle(16, 16, 1.2, DARK)
    save_png(c, "sixteen/zb_mouse_pen.png")
