#!/usr/bin/env python3
"""Writes the Designer forms of the main window: src/forms/CMainWnd.ui, the frame
with the list of real-time meetings the window opens on, and a form for
each other page (LATER_PAGES, src/forms/<Page>.ui), whose place in its stack is an
empty widget of that name (the window builds those pages once it is on
screen).

Usage: tools/formgen/formgen.py [output folder]   (default: src/forms/)

The work pages repeat three shapes (list page, record form, editor page);
patterns.py builds them and this file holds the frame and the tables of
what each page has of its own.  Edit here and re-run; do not hand-edit the
generated .ui.
"""

import os
import sys
import xml.etree.ElementTree as ET

from uidsl import (Widget, Page, Prop, hbox, vbox, form, hspacer, vspacer, pol,
                   minsz, maxsz, fixed, fixed_width, fixed_height, font, text,
                   tip, placeholder, style, align, number, boolean, enum, string,
                   size, maxlen, render_element, ARROW, HAND, NOFOCUS, READONLY, PASSWORD,
                   WRAP, MARGINS0, UNBOUNDED)
from patterns import (button, fixed_button, label, current_index, work_page,
                      list_page, form_title, caption, form_button, button_row,
                      form_page, rows, time_label, editor_page)


def geometry(w, h):
    def build(parent):
        r = ET.SubElement(parent, "rect")
        for tag, v in (("x", 0), ("y", 0), ("width", w), ("height", h)):
            ET.SubElement(r, tag).text = str(v)
    return Prop("geometry", build)


def line(name, *props):
    return Widget("QLineEdit", name, *props)


def combo(name, items, *props):
    return Widget("QComboBox", name, *props, items=items)


def check(name, words, *props):
    return Widget("QCheckBox", name, *props, text(words))


def image_button(name, *props):
    """A 30 x 30 button whose picture comes from the style sheet."""
    return Widget("QPushButton", name, pol("Fixed", "Fixed"), fixed(30, 30), HAND,
                  text(""), *props)


def file_row(word):
    """The audio file chooser of an upload form: read-only path and button."""
    return hbox(f"hor{word}FileLay", [
        line(f"txt{word}FilePath", minsz(0, 30), maxsz(UNBOUNDED, 30),
             boolean("dragEnabled", True), READONLY,
             placeholder("请选择要转写的音频！")),
        image_button(f"btn{word}SelectFile"),
    ], spacing=6)


def model_combo(name, *props):
    return combo(name, ["默认模型"], pol("Fixed", "Fixed"), *props)


MIN_H30 = minsz(0, 30)
DATE_FIELD = (pol("Fixed", "Fixed"), minsz(280, 30))
SPEAKER_FIELD = (pol("Fixed", "Fixed"), minsz(180, 30))
WORD_FIELD = (pol("Fixed", "Fixed"), fixed(180, 30), maxlen(20))
ID_FIELD_60 = (pol("Fixed", "Fixed"), fixed(60, 30), READONLY)


# --- frame ----------------------------------------------------------------------

def window_button(name, key, *sizes):
    return Widget("QPushButton", name, pol("Fixed", "Fixed"), *sizes, ARROW, NOFOCUS,
                  tip(key), text(""), boolean("flat", True))


def title_bar():
    move_bar = Widget("QWidget", "titleMoveBar", layout=hbox("horizontalLayout_3", [
        label("lab_Ico", "", pol("Fixed", "Fixed"), minsz(200, 108),
              size("sizeIncrement", 0, 0),
              style("border-image: url(:/image/title_logo.png);"),
              number("lineWidth", 1), align("center"), number("margin", 3)),
        label("lab_system_title", "", pol("Fixed", "Fixed"), fixed(275, 60),
              size("sizeIncrement", 0, 0), style(""), number("lineWidth", 1),
              align("center"), number("margin", 3)),
        label("lab_Title", "MAIN_CONF_SYSTEM", pol("Fixed", "Fixed", vstretch=60),
              minsz(300, 0), style('font: 12pt "微软雅黑";'), align("left")),
        label("lab_cpu_info", "CPU:0%  内存:155.22MB  语音引擎空闲",
              pol("Expanding", "Fixed"), fixed_height(60),
              font("微软雅黑", 20, bold=False, italic=False, weight=50, aa=True),
              style(""), align("center")),
    ], spacing=30, margins=(6, 0, None, None)))
    menu = Widget("QWidget", "widgetMenu", pol("Preferred", "Preferred"),
                  fixed_height(60), layout=hbox("horizontalLayout", [
                      window_button("btnMenu_Min", "minimize", fixed(32, 40)),
                      window_button("btnMenu_Max", "maximize", fixed(32, 40)),
                      window_button("btnMenu_Close", "close", minsz(32, 0),
                                    maxsz(32, 40)),
                  ], spacing=8, margins=(5, 0, 0, 0)))
    return Widget("QWidget", "titleBar", pol("Preferred", "Fixed"), minsz(0, 108),
                  layout=hbox("horizontalLayout_2", [move_bar, menu], 0, (5, 0, 5, 0)))


# Navigation buttons in page order, with the page names shown as tooltips.
NAV = [("RealTimeConf", "实时会议"), ("OffLineConf", "离线会议"),
       ("VoiceFast", "音频快转"), ("VoiceClip", "音频剪辑"),
       ("ReplaceWord", "替换词表"), ("CommonWord", "常用词库"),
       ("TxtTrain", "文本训练"), ("ConfPlan", "会议预案"),
       ("UserManage", "用户管理"), ("SystemSet", "系统设置")]


