#!/usr/bin/env python3
"""Writes the application's icon set as SVG files under assets/images/.

The icons are drawn here, as data, so that the whole set shares one grid and
one pen: a 24 x 24 grid with 2 px of margin, 1.5 px round strokes, 2-3 px
corner radii. Each themed icon is written once per theme with the colours of
that theme. Run it from anywhere after changing a shape or a colour, then look
at the contact sheet (tst_icon_contact_sheet) and commit the SVG files:

    python3 tests/res/tools/make_icons.py
"""

import math
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..', '..'))
IMAGES = os.path.join(ROOT, 'assets', 'images')
DESKTOP = os.path.join(IMAGES, 'desktop_images')
APP = os.path.join(IMAGES, 'app_images')
WL = os.path.join(IMAGES, 'white_label_images')
WL_DESKTOP = os.path.join(WL, 'desktop')

STROKE = 1.5

# Colours of each theme. fg: the normal icon; strong: emphasised parts; hover:
# the icon under the pointer; accent: selected marks; muted: secondary parts;
# disabled: inactive controls.
THEMES = {
    'dark': dict(fg='#B8B8B8', strong='#FFFFFF', hover='#33B5E6', accent='#33B5E6',
                 muted='#5C5C5C', disabled='#4A4A4A', caption='#D0D0D0',
                 brand_text='#FFFFFF', bg='#111111'),
    'light': dict(fg='#505059', strong='#3C3C42', hover='#1DA2BB', accent='#1DA2BB',
                  muted='#BDBDCB', disabled='#C0C0D4', caption='#3C3C42',
                  brand_text='#3C3C42', bg='#F6F6FB'),
}
NEUTRAL = '#8E8E9A'  # untinted icons that sit on both themes
ON_ACCENT = '#FFFFFF'
UP = '#18B004'
DOWN = '#F0352B'
AMBER = '#F5A623'
GOLD = '#F5B800'
ERROR = '#F0352B'
BRAND_A = '#1DA2BB'
BRAND_B = '#115877'


def svg(body, width=24, height=24, view=None):
    view = view or f'0 0 {width} {height}'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="{view}" fill="none" stroke-linecap="round" stroke-linejoin="round">'
            f'{body}</svg>\n')


def stroke(d, color, width=STROKE, extra=''):
    return f'<path d="{d}" stroke="{color}" stroke-width="{width}"{extra}/>'


def fill(d, color, extra=''):
    return f'<path d="{d}" fill="{color}"{extra}/>'


def circle(cx, cy, r, color=None, fill_color=None, width=STROKE):
    attrs = f'cx="{cx}" cy="{cy}" r="{r}"'
    if fill_color:
        attrs += f' fill="{fill_color}"'
    if color:
        attrs += f' stroke="{color}" stroke-width="{width}"'
    return f'<circle {attrs}/>'


def rect(x, y, w, h, rx, color=None, fill_color=None, width=STROKE):
    attrs = f'x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}"'
    if fill_color:
        attrs += f' fill="{fill_color}"'
    if color:
        attrs += f' stroke="{color}" stroke-width="{width}"'
    return f'<rect {attrs}/>'


def fmt(v):
    return ('%.2f' % v).rstrip('0').rstrip('.')


# ---- shapes (24 x 24 grid) ----

def chevron(direction, c, width=STROKE):
    d = {'down': 'M7 10l5 5 5-5', 'up': 'M7 14l5-5 5 5',
         'left': 'M14 7l-5 5 5 5', 'right': 'M10 7l5 5-5 5'}[direction]
    return stroke(d, c, width)


def caret_down(c):
    # A small filled triangle with softened corners.
    return f'<path d="M8 10h8l-4 4.8z" fill="{c}" stroke="{c}" stroke-width="1.2"/>'


def cross(c, size=5, width=STROKE):
    a, b = 12 - size, 12 + size
    return stroke(f'M{fmt(a)} {fmt(a)}L{fmt(b)} {fmt(b)}M{fmt(b)} {fmt(a)}L{fmt(a)} {fmt(b)}', c, width)


def plus(c, size=6, width=STROKE):
    a, b = 12 - size, 12 + size
    return stroke(f'M12 {fmt(a)}V{fmt(b)}M{fmt(a)} 12H{fmt(b)}', c, width)


def minus(c, size=6, width=STROKE):
    return stroke(f'M{fmt(12 - size)} 12H{fmt(12 + size)}', c, width)


def check(c, width=1.8):
    return stroke('M8 12.4l2.8 2.8L16.2 9.8', c, width)


def trash(c):
    return (stroke('M4.5 7h15M9.5 7V5.2c0-.7.5-1.2 1.2-1.2h2.6c.7 0 1.2.5 1.2 1.2V7', c)
            + stroke('M6.5 7l.9 11.6c.1 1 .9 1.9 2 1.9h5.2c1.1 0 1.9-.9 2-1.9L17.5 7', c)
            + stroke('M10.2 10.8v5.7M13.8 10.8v5.7', c))


