<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>SeatRoomBase</name>
    <message>
        <source>Close Audio</source>
        <translation>关闭其他学生声音</translation>
    </message>
    <message>
        <source>Open Audio</source>
        <translation>打开其他学生声音</translation>
    </message>
    <message>
        <source>Audio alread Close</source>
        <translation>已关闭其他学生声音</translation>
    </message>
    <message>
        <source>Audio alread OPen</source>
        <translation>已打开其他学生声音</translation>
    </message>
</context>
<context>
    <name>HandUp</name>
    <message>
        <source>s</source>
        <translation>秒</translation>
    </message>
</context>
<context>
    <name>SeatTests</name>
    <message>
        <source>Your answer did not reach the teacher. Please hand it in again.</source>
        <translation>你的答案没有送达老师，请重新提交。</translation>
    </message>
    <message>
        <source>The class has ended. Your answer did not reach the teacher.</source>
        <translation>本节课已结束，你的答案没有送达老师。</translation>
    </message>
    <message>
        <source>The class has ended. The test can no longer be handed in.</source>
        <translation>本节课已结束，试卷已无法提交给老师。</translation>
    </message>
</context>
</TS>