def side_bar():
    head = Widget("QWidget", "horizontalWidget", pol("Preferred", "Fixed"),
                  layout=hbox("horizontalLayout_8", [
                      fixed_button("btnGoBackHome", "返回", minsz(0, 30)),
                      button("btnMenu_Member", "用户", pol("Preferred", "Fixed"),
                             minsz(0, 25), font(pt=12, aa=True)),
                      fixed_button("btnMenu_More", "", fixed(25, 25), font(aa=True),
                                   size("iconSize", 0, 0)),
                  ]))
    nav = [Widget("QPushButton", f"btnTab{word}", pol("Fixed", "Fixed"),
                  minsz(180, 45), NOFOCUS, tip(name), text(""))
           for word, name in NAV]
    version = Widget("QWidget", "horizontalVersion", pol("Preferred", "Fixed"),
                     minsz(0, 45), layout=hbox("horizontalLayout_21", [
                         fixed_button("btnWebSite", "TOLV_WEBSITE", minsz(75, 25)),
                         label("labSoftVersion", "TOLV_VERSION",
                               pol("Fixed", "Preferred"), style("")),
                     ]))
    return Widget("QWidget", "horTabBarWidget", pol("Fixed", "Preferred"),
                  minsz(200, 0), maxsz(UNBOUNDED, UNBOUNDED), style(""),
                  layout=vbox("verticalLayout_9",
                              [head, vspacer("verticalSpacer_2", 10, 10, "Fixed")]
                              + nav
                              + [vspacer("verticalSpacer", 20, 40, "Preferred"),
                                 version],
                              spacing=3, margins=(10, 0, 0, 0)))


def home_page():
    return Page("pageMain", boolean("enabled", True), pol("Preferred", "Preferred"),
                minsz(0, 0), enum("layoutDirection", "Qt::LeftToRight"), style(""),
                layout=hbox("horizontalLayout_5", [
                    fixed_button(name, "", fixed(226, 310))
                    for name in ("btnRealTimeConf", "btnOffLineConf", "btnVoiceFast",
                                 "btnConfPlan")]))


# --- page 0: real-time meetings ----------------------------------------------------

def realtime_form():
    cap = caption
    cells = [
        (0, 0, cap("labTaskName", "会议名称：")),
        (0, 1, line("txtTaskName", MIN_H30)),
        (1, 0, cap("labSpeaker", "主讲人：")),
        (1, 1, line("txtSpeaker", *SPEAKER_FIELD)),
        (2, 0, cap("labCanHuiRen", "参会人：")),
        (3, 0, cap("labTaskDate", "会议日期：")),
        (3, 1, Widget("DateTimeEdit", "txtTaskDate", *DATE_FIELD)),
        (4, 0, cap("labAddress", "会议地址：")),
        (4, 1, line("txtAddress", MIN_H30)),
        (5, 0, cap("labModelName", "语音模型：")),
        (5, 1, model_combo("txtModelName", minsz(180, 30))),
        # created last, so it comes last in the focus chain (it takes no focus)
        (2, 1, Widget("MulSelectComboBox", "txtCanHuiRen", pol("Fixed", "Fixed"),
                      fixed(280, 30), NOFOCUS)),
    ]
    return form_page("createPageRealTimeConf", "horRealTimeConfLay",
                     "verCreatePageRealTimeConfWidget", (580, 520),
                     "vertCreatePageRealTimeConf", [
                         form_title("labCreateRealTimeConfTitle", "新建实时会议"),
                         form("formCreateRealTimeConfLayout", cells, 30),
                         button_row("horCrtCreateRealTimeConfOpWidget", "horConfLay",
                                    "horCreateRealTimeConfLeft",
                                    "horCreateRealTimeConfRight", [
                                        line("txtRealtimeConf_Id", pol("Fixed", "Fixed"),
                                             fixed_width(30)),
                                        form_button("btnCreateRealTimeConfSave", "确定"),
                                        form_button("btnCreateRealTimeConfCancel", "取消"),
                                    ]),
                     ])


def rtc_list(name, size_adjust, drag, drop_action, resize_mode, model_column):
    """The side panel's lists on the live page; properties in Designer's
    order, so the drag-and-drop mode none comes after the drag flag."""
    props = [NOFOCUS, enum("verticalScrollBarPolicy", "Qt::ScrollBarAsNeeded")]
    if size_adjust:
        props.append(enum("sizeAdjustPolicy", "QAbstractScrollArea::AdjustIgnored"))
    props += [boolean("dragEnabled", drag), boolean("dragDropOverwriteMode", drag),
              enum("dragDropMode", "QAbstractItemView::NoDragDrop")]
    if drop_action:
        props.append(enum("defaultDropAction", "Qt::CopyAction"))
    props += [enum("movement", "QListView::Static"), enum("flow", "QListView::LeftToRight"),
              boolean("isWrapping", True, stdset=False)]
    if resize_mode:
        props.append(enum("resizeMode", "QListView::Fixed"))
    props.append(number("spacing", 6))
    if model_column:
        props.append(number("modelColumn", 0))
    return Widget("QListWidget", name, *props)