def pencil(c):
    return (stroke('M14.8 5.2a2 2 0 0 1 2.9 0l1.1 1.1a2 2 0 0 1 0 2.9L9 19l-4 1 1-4z', c)
            + stroke('M13.2 6.8l4 4', c))


def magnifier(c):
    return circle(10.8, 10.8, 5.8, c) + stroke('M15.2 15.2L19.5 19.5', c)


def gear(c):
    # Eight rounded teeth around a ring, with a hub.
    teeth, r_out, r_in = 8, 9.0, 6.9
    points = []
    for i in range(teeth):
        base = 2 * math.pi * i / teeth
        for offset, r in ((-0.20, r_in), (-0.12, r_out), (0.12, r_out), (0.20, r_in)):
            a = base + offset * 2 * math.pi / teeth * 2.2
            points.append((12 + r * math.cos(a), 12 + r * math.sin(a)))
    d = 'M' + 'L'.join(f'{fmt(x)} {fmt(y)}' for x, y in points) + 'z'
    return stroke(d, c) + circle(12, 12, 2.8, c)


def star(c, filled=None):
    pts = []
    for i in range(10):
        r = 8.6 if i % 2 == 0 else 3.9
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((12 + r * math.cos(a), 12.6 + r * math.sin(a)))
    d = 'M' + 'L'.join(f'{fmt(x)} {fmt(y)}' for x, y in pts) + 'z'
    if filled:
        return f'<path d="{d}" fill="{filled}" stroke="{filled}" stroke-width="{STROKE}"/>'
    return stroke(d, c)


def eye(c):
    return (stroke('M2.8 12c1.9-3.9 5.2-6.2 9.2-6.2s7.3 2.3 9.2 6.2c-1.9 3.9-5.2 6.2-9.2 6.2S4.7 15.9 2.8 12z', c)
            + circle(12, 12, 2.8, c))


def person(c):
    return circle(12, 8.6, 3.6, c) + stroke('M5.2 19.8c1.1-3.5 3.7-5.4 6.8-5.4s5.7 1.9 6.8 5.4', c)


def order_ticket(c):
    # A clipboard with a plus: a new order.
    return (stroke('M8.5 4.8H7.2A2.2 2.2 0 0 0 5 7v12.3a2.2 2.2 0 0 0 2.2 2.2h9.6a2.2 2.2 0 0 0 2.2-2.2V7'
                   'a2.2 2.2 0 0 0-2.2-2.2h-1.3', c)
            + rect(8.5, 3, 7, 3.6, 1.2, c)
            + stroke('M12 10.5v7M8.5 14h7', c))


def bell(c):
    return (stroke('M6 16.8h12l-1.4-2.1V10.3a4.6 4.6 0 0 0-9.2 0v4.4z', c)
            + stroke('M10.2 19.5a2 2 0 0 0 3.6 0', c))


def padlock(c, open_=False):
    shackle = 'M8.5 10.5V8a3.5 3.5 0 0 1 6.9-.8' if open_ else 'M8.5 10.5V8a3.5 3.5 0 0 1 7 0v2.5'
    return rect(5.5, 10.5, 13, 9.5, 2, c) + stroke(shackle, c) + stroke('M12 14.2v2.4', c)


def ban(c):
    return circle(12, 12, 8.3, c) + stroke('M6.2 6.2l11.6 11.6', c)


def refresh(c):
    return (stroke('M19 12a7 7 0 1 1-2.05-4.95', c)
            + stroke('M19.2 4.6v3.8h-3.8', c))


def sync(c):
    return (stroke('M18.6 9.2A7 7 0 0 0 5.7 8.2', c) + stroke('M5.4 4.6v3.8h3.8', c)
            + stroke('M5.4 14.8a7 7 0 0 0 12.9 1', c) + stroke('M18.6 19.4v-3.8h-3.8', c))


def trade_arrows(c):
    return (stroke('M8.5 19V5M5.2 8.3L8.5 5l3.3 3.3', c)
            + stroke('M15.5 5v14M12.2 15.7l3.3 3.3 3.3-3.3', c))


def merge(c):
    return (stroke('M6.5 4v3c0 3.3 5.5 4.6 5.5 8.2V20', c)
            + stroke('M17.5 4v3c0 3.3-5.5 4.6-5.5 8.2', c)
            + stroke('M9 17.5l3 3 3-3', c))


def info(c):
    return circle(12, 12, 8.5, c) + stroke('M12 11v5.2', c) + circle(12, 7.9, 1, fill_color=c)


def question_badge(color, mark):
    return (circle(12, 12, 10, fill_color=color)
            + stroke('M9.4 9.3a2.7 2.7 0 1 1 3.9 2.4c-.8.4-1.3 1.1-1.3 2v.5', mark, 1.9)
            + circle(12, 17.1, 1.1, fill_color=mark))


def warning_badge(color, mark):
    return (f'<path d="M10.3 4.3a2 2 0 0 1 3.4 0l7.6 13.2a2 2 0 0 1-1.7 3H4.4a2 2 0 0 1-1.7-3z" fill="{color}"/>'
            + stroke('M12 9.3v4.8', mark, 1.9) + circle(12, 17.1, 1.1, fill_color=mark))


