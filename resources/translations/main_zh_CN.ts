<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QApplication</name>
    <message>
        <source>DoesNotHaveLocalRecord</source>
        <translation>该会议没有本地录制。</translation>
    </message>
    <message>
        <source>Failed to delete record file.</source>
        <translation>删除录制文件失败。</translation>
    </message>
    <message>
        <source>RecordingIsIn</source>
        <translation>录制文件在 %1</translation>
    </message>
    <message>
        <source>NoApplicationOpensRecording</source>
        <translation>本机没有可以打开该录制文件的应用程序。录制文件保存在 %1</translation>
    </message>
    <message>
        <source>FileNotExist</source>
        <translation>录制文件所在的文件夹不存在。</translation>
    </message>
    <message>
        <source>JoinMeetingIdNotValid</source>
        <translation>会议号无效。</translation>
    </message>
    <message>
        <source>LinkMeetingIdTooLong</source>
        <translation>链接中的会议号太长，不是有效的会议号。请重新获取链接。</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>RecordingBeingConverted</source>
        <translation>该录制正在转换中，请在转换结束后再删除。</translation>
    </message>
    <message>
        <source>RecordingFilesLeftIn</source>
        <translation>该录制已从列表中移除。它的文件不在录制文件夹内，已保留在 %1</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>CrashReportConsent</name>
    <message>
        <source>Crash Report</source>
        <translation>崩溃报告</translation>
    </message>
    <message>
        <source>ZUVMeeting closed unexpectedly the last time it ran. Send the crash report to help fix the problem? It is sent when you next join a meeting.</source>
        <translation>ZUVMeeting 上次运行时意外退出。是否发送崩溃报告，帮助我们修复问题？报告将在您下次加入会议时发送。</translation>
    </message>
    <message>
        <source>Remember my choice and don&apos;t ask again</source>
        <translation>记住我的选择，不再询问</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>Don&apos;t Send</source>
        <translation>不发送</translation>
    </message>
</context>
</TS>
