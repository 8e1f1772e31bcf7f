<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QApplication</name>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>OpenLogFolder</source>
        <translation>Open Log Folder</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
</context>
<context>
    <name>ZuvmeetingManager</name>
    <message>
        <source>the join request could not be read</source>
        <translation>the join request could not be read</translation>
    </message>
    <message>
        <source>the media engine is unavailable</source>
        <translation>the media engine is unavailable</translation>
    </message>
    <message>
        <source>the meeting could not be started (error %1)</source>
        <translation>the meeting could not be started (error %1)</translation>
    </message>
    <message>
        <source>the meeting engine is not available</source>
        <translation>the meeting engine is not available</translation>
    </message>
    <message>
        <source>the meeting number is not valid</source>
        <translation>the meeting number is not valid</translation>
    </message>
    <message>
        <source>the meeting server could not be reached; check the network and retry</source>
        <translation>the meeting server could not be reached; check the network and retry</translation>
    </message>
    <message>
        <source>the server refused to let you in</source>
        <translation>the server refused to let you in</translation>
    </message>
    <message>
        <source>you are not signed in; sign in again and retry</source>
        <translation>you are not signed in; sign in again and retry</translation>
    </message>
</context>
</TS>
