#!/usr/bin/env python3
"""Writes the Word templates of the exports: ConfTemplate.docx,
VoiceFastTemplate.docx and PlanTemplate.docx.

    doctemplates.py OUTPUT_FOLDER

The export fills the placeholders by replacing bytes in word/document.xml,
so every label stands with its placeholder in one run holding a single
w:t element. The packages carry no author, editing application or revision
ids, and fixed time stamps make every build write the same bytes.
"""

import sys
import zipfile
from pathlib import Path

STAMP = (1980, 1, 1, 0, 0, 0)

W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
DOC_RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

CONTENT_TYPES = HEAD + (
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
    '<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>'
    '<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>'
    '<Override PartName="/word/fontTable.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml"/>'
    '<Override PartName="/word/theme/theme1.xml" ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>'
    '<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>'
    '<Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>'
    '<Override PartName="/docProps/custom.xml" ContentType="application/vnd.openxmlformats-officedocument.custom-properties+xml"/>'
    '</Types>')

ROOT_RELS = HEAD + (
    f'<Relationships xmlns="{PKG_RELS}">'
    f'<Relationship Id="rId1" Type="{DOC_RELS}/officeDocument" Target="word/document.xml"/>'
    '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>'
    f'<Relationship Id="rId3" Type="{DOC_RELS}/extended-properties" Target="docProps/app.xml"/>'
    f'<Relationship Id="rId4" Type="{DOC_RELS}/custom-properties" Target="docProps/custom.xml"/>'
    '</Relationships>')

DOCUMENT_RELS = HEAD + (
    f'<Relationships xmlns="{PKG_RELS}">'
    f'<Relationship Id="rId1" Type="{DOC_RELS}/styles" Target="styles.xml"/>'
    f'<Relationship Id="rId2" Type="{DOC_RELS}/settings" Target="settings.xml"/>'
    f'<Relationship Id="rId3" Type="{DOC_RELS}/fontTable" Target="fontTable.xml"/>'
    f'<Relationship Id="rId4" Type="{DOC_RELS}/theme" Target="theme/theme1.xml"/>'
    '</Relationships>')

APP = HEAD + (
    '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" '
    'xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">'
    '<Pages>1</Pages><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>'
    '<LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>'
    '<HyperlinksChanged>false</HyperlinksChanged>'
    '</Properties>')

CORE = HEAD + (
    '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
    'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
    'xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"/>')

CUSTOM = HEAD + (
    '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" '
    'xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"/>')


def font_entry(name, alt, charset, family, pitch):
    return (f'<w:font w:name="{name}">' + (f'<w:altName w:val="{alt}"/>' if alt else '') +
            f'<w:charset w:val="{charset}"/><w:family w:val="{family}"/><w:pitch w:val="{pitch}"/></w:font>')


FONT_TABLE = HEAD + (
    f'<w:fonts xmlns:w="{W_NS}">'
    + font_entry("Times New Roman", "", "00", "roman", "variable")
    + font_entry("宋体", "SimSun", "86", "auto", "default")
    + font_entry("黑体", "SimHei", "86", "modern", "fixed")
    + font_entry("Calibri", "", "00", "swiss", "variable")
    + font_entry("等线", "DengXian", "86", "auto", "variable")
    + '</w:fonts>')

SETTINGS = HEAD + (
    f'<w:settings xmlns:w="{W_NS}">'
    '<w:zoom w:percent="100"/>'
    '<w:bordersDoNotSurroundHeader/><w:bordersDoNotSurroundFooter/>'
    '<w:defaultTabStop w:val="420"/>'
    '<w:drawingGridVerticalSpacing w:val="156"/>'
    '<w:displayHorizontalDrawingGridEvery w:val="0"/>'
    '<w:displayVerticalDrawingGridEvery w:val="2"/>'
    '<w:characterSpacingControl w:val="compressPunctuation"/>'
    '<w:compat><w:spaceForUL/><w:balanceSingleByteDoubleByteWidth/><w:doNotLeaveBackslashAlone/>'
    '<w:ulTrailSpace/><w:doNotExpandShiftReturn/><w:adjustLineHeightInTable/>'
    '<w:useFELayout/>'
    '<w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/>'
    '</w:compat>'
    '<w:themeFontLang w:val="en-US" w:eastAsia="zh-CN"/>'
    '<w:clrSchemeMapping w:bg1="light1" w:t1="dark1" w:bg2="light2" w:t2="dark2" w:accent1="accent1" '
    'w:accent2="accent2" w:accent3="accent3" w:accent4="accent4" w:accent5="accent5" w:accent6="accent6" '
    'w:hyperlink="hyperlink" w:followedHyperlink="followedHyperlink"/>'
    '<w:decimalSymbol w:val="."/><w:listSeparator w:val=","/>'
    '</w:settings>')

