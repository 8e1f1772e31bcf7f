<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QApplication</name>
    <message>
        <source>RecordingFolderNotExist</source>
        <translation>录制文件夹 %1 不存在。</translation>
    </message>
    <message>
        <source>PleaseReserveSpace</source>
        <translation>磁盘空间不足，请在 %1 所在磁盘至少预留 %2 后重新转换。</translation>
    </message>
    <message>
        <source>RecordingKeptUpToItsEnd</source>
        <translation>录制文件不完整或已损坏，已转换其中的 %1。</translation>
    </message>
    <message>
        <source>RecordingLayoutLost</source>
        <translation>录制的画面布局无法读取：已保留其声音和 %1 路画面，并排显示。</translation>
    </message>
    <message>
        <source>RecordingPicturesLost</source>
        <translation>录制的画面无法读取：已保留其声音。</translation>
    </message>
    <message>
        <source>RecordingSavedIn</source>
        <translation>录制文件保存在 %1</translation>
    </message>
    <message>
        <source>TranscodeFailed</source>
        <translation>录制文件转换失败。</translation>
    </message>
</context>
<context>
    <name>RecordTranscoding</name>
    <message>
        <source>Converting the meeting recording</source>
        <translation>正在转换会议录制文件</translation>
    </message>
    <message>
        <source>A recording has to be converted before it can be watched</source>
        <translation>您有一份录制文件需要进行转换才能观看</translation>
    </message>
</context>
<context>
    <name>MessageDialog</name>
    <message>
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>TranscodingCloseDialog</name>
    <message>
        <source>End the conversion</source>
        <translation>结束转码</translation>
    </message>
    <message>
        <source>Abandon the conversion?</source>
        <translation>确认放弃转码？</translation>
    </message>
    <message>
        <source>Abandon</source>
        <translation>放弃转码</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
</TS>