def live_side_panel():
    participants = Page("pageRealTimeConfCanHuiRen", layout=vbox("verticalLayout_4", [
        rtc_list("listRealTimeConfCanHuiRenList", size_adjust=True, drag=True,
                 drop_action=False, resize_mode=False, model_column=False),
        Widget("QWidget", "ververRtcCanHuiRenCheckedWidget", pol("Preferred", "Fixed"),
               fixed_height(120), layout=vbox("verRtcCanHuiRenCheckedLay", [
                   label("labRtcCanHuiRenRecordTip", "按下录音按钮，请在30秒内说完九个数字",
                         pol("Preferred", "Fixed"), font(pt=16), WRAP),
                   Widget("QWidget", "horRtcCanHuiRenCheckedRecordlWid",
                          pol("Preferred", "Fixed"), minsz(0, 50),
                          layout=hbox("horRtcCanHuiRenCheckedRecordLay", [
                              Widget("QPushButton", "btnRtcCanHuiRenCheckedRecorder",
                                     fixed(30, 30), HAND, text("")),
                              image_button("btnRtcCanHuiRenRecordCancel"),
                              label("labRtcCanHuiRenRecordRemain", "",
                                    pol("Fixed", "Preferred"), fixed_width(40)),
                              Widget("AudioLevel", "levelRtcCanHuiRenCheckedRecordWid"),
                          ], 6)),
               ], 6)),
    ], 0, MARGINS0))
    replace = Page("pageRealTimeConfReplace", layout=vbox("verticalLayout_3", [
        rtc_list("listRealTimeConfReplaceWord", size_adjust=False, drag=False,
                 drop_action=True, resize_mode=True, model_column=True),
    ], 6, MARGINS0))
    return Widget("QWidget", "verStartPageRealTimeConfMrWid", pol("Fixed", "Preferred"),
                  minsz(280, 0), layout=vbox("verStartPageRealTimeConfMrLay", [
                      Widget("QWidget", "horRealTimeConfMrWidRepWidget",
                             pol("Preferred", "Fixed"), minsz(0, 30),
                             layout=hbox("horRealTimeConfMrWidRepLay", [
                                 button("btnTabRealTimeConfCanHuiRen", "参会人",
                                        minsz(0, 40)),
                                 button("btnTabRealTimeConfReplace", "替换词",
                                        pol("Minimum", "Fixed"), minsz(0, 40)),
                             ], 3, MARGINS0)),
                      Widget("QStackedWidget", "stackedRealTimeConfMrWidRep",
                             pol("Expanding", "Expanding"), current_index(0),
                             pages=[participants, replace]),
                  ], 0, (None, 0, None, None)))


def live_page():
    top = Widget("QWidget", "horStartPageRealTimeConfTopWidget", pol("Preferred", "Fixed"),
                 minsz(0, 35), layout=hbox("horStartPageRealTimeConfTopLayout", [
                     fixed_button("btnRealTimeConfStartBack", "返回列表"),
                     line("txtRealTimeConfNewId", pol("Fixed", "Fixed"), fixed_width(50)),
                     label("labRealTimeConfStartTip", "", font(pt=16, aa=True),
                           align("center")),
                     fixed_button("btnRealTimeConfStartDisRep", "隐藏"),
                     fixed_button("btnRealTimeConfStartSave", "保存"),
                 ], 6, MARGINS0))
    middle = Widget("QWidget", "horStartPageRealTimeConfMidWidget",
                    pol("Preferred", "Preferred"), minsz(0, 0),
                    layout=hbox("horStartPageRealTimeConfMidLayout", [
                        Widget("QWebEngineView", "txtRealTimeConfStartPreview",
                               pol("Preferred", "Expanding"), minsz(0, 0)),
                        live_side_panel(),
                    ], 0, MARGINS0))
    radio = [Widget("QRadioButton", name, pol("Fixed", "Fixed"), text(words), *extra)
             for name, words, extra in (
                 ("radRealTimeConfStartClose", "关闭", [boolean("checked", True)]),
                 ("radRealTimeConfStartSubtitle", "字幕", []),
                 ("radRealTimeConfStartFullScreen", "全屏", []))]
    centred_time = (pol("Fixed", "Preferred"), fixed_width(100), align("center"))
    bottom = Widget("QWidget", "horStartPageRealTimeConfBtmWidget",
                    pol("Preferred", "Fixed"), minsz(0, 60),
                    layout=hbox("horStartPageRealTimeConfBtmLayout", [
                        # One width whatever the device's name: the
                        # buttons beside it keep their places.
                        Widget("ComboBoxEx", "comboAudioSourceRealtimeConf",
                               pol("Fixed", "Fixed"), fixed(240, 32)),
                        Widget("QGroupBox", "groupRealTimeConfStart",
                               pol("Fixed", "Preferred"), string("title", ""),
                               layout=hbox("groupRealTimeConfStartLayout", radio,
                                           6, MARGINS0)),
                        fixed_button("btnStartRecordRealtimeConf", "开始", fixed(60, 32)),
                        fixed_button("btnStopRecordRealtimeConf", "停止", fixed(60, 32)),
                        label("labRealTimeConfStartPlayTime", "00:00:00", *centred_time),
                        Widget("QCustomPlot", "widRealTimeConfStartWav",
                               pol("Preferred", "Preferred"), minsz(0, 0)),
                        label("labRealTimeConfStartDuration", "00:00:00", *centred_time),
                        fixed_button("btnRealTimeConfStartPlay", "播放", fixed(60, 32)),
                    ], 6, MARGINS0))
    return Page("startPageRealTimeConf", pol("Expanding", "Expanding"),
                layout=vbox("verSartPageRealTimeConfLayout", [top, middle, bottom],
                            0, MARGINS0))


def realtime_tab():
    return work_page("tabRealTimeConf", "verticalLayoutRealTimeConf",
                     "stackedRealTimeConf", [
                         list_page("RealTimeConf", "实时会议", [
                             button("btnRealTimeConfCreate", "创建会议"),
                             button("btnRealTimeConfImport", "导入会议")]),
                         realtime_form(),
                         live_page(),
                         editor_page("RealTimeConf", [("ExportTolvi", "导出TOLVI"),
                                                      ("ExportWord", "导出DOC")]),
                     ], index=2)


# --- pages 1 and 2: offline meetings and fast transcription --------------------------

