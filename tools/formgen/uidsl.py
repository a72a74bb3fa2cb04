"""Small vocabulary for writing Qt Designer (.ui) trees from Python.

A form is a tree of Widget, Layout and Spacer objects; each carries its
properties as Prop values made by the helper functions below.  The tree's
element() is its XML; `render_element` makes a form of it that uic reads.
"""

import xml.etree.ElementTree as ET

UNBOUNDED = 16777215


class Prop:
    """One <property>: name, a builder for its value element, stdset flag."""

    def __init__(self, name, build, stdset=True):
        self.name = name
        self.build = build  # callable(parent_element) -> None
        self.stdset = stdset

    def element(self):
        e = ET.Element("property", name=self.name)
        if not self.stdset:
            e.set("stdset", "0")
        self.build(e)
        return e


def _leaf(tag, text=None, **attrs):
    def build(parent):
        e = ET.SubElement(parent, tag, attrs)
        if text is not None:
            e.text = text
    return build


def _pair(tag, a_tag, a, b_tag, b):
    def build(parent):
        e = ET.SubElement(parent, tag)
        ET.SubElement(e, a_tag).text = str(a)
        ET.SubElement(e, b_tag).text = str(b)
    return build


def string(name, value, translate=True, stdset=True):
    """A string property; translatable ones end up in retranslateUi."""
    attrs = {} if translate else {"notr": "true"}
    return Prop(name, _leaf("string", value if value else None, **attrs), stdset)


def number(name, value):
    return Prop(name, _leaf("number", str(value)))


def boolean(name, value, stdset=True):
    return Prop(name, _leaf("bool", "true" if value else "false"), stdset)


def enum(name, value):
    return Prop(name, _leaf("enum", value))


def size(name, w, h):
    return Prop(name, _pair("size", "width", w, "height", h))


# --- the properties the form uses -------------------------------------------

def pol(h, v, hstretch=0, vstretch=0):
    def build(parent):
        e = ET.SubElement(parent, "sizepolicy", hsizetype=h, vsizetype=v)
        ET.SubElement(e, "horstretch").text = str(hstretch)
        ET.SubElement(e, "verstretch").text = str(vstretch)
    return Prop("sizePolicy", build)


def minsz(w, h):
    return size("minimumSize", w, h)


def maxsz(w, h):
    return size("maximumSize", w, h)


def fixed(w, h):
    return [minsz(w, h), maxsz(w, h)]


def fixed_width(w):
    return [minsz(w, 0), maxsz(w, UNBOUNDED)]


def fixed_height(h):
    return [minsz(0, h), maxsz(UNBOUNDED, h)]


def font(family=None, pt=None, bold=None, italic=None, weight=None,
         aa=False, kerning=None):
    def build(parent):
        e = ET.SubElement(parent, "font")
        if family is not None:
            ET.SubElement(e, "family").text = family
        if pt is not None:
            ET.SubElement(e, "pointsize").text = str(pt)
        if weight is not None:
            ET.SubElement(e, "weight").text = str(weight)
        if italic is not None:
            ET.SubElement(e, "italic").text = "true" if italic else "false"
        if bold is not None:
            ET.SubElement(e, "bold").text = "true" if bold else "false"
        if aa:
            ET.SubElement(e, "stylestrategy").text = "PreferAntialias"
        if kerning is not None:
            ET.SubElement(e, "kerning").text = "true" if kerning else "false"
    return Prop("font", build)


def cursor(shape):
    return Prop("cursor", _leaf("cursorShape", shape))


ARROW = cursor("ArrowCursor")
HAND = cursor("PointingHandCursor")
NOFOCUS = enum("focusPolicy", "Qt::NoFocus")

ALIGN = {
    "center": "Qt::AlignCenter",
    "left": "Qt::AlignLeading|Qt::AlignLeft|Qt::AlignVCenter",
    "right": "Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter",
}


def align(where):
    return Prop("alignment", _leaf("set", ALIGN[where]))


def text(s):
    return string("text", s)


def tip(s):
    return string("toolTip", s)


def placeholder(s):
    return string("placeholderText", s)


def style(s):
    return string("styleSheet", s, translate=False)


def maxlen(n):
    return number("maxLength", n)


READONLY = boolean("readOnly", True)
PASSWORD = enum("echoMode", "QLineEdit::Password")
WRAP = boolean("wordWrap", True)

# The order in which Designer writes a widget's properties; uic keeps it.
_ORDER = [
    "enabled", "geometry", "sizePolicy", "minimumSize", "maximumSize",
    "sizeIncrement", "font", "cursor", "focusPolicy", "contextMenuPolicy",
    "acceptDrops", "toolTip", "layoutDirection", "styleSheet", "lineWidth",
    "title", "orientation",
]


def _rank(prop):
    return _ORDER.index(prop.name) if prop.name in _ORDER else len(_ORDER)


def _flatten(props):
    out = []
    for p in props:
        if isinstance(p, (list, tuple)):
            out.extend(_flatten(p))
        elif p is not None:
            out.append(p)
    return out


# --- tree nodes --------------------------------------------------------------

