<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Text keys of the main window form: the product title and the title-bar words. -->
<TS version="2.1" language="zh_CN">
<context>
    <name>CMainWnd</name>
    <message>
        <source>CMainWnd</source>
        <translation>Varnexa</translation>
    </message>
    <message>
        <source>MAIN_CONF_SYSTEM</source>
        <translation>Varnexa</translation>
    </message>
    <message>
        <source>minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>restore</source>
        <translation>还原</translation>
    </message>
    <message>
        <source>close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>TOLV_WEBSITE</source>
        <translation>官方网站</translation>
    </message>
    <message>
        <source>TOLV_VERSION</source>
        <translation>版本号：</translation>
    </message>
</context>
</TS>
