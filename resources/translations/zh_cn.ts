<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>RoomChrome</name>
    <message>
        <source>devuzazeVivo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Board Relogin</source>
        <translation>正在重新连接</translation>
    </message>
    <message>
        <source>00:00:00</source>
        <translation>00:00:00</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>提示</translation>
    </message>
</context>
<context>
    <name>ClassRoomBase</name>
    <message>
        <source>zorvanel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure leave?</source>
        <translation>确定要离开课堂吗？</translation>
    </message>
    <message>
        <source>Teacher end class!</source>
        <translation>老师已下课！</translation>
    </message>
</context>
<context>
    <name>CustomTitle</name>
    <message>
        <source>dizirediz</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessageWidget</name>
    <message>
        <source>Sure</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancele</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
</context>
</TS>