class Widget:
    def __init__(self, cls, name, *props, layout=None, items=None, pages=None):
        self.cls = cls
        self.name = name
        self.props = sorted(_flatten(props), key=_rank)  # stable sort
        self.layout = layout
        self.items = items or []    # combo box entries
        self.pages = pages or []    # stacked widget pages, in index order

    def element(self):
        e = ET.Element("widget", {"class": self.cls, "name": self.name})
        if self.cls == "QWidget":
            # a plain child widget; without this uic would zero its margins
            e.set("native", "true")
        for p in self.props:
            e.append(p.element())
        for it in self.items:
            item = ET.SubElement(e, "item")
            item.append(text(it).element())
        if self.layout is not None:
            e.append(self.layout.element())
        for page in self.pages:
            e.append(page.element(page_of_stack=True))
        return e


class Page(Widget):
    """A page of a stacked widget: created without a parent."""

    def __init__(self, name, *props, layout=None):
        super().__init__("QWidget", name, *props, layout=layout)

    def element(self, page_of_stack=False):
        e = super().element()
        if page_of_stack:
            del e.attrib["native"]
        return e


class Layout:
    """A box layout; margins is (l, t, r, b) with None for the default side."""

    def __init__(self, cls, name, items, spacing=None, margins=None, props=()):
        self.cls = cls
        self.name = name
        self.items = items
        self.spacing = spacing
        self.margins = margins
        self.props = _flatten(props)

    def element(self):
        e = ET.Element("layout", {"class": self.cls, "name": self.name})
        if self.spacing is not None:
            e.append(number("spacing", self.spacing).element())
        for p in self.props:
            e.append(p.element())
        if self.margins is not None:
            for side, value in zip(("left", "top", "right", "bottom"), self.margins):
                if value is not None:
                    e.append(number(side + "Margin", value).element())
        for child in self.items:
            if isinstance(child, FormItem):
                item = ET.SubElement(e, "item", row=str(child.row),
                                     column=str(child.column))
                item.append(child.node.element())
            else:
                ET.SubElement(e, "item").append(child.element())
        return e


def hbox(name, items, spacing=None, margins=None):
    return Layout("QHBoxLayout", name, items, spacing, margins)


def vbox(name, items, spacing=None, margins=None):
    return Layout("QVBoxLayout", name, items, spacing, margins)


MARGINS0 = (0, 0, 0, 0)


class FormItem:
    """A cell of a QFormLayout: column 0 holds captions, column 1 fields."""

    def __init__(self, row, column, node):
        self.row = row
        self.column = column
        self.node = node


def form(name, cells, vspacing, margins=None):
    """cells: (row, column, node) in creation order."""
    return Layout("QFormLayout", name, [FormItem(*c) for c in cells],
                  spacing=6, margins=margins,
                  props=[number("verticalSpacing", vspacing)])


class Spacer:
    def __init__(self, name, w, h, hpol, vpol):
        self.name = name
        self.w, self.h = w, h
        self.hpol, self.vpol = hpol, vpol

    def element(self):
        horizontal = self.vpol == "Minimum" and self.hpol != "Minimum"
        e = ET.Element("spacer", name=self.name)
        e.append(enum("orientation",
                      "Qt::Horizontal" if horizontal else "Qt::Vertical").element())
        kind = self.hpol if horizontal else self.vpol
        e.append(enum("sizeType", "QSizePolicy::" + kind).element())
        s = size("sizeHint", self.w, self.h)
        s.stdset = False
        e.append(s.element())
        return e


def hspacer(name, w=40, h=20, kind="Expanding"):
    return Spacer(name, w, h, kind, "Minimum")


def vspacer(name, w=20, h=40, kind="Expanding"):
    return Spacer(name, w, h, "Minimum", kind)


# --- the document -------------------------------------------------------------

def render_element(form_class, root, custom_widgets):
    """A form of root, an element tree. custom_widgets: (class, extends,
    header, is_global, is_container); the form declares those it uses, with
    the custom classes they extend."""
    used = {w.get("class") for w in root.iter("widget")}
    declared = {c[0]: c for c in custom_widgets}
    for cls in list(used):
        while cls in declared:
            used.add(cls)
            cls = declared[cls][1]
    ui = ET.Element("ui", version="4.0")
    ET.SubElement(ui, "class").text = form_class
    ui.append(root)
    ET.SubElement(ui, "layoutdefault", spacing="6", margin="11")
    cws = ET.SubElement(ui, "customwidgets")
    for cls, extends, header, is_global, container in custom_widgets:
        if cls not in used:
            continue
        cw = ET.SubElement(cws, "customwidget")
        ET.SubElement(cw, "class").text = cls
        ET.SubElement(cw, "extends").text = extends
        h = ET.SubElement(cw, "header")
        h.text = header
        if is_global:
            h.set("location", "global")
        if container:
            ET.SubElement(cw, "container").text = "1"
    if not len(cws):
        ui.remove(cws)
    ET.SubElement(ui, "resources")
    ET.SubElement(ui, "connections")
    ET.indent(ui, space=" ")
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + \
        ET.tostring(ui, encoding="unicode") + "\n"
