<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Widget</name>
    <message>
        <source>Widget</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>Updating</source>
        <translation>正在升级</translation>
    </message>
    <message>
        <source>Waiting for the update that is running</source>
        <translation>正在等待另一个升级完成</translation>
    </message>
    <message>
        <source>sure</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>info</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>       quit update</source>
        <translation>       确定退出升级吗？</translation>
    </message>
</context>
</TS>
