<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Texts of the audio upload worker. -->
<TS version="2.1" language="zh_CN">
<context>
    <name>UploadVoiceThread</name>
    <message>
        <source>PELEASE_UPLOAD_VOICE</source>
        <translation>请上传音频</translation>
    </message>
    <message>
        <source>UNABLE_UPLOAD_AUDIO</source>
        <translation>无法上传音频！</translation>
    </message>
    <message>
        <source>CANCEL_UPLOAD_AUDIO</source>
        <translation>已取消上传音频！</translation>
    </message>
</context>
</TS>
