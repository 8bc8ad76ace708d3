<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>PrimerTableModel</name>
    <message>
        <source>name</source>
        <translation>姓名</translation>
    </message>
    <message>
        <source>primer test</source>
        <translation>课堂测试</translation>
    </message>
    <message>
        <source>has dowork</source>
        <translation>作业</translation>
    </message>
    <message>
        <source>has look prepare</source>
        <translation>预习</translation>
    </message>
</context>
<context>
    <name>PrimerTestWidget</name>
    <message>
        <source>accuracy total</source>
        <translation>正确率统计</translation>
    </message>
    <message>
        <source>number</source>
        <translation>题号</translation>
    </message>
    <message>
        <source>accuracy</source>
        <translation>正确率</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>第%1题</translation>
    </message>
</context>
<context>
    <name>QuestionHelpWidget</name>
    <message>
        <source>Audio</source>
        <translation>音频</translation>
    </message>
</context>
<context>
    <name>HelpWidget</name>
    <message>
        <source>qunhao</source>
        <translation>群号：</translation>
    </message>
</context>
<context>
    <name>KnockStarWgt</name>
    <message>
        <source>15s</source>
        <translation>15秒</translation>
    </message>
    <message>
        <source>%1s</source>
        <translation>%1秒</translation>
    </message>
</context>
<context>
    <name>KnockStarResu</name>
    <message>
        <source>Tip</source>
        <translation>本轮你敲到了这些</translation>
    </message>
</context>
<context>
    <name>ClickPraise</name>
    <message>
        <source>+%1</source>
        <translation>+%1</translation>
    </message>
</context>
<context>
    <name>RedPacketWgt</name>
    <message>
        <source>Congratulate you</source>
        <translation>恭喜你</translation>
    </message>
    <message>
        <source>+ count star</source>
        <translation>+ 颗星</translation>
    </message>
    <message>
        <source>+%1 count star</source>
        <translation>+%1 颗星</translation>
    </message>
</context>
<context>
    <name>FeedbackWgt</name>
    <message>
        <source>%1s</source>
        <translation>%1秒</translation>
    </message>
</context>
</TS>