def upload_form(word, title, box_min, field_rows):
    """Upload form: the page's rows, then the file row, then submit/cancel."""
    cells = rows(*field_rows)
    n = len(field_rows)
    cells += [(n, 0, caption(f"lab{word}State", "选择音频：")), (n, 1, file_row(word))]
    return form_page(f"createPage{word}", f"hor{word}Lay",
                     f"verCreatePage{word}Widget", box_min, f"vertCreatePage{word}", [
                         form_title(f"labCreate{word}Title", title),
                         form(f"formCreate{word}Layout", cells, 30),
                         button_row(f"horCrt{word}OpWidget", f"hor{word}OpLay",
                                    f"horSpacer{word}L", f"horSpacer{word}R", [
                                        form_button(f"btnCreate{word}Save", "提交"),
                                        form_button(f"btnCreate{word}Cancel", "取消"),
                                    ]),
                     ])


def offline_tab():
    w = "OffLineConf"
    fields = [
        (caption(f"lab{w}TaskName", "会议名称："), line(f"txt{w}TaskName", MIN_H30)),
        (caption(f"lab{w}Speaker", "主讲人："), line(f"txt{w}Speaker", *SPEAKER_FIELD)),
        (caption(f"lab{w}CanHuiRen", "参会人："),
         line(f"txt{w}CanHuiRen", MIN_H30, placeholder("多个参会人请用逗号（,）隔开"))),
        (caption(f"lab{w}TaskDate", "会议日期："),
         Widget("DateTimeEdit", f"txt{w}TaskDate", *DATE_FIELD)),
        (caption(f"lab{w}Address", "会议地址："), line(f"txt{w}Address", MIN_H30)),
        (caption(f"lab{w}ModelName", "语音模型："),
         model_combo(f"txt{w}ModelName", minsz(260, 30), maxsz(UNBOUNDED, 30))),
    ]
    return work_page("tabOffLineConf", "verticalLayoutOffLineConf", "stackedOffLineConf", [
        list_page(w, "离线会议", [button("btnOffLineConfUploadVoice", "创建会议")]),
        upload_form(w, "创建离线会议", (530, 320), fields),
        editor_page(w, [("ExportWord", "导出")]),
    ], index=1)


def voicefast_tab():
    w = "VoiceFast"
    fields = [
        (caption(f"lab{w}TaskName", "任务名称："),
         line(f"txt{w}TaskName", pol("Fixed", "Fixed"), fixed(260, 30), maxlen(20),
              placeholder("请输入任务名称"))),
        (caption(f"lab{w}ModelName", "语音模型："),
         model_combo(f"txt{w}ModelName", minsz(260, 30), maxsz(UNBOUNDED, 30))),
    ]
    return work_page("tabVoiceFast", "verticalLayoutVoiceFast", "stackedVoiceFast", [
        list_page(w, "音频快转", [button("btnVoiceFastUploadVoice", "上传音频")]),
        upload_form(w, "上传音频", (530, 320), fields),
        editor_page(w, [("ExportWord", "导出")]),
    ], index=0)


# --- page 3: voice clip ------------------------------------------------------------

def clip_time_edit(name):
    return Widget("QTimeEdit", name, minsz(0, 30),
                  enum("currentSection", "QDateTimeEdit::HourSection"),
                  string("displayFormat", "HH:mm:ss"))


def voiceclip_tab():
    blue = style("color:#0063b1;")
    top = Widget("QWidget", "verVoiceClipTopWidget", pol("Preferred", "Fixed"),
                 minsz(0, 60), layout=hbox("horVoiceClipTopLayout", [
                     form_button("btnVoiceClipImportVoice", "打开"),
                     form_button("btnVoiceClipCloseVoice", "关闭"),
                     hspacer("horVoiceClipTopSpacerLeft", kind="Fixed"),
                     button("btnVoiceClipPlay", "播放", minsz(80, 0)),
                     time_label("labVoiceClipPlayTime"),
                     label("labVoiceClipSplitPlay", "/"),
                     time_label("labVoiceClipDuration"),
                     hspacer("horVoiceClipTopSpacer"),
                 ]))
    bottom = Widget("QWidget", "horVoiceClipBottomWidget", pol("Preferred", "Fixed"),
                    minsz(0, 60), layout=hbox("horVoiceClipBottomLayout", [
                        label("labVoiceClipTime", "已选时长：", pol("Preferred", "Preferred"),
                              font(pt=12), blue, align("center")),
                        clip_time_edit("editVoiceClipStartTime"),
                        label("labVoiceClipSplitCut", "～"),
                        clip_time_edit("editVoiceClipEndTime"),
                        label("labVoiceClipLength", "", pol("Fixed", "Preferred"),
                              minsz(120, 0), font("宋体", 12), blue),
                        fixed_button("btnVoiceClipExportVoice", "导出音频"),
                        fixed_button("btnVoiceClipExportVoiceFast", "导出快转"),
                        hspacer("horVoiceClipBottomSpacerRight"),
                    ]))
    return Page("tabVoiceClip", layout=vbox("verticalLayout_5", [
        Widget("QWidget", "verVoiceClipLayout", layout=vbox("verticalLayout_2", [
            top,
            Widget("QVoiceClipPlot", "widVoiceClipWav", pol("Preferred", "Fixed"),
                   minsz(0, 450)),
            bottom,
            vspacer("verVoiceClipSpacerBottom"),
        ], 0, MARGINS0)),
    ], 0, MARGINS0))


# --- pages 4 and 5: replacement and common words ---------------------------------------

def save_id_cancel(widget, layout, left, right, save, id_field, cancel):
    return button_row(widget, layout, left, right, [
        form_button(save, "确定"), id_field, form_button(cancel, "取消")])


