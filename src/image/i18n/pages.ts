<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Texts of the main window's work pages. -->
<TS version="2.1" language="zh_CN">
<context>
    <name>CMainWnd</name>
    <message>
        <source>VOICETXT_OPERATE_REMOVE_TIP</source>
        <translation>确定要移除此记录吗？</translation>
    </message>
</context>
</TS>
