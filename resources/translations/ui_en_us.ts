<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>version:</source>
        <translation>Version: </translation>
    </message>
</context>
<context>
    <name>AboutDialogClass</name>
    <message>
        <source>About Qt</source>
        <translation>About Qt</translation>
    </message>
    <message>
        <source>AboutDialog</source>
        <translation>About</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Third-party licences</source>
        <translation>Third-party licences</translation>
    </message>
</context>
<context>
    <name>AppData</name>
    <message>
        <source>MeetingFullBeforeInvite</source>
        <translation>The meeting is full (%1 participants); no one more can be invited.</translation>
    </message>
</context>
<context>
    <name>ApplyJoinItem</name>
    <message>
        <source>Agree link</source>
        <translation>Agree link</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Connecting</translation>
    </message>
    <message>
        <source>Kickout</source>
        <translation>Kickout</translation>
    </message>
    <message>
        <source>Reject link</source>
        <translation>Reject link</translation>
    </message>
    <message>
        <source>limit in class</source>
        <translation>limit in class</translation>
    </message>
    <message>
        <source>limit in meeting</source>
        <translation>limit in meeting</translation>
    </message>
    <message>
        <source>Speaking...</source>
        <translation>Speaking...</translation>
    </message>
</context>
<context>
    <name>BottomBar</name>
    <message>
        <source>%1 has been disinvited</source>
        <translation>%1 has been disinvited</translation>
    </message>
    <message>
        <source>An invitation has been sent to %1</source>
        <translation>An invitation has been sent to %1</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Breakout</source>
        <translation>Breakout</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Complete</translation>
    </message>
    <message>
        <source>Disinvitation</source>
        <translation>Disinvitation</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Invitation</source>
        <translation>Invitation</translation>
    </message>
    <message>
        <source>Invite Host</source>
        <translation>Invite Host</translation>
    </message>
    <message>
        <source>Leave Breakout</source>
        <translation>Leave Breakout</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>More</source>
        <translation>More</translation>
    </message>
    <message>
        <source>Participants</source>
        <translation>Participants</translation>
    </message>
    <message>
        <source>Participants(%1)</source>
        <translation>Participants(%1)</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Roster(%1)</source>
        <translation>Roster(%1)</translation>
    </message>
    <message>
        <source>Select PC audio</source>
        <translation>Select PC audio</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>Stop live</source>
        <translation>Stop live</translation>
    </message>
    <message>
        <source>The recording permission has been revoked</source>
        <translation>The recording permission has been revoked</translation>
    </message>
    <message>
        <source>You can accept the invitation here</source>
        <translation>You can accept the invitation here</translation>
    </message>
    <message>
        <source>You can invite %1 to join when you need help</source>
        <translation>You can invite %1 to join when you need help</translation>
    </message>
    <message>
        <source>You can join breakout room here</source>
        <translation>You can join breakout room here</translation>
    </message>
</context>
<context>
    <name>BottomToolBarWidget</name>
    <message>
        <source>Select PC audio</source>
        <translation>Select PC audio</translation>
    </message>
</context>
<context>
    <name>BreakoutInvitedTip</name>
    <message>
        <source>BreakoutInvitedTip</source>
        <translation>Breakout Invitation</translation>
    </message>
</context>
<context>
    <name>BreakoutMessageBoxDlg</name>
    <message>
        <source>%1 groups is inviting you to join</source>
        <translation>%1 groups is inviting you to join</translation>
    </message>
    <message>
        <source>%1 is inviting you to join</source>
        <translation>%1 is inviting you to join</translation>
    </message>
    <message>
        <source>After %1 seconds you will automatically back to the main session</source>
        <translation>After %1 seconds you will automatically back to the main session</translation>
    </message>
    <message>
        <source>Are you sure to finish the breakout room?</source>
        <translation>Are you sure you want to end the breakout rooms?</translation>
    </message>
    <message>
        <source>BreakoutMessageBoxDlg</source>
        <translation>Breakout Rooms</translation>
    </message>
    <message>
        <source>Do you want to end all discussions immediately?</source>
        <translation>Do you want to end all discussions now?</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>Finish now</source>
        <translation>Finish now</translation>
    </message>
    <message>
        <source>Go on</source>
        <translation>Go on</translation>
    </message>
    <message>
        <source>Go to main</source>
        <translation>Back to main session</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>Join discussion</source>
        <translation>Join discussion</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>The %1 invites you to join %2</source>
        <translation>The %1 invites you to join %2</translation>
    </message>
    <message>
        <source>The group discussion is over</source>
        <translation>The group discussion is over</translation>
    </message>
    <message>
        <source>Time out</source>
        <translation>Time is up</translation>
    </message>
    <message>
        <source>View details</source>
        <translation>View details</translation>
    </message>
    <message>
        <source>When the room is over, all members will back to the main session</source>
        <translation>When the rooms end, all members go back to the main session</translation>
    </message>
</context>
<context>
    <name>BreakoutRoom</name>
    <message>
        <source>BreakoutRoom</source>
        <translation>Breakout Room</translation>
    </message>
</context>
<context>
    <name>BrowserDialogClass</name>
    <message>
        <source>BrowserDialog</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>Share Window</source>
        <translation>Share Window</translation>
    </message>
</context>
<context>
    <name>BrushClearPromptDlg</name>
    <message>
        <source>Blackboard content cannot be recovered upon clearing. Are you sure you wanted to clear all content?</source>
        <translation>Blackboard content cannot be recovered upon clearing. Are you sure you wanted to clear all content?</translation>
    </message>
    <message>
        <source>Don&apos;t show again</source>
        <translation>Don&apos;t show again</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
</context>
<context>
    <name>BrushDeletePanel</name>
    <message>
        <source>Big</source>
        <translation>Big</translation>
    </message>
    <message>
        <source>Clear all</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Middle</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>Small</translation>
    </message>
</context>
<context>
    <name>ChatMsgItemClass</name>
    <message>
        <source>ChatMsgItem</source>
        <translation>Chat message</translation>
    </message>
</context>
<context>
    <name>CommonToastWidget</name>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
</context>
<context>
    <name>ConferenceManager</name>
    <message>
        <source>%1&apos;s Live</source>
        <translation>%1&apos;s Live</translation>
    </message>
    <message>
        <source>IDS_CAN_REQUEST_TO_SPEAK</source>
        <translation>You can raise your hand to ask to speak</translation>
    </message>
    <message>
        <source>IDS_CAN_REQUEST_TO_SPEAK_WHEN_DOWNSTAGE</source>
        <translation>You are off stage now; raise your hand to ask to speak</translation>
    </message>
    <message>
        <source>In order to hear other member, use your device to join.</source>
        <translation>In order to hear other member, use your device to join.</translation>
    </message>
    <message>
        <source>Request to speak</source>
        <translation>Request to speak</translation>
    </message>
    <message>
        <source>The %1 has set silence for all</source>
        <translation>The %1 has set silence for all</translation>
    </message>
    <message>
        <source>You can&apos;t do this when in downstage.</source>
        <translation>You can&apos;t do this when in downstage.</translation>
    </message>
    <message>
        <source>You have raised hand</source>
        <translation>You have raised hand</translation>
    </message>
    <message>
        <source>You have requested to mute everyone</source>
        <translation>You have requested to mute everyone</translation>
    </message>
    <message>
        <source>You have unmute all speakers</source>
        <translation>You have unmute all speakers</translation>
    </message>
</context>
<context>
    <name>CustomMessageDialog</name>
    <message>
        <source>All participants will be muted</source>
        <translation>All participants will be muted</translation>
    </message>
    <message>
        <source>Allow participants to unmute themselves</source>
        <translation>Allow participants to unmute themselves</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Message Dialog</source>
        <translation>Message Dialog</translation>
    </message>
</context>
<context>
    <name>DeviceDetect</name>
    <message>
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Microphone Test</source>
        <translation>Microphone Test</translation>
    </message>
    <message>
        <source>Speaker</source>
        <translation>Speaker</translation>
    </message>
    <message>
        <source>Speaker Test</source>
        <translation>Speaker Test</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>device_detect</source>
        <translation>Device Check</translation>
    </message>
</context>
<context>
    <name>DisplayModeWidget</name>
    <message>
        <source>Gallery</source>
        <translation>Gallery</translation>
    </message>
    <message>
        <source>Speaker</source>
        <translation>Speaker</translation>
    </message>
</context>
<context>
    <name>ExitOptionDlg</name>
    <message>
        <source>ExitOptionDlg</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>To end the meeting, return to the main session first</source>
        <translation>To end the meeting, return to the main session first</translation>
    </message>
    <message>
        <source>Back to Main Session</source>
        <translation>Back to Main Session</translation>
    </message>
    <message>
        <source>Leave Meeting</source>
        <translation>Leave Meeting</translation>
    </message>
</context>
<context>
    <name>ExitScreenToastWidget</name>
    <message>
        <source>ESC</source>
        <translation>ESC</translation>
    </message>
    <message>
        <source>Press</source>
        <translation>Press</translation>
    </message>
</context>
<context>
    <name>FloatModeView</name>
    <message>
        <source>Form</source>
        <translation>Meeting videos</translation>
    </message>
    <message>
        <source>Hide video thumbnails</source>
        <translation>Hide video thumbnails</translation>
    </message>
    <message>
        <source>Participants(1)</source>
        <translation>Participants(1)</translation>
    </message>
    <message>
        <source>Show active speaker only</source>
        <translation>Show active speaker only</translation>
    </message>
    <message>
        <source>Show attendee list</source>
        <translation>Show attendee list</translation>
    </message>