def enabled_check(name):
    return check(name, "启用", minsz(0, 30), maxsz(UNBOUNDED, 30))


def replaceword_tab():
    w = "ReplaceWord"
    cells = [
        (0, 0, caption("labVoiceWord", "语音词：")),
        (0, 1, line("txtVoiceWord", *WORD_FIELD, placeholder("董事长"))),
        (1, 0, caption("labReplaceWord", "替换词：")),
        (1, 1, line("txtReplaceWord", *WORD_FIELD, placeholder("董司长"))),
        (2, 1, enabled_check("txtWordState")),
        (2, 0, caption("labReplaceWordState", "状态：")),
    ]
    page = form_page("createPageReplaceWord", "horReplaceWordLay",
                     "verCreatePageReplaceWordWidget", (380, 320),
                     "vertCreatePageReplaceWord", [
                         form_title("labCreateReplaceWordTitle", "新建替换词"),
                         form("formCreateReplaceWordLayout", cells, 30),
                         save_id_cancel("horCrtReplaceWordOpWidget", "horReplaceWordOpLay",
                                        "horSpacerReplaceWordL", "horSpacerReplaceWordR",
                                        "btnCreateReplaceWordSave",
                                        line("txtReplaceWord_Id", *ID_FIELD_60),
                                        "btnCreateReplaceWordCancel"),
                     ])
    return work_page("tabReplaceWord", "verticalLayout_11", "stackedReplaceWord", [
        list_page(w, "替换词表", [button("btnReplaceWordCreate", "添加替换词")]),
        page,
    ], index=1)


def commonword_tab():
    w = "CommonWord"
    cells = [
        (0, 0, caption("labVobWord", "常用词：")),
        (0, 1, line("txtVobWord", *WORD_FIELD, placeholder("多酒"))),
        (1, 0, caption("labWordWeights", "权重：")),
        (2, 0, caption("labCommonWordState", "状态：")),
        (2, 1, enabled_check("txtCommonWordState")),
        (1, 1, combo("txtWordWeights", ["一级", "二级", "三级", "四级", "五级"],
                     pol("Fixed", "Fixed"), minsz(120, 30), maxsz(UNBOUNDED, UNBOUNDED))),
    ]
    page = form_page("createPageCommonWord", "horPageCommonWordLayout",
                     "verCreatePageCommonWordWidget", (380, 360),
                     "vertCreatePageCommonWord", [
                         form_title("labCreateCommonWordTitle", "新建常用词"),
                         form("formCreateCommonWordLayout", cells, 30),
                         label("labCommonWordTip",
                               "权重默认三级，权重越大越容易被识别，但可能会产生负面效果，"
                               "导致其它词识别不准确！",
                               pol("Preferred", "Preferred"), font(pt=12, aa=True),
                               style("QLabel{color:#ff0000;font-size:12pt;}"), WRAP),
                         save_id_cancel("horCrtCommonWordOpWidget", "horCommonWordLay",
                                        "horSpacerCommonWordL", "horSpacerCommonWordR",
                                        "btnCreateCommonWordSave",
                                        line("txtWordWeights_Id", *ID_FIELD_60),
                                        "btnCreateCommonWordCancel"),
                     ])
    return work_page("tabCommonWord", "verticalLayoutCommonWord", "stackedCommonWord", [
        list_page(w, "常用词库", [button("btnCommonWordCreate", "添加常用词")]),
        page,
    ], index=1)


# --- page 6: text training -------------------------------------------------------------

TXT_TRAIN_TIPS = [
    ("labCreateTxtTrainTip_1", "color:#ffa501;",
     "• 文本中的数字最好按照发音替换为对应的汉字。例如：“58.9元”需要转换为“五十八点九元”。"),
    ("labCreateTxtTrainTip_2", "color:#ff0000;",
     "• 按字母逐个发音的英文字母组合，字母之间需用空格隔开。"
     "例如：“星河AB12”需要转换为“星河 A B 壹 贰”。"),
    ("labCreateTxtTrainTip_3", "color:#ff0000;", "• 不可识别的部分字符请更改或删除。"),
]


def txttrain_tab():
    row_margins = (None, 0, None, 0)
    new_text = Page("createPageTxtTrain", layout=vbox("vertTxtTrainModify", [
        Widget("QWidget", "horCreateTxtTrainFirstWidget", pol("Preferred", "Fixed"),
               minsz(0, 35), layout=hbox("horCreateTxtTrainFirstLay", [
                   label("labTxtTrainName", "文本名称：", pol("Fixed", "Preferred"),
                         minsz(120, 35)),
                   line("txtTxtTrainName", minsz(0, 35)),
               ], 6, row_margins)),
        Widget("QWidget", "horCreateTxtTrainSecondWidget", pol("Preferred", "Fixed"),
               minsz(0, 35), layout=hbox("horCreateTxtTrainSecondLay", [
                   form_button("btnTxtTrainCreateImport", "导入文件"),
                   label("labTxtTrainCreateImportTip", "*支持txt格式文件，文件应小于50M。",
                         pol("Expanding", "Preferred"), minsz(120, 35),
                         style("color:#ff0000;")),
               ], 6, row_margins)),
        Widget("QTextEdit", "editCreateTxtTrainContent"),
    ] + [label(name, words, pol("Preferred", "Fixed"), minsz(0, 25), style(colour))
         for name, colour, words in TXT_TRAIN_TIPS] + [
        Widget("QWidget", "horCreateTxtTrainThirdWidget", pol("Preferred", "Fixed"),
               minsz(0, 45), layout=hbox("horCreateTxtTrainThirdLayout", [
                   hspacer("horCreateTxtTrainLeftSpacer"),
                   form_button("btnTxtTrainCreateSave", "确定"),
                   form_button("btnTxtTrainCreateCancel", "取消"),
                   hspacer("horCreateTxtTrainRightSpacer"),
               ], 6, row_margins)),
    ], 0, MARGINS0))
    big = (minsz(80, 30),)
    return work_page("tabTxtTrain", "verticalTxtTrainLayout", "stackedTxtTrain", [
        list_page("TxtTrain", "文本训练",
                  [fixed_button("btnTxtTrainCreate", "新建", *big)], delete_props=big),
        new_text,
    ], index=1)


