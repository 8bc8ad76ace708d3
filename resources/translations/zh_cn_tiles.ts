<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>VideoWidget</name>
    <message>
        <source>Student name</source>
        <translation>学生名字</translation>
    </message>
    <message>
        <source>x%1</source>
        <translation>×%1</translation>
    </message>
</context>
<context>
    <name>StudentHeaderWidget</name>
    <message>
        <source>Student name</source>
        <translation>学生名字</translation>
    </message>
</context>
<context>
    <name>VideoWidgetLarge</name>
    <message>
        <source>x%1</source>
        <translation>×%1</translation>
    </message>
    <message>
        <source>%1feng</source>
        <translation>%1分</translation>
    </message>
</context>
</TS>
