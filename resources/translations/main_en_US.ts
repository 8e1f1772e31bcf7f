<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QApplication</name>
    <message>
        <source>DoesNotHaveLocalRecord</source>
        <translation>This meeting has no local recording.</translation>
    </message>
    <message>
        <source>Failed to delete record file.</source>
        <translation>Failed to delete record file.</translation>
    </message>
    <message>
        <source>RecordingIsIn</source>
        <translation>The recording is in %1</translation>
    </message>
    <message>
        <source>NoApplicationOpensRecording</source>
        <translation>No application on this computer opens the recording. It is saved in %1</translation>
    </message>
    <message>
        <source>FileNotExist</source>
        <translation>The recording&apos;s folder does not exist.</translation>
    </message>
    <message>
        <source>JoinMeetingIdNotValid</source>
        <translation>The meeting number is not valid.</translation>
    </message>
    <message>
        <source>LinkMeetingIdTooLong</source>
        <translation>The link&apos;s meeting number is too long to be a meeting. Ask for the link again.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>RecordingBeingConverted</source>
        <translation>This recording is being converted. Delete it once its conversion has ended.</translation>
    </message>
    <message>
        <source>RecordingFilesLeftIn</source>
        <translation>The recording was removed from the list. Its files lie outside the recordings folder and were left in %1</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CrashReportConsent</name>
    <message>
        <source>Crash Report</source>
        <translation>Crash Report</translation>
    </message>
    <message>
        <source>ZUVMeeting closed unexpectedly the last time it ran. Send the crash report to help fix the problem? It is sent when you next join a meeting.</source>
        <translation>ZUVMeeting closed unexpectedly the last time it ran. Send the crash report to help fix the problem? It is sent when you next join a meeting.</translation>
    </message>
    <message>
        <source>Remember my choice and don&apos;t ask again</source>
        <translation>Remember my choice and don&apos;t ask again</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Don&apos;t Send</source>
        <translation>Don&apos;t Send</translation>
    </message>
</context>
</TS>
