#!/usr/bin/env python3
"""Draws the 32 x 32 palette pictures of the standard action libraries into icons/.

Only the standard library is used, so anyone can redraw the pictures: change a drawing below
and run this script again. Every picture is opaque on the key colour, which the palette takes
from the bottom-left pixel and shows as transparent; nothing is drawn in the key colour itself
and nothing is anti-aliased, so no fringe of half-keyed pixels appears.
"""

import os
import struct
import sys
import zlib

SIZE = 32
KEY = (255, 0, 255)

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
LIGHT = (208, 208, 208)
RED = (208, 32, 32)
DARKRED = (128, 0, 0)
GREEN = (32, 160, 48)
DARKGREEN = (0, 96, 0)
BLUE = (40, 80, 208)
NAVY = (0, 32, 128)
YELLOW = (248, 208, 32)
ORANGE = (240, 128, 16)
BROWN = (128, 72, 24)
SKY = (120, 184, 240)
PURPLE = (128, 48, 160)

# A 5 x 7 font for the few characters the pictures show.
FONT = {
    "?": ["01110", "10001", "00001", "00110", "00100", "00000", "00100"],
    "!": ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
    "=": ["00000", "00000", "11111", "00000", "11111", "00000", "00000"],
    "+": ["00000", "00100", "00100", "11111", "00100", "00100", "00000"],
    "<": ["00010", "00100", "01000", "10000", "01000", "00100", "00010"],
    ">": ["01000", "00100", "00010", "00001", "00010", "00100", "01000"],
    "{": ["00110", "00100", "00100", "01000", "00100", "00100", "00110"],
    "}": ["01100", "00100", "00100", "00010", "00100", "00100", "01100"],
    "/": ["00001", "00010", "00010", "00100", "01000", "01000", "10000"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "a": ["00000", "00000", "01110", "00001", "01111", "10001", "01111"],
}


class Canvas:
    def __init__(self):
        self.px = [[KEY] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def frame(self, x0, y0, x1, y1, c, w=1):
        self.rect(x0, y0, x1, y0 + w - 1, c)
        self.rect(x0, y1 - w + 1, x1, y1, c)
        self.rect(x0, y0, x0 + w - 1, y1, c)
        self.rect(x1 - w + 1, y0, x1, y1, c)

    def line(self, x0, y0, x1, y1, c, w=1):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        lo, hi = -((w - 1) // 2), w // 2
        while True:
            self.rect(x0 + lo, y0 + lo, x0 + hi, y0 + hi, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + r // 2:
                    self.dot(x, y, c)

    def ring(self, cx, cy, r, c, w=1):
        inner = r - w
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if inner * inner + inner // 2 < d <= r * r + r // 2:
                    self.dot(x, y, c)

    def ellipse(self, x0, y0, x1, y1, c, filled=True):
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        rx, ry = (x1 - x0) / 2 + 0.5, (y1 - y0) / 2 + 0.5
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
                if d <= 1 and (filled or d > 0.6):
                    self.dot(x, y, c)

    def poly(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(min(ys), max(ys) + 1):
            xs = []
            for i, (xa, ya) in enumerate(pts):
                xb, yb = pts[(i + 1) % len(pts)]
                if (ya <= y < yb) or (yb <= y < ya):
                    xs.append(xa + (y - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(round(a)), int(round(b)) + 1):
                    self.dot(x, y, c)
        for i, (xa, ya) in enumerate(pts):
            xb, yb = pts[(i + 1) % len(pts)]
            self.line(xa, ya, xb, yb, c)

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            for row, bits in enumerate(FONT[ch]):
                for col, bit in enumerate(bits):
                    if bit == "1":
                        self.rect(x + col * scale, y + row * scale, x + col * scale + scale - 1,
                                  y + row * scale + scale - 1, c)
            x += 6 * scale

    def png(self):
        raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in self.px)
        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        return (b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# ---- Pieces many pictures share ----

def arrow(c, x0, y0, x1, y1, col=BLUE, w=3, head=6):
    c.line(x0, y0, x1, y1, col, w)
    length = max(1.0, ((x1 - x0) ** 2 + (y1 - y0) ** 2) ** 0.5)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    bx, by = x1 - ux * head, y1 - uy * head
    c.poly([(x1 + round(ux * 2), y1 + round(uy * 2)),
            (round(bx - uy * head), round(by + ux * head)),
            (round(bx + uy * head), round(by - ux * head))], col)


def ball(c, cx=16, cy=16, r=6, col=RED):
    c.disc(cx, cy, r, col)
    c.ring(cx, cy, r, DARKRED)
    c.dot(cx - r // 2, cy - r // 2, WHITE)


def question(c, col=NAVY):
    # The question badge in the top-right corner marks tests.
    c.disc(25, 6, 6, YELLOW)
    c.ring(25, 6, 6, ORANGE)
    c.text(23, 3, "?", col, 1)


def figure(c, x=16, y=16, col=GREEN):
    c.disc(x, y - 7, 3, col)
    c.rect(x - 3, y - 3, x + 3, y + 4, col)
    c.rect(x - 3, y + 5, x - 1, y + 10, col)
    c.rect(x + 1, y + 5, x + 3, y + 10, col)


def note(c, x=12, y=6, col=NAVY):
    c.rect(x + 7, y, x + 8, y + 15, col)
    c.line(x + 8, y, x + 13, y + 5, col, 2)
    c.ellipse(x, y + 12, x + 8, y + 18, col)


def clock(c, cx=16, cy=16, r=12):
    c.disc(cx, cy, r, WHITE)
    c.ring(cx, cy, r, BLACK, 2)
    c.line(cx, cy, cx, cy - r + 4, BLACK, 2)
    c.line(cx, cy, cx + r - 5, cy, RED, 2)


def door(c, col=BROWN):
    c.rect(9, 4, 23, 29, col)
    c.frame(9, 4, 23, 29, BLACK)
    c.disc(20, 17, 1, YELLOW)


def film(c):
    c.rect(4, 8, 27, 24, BLACK)
    for x in range(6, 27, 4):
        c.rect(x, 9, x + 1, 10, WHITE)
        c.rect(x, 22, x + 1, 23, WHITE)
    c.rect(6, 12, 25, 20, SKY)


def heart(c, cx=16, cy=15, col=RED):
    c.disc(cx - 5, cy - 3, 5, col)
    c.disc(cx + 5, cy - 3, 5, col)
    c.poly([(cx - 10, cy - 1), (cx + 10, cy - 1), (cx, cy + 11)], col)


def page(c, col=WHITE):
    c.rect(6, 3, 25, 28, col)
    c.frame(6, 3, 25, 28, BLACK)
    for y in range(8, 25, 4):
        c.line(9, y, 22, y, GREY)


def bar(c, x0, y0, x1, y1, fill, col=GREEN):
    c.rect(x0, y0, x1, y1, WHITE)
    c.rect(x0, y0, x0 + (x1 - x0) * fill // 100, y1, col)
    c.frame(x0, y0, x1, y1, BLACK)


def badge_text(c, s, col=BLACK):
    c.text(32 - 6 * len(s), 24, s, col)


# ---- The pictures, by file name ----

def directions(c):
    for dx, dy in [(-1, -1), (0, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (0, 1), (1, 1)]:
        c.rect(15 + dx * 10 - 3, 15 + dy * 10 - 3, 15 + dx * 10 + 3, 15 + dy * 10 + 3, SKY)
    c.rect(12, 12, 18, 18, RED)
    arrow(c, 15, 15, 27, 5, BLUE, 2, 5)


ICONS = {
    # move
    "move_fixed": directions,
    "move_free": lambda c: (ball(c, 9, 22, 5), arrow(c, 12, 19, 27, 5)),
    "move_towards": lambda c: (ball(c, 7, 24, 5), c.ring(25, 7, 5, BLACK), c.line(25, 1, 25, 13, BLACK),
                               c.line(19, 7, 31, 7, BLACK), arrow(c, 11, 20, 20, 12)),
    "speed_horizontal": lambda c: (arrow(c, 3, 16, 28, 16), c.line(3, 10, 3, 22, BLUE, 2)),
    "speed_vertical": lambda c: (arrow(c, 16, 28, 16, 3), c.line(10, 28, 22, 28, BLUE, 2)),
    "gravity": lambda c: (ball(c, 16, 8, 5), arrow(c, 16, 14, 16, 28, GREEN), c.line(4, 30, 27, 30, BROWN, 2)),
    "reverse_horizontal": lambda c: (arrow(c, 16, 10, 28, 10, BLUE), arrow(c, 16, 22, 3, 22, RED)),
    "reverse_vertical": lambda c: (arrow(c, 10, 16, 10, 28, BLUE), arrow(c, 22, 16, 22, 3, RED)),
    "friction": lambda c: (c.rect(2, 24, 29, 28, BROWN), ball(c, 16, 17, 6),
                           [c.line(x, 24, x - 3, 28, BLACK) for x in range(5, 30, 5)]),
    "jump_position": lambda c: (ball(c, 22, 22, 6), c.ring(7, 7, 5, GREY), c.line(10, 10, 17, 17, GREY)),
    "jump_start": lambda c: (c.line(6, 4, 6, 29, BLACK, 2), c.poly([(7, 4), (18, 8), (7, 12)], RED),
                             ball(c, 21, 21, 6)),
    "jump_random": lambda c: (ball(c, 9, 9, 4), ball(c, 23, 13, 4), ball(c, 12, 24, 4),
                              c.text(20, 22, "?", BLACK)),
    "align_grid": lambda c: ([c.line(x, 2, x, 29, GREY) for x in (2, 11, 20, 29)],
                             [c.line(2, y, 29, y, GREY) for y in (2, 11, 20, 29)], c.rect(12, 12, 19, 19, RED)),
    "wrap": lambda c: (c.frame(2, 6, 29, 25, BLACK), arrow(c, 18, 16, 30, 16), arrow(c, 0, 16, 10, 16, GREEN)),
    "move_contact": lambda c: (c.rect(22, 2, 29, 29, GREY), c.frame(22, 2, 29, 29, BLACK),
                               ball(c, 14, 16, 6), arrow(c, 2, 16, 7, 16, BLUE, 2, 3)),
    "bounce": lambda c: (c.rect(2, 25, 29, 29, GREY), c.line(3, 4, 15, 23, BLUE, 2), arrow(c, 15, 23, 27, 5)),
    "set_path": lambda c: (c.line(3, 26, 10, 8, BROWN, 2), c.line(10, 8, 20, 22, BROWN, 2),
                           c.line(20, 22, 28, 5, BROWN, 2), ball(c, 10, 8, 3)),
    "end_path": lambda c: (c.line(3, 26, 12, 10, BROWN, 2), c.line(12, 10, 20, 22, BROWN, 2),
                           c.rect(19, 17, 29, 27, RED), c.frame(19, 17, 29, 27, DARKRED)),
    "step_towards": lambda c: ([c.rect(x, 20, x + 3, 23, BLUE) for x in (3, 10, 17)],
                               c.ring(25, 21, 5, BLACK), c.line(25, 14, 25, 28, BLACK)),
    "step_avoiding": lambda c: (c.rect(13, 10, 19, 27, GREY), c.line(3, 24, 10, 6, BLUE, 2),
                                c.line(10, 6, 22, 6, BLUE, 2), arrow(c, 22, 6, 27, 22)),
    # main1
    "create_instance": lambda c: (figure(c, 12, 16), c.text(19, 2, "+", DARKGREEN, 2)),
    "create_moving": lambda c: (figure(c, 10, 16), arrow(c, 17, 16, 29, 16)),
    "create_random": lambda c: (figure(c, 10, 16), c.text(18, 10, "?", DARKGREEN, 2)),
    "change_instance": lambda c: (figure(c, 7, 16, GREEN), figure(c, 24, 16, BLUE), arrow(c, 11, 4, 21, 4, RED, 2, 3)),
    "destroy_instance": lambda c: (c.disc(14, 18, 10, BLACK), c.line(20, 9, 25, 3, BROWN, 2),
                                   c.disc(26, 3, 2, ORANGE), c.dot(10, 14, WHITE), c.dot(9, 15, WHITE)),
    "destroy_position": lambda c: (c.line(4, 4, 27, 27, RED, 4), c.line(27, 4, 4, 27, RED, 4)),
    "change_sprite": lambda c: (c.rect(3, 3, 28, 28, SKY), c.frame(3, 3, 28, 28, NAVY), figure(c, 16, 16, ORANGE)),
    "transform_sprite": lambda c: (c.poly([(16, 2), (29, 16), (16, 29), (3, 16)], SKY), figure(c, 16, 16, ORANGE)),
    "color_sprite": lambda c: (figure(c, 10, 16, RED), c.rect(19, 4, 29, 11, RED), c.rect(19, 12, 29, 19, GREEN),
                               c.rect(19, 20, 29, 27, BLUE)),
    "play_sound": lambda c: (note(c, 6, 5), arrow(c, 22, 16, 30, 16, GREEN, 2, 3)),
    "stop_sound": lambda c: (note(c, 6, 5), c.rect(21, 19, 29, 27, RED)),
    "check_sound": lambda c: (note(c, 4, 7), question(c)),
    "previous_room": lambda c: (door(c), arrow(c, 24, 16, 3, 16, RED)),
    "next_room": lambda c: (door(c), arrow(c, 6, 16, 28, 16, GREEN)),
    "restart_room": lambda c: (door(c), c.ring(16, 16, 8, YELLOW, 2), c.poly([(22, 9), (27, 14), (20, 15)], YELLOW)),
    "different_room": lambda c: (door(c), c.text(12, 12, "?", WHITE)),
    # main2
    "set_alarm": lambda c: (clock(c), c.disc(7, 5, 3, YELLOW), c.disc(25, 5, 3, YELLOW)),
    "sleep": lambda c: (clock(c, 13, 18, 11), c.text(21, 1, "a", BLUE)),
    "set_timeline": lambda c: (c.line(2, 16, 29, 16, BLACK, 2), [c.rect(x, 10, x + 1, 22, BLACK) for x in (4, 12, 20, 28)],
                               c.poly([(12, 3), (18, 3), (15, 9)], RED)),
    "start_timeline": lambda c: (c.line(2, 26, 29, 26, BLACK, 2), c.poly([(9, 4), (24, 12), (9, 20)], GREEN)),
    "pause_timeline": lambda c: (c.line(2, 26, 29, 26, BLACK, 2), c.rect(8, 4, 13, 20, ORANGE), c.rect(18, 4, 23, 20, ORANGE)),
    "stop_timeline": lambda c: (c.line(2, 26, 29, 26, BLACK, 2), c.rect(8, 4, 23, 19, RED)),
    "display_message": lambda c: (c.rect(3, 4, 28, 21, WHITE), c.frame(3, 4, 28, 21, BLACK),
                                  c.poly([(8, 21), (14, 21), (8, 28)], BLACK), c.text(14, 8, "!", RED)),
    "show_info": lambda c: (page(c), c.disc(22, 22, 6, BLUE), c.text(20, 18, "I", WHITE)),
    "open_webpage": lambda c: (c.disc(16, 16, 12, SKY), c.ring(16, 16, 12, NAVY), c.ellipse(11, 4, 21, 28, NAVY, False),
                               c.line(4, 16, 28, 16, NAVY)),
    "restart_game": lambda c: (c.ring(16, 16, 11, GREEN, 3), c.poly([(22, 2), (30, 9), (20, 11)], GREEN)),
    "end_game": lambda c: (c.disc(16, 16, 13, RED), c.ring(16, 16, 13, DARKRED), c.rect(8, 14, 23, 18, WHITE)),
    "save_game": lambda c: (c.rect(4, 4, 27, 27, NAVY), c.rect(9, 4, 22, 13, LIGHT), c.rect(8, 18, 23, 27, WHITE),
                            c.rect(17, 6, 19, 11, NAVY)),
    "load_game": lambda c: (c.rect(4, 8, 27, 27, YELLOW), c.rect(4, 4, 13, 8, YELLOW), c.frame(4, 8, 27, 27, BROWN),
                            arrow(c, 16, 25, 16, 12, BLUE, 2, 4)),
    # control
    "check_empty": lambda c: (c.frame(4, 8, 23, 27, GREY), c.line(4, 8, 23, 27, GREY), question(c)),
    "check_collision": lambda c: (c.rect(4, 10, 16, 22, GREY), ball(c, 18, 17, 5), question(c)),
    "check_object": lambda c: (figure(c, 11, 17), question(c)),
    "test_count": lambda c: (figure(c, 7, 17), figure(c, 16, 17), c.text(2, 24, "3", BLACK), question(c)),
    "test_chance": lambda c: (c.rect(3, 10, 21, 28, WHITE), c.frame(3, 10, 21, 28, BLACK),
                              [c.disc(x, y, 1, BLACK) for x, y in ((7, 14), (12, 19), (17, 24))], question(c)),
    "check_question": lambda c: (c.rect(2, 10, 22, 26, WHITE), c.frame(2, 10, 22, 26, BLACK),
                                 c.text(6, 14, "?", BLUE), question(c)),
    "test_expression": lambda c: (c.text(1, 14, "a", BLACK), c.text(7, 14, "=", BLACK), c.text(13, 14, "1", BLACK),
                                  question(c)),
    "check_mouse": lambda c: (c.ellipse(4, 8, 20, 30, LIGHT), c.ellipse(4, 8, 20, 30, BLACK, False),
                              c.line(12, 8, 12, 17, BLACK), c.line(4, 17, 20, 17, BLACK), c.rect(5, 10, 11, 16, RED),
                              question(c)),
    "start_block": lambda c: c.text(8, 2, "{", BLUE, 3),
    "end_block": lambda c: c.text(6, 2, "}", BLUE, 3),
    "else": lambda c: (c.text(2, 9, "E", BLACK, 2), c.text(17, 9, "L", BLACK, 2)),
    "exit_event": lambda c: (c.frame(3, 3, 18, 28, BLACK, 2), arrow(c, 10, 16, 29, 16, RED)),
    "repeat": lambda c: (c.ring(14, 16, 10, BLUE, 3), c.poly([(20, 4), (28, 11), (18, 12)], BLUE),
                         c.text(11, 12, "3", BLACK)),
    "call_parent": lambda c: (figure(c, 10, 17, NAVY), figure(c, 23, 21, GREEN), c.line(12, 4, 22, 9, BLACK)),
    "execute_code": lambda c: (page(c, (255, 255, 224)), c.text(9, 12, "{}", RED)),
    "execute_script": lambda c: (page(c, (224, 255, 224)), c.text(10, 12, "S", DARKGREEN, 2)),
    "comment": lambda c: (c.rect(3, 6, 28, 25, YELLOW), c.frame(3, 6, 28, 25, BROWN), c.text(7, 12, "//", BROWN)),
    "set_variable": lambda c: (c.text(2, 3, "V", RED, 2), c.text(14, 3, "=", BLACK, 2), c.text(8, 18, "1", BLACK)),
    "test_variable": lambda c: (c.text(2, 12, "V", RED, 2), c.text(14, 22, "=", BLACK), question(c)),
    "draw_variable": lambda c: (c.text(2, 3, "V", RED, 2), c.rect(2, 22, 29, 29, WHITE), c.frame(2, 22, 29, 29, BLACK),
                                c.text(4, 23, "12", BLACK)),
    # score
    "set_score": lambda c: (c.disc(16, 16, 13, YELLOW), c.ring(16, 16, 13, ORANGE, 2), c.text(8, 10, "10", BROWN)),
    "test_score": lambda c: (c.disc(13, 18, 11, YELLOW), c.ring(13, 18, 11, ORANGE, 2), question(c)),
    "draw_score": lambda c: (c.rect(1, 9, 30, 22, WHITE), c.frame(1, 9, 30, 22, BLACK), c.text(3, 12, "S", RED),
                             c.text(11, 12, "100", BLACK)),
    "show_highscore": lambda c: (c.rect(4, 3, 27, 28, LIGHT), c.frame(4, 3, 27, 28, BLACK),
                                 [c.line(8, y, 23, y, BLUE, 2) for y in (8, 14, 20)], c.disc(6, 5, 3, YELLOW)),
    "clear_highscore": lambda c: (c.rect(4, 3, 27, 28, LIGHT), c.frame(4, 3, 27, 28, BLACK),
                                  c.line(6, 6, 25, 25, RED, 3), c.line(25, 6, 6, 25, RED, 3)),
    "set_lives": lambda c: heart(c),
    "test_lives": lambda c: (heart(c, 13, 18), question(c)),
    "draw_lives": lambda c: (heart(c, 16, 11), c.rect(1, 22, 30, 30, WHITE), c.frame(1, 22, 30, 30, BLACK),
                             c.text(10, 23, "3", BLACK)),
    "draw_life_images": lambda c: (heart(c, 8, 13, RED), heart(c, 23, 13, RED)),
    "set_health": lambda c: bar(c, 2, 11, 29, 20, 70),
    "test_health": lambda c: (bar(c, 2, 17, 21, 26, 60), question(c)),
    "draw_health": lambda c: (bar(c, 2, 4, 29, 11, 80, GREEN), bar(c, 2, 18, 29, 25, 30, RED)),
    "score_caption": lambda c: (c.rect(1, 4, 30, 12, NAVY), c.text(3, 5, "S", WHITE), c.text(11, 5, "L", WHITE),
                                c.text(19, 5, "H", WHITE), c.frame(1, 4, 30, 28, NAVY)),
    # draw
    "draw_sprite": lambda c: (c.line(4, 27, 27, 4, BROWN, 2), c.poly([(24, 1), (30, 7), (27, 8), (23, 4)], BLACK),
                              figure(c, 11, 15, ORANGE)),
    "draw_background": lambda c: (c.rect(2, 2, 29, 18, SKY), c.rect(2, 19, 29, 29, GREEN), c.disc(23, 8, 4, YELLOW)),
    "draw_text": lambda c: (c.text(2, 8, "A", BLACK, 2), c.text(16, 14, "a", BLUE, 2)),
    "draw_scaled_text": lambda c: (c.text(1, 3, "A", BLACK, 3), c.text(20, 22, "a", BLUE)),
    "draw_rectangle": lambda c: (c.rect(4, 8, 27, 24, BLUE), c.frame(4, 8, 27, 24, NAVY)),
    "draw_ellipse": lambda c: (c.ellipse(3, 7, 28, 24, GREEN), c.ellipse(3, 7, 28, 24, DARKGREEN, False)),
    "gradient_horizontal": lambda c: [c.rect(x, 6, x + 1, 25, (x * 8, 40, 240 - x * 7)) for x in range(2, 30, 2)],
    "gradient_vertical": lambda c: [c.rect(6, y, 25, y + 1, (y * 8, 40, 240 - y * 7)) for y in range(2, 30, 2)],
    "draw_line": lambda c: c.line(3, 27, 28, 4, BLACK, 3),
    "draw_arrow": lambda c: arrow(c, 3, 27, 26, 6, BLACK, 2, 6),
    "set_color": lambda c: (c.disc(11, 11, 7, RED), c.disc(20, 11, 7, GREEN), c.disc(16, 20, 7, BLUE)),
    "set_font": lambda c: (c.text(1, 4, "F", NAVY, 3), c.text(19, 22, "a", RED)),
    "full_screen": lambda c: (c.frame(2, 4, 29, 27, BLACK, 2), arrow(c, 10, 12, 5, 7, BLUE, 2, 3),
                              arrow(c, 21, 19, 26, 24, BLUE, 2, 3)),
    "take_snapshot": lambda c: (c.rect(3, 9, 28, 26, GREY), c.rect(10, 5, 20, 9, GREY), c.disc(15, 17, 6, BLACK),
                                c.disc(15, 17, 3, SKY), c.rect(23, 11, 26, 13, YELLOW)),
    "create_effect": lambda c: ([c.line(16, 16, 16 + dx, 16 + dy, ORANGE, 2) for dx, dy in
                                 ((0, -14), (0, 14), (-14, 0), (14, 0), (-10, -10), (10, 10), (-10, 10), (10, -10))],
                                c.disc(16, 16, 5, YELLOW)),
}


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")
    os.makedirs(folder, exist_ok=True)
    for name, draw in sorted(ICONS.items()):
        canvas = Canvas()
        draw(canvas)
        if canvas.px[SIZE - 1][0] != KEY:
            sys.exit(name + ": the bottom-left pixel must stay the key colour")
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(canvas.png())
    print(len(ICONS), "pictures in", folder)


if __name__ == "__main__":
    main()
