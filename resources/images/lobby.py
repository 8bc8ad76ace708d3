"""Pictures of the lobby, its dialogs, the title bar and the recorded-lesson player."""
import math

from canvas import Canvas, save_png, save_gif, button, ORANGE, ORANGE_DARK, GREY, WHITE, PURPLE


def draw():
    # Prompt box background: a white card with an orange band and rounded corners.
    c = Canvas(358, 159)
    c.rounded_rect(0, 0, 358, 159, 16, WHITE)
    c.rounded_rect(0, 0, 358, 14, 7, ORANGE)
    c.rounded_rect(0, 7, 358, 7, 0, ORANGE)
    save_png(c, "classroom/loading_img_bj.png")

    # Logos: an orange disc with a white quill stroke.
    for rel, s in (("chatroom/tavrinlogo.png", 24), ("classroom/tavrinlogo.png", 26)):
        c = Canvas(s, s)
        c.circle(s / 2, s / 2, s / 2 - 0.5, ORANGE)
        c.line(s * 0.30, s * 0.72, s * 0.70, s * 0.28, s * 0.14, WHITE)
        c.circle(s * 0.30, s * 0.72, s * 0.09, WHITE)
        save_png(c, rel)

    # Splash picture.
    c = Canvas(480, 270)
    c.gradient((255, 140, 70), ORANGE_DARK)
    c.circle(240, 120, 56, WHITE)
    c.line(212, 148, 268, 92, 14, ORANGE)
    c.circle(212, 148, 9, ORANGE)
    c.rounded_rect(150, 200, 180, 10, 5, WHITE, 0.8)
    save_png(c, "classroom/init.png")

    # Title bar buttons, 20 x 20: plain and hover.
    for suffix, fg, bg in (("", GREY, None), ("_hover", WHITE, ORANGE)):
        save_png(button(20, lambda c: c.line(5, 10, 15, 10, 2, fg), bg), "message/icon_min%s.png" % suffix)
        save_png(button(20, lambda c: (c.line(6, 6, 14, 14, 2, fg), c.line(14, 6, 6, 14, 2, fg)), bg),
                 "message/icon_close%s.png" % suffix)

        def max_icon(c, fg=fg):
            c.rounded_rect(5, 5, 10, 10, 1, fg)
            c.rounded_rect(7, 8, 6, 5, 0, WHITE if not bg else bg)
        save_png(button(20, max_icon, bg), "message/icon_max%s.png" % suffix)

        def restore_icon(c, fg=fg):
            c.rounded_rect(7, 4, 9, 9, 1, fg)
            c.rounded_rect(8.5, 6.5, 6, 5, 0, WHITE if not bg else bg)
            c.rounded_rect(4, 7, 9, 9, 1, fg)
            c.rounded_rect(5.5, 9.5, 6, 5, 0, WHITE if not bg else bg)
        save_png(button(20, restore_icon, bg), "message/max_%s.png" % ("hover" if suffix else "nor"))

    # Play-back frame.
    c = Canvas(220, 20)
    c.rounded_rect(0, 0, 220, 20, 10, PURPLE)
    save_png(c, "player/img_background_title.png")
    c = Canvas(160, 96)
    c.gradient((150, 110, 220), (90, 60, 170))
    save_png(c, "player/bkg.png")
    save_png(button(30, lambda c: (c.line(10, 10, 20, 20, 3, WHITE), c.line(20, 10, 10, 20, 3, WHITE)), ORANGE),
             "player/icon_close.png")
    save_png(button(30, lambda c: c.polygon([(11, 8), (23, 15), (11, 22)], WHITE), ORANGE), "player/play.png")
    save_png(button(30, lambda c: (c.rounded_rect(9, 8, 4, 14, 1, WHITE), c.rounded_rect(17, 8, 4, 14, 1, WHITE)),
                    ORANGE), "player/pause.png")

    def corners(c, outward):
        for (x, y, dx, dy) in ((8, 8, 1, 1), (22, 8, -1, 1), (8, 22, 1, -1), (22, 22, -1, -1)):
            if not outward:
                x, y = x + 5 * dx, y + 5 * dy
                dx, dy = -dx, -dy
            c.line(x, y, x + 5 * dx, y, 2, WHITE)
            c.line(x, y, x, y + 5 * dy, 2, WHITE)
    save_png(button(30, lambda c: corners(c, True), ORANGE), "player/full_screen.png")
    save_png(button(30, lambda c: corners(c, False), ORANGE), "player/normal_screen.png")

    # Waiting animation: eight dots, the bright one going round.
    palette = [(255, 255, 255)] + [tuple(int(ORANGE[i] + (255 - ORANGE[i]) * k / 7.0) for i in range(3))
                                   for k in range(8)]
    size = 64
    frames = []
    for f in range(8):
        c = Canvas(size, size)
        for d in range(8):
            ang = 2 * math.pi * d / 8
            shade = (d - f) % 8
            col = palette[1 + shade]
            c.circle(size / 2 + 22 * math.cos(ang), size / 2 + 22 * math.sin(ang), 6, col)
        idx = []
        for p in c.px:
            if p[3] < 128:
                idx.append(0)
                continue
            best = min(range(1, len(palette)),
                       key=lambda i: sum((palette[i][j] - p[j]) ** 2 for j in range(3)))
            idx.append(best)
        frames.append((idx, size, size))
    save_gif(frames, palette, "sixteen/jiazai.gif", 10)

