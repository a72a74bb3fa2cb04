#!/usr/bin/env python3
"""Writes the product's pictures as SVG files under src/image/art/.

The build renders every art/<path>.svg to the resource :/image/<path>.png at
the SVG's own size. Run this script again after changing a family here; the
message box icons and logo.ico.svg are drawn by hand and left alone.

usage: tools/artgen/artgen.py [ART_DIR]
"""

import os
import sys

from glyphs import glyph

RED = "#e31e28"
RED_DARK = "#b8151d"
RED_PALE = "#fde3e4"
DARK_TOP = "#4D4D4D"
DARK_BOTTOM = "#292929"
INK = "#333333"
GREY = "#8a8a8a"
GREY_LIGHT = "#cfcfcf"
WHITE = "#ffffff"
SUBTITLE_INK = "#c9ced8"
PICKER_BLUE = "#1E90FF"
PICKER_BLUE_DARK = "#0b6fd0"
GREEN = "#27a35a"
CJK = "WenQuanYi Micro Hei"
LATIN = "DejaVu Sans"

ART_DIR = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                          os.path.join(os.path.dirname(__file__), "..", "..", "src", "image", "art"))


def svg(width, height, body, defs=""):
    head = '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n' % (
        width, height, width, height)
    if defs:
        head += "  <defs>%s</defs>\n" % defs
    return head + "  " + "\n  ".join(body) + "\n</svg>\n"


def vgradient(ident, top, bottom):
    return ('<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>'
            % (ident, top, bottom))


DARK_GRADIENT = vgradient("dark", DARK_TOP, DARK_BOTTOM)
RED_GRADIENT = vgradient("red", "#ec3941", "#d11a23")


def text(x, y, content, size, colour, family=CJK, anchor="start", weight="normal", extra=""):
    return ('<text x="%g" y="%g" font-family="%s" font-size="%g" font-weight="%s" fill="%s" '
            'text-anchor="%s"%s>%s</text>' % (x, y, family, size, weight, colour, anchor, extra, content))


def write(path, content):
    full = os.path.join(ART_DIR, path + ".svg")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as out:
        out.write(content)


# --- the mark: a microphone on a rounded square -------------------------------

def mark(x, y, size, plate, ink):
    return ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>' % (
        x, y, size, size, size * 0.2, plate) + glyph("mic", ink, x + size * 0.18, y + size * 0.16,
                                                    size * 0.64, stroke=size * 0.07))


# --- side bar navigation buttons (180 x 45) ------------------------------------

NAV_PAGES = [
    ("realtime_conf", "实时会议", "mic"),
    ("offline_conf", "离线会议", "audiofile"),
    ("voice_fast", "音频快转", "bolt"),
    ("voice_clip", "音频剪辑", "scissors"),
    ("replace_word", "替换词表", "swap"),
    ("common_word", "常用词库", "book"),
    ("txt_train", "文本训练", "chip"),
    ("conf_plan", "会议预案", "clipboard"),
    ("user_manage", "用户管理", "users"),
    ("system_set", "系统设置", "gear"),
]

# state -> (plate, icon and text colour); "sel" marks the page shown (the
# button is disabled while its page is open).
NAV_STATES = {
    "nor": (None, "#5a5a5a", INK),
    "hover": (RED_PALE, RED, RED),
    "sel": ("url(#red)", WHITE, WHITE),
}


def nav_buttons():
    for word, label, icon in NAV_PAGES:
        for state, (plate, icon_colour, text_colour) in NAV_STATES.items():
            body = []
            if plate:
                body.append('<rect x="1" y="1" width="178" height="43" rx="8" fill="%s"/>' % plate)
            body.append(glyph(icon, icon_colour, 36, 12.5, 20, stroke=1.9))
            body.append(text(68, 28.5, label, 16, text_colour))
            write("main/menu/%s_%s" % (word, state), svg(180, 45, body, RED_GRADIENT))


# --- home page entries (226 x 620: upper half normal, lower half hover) --------

HOME_ENTRIES = [
    ("RealTimeConf", "实时会议", "边说边转写，实时字幕", "mic"),
    ("OffLineConf", "离线会议", "上传会议录音，离线转写", "audiofile"),
    ("VoiceFast", "音频快转", "音频文件快速转成文字", "bolt"),
    ("ConfPlan", "会议预案", "会议计划，一键导出文档", "clipboard"),
]


