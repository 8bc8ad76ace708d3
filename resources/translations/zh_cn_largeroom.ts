<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>LargeRewards</name>
    <message>
        <source>0feng</source>
        <translation>0分</translation>
    </message>
    <message>
        <source>%1feng</source>
        <translation>%1分</translation>
    </message>
</context>
</TS>
