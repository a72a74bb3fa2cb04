"""The page shapes that recur on the main window's work pages.

Each function takes a page word (RealTimeConf, OffLineConf, ...) and the
few things that differ from page to page, and returns the widget tree.
"""

from uidsl import (Widget, Page, hbox, vbox, hspacer, pol, minsz, font, text, tip,
                   placeholder, align, number, boolean, enum, NOFOCUS, MARGINS0)


def lower_first(word):
    return word[0].lower() + word[1:]


def button(name, label, *props):
    return Widget("QPushButton", name, *props, text(label))


def fixed_button(name, label, *props):
    return button(name, label, pol("Fixed", "Fixed"), *props)


def label(name, caption, *props):
    return Widget("QLabel", name, *props, text(caption))


def current_index(i):
    return number("currentIndex", i)


# --- work page ----------------------------------------------------------------

def work_page(tab, layout, stacked, pages, index=None, stacked_policy=True):
    """A page of tabContainer holding one stacked widget of sub-pages."""
    props = [pol("Expanding", "Expanding")] if stacked_policy else []
    if index is not None:
        props.append(current_index(index))
    return Page(tab, layout=vbox(layout, [
        Widget("QStackedWidget", stacked, *props, pages=pages),
    ]))


# --- list page ----------------------------------------------------------------

def list_widget(name, spacing):
    """The card list of a list page: items flow left to right and wrap."""
    return Widget("QListWidget", name, NOFOCUS,
                  enum("flow", "QListView::LeftToRight"),
                  boolean("isWrapping", True, stdset=False),
                  enum("resizeMode", "QListView::Adjust"),
                  number("spacing", spacing))


def list_page(word, title, actions, page_policy=True, layout_name=None,
              list_props=None, delete_props=None):
    """actions: the page's own buttons after the delete button."""
    w = lower_first(word)
    delete_props = delete_props or [minsz(0, 0)]
    list_props = list_props or [pol("Expanding", "Expanding"), minsz(0, 0)]
    search = Widget("QWidget", f"hor{word}SearchWidget",
                    pol("Preferred", "Fixed"), minsz(0, 50),
                    layout=hbox(f"hor{word}SearchLayout", [
                        label(f"lab{word}Nav", title, pol("Preferred", "Preferred"),
                              minsz(0, 0), align("left")),
                        hspacer(f"horizontalSpacer{word}List", 20, 20, "Fixed"),
                        Widget("QLineEdit", f"edit{word}Keyword",
                               pol("Fixed", "Preferred"), minsz(180, 0), tip(""),
                               placeholder("要查找的内容")),
                        button(f"btn{word}Search", "搜索", pol("Fixed", "Preferred"),
                               minsz(80, 0), NOFOCUS),
                        hspacer(f"horizontalSpacer{word}Search"),
                    ]))
    cards = Widget("QWidget", f"{w}ListWidget", *list_props,
                   layout=vbox(f"{w}ListLay", [list_widget(f"listWidget{word}", 10)],
                               0, MARGINS0))
    left = Widget("QWidget", f"{w}LeftWidget", pol("Fixed", "Preferred"),
                  layout=hbox(f"{w}LeftLay", [
                      Widget("QCheckBox", f"chk{word}CheckAll",
                             pol("Fixed", "Preferred"), minsz(0, 0), text("全选"),
                             boolean("tristate", False)),
                      fixed_button(f"btn{word}AllDelete", "删除", *delete_props),
                  ] + actions, spacing=12))
    bottom = Widget("QWidget", f"{w}BottomLay", pol("Preferred", "Fixed"),
                    minsz(0, 50),
                    layout=hbox(f"{w}BottomLayout", [
                        left,
                        hspacer(f"horizontalSpacer{word}Create"),
                        label(f"lab{word}Page", "1/1", pol("Fixed", "Preferred"),
                              minsz(60, 0), align("center")),
                        fixed_button(f"btn{word}PagePrev", "上一页"),
                        fixed_button(f"btn{word}PageNext", "下一页"),
                        fixed_button(f"btn{word}PageRefresh", "刷新"),
                        hspacer(f"horizontalSpacer{word}PageRefresh"),
                    ]))
    props = [pol("Expanding", "Expanding")] if page_policy else []
    return Page(f"listPage{word}", *props,
                layout=vbox(layout_name or f"vert{word}List",
                            [search, cards, bottom], 0, MARGINS0))