def home_card(y0, title, subtitle, icon, hovered):
    card_fill = "url(#dark)" if hovered else WHITE
    disc = RED if hovered else RED_PALE
    icon_colour = WHITE if hovered else RED
    title_colour = WHITE if hovered else INK
    sub_colour = "#c8c8c8" if hovered else GREY
    return [
        '<rect x="8" y="%g" width="210" height="292" rx="14" fill="#000000" fill-opacity="0.16"/>' % (y0 + 8),
        '<rect x="8" y="%g" width="210" height="292" rx="14" fill="%s"/>' % (y0 + 4, card_fill),
        '<circle cx="113" cy="%g" r="50" fill="%s"/>' % (y0 + 104, disc),
        glyph(icon, icon_colour, 85, y0 + 76, 56, stroke=3),
        text(113, y0 + 200, title, 26, title_colour, anchor="middle", weight="bold"),
        '<rect x="95" y="%g" width="36" height="4" rx="2" fill="%s"/>' % (y0 + 216, RED),
        text(113, y0 + 252, subtitle, 14, sub_colour, anchor="middle"),
    ]


def home_buttons():
    for name, title, subtitle, icon in HOME_ENTRIES:
        body = home_card(0, title, subtitle, icon, False) + home_card(310, title, subtitle, icon, True)
        write("main/" + name, svg(226, 620, body, DARK_GRADIENT))


# --- title bar ----------------------------------------------------------------

def title_bar():
    write("title_logo", svg(200, 108, [
        mark(6, 29, 50, WHITE, RED),
        text(66, 63, "Varnexa", 25, WHITE, family=LATIN, weight="bold"),
    ]))
    write("system_title", svg(280, 60, [
        '<rect x="0" y="14" width="2" height="32" fill="#ffffff" fill-opacity="0.45"/>',
        text(16, 33, "会议语音转写系统", 24, WHITE),
        text(17, 50, "MEETING SPEECH TO TEXT", 10, WHITE, family=LATIN,
             extra=' fill-opacity="0.75" letter-spacing="2"'),
    ]))
    write("main/menu_more_ico", svg(25, 25, [glyph("menu", "#555555", 2.5, 2.5, 20, stroke=2)]))
    write("main/home_ico", svg(25, 25, [glyph("globe", "#555555", 2.5, 2.5, 20, stroke=1.7)]))
    for state, colour in (("normal", INK), ("hover", "#3498f0")):
        write("public/btn_backhome_" + state, svg(19, 16, [glyph("back", colour, 1.5, 0, 16, stroke=1.8)]))


# Window buttons: white glyphs on the red frame (and on the dark subtitle bar).
WINDOW_PLATES = {"": None, "_hovered": ("#ffffff", 0.22), "_pushed": ("#000000", 0.18)}


def window_buttons():
    for word, icon in (("close", "close"), ("max", "maximize"), ("min", "minimize"), ("restore", "restore")):
        for suffix, plate in WINDOW_PLATES.items():
            body = []
            if plate:
                body.append('<rect x="1" y="1" width="28" height="28" rx="5" fill="%s" fill-opacity="%g"/>' % plate)
            body.append(glyph(icon, WHITE, 7, 7, 16, stroke=1.7))
            write("public/btn_wnd_white_%s%s" % (word, suffix), svg(30, 30, body))


# --- subtitle toolbar (32 x 32, light glyphs on #1e212a) -----------------------

SUBTITLE_BUTTONS = [
    ("size", "textsize"), ("unlock", "unlock"), ("locked", "lock"), ("art", "artfont"),
    ("unart", "plainfont"), ("disablebg", "nopicture"), ("displaybg", "picture"), ("backmove", "move"),
]


def subtitle_buttons():
    for word, icon in SUBTITLE_BUTTONS:
        for state in ("normal", "hovered"):
            body = []
            colour = SUBTITLE_INK
            if state == "hovered":
                body.append('<rect x="1" y="1" width="30" height="30" rx="6" fill="#ffffff" fill-opacity="0.16"/>')
                colour = WHITE
            body.append(glyph(icon, colour, 6, 6, 20, stroke=1.8, knock="#1e212a"))
            write("public/btn_subtitle_%s_%s" % (word, state), svg(32, 32, body))


# --- list-card buttons (30 x 30, grey, red on hover) ---------------------------

CARD_BUTTONS = [
    ("modify", "pencil"), ("del", "trash"), ("start", "playcircle"),
    ("edit", "docedit"), ("export_doc", "docexport"), ("state", "clock"),
]


def card_button(icon, colour, disc=None):
    body = ['<circle cx="15" cy="15" r="14" fill="%s"/>' % disc] if disc else []
    body.append(glyph(icon, colour, 5, 5, 20, stroke=1.8))
    return svg(30, 30, body)