# --- page 7: meeting plans --------------------------------------------------------------

def confplan_tab():
    p = "ConferencePlan_"
    grow_30 = (pol("Expanding", "Fixed"), MIN_H30)
    text_area = (pol("Expanding", "Fixed"), fixed_height(80))
    contact = hbox("horConferencePlanTC", [
        line(f"txt{p}Contact", pol("Fixed", "Fixed"), fixed(120, 30), maxlen(50)),
        caption(f"lab{p}Telephone", "联系电话："),
        line(f"txt{p}Telephone", pol("Fixed", "Fixed"), fixed(180, 30), maxlen(20),
             placeholder("0571-88886666")),
    ], 6, MARGINS0)
    cells = [
        (0, 0, caption(f"lab{p}Name", "会议名称：")), (0, 1, line(f"txt{p}Name", MIN_H30)),
        (1, 0, caption(f"lab{p}Topic", "会议主题：")), (1, 1, line(f"txt{p}Topic", *grow_30)),
        (2, 0, caption(f"lab{p}Guimo", "会议规模：")), (2, 1, line(f"txt{p}Guimo", MIN_H30)),
        (3, 0, caption(f"lab{p}Huiqi", "会议会期：")), (3, 1, line(f"txt{p}Huiqi", MIN_H30)),
        (4, 0, caption("labtxtConferencePlan_Zhubanfang", "主办方：")),
        (5, 0, caption(f"lab{p}Chuxiren", "出席人员：")),
        (6, 0, caption(f"lab{p}Buzhi", "会场布置：")),
        (7, 0, caption(f"lab{p}YiCheng", "会议议程：")),
        (8, 0, caption(f"lab{p}Contact", "联系人：")),
        (8, 1, contact),
        (4, 1, line(f"txt{p}Zhubanfang", MIN_H30)),
        (5, 1, Widget("QTextEdit", f"txt{p}Chuxiren", *text_area)),
        (6, 1, Widget("QTextEdit", f"txt{p}Buzhi", *text_area)),
        (7, 1, Widget("QTextEdit", f"txt{p}YiCheng", *text_area)),
    ]
    page = form_page("createPageConferencePlan", "horConferencePlanLay",
                     "verCreatePageConferencePlanWidget", (580, 520),
                     "vertCreatePageConferencePlan", [
                         form_title("labCreateConferencePlanTitle", "新建会议预案"),
                         form("formCreateConferencePlanLayout", cells, 10),
                         save_id_cancel("horCrtConfOpWidget", "horConfOpLay",
                                        "horSpacerConferencePlanL",
                                        "horSpacerConferencePlanR",
                                        "btnCreateConferencePlanSave",
                                        line(f"txt{p}Id", *ID_FIELD_60),
                                        "btnCreateConferencePlanCancel"),
                     ])
    return work_page("tabConfPlan", "verticalLayout_14", "stackedConferencePlan", [
        list_page("ConferencePlan", "会议预案", [
            button("btnConferencePlanCreate", "创建预案"),
            button("btnConferencePlanTemplate", "预案模版")]),
        page,
    ], index=0)


# --- pages 8 and 10: accounts ----------------------------------------------------------

ACCOUNT_TITLE_FONT = font("宋体", 16, bold=False, weight=50, aa=True)
MESSAGE_LINE = (pol("Expanding", "Preferred"), style("color:#ff0000;"), align("center"))


def account_caption(name, words):
    return label(name, words, pol("Fixed", "Fixed"), minsz(80, 30), style(""))


def account_field(name, width, length, *props):
    return line(name, pol("Fixed", "Fixed"), minsz(width, 30), maxlen(length), *props)


def account_check(name, words):
    return check(name, words, pol("Fixed", "Fixed"), minsz(0, 30), style(""))


def account_rows(names):
    """The account rows in row order: user name, password twice, full name,
    telephone, department.  names maps a row word to (caption, field) names."""
    pw = ("为6~30字符",)
    spec = [
        ("UserName", "用户名：", 260, 30, (placeholder("5~30字符"),)),
        ("PassWord", "登录密码：", 260, 30, (PASSWORD, placeholder(*pw))),
        ("RePassWord", "确认密码：", 260, 30, (PASSWORD, placeholder(*pw))),
        ("TrueName", "姓名：", 80, 8, (placeholder(""),)),
        ("Mobile", "电话：", 260, 50, (placeholder(""),)),
        ("Department", "部门：", 80, 16, (placeholder(""),)),
    ]
    return [(account_caption(names[key][0], words),
             account_field(names[key][1], width, length, *extra))
            for key, words, width, length, extra in spec]


def account_box(name, layout, title, form_layout, cells, tail):
    return Widget("QWidget", name, pol("Fixed", "Fixed"), boolean("acceptDrops", False),
                  layout=vbox(layout, [
                      label(title[0], title[1], pol("Preferred", "Fixed"), minsz(0, 50),
                            ACCOUNT_TITLE_FONT, align("center")),
                      form(form_layout, cells, 20, margins=(None, 20, None, None)),
                  ] + tail, 6))


