"""Pictures of the small-class window: its background, the pen and undo buttons, the team score
panel's picture and team icons, the red-packet picture and the video-control button."""
import math

from canvas import Canvas, save_png, button, WHITE, DARK, GREY

PEN_COLOURS = ((0, 0, 0), (209, 2, 28), (253, 220, 1), (125, 210, 31), (34, 139, 247), (155, 13, 245))
CREAM = (252, 240, 225)
SKY = (100, 196, 250)
RED = (255, 76, 1)
BLUE = (1, 168, 255)
GOLD = (255, 204, 64)


def background():
    # Drawn small: the window scales it to the desktop, ignoring its shape.
    c = Canvas(480, 260)
    c.gradient((255, 248, 236), (255, 236, 214))
    for cx, cy, r, a in ((40, 220, 70, 0.25), (450, 30, 60, 0.2), (400, 240, 40, 0.18), (90, 40, 28, 0.15)):
        c.circle(cx, cy, r, (255, 214, 170), a)
    save_png(c, "classroom/img_bj.png")


def pencil(c, colour):
    # A pencil from bottom left to top right, its tip in the colour.
    c.line(13, 27, 27, 13, 7, colour)
    c.line(24.5, 15.5, 28.5, 11.5, 7, (250, 214, 160))
    c.polygon([(9, 31), (10.5, 25), (15, 29.5)], colour)


def pen_buttons():
    for i, colour in enumerate(PEN_COLOURS):
        c = button(40, lambda c, colour=colour: pencil(c, colour), WHITE)
        save_png(c, "classroom/btn_brush%d.png" % (i + 1))


def undo_button():
    def draw(c):
        # An arc turning back to the left with its arrow head.
        cx, cy, r = 21, 22, 8
        for k in range(0, 181, 6):
            a = math.radians(-90 + k)
            b = math.radians(-90 + k + 6)
            c.line(cx + r * math.cos(a), cy + r * math.sin(a), cx + r * math.cos(b), cy + r * math.sin(b), 3, DARK)
        c.line(21, 30, 15, 30, 3, DARK)
        c.polygon([(10, 14), (18, 9), (18, 19)], DARK)
    save_png(button(40, draw, WHITE), "classroom/btn_eraser.png")


def team_icons():
    for name, colour in (("btn-red", RED), ("btn-blue", BLUE)):
        def draw(c, colour=colour):
            c.circle(20, 20, 18, colour)
            c.circle(20, 20, 13, WHITE, 0.35)
            c.polygon([(22, 8), (13, 22), (19, 22), (17, 32), (27, 17), (21, 17)], WHITE)
        save_png(button(40, draw), "classroom/%s.png" % name)


def pk_picture():
    # Two teams facing each other with a spark between them; scaled into the panel.
    c = Canvas(200, 120)
    c.rounded_rect(4, 14, 88, 92, 18, RED, 0.9)
    c.rounded_rect(108, 14, 88, 92, 18, BLUE, 0.9)
    c.circle(48, 60, 22, WHITE, 0.9)
    c.circle(152, 60, 22, WHITE, 0.9)
    c.polygon([(104, 20), (86, 64), (99, 64), (92, 102), (116, 52), (102, 52)], GOLD)
    save_png(c, "classroom/img_pk.png")


def red_packet():
    c = Canvas(96, 120)
    c.rounded_rect(8, 6, 80, 108, 10, (222, 36, 36))
    c.polygon([(8, 30), (48, 54), (88, 30), (88, 16), (8, 16)], (196, 20, 20))
    c.circle(48, 54, 13, GOLD)
    c.circle(48, 54, 8, (238, 170, 30))
    save_png(c, "classroom/img_habao.png")


def video_control():
    # A camera with a question mark: the help panel behind the button.
    for name, bg in (("btn_video_control", SKY), ("btn_video_control_checked", (42, 140, 226))):
        def draw(c):
            c.rounded_rect(9, 13, 16, 14, 3, WHITE)
            c.polygon([(25, 20), (32, 15), (32, 25)], WHITE)
            c.circle(17, 20, 3, GREY)
        save_png(button(40, draw, bg), "classroom/%s.png" % name)


def draw():
    background()
    pen_buttons()
    undo_button()
    team_icons()
    pk_picture()
    red_packet()
    video_control()
