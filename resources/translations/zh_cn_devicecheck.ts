<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CameraCheckWidget</name>
    <message>
        <source>camer is checking</source>
        <translation>正在检测摄像头，能看到自己的画面吗？</translation>
    </message>
    <message>
        <source>if cannot look video,please change driver</source>
        <translation>如果看不到画面，请换一个摄像头试试</translation>
    </message>
    <message>
        <source>camer check is not pass</source>
        <translation>没有找到摄像头，摄像头检测未通过</translation>
    </message>
</context>
<context>
    <name>CheckOkWidget</name>
    <message>
        <source>check is ok,baby can go class</source>
        <translation>检测通过，宝贝可以上课啦！</translation>
    </message>
</context>
<context>
    <name>DeviceDetectionWidget</name>
    <message>
        <source>network check</source>
        <translation>网络检测</translation>
    </message>
    <message>
        <source>Camera check</source>
        <translation>摄像头检测</translation>
    </message>
    <message>
        <source>Speaker check</source>
        <translation>扬声器检测</translation>
    </message>
    <message>
        <source>Microphone check</source>
        <translation>麦克风检测</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>no</source>
        <translation>异常</translation>
    </message>
</context>
<context>
    <name>MicrophoneCheckWidget</name>
    <message>
        <source>can you look wave?</source>
        <translation>请对着麦克风说话，能看到音量条跳动吗？</translation>
    </message>
    <message>
        <source>if cannot look wave,please change driver</source>
        <translation>如果音量条不动，请换一个麦克风试试</translation>
    </message>
    <message>
        <source>Microphone check is not pass</source>
        <translation>没有找到麦克风，麦克风检测未通过</translation>
    </message>
</context>
<context>
    <name>MidwayExitWidget</name>
    <message>
        <source>midway exit may effect class</source>
        <translation>中途退出检测可能会影响上课效果</translation>
    </message>
</context>
<context>
    <name>NetCheckWidget</name>
    <message>
        <source>please keep the network is good...</source>
        <translation>请保持网络畅通，正在检测网络…</translation>
    </message>
    <message>
        <source>very good</source>
        <translation>非常好</translation>
    </message>
    <message>
        <source>good</source>
        <translation>良好</translation>
    </message>
    <message>
        <source>bad</source>
        <translation>较差</translation>
    </message>
    <message>
        <source>network state is good...</source>
        <translation>网络状态良好，马上进入下一步…</translation>
    </message>
    <message>
        <source>network state is bad...</source>
        <translation>网络状态较差，马上进入下一步…</translation>
    </message>
</context>
<context>
    <name>NetErrorWidget</name>
    <message>
        <source>network connect error</source>
        <translation>网络连接异常</translation>
    </message>
</context>
<context>
    <name>ProblemCheckWidget</name>
    <message>
        <source>problem tip</source>
        <translation>问题提示</translation>
    </message>
    <message>
        <source>already arrange technology, please wait...</source>
        <translation>已安排技术人员，请耐心等待联系…</translation>
    </message>
    <message>
        <source>net</source>
        <translation>网络</translation>
    </message>
    <message>
        <source>1.net... 2.net... </source>
        <translation>1.请检查网线或无线网络是否连接正常，可以重启路由器再试。 2.请关闭其他正在下载或看视频的程序和设备。 </translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>摄像头</translation>
    </message>
    <message>
        <source>1.Camera... 2.Camera... </source>
        <translation>1.请检查摄像头是否插好，可以重新插拔后再试。 2.请关闭其他正在使用摄像头的程序。 </translation>
    </message>
    <message>
        <source>Speaker</source>
        <translation>扬声器</translation>
    </message>
    <message>
        <source>1.Speaker... 2.Speaker... </source>
        <translation>1.请检查扬声器或耳机是否插好，音量是否打开。 2.请在系统声音设置中选择正确的播放设备。 </translation>
    </message>
    <message>
        <source>Micro</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>1.Micro... 2.Micro... </source>
        <translation>1.请检查麦克风是否插好，是否被设为静音。 2.请在系统声音设置中选择正确的录音设备。 </translation>
    </message>
</context>
<context>
    <name>SpeakerCheckWidget</name>
    <message>
        <source>can you listen voice?</source>
        <translation>能听到音乐声吗？</translation>
    </message>
    <message>
        <source>if cannot listen voice,please change driver</source>
        <translation>如果听不到声音，请换一个扬声器试试</translation>
    </message>
    <message>
        <source>speaker check is not pass</source>
        <translation>没有找到扬声器，扬声器检测未通过</translation>
    </message>
</context>
<context>
    <name>StartCheckWidget</name>
    <message>
        <source>dear parent,for the class quality ...</source>
        <translation>亲爱的家长，为了保证上课效果，请在上课前检测网络、摄像头、扬声器和麦克风。</translation>
    </message>
</context>
<context>
    <name>TechnologySupportWidget</name>
    <message>
        <source>please leave your qq and phone number</source>
        <translation>请留下QQ号或手机号，技术人员会尽快联系您</translation>
    </message>
    <message>
        <source>please write qq or telephone</source>
        <translation>请输入QQ号或手机号</translation>
    </message>
</context>
</TS>