# --- record form ----------------------------------------------------------------

def form_title(name, caption):
    return label(name, caption, pol("Preferred", "Fixed"), minsz(0, 60),
                 font(pt=16, bold=True, weight=75, aa=True), align("center"))


def caption(name, words, *props):
    """A caption of the label column: right-aligned, at least 120 x 30."""
    return label(name, words, pol("Fixed", "Preferred"), minsz(120, 30),
                 align("right"), *props)


def form_button(name, words, *props):
    """Save and cancel buttons of a form: at least 80 wide."""
    return fixed_button(name, words, minsz(80, 0), *props)


def button_row(widget, layout, left, right, middle):
    return Widget("QWidget", widget, pol("Preferred", "Fixed"),
                  layout=hbox(layout, [hspacer(left)] + middle + [hspacer(right)], 6))


def form_page(page, page_layout, box, box_min, box_layout, children):
    """A form box centred on an otherwise empty page."""
    return Page(page, layout=hbox(page_layout, [
        Widget("QWidget", box, pol("Fixed", "Fixed"), minsz(*box_min),
               layout=vbox(box_layout, children, 6)),
    ], 0, MARGINS0))


def rows(*pairs):
    """(caption, field) pairs in row order -> form cells in that order."""
    cells = []
    for r, (cap, field) in enumerate(pairs):
        cells += [(r, 0, cap), (r, 1, field)]
    return cells


# --- editor page ----------------------------------------------------------------

def time_label(name):
    return label(name, "00:00:00", pol("Fixed", "Preferred"), font(pt=16))


def editor_page(word, exports):
    """exports: the page's export buttons as (name suffix, caption)."""
    top = Widget("QWidget", f"hor{word}ModifyTop", pol("Expanding", "Fixed"),
                 minsz(0, 35),
                 layout=hbox(f"hor{word}ModifyTopLay", [
                     fixed_button(f"btn{word}ModifyBack", "返回列表"),
                     label(f"lab{word}ModifyTaskTip", "", font(pt=12), align("center")),
                     fixed_button(f"btn{word}ModifySave", "保存"),
                 ] + [fixed_button(f"btn{word}Modify{suffix}", words)
                      for suffix, words in exports] + [
                     fixed_button(f"btn{word}ModifyExportTemp", "模版"),
                 ], margins=(None, 0, None, 0)))
    player = Widget("QWidget", f"hor{word}PlayBottomWidget", pol("Preferred", "Fixed"),
                    minsz(0, 60), enum("contextMenuPolicy", "Qt::NoContextMenu"),
                    layout=hbox(f"hor{word}PlayBottomLayout", [
                        fixed_button(f"btn{word}ModifyBefore", "上一句"),
                        fixed_button(f"btn{word}ModifyPlay", "播放"),
                        fixed_button(f"btn{word}ModifyNext", "下一句"),
                        time_label(f"lab{word}ModifyPlayTime"),
                        Widget("QCustomPlot", f"wid{word}ModifyWav",
                               pol("Preferred", "Expanding"), minsz(0, 0),
                               font(kerning=False, aa=True)),
                        time_label(f"lab{word}ModifyDuration"),
                    ], margins=(None, 0, None, 0)))
    return Page(f"modifyPage{word}", pol("Preferred", "Preferred"),
                layout=vbox(f"vert{word}Modify", [
                    top,
                    Widget("QWebEngineView", f"txt{word}ModifyPreview",
                           pol("Preferred", "Expanding"), minsz(0, 0)),
                    player,
                ], 0, MARGINS0))