STYLES = HEAD + (
    f'<w:styles xmlns:w="{W_NS}">'
    '<w:docDefaults>'
    '<w:rPrDefault><w:rPr>'
    '<w:rFonts w:asciiTheme="minorHAnsi" w:eastAsiaTheme="minorEastAsia" w:hAnsiTheme="minorHAnsi" w:cstheme="minorBidi"/>'
    '<w:kern w:val="2"/><w:sz w:val="21"/><w:szCs w:val="22"/>'
    '<w:lang w:val="en-US" w:eastAsia="zh-CN" w:bidi="ar-SA"/>'
    '</w:rPr></w:rPrDefault>'
    '<w:pPrDefault/>'
    '</w:docDefaults>'
    '<w:style w:type="paragraph" w:default="1" w:styleId="a"><w:name w:val="Normal"/><w:qFormat/>'
    '<w:pPr><w:widowControl w:val="0"/><w:jc w:val="both"/></w:pPr></w:style>'
    '<w:style w:type="character" w:default="1" w:styleId="a0"><w:name w:val="Default Paragraph Font"/>'
    '<w:uiPriority w:val="1"/><w:semiHidden/><w:unhideWhenUsed/></w:style>'
    '<w:style w:type="table" w:default="1" w:styleId="a1"><w:name w:val="Normal Table"/>'
    '<w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/>'
    '<w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/>'
    '<w:left w:w="108" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/>'
    '</w:tblCellMar></w:tblPr></w:style>'
    '<w:style w:type="numbering" w:default="1" w:styleId="a2"><w:name w:val="No List"/>'
    '<w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/></w:style>'
    '</w:styles>')


def scheme_color(name, value, system=False):
    inner = (f'<a:sysClr val="{value}" lastClr="{"000000" if value == "windowText" else "FFFFFF"}"/>'
             if system else f'<a:srgbClr val="{value}"/>')
    return f'<a:{name}>{inner}</a:{name}>'


def font_set(name, latin, hans):
    return (f'<a:{name}><a:latin typeface="{latin}"/><a:ea typeface=""/><a:cs typeface=""/>'
            f'<a:font script="Hans" typeface="{hans}"/></a:{name}>')


PHCLR = '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
THEME = HEAD + (
    '<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office Theme">'
    '<a:themeElements>'
    '<a:clrScheme name="Office">'
    + scheme_color("dk1", "windowText", True) + scheme_color("lt1", "window", True)
    + scheme_color("dk2", "44546A") + scheme_color("lt2", "E7E6E6")
    + scheme_color("accent1", "4472C4") + scheme_color("accent2", "ED7D31")
    + scheme_color("accent3", "A5A5A5") + scheme_color("accent4", "FFC000")
    + scheme_color("accent5", "5B9BD5") + scheme_color("accent6", "70AD47")
    + scheme_color("hlink", "0563C1") + scheme_color("folHlink", "954F72")
    + '</a:clrScheme>'
    '<a:fontScheme name="Office">'
    + font_set("majorFont", "Calibri Light", "等线 Light")
    + font_set("minorFont", "Calibri", "等线")
    + '</a:fontScheme>'
    '<a:fmtScheme name="Office">'
    '<a:fillStyleLst>' + PHCLR * 3 + '</a:fillStyleLst>'
    '<a:lnStyleLst>'
    + ''.join(f'<a:ln w="{w}" cap="flat" cmpd="sng" algn="ctr">{PHCLR}<a:prstDash val="solid"/>'
              '<a:miter lim="800000"/></a:ln>' for w in (6350, 12700, 19050))
    + '</a:lnStyleLst>'
    '<a:effectStyleLst>' + '<a:effectStyle><a:effectLst/></a:effectStyle>' * 3 + '</a:effectStyleLst>'
    '<a:bgFillStyleLst>' + PHCLR * 3 + '</a:bgFillStyleLst>'
    '</a:fmtScheme>'
    '</a:themeElements>'
    '<a:objectDefaults/><a:extraClrSchemeLst/>'
    '</a:theme>')

