<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QApplication</name>
    <message>
        <source>Reload</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>default</source>
        <translation>default</translation>
    </message>
    <message>
        <source>system default</source>
        <translation>system default</translation>
    </message>
    <message>
        <source>Dice</source>
        <translation>Dice</translation>
    </message>
    <message>
        <source>Clock</source>
        <translation>Clock</translation>
    </message>
    <message>
        <source>Exercise</source>
        <translation>Exercise</translation>
    </message>
    <message>
        <source>Responder</source>
        <translation>Responder</translation>
    </message>
    <message>
        <source>RandomRoll</source>
        <translation>RandomRoll</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Browser</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>Share Window</source>
        <translation>Share Window</translation>
    </message>
    <message>
        <source>Please enter the url</source>
        <translation>Please enter the url</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>No more than 500 characters</source>
        <translation>No more than 500 characters</translation>
    </message>
    <message>
        <source>Say something...</source>
        <translation>Say something...</translation>
    </message>
    <message>
        <source>You have been muted</source>
        <translation>You have been muted</translation>
    </message>
    <message>
        <source>Please leave meeting before update</source>
        <translation>Please leave meeting before update</translation>
    </message>
    <message>
        <source>Internal server error</source>
        <translation>Internal server error</translation>
    </message>
    <message>
        <source>The network is unavailable</source>
        <translation>The network is unavailable</translation>
    </message>
    <message>
        <source>Failed to start external video</source>
        <translation>Failed to start external video</translation>
    </message>
    <message>
        <source>Network error, please retry later</source>
        <translation>Network error, please retry later</translation>
    </message>
    <message>
        <source>Your mic is muted, please unmute your mic</source>
        <translation>Your mic is muted, please unmute your mic</translation>
    </message>
    <message>
        <source>A playback error occurs. Check your playback device</source>
        <translation>A playback error occurs. Check your playback device</translation>
    </message>
    <message>
        <source>timeout to start,please try again</source>
        <translation>timeout to start,please try again</translation>
    </message>
    <message>
        <source>Unable to remove creator</source>
        <translation>Unable to remove creator</translation>
    </message>
    <message>
        <source>participant has not joined</source>
        <translation>participant has not joined</translation>
    </message>
    <message>
        <source>participant unauthorized</source>
        <translation>participant unauthorized</translation>
    </message>
    <message>
        <source>group not exist</source>
        <translation>group not exist</translation>
    </message>
    <message>
        <source>discussion already started</source>
        <translation>discussion already started</translation>
    </message>
    <message>
        <source>invalid group info</source>
        <translation>invalid group info</translation>
    </message>
    <message>
        <source>discussion is not started</source>
        <translation>discussion is not started</translation>
    </message>
    <message>
        <source>participant not in group</source>
        <translation>participant not in group</translation>
    </message>
    <message>
        <source>others already invited</source>
        <translation>others already invited</translation>
    </message>
    <message>
        <source>participant not invited</source>
        <translation>participant not invited</translation>
    </message>
    <message>
        <source>invalid group parameter for items value</source>
        <translation>invalid group parameter for items value</translation>
    </message>
</context>
<context>
    <name>Meeting</name>
    <message>
        <source>Paused sharing</source>
        <translation>Paused sharing</translation>
    </message>
    <message>
        <source>Share Hint</source>
        <translation>You are sharing your screen</translation>
    </message>
    <message>
        <source>Share Pause Hint</source>
        <translation>Your sharing is paused</translation>
    </message>
    <message>
        <source>Share stopped, please bring ur window front most</source>
        <translation>Sharing stopped: bring the shared window to the front</translation>
    </message>
    <message>
        <source>DesktopAudio</source>
        <translation>Share Sound</translation>
    </message>
    <message>
        <source>DesktopAudioShareHint</source>
        <translation>The sound of your computer will be heard by everyone in the meeting.</translation>
    </message>
    <message>
        <source>Please resume share first</source>
        <translation>Please resume sharing first</translation>
    </message>
    <message>
        <source>Create player failed</source>
        <translation>The computer sound output could not be made</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>BrushClearPromptDlg</name>
    <message>
        <source>Prompt</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <source>Blackboard content cannot be recovered upon clearing. Are you sure you wanted to clear all content?</source>
        <translation>Blackboard content cannot be recovered upon clearing. Are you sure you wanted to clear all content?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Don&apos;t show again</source>
        <translation>Don&apos;t show again</translation>
    </message>
</context>
<context>
    <name>BrushDeletePanel</name>
    <message>
        <source>Clear all</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Middle</translation>
    </message>
    <message>
        <source>Big</source>
        <translation>Big</translation>
    </message>
</context>
<context>
    <name>FontSettingsPanel</name>
    <message>
        <source>FontSettingsPanel</source>
        <translation>Text settings</translation>
    </message>
</context>
<context>
    <name>HintHelper</name>
    <message>
        <source>You can draw on the whiteboard now</source>
        <translation>You can draw on the whiteboard now</translation>
    </message>
</context>
<context>
    <name>PenSettingsPanel</name>
    <message>
        <source>PenSettingsPanel</source>
        <translation>Pen settings</translation>
    </message>
</context>
</TS>