</context>
<context>
    <name>FontSettingsPanel</name>
    <message>
        <source>FontSettingsPanel</source>
        <translation>Font</translation>
    </message>
</context>
<context>
    <name>HandBarTooltip</name>
    <message>
        <source>HandBarTooltip</source>
        <translation>Raised Hands</translation>
    </message>
    <message>
        <source>You can ask for permission to enable the microphone by raising your hand</source>
        <translation>You can ask for permission to enable the microphone by raising your hand</translation>
    </message>
    <message>
        <source>got it</source>
        <translation>got it</translation>
    </message>
</context>
<context>
    <name>ImageView</name>
    <message>
        <source>The picture could not be loaded.</source>
        <translation>The picture could not be loaded.</translation>
    </message>
</context>
<context>
    <name>InfoPlist</name>
    <message>
        <source>MakeShareWindowTopmost</source>
        <translation>Keep the Shared Window on Top</translation>
    </message>
</context>
<context>
    <name>LeftPanelView</name>
    <message>
        <source>%1 join the class</source>
        <translation>%1 join the class</translation>
    </message>
    <message>
        <source>%1 join the meeting</source>
        <translation>%1 join the meeting</translation>
    </message>
    <message>
        <source>%1 leave the class</source>
        <translation>%1 leave the class</translation>
    </message>
    <message>
        <source>%1 leave the meeting</source>
        <translation>%1 leave the meeting</translation>
    </message>
    <message>
        <source>Host has been changed to %1</source>
        <translation>Host has been changed to %1</translation>
    </message>
    <message>
        <source>Host has removed all muting</source>
        <translation>Host has removed all muting</translation>
    </message>
    <message>
        <source>Host has set all mutes</source>
        <translation>Host has set all mutes</translation>
    </message>
    <message>
        <source>IDS_SOMEONE_APPLY_LINK</source>
        <translation>Someone asks to speak</translation>
    </message>
    <message>
        <source>Keep off</source>
        <translation>Keep off</translation>
    </message>
    <message>
        <source>Keep silent</source>
        <translation>Keep silent</translation>
    </message>
    <message>
        <source>Other members will hear your voice</source>
        <translation>Other members will hear your voice</translation>
    </message>
    <message>
        <source>Teacher has been changed to %1</source>
        <translation>Teacher has been changed to %1</translation>
    </message>
    <message>
        <source>Teacher has removed all muting</source>
        <translation>Teacher has removed all muting</translation>
    </message>
    <message>
        <source>Teacher has set all mutes</source>
        <translation>Teacher has set all mutes</translation>
    </message>
    <message>
        <source>The %1 want to open your microphone</source>
        <translation>The %1 want to open your microphone</translation>
    </message>
    <message>
        <source>The %1 want to open your video</source>
        <translation>The %1 want to open your video</translation>
    </message>
    <message>
        <source>Turn on microphone</source>
        <translation>Turn on microphone</translation>
    </message>
    <message>
        <source>Turn on video</source>
        <translation>Turn on video</translation>
    </message>
    <message>
        <source>You are a audience</source>
        <translation>You are a audience</translation>
    </message>
    <message>
        <source>You are a class audience</source>
        <translation>You are a class audience</translation>
    </message>
    <message>
        <source>You are a class participant</source>
        <translation>You are a class participant</translation>
    </message>
    <message>
        <source>You are a participant</source>
        <translation>You are a participant</translation>
    </message>
    <message>
        <source>You have been host</source>
        <translation>You have been host</translation>
    </message>
    <message>
        <source>You have been set as a audience</source>
        <translation>You have been set as a audience</translation>
    </message>
    <message>
        <source>You have been set as a class audience</source>
        <translation>You have been set as a class audience</translation>
    </message>
    <message>
        <source>You have been set as a class participant</source>
        <translation>You have been set as a class participant</translation>
    </message>
    <message>
        <source>You have been set as a participant</source>
        <translation>You have been set as a participant</translation>
    </message>
    <message>
        <source>You have been teacher</source>
        <translation>You have been teacher</translation>
    </message>
    <message>
        <source>You have reclaimed host</source>
        <translation>You have reclaimed host</translation>
    </message>
    <message>
        <source>You have reclaimed teacher</source>
        <translation>You have reclaimed teacher</translation>
    </message>
    <message>
        <source>Your camera has been closed by %1</source>
        <translation>Your camera has been closed by %1</translation>
    </message>
    <message>
        <source>Your camera has been opened by %1</source>
        <translation>Your camera has been opened by %1</translation>
    </message>
    <message>
        <source>Your microphone has been closed by %1</source>
        <translation>Your microphone has been closed by %1</translation>
    </message>
    <message>
        <source>Your microphone has been opened by %1</source>
        <translation>Your microphone has been opened by %1</translation>
    </message>
    <message>
        <source>got it</source>
        <translation>got it</translation>
    </message>
</context>
<context>
    <name>LiveSettingDialog</name>
    <message>
        <source>Live settings</source>
        <translation>Live settings</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>teacher</source>
        <translation>Teacher</translation>
    </message>
</context>
<context>
    <name>Meeting</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Create player failed</source>
        <translation>Create player failed</translation>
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
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Paused sharing</source>
        <translation>Paused sharing</translation>
    </message>
    <message>
        <source>Please resume share first</source>
        <translation>Please resume share first</translation>
    </message>
    <message>
        <source>Press Esc or double-click to exit full screen</source>
        <translation>Press Esc or double-click to exit full screen</translation>
    </message>
    <message>
        <source>Press Esc or double-click a video to exit full screen</source>
        <translation>Press Esc or double-click a video to exit full screen</translation>
    </message>
    <message>
        <source>QuitWhenSystemSleep</source>
        <translation>You left the meeting because the computer went to sleep.</translation>
    </message>
    <message>
        <source>Request to install blackhole plugin</source>
        <translation>Request to install blackhole plugin</translation>
    </message>
    <message>
        <source>RequestCameraDetail</source>
        <translation>Allow camera access for %@ in the system settings, then try again.</translation>
    </message>
    <message>
        <source>RequestCameraTitle</source>
        <translation>Camera Permission</translation>
    </message>
    <message>
        <source>RequestMicrophoneDetail</source>
        <translation>Allow microphone access for %@ in the system settings, then try again.</translation>
    </message>
    <message>
        <source>RequestMicrophoneTitle</source>
        <translation>Microphone Permission</translation>
    </message>
    <message>
        <source>RequestScreenRecordingDetail</source>
        <translation>Allow screen recording for %@ in the system settings, then try again.</translation>
    </message>
    <message>
        <source>RequestScreenRecordingTitle</source>
        <translation>Screen Recording Permission</translation>
    </message>
    <message>
        <source>Share Hint</source>
        <translation>You are sharing your screen</translation>
    </message>
    <message>
        <source>Share Pause Hint</source>
        <translation>Your share is paused</translation>
    </message>
    <message>
        <source>Share stopped, please bring ur window front most</source>
        <translation>Sharing stopped: bring the shared window to the front</translation>
    </message>
    <message>
        <source>Can not find needed playout device</source>
        <translation>The meeting's output device could not be used. Computer sound is not shared.</translation>
    </message>
    <message>
        <source>Set current default playout device</source>
        <translation>Computer sound now plays through the meeting's output.</translation>
    </message>
</context>
<context>
    <name>MeetingApplyJoinListView</name>
    <message>
        <source>ApplyJoinList</source>
        <translation>Requests to Speak</translation>
    </message>
    <message>
        <source>CloseLink</source>
        <translation>Stop Taking Requests</translation>
    </message>
    <message>
        <source>NoBodyLinkedHint</source>
        <translation>No one is asking to speak</translation>
    </message>
    <message>
        <source>NotAllowdLinkHint</source>
        <translation>Requests to speak are closed</translation>
    </message>
    <message>
        <source>OpenLink</source>
        <translation>Take Requests</translation>
    </message>
</context>
<context>
    <name>MeetingChatView</name>
    <message>
        <source>CloudDrive</source>
        <translation>Cloud drive</translation>
    </message>
    <message>
        <source>ResCenter</source>
        <translation>Resource centre</translation>
    </message>
    <message>
        <source>Always on top</source>
        <translation>Always on top</translation>
    </message>
    <message>
        <source>Cancel window on top</source>
        <translation>Cancel window on top</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>Failed to open image file.</source>
        <translation>Failed to open image file.</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>The chat window has been moved out of the classroom, it will not be recorded during lesson recording.</source>
        <translation>The chat window has been moved out of the classroom, it will not be recorded during lesson recording.</translation>
    </message>
    <message>
        <source>The chat window has been returned to the classroom.</source>
        <translation>The chat window has been returned to the classroom.</translation>
    </message>
    <message>
        <source>mute all chat</source>
        <translation>mute all chat</translation>
    </message>
    <message>
        <source>unmute all chat</source>
        <translation>unmute all chat</translation>
    </message>