def error_badge(color, mark):
    return (circle(12, 12, 9.5, fill_color=color)
            + stroke('M12 7.3v5.6', mark, 1.9) + circle(12, 16.4, 1.1, fill_color=mark))


def list_edit(c):
    return (stroke('M4.5 7h9M4.5 12h6M4.5 17h4', c)
            + stroke('M17.2 10.3a1.5 1.5 0 0 1 2.1 0l.4.4a1.5 1.5 0 0 1 0 2.1L14 18.5l-2.7.7.7-2.7z', c))


def stacked_cancel(c):
    return (rect(7.5, 7.5, 12.5, 12.5, 2.5, c)
            + stroke('M4 15.5V6.5A2.5 2.5 0 0 1 6.5 4h9', c)
            + stroke('M11.3 11.3l5 5M16.3 11.3l-5 5', c))


def sort_marks(active, inactive, ascending):
    up = 'M12 4.5l4.2 5.2H7.8z'
    down = 'M12 19.5l-4.2-5.2h8.4z'
    up_c, down_c = (active, inactive) if ascending else (inactive, active)
    return (f'<path d="{up}" fill="{up_c}" stroke="{up_c}" stroke-width="1"/>'
            f'<path d="{down}" fill="{down_c}" stroke="{down_c}" stroke-width="1"/>')


def triangle(direction, c):
    d = {'up': 'M12 6.5l5.5 8.5h-11z', 'down': 'M12 17.5L6.5 9h11z',
         'right': 'M9 6l7.5 6L9 18z', 'left': 'M15 6l-7.5 6 7.5 6z'}[direction]
    return f'<path d="{d}" fill="{c}" stroke="{c}" stroke-width="1.2"/>'


def grid_squares(c):
    return ''.join(rect(x, y, 6.5, 6.5, 1.6, c) for x in (4, 13.5) for y in (4, 13.5))


def grid_dots(c):
    return ''.join(circle(x, y, 2.6, fill_color=c) for x in (7.5, 16.5) for y in (7.5, 16.5))


def radio(c, on):
    body = circle(12, 12, 8.2, c)
    if on:
        body += circle(12, 12, 4.3, fill_color=c)
    return body


def circular_mark(color, ring, on):
    if on:
        return circle(12, 12, 9, fill_color=color) + check(ON_ACCENT)
    return circle(12, 12, 8.2, ring)


def caption_close(c):
    return stroke('M7 7l10 10M17 7L7 17', c, 1.2)


def caption_maximise(c):
    return rect(6.5, 6.5, 11, 11, 1.2, c, width=1.2)


def caption_minimise(c):
    return stroke('M6.5 12h11', c, 1.2)


def caption_restore(c):
    return (rect(6, 9, 9, 9, 1.2, c, width=1.2)
            + stroke('M9 9V7.2c0-.7.5-1.2 1.2-1.2h6.6c.7 0 1.2.5 1.2 1.2v6.6c0 .7-.5 1.2-1.2 1.2H15', c, 1.2))


# ---- the brand of the shipped edition ----

def brand_b(color, width):
    return stroke('M9.2 6.6v10.8M9.2 6.6h3.3a2.7 2.7 0 0 1 0 5.4H9.2M9.2 12h3.9a2.7 2.7 0 0 1 0 5.4H9.2',
                  color, width)


def brand_defs(uid):
    return (f'<defs><linearGradient id="{uid}" x1="0" y1="0" x2="1" y2="1">'
            f'<stop offset="0" stop-color="{BRAND_A}"/><stop offset="1" stop-color="{BRAND_B}"/>'
            f'</linearGradient></defs>')


def brand_mark(uid, x=0, y=0, size=24, round_=False):
    s = size / 24
    shape = (circle(12, 12, 12, fill_color=f'url(#{uid})') if round_
             else rect(0, 0, 24, 24, 5.5, fill_color=f'url(#{uid})'))
    return (f'<g transform="translate({fmt(x)} {fmt(y)}) scale({fmt(s)})">' + shape
            + brand_b('#FFFFFF', 2.1) + '</g>')


# Letters of the word mark, drawn with a pen on a 10-unit cap height.
LETTERS = {
    'B': (6.2, 'M0 0v10M0 0h3.4a2.5 2.5 0 0 1 0 5H0M0 5h4a2.5 2.5 0 0 1 0 5H0'),
    'E': (5.2, 'M5 0H0v10h5M0 5h4.2'),
    'L': (4.8, 'M0 0v10h4.8'),
    'M': (8.0, 'M0 10V0l4 6.2L8 0v10'),
    'O': (8.0, 'M4 0a4 5 0 1 1 0 10a4 5 0 1 1 0-10z'),
    'R': (5.8, 'M0 10V0h3.4a2.6 2.6 0 0 1 0 5.2H0M3.2 5.2L5.8 10'),
}


