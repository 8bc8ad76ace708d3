<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CrashReportCheck</name>
    <message>
        <source>Exe Csrash</source>
        <translation>程序异常退出</translation>
    </message>
    <message>
        <source>Do you want to report error?</source>
        <translation>是否上报错误？</translation>
    </message>
</context>
</TS>
