<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QApplication</name>
    <message>
        <source>Feedback</source>
        <translation>反馈</translation>
    </message>
    <message>
        <source>OpenLogFolder</source>
        <translation>打开日志文件夹</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
</context>
<context>
    <name>ZuvmeetingManager</name>
    <message>
        <source>the join request could not be read</source>
        <translation>无法读取入会请求</translation>
    </message>
    <message>
        <source>the media engine is unavailable</source>
        <translation>媒体引擎不可用</translation>
    </message>
    <message>
        <source>the meeting could not be started (error %1)</source>
        <translation>无法开始会议（错误 %1）</translation>
    </message>
    <message>
        <source>the meeting engine is not available</source>
        <translation>会议引擎不可用</translation>
    </message>
    <message>
        <source>the meeting number is not valid</source>
        <translation>会议号无效</translation>
    </message>
    <message>
        <source>the meeting server could not be reached; check the network and retry</source>
        <translation>无法连接会议服务器；请检查网络后重试</translation>
    </message>
    <message>
        <source>the server refused to let you in</source>
        <translation>服务器拒绝了您的入会请求</translation>
    </message>
    <message>
        <source>you are not signed in; sign in again and retry</source>
        <translation>您尚未登录；请重新登录后重试</translation>
    </message>
</context>
</TS>
