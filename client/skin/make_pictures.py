#!/usr/bin/env python3
"""Draws the client's skin pictures (flat shapes with alpha) into QPZ/ and Common/.

Every text the dialogs draw on a picture reaches a contrast of at least 4.5:1 against it: the
log-in dialog's labels are black on the light background, the edits' white text and the UI
list's black text both sit on the mid-grey input frame, the drop-down's black entries on its
light rows. The log-in button carries its caption "登录"; the title-bar buttons show what they do
(close, minimise, the proxy settings' gear, the account sign).

Run once after changing a picture: python3 client/skin/make_pictures.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 4  # per axis: shapes are drawn at 4 x 4 samples per pixel for smooth edges


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


# Shapes: functions of a point (x, y) in pixel units that say whether it is inside.
def rounded(x0, y0, x1, y1, radius):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        dx = max(x0 + radius - x, x - (x1 - radius), 0)
        dy = max(y0 + radius - y, y - (y1 - radius), 0)
        return dx * dx + dy * dy <= radius * radius
    return inside


def segment(ax, ay, bx, by, width):
    length2 = (bx - ax) ** 2 + (by - ay) ** 2
    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / length2))
        px, py = ax + t * (bx - ax), ay + t * (by - ay)
        return (x - px) ** 2 + (y - py) ** 2 <= width * width / 4
    return inside


def circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def ring(cx, cy, inner, outer):
    return lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def minus(shape, cut):
    return lambda x, y: shape(x, y) and not cut(x, y)


def gear(cx, cy, outer, inner, hole, teeth=8):
    def inside(x, y):
        dx, dy = x - cx, y - cy
        r = math.hypot(dx, dy)
        if r < hole:
            return False
        if r <= inner:
            return True
        tooth = (math.atan2(dy, dx) / (2 * math.pi) * teeth) % 1.0
        return r <= outer and 0.25 <= tooth <= 0.75
    return inside


def layered(layers):
    """A picture of shapes painted in order, each (shape, (r, g, b)), over transparency."""
    def make(width, height):
        def pixel(x, y):
            total = [0.0, 0.0, 0.0, 0.0]  # premultiplied sums over the samples
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px, py = x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES
                    colour = None
                    for shape, paint in layers:
                        if shape(px, py):
                            colour = paint
                    if colour is not None:
                        total[0] += colour[0]
                        total[1] += colour[1]
                        total[2] += colour[2]
                        total[3] += 1
            if total[3] == 0:
                return (0, 0, 0, 0)
            return tuple(int(round(total[i] / total[3])) for i in range(3)) + \
                (int(round(255 * total[3] / (SAMPLES * SAMPLES))),)
        return pixel
    return make


def with_mask(make_base, mask, left, top, colour):
    """A picture with a coverage mask (rows of hexadecimal digits, 0 to f) painted over it."""
    def make(width, height):
        base = make_base(width, height)
        def pixel(x, y):
            r, g, b, a = base(x, y)
            row, column = y - top, x - left
            if 0 <= row < len(mask) and 0 <= column < len(mask[row]):
                cover = int(mask[row][column], 16) / 15
                r, g, b = (int(round(c * cover + o * (1 - cover))) for c, o in zip(colour, (r, g, b)))
            return (r, g, b, a)
        return pixel
    return make


def gradient(top, bottom):
    def make(width, height):
        def pixel(x, y):
            t = y / max(height - 1, 1)
            return tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
        return pixel
    return make


def tiles(width, height):
    """The avatar sheet: 8 x 3 tiles of 78 pixels, each its own colour with a light face."""
    def pixel(x, y):
        index = (y // 78) * 8 + x // 78
        tx, ty = x % 78, y % 78
        base = ((index * 53) % 200 + 40, (index * 97) % 200 + 40, (index * 31) % 200 + 40)
        if (tx - 39) ** 2 + (ty - 33) ** 2 <= 15 * 15:
            return (250, 235, 215, 255)
        return (*base, 255)
    return pixel


def strip(width, height):
    """Eight 17 x 16 check-box cells: unchecked, hover, pressed, disabled, then checked likewise."""
    shades = [(255, 255, 255), (210, 230, 255), (150, 190, 240), (200, 200, 200)]
    def pixel(x, y):
        cell, cx = divmod(x, 17)
        colour = shades[cell % 4]
        if cx == 0 or cx >= 14 or y <= 1 or y >= 15:
            return (0, 0, 0, 0)
        if cx == 1 or cx == 13 or y == 2 or y == 14:
            return (60, 60, 60, 255)
        if cell >= 4 and 4 <= cx <= 10 and 5 <= y <= 11:
            return (20, 120, 20, 255)
        return (*colour, 255)
    return pixel


# "登录" in Noto Sans CJK SC Bold at 26 pixels: coverage of each pixel, 0 (none) to f (full).
CAPTION = [
    "000000000000004700040000000000000000000000000000000",
    "007aaaaaaab73dff306fb200000000000000000000001420000",
    "00afffffffffbcffa7fffb0000000efffffffffffffffffd000",
    "00afffffffff76ffffffa12000000efffffffffffffffffc000",
    "00053000cffd00cfffe707fa10000deeeeeeeeeeeeeefffc000",
    "006fe809fff7004fffb08fff90000000000000000000cffb000",
    "00afffbfffb00009fffcfff8000000fffffffffffffffffb000",
    "0007efffffbbbbbbfffffe50000000fffffffffffffffffa000",
    "00009ffffffffffffffffd50000000ddddddddddddddfff9000",
    "001afffebffffffffdeffffa20000000000000000000eff9000",
    "04dffff600000000005effffe707ccccccccccccccccfffdcc8",
    "7fffff60000000000005efffe509ffffffffffffffffffffffa",
    "2dffdeffffffffffffffd9ef8009ffffffffffffffffffffffa",
    "04d80effffffffffffffc0390000007b30000cffb00004d9000",
    "00000effbaaaaaaaadffc000000008ffe9100cfff5005effb20",
    "00000eff700000000cffc000000009ffffc30cfffd17efffb20",
    "00000effbaaaaaaaadffc0000000005dfffc0cffffcffff9000",
    "00000effffffffffffffc00000000002bfd48efffffffe60000",
    "00000effffffffffffffc000000000000abeffffffffe200000",
    "0000002aef400003fda2000000000028cfffffffadfffd50000",
    "0000000dffa00009ffd0000000006befffffeeffa3dffffa400",
    "00000009ffe0000eff8000000009ffffffd71cffa02cfffffc7",
    "07ccccccffdccccfffcccccc8002efffc6101dffa001afffff7",
    "0affffffffffffffffffffffa0007ea405ffffff900004cffa0",
    "0affffffffffffffffffffffa000010000cffffd40000004910",
    "00000000000000000000000000000000007bba8200000000000",
]

WHITE = (255, 255, 255)
# The input frame: luminance 0.18, so that white text and black text both reach 4.5:1 on it.
FRAME, FRAME_EDGE, FOCUS_EDGE = (100, 120, 135), (150, 165, 180), (255, 255, 255)
ROW, ROW_EDGE = (238, 242, 250), (120, 130, 150)


def frame(edge, edge_width):
    return layered([(rounded(0, 0, 254, 36, 5), edge),
                    (rounded(edge_width, edge_width, 254 - edge_width, 36 - edge_width, 4), FRAME)])


def row(top_edge, bottom_edge):
    radius = 3 if top_edge or bottom_edge else 0
    top = 1 if top_edge else 0
    bottom = 35 if bottom_edge else 36
    return layered([(rounded(0, 0, 212, 36, radius), ROW_EDGE),
                    (rounded(1, top, 211, bottom, max(radius - 1, 0)), ROW)])


def triangle(colour, up):
    def inside(x, y):
        height = (8 - y) if up else y
        return abs(x - 6) <= 6 * (1 - height / 8)
    return layered([(inside, colour)])


def log_in_button(fill, text):
    body = layered([(rounded(0, 0, 272, 58, 8), fill)])
    return with_mask(body, CAPTION, (272 - len(CAPTION[0])) // 2, (58 - len(CAPTION)) // 2, text)


def title_button(width, fill, sign):
    return layered([(rounded(0, 0, width, 24, 4), fill)] + [(shape, WHITE) for shape in sign])


def sign(shapes, colour):
    return layered([(shape, colour) for shape in shapes])


CLOSE_SIGN = [segment(7, 7, 17, 17, 2.2), segment(17, 7, 7, 17, 2.2)]
MINIMISE_SIGN = [segment(6.5, 16, 17.5, 16, 2.2)]
PROXY_SIGN = [gear(22.5, 12, 8, 6, 2.6)]  # the gear of the proxy and line settings
ACCOUNT_SIGN = [circle(19, 8, 3.6),  # a person with a plus: opening an account
                minus(rounded(12, 13, 26, 25, 6), rounded(0, 20, 45, 24, 0)),
                segment(31, 13, 38, 13, 2), segment(34.5, 9.5, 34.5, 16.5, 2)]
USER_SIGN = [circle(9, 5.5, 4), minus(circle(9, 19, 8), lambda x, y: y > 17)]
LOCK_SIGN = [minus(ring(8, 7, 3, 5), lambda x, y: y > 7), rounded(1, 7, 15, 18, 2)]
MODE_SIGN = [minus(rounded(0, 1, 18, 17, 2), rounded(2, 5, 16, 15, 0)),
             rounded(4, 7, 8, 13, 0), rounded(10, 7, 14, 13, 0)]
CLOSE, MINIMISE, BUTTON = (196, 43, 28), (70, 84, 104), (45, 95, 160)
ICON = (235, 240, 245)

PICTURES = {
    # Light, so that the black labels, the version and the progress text read on it.
    "QPZ/BG.png": (660, 366, gradient((236, 241, 248), (196, 210, 230))),
    "QPZ/LOGO.png": (173, 180, layered([(circle(86.5, 90, 86), (240, 180, 40)),
                                        (ring(86.5, 90, 60, 70), WHITE)])),
    "QPZ/进度条底.png": (300, 6, layered([(rounded(0, 0, 300, 6, 2), (205, 215, 228))])),
    "QPZ/进度条.png": (300, 6, layered([(rounded(0, 0, 300, 6, 2), (170, 225, 180))])),
    "QPZ/输入框.png": (254, 36, frame(FRAME_EDGE, 1)),
    "QPZ/输入框高亮.png": (254, 36, frame(FOCUS_EDGE, 2)),
    "QPZ/用户名icon.png": (18, 18, sign(USER_SIGN, ICON)),
    "QPZ/密码icon.png": (16, 18, sign(LOCK_SIGN, ICON)),
    "QPZ/icon-模式.png": (18, 18, sign(MODE_SIGN, (255, 210, 90))),
    "QPZ/下三角.png": (12, 8, triangle((225, 230, 235), up=False)),
    "QPZ/下三角划过.png": (12, 8, triangle(WHITE, up=False)),
    "QPZ/下三角按下.png": (12, 8, triangle((255, 210, 90), up=False)),
    "QPZ/上三角.png": (12, 8, triangle((90, 100, 120), up=True)),
    "QPZ/上三角划过.png": (12, 8, triangle((30, 40, 60), up=True)),
    "QPZ/上三角按下.png": (12, 8, triangle((30, 90, 170), up=True)),
    "QPZ/登录模式展开底版head.png": (212, 36, row(True, False)),
    "QPZ/登录模式展开底版body.png": (212, 36, row(False, False)),
    "QPZ/登录模式展开底版tail.png": (212, 36, row(False, True)),
    "QPZ/勾选框.png": (15, 15, layered([(rounded(0, 0, 15, 15, 2), (60, 60, 60)),
                                       (rounded(1, 1, 14, 14, 1.5), WHITE)])),
    "QPZ/勾选框选中.png": (15, 15, layered([(rounded(0, 0, 15, 15, 2), (30, 110, 50)),
                                         (segment(3.5, 7.5, 6.5, 10.5, 2), WHITE),
                                         (segment(6.5, 10.5, 11.5, 4.5, 2), WHITE)])),
    "QPZ/登录按钮.png": (272, 58, log_in_button((30, 90, 170), WHITE)),
    "QPZ/登录按钮划过.png": (272, 58, log_in_button((45, 110, 200), WHITE)),
    "QPZ/登录按钮按下.png": (272, 58, log_in_button((20, 65, 135), WHITE)),
    "QPZ/登录按钮禁用.png": (272, 58, log_in_button((85, 95, 110), (240, 240, 240))),
    "QPZ/关闭常态.png": (24, 24, title_button(24, CLOSE, CLOSE_SIGN)),
    "QPZ/关闭划过.png": (24, 24, title_button(24, (225, 60, 45), CLOSE_SIGN)),
    "QPZ/关闭按下.png": (24, 24, title_button(24, (140, 25, 15), CLOSE_SIGN)),
    "QPZ/最小化.png": (24, 24, title_button(24, MINIMISE, MINIMISE_SIGN)),
    "QPZ/最小化划过.png": (24, 24, title_button(24, (95, 112, 138), MINIMISE_SIGN)),
    "QPZ/最小化按下.png": (24, 24, title_button(24, (45, 55, 70), MINIMISE_SIGN)),
    "QPZ/脱机.png": (45, 24, title_button(45, BUTTON, ACCOUNT_SIGN)),
    "QPZ/脱机划过.png": (45, 24, title_button(45, (60, 120, 200), ACCOUNT_SIGN)),
    "QPZ/脱机按下.png": (45, 24, title_button(45, (25, 60, 110), ACCOUNT_SIGN)),
    "QPZ/配置.png": (45, 24, title_button(45, BUTTON, PROXY_SIGN)),
    "QPZ/配置划过.png": (45, 24, title_button(45, (60, 120, 200), PROXY_SIGN)),
    "QPZ/配置按下.png": (45, 24, title_button(45, (25, 60, 110), PROXY_SIGN)),
    "Common/头像选择.png": (624, 234, lambda w, h: tiles(w, h)),
    "Common/向导背景.png": (400, 300, gradient((240, 245, 250), (190, 205, 225))),
    "Common/strip108.png": (136, 16, lambda w, h: strip(w, h)),
    "Common/strip148.png": (136, 16, lambda w, h: strip(w, h)),
}

if __name__ == "__main__":
    for name, (width, height, make) in PICTURES.items():
        path = os.path.join(HERE, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, width, height, make(width, height))
