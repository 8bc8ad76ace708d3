"""Pictures of the small-class room state: the team contest's picture laid over the board and the
award row's pictures (the "1v1" cup, the champion cup, three diamonds and the star)."""
import math

from canvas import Canvas, save_png, WHITE

RED = (255, 76, 1)
BLUE = (1, 168, 255)
GOLD = (255, 204, 64)
GOLD_DARK = (222, 150, 20)
SILVER = (205, 214, 226)
SILVER_DARK = (140, 152, 170)


def star_points(cx, cy, outer, inner, turn=-90):
    pts = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = math.radians(turn + k * 36)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def contest_picture():
    # Drawn small: the window scales it to the board, ignoring its shape. A red half and a blue
    # half, and a spark in the middle. No places are drawn for the teams' tiles: the window puts
    # them at fixed pixel offsets from the board's edges, which no picture scaled to the board
    # meets on every desktop; the tiles themselves show where the teams stand.
    c = Canvas(320, 180)
    c.rounded_rect(0, 0, 160, 180, 0, (255, 236, 226))
    c.rounded_rect(160, 0, 160, 180, 0, (224, 244, 255))
    c.circle(160, 90, 34, WHITE, 0.85)
    c.polygon([(168, 58), (146, 96), (158, 96), (150, 124), (176, 82), (163, 82)], GOLD)
    c.polygon(star_points(110, 40, 8, 3.5), RED, 0.5)
    c.polygon(star_points(210, 140, 8, 3.5), BLUE, 0.5)
    save_png(c, "chatroom/zb_img_pk.png")


def cup(c, body, dark):
    # A cup with two handles on a foot.
    c.circle(6, 9, 4, dark)
    c.circle(6, 9, 2, (0, 0, 0), 0)
    c.circle(22, 9, 4, dark)
    c.polygon([(6, 4), (22, 4), (19, 15), (9, 15)], body)
    c.rounded_rect(12, 14, 4, 5, 1, dark)
    c.rounded_rect(8, 19, 12, 4, 1.5, body)


def award_pictures():
    c = Canvas(28, 26)
    cup(c, GOLD, GOLD_DARK)
    c.polygon(star_points(14, 9, 4.5, 2), WHITE)
    save_png(c, "chatroom/1v1.png")

    c = Canvas(28, 26)
    cup(c, SILVER, SILVER_DARK)
    c.circle(14, 9, 3, GOLD)
    save_png(c, "chatroom/Reward_ChampionCup.png")

    for i, (light, dark) in enumerate((((120, 220, 255), (30, 140, 230)),
                                        ((255, 150, 200), (220, 50, 130)),
                                        ((170, 240, 150), (60, 170, 60)))):
        c = Canvas(24, 24)
        c.polygon([(6, 4), (18, 4), (22, 9), (12, 21), (2, 9)], dark)
        c.polygon([(6, 4), (18, 4), (15, 9), (9, 9)], light)
        c.polygon([(2, 9), (22, 9), (12, 21)], light, 0.45)
        save_png(c, "chatroom/Reward_Diamond%d.png" % i)

    c = Canvas(24, 24)
    c.polygon(star_points(12, 13, 10.5, 4.5), GOLD_DARK)
    c.polygon(star_points(12, 13, 8.5, 3.6), GOLD)
    save_png(c, "chatroom/Reward_Star.png")


def draw():
    contest_picture()
    award_pictures()