def word_mark(text, x, y, height, color, width):
    s = height / 10
    out, cursor = [], 0.0
    for ch in text:
        advance, d = LETTERS[ch]
        out.append(f'<path transform="translate({fmt(x + cursor * s)} {fmt(y)}) scale({fmt(s)})" d="{d}" '
                   f'stroke="{color}" stroke-width="{fmt(width / s)}"/>')
        cursor += advance + 3.2
    return ''.join(out)


def index_logo(theme):
    p = THEMES[theme]
    uid = f'brand-{theme}'
    return svg(brand_defs(uid) + brand_mark(uid, 6, 8, 24)
               + word_mark('BELMOR', 38, 14, 12, p['brand_text'], 2.2), 120, 40)


def sign_logo(theme):
    uid = f'brand-{theme}'
    return svg(brand_defs(uid) + brand_mark(uid, 8, 8, 84), 100, 100)


def circle_logo(theme):
    uid = f'brand-{theme}'
    return svg(brand_defs(uid) + brand_mark(uid, 0, 0, 48, round_=True), 48, 48)


def sign_in_background(theme):
    dark = theme == 'dark'
    base = '#0C1114' if dark else '#EEF3F6'
    glow = '#1B4351' if dark else '#BFE6EE'
    line = '#1DA2BB'
    line_opacity = '0.35' if dark else '0.45'
    # A quiet price line rising across the lower half.
    pts = [(0, 820), (160, 790), (300, 840), (450, 760), (600, 780), (760, 690), (900, 720), (1060, 620),
           (1220, 650), (1380, 540), (1540, 580), (1700, 470), (1920, 430)]
    d = 'M' + 'L'.join(f'{x} {y}' for x, y in pts)
    area = d + 'L1920 1080L0 1080z'
    body = (f'<defs><radialGradient id="glow" cx="0.78" cy="0.22" r="0.7">'
            f'<stop offset="0" stop-color="{glow}"/><stop offset="1" stop-color="{base}"/></radialGradient>'
            f'<linearGradient id="area" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{line}" '
            f'stop-opacity="0.18"/><stop offset="1" stop-color="{line}" stop-opacity="0"/></linearGradient></defs>'
            f'<rect width="1920" height="1080" fill="url(#glow)"/>'
            f'<path d="{area}" fill="url(#area)"/>'
            f'<path d="{d}" stroke="{line}" stroke-opacity="{line_opacity}" stroke-width="3"/>')
    return svg(body, 1920, 1080)


# ---- world map of the world-clock picker ----

CITIES = [  # lon, lat, dot left, dot top (the dot is 12 across)
    (-122.42, 37.77, 25, 70),   # San Francisco
    (-74.01, 40.71, 100, 50),   # New York
    (-0.13, 51.51, 210, 40),    # London
    (114.17, 22.32, 410, 95),   # Hong Kong
    (139.69, 35.69, 450, 75),   # Tokyo
    (151.21, -33.87, 470, 205), # Sydney
]

