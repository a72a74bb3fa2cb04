"""Line glyphs on a 24 x 24 grid, drawn for this product.

Each glyph is a list of SVG elements. Elements without a fill are stroked
with the glyph colour; "{c}" inside an element stands for that colour and
"{k}" for a contrasting knock-out colour (used by filled glyphs).
"""

GLYPHS = {
    # window buttons
    "close": ['<path d="M6.5 6.5l11 11M17.5 6.5l-11 11"/>'],
    "minimize": ['<path d="M5.5 12h13"/>'],
    "maximize": ['<rect x="5.5" y="5.5" width="13" height="13" rx="1"/>'],
    "restore": ['<rect x="4.5" y="8.5" width="11" height="11" rx="1"/>',
                '<path d="M8.5 8.5V5.5a1 1 0 0 1 1-1h9a1 1 0 0 1 1 1v9a1 1 0 0 1-1 1h-3"/>'],

    # navigation pages
    "mic": ['<rect x="9" y="3" width="6" height="11" rx="3"/>',
            '<path d="M5.5 11a6.5 6.5 0 0 0 13 0M12 17.5V21M8.5 21h7"/>'],
    "audiofile": ['<path d="M6 3h8l4 4v14H6z"/>', '<path d="M14 3v4h4"/>',
                  '<path d="M9 15v-2M12 17v-6M15 15v-2"/>'],
    "bolt": ['<path d="M13.5 2.5L5 13.5h6.5l-1 8 8.5-11h-6.5z"/>'],
    "scissors": ['<circle cx="6.5" cy="6.5" r="3"/>', '<circle cx="6.5" cy="17.5" r="3"/>',
                 '<path d="M20 4.5L8.8 15.2M14.6 14.2L20 19.5M8.8 8.8l3.2 3.1"/>'],
    "swap": ['<path d="M4 8h14M14 4l4 4-4 4M20 16H6M10 12l-4 4 4 4"/>'],
    "book": ['<path d="M5 5.5A2.5 2.5 0 0 1 7.5 3H19v14H7.5A2.5 2.5 0 0 0 5 19.5z"/>',
             '<path d="M5 19.5A2.5 2.5 0 0 0 7.5 22H19v-5M9 7.5h6"/>'],
    "chip": ['<rect x="6" y="6" width="12" height="12" rx="2"/>',
             '<rect x="9.5" y="9.5" width="5" height="5" rx="0.5"/>',
             '<path d="M9.5 2.5V6M14.5 2.5V6M9.5 18v3.5M14.5 18v3.5'
             'M2.5 9.5H6M2.5 14.5H6M18 9.5h3.5M18 14.5h3.5"/>'],
    "clipboard": ['<rect x="5" y="4.5" width="14" height="17" rx="2"/>',
                  '<rect x="9" y="2.5" width="6" height="4" rx="1"/>',
                  '<path d="M8.5 12.5l2.2 2.2 4.3-4.7M9 18h6"/>'],
    "users": ['<circle cx="9" cy="8" r="3.5"/>', '<path d="M2.5 20.5a6.5 6.5 0 0 1 13 0"/>',
              '<path d="M15.5 4.6a3.5 3.5 0 0 1 0 6.8M17.5 14.6a6.5 6.5 0 0 1 4 5.9"/>'],
    "gear": ['<circle cx="12" cy="12" r="3"/>',
             '<path d="M12 2.5l1.8 2.6 3.1-.6.6 3.1 2.6 1.8-1.5 2.6 1.5 2.6-2.6 1.8-.6 3.1'
             '-3.1-.6L12 21.5l-1.8-2.6-3.1.6-.6-3.1-2.6-1.8L5.4 12 3.9 9.4l2.6-1.8.6-3.1 3.1.6z"/>'],

    # list-card actions
    "pencil": ['<path d="M4.5 19.5l1-4.5L16 4.5 19.5 8 9 18.5z"/>', '<path d="M13.5 7l3.5 3.5"/>'],
    "trash": ['<path d="M4 6.5h16M9.5 6.5V4h5v2.5M6.5 6.5l1 14h9l1-14M10 10.5v6M14 10.5v6"/>'],
    "playcircle": ['<circle cx="12" cy="12" r="9"/>', '<path d="M10 8.2v7.6l6-3.8z" fill="{c}"/>'],
    "docedit": ['<path d="M13 21H6V3h8l4 4v4"/>', '<path d="M14 3v4h4"/>',
                '<path d="M14.5 21v-2.5l5-5 2.5 2.5-5 5z"/>'],
    "docexport": ['<path d="M6 3h8l4 4v14H6z"/>', '<path d="M14 3v4h4M12 10.5v7M9 14.5l3 3 3-3"/>'],
    "clock": ['<circle cx="12" cy="12" r="9"/>', '<path d="M12 7v5.2l3.4 2.1"/>'],

    # player
    "play": ['<path d="M9 6.5v11l9-5.5z" fill="{c}"/>'],
    "pause": ['<rect x="7.5" y="6.5" width="3" height="11" rx="1" fill="{c}" stroke="none"/>',
              '<rect x="13.5" y="6.5" width="3" height="11" rx="1" fill="{c}" stroke="none"/>'],
    "stop": ['<rect x="7.5" y="7.5" width="9" height="9" rx="1.5" fill="{c}" stroke="none"/>'],
    "dot": ['<circle cx="12" cy="12" r="5" fill="{c}" stroke="none"/>'],

    # subtitle toolbar
    "textsize": ['<path d="M2.5 19.5L8 5l5.5 14.5M4.6 14h6.8M14.5 19.5l3.5-9 3.5 9M15.7 16.5h4.6"/>'],
    "lock": ['<rect x="5" y="11" width="14" height="10" rx="2"/>',
             '<path d="M8 11V7.5a4 4 0 0 1 8 0V11M12 15v2"/>'],
    "unlock": ['<rect x="5" y="11" width="14" height="10" rx="2"/>',
               '<path d="M8 11V7.5a4 4 0 0 1 7.8-1.3M12 15v2"/>'],
    "artfont": ['<rect x="3" y="3" width="18" height="18" rx="4" fill="{c}" stroke="none"/>',
                '<path d="M7.5 17.5L12 6.5l4.5 11M9.2 13.5h5.6" stroke="{k}"/>'],
    "plainfont": ['<rect x="3" y="3" width="18" height="18" rx="4"/>',
                  '<path d="M7.5 17.5L12 6.5l4.5 11M9.2 13.5h5.6"/>'],
    "picture": ['<rect x="3" y="4.5" width="18" height="15" rx="2"/>',
                '<circle cx="8.5" cy="9.5" r="1.5"/>', '<path d="M20.5 16l-5-5-10 8"/>'],
    "nopicture": ['<rect x="3" y="4.5" width="18" height="15" rx="2"/>',
                  '<circle cx="8.5" cy="9.5" r="1.5"/>', '<path d="M20.5 16l-5-5-10 8M3 3l18 18"/>'],
    "move": ['<path d="M12 3v18M3 12h18M9 6l3-3 3 3M9 18l3 3 3-3M6 9l-3 3 3 3M18 9l3 3-3 3"/>'],

    # small chrome
    "folder": ['<path d="M3 6.5a1.5 1.5 0 0 1 1.5-1.5H9l2 2.2h8.5A1.5 1.5 0 0 1 21 8.7v9.8'
               'a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 18.5z"/>', '<path d="M3 10h18"/>'],
    "back": ['<path d="M10 5l-7 7 7 7M3.5 12H21"/>'],
    "menu": ['<path d="M4 6.5h16M4 12h16M4 17.5h16"/>'],
    "globe": ['<circle cx="12" cy="12" r="9"/>',
              '<path d="M3 12h18M12 3c2.6 2.6 3.8 5.6 3.8 9s-1.2 6.4-3.8 9c-2.6-2.6-3.8-5.6-3.8-9'
              's1.2-6.4 3.8-9z"/>'],
    "window": ['<rect x="3" y="4" width="18" height="16" rx="2"/>', '<path d="M3 8.5h18"/>'],
    "windowhide": ['<rect x="3" y="4" width="18" height="16" rx="2"/>', '<path d="M3 8.5h18M8 14.5h8"/>'],
    "power": ['<path d="M12 3v8.5M7 6a8 8 0 1 0 10 0"/>'],
    "tray": ['<path d="M3 13.5L6 5h12l3 8.5V19a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1z"/>',
             '<path d="M3 13.5h5l1.5 2.5h5l1.5-2.5h5"/>'],
    "arrowdown": ['<path d="M12 3.5v16M5.5 13l6.5 6.5 6.5-6.5"/>'],
    "calendar": ['<rect x="3" y="5" width="18" height="16" rx="2"/>',
                 '<path d="M3 10h18M8 3v4M16 3v4"/>'],
    "calendarfilled": ['<rect x="3" y="5" width="18" height="16" rx="2" fill="{c}"/>',
                       '<path d="M3 10h18M8 13.5h2M14 13.5h2M8 17h2" stroke="{k}"/>',
                       '<path d="M8 3v4M16 3v4"/>'],
    "chevronleft": ['<path d="M15 4.5L7.5 12l7.5 7.5"/>'],
    "chevronright": ['<path d="M9 4.5l7.5 7.5L9 19.5"/>'],
    "check": ['<path d="M5.5 12.5l4.2 4.2 8.8-9.4"/>'],
}


def glyph(name, colour, x, y, size, stroke=2.0, knock="#ffffff"):
    """A glyph scaled into the square (x, y, size) with a visual stroke width."""
    scale = size / 24.0
    body = "".join(GLYPHS[name]).replace("{c}", colour).replace("{k}", knock)
    return ('<g transform="translate(%g %g) scale(%g)" fill="none" stroke="%s" '
            'stroke-width="%g" stroke-linecap="round" stroke-linejoin="round">%s</g>'
            % (x, y, scale, colour, stroke / scale, body))