TITLE_FONT = '<w:rFonts w:hint="eastAsia" w:ascii="黑体" w:hAnsi="黑体" w:eastAsia="黑体" w:cs="黑体"/>'
BODY_FONT = '<w:rFonts w:hint="eastAsia" w:ascii="宋体" w:hAnsi="宋体" w:eastAsia="宋体" w:cs="宋体"/>'
BODY_PPR = '<w:pPr><w:ind w:firstLine="420" w:firstLineChars="200"/></w:pPr>'


def title(text):
    rpr = f'<w:rPr>{TITLE_FONT}<w:sz w:val="32"/><w:szCs w:val="32"/></w:rPr>'
    return f'<w:p><w:pPr><w:jc w:val="center"/>{rpr}</w:pPr><w:r>{rpr}<w:t>{text}</w:t></w:r></w:p>'


def line(text=None, tabs=0):
    """A body paragraph: one run with the text, then `tabs` runs of one tab."""
    rpr = f'<w:rPr>{BODY_FONT}</w:rPr>'
    runs = f'<w:r>{rpr}<w:t>{text}</w:t></w:r>' if text is not None else ''
    runs += f'<w:r>{rpr}<w:tab/></w:r>' * tabs
    return f'<w:p>{BODY_PPR}{runs}</w:p>'


SECTION = ('<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>'
           '<w:pgMar w:top="386" w:right="612" w:bottom="386" w:left="612" '
           'w:header="851" w:footer="992" w:gutter="0"/>'
           '<w:cols w:space="425"/><w:docGrid w:type="lines" w:linePitch="312"/></w:sectPr>')


def document(paragraphs):
    return HEAD + (f'<w:document xmlns:w="{W_NS}" xmlns:r="{R_NS}"><w:body>'
                   + ''.join(paragraphs) + SECTION + '</w:body></w:document>')


TEMPLATES = {
    "ConfTemplate.docx": [
        title("{{会议名称}}"),
        line("主讲人：{{主讲人}}"),
        line("参会人：{{参会人}}", tabs=4),
        line("会议地址：{{会议地址}}"),
        line("会议日期：{{会议日期}}"),
        line(),
        line("{{会议摘要}}"),
        line(),
        line("{{会议内容}}"),
        line(), line(),
    ],
    "PlanTemplate.docx": [
        title("{{会议名称}}"),
        line("会议主题：{{会议主题}}"),
        line("会议规模：{{会议规模}}", tabs=4),
        line("会议会期：{{会议会期}}"),
        line("主 办 方：{{主办方}}"),
        line("出席人员：{{出席人员}}"),
        line("会议议程：{{会议议程}}"),
        line("联 系 人：{{联系人}}"),
        line("联系电话：{{联系电话}}"),
        line(), line(), line(),
    ],
    "VoiceFastTemplate.docx": [
        title("{{标题}}"),
        line("{{内容}}"),
        line(), line(),
    ],
}


def write_package(path, body):
    entries = [
        ("[Content_Types].xml", CONTENT_TYPES),
        ("_rels/", None),
        ("_rels/.rels", ROOT_RELS),
        ("docProps/", None),
        ("docProps/app.xml", APP),
        ("docProps/core.xml", CORE),
        ("docProps/custom.xml", CUSTOM),
        ("word/", None),
        ("word/_rels/", None),
        ("word/_rels/document.xml.rels", DOCUMENT_RELS),
        ("word/document.xml", document(body)),
        ("word/fontTable.xml", FONT_TABLE),
        ("word/settings.xml", SETTINGS),
        ("word/styles.xml", STYLES),
        ("word/theme/", None),
        ("word/theme/theme1.xml", THEME),
    ]
    with zipfile.ZipFile(path, "w") as package:
        for name, text in entries:
            info = zipfile.ZipInfo(name, STAMP)
            if text is None:
                info.external_attr = (0o40755 << 16) | 0x10
                package.writestr(info, b"")
            else:
                info.external_attr = 0o644 << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                package.writestr(info, text.encode("utf-8"))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: doctemplates.py OUTPUT_FOLDER")
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, body in TEMPLATES.items():
        write_package(out / name, body)


if __name__ == "__main__":
    main()