</context>
<context>
    <name>MeetingCloseDialog</name>
    <message>
        <source>Are you sure to leave this meeting?</source>
        <translation>Are you sure to leave this meeting?</translation>
    </message>
    <message>
        <source>BtnStayInClass</source>
        <translation>Stay in Class</translation>
    </message>
    <message>
        <source>BtnStayInMeet</source>
        <translation>Stay in Meeting</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>CloseWhenNoRecording</source>
        <translation>Are you sure you want to leave this meeting?</translation>
    </message>
    <message>
        <source>CloseWhenRecording</source>
        <translation>Your recording is still running. Leaving ends it; the file is kept. Leave now?</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>EndRecording</source>
        <translation>End Recording</translation>
    </message>
    <message>
        <source>EndRecordingTitle</source>
        <translation>End Recording</translation>
    </message>
    <message>
        <source>ExitClass</source>
        <translation>Leave Class</translation>
    </message>
    <message>
        <source>ExitClassTitle</source>
        <translation>Leave Class</translation>
    </message>
    <message>
        <source>ExitClassWhenNoRecording</source>
        <translation>Are you sure you want to leave this class?</translation>
    </message>
    <message>
        <source>Leave Meeting</source>
        <translation>Leave Meeting</translation>
    </message>
    <message>
        <source>LeaveMeeting</source>
        <translation>Leave Meeting</translation>
    </message>
    <message>
        <source>LeaveMeetingTitle</source>
        <translation>Leave Meeting</translation>
    </message>
    <message>
        <source>No prompt</source>
        <translation>No prompt</translation>
    </message>
    <message>
        <source>OtherIsCloudRecordingClass</source>
        <translation>%1 is recording this class to the cloud. Leave anyway?</translation>
    </message>
    <message>
        <source>OtherIsCloudRecordingMeeting</source>
        <translation>%1 is recording this meeting to the cloud. Leave anyway?</translation>
    </message>
    <message>
        <source>OtherIsLocalRecording</source>
        <translation>Another participant is recording locally. Leave anyway?</translation>
    </message>
</context>
<context>
    <name>MeetingDetailsView</name>
    <message>
        <source>(code:%1)</source>
        <translation>(code:%1)</translation>
    </message>
    <message>
        <source>Class ID</source>
        <translation>Class ID</translation>
    </message>
    <message>
        <source>Class Password</source>
        <translation>Class Password</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Copy Class Info</source>
        <translation>Copy Class Info</translation>
    </message>
    <message>
        <source>Copy Link</source>
        <translation>Copy Link</translation>
    </message>
    <message>
        <source>Copy Live Link</source>
        <translation>Copy Live Link</translation>
    </message>
    <message>
        <source>Creator</source>
        <translation>Creator</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Live Password</source>
        <translation>Live Password</translation>
    </message>
    <message>
        <source>Meeting ID</source>
        <translation>Meeting ID</translation>
    </message>
    <message>
        <source>Meeting Password</source>
        <translation>Meeting Password</translation>
    </message>
    <message>
        <source>Mobile</source>
        <translation>Mobile</translation>
    </message>
    <message>
        <source>Network bad</source>
        <translation>Network bad</translation>
    </message>
    <message>
        <source>Network disconnect</source>
        <translation>Network disconnect</translation>
    </message>
    <message>
        <source>Network poor</source>
        <translation>Network poor</translation>
    </message>
    <message>
        <source>Network well</source>
        <translation>Network well</translation>
    </message>
</context>
<context>
    <name>MeetingDialog</name>
    <message>
        <source>mute all chat</source>
        <translation>mute all chat</translation>
    </message>
    <message>
        <source>unmute all chat</source>
        <translation>unmute all chat</translation>
    </message>
</context>
<context>
    <name>MeetingInvitationDialog</name>
    <message>
        <source>Click the button to copy the information to the clipboard</source>
        <translation>Click the button to copy the information to the clipboard</translation>
    </message>
    <message>
        <source>Copy the invitation</source>
        <translation>Copy the invitation</translation>
    </message>
    <message>
        <source>Meeting Invitation</source>
        <translation>Meeting Invitation</translation>
    </message>
</context>
<context>
    <name>MeetingLeaveDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>End Meeting</source>
        <translation>End Meeting</translation>
    </message>
    <message>
        <source>End class</source>
        <translation>End class</translation>
    </message>
    <message>
        <source>Exit class</source>
        <translation>Exit class</translation>
    </message>
    <message>
        <source>Exit meeting</source>
        <translation>Exit meeting</translation>
    </message>
    <message>
        <source>Leave Meeting</source>
        <translation>Leave Meeting</translation>
    </message>
    <message>
        <source>Leave class</source>
        <translation>Leave class</translation>
    </message>
    <message>
        <source>Please input user name</source>
        <translation>Please input user name</translation>
    </message>
    <message>
        <source>To keep this class running, please assign a Host before you click Leave class.</source>
        <translation>To keep this class running, please assign a Host before you click Leave class.</translation>
    </message>
    <message>
        <source>To keep this meeting running, please assign a Host before you click Leave Meeting.</source>
        <translation>To keep this meeting running, please assign a Host before you click Leave Meeting.</translation>
    </message>
</context>
<context>
    <name>MeetingMainWindow</name>
    <message>
        <source>Agree</source>
        <translation>Agree</translation>
    </message>
    <message>
        <source>Audio echo detected</source>
        <translation>Audio echo detected</translation>
    </message>
    <message>
        <source>Audio level too low</source>
        <translation>Audio level too low</translation>
    </message>
    <message>
        <source>Class is locked</source>
        <translation>Class is locked</translation>
    </message>
    <message>
        <source>Class is unlocked</source>
        <translation>Class is unlocked</translation>
    </message>
    <message>
        <source>Create breakout rooms success</source>
        <translation>Create breakout rooms success</translation>
    </message>
    <message>
        <source>Current CPU too high</source>
        <translation>Current CPU too high</translation>
    </message>
    <message>
        <source>Disconnect PC Audio</source>
        <translation>Disconnect PC Audio</translation>
    </message>
    <message>
        <source>Failed to expel user</source>
        <translation>Failed to expel user</translation>
    </message>
    <message>
        <source>Failed to get free layouts data</source>
        <translation>Failed to get free layouts data</translation>
    </message>
    <message>
        <source>Failed to mute all chats</source>
        <translation>Failed to mute all chats</translation>
    </message>
    <message>
        <source>Failed to stage user, off stage someone first</source>
        <translation>Failed to stage user, off stage someone first</translation>
    </message>
    <message>
        <source>Failed to start Live streaming.</source>
        <translation>Failed to start Live streaming.</translation>
    </message>
    <message>
        <source>Failed to start camera</source>
        <translation>Failed to start camera</translation>
    </message>
    <message>
        <source>Your microphone could not be sent again. Others no longer hear you; the meeting goes on.</source>
        <translation>Your microphone could not be sent again. Others no longer hear you; the meeting goes on.</translation>
    </message>
    <message>
        <source>Your camera could not be sent again. Others see your avatar; your sound still goes out.</source>
        <translation>Your camera could not be sent again. Others see your avatar; your sound still goes out.</translation>
    </message>
    <message>
        <source>Your screen could not be shared again. The share has ended; the meeting goes on.</source>
        <translation>Your screen could not be shared again. The share has ended; the meeting goes on.</translation>
    </message>
    <message>
        <source>Your camera and microphone could not be sent again. Others see your avatar; the meeting goes on.</source>
        <translation>Your camera and microphone could not be sent again. Others see your avatar; the meeting goes on.</translation>
    </message>
    <message>
        <source>The video of %1 could not be received again. You see the avatar; the meeting goes on.</source>
        <translation>The video of %1 could not be received again. You see the avatar; the meeting goes on.</translation>
    </message>
    <message>
        <source>The sound of %1 could not be received again. The meeting goes on.</source>
        <translation>The sound of %1 could not be received again. The meeting goes on.</translation>
    </message>
    <message>
        <source>The screen %1 shares could not be received again. The meeting goes on.</source>
        <translation>The screen %1 shares could not be received again. The meeting goes on.</translation>
    </message>
    <message>
        <source>a participant</source>
        <translation>a participant</translation>
    </message>
    <message>
        <source>Video and sound of the others could not be received again. The meeting goes on.</source>
        <translation>Video and sound of the others could not be received again. The meeting goes on.</translation>
    </message>
    <message>
        <source>Failed to start cloud record as network error, please retry later</source>
        <translation>Failed to start cloud record as network error, please retry later</translation>
    </message>
    <message>
        <source>Failed to start local record as network error, please retry later</source>
        <translation>Failed to start local record as network error, please retry later</translation>
    </message>
    <message>
        <source>Failed to stop Live streaming.</source>
        <translation>Failed to stop Live streaming.</translation>
    </message>
    <message>
        <source>Failed to stop cloud record, please retry later</source>
        <translation>Failed to stop cloud record, please retry later</translation>
    </message>
    <message>
        <source>Failed to stop local record, please retry later</source>
        <translation>Failed to stop local record, please retry later</translation>
    </message>
    <message>
        <source>Failed to unmute all chats</source>
        <translation>Failed to unmute all chats</translation>
    </message>
    <message>
        <source>FailedStartVirtualBG</source>
        <translation>Failed to start the virtual background.</translation>
    </message>
    <message>
        <source>Host refuse to start cloud recording</source>
        <translation>Host refuse to start cloud recording</translation>
    </message>
    <message>
        <source>IDS_CLASS_CHECK_AUTO_CLOUD_RECORD</source>
        <translation>This class is recorded to the cloud automatically</translation>
    </message>
    <message>
        <source>IDS_MEETING_CHECK_AUTO_CLOUD_RECORD</source>
        <translation>This meeting is recorded to the cloud automatically</translation>
    </message>
    <message>
        <source>IDS_MODE_BE_LOCKED_BY_HOST</source>
        <translation>The host has locked the view mode</translation>
    </message>
    <message>
        <source>Joining %1</source>
        <translation>Joining %1</translation>
    </message>
    <message>
        <source>Leave meeting</source>
        <translation>Leave meeting</translation>
    </message>
    <message>
        <source>Live ban off</source>
        <translation>Live ban off</translation>
    </message>
    <message>
        <source>Live ban on</source>
        <translation>Live ban on</translation>
    </message>
    <message>
        <source>Live streaming error</source>
        <translation>Live streaming error</translation>
    </message>
    <message>
        <source>Meeting is locked</source>
        <translation>Meeting is locked</translation>
    </message>
    <message>
        <source>Meeting is unlocked</source>
        <translation>Meeting is unlocked</translation>
    </message>
    <message>
        <source>Mic error, please change the mic or upgrade the audio driver</source>
        <translation>Mic error, please change the mic or upgrade the audio driver</translation>
    </message>
    <message>
        <source>Need rejoin meeting</source>
        <translation>Need rejoin meeting</translation>
    </message>
    <message>
        <source>Network reconnect successfully</source>
        <translation>Network reconnect successfully</translation>
    </message>
    <message>
        <source>No enough storage space for cloud recording</source>
        <translation>No enough storage space for cloud recording</translation>
    </message>
    <message>
        <source>No more receiving requests</source>
        <translation>No more receiving requests</translation>
    </message>
    <message>
        <source>No permission to access camera</source>
        <translation>No permission to access camera</translation>
    </message>
    <message>
        <source>No permission to access microphone</source>
        <translation>No permission to access microphone</translation>
    </message>
    <message>
        <source>No permission to publish</source>
        <translation>No permission to publish</translation>
    </message>
    <message>
        <source>Refuse</source>
        <translation>Refuse</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Speaker device is muted</source>
        <translation>Speaker device is muted</translation>
    </message>
    <message>
        <source>Teacher refuse to start cloud recording</source>
        <translation>Teacher refuse to start cloud recording</translation>
    </message>
    <message>
        <source>The %1 extends the time by %2 minutes, with %3 minutes remaining</source>
        <translation>The %1 extends the time by %2 minutes, with %3 minutes remaining</translation>
    </message>
    <message>
        <source>The %1 is assign you to %2</source>
        <translation>The %1 is assign you to %2</translation>
    </message>
    <message>
        <source>The %1 is inviting you to join %2</source>
        <translation>The %1 is inviting you to join %2</translation>
    </message>
    <message>
        <source>The meeting has been banned</source>
        <translation>The meeting has been banned</translation>
    </message>
    <message>
        <source>The nickname cannot be spaces.</source>
        <translation>The nickname cannot be spaces.</translation>
    </message>
    <message>
        <source>The time limit has been lifted by %1 and the discussion can continue</source>
        <translation>The time limit has been lifted by %1 and the discussion can continue</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>VirtualBGTimeout</source>
        <translation>The virtual background took too long to start and was turned off.</translation>
    </message>
    <message>
        <source>You have joined %1</source>
        <translation>You have joined %1</translation>
    </message>
    <message>
        <source>You have returned to the main session</source>
        <translation>You have returned to the main session</translation>
    </message>
    <message>
        <source>asks you to start cloud recording</source>
        <translation>asks you to start cloud recording</translation>
    </message>