LAND = [
    # North America
    [(-168, 66), (-162, 70), (-156, 71.5), (-140, 70), (-128, 70.5), (-115, 68.5), (-95, 72), (-82, 73),
     (-78, 66), (-85, 63), (-93, 59), (-92, 57), (-82, 55), (-79, 51.5), (-77, 58), (-70, 61), (-64, 60),
     (-62, 56), (-56, 52), (-60, 47), (-66, 45), (-70, 43), (-70, 41.5), (-74, 40.5), (-76, 37), (-76, 35),
     (-81, 31.5), (-81, 27), (-80, 25.3), (-82, 26), (-83, 29.5), (-85, 30), (-89, 30), (-94, 29.5),
     (-97.5, 27), (-97.5, 22), (-95, 19), (-91, 18.5), (-90, 21), (-87, 21.5), (-88, 17), (-84, 15),
     (-83.5, 11), (-79.5, 9), (-77.5, 8), (-80, 7.5), (-83, 8.5), (-86, 11.5), (-91, 13.5), (-94, 16),
     (-97, 16), (-105, 20), (-106, 23), (-109, 25), (-112, 29), (-114.5, 31.5), (-117, 32.5), (-120, 34.5),
     (-122.5, 37.5), (-124, 40.5), (-124.5, 43), (-124, 46.5), (-124.7, 48.4), (-127, 50.5), (-130, 54.5),
     (-134, 58), (-139, 59.5), (-146, 60.5), (-152, 59), (-158, 57), (-164, 54.8), (-158, 58.5), (-162, 60),
     (-165, 62.5), (-166, 64.5)],
    # Greenland
    [(-73, 78), (-60, 82), (-30, 83.5), (-20, 81), (-18, 76), (-22, 70), (-32, 68), (-41, 63), (-44, 60),
     (-50, 62), (-53, 66), (-55, 70), (-60, 75.5), (-68, 76.5)],
    # Arctic Canada
    [(-80, 73.7), (-70, 70.5), (-62, 66.5), (-66, 62), (-73, 62.5), (-78, 64.5), (-74, 67.5), (-82, 69.5),
     (-90, 72), (-85, 73.5)],
    [(-118, 69), (-105, 69), (-100, 70.5), (-105, 73.5), (-115, 73.5), (-120, 71.5)],
    [(-90, 77), (-75, 78), (-62, 82), (-80, 83), (-95, 81)],
    # South America
    [(-77.5, 8), (-72, 12), (-64, 10.7), (-60, 8.5), (-52, 5), (-50, 0), (-45, -1.5), (-39, -4), (-35, -7),
     (-35, -9), (-39, -14), (-39, -18), (-41, -22), (-48, -26), (-48.5, -28.5), (-53, -34), (-57.5, -35),
     (-57, -38.5), (-62, -39), (-65, -42), (-65.5, -45), (-67.5, -47), (-69, -51), (-68.5, -53), (-71, -54),
     (-74, -52), (-75, -47), (-73.5, -42), (-73, -37), (-71.5, -32), (-71.3, -28), (-70, -23), (-70.3, -18.5),
     (-75, -15), (-76.5, -13), (-79, -8), (-81, -5.5), (-80, -2), (-80, 1), (-78, 3), (-77.5, 7)],
    # Caribbean
    [(-85, 22), (-82, 23.2), (-77, 22), (-74.2, 20.2), (-77.5, 19.8), (-80, 21.7)],
    [(-74.4, 19.8), (-70, 19.7), (-68.4, 18.6), (-71.5, 17.6), (-74.5, 18.3)],
    # Eurasia
    [(-9.5, 37), (-9, 43), (-2, 43.5), (-1.5, 46.5), (-4.5, 48.3), (-1, 49.5), (2, 51), (5, 53.5), (8.5, 54),
     (8, 57), (10.5, 57.7), (12, 55.5), (14, 54), (19, 54.5), (21, 56.5), (23.5, 59.5), (28, 60), (22.5, 60.5),
     (21.5, 63), (25, 65.5), (21.5, 65.8), (17, 61.5), (18.5, 60), (16, 56.5), (12.5, 56), (10.5, 59),
     (5.5, 58.5), (5, 62), (13, 67.5), (19, 70), (28, 71), (33, 69.5), (41, 67), (44, 68.5), (55, 68.5),
     (60, 69.5), (68, 68.5), (69, 72.5), (73, 72), (74, 69), (80, 72.5), (87, 75), (97, 76), (105, 77.5),
     (113, 73.5), (128, 72), (140, 72.5), (150, 71.5), (160, 70), (170, 70), (180, 69), (180, 65),
     (178, 64.5), (177, 62), (170, 60), (163, 60), (163, 57), (160, 54), (156, 51), (156, 57.5), (158, 61.5),
     (150, 59.5), (142, 59), (136, 54.5), (140, 52), (141, 48.5), (138, 45), (135, 43), (131, 42.5),
     (129.5, 41), (128, 38.5), (129.3, 35.2), (126.5, 34.5), (126, 37.5), (124.5, 38.5), (122, 40),
     (121, 38.8), (117.5, 38.5), (119.5, 37), (122.5, 37), (120.5, 35), (121.5, 31.5), (122, 29.5),
     (120, 26.5), (116.5, 23), (114, 22.3), (110.5, 21), (108, 21.5), (106, 19), (109, 15), (109, 11.5),
     (105, 8.6), (103, 10.5), (100.5, 13.5), (99.5, 10), (101, 6.8), (103.5, 2), (101, 2.7), (98.5, 8),
     (98.5, 12), (97.5, 16.5), (94, 16), (94.5, 19.5), (91.5, 22.5), (87, 21.5), (86.5, 20), (80.5, 15.5),
     (80, 10), (77.5, 8), (76.5, 9.5), (73, 17), (72.5, 21), (68.5, 23.5), (66.5, 25.3), (61.5, 25.2),
     (57, 25.7), (56.5, 27), (52, 28), (50, 30), (48, 30), (50, 26.5), (51.5, 24.5), (56, 26), (57, 24),
     (59.8, 22.5), (57, 18.8), (55, 17), (52, 15.5), (45, 12.8), (43, 12.8), (42.7, 16), (39, 21.5),
     (35.5, 27.5), (34.5, 28), (35, 33), (36, 36.5), (30, 36.5), (27, 37), (26, 40), (23, 40), (22.5, 37),
     (21, 38.5), (19.5, 41.5), (18.5, 40.2), (16, 38), (15.6, 40), (12, 42), (10, 44), (7.5, 43.8),
     (3, 43.3), (3, 41.8), (0, 39.5), (-0.5, 38), (-2, 36.7), (-5.5, 36), (-6.5, 36.8)],
    # Britain and Ireland, Iceland
    [(-5.5, 50), (1.5, 51), (1.7, 52.8), (0, 53.5), (-1.5, 55), (-2, 57), (-3.5, 58.6), (-5, 58.5),
     (-6, 56.5), (-5, 55), (-3, 54.5), (-4.5, 53.3), (-4.5, 52), (-5, 51.7), (-3, 51.4)],
    [(-10, 51.5), (-6, 52), (-6, 54.5), (-8, 55.2), (-10, 54)],
    [(-24, 64.5), (-22, 66.3), (-15, 66.5), (-13.5, 65), (-18, 63.4), (-22, 63.8)],
    # Africa and Madagascar
    [(-17, 21), (-17, 14.5), (-15, 11), (-13, 8), (-8, 4.5), (-4, 5), (2, 6), (4.5, 6), (8.5, 4.5), (9.5, 2),
     (9, -1), (12, -5), (13.5, -11), (12, -17), (14.5, -22.5), (15.5, -27), (18, -33), (20, -34.8),
     (25.5, -34), (30, -31), (32.5, -28.5), (33, -25.5), (35.5, -24), (35, -20), (40, -16), (40.5, -11),
     (39, -6.5), (40, -3), (43, 0), (47.5, 4.5), (51, 10.5), (51, 12), (44, 10.5), (43, 12), (39, 16),
     (37, 19), (35.5, 23.5), (34, 27.5), (32.5, 30), (29, 30.8), (25, 31.8), (20, 30.5), (19, 32),
     (15, 32.3), (11, 33.5), (10.5, 37), (8, 37), (3, 36.8), (-1, 35.3), (-5.5, 35.8), (-6.5, 34),
     (-9.5, 31), (-9.8, 29), (-13, 27.5), (-15, 24.5)],
    [(44, -25), (47, -25), (50.3, -15.5), (49.5, -12), (47, -15), (44, -17.5), (43.5, -22)],
    # Japan, Sri Lanka, South-East Asia
    [(130, 31), (131.5, 31.5), (132, 33.8), (135, 33.5), (137, 34.5), (139.8, 35), (140.8, 35.8), (141, 38),
     (142, 40), (141.5, 41.5), (140, 40.8), (139.8, 38.5), (138.5, 37.3), (136.5, 36.8), (133, 35.5),
     (130.8, 34.3)],
    [(140, 41.5), (141.5, 42.5), (143.5, 42), (145.5, 43.3), (144, 44.2), (141.8, 45.4), (141.3, 43.2),
     (139.8, 42.5)],
    [(79.8, 6), (80, 9.8), (81.9, 7.5), (81.2, 6.2)],
    [(95.3, 5.5), (98, 4), (104, -2), (106, -5.8), (104.5, -5.8), (101, -2.5), (98.5, 0.5), (95.5, 3)],
    [(109, 1.5), (110, -1.5), (110.5, -3), (114.5, -4), (116.5, -3.5), (118, 1), (119, 5), (117, 7),
     (115.5, 5), (113, 3.2), (111, 1.8)],
    [(105.5, -6.5), (108, -6.3), (112.5, -6.8), (114.5, -7.8), (110, -8.2), (106, -7.2)],
    [(119.5, -5.5), (120.5, -1), (120, 1), (124.5, 1.5), (121.5, -1), (123, -4), (121, -3), (120.5, -5.5)],
    [(131, -1), (135, -3.5), (138, -1.7), (141, -2.6), (145, -4.5), (147.5, -6), (150, -10.5), (146, -8.5),
     (143, -9), (141, -9.2), (138, -8.3), (137.5, -5), (133, -4)],
    [(120, 18.5), (122.2, 18.5), (122, 14), (124, 12.5), (126, 9.5), (126, 6.5), (125, 6), (122, 7),
     (123, 10), (121, 13.5), (120.5, 15)],
    # Australia, Tasmania, New Zealand
    [(114, -22), (114, -26), (115, -34), (117.5, -35), (123, -34), (126, -32.2), (131, -31.5),
     (135.5, -34.8), (138, -35.5), (140, -38), (144, -38.3), (146.5, -39), (150, -37.5), (151.5, -33.5),
     (153, -31), (153.5, -28), (153, -25), (150.5, -22.5), (149, -20.5), (146.3, -19), (145.5, -15),
     (143.5, -14), (142.5, -10.7), (141.5, -13), (141.5, -17), (139, -17.5), (136.5, -15.5),
     (136.8, -12.2), (132.5, -11.5), (130, -13), (129.5, -15), (126, -14), (122.5, -17), (121, -19.5),
     (117, -20.7)],
    [(144.6, -40.7), (148.3, -40.9), (148, -43), (146, -43.6), (145, -42)],
    [(172.7, -34.5), (174.5, -36.5), (178.5, -37.7), (177, -39.3), (175, -41.5), (174.6, -39.5),
     (173.8, -39.2), (174.5, -37.5)],
    [(172.5, -40.5), (174.2, -41.7), (171.5, -44), (170.5, -45.8), (167, -46.5), (166.5, -45.3),
     (168.5, -44), (171, -42)],
]


