#!/usr/bin/env python3
"""Draws the client's simple skin pictures (flat shapes with alpha) into QPZ/ and Common/.

Run once after changing a picture: python3 client/skin/make_pictures.py
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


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


def box(fill, border=None, radius=4, alpha=255):
    """A rounded box: fill inside, a one-pixel border, transparent corners."""
    def make(width, height):
        def pixel(x, y):
            dx = max(radius - x, x - (width - 1 - radius), 0)
            dy = max(radius - y, y - (height - 1 - radius), 0)
            if dx * dx + dy * dy > radius * radius:
                return (0, 0, 0, 0)
            edge = x == 0 or y == 0 or x == width - 1 or y == height - 1 or \
                dx * dx + dy * dy > (radius - 1) * (radius - 1)
            colour = border if (edge and border) else fill
            return (*colour, alpha)
        return pixel
    return make


def triangle(colour, up):
    def make(width, height):
        def pixel(x, y):
            row = (height - 1 - y) if up else y
            half = (width / 2) * (1 - row / height)
            inside = abs(x + 0.5 - width / 2) <= half
            return (*colour, 255) if inside else (0, 0, 0, 0)
        return pixel
    return make


def disc(colour):
    def make(width, height):
        def pixel(x, y):
            r = min(width, height) / 2
            inside = (x + 0.5 - width / 2) ** 2 + (y + 0.5 - height / 2) ** 2 <= r * r
            return (*colour, 255) if inside else (0, 0, 0, 0)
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


def gradient(top, bottom):
    def make(width, height):
        def pixel(x, y):
            t = y / max(height - 1, 1)
            return tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
        return pixel
    return make


BLUE, LIGHT, DARK, GREY = (40, 110, 200), (90, 160, 240), (20, 70, 150), (150, 150, 150)
PICTURES = {
    "QPZ/BG.png": (660, 366, gradient((30, 60, 110), (10, 20, 40))),
    "QPZ/LOGO.png": (173, 180, disc((240, 180, 40))),
    "QPZ/进度条底.png": (300, 6, box((60, 60, 60), radius=2)),
    "QPZ/进度条.png": (300, 6, box((60, 200, 90), radius=2)),
    "QPZ/输入框.png": (254, 36, box((30, 40, 60), (120, 130, 150), alpha=200)),
    "QPZ/输入框高亮.png": (254, 36, box((30, 40, 60), (90, 170, 255), alpha=230)),
    "QPZ/用户名icon.png": (18, 18, disc((220, 220, 220))),
    "QPZ/密码icon.png": (16, 18, box((220, 220, 220), radius=2)),
    "QPZ/icon-模式.png": (18, 18, box((255, 200, 60), radius=3)),
    "QPZ/下三角.png": (12, 8, triangle((200, 200, 200), up=False)),
    "QPZ/下三角划过.png": (12, 8, triangle((255, 255, 255), up=False)),
    "QPZ/下三角按下.png": (12, 8, triangle((90, 170, 255), up=False)),
    "QPZ/上三角.png": (12, 8, triangle((200, 200, 200), up=True)),
    "QPZ/上三角划过.png": (12, 8, triangle((255, 255, 255), up=True)),
    "QPZ/上三角按下.png": (12, 8, triangle((90, 170, 255), up=True)),
    "QPZ/登录模式展开底版head.png": (212, 36, box((235, 240, 250), (120, 130, 150), radius=3)),
    "QPZ/登录模式展开底版body.png": (212, 36, box((225, 232, 245), radius=0)),
    "QPZ/登录模式展开底版tail.png": (212, 36, box((215, 225, 240), (120, 130, 150), radius=3)),
    "QPZ/勾选框.png": (15, 15, box((255, 255, 255), (60, 60, 60), radius=2)),
    "QPZ/勾选框选中.png": (15, 15, box((60, 180, 80), (60, 60, 60), radius=2)),
    "QPZ/登录按钮.png": (272, 58, box(BLUE, radius=8)),
    "QPZ/登录按钮划过.png": (272, 58, box(LIGHT, radius=8)),
    "QPZ/登录按钮按下.png": (272, 58, box(DARK, radius=8)),
    "QPZ/登录按钮禁用.png": (272, 58, box(GREY, radius=8)),
    "QPZ/关闭常态.png": (24, 24, box((180, 60, 60), radius=3)),
    "QPZ/关闭划过.png": (24, 24, box((230, 80, 80), radius=3)),
    "QPZ/关闭按下.png": (24, 24, box((130, 30, 30), radius=3)),
    "QPZ/最小化.png": (24, 24, box((90, 90, 110), radius=3)),
    "QPZ/最小化划过.png": (24, 24, box((130, 130, 160), radius=3)),
    "QPZ/最小化按下.png": (24, 24, box((60, 60, 80), radius=3)),
    "QPZ/脱机.png": (45, 24, box((70, 120, 90), radius=3)),
    "QPZ/脱机划过.png": (45, 24, box((100, 170, 120), radius=3)),
    "QPZ/脱机按下.png": (45, 24, box((40, 80, 60), radius=3)),
    "QPZ/配置.png": (45, 24, box((120, 100, 60), radius=3)),
    "QPZ/配置划过.png": (45, 24, box((170, 140, 90), radius=3)),
    "QPZ/配置按下.png": (45, 24, box((80, 60, 30), radius=3)),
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