</context>
<context>
    <name>MeetingToolbarManager</name>
    <message>
        <source>Failed to read the select shape file</source>
        <translation>Failed to read the select shape file</translation>
    </message>
    <message>
        <source>History data syncing, please wait</source>
        <translation>History data syncing, please wait</translation>
    </message>
    <message>
        <source>No shape is selected</source>
        <translation>No shape is selected</translation>
    </message>
    <message>
        <source>The brush work normally no less then win7</source>
        <translation>The brush work normally no less then win7</translation>
    </message>
    <message>
        <source>Warn</source>
        <translation>Warn</translation>
    </message>
    <message>
        <source>Your DirectX version is too low, please upgrade to the latest one.</source>
        <translation>Your DirectX version is too low, please upgrade to the latest one.</translation>
    </message>
    <message>
        <source>can not use brush</source>
        <translation>can not use brush</translation>
    </message>
    <message>
        <source>can use brush</source>
        <translation>can use brush</translation>
    </message>
</context>
<context>
    <name>MeetingVideoManagerEx</name>
    <message>
        <source>Hide now</source>
        <translation>Hide now</translation>
    </message>
    <message>
        <source>I know</source>
        <translation>I know</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>Reconnecting, try later</source>
        <translation>Reconnecting, try later</translation>
    </message>
    <message>
        <source>Share Render</source>
        <translation>Share Render</translation>
    </message>
    <message>
        <source>The invitation failed. Please check Parlo is online!</source>
        <translation>The invitation failed. Please check Parlo is online!</translation>
    </message>
    <message>
        <source>The presenter has closed the video area</source>
        <translation>The presenter has closed the video area</translation>
    </message>
    <message>
        <source>The presenter has expanded the video area</source>
        <translation>The presenter has expanded the video area</translation>
    </message>
    <message>
        <source>The view number can&apos;t be more than 6</source>
        <translation>The view number can&apos;t be more than 6</translation>
    </message>
    <message>
        <source>Turn off</source>
        <translation>Turn off</translation>
    </message>
    <message>
        <source>You can hide the camera area to expand viewing area</source>
        <translation>You can hide the camera area to expand viewing area</translation>
    </message>
    <message>
        <source>Your network is bad,we recommend you turn off your video for better quality.</source>
        <translation>Your network is bad,we recommend you turn off your video for better quality.</translation>
    </message>
    <message>
        <source>screen cast displaying</source>
        <translation>screen cast displaying</translation>
    </message>
    <message>
        <source>whiteboard displaying</source>
        <translation>whiteboard displaying</translation>
    </message>
</context>
<context>
    <name>MenuManager</name>
    <message>
        <source>Call Invite</source>
        <translation>Call Invite</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Link Invite</source>
        <translation>Link Invite</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>default</source>
        <translation>default</translation>
    </message>
    <message>
        <source>default (%1)</source>
        <translation>default (%1)</translation>
    </message>
</context>
<context>
    <name>MoreToolPanel</name>
    <message>
        <source>IDS_ASK_HOST_UNLOCK_BEFORE_INVITE</source>
        <translation>The meeting is locked. Ask the host to unlock it before inviting.</translation>
    </message>
    <message>
        <source>IDS_CONFIRM_UNLOCK_BEFORE_INVITE</source>
        <translation>The meeting is locked. Unlock it and invite?</translation>
    </message>
    <message>
        <source>MemberNumOverMax</source>
        <translation>The meeting would exceed its member limit.</translation>
    </message>
    <message>
        <source>UserSelector</source>
        <translation>Call Invite</translation>
    </message>
    <message>
        <source>Currently undergoing screen sharing, do you want to switch to this window for sharing</source>
        <translation>Currently undergoing screen sharing, do you want to switch to this window for sharing</translation>
    </message>
    <message>
        <source>Share Window</source>
        <translation>Share Window</translation>
    </message>
    <message>
        <source>The H5 widget has been opened too more</source>
        <translation>The H5 widget has been opened too more</translation>
    </message>
    <message>
        <source>collapse all</source>
        <translation>collapse all</translation>
    </message>
    <message>
        <source>expand all</source>
        <translation>expand all</translation>
    </message>
    <message>
        <source>host request to open</source>
        <translation>host request to open</translation>
    </message>
    <message>
        <source>time up</source>
        <translation>time up</translation>
    </message>
</context>
<context>
    <name>NameChangeDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>PenSettingsPanel</name>
    <message>
        <source>PenSettingsPanel</source>
        <translation>Pen</translation>
    </message>
