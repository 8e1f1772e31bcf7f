<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QApplication</name>
    <message>
        <source>RecordingFolderNotExist</source>
        <translation>The recording folder %1 does not exist.</translation>
    </message>
    <message>
        <source>PleaseReserveSpace</source>
        <translation>Not enough disk space. Please free at least %2 on the disk of %1 and convert again.</translation>
    </message>
    <message>
        <source>RecordingKeptUpToItsEnd</source>
        <translation>The recording was cut off or damaged; %1 of it was converted.</translation>
    </message>
    <message>
        <source>RecordingLayoutLost</source>
        <translation>The recording&apos;s layout could not be read: its sound and the pictures of its %1 streams were kept, side by side.</translation>
    </message>
    <message>
        <source>RecordingPicturesLost</source>
        <translation>The recording&apos;s pictures could not be read: its sound was kept.</translation>
    </message>
    <message>
        <source>RecordingSavedIn</source>
        <translation>The recording is saved in %1</translation>
    </message>
    <message>
        <source>TranscodeFailed</source>
        <translation>The recording could not be converted.</translation>
    </message>
</context>
<context>
    <name>RecordTranscoding</name>
    <message>
        <source>Converting the meeting recording</source>
        <translation>Converting the meeting recording</translation>
    </message>
    <message>
        <source>A recording has to be converted before it can be watched</source>
        <translation>A recording has to be converted before it can be watched</translation>
    </message>
</context>
<context>
    <name>MessageDialog</name>
    <message>
        <source>Notice</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TranscodingCloseDialog</name>
    <message>
        <source>End the conversion</source>
        <translation>End the conversion</translation>
    </message>
    <message>
        <source>Abandon the conversion?</source>
        <translation>Abandon the conversion?</translation>
    </message>
    <message>
        <source>Abandon</source>
        <translation>Abandon</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