def card_buttons():
    for word, icon in CARD_BUTTONS:
        write("public/button/btn_ico_gray_%s_normal_bg" % word, card_button(icon, GREY))
        write("public/button/btn_ico_gray_%s_hover_bg" % word, card_button(icon, RED, RED_PALE))
    write("public/button/btn_ico_gray_del_disabled_bg", card_button("trash", GREY_LIGHT))


# --- player and recorder (30 x 30 round buttons) -------------------------------

PLAYER_PLATES = {"normal": "url(#dark)", "hover": RED, "down": RED_DARK}


def player_buttons():
    for word, icon in (("play", "play"), ("pause", "pause"), ("stop", "stop"),
                       ("record", "dot"), ("cancel", "close")):
        for state, plate in PLAYER_PLATES.items():
            ink = RED if (word == "record" and state == "normal") else WHITE
            body = ['<circle cx="15" cy="15" r="14" fill="%s"/>' % plate,
                    glyph(icon, ink, 6, 6, 18, stroke=2.2)]
            write("play/%s_%s" % (word, state), svg(30, 30, body, DARK_GRADIENT))


# --- form controls -------------------------------------------------------------

def form_controls():
    box = '<rect x="1.5" y="1.5" width="15" height="15" rx="3" fill="%s" stroke="%s" stroke-width="1.2"/>'
    write("checkbox_unchecked", svg(18, 18, [box % (WHITE, "#a5a5a5")]))
    write("checkbox_checked", svg(18, 18, [box % (RED, RED), glyph("check", WHITE, 2, 2, 14, stroke=2)]))
    write("checkbox_discheck", svg(18, 18, [box % ("#ececec", "#c8c8c8")]))
    ring = '<circle cx="9" cy="9" r="7.4" fill="#ffffff" stroke="%s" stroke-width="1.2"/>'
    write("radio_normal", svg(18, 18, [ring % "#a5a5a5"]))
    write("radio_selected", svg(18, 18, [ring % RED, '<circle cx="9" cy="9" r="4" fill="%s"/>' % RED]))
    write("array_down", svg(10, 9, ['<path d="M1 2.5h8L5 7.5z" fill="#9aa1ad"/>']))
    arrow = '<path d="%s" fill="#8a8a8a"/>'
    write("add-line_vertical", svg(10, 9, [arrow % "M1.5 2.5h7L5 7z"]))
    write("sub-line_vertical", svg(10, 9, [arrow % "M1.5 6.5h7L5 2z"]))
    write("add-line_horizontal", svg(9, 10, [arrow % "M2.5 1.5v7L7 5z"]))
    write("sub-line_horizontal", svg(9, 10, [arrow % "M6.5 1.5v7L2 5z"]))
    write("public/icon_nodata", svg(49, 44, [glyph("tray", GREY_LIGHT, 4.5, 0, 40, stroke=2)]))
    # File chooser: upper half normal, lower half hovered.
    write("public/btn_chanage_file", svg(20, 62, [glyph("folder", "#666666", 1, 6.5, 18, stroke=1.7),
                                                  glyph("folder", RED, 1, 37.5, 18, stroke=1.7)]))
    write("public/ico_green_arrow", svg(30, 30, [glyph("arrowdown", GREEN, 2, 2, 26, stroke=2.6)]))


# --- date-time picker (200 x 200, drawn into 16 or 20 pixel boxes) -------------

def picker_images():
    states = {"": GREY, "_hover": PICKER_BLUE, "_pressed": PICKER_BLUE_DARK}
    for side in ("left", "right"):
        for suffix, colour in states.items():
            write("datetime/%s%s" % (side, suffix),
                  svg(200, 200, [glyph("chevron" + side, colour, 0, 0, 200, stroke=22)]))
    write("datetime/calendar", svg(200, 200, [glyph("calendar", GREY, 0, 0, 200, stroke=16)]))
    write("datetime/calendar_hover", svg(200, 200, [glyph("calendar", PICKER_BLUE, 0, 0, 200, stroke=16)]))
    write("datetime/calendar_selected",
          svg(200, 200, [glyph("calendarfilled", PICKER_BLUE, 0, 0, 200, stroke=16)]))


# --- tray menu, floating voice logo, progress, switches -------------------------

def small_images():
    for word, icon in (("display", "window"), ("hidden", "windowhide"), ("exit", "power")):
        write("menu/action_" + word, svg(16, 16, [glyph(icon, DARK_TOP, 0, 0, 16, stroke=1.5)]))
    write("msg_logo", svg(25, 32, [glyph("mic", WHITE, 0, 3.5, 25, stroke=2.2)]))
    write("progress/radius_back", svg(300, 20, ['<rect x="0" y="0" width="300" height="20" rx="10" fill="#e6e6e6"/>']))
    write("progress/radius_front", svg(300, 20, ['<rect x="0" y="0" width="300" height="20" rx="10" fill="url(#red)"/>'],
                                       RED_GRADIENT))