</context>
<context>
    <name>QApplication</name>
    <message>
        <source>%1 is sharing</source>
        <translation>%1 is sharing</translation>
    </message>
    <message>
        <source>%1 is sharing, you will stop the sharing.</source>
        <translation>%1 is sharing, you will stop the sharing.</translation>
    </message>
    <message>
        <source>%1 pause sharing</source>
        <translation>%1 pause sharing</translation>
    </message>
    <message>
        <source>(%1%2)</source>
        <translation>(%1%2)</translation>
    </message>
    <message>
        <source>(%1,%2)</source>
        <translation>(%1,%2)</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>A playback error occurs. Check your playback device</source>
        <translation>A playback error occurs. Check your playback device</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Add Multi Stream</source>
        <translation>Add Multi Stream</translation>
    </message>
    <message>
        <source>All and newly added users will be muted</source>
        <translation>All and newly added users will be muted</translation>
    </message>
    <message>
        <source>All and newly added users will be unmute</source>
        <translation>All and newly added users will be unmute</translation>
    </message>
    <message>
        <source>Allow all attendees to record</source>
        <translation>Allow all attendees to record</translation>
    </message>
    <message>
        <source>Allow users to open the microphone themselves</source>
        <translation>Allow users to open the microphone themselves</translation>
    </message>
    <message>
        <source>Already retry to sharing, please wait.</source>
        <translation>Already retry to sharing, please wait.</translation>
    </message>
    <message>
        <source>Another participant is recording this meeting. Stay?</source>
        <translation>Another participant is recording this meeting. Stay?</translation>
    </message>
    <message>
        <source>ApplyJoin</source>
        <translation>Requests to Speak</translation>
    </message>
    <message>
        <source>Are you sure to leave the meeting?</source>
        <translation>Are you sure to leave the meeting?</translation>
    </message>
    <message>
        <source>Are you sure to stop the live?</source>
        <translation>Are you sure to stop the live?</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>Audio Settings</translation>
    </message>
    <message>
        <source>AutoFit window</source>
        <translation>AutoFit window</translation>
    </message>
    <message>
        <source>Browser</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ChangePathWhenRecording</source>
        <translation>The folder cannot be changed while recording.</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>ChatOverlay</source>
        <translation>Chat overlay</translation>
    </message>
    <message>
        <source>Class has been closed by host</source>
        <translation>Class has been closed by host</translation>
    </message>
    <message>
        <source>Clock</source>
        <translation>Clock</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>CloudRecord</source>
        <translation>Record to the Cloud</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Complete</translation>
    </message>
    <message>
        <source>ConfirmRecordMutedAudio</source>
        <translation>Everyone is muted, so the recording will have no sound. Record anyway?</translation>
    </message>
    <message>
        <source>Copy success</source>
        <translation>Copy success</translation>
    </message>
    <message>
        <source>Dice</source>
        <translation>Dice</translation>
    </message>
    <message>
        <source>Disconnect PC Audio</source>
        <translation>Disconnect PC Audio</translation>
    </message>
    <message>
        <source>DoesNotHaveLocalRecord</source>
        <translation>This meeting has no local recording.</translation>
    </message>
    <message>
        <source>End Meeting</source>
        <translation>End Meeting</translation>
    </message>
    <message>
        <source>End the meeting for everyone?</source>
        <translation>End the meeting for everyone?</translation>
    </message>
    <message>
        <source>Exercise</source>
        <translation>Exercise</translation>
    </message>
    <message>
        <source>Failed to delete record file.</source>
        <translation>Failed to delete record file.</translation>
    </message>
    <message>
        <source>Failed to publish camera stream.</source>
        <translation>Failed to publish camera stream.</translation>
    </message>
    <message>
        <source>Failed to start external video</source>
        <translation>Failed to start external video</translation>
    </message>
    <message>
        <source>Failed to start sharing.</source>
        <translation>Failed to start sharing.</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>FileNotExist</source>
        <translation>The recording&apos;s folder does not exist.</translation>
    </message>
    <message>
        <source>FolderIsHere</source>
        <translation>The folder is:</translation>
    </message>
    <message>
        <source>FolderNotExist</source>
        <translation>The folder does not exist.</translation>
    </message>
    <message>
        <source>Hand Down</source>
        <translation>Hand Down</translation>
    </message>
    <message>
        <source>Hand Up</source>
        <translation>Hand Up</translation>
    </message>
    <message>
        <source>Handup</source>
        <translation>Handup</translation>
    </message>
    <message>
        <source>Handup(%1)</source>
        <translation>Handup(%1)</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Html</source>
        <translation>Web page</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Internal server error</source>
        <translation>Internal server error</translation>
    </message>
    <message>
        <source>Invitation</source>
        <translation>Invitation</translation>
    </message>
    <message>
        <source>Leave meeting</source>
        <translation>Leave meeting</translation>
    </message>
    <message>
        <source>Live Layout</source>
        <translation>Live Layout</translation>
    </message>
    <message>
        <source>Local Recording Permissions</source>
        <translation>Local Recording Permissions</translation>
    </message>
    <message>
        <source>Local record</source>
        <translation>Local record</translation>
    </message>
    <message>
        <source>Local stream is creating, please wait.</source>
        <translation>Local stream is creating, please wait.</translation>
    </message>
    <message>
        <source>Local stream is publishing, please wait.</source>
        <translation>Local stream is publishing, please wait.</translation>
    </message>
    <message>
        <source>Lock Class</source>
        <translation>Lock Class</translation>
    </message>
    <message>
        <source>Lock Meeting</source>
        <translation>Lock Meeting</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>Meeting ID:</source>
        <translation>Meeting ID:</translation>
    </message>
    <message>
        <source>Meeting has been closed by host.</source>
        <translation>Meeting has been closed by host.</translation>
    </message>
    <message>
        <source>Meeting is over</source>
        <translation>Meeting is over</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Mute Audio</source>
        <translation>Mute Audio</translation>
    </message>
    <message>
        <source>Mute all</source>
        <translation>Mute all</translation>
    </message>
    <message>
        <source>Network error, please retry later</source>
        <translation>Network error, please retry later</translation>
    </message>
    <message>
        <source>NetworkError</source>
        <translation>Network error, please try again.</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>No camera device exists</source>
        <translation>No camera device exists</translation>
    </message>
    <message>
        <source>No more than 500 characters</source>
        <translation>No more than 500 characters</translation>
    </message>
    <message>
        <source>No playback device exists</source>
        <translation>No playback device exists</translation>
    </message>
    <message>
        <source>No recording device exists</source>
        <translation>No recording device exists</translation>
    </message>
    <message>
        <source>NoCreateFileAccess</source>
        <translation>No permission to create files in this folder.</translation>
    </message>
    <message>
        <source>NotSupportMultiVirtualBackgroundReplaceAndBeautyFilter</source>
        <translation>The virtual background and the beauty filter cannot be used together</translation>
    </message>
    <message>
        <source>Only the host can record</source>
        <translation>Only the host can record</translation>
    </message>
    <message>
        <source>OpenLogFolder</source>
        <translation>Open Log Folder</translation>
    </message>
    <message>
        <source>Participants</source>
        <translation>Participants</translation>
    </message>
    <message>
        <source>Participants(%1)</source>
        <translation>Participants(%1)</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Please enter the url</source>
        <translation>Please enter the url</translation>
    </message>
    <message>
        <source>Please leave meeting before update</source>
        <translation>Please leave meeting before update</translation>
    </message>
    <message>
        <source>Please put down you hand</source>
        <translation>Please put down you hand</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>RandomRoll</source>
        <translation>Random Roll Call</translation>
    </message>
    <message>
        <source>RandomRollCall</source>
        <translation>Roll call</translation>
    </message>
    <message>
        <source>Reconnecting, try later</source>
        <translation>Reconnecting, try later</translation>
    </message>
    <message>
        <source>RecordMultiStream</source>
        <translation>Record Every Video</translation>
    </message>
    <message>
        <source>RecordSingleStream</source>
        <translation>Record One Video</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Request all users to open the microphone</source>
        <translation>Request all users to open the microphone</translation>
    </message>
    <message>
        <source>Responder</source>
        <translation>Responder</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Retry to publish camera stream, please wait.</source>
        <translation>Retry to publish camera stream, please wait.</translation>
    </message>
    <message>
        <source>RosterList</source>
        <translation>Participants</translation>
    </message>
    <message>
        <source>RushToAnswer</source>
        <translation>Buzzer</translation>
    </message>
    <message>
        <source>Say something...</source>
        <translation>Say something...</translation>
    </message>
    <message>
        <source>Select a Camera</source>
        <translation>Select a Camera</translation>
    </message>
    <message>
        <source>Select a Microphone</source>
        <translation>Select a Microphone</translation>
    </message>
    <message>
        <source>Select a Speaker</source>
        <translation>Select a Speaker</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Set Host</source>
        <translation>Set Host</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Share Window</source>
        <translation>Share Window</translation>
    </message>
    <message>
        <source>Shared Screen Zoom</source>
        <translation>Shared Screen Zoom</translation>
    </message>
    <message>
        <source>Skin</source>
        <translation>Skin</translation>
    </message>
    <message>
        <source>StageOnFirst</source>
        <translation>Bring the participant on stage first.</translation>
    </message>
    <message>
        <source>Start Video</source>
        <translation>Start Video</translation>
    </message>
    <message>
        <source>Start live</source>
        <translation>Start live</translation>
    </message>
    <message>
        <source>Stay</source>
        <translation>Stay</translation>
    </message>
    <message>
        <source>Stop Test</source>
        <translation>Stop Test</translation>
    </message>
    <message>
        <source>Stop Video</source>
        <translation>Stop Video</translation>
    </message>
    <message>
        <source>Stop live</source>
        <translation>Stop live</translation>
    </message>
    <message>
        <source>Student</source>
        <translation>Student</translation>
    </message>
    <message>
        <source>Student(%1)</source>
        <translation>Student(%1)</translation>
    </message>
    <message>
        <source>TeacherNotJoined</source>
        <translation>The teacher has not joined yet.</translation>
    </message>
    <message>
        <source>TemporaryQuestion</source>
        <translation>Exercise</translation>
    </message>
    <message>
        <source>The meeting has been banned</source>
        <translation>The meeting has been banned</translation>
    </message>
    <message>
        <source>The meeting is full</source>
        <translation>The meeting is full</translation>
    </message>
    <message>
        <source>The meeting was left because the computer went to sleep</source>
        <translation>The meeting was left because the computer went to sleep</translation>
    </message>
    <message>
        <source>The network is unavailable</source>
        <translation>The network is unavailable</translation>
    </message>
    <message>
        <source>This meeting is being recorded in the cloud. Stay?</source>
        <translation>This meeting is being recorded in the cloud. Stay?</translation>
    </message>
    <message>
        <source>Unable to capture the window, the sharing will be stopped</source>
        <translation>Unable to capture the window, the sharing will be stopped</translation>
    </message>
    <message>
        <source>Unable to remove creator</source>
        <translation>Unable to remove creator</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Unlock Class</source>
        <translation>Unlock Class</translation>
    </message>
    <message>
        <source>Unlock Meeting</source>
        <translation>Unlock Meeting</translation>
    </message>
    <message>
        <source>Unmute Audio</source>
        <translation>Unmute Audio</translation>
    </message>
    <message>
        <source>Unmute all</source>
        <translation>Unmute all</translation>
    </message>
    <message>
        <source>Use PC Audio</source>
        <translation>Use PC Audio</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>Video Settings</translation>
    </message>
    <message>
        <source>Video/Share</source>
        <translation>Video/Share</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>WebBrowser</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>WebPage</source>
        <translation>Web page</translation>
    </message>
    <message>
        <source>Whiteboard</source>
        <translation>Whiteboard</translation>
    </message>
    <message>
        <source>Whiteboard/Video/Share</source>
        <translation>Whiteboard/Video/Share</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>You can&apos;t do this when other is sharing.</source>
        <translation>You can&apos;t do this when other is sharing.</translation>
    </message>
    <message>
        <source>You have been hung up by host</source>
        <translation>You have been hung up by host</translation>
    </message>
    <message>
        <source>You have been mute by host</source>
        <translation>You have been mute by host</translation>
    </message>
    <message>
        <source>You have been muted</source>
        <translation>You have been muted</translation>
    </message>
    <message>
        <source>You have been removed by teacher</source>
        <translation>You have been removed by teacher</translation>
    </message>
    <message>
        <source>You have been un-muted</source>
        <translation>You have been un-muted</translation>
    </message>
    <message>
        <source>Your mic is muted, please unmute your mic</source>
        <translation>Your mic is muted, please unmute your mic</translation>
    </message>
    <message>
        <source>Your name has been changed to%1</source>
        <translation>Your name has been changed to %1</translation>
    </message>
    <message>
        <source>account not exit</source>
        <translation>account not exit</translation>
    </message>
    <message>
        <source>audience</source>
        <translation>audience</translation>
    </message>
    <message>
        <source>authorization error</source>
        <translation>authorization error</translation>
    </message>
    <message>
        <source>default</source>
        <translation>default</translation>
    </message>
    <message>
        <source>discussion already started</source>
        <translation>discussion already started</translation>
    </message>
    <message>
        <source>discussion is not started</source>
        <translation>discussion is not started</translation>
    </message>
    <message>
        <source>failed to emit web request</source>
        <translation>failed to emit web request</translation>
    </message>
    <message>
        <source>failed to join the meeting</source>
        <translation>failed to join the meeting</translation>
    </message>
    <message>
        <source>group not exist</source>
        <translation>group not exist</translation>
    </message>
    <message>
        <source>hint</source>
        <translation>hint</translation>
    </message>
    <message>
        <source>host</source>
        <translation>host</translation>
    </message>
    <message>
        <source>invalid group info</source>
        <translation>invalid group info</translation>
    </message>
    <message>
        <source>invalid group parameter for items value</source>
        <translation>invalid group parameter for items value</translation>
    </message>
    <message>
        <source>invitation content</source>
        <translation>%1 invites you to the meeting &quot;%2&quot;
