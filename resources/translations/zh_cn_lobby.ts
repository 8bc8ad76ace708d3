<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>waring</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>C is not space</source>
        <translation>磁盘空间不足</translation>
    </message>
    <message>
        <source>There are currently running programs.</source>
        <translation>程序已经在运行。</translation>
    </message>
</context>
<context>
    <name>Widget</name>
    <message>
        <source>zorvanel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dizirediz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> V</source>
        <translation> V</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>No Teacher</source>
        <translation>本节课还没有老师</translation>
    </message>
</context>
<context>
    <name>SourceLoadingWidget</name>
    <message>
        <source>Source loading</source>
        <translation>正在加载资源</translation>
    </message>
    <message>
        <source>Class loading</source>
        <translation>正在加载课程</translation>
    </message>
    <message>
        <source>SpeedLabel</source>
        <translation>下载速度：</translation>
    </message>
    <message>
        <source>TimeLabel</source>
        <translation>剩余时间：</translation>
    </message>
    <message>
        <source>ReDownload</source>
        <translation>重新下载</translation>
    </message>
</context>
</TS>