def bottom_row(name, layout, items):
    return Widget("QWidget", name, pol("Preferred", "Fixed"), minsz(0, 45),
                  layout=hbox(layout, items, 2))


def id_field_50(name):
    return line(name, pol("Fixed", "Fixed"), fixed_width(50), boolean("readOnly", False))


def usermanage_tab():
    names = {k: (f"lab{k}", f"txt{k}") for k in
             ("UserName", "RePassWord", "TrueName", "Mobile", "Department")}
    names["PassWord"] = ("labPassword", "txtPassWord")
    user, pw, pw2, true_name, mobile, department = account_rows(names)
    level = (account_caption("labUserLevel", "角色："), account_check("chkUserLevel", "管理员"))
    audit = (account_caption("labUserAudit", "状态："), account_check("chkUserAudit", "启用"))
    # the telephone row (4) is created after the role and state rows
    placed = [(0, user), (1, pw), (2, pw2), (3, true_name), (5, department), (6, level),
              (7, audit), (4, mobile)]
    cells = [cell for row, (cap, field) in placed for cell in ((row, 0, cap), (row, 1, field))]
    box = account_box("widCreatePageUserWrap", "verCreatePageUserWrapLayout",
                      ("labCreateUserTitle", "创建用户"), "formCreatePageUserLayout", cells, [
                          bottom_row("horCreatePageUserBottom", "horCreateUserBottomLayout", [
                              fixed_button("btnCreateUserCancel", "取消", minsz(80, 35)),
                              id_field_50("txtCreateUserId"),
                              fixed_button("btnCreateUserSave", "保存", minsz(80, 35)),
                          ]),
                          label("labCreateUserMsg", "", *MESSAGE_LINE),
                      ])
    form_page_ = Page("createPageUserManage", layout=hbox(
        "horCreatePageUserManageLayout", [box], 0, MARGINS0))
    return work_page("tabUserManage", "verticalLayoutUserManage", "stackedUserManage", [
        list_page("UserManage", "用户管理", [button("btnUserManageCreate", "添加")],
                  page_policy=False, layout_name="verLayoutUserManage",
                  list_props=[pol("Preferred", "Expanding"), minsz(0, 60)]),
        form_page_,
    ], stacked_policy=False)


def myinfo_tab():
    m = "ModifyMyInfo"
    names = {k: (f"lab{m}{k}", f"txt{m}{k}") for k in
             ("UserName", "RePassWord", "TrueName", "Mobile", "Department")}
    names["PassWord"] = (f"lab{m}Password", f"txt{m}PassWord")
    box = account_box("widmodifyMyInfoWrap", "vermodifyMyInfoWrapLayout",
                      (f"lab{m}Title", "我的资料"), f"form{m}Layout",
                      rows(*account_rows(names)), [
                          bottom_row("hormodifyMyInfoBottom", f"hor{m}BottomLayout", [
                              id_field_50(f"txt{m}Id"),
                              account_check(f"chk{m}UserLevel", "管理员"),
                              account_check(f"chk{m}UserAudit", "启用"),
                              fixed_button(f"btn{m}Save", "修改", minsz(80, 35)),
                          ]),
                          label(f"lab{m}Msg", "", *MESSAGE_LINE),
                      ])
    return Page("tabModifyPass", layout=vbox("vertModifyPassLayout", [
        hbox(f"hor{m}Layout", [box], 0, MARGINS0),
    ]))


# --- page 9: participants ----------------------------------------------------------------

def voice_registration():
    recorder = Page("pageCanHuiRenRecorder", layout=vbox("verticalLayout_6", [
        label("labCanHuiRenRegVoiceRecordSPk", "按下录音按钮，请在30秒内说完：123456789",
              pol("Preferred", "Fixed"), font("宋体", 16, aa=True), WRAP),
        label("labCanHuiRenRegVoiceRecordRemain", "", style("color:red;")),
        Widget("QWidget", "horCanHuiRenRegVoiceRecordWidget", pol("Preferred", "Fixed"),
               layout=hbox("horCanHuiRenRegVoiceRecordLayout", [
                   image_button("btnCanHuiRenRegVoiceRecorder"),
                   Widget("AudioLevel", "levelCanHuiRenRegVoiceRecordWid",
                          pol("Preferred", "Preferred"), fixed_height(34), style(""),
                          layout=hbox("levelCanHuiRenRegVoiceRecordLay", [], 0, MARGINS0)),
               ], 6, MARGINS0)),
    ], 0, MARGINS0))
    small_time = (pol("Fixed", "Preferred"), font(pt=14))
    player = Page("pageCanHuiRenPlayer", layout=vbox("verticalLayout_7", [
        hbox("horCanHuiRenPlayerTopLay", [
            Widget("QSlider", "horCanhuiRenPlayerSlider",
                   enum("orientation", "Qt::Horizontal")),
        ], 6, MARGINS0),
        label("labCanHuiRenVoiceState", ""),
        hbox("horCanHuiRenPlayerBottomLay", [
            image_button("btnCanHuiRenRecordPlay"),
            image_button("btnCanHuiRenRecordCancel"),
            label("labCanHuiRenPlayerTime", "00", *small_time),
            label("labCanHuiRenPlayerSplit", "/"),
            label("labCanHuiRenPlayerDuration", "00", *small_time),
            hspacer("horizontalSpacer"),
        ], 6, MARGINS0),
    ], 0, (0, None, 0, None)))
    return Widget("QStackedWidget", "stackedCanHuiRenRegVoice", current_index(0),
                  pages=[recorder, player])