Created: %3
Meeting number: %4</translation>
    </message>
    <message>
        <source>invite url:</source>
        <translation>Join link: </translation>
    </message>
    <message>
        <source>kicked out always.</source>
        <translation>kicked out always.</translation>
    </message>
    <message>
        <source>login with same device type</source>
        <translation>login with same device type</translation>
    </message>
    <message>
        <source>me</source>
        <translation>me</translation>
    </message>
    <message>
        <source>meeting is locked, can&apos;t join</source>
        <translation>meeting is locked, can&apos;t join</translation>
    </message>
    <message>
        <source>meeting not exist</source>
        <translation>meeting not exist</translation>
    </message>
    <message>
        <source>meeting not start</source>
        <translation>meeting not start</translation>
    </message>
    <message>
        <source>network error</source>
        <translation>network error</translation>
    </message>
    <message>
        <source>no microphone device detected</source>
        <translation>no microphone device detected</translation>
    </message>
    <message>
        <source>no permission</source>
        <translation>no permission</translation>
    </message>
    <message>
        <source>no speaker device detected</source>
        <translation>no speaker device detected</translation>
    </message>
    <message>
        <source>others already invited</source>
        <translation>others already invited</translation>
    </message>
    <message>
        <source>participant has not joined</source>
        <translation>participant has not joined</translation>
    </message>
    <message>
        <source>participant not in group</source>
        <translation>participant not in group</translation>
    </message>
    <message>
        <source>participant not invited</source>
        <translation>participant not invited</translation>
    </message>
    <message>
        <source>participant unauthorized</source>
        <translation>participant unauthorized</translation>
    </message>
    <message>
        <source>password is wrong</source>
        <translation>password is wrong</translation>
    </message>
    <message>
        <source>please assign a host.</source>
        <translation>please assign a host.</translation>
    </message>
    <message>
        <source>reclaimed host</source>
        <translation>reclaimed host</translation>
    </message>
    <message>
        <source>reclaimed teacher</source>
        <translation>reclaimed teacher</translation>
    </message>
    <message>
        <source>screen</source>
        <translation>screen</translation>
    </message>
    <message>
        <source>server interrupted</source>
        <translation>server interrupted</translation>
    </message>
    <message>
        <source>session error</source>
        <translation>session error</translation>
    </message>
    <message>
        <source>start to share</source>
        <translation>start to share</translation>
    </message>
    <message>
        <source>system default</source>
        <translation>system default</translation>
    </message>
    <message>
        <source>talking:</source>
        <translation>talking: %1</translation>
    </message>
    <message>
        <source>teacher</source>
        <translation>teacher</translation>
    </message>
    <message>
        <source>the token is expired</source>
        <translation>the token is expired</translation>
    </message>
    <message>
        <source>timeout to start,please try again</source>
        <translation>timeout to start,please try again</translation>
    </message>
    <message>
        <source>CloudRecordFailed</source>
        <translation>The cloud recording failed. Please try again later.</translation>
    </message>
    <message>
        <source>LocalRecordNoAuthority</source>
        <translation>You are not allowed to record this meeting locally.</translation>
    </message>
    <message>
        <source>RecordStartFailed</source>
        <translation>The recording could not be started.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Are you sure to remove this participant?</source>
        <translation>Are you sure to remove this participant?</translation>
    </message>
    <message>
        <source>Are you sure to stop the live?</source>
        <translation>Are you sure to stop the live?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>hint</source>
        <translation>hint</translation>
    </message>
</context>
<context>
    <name>RaiseHandToastWidget</name>
    <message>
        <source>Lower hand</source>
        <translation>Lower hand</translation>
    </message>
    <message>
        <source>Please speak</source>
        <translation>Please speak</translation>
    </message>
    <message>
        <source>View details</source>
        <translation>View details</translation>
    </message>
</context>
<context>
    <name>ReclaimDialog</name>
    <message>
        <source>AlsoInMemberlist</source>
        <translation>Also in the participants list</translation>
    </message>
    <message>
        <source>AlsoInRoster</source>
        <translation>Also in the roster</translation>
    </message>
    <message>
        <source>Are you sure to reclaim host?</source>
        <translation>Are you sure to take the host role back from %1?</translation>
    </message>
    <message>
        <source>Are you sure to reclaim lecturer?</source>
        <translation>Are you sure to take the lecturer role back from %1?</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
</context>
<context>
    <name>RecordToolbarWidget</name>
    <message>
        <source>End Recording</source>
        <translation>End Recording</translation>
    </message>
    <message>
        <source>Pause Recording</source>
        <translation>Pause Recording</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Recording paused</source>
        <translation>Recording paused</translation>
    </message>
    <message>
        <source>Resume Recording</source>
        <translation>Resume Recording</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Unlock</translation>
    </message>
    <message>
        <source>Unlock video pinned</source>
        <translation>Unlock video pinned</translation>
    </message>
</context>
<context>
    <name>RewardsOnVideo</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>RosterItem</name>
    <message>
        <source>Attendee can turn on microphones and cameras,and showed on list</source>
        <translation>Attendee can turn on microphones and cameras,and showed on list</translation>
    </message>
    <message>
        <source>Modify nickname</source>
        <translation>Modify nickname</translation>
    </message>
    <message>
        <source>Participant can turn on microphones and cameras,and showed on list</source>
        <translation>Participant can turn on microphones and cameras,and showed on list</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Set as Audience</source>
        <translation>Set as Audience</translation>
    </message>
    <message>
        <source>Set as Participant</source>
        <translation>Set as Participant</translation>
    </message>
    <message>
        <source>Set as attendee</source>
        <translation>Set as attendee</translation>
    </message>
    <message>
        <source>Set as host</source>
        <translation>Set as host</translation>
    </message>
    <message>
        <source>Set as teacher</source>
        <translation>Set as teacher</translation>
    </message>
    <message>
        <source>Viewers without permission to turn on microphones and cameras can raise their hands to apply</source>
        <translation>Viewers without permission to turn on microphones and cameras can raise their hands to apply</translation>
    </message>
</context>
<context>
    <name>RosterKickDialog</name>
    <message>
        <source>Remove from This Meeting</source>
        <translation>Remove from This Meeting</translation>
    </message>
    <message>
        <source>Remove for Good</source>
        <translation>Remove for Good</translation>
    </message>
    <message>
        <source>How do you want to remove this participant?</source>
        <translation>How do you want to remove this participant?</translation>
    </message>
</context>
<context>
    <name>RosterListView</name>
    <message>
        <source>%1 recieved a reward</source>
        <translation>%1 recieved a reward</translation>
    </message>
    <message>
        <source>Authorize</source>
        <translation>Authorize</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Everyone Off Stage</source>
        <translation>Everyone Off Stage</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Hand</source>
        <translation>Hand</translation>
    </message>
    <message>
        <source>Lower All Hands</source>
        <translation>Lower All Hands</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Mute Everyone</source>
        <translation>Mute Everyone</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>No results</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>Reset Cameras</source>
        <translation>Reset Cameras</translation>
    </message>
    <message>
        <source>Reward</source>
        <translation>Reward</translation>
    </message>
    <message>
        <source>Search participants</source>
        <translation>Search participants</translation>
    </message>
    <message>
        <source>Students</source>
        <translation>Students</translation>
    </message>
    <message>
        <source>Teacher:</source>
        <translation>Teacher:</translation>
    </message>
    <message>
        <source>Unmute all</source>
        <translation>Unmute all</translation>
    </message>
    <message>
        <source>recieved reward, good job</source>
        <translation>recieved reward, good job</translation>
    </message>