def switch(width, height, on, style):
    r = height / 2.0
    knob_x = width - r if on else r
    body = []
    if style == 3:
        body.append('<rect x="1" y="1" width="%g" height="%g" rx="8" fill="%s"/>'
                    % (width - 2, height - 2, RED if on else "url(#dark)"))
        body.append('<rect x="%g" y="5" width="%g" height="%g" rx="6" fill="#ffffff"/>'
                    % ((width - height + 4) if on else 5, height - 10, height - 10))
        return svg(width, height, body, DARK_GRADIENT)
    if style == 4:
        body.append('<rect x="1" y="1" width="%g" height="%g" rx="%g" fill="#ffffff" stroke="%s" stroke-width="2"/>'
                    % (width - 2, height - 2, r - 1, RED if on else "#b5b5b5"))
        body.append('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (knob_x, r, r - 5, RED if on else "#b5b5b5"))
        return svg(width, height, body)
    body.append('<rect x="0" y="0" width="%g" height="%g" rx="%g" fill="%s"/>'
                % (width, height, r, RED if on else "#c6c6c6"))
    body.append('<circle cx="%g" cy="%g" r="%g" fill="#ffffff"/>' % (knob_x, r, r - 3))
    if style == 2:
        body.append(text(r + 8 if on else width - r - 8, r + 4, "ON" if on else "OFF", 11, WHITE,
                         family=LATIN, weight="bold", anchor="start" if on else "end"))
    return svg(width, height, body)


def image_switches():
    for style in (1, 2, 3, 4):
        width, height = (96, 38) if style == 3 else (87, 28)
        write("imageswitch/btncheckoff%d" % style, switch(width, height, False, style))
        write("imageswitch/btncheckon%d" % style, switch(width, height, True, style))


# --- large backgrounds ---------------------------------------------------------

def waveform(x0, width, base, heights, colour, opacity, bar=6, gap=6):
    bars = []
    x = x0
    for h in heights:
        if x + bar > x0 + width:
            break
        bars.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" fill-opacity="%g"/>'
                    % (x, base - h / 2.0, bar, h, bar / 2.0, colour, opacity))
        x += bar + gap
    return bars


def wave_heights(count, low, high):
    # A fixed, speech-like envelope: no randomness, so the picture is stable.
    pattern = [0.2, 0.35, 0.6, 0.4, 0.8, 1.0, 0.7, 0.45, 0.9, 0.55, 0.3, 0.65, 0.85, 0.5, 0.25, 0.4]
    return [low + (high - low) * pattern[i % len(pattern)] for i in range(count)]


def backgrounds():
    login = [
        '<rect x="0" y="0" width="1209" height="680" fill="url(#bg)"/>',
        '<circle cx="1060" cy="120" r="260" fill="%s" fill-opacity="0.07"/>' % RED,
        '<circle cx="150" cy="600" r="200" fill="%s" fill-opacity="0.07"/>' % RED,
        '<rect x="0" y="0" width="1209" height="4" fill="%s"/>' % RED,
    ]
    login += waveform(44, 1120, 628, wave_heights(100, 10, 70), RED, 0.35)
    write("login/login_bg", svg(1209, 680, login, vgradient("bg", "#4a4a4a", "#2b2b2b")))
    # The panel shows only the middle 291 rows of this picture.
    write("login/login_panel_bg", svg(500, 365, [
        '<rect x="0" y="0" width="500" height="365" fill="#1c1c1c" fill-opacity="0.62"/>',
        '<rect x="0" y="37" width="500" height="3" fill="%s"/>' % RED,
    ]))
    write("login/login_title", svg(500, 50, [
        mark(70, 5, 40, RED, WHITE),
        text(122, 35, "Varnexa", 26, WHITE, family=LATIN, weight="bold"),
        text(254, 34, "会议语音转写系统", 22, WHITE),
    ]))
    screen = ['<rect x="0" y="0" width="1920" height="1080" fill="url(#bg)"/>',
              '<rect x="0" y="0" width="1920" height="6" fill="%s"/>' % RED]
    screen += waveform(60, 1800, 960, wave_heights(160, 16, 120), RED, 0.22, bar=8, gap=4)
    write("screenbg", svg(1920, 1080, screen, vgradient("bg", "#262a34", "#12141a")))


def main():
    nav_buttons()
    home_buttons()
    title_bar()
    window_buttons()
    subtitle_buttons()
    card_buttons()
    player_buttons()
    form_controls()
    picker_images()
    small_images()
    image_switches()
    backgrounds()


if __name__ == "__main__":
    main()