def map_projection():
    """Longitude/latitude to map pixels, bent so that every city lands on its dot."""
    xs = sorted((lon, left + 6) for lon, _, left, _ in CITIES)
    lats = [lat for _, lat, _, _ in CITIES]
    ys = [top + 6 for _, _, _, top in CITIES]
    n = len(lats)
    mean_lat, mean_y = sum(lats) / n, sum(ys) / n
    slope = sum((a - mean_lat) * (b - mean_y) for a, b in zip(lats, ys)) / sum((a - mean_lat) ** 2 for a in lats)
    base = mean_y - slope * mean_lat
    residuals = sorted((lon, top + 6 - (base + slope * lat)) for lon, lat, _, top in CITIES)

    def interpolate(table, v):
        if v <= table[0][0]:
            (a, fa), (b, fb) = table[0], table[1]
        elif v >= table[-1][0]:
            (a, fa), (b, fb) = table[-2], table[-1]
        else:
            for (a, fa), (b, fb) in zip(table, table[1:]):
                if a <= v <= b:
                    break
        return fa + (fb - fa) * (v - a) / (b - a)

    def flat_residual(lon):
        # Outside the cities the correction stays what it is at the outermost city.
        lon = min(max(lon, residuals[0][0]), residuals[-1][0])
        return interpolate(residuals, lon)

    def project(lon, lat):
        return interpolate(xs, lon), base + slope * lat + flat_residual(lon)

    def unproject(x, y):
        lon = interpolate([(b, a) for a, b in xs], x)
        return lon, (y - base - flat_residual(lon)) / slope

    return project, unproject