def canhuiren_tab():
    big_caption = font(pt=16, aa=True)
    tiny_id = (pol("Fixed", "Fixed"), fixed(10, 30))
    cells = [
        (0, 0, caption("labCanHuiRenTrueName", "真实姓名：", big_caption)),
        (0, 1, line("txtCanHuiRenTrueName", pol("Fixed", "Fixed"), fixed(180, 30),
                    maxlen(20), placeholder(""))),
        (1, 0, label("labCanHuiRenVoiceName", "注册语音：", pol("Fixed", "Expanding"),
                     minsz(120, 30), big_caption, align("right"))),
        (1, 1, voice_registration()),
    ]
    page = form_page("createPageCanHuiRen", "horCanHuiRenLay",
                     "verCreatePageCanHuiRenWidget", (380, 320), "vertCreatePageCanHuiRen", [
                         form_title("labCreateCanHuiRenTitle", "新建参会人"),
                         form("formCreateCanHuiRenLayout", cells, 30),
                         button_row("horCrtCanHuiRenOpWidget", "horCanHuiRenOpLay",
                                    "horSpacerCanHuiRenL", "horSpacerCanHuiRenR", [
                                        form_button("btnCreateCanHuiRenSave", "保存", HAND),
                                        line("txtCanHuiRen_Id", *tiny_id, READONLY),
                                        line("txtCanHuiRenNewId", *tiny_id, READONLY),
                                        line("txtCanHuiRenVoiceName", *tiny_id, maxlen(500),
                                             boolean("readOnly", False), placeholder("")),
                                        form_button("btnCreateCanHuiRenCancel", "取消", HAND),
                                    ]),
                     ])
    return work_page("tabSystemSet", "verticalLayout_16", "stackedCanHuiRen", [
        list_page("CanHuiRen", "参会人管理", [button("btnCanHuiRenCreate", "添加参会人")]),
        page,
    ], index=1)


# --- the window ---------------------------------------------------------------------------

def work_area():
    pages = [realtime_tab(), offline_tab(), voicefast_tab(), voiceclip_tab(),
             replaceword_tab(), commonword_tab(), txttrain_tab(), confplan_tab(),
             usermanage_tab(), canhuiren_tab(), myinfo_tab()]
    container = Widget("QStackedWidget", "tabContainer", font("宋体", 14), ARROW,
                       current_index(3), pages=pages)
    return Page("pageTab", pol("Fixed", "Preferred"),
                layout=hbox("horizontalLayout_6", [side_bar(), container],
                            5, (10, 6, 10, 10)))


class MainWindow(Widget):
    """The top-level window: its central widget is a direct child element."""

    def __init__(self, central, *props):
        super().__init__("QMainWindow", "CMainWnd", *props)
        self.central = central

    def element(self):
        e = super().element()
        central = self.central.element()
        del central.attrib["native"]
        e.append(central)
        return e


def window():
    main = Widget("QWidget", "main_container", pol("Expanding", "Expanding"), style(""),
                  layout=hbox("horizontalLayout_4", [
                      Widget("QStackedWidget", "stackedWidget", pol("Ignored", "Ignored"),
                             current_index(0), pages=[work_area(), home_page()]),
                  ], 0, MARGINS0))
    central = Widget("QWidget", "centralwidget", pol("Ignored", "Ignored"),
                     layout=vbox("verticalLayout", [title_bar(), main], 0, MARGINS0))
    return MainWindow(central, geometry(1480, 850), pol("Ignored", "Ignored"),
                      minsz(880, 460), string("windowTitle", "CMainWnd"))


CUSTOM_WIDGETS = [
    # class, base, header, global include, holds a layout
    ("QCustomPlot", "QWidget", "qcustomplot.h", True, True),
    ("QWebEngineView", "QWidget", "QWebEngineView", True, False),
    ("DateTimeEdit", "QComboBox", "DateTime/DateTimeEdit.h", False, False),
    ("MulSelectComboBox", "QComboBox", "Widget/MulSelectComboBox.h", False, False),
    ("ComboBoxEx", "QComboBox", "Widget/ComboBoxEx.h", False, False),
    ("AudioLevel", "QWidget", "Speech/AudioLevel.h", False, True),
    ("QVoiceClipPlot", "QCustomPlot", "customplot/QVoiceClipPlot.h", False, True),
]


# The pages the window is not opened on, each made a form of its own: the
# home page, the real-time meetings page's form, live page and editor, and
# every work page but the first.
LATER_PAGES = ["pageMain", "createPageRealTimeConf", "startPageRealTimeConf", "modifyPageRealTimeConf",
               "tabOffLineConf", "tabVoiceFast", "tabVoiceClip", "tabReplaceWord", "tabCommonWord",
               "tabTxtTrain", "tabConfPlan", "tabUserManage", "tabSystemSet", "tabModifyPass"]


def split_later_pages(window_element):
    """Takes each of LATER_PAGES out of its stack, leaving an empty widget of
    its name in its place; returns (form class, page) for each."""
    parents = {child: parent for parent in window_element.iter() for child in parent}
    pages = {w.get("name"): w for w in window_element.iter("widget")}
    later = []
    for name in LATER_PAGES:
        page = pages[name]
        stack = parents[page]
        place = ET.Element("widget", {"class": "QWidget", "name": name})
        stack.insert(list(stack).index(page), place)
        stack.remove(page)
        later.append((name[0].upper() + name[1:], page))
    return later


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "src", "forms")
    win = window().element()
    later = split_later_pages(win)
    forms = [("CMainWnd", win)] + later
    for form_class, element in forms:
        with open(os.path.join(out, form_class + ".ui"), "w", encoding="utf-8") as f:
            f.write(render_element(form_class, element, CUSTOM_WIDGETS))


if __name__ == "__main__":
    main()
