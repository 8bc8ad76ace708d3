<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ClassOverlays</name>
    <message>
        <source>Countdown is finished</source>
        <translation>倒计时结束</translation>
    </message>
</context>
<context>
    <name>HelpPanel</name>
    <message>
        <source>question alread</source>
        <translation>问题已提交，我们会尽快处理</translation>
    </message>
</context>
<context>
    <name>ChatRoomSix</name>
    <message>
        <source>Close Video</source>
        <translation>关闭其他学生视频</translation>
    </message>
    <message>
        <source>Open Video</source>
        <translation>打开其他学生视频</translation>
    </message>
    <message>
        <source>Video alread Close</source>
        <translation>已关闭其他学生视频</translation>
    </message>
    <message>
        <source>Video alread Open</source>
        <translation>已打开其他学生视频</translation>
    </message>
</context>
</TS>