</context>
<context>
    <name>ScreenShotControl</name>
    <message>
        <source>ScreenShotControl</source>
        <translation>Screenshot</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>%1 participants</source>
        <translation>%1 participants</translation>
    </message>
    <message>
        <source>25 participants</source>
        <translation>25 participants</translation>
    </message>
    <message>
        <source>9 participants</source>
        <translation>9 participants</translation>
    </message>
    <message>
        <source>Advanced settings</source>
        <translation>Advanced settings</translation>
    </message>
    <message>
        <source>After trun on speech excitation, participant who are speaking will be shown first</source>
        <translation>After trun on speech excitation, participant who are speaking will be shown first</translation>
    </message>
    <message>
        <source>Auto connect microphone device when join</source>
        <translation>Auto connect microphone device when join</translation>
    </message>
    <message>
        <source>Auto connect speaker device when join</source>
        <translation>Auto connect speaker device when join</translation>
    </message>
    <message>
        <source>Auto mute member when join</source>
        <translation>Auto mute member when join</translation>
    </message>
    <message>
        <source>Background noise cancelation</source>
        <translation>Background noise cancelation</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>Click Test to make sure others can hear you</source>
        <translation>Click Test to make sure others can hear you</translation>
    </message>
    <message>
        <source>Click Test to make sure you can hear others</source>
        <translation>Click Test to make sure you can hear others</translation>
    </message>
    <message>
        <source>Common</source>
        <translation>Common</translation>
    </message>
    <message>
        <source>Create ShortCut</source>
        <translation>Create ShortCut</translation>
    </message>
    <message>
        <source>Default close video when join</source>
        <translation>Default close video when join</translation>
    </message>
    <message>
        <source>Default mute when join</source>
        <translation>Default mute when join</translation>
    </message>
    <message>
        <source>Disable</source>
        <translation>Disable</translation>
    </message>
    <message>
        <source>Enable DirectX capture when share</source>
        <translation>Enable DirectX capture when share</translation>
    </message>
    <message>
        <source>Enable FHD</source>
        <translation>Enable FHD</translation>
    </message>
    <message>
        <source>Enable HD</source>
        <translation>Enable HD</translation>
    </message>
    <message>
        <source>Enable audio analog gain</source>
        <translation>Enable audio analog gain</translation>
    </message>
    <message>
        <source>Enable beauty filter</source>
        <translation>Enable beauty filter</translation>
    </message>
    <message>
        <source>Enable capture layered windows</source>
        <translation>Enable capture layered windows</translation>
    </message>
    <message>
        <source>Enable capture mouse cursor when share</source>
        <translation>Enable capture mouse cursor when share</translation>
    </message>
    <message>
        <source>Enable mirror effect</source>
        <translation>Enable mirror effect</translation>
    </message>
    <message>
        <source>Enable to share application</source>
        <translation>Enable to share application</translation>
    </message>
    <message>
        <source>Enable video filter when viewing screen shared by others</source>
        <translation>Enable video filter when viewing screen shared by others</translation>
    </message>
    <message>
        <source>Enter full screen automatically when viewing screen shared by others</source>
        <translation>Enter full screen automatically when viewing screen shared by others</translation>
    </message>
    <message>
        <source>Fail to add skin image</source>
        <translation>Fail to add skin image</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>High (For extreme noisy)</source>
        <translation>High (For extreme noisy)</translation>
    </message>
    <message>
        <source>High DPI</source>
        <translation>High DPI</translation>
    </message>
    <message>
        <source>Images (*.png *.jpg *.jpeg)</source>
        <translation>Images (*.png *.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>Input Level</source>
        <translation>Input Level</translation>
    </message>
    <message>
        <source>Input Volume</source>
        <translation>Input Volume</translation>
    </message>
    <message>
        <source>Low (For slightly noisy)</source>
        <translation>Low (For slightly noisy)</translation>
    </message>
    <message>
        <source>Maximum participants displayed per screen in grid view</source>
        <translation>Maximum participants displayed per screen in grid view</translation>
    </message>
    <message>
        <source>Medium (For noisy)</source>
        <translation>Medium (For noisy)</translation>
    </message>
    <message>
        <source>Meeting Settings</source>
        <translation>Meeting Settings</translation>
    </message>
    <message>
        <source>Mic Test</source>
        <translation>Mic Test</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Microphone Setting</source>
        <translation>Microphone Setting</translation>
    </message>
    <message>
        <source>Music File (*.mp3 *.wav *.mp4)</source>
        <translation>Music File (*.mp3 *.wav *.mp4)</translation>
    </message>
    <message>
        <source>No camera</source>
        <translation>No camera</translation>
    </message>
    <message>
        <source>Not support VirtualBackground when Multi camera enabled</source>
        <translation>Not support VirtualBackground when Multi camera enabled</translation>
    </message>
    <message>
        <source>Notification</source>
        <translation>Notification</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Open Image</translation>
    </message>
    <message>
        <source>Output Level</source>
        <translation>Output Level</translation>
    </message>
    <message>
        <source>Output Volume</source>
        <translation>Output Volume</translation>
    </message>
    <message>
        <source>Play ring when user join meeting</source>
        <translation>Play ring when user join meeting</translation>
    </message>
    <message>
        <source>Play ring when user leave meeting</source>
        <translation>Play ring when user leave meeting</translation>
    </message>
    <message>
        <source>Playing chime,click to stop playing</source>
        <translation>Playing chime,click to stop playing</translation>
    </message>
    <message>
        <source>Please speak into the microphone</source>
        <translation>Please speak into the microphone</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Save local recording files to</source>
        <translation>Save local recording files to</translation>
    </message>
    <message>
        <source>Screen capture frame</source>
        <translation>Screen capture frame</translation>
    </message>
    <message>
        <source>Show green border when share</source>
        <translation>Show green border when share</translation>
    </message>
    <message>
        <source>Show meeting connected time</source>
        <translation>Show meeting connected time</translation>
    </message>
    <message>
        <source>Show video area</source>
        <translation>Show video area</translation>
    </message>
    <message>
        <source>Speaker</source>
        <translation>Speaker</translation>
    </message>
    <message>
        <source>Speaker Test</source>
        <translation>Speaker Test</translation>
    </message>
    <message>
        <source>The virtual background could not start on this computer and was turned off.</source>
        <translation>The virtual background could not start on this computer and was turned off.</translation>
    </message>
    <message>
        <source>The virtual background took too long to start and was turned off.</source>
        <translation>The virtual background took too long to start and was turned off.</translation>
    </message>
    <message>
        <source>The virtual background was turned off: the processor is too busy.</source>
        <translation>The virtual background was turned off: the processor is too busy.</translation>
    </message>
    <message>
        <source>Turn off Windows 7 Aero mode in screen sharing</source>
        <translation>Turn off Windows 7 Aero mode in screen sharing</translation>
    </message>
    <message>
        <source>Turn on speech excitation</source>
        <translation>Turn on speech excitation</translation>
    </message>
    <message>
        <source>Use dual monitors</source>
        <translation>Use dual monitors</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>Video Settings</translation>
    </message>
    <message>
        <source>View Layout</source>
        <translation>View Layout</translation>
    </message>
    <message>
        <source>Virtual Background</source>
        <translation>Virtual Background</translation>
    </message>
    <message>
        <source>default</source>
        <translation>default</translation>
    </message>
    <message>
        <source>default (%1)</source>
        <translation>default (%1)</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>Modify</translation>
    </message>
    <message>
        <source>If the camera does not support 1280 x 720, the video may not show for a long time</source>
        <translation>If the camera does not support 1280 x 720, the video may not show for a long time</translation>
    </message>
    <message>
        <source>Write the media engine log</source>
        <translation>Write the media engine log</translation>
    </message>
    <message>
        <source>Clear Logs</source>
        <translation>Clear Logs</translation>
    </message>
    <message>
        <source>Live background music</source>
        <translation>Live background music</translation>
    </message>
    <message>
        <source>Drop frames in the large video</source>
        <translation>Drop frames in the large video</translation>
    </message>
    <message>
        <source>Drop frames in the small videos</source>
        <translation>Drop frames in the small videos</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>Debug</translation>
    </message>
</context>
<context>
    <name>ShareContainer</name>
    <message>
        <source>ActiveVideoContainer</source>
        <translation>Active Speaker</translation>
    </message>
</context>
<context>
    <name>ShareLabelView</name>
    <message>
        <source>TextLabel</source>
        <translation>Text</translation>
    </message>
</context>
<context>
    <name>ShareSelectDialog</name>
    <message>
        <source>While sharing, you can switch only to another window. Stop the current share first.</source>
        <translation>While sharing, you can switch only to another window. Stop the current share first.</translation>
    </message>
    <message>
        <source>Select a window that you want to share</source>
        <translation>Select a window that you want to share</translation>
    </message>
    <message>
        <source>Share PC audio at the same time</source>
        <translation>Share PC audio at the same time</translation>
    </message>
    <message>
        <source>Start Share</source>
        <translation>Start Share</translation>
    </message>
</context>
<context>
    <name>ShareToolbarVC</name>
    <message>
        <source>BottomBar</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>ShareToolbarWidget</source>
        <translation>Share Toolbar</translation>
    </message>
</context>
<context>
    <name>ShareToolbarWidget</name>
    <message>
        <source>Annotation</source>
        <translation>Annotation</translation>
    </message>
    <message>
        <source>Apps</source>
        <translation>Apps</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>In order to share audio, use your device to join.</source>
        <translation>In order to share audio, use your device to join.</translation>
    </message>
    <message>
        <source>Meeting Share Controls</source>
        <translation>Meeting Share Controls</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>More</source>
        <translation>More</translation>
    </message>
    <message>
        <source>New Share</source>
        <translation>New Share</translation>
    </message>
    <message>
        <source>PC audio is sharing</source>
        <translation>PC audio is sharing</translation>
    </message>
    <message>
        <source>PC audio sharing stopped</source>
        <translation>PC audio sharing stopped</translation>
    </message>
    <message>
        <source>Participants</source>
        <translation>Participants</translation>
    </message>
    <message>
        <source>Pause Share</source>
        <translation>Pause Share</translation>
    </message>
    <message>
        <source>Resume Share</source>
        <translation>Resume Share</translation>
    </message>
    <message>
        <source>Return to share</source>
        <translation>Return to share</translation>
    </message>
    <message>
        <source>Select PC audio</source>
        <translation>Select PC audio</translation>
    </message>
    <message>
        <source>Share Audio</source>
        <translation>Share Audio</translation>
    </message>
    <message>
        <source>Speaker</source>
        <translation>Speaker</translation>
    </message>
    <message>
        <source>Stop Share</source>
        <translation>Stop Share</translation>
    </message>
    <message>
        <source>View whiteboard</source>
        <translation>View whiteboard</translation>
    </message>
    <message>
        <source>Your are sharing</source>
        <translation>Your are sharing</translation>
    </message>
    <message>
        <source>Your sharing is paused</source>
        <translation>Your sharing is paused</translation>
    </message>
    <message>
        <source>viewing screen cast</source>
        <translation>viewing screen cast</translation>
    </message>
    <message>
        <source>viewing whiteboard</source>
        <translation>viewing whiteboard</translation>
    </message>
</context>
<context>
    <name>SideBar</name>
    <message>
        <source>Click</source>
        <translation>Click</translation>
    </message>
    <message>
        <source>Cloud</source>
        <translation>Cloud</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Eraser</source>
        <translation>Eraser</translation>
    </message>
    <message>
        <source>Hide classroom when screenshot</source>
        <translation>Hide classroom when screenshot</translation>
    </message>
    <message>
        <source>Laser Pointer</source>
        <translation>Laser Pointer</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>Pen</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>Screenshot</translation>
    </message>
    <message>
        <source>Select &amp; Move</source>
        <translation>Select &amp; Move</translation>
    </message>
    <message>
        <source>Teaching Tools</source>
        <translation>Teaching Tools</translation>
    </message>
    <message>
        <source>Text Box</source>
        <translation>Text Box</translation>
    </message>
</context>
<context>
    <name>SideTaskbar</name>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
</context>
<context>
    <name>SkinManageDlg</name>
    <message>
        <source>Fail to add skin image</source>
        <translation>Fail to add skin image</translation>
    </message>
    <message>
        <source>Images (%1)</source>
        <translation>Images (%1)</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Open Image</translation>
    </message>
    <message>
        <source>Skin change</source>
        <translation>Skin change</translation>
    </message>
    <message>
        <source>SkinManageDlg</source>
        <translation>Backgrounds</translation>
    </message>
</context>
<context>
    <name>TitleBarView</name>
    <message>
        <source>(%1 hour %2 minute)</source>
        <translation>(%1 hour %2 minute)</translation>
    </message>
    <message>
        <source>(%1 minute)</source>
        <translation>(%1 minute)</translation>
    </message>
    <message>
        <source>Discuss Started:</source>
        <translation>Discuss Started:</translation>
    </message>
    <message>
        <source>Do you want to switch to 3D client?</source>
        <translation>Do you want to switch to 3D client?</translation>
    </message>
    <message>
        <source>Exit Full Screen</source>
        <translation>Exit Full Screen</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>IDS_SYNC_MODE_TO_OTHER</source>
        <translation>Switch everyone else to this mode as well?</translation>
    </message>
    <message>
        <source>Living</source>
        <translation>Living</translation>
    </message>
    <message>
        <source>Meeting Mode</source>
        <translation>Meeting Mode</translation>
    </message>
    <message>
        <source>Meeting Start in:</source>
        <translation>Meeting Start in:</translation>
    </message>
    <message>
        <source>Meeting Started:</source>
        <translation>Meeting Started:</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Start in:</source>
        <translation>Start in:</translation>
    </message>
    <message>
        <source>Started:</source>
        <translation>Started:</translation>
    </message>
    <message>
        <source>Switch To 3D</source>
        <translation>Switch To 3D</translation>
    </message>
    <message>
        <source>Teach Mode</source>
        <translation>Teach Mode</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>ZUVMeeting</source>
        <translation>ZUVMeeting</translation>
    </message>
</context>
<context>
    <name>ToolFrame</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
</context>
<context>
    <name>VideoContainer</name>
    <message>
        <source>%1 pause sharing</source>
        <translation>%1 pause sharing</translation>
    </message>
    <message>
        <source>(busy)</source>
        <translation>(busy)</translation>
    </message>
    <message>
        <source>(calling...)</source>
        <translation>(calling...)</translation>
    </message>
    <message>
        <source>(no answer)</source>
        <translation>(no answer)</translation>
    </message>
    <message>
        <source>(rejected)</source>
        <translation>(rejected)</translation>
    </message>
    <message>
        <source>using phone call</source>
        <translation>using phone call</translation>
    </message>
</context>
<context>
    <name>VideoDockArea</name>
    <message>
        <source>DockVideo</source>
        <translation>Video Strip</translation>
    </message>
</context>
<context>
    <name>VideoLabelView</name>
    <message>
        <source>(me)</source>
        <translation>(me)</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>Text</translation>
    </message>
</context>
<context>
    <name>VideoTools</name>
    <message>
        <source>Authorize</source>
        <translation>Authorize</translation>
    </message>
    <message>
        <source>Deauthorize</source>
        <translation>Deauthorize</translation>
    </message>
    <message>
        <source>Downstage</source>
        <translation>Downstage</translation>
    </message>
    <message>
        <source>Downstage all</source>
        <translation>Downstage all</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>Mute all</source>
        <translation>Mute all</translation>
    </message>
    <message>
        <source>Reset view</source>
        <translation>Reset view</translation>
    </message>
    <message>
        <source>Rewards</source>
        <translation>Rewards</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Unmute</translation>
    </message>
    <message>
        <source>Unmute all</source>
        <translation>Unmute all</translation>
    </message>
</context>
<context>
    <name>WarningBoardClass</name>
    <message>
        <source>Your network connection is down, reconnecting...</source>
        <translation>Your network connection is down, reconnecting...</translation>
    </message>
</context>
<context>
    <name>ZUVFileDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>File name:</source>
        <translation>File name:</translation>
    </message>
    <message>
        <source>File type:</source>
        <translation>File type:</translation>
    </message>
    <message>
        <source>Look in:</source>
        <translation>Look in:</translation>
    </message>
    <message>
        <source>Select File</source>
        <translation>Select File</translation>
    </message>
</context>
<context>
    <name>ZUVProgressBar</name>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
</context>
<context>
    <name>RecordService</name>
    <message>
        <source>RecordSpaceNotEnough</source>
        <translation>Less than 100 MB of disk space is left. Free some space before recording.</translation>
    </message>
    <message>
        <source>StopRecordBecauseNoSpaceLeft</source>
        <translation>The recording stopped: less than 50 MB of disk space is left. What was recorded until now is kept.</translation>
    </message>
    <message>
        <source>ContactCreatorClass</source>
        <translation>Only the class's creator %1 can get the cloud recording. End the cloud recording?</translation>
    </message>
    <message>
        <source>ContactCreatorMeeting</source>
        <translation>Only the meeting's creator %1 can get the cloud recording. End the cloud recording?</translation>
    </message>
    <message>
        <source>EndRecording</source>
        <translation>End recording</translation>
    </message>
    <message>
        <source>HostHasStartCloudRecoding</source>
        <translation>The host is already recording the meeting in the cloud.</translation>
    </message>
    <message>
        <source>RecordSaveHintClass</source>
        <translation>The cloud recording will be saved after the class. End the cloud recording?</translation>
    </message>
    <message>
        <source>RecordSaveHintMeeting</source>
        <translation>The cloud recording will be saved after the meeting. End the cloud recording?</translation>
    </message>
    <message>
        <source>Request host to start cloud recording</source>
        <translation>Ask the host to start the cloud recording?</translation>
    </message>
    <message>
        <source>Request teacher to start cloud recording</source>
        <translation>Ask the teacher to start the cloud recording?</translation>
    </message>
    <message>
        <source>Send request</source>
        <translation>Send request</translation>
    </message>
    <message>
        <source>TeacherHasStartCloudRecoding</source>
        <translation>The teacher is already recording the class in the cloud.</translation>
    </message>
    <message>
        <source>WaitHostJoinToDoIt</source>
        <translation>Please wait until the host has joined.</translation>
    </message>
    <message>
        <source>WaitTeacherJoinToDoIt</source>
        <translation>Please wait until the teacher has joined.</translation>
    </message>
</context>
<context>
    <name>ZUVWebWidget</name>
    <message>
        <source>Reload</source>
        <translation>Reload</translation>
    </message>
</context>
<context>
    <name>HintHelper</name>
    <message>
        <source>You can draw on the whiteboard now</source>
        <translation>You can draw on the whiteboard now</translation>
    </message>
</context>
</TS>
