<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HeadSelecteWidget</name>
    <message>
        <source>Default header icon</source>
        <translation>默认头像</translation>
    </message>
    <message>
        <source>only selected</source>
        <translation>头像选定后不能更改哦</translation>
    </message>
</context>
</TS>