def inside(poly, lon, lat):
    result = False
    j = len(poly) - 1
    for i in range(len(poly)):
        (xi, yi), (xj, yj) = poly[i], poly[j]
        if (yi > lat) != (yj > lat) and lon < (xj - xi) * (lat - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def world_map():
    width, height, pitch = 533, 254, 6
    project, unproject = map_projection()
    dots = []
    rows = int(height / pitch)
    cols = int(width / pitch)
    x0 = (width - (cols - 1) * pitch) / 2
    y0 = (height - (rows - 1) * pitch) / 2
    for r in range(rows):
        for c in range(cols):
            x, y = x0 + c * pitch, y0 + r * pitch
            lon, lat = unproject(x, y)
            if any(inside(poly, lon, lat) for poly in LAND):
                dots.append(f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="1.8"/>')
    return svg(f'<g fill="{NEUTRAL}" fill-opacity="0.55">' + ''.join(dots) + '</g>', width, height)


# ---- the catalogue ----

def themed_icons():
    """file stem (without the theme word) -> function(palette) -> svg."""
    icons = {
        'alert_ask_icon_': lambda p: question_badge(p['accent'], ON_ACCENT),
        'alert_warning_icon_': lambda p: warning_badge(AMBER, '#1A1A1A'),
        'book_merge_icon_': lambda p: merge(p['fg']),
        'book_panel_decoration_': lambda p: grid_squares(p['muted']),
        'chart_panel_decoration_': lambda p: grid_dots(p['muted']),
        'common_circular_selected_': lambda p: circular_mark(p['accent'], p['fg'], True),
        'common_circular_unselected_': lambda p: circular_mark(p['accent'], p['fg'], False),
        'common_close_': lambda p: cross(p['fg']),
        'common_close_hover_': lambda p: cross(p['strong']),
        'common_delete_': lambda p: trash(p['fg']),
        'common_dropdown_': lambda p: caret_down(p['fg']),
        'common_dropdown_disable_': lambda p: caret_down(p['disabled']),
        'common_edit_': lambda p: pencil(p['fg']),
        'common_expand_down_': lambda p: chevron('down', p['fg']),
        'common_expand_up_': lambda p: chevron('up', p['fg']),
        'common_item_cancel_': lambda p: circle(12, 12, 8.5, p['fg']) + cross(p['fg'], 3.2),
        'common_patch_cancel_': lambda p: stacked_cancel(p['fg']),
        'common_selected_': lambda p: radio(p['accent'], True),
        'common_unselected_': lambda p: radio(p['fg'], False),
        'common_sort_ascend_': lambda p: sort_marks(p['strong'], p['muted'], True),
        'common_sort_descend_': lambda p: sort_marks(p['strong'], p['muted'], False),
        'market_add_icon_': lambda p: rect(4, 4, 16, 16, 3, p['fg']) + plus(p['fg'], 3.6),
        'market_symbol_add_': lambda p: circle(12, 12, 8.5, p['fg']) + plus(p['fg'], 3.6),
        'market_collection_icon_': lambda p: star(p['fg']),
        'market_detail_icon_': lambda p: info(p['fg']),
        'market_edit_': lambda p: list_edit(p['fg']),
        'market_place_icon_': lambda p: trade_arrows(p['fg']),
        'symbol_price_down_': lambda p: triangle('down', DOWN),
        'symbol_price_up_': lambda p: triangle('up', UP),
        'symbol_price_none_': lambda p: stroke('M7.5 12h9', p['muted'], 2),
        'market_search_': lambda p: magnifier(p['fg']),
        'market_setup_': lambda p: gear(p['fg']),
        'num_add_disable_': lambda p: plus(p['disabled']),
        'num_add_hover_': lambda p: plus(p['hover']),
        'num_add_': lambda p: plus(p['fg']),
        'num_subtract_disable_': lambda p: minus(p['disabled']),
        'num_subtract_hover_': lambda p: minus(p['hover']),
        'num_subtract_': lambda p: minus(p['fg']),
        'page_indicator_next_': lambda p: triangle('right', p['fg']),
        'page_indicator_prev_': lambda p: triangle('left', p['fg']),
        'place_order_setting_': lambda p: gear(p['hover']),
        'sign_in_setting_': lambda p: gear(p['fg']),
        'sign_pwd_hide_': lambda p: eye(p['fg']) + stroke('M4.5 4.5l15 15', p['fg']),
        'sign_pwd_show_': lambda p: eye(p['fg']),
        'symbol_add_': lambda p: plus(p['fg'], 5),
        'symbol_add_hover_': lambda p: plus(p['hover'], 5),
        'symbol_delete_': lambda p: cross(p['fg'], 3.8),
        'symbol_delete_hover_': lambda p: cross(p['strong'], 3.8),
        'windows_close_': lambda p: caption_close(p['caption']),
        'windows_full_screen_': lambda p: caption_maximise(p['caption']),
        'windows_minimize_': lambda p: caption_minimise(p['caption']),
        'windows_un_full_screen_': lambda p: caption_restore(p['caption']),
    }
    vector = {
        'home_nav_avatar_': lambda p: person(p['fg']),
        'home_nav_avatar_hover_': lambda p: person(p['hover']),
        'home_nav_place_order_': lambda p: order_ticket(p['fg']),
        'home_nav_place_order_hover_': lambda p: order_ticket(p['hover']),
        'powered_by_': lambda p: brand_mark(f'powered-{p["name"]}', 0, 0, 24).replace(
            '<g', brand_defs(f'powered-{p["name"]}') + '<g', 1),
    }
    return icons, vector


def plain_icons():
    """Untinted or view-tinted icons without theme variants: folder, name, svg."""
    n = NEUTRAL
    return [
        (DESKTOP, 'choice_up', svg(chevron('up', n))),
        (DESKTOP, 'choice_down', svg(chevron('down', n))),
        (DESKTOP, 'choice_left', svg(chevron('left', n))),
        (DESKTOP, 'choice_right', svg(chevron('right', n))),
        (DESKTOP, 'input_error_tip', svg(error_badge(ERROR, '#FFFFFF'))),
        (DESKTOP, 'home_nav_lock_ban', svg(ban(n))),
        (DESKTOP, 'home_nav_lock_lock', svg(padlock(n))),
        (DESKTOP, 'home_nav_lock_open', svg(padlock(n, open_=True))),
        (DESKTOP, 'trade_list_arrow_up', svg(chevron('up', n))),
        (DESKTOP, 'trade_list_arrow_down', svg(chevron('down', n))),
        (DESKTOP, 'bottom_timezone_image', world_map()),
        (DESKTOP, 'access_points_rescan', svg(refresh(n))),
        (DESKTOP, 'market_inCollection_icon', svg(star(n, filled=GOLD))),
        (DESKTOP, 'symbol_arrow', svg(caret_down(n))),
        (DESKTOP, 'price_alert_check', svg(circle(12, 12, 8.5, n) + check(n, STROKE))),
        (DESKTOP, 'price_alert_notification', svg(bell(n))),
        (DESKTOP, 'price_alert_notification_off', svg(bell(n) + stroke('M4.5 4.5l15 15', n))),
        (DESKTOP, 'price_alert_delete', svg(trash(n))),
        (APP, 'return', svg(chevron('left', n, 1.8))),
        (APP, 'about_bg', svg(rect(8, 8, 84, 84, 20, n, width=4)
                              + f'<g transform="translate(8 8) scale(3.5)">{brand_b(n, 1.6)}</g>', 100, 100)),
        (APP, 'ws_connecting', svg(sync(n))),
        (APP, 'order_history_menu_arrow_up', svg(chevron('up', n))),
        (APP, 'order_history_menu_arrow_down', svg(chevron('down', n))),
    ]


def write(folder, name, content):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + '.svg'), 'w', encoding='utf-8') as f:
        f.write(content)


def main():
    icons, vector = themed_icons()
    count = 0
    for theme, palette in THEMES.items():
        palette = dict(palette, name=theme)
        for stem, draw in list(icons.items()) + list(vector.items()):
            write(DESKTOP, stem + theme, svg(draw(palette)))
            count += 1
        write(WL_DESKTOP, 'home_index_logo_' + theme, index_logo(theme))
        write(WL_DESKTOP, 'home_nav_logo_' + theme, index_logo(theme))
        write(WL_DESKTOP, 'signin_bg_' + theme, sign_in_background(theme))
        write(WL, 'sign_logo_icon_' + theme, sign_logo(theme))
        write(WL, 'common_circle_' + theme, circle_logo(theme))
        count += 5
    for folder, name, content in plain_icons():
        write(folder, name, content)
        count += 1
    print(f'{count} drawings written under {IMAGES}')


if __name__ == '__main__':
    sys.exit(main())
