<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutDialog</name>
    <message>
        <source>version:</source>
        <translation>版本：</translation>
    </message>
</context>
<context>
    <name>AboutDialogClass</name>
    <message>
        <source>About Qt</source>
        <translation>关于 Qt</translation>
    </message>
    <message>
        <source>AboutDialog</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于软件</translation>
    </message>
    <message>
        <source>View</source>
        <translation>查看</translation>
    </message>
    <message>
        <source>Third-party licences</source>
        <translation>第三方模块版权信息</translation>
    </message>
</context>
<context>
    <name>AppData</name>
    <message>
        <source>MeetingFullBeforeInvite</source>
        <translation>会议人数已满（%1 人），无法再邀请。</translation>
    </message>
</context>
<context>
    <name>ApplyJoinItem</name>
    <message>
        <source>Agree link</source>
        <translation>同意连麦</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>连接中</translation>
    </message>
    <message>
        <source>Kickout</source>
        <translation>移出</translation>
    </message>
    <message>
        <source>Reject link</source>
        <translation>拒绝连麦</translation>
    </message>
    <message>
        <source>limit in class</source>
        <translation>课堂人数已达上限</translation>
    </message>
    <message>
        <source>limit in meeting</source>
        <translation>会议人数已达上限</translation>
    </message>
    <message>
        <source>Speaking...</source>
        <translation>连麦中...</translation>
    </message>
</context>
<context>
    <name>BottomBar</name>
    <message>
        <source>%1 has been disinvited</source>
        <translation>已取消邀请 %1</translation>
    </message>
    <message>
        <source>An invitation has been sent to %1</source>
        <translation>已向 %1 发送邀请</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>音频</translation>
    </message>
    <message>
        <source>Breakout</source>
        <translation>分组讨论</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>摄像头</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>聊天</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>结束录制</translation>
    </message>
    <message>
        <source>Disinvitation</source>
        <translation>取消邀请</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Invitation</source>
        <translation>邀请</translation>
    </message>
    <message>
        <source>Invite Host</source>
        <translation>邀请主持人</translation>
    </message>
    <message>
        <source>Leave Breakout</source>
        <translation>离开分组</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>直播</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Participants</source>
        <translation>参会者</translation>
    </message>
    <message>
        <source>Participants(%1)</source>
        <translation>参会者(%1)</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>录制</translation>
    </message>
    <message>
        <source>Roster(%1)</source>
        <translation>花名册(%1)</translation>
    </message>
    <message>
        <source>Select PC audio</source>
        <translation>选择电脑音频</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>共享</translation>
    </message>
    <message>
        <source>Stop live</source>
        <translation>停止直播</translation>
    </message>
    <message>
        <source>The recording permission has been revoked</source>
        <translation>录制权限已被收回</translation>
    </message>
    <message>
        <source>You can accept the invitation here</source>
        <translation>您可以在这里接受邀请</translation>
    </message>
    <message>
        <source>You can invite %1 to join when you need help</source>
        <translation>需要帮助时可以邀请 %1 加入</translation>
    </message>
    <message>
        <source>You can join breakout room here</source>
        <translation>您可以在这里加入分组讨论</translation>
    </message>
</context>
<context>
    <name>BottomToolBarWidget</name>
    <message>
        <source>Select PC audio</source>
        <translation>选择电脑音频</translation>
    </message>
</context>
<context>
    <name>BreakoutInvitedTip</name>
    <message>
        <source>BreakoutInvitedTip</source>
        <translation>分组邀请</translation>
    </message>
</context>
<context>
    <name>BreakoutMessageBoxDlg</name>
    <message>
        <source>%1 groups is inviting you to join</source>
        <translation>%1 个分组正在邀请您加入</translation>
    </message>
    <message>
        <source>%1 is inviting you to join</source>
        <translation>%1 正在邀请您加入</translation>
    </message>
    <message>
        <source>After %1 seconds you will automatically back to the main session</source>
        <translation>%1 秒后您将自动返回主会场</translation>
    </message>
    <message>
        <source>Are you sure to finish the breakout room?</source>
        <translation>确定要结束分组讨论吗？</translation>
    </message>
    <message>
        <source>BreakoutMessageBoxDlg</source>
        <translation>分组讨论</translation>
    </message>
    <message>
        <source>Do you want to end all discussions immediately?</source>
        <translation>是否立即结束所有分组讨论？</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>结束</translation>
    </message>
    <message>
        <source>Finish now</source>
        <translation>立即结束</translation>
    </message>
    <message>
        <source>Go on</source>
        <translation>继续讨论</translation>
    </message>
    <message>
        <source>Go to main</source>
        <translation>返回主会场</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>加入</translation>
    </message>
    <message>
        <source>Join discussion</source>
        <translation>加入讨论</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>稍后</translation>
    </message>
    <message>
        <source>The %1 invites you to join %2</source>
        <translation>%1 邀请您加入 %2</translation>
    </message>
    <message>
        <source>The group discussion is over</source>
        <translation>分组讨论已结束</translation>
    </message>
    <message>
        <source>Time out</source>
        <translation>讨论时间已到</translation>
    </message>
    <message>
        <source>View details</source>
        <translation>查看详情</translation>
    </message>
    <message>
        <source>When the room is over, all members will back to the main session</source>
        <translation>结束后，所有成员将返回主会场</translation>
    </message>
</context>
<context>
    <name>BreakoutRoom</name>
    <message>
        <source>BreakoutRoom</source>
        <translation>分组讨论室</translation>
    </message>
</context>
<context>
    <name>BrowserDialogClass</name>
    <message>
        <source>BrowserDialog</source>
        <translation>浏览器</translation>
    </message>
    <message>
        <source>Share Window</source>
        <translation>共享窗口</translation>
    </message>
</context>
<context>
    <name>BrushClearPromptDlg</name>
    <message>
        <source>Blackboard content cannot be recovered upon clearing. Are you sure you wanted to clear all content?</source>
        <translation>清除后板书内容将无法恢复，确定要清除全部内容吗？</translation>
    </message>
    <message>
        <source>Don&apos;t show again</source>
        <translation>不再提示</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
</context>
<context>
    <name>BrushDeletePanel</name>
    <message>
        <source>Big</source>
        <translation>大</translation>
    </message>
    <message>
        <source>Clear all</source>
        <translation>全部清除</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>小</translation>
    </message>
</context>
<context>
    <name>ChatMsgItemClass</name>
    <message>
        <source>ChatMsgItem</source>
        <translation>聊天消息</translation>
    </message>
</context>
<context>
    <name>CommonToastWidget</name>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
</context>
<context>
    <name>ConferenceManager</name>
    <message>
        <source>%1&apos;s Live</source>
        <translation>%1 的直播</translation>
    </message>
    <message>
        <source>IDS_CAN_REQUEST_TO_SPEAK</source>
        <translation>您可以举手申请发言</translation>
    </message>
    <message>
        <source>IDS_CAN_REQUEST_TO_SPEAK_WHEN_DOWNSTAGE</source>
        <translation>您已下台，可举手申请发言</translation>
    </message>
    <message>
        <source>In order to hear other member, use your device to join.</source>
        <translation>要听到其他成员的声音，请使用您的设备加入音频。</translation>
    </message>
    <message>
        <source>Request to speak</source>
        <translation>申请发言</translation>
    </message>
    <message>
        <source>The %1 has set silence for all</source>
        <translation>%1 已设置全体静音</translation>
    </message>
    <message>
        <source>You can&apos;t do this when in downstage.</source>
        <translation>下台状态下无法进行此操作。</translation>
    </message>
    <message>
        <source>You have raised hand</source>
        <translation>您已举手</translation>
    </message>
    <message>
        <source>You have requested to mute everyone</source>
        <translation>您已请求全体静音</translation>
    </message>
    <message>
        <source>You have unmute all speakers</source>
        <translation>您已解除全体静音</translation>
    </message>
</context>
<context>
    <name>CustomMessageDialog</name>
    <message>
        <source>All participants will be muted</source>
        <translation>所有参会者将被静音</translation>
    </message>
    <message>
        <source>Allow participants to unmute themselves</source>
        <translation>允许参会者自行解除静音</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Message Dialog</source>
        <translation>消息</translation>
    </message>
</context>
<context>
    <name>DeviceDetect</name>
    <message>
        <source>Camera</source>
        <translation>摄像头</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>进入</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>Microphone Test</source>
        <translation>麦克风测试</translation>
    </message>
    <message>
        <source>Speaker</source>
        <translation>扬声器</translation>
    </message>
    <message>
        <source>Speaker Test</source>
        <translation>扬声器测试</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>device_detect</source>
        <translation>设备检测</translation>
    </message>
</context>
<context>
    <name>DisplayModeWidget</name>
    <message>
        <source>Gallery</source>
        <translation>宫格视图</translation>
    </message>
    <message>
        <source>Speaker</source>
        <translation>扬声器</translation>
    </message>
</context>
<context>
    <name>ExitOptionDlg</name>
    <message>
        <source>ExitOptionDlg</source>
        <translation>离开</translation>
    </message>
    <message>
        <source>To end the meeting, return to the main session first</source>
        <translation>若要结束会议请先返回主会场</translation>
    </message>
    <message>
        <source>Back to Main Session</source>
        <translation>返回主会场</translation>
    </message>
    <message>
        <source>Leave Meeting</source>
        <translation>退出会议</translation>
    </message>
</context>
<context>
    <name>ExitScreenToastWidget</name>
    <message>
        <source>ESC</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Press</source>
        <translation>按下</translation>
    </message>
</context>
<context>
    <name>FloatModeView</name>
    <message>
        <source>Form</source>
        <translation>会议视频</translation>
    </message>
    <message>
        <source>Hide video thumbnails</source>
        <translation>隐藏视频缩略图</translation>
    </message>
    <message>
        <source>Participants(1)</source>
        <translation>参会者(1)</translation>
    </message>
    <message>
        <source>Show active speaker only</source>
        <translation>仅显示当前发言人</translation>
    </message>
    <message>
        <source>Show attendee list</source>
        <translation>显示参会者列表</translation>
    </message>
</context>
<context>
    <name>FontSettingsPanel</name>
    <message>
        <source>FontSettingsPanel</source>
        <translation>字体</translation>
    </message>
</context>
<context>
    <name>HandBarTooltip</name>
    <message>
        <source>HandBarTooltip</source>
        <translation>举手提示</translation>
    </message>
    <message>
        <source>You can ask for permission to enable the microphone by raising your hand</source>
        <translation>您可以举手申请打开麦克风</translation>
    </message>
    <message>
        <source>got it</source>
        <translation>知道了</translation>
    </message>
</context>
<context>
    <name>ImageView</name>
    <message>
        <source>The picture could not be loaded.</source>
        <translation>无法加载图片。</translation>
    </message>
</context>
<context>
    <name>InfoPlist</name>
    <message>
        <source>MakeShareWindowTopmost</source>
        <translation>共享窗口置顶</translation>
    </message>
</context>
<context>
    <name>LeftPanelView</name>
    <message>
        <source>%1 join the class</source>
        <translation>%1 加入了课堂</translation>
    </message>
    <message>
        <source>%1 join the meeting</source>
        <translation>%1 加入了会议</translation>
    </message>
    <message>
        <source>%1 leave the class</source>
        <translation>%1 离开了课堂</translation>
    </message>
    <message>
        <source>%1 leave the meeting</source>
        <translation>%1 离开了会议</translation>
    </message>
    <message>
        <source>Host has been changed to %1</source>
        <translation>主持人已变更为 %1</translation>
    </message>
    <message>
        <source>Host has removed all muting</source>
        <translation>主持人已解除全体静音</translation>
    </message>
    <message>
        <source>Host has set all mutes</source>
        <translation>主持人已开启全体静音</translation>
    </message>
    <message>
        <source>IDS_SOMEONE_APPLY_LINK</source>
        <translation>有人申请连麦</translation>
    </message>
    <message>
        <source>Keep off</source>
        <translation>保持关闭</translation>
    </message>
    <message>
        <source>Keep silent</source>
        <translation>保持静音</translation>
    </message>
    <message>
        <source>Other members will hear your voice</source>
        <translation>其他成员将听到您的声音</translation>
    </message>
    <message>
        <source>Teacher has been changed to %1</source>
        <translation>老师已变更为 %1</translation>
    </message>
    <message>
        <source>Teacher has removed all muting</source>
        <translation>老师已解除全体静音</translation>
    </message>
    <message>
        <source>Teacher has set all mutes</source>
        <translation>老师已开启全体静音</translation>
    </message>
    <message>
        <source>The %1 want to open your microphone</source>
        <translation>%1 请求打开您的麦克风</translation>
    </message>
    <message>
        <source>The %1 want to open your video</source>
        <translation>%1 请求打开您的摄像头</translation>
    </message>
    <message>
        <source>Turn on microphone</source>
        <translation>打开麦克风</translation>
    </message>
    <message>
        <source>Turn on video</source>
        <translation>打开视频</translation>
    </message>
    <message>
        <source>You are a audience</source>
        <translation>您是观众</translation>
    </message>
    <message>
        <source>You are a class audience</source>
        <translation>您是本课堂的观众</translation>
    </message>
    <message>
        <source>You are a class participant</source>
        <translation>您是本课堂的学员</translation>
    </message>
    <message>
        <source>You are a participant</source>
        <translation>您是参会者</translation>
    </message>
    <message>
        <source>You have been host</source>
        <translation>您已成为主持人</translation>
    </message>
    <message>
        <source>You have been set as a audience</source>
        <translation>您已被设为观众</translation>
    </message>
    <message>
        <source>You have been set as a class audience</source>
        <translation>您已被设为课堂观众</translation>
    </message>
    <message>
        <source>You have been set as a class participant</source>
        <translation>您已被设为课堂学员</translation>
    </message>
    <message>
        <source>You have been set as a participant</source>
        <translation>您已被设为参会者</translation>
    </message>
    <message>
        <source>You have been teacher</source>
        <translation>您已成为老师</translation>
    </message>
    <message>
        <source>You have reclaimed host</source>
        <translation>您已收回主持人</translation>
    </message>
    <message>
        <source>You have reclaimed teacher</source>
        <translation>您已收回老师</translation>
    </message>
    <message>
        <source>Your camera has been closed by %1</source>
        <translation>%1 关闭了您的摄像头</translation>
    </message>
    <message>
        <source>Your camera has been opened by %1</source>
        <translation>%1 打开了您的摄像头</translation>
    </message>
    <message>
        <source>Your microphone has been closed by %1</source>
        <translation>%1 关闭了您的麦克风</translation>
    </message>
    <message>
        <source>Your microphone has been opened by %1</source>
        <translation>%1 打开了您的麦克风</translation>
    </message>
    <message>
        <source>got it</source>
        <translation>知道了</translation>
    </message>
</context>
<context>
    <name>LiveSettingDialog</name>
    <message>
        <source>Live settings</source>
        <translation>直播设置</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>忽略</translation>
    </message>
    <message>
        <source>host</source>
        <translation>主持人</translation>
    </message>
    <message>
        <source>teacher</source>
        <translation>老师</translation>
    </message>
</context>
<context>
    <name>Meeting</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Create player failed</source>
        <translation>无法创建电脑声音输出</translation>
    </message>
    <message>
        <source>DesktopAudio</source>
        <translation>共享声音</translation>
    </message>
    <message>
        <source>DesktopAudioShareHint</source>
        <translation>会议中的所有人将听到您电脑的声音。</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Paused sharing</source>
        <translation>已暂停共享</translation>
    </message>
    <message>
        <source>Please resume share first</source>
        <translation>请先恢复共享</translation>
    </message>
    <message>
        <source>Press Esc or double-click to exit full screen</source>
        <translation>按 Esc 或双击退出全屏</translation>
    </message>
    <message>
        <source>Press Esc or double-click a video to exit full screen</source>
        <translation>按 Esc 或双击视频退出全屏</translation>
    </message>
    <message>
        <source>QuitWhenSystemSleep</source>
        <translation>电脑进入睡眠，您已离开会议。</translation>
    </message>
    <message>
        <source>Request to install blackhole plugin</source>
        <translation>需要安装音频采集插件</translation>
    </message>
    <message>
        <source>RequestCameraDetail</source>
        <translation>请在系统设置中允许 %@ 使用摄像头，然后重试。</translation>
    </message>
    <message>
        <source>RequestCameraTitle</source>
        <translation>摄像头权限</translation>
    </message>
    <message>
        <source>RequestMicrophoneDetail</source>
        <translation>请在系统设置中允许 %@ 使用麦克风，然后重试。</translation>
    </message>
    <message>
        <source>RequestMicrophoneTitle</source>
        <translation>麦克风权限</translation>
    </message>
    <message>
        <source>RequestScreenRecordingDetail</source>
        <translation>请在系统设置中允许 %@ 录制屏幕，然后重试。</translation>
    </message>
    <message>
        <source>RequestScreenRecordingTitle</source>
        <translation>屏幕录制权限</translation>
    </message>
    <message>
        <source>Share Hint</source>
        <translation>您正在共享屏幕</translation>
    </message>
    <message>
        <source>Share Pause Hint</source>
        <translation>您的共享已暂停</translation>
    </message>
    <message>
        <source>Share stopped, please bring ur window front most</source>
        <translation>共享已停止，请将共享的窗口置于最前</translation>
    </message>
    <message>
        <source>Can not find needed playout device</source>
        <translation>无法使用会议输出设备，电脑声音未共享。</translation>
    </message>
    <message>
        <source>Set current default playout device</source>
        <translation>电脑声音已切换到会议输出设备播放。</translation>
    </message>
</context>
<context>
    <name>MeetingApplyJoinListView</name>
    <message>
        <source>ApplyJoinList</source>
        <translation>连麦申请列表</translation>
    </message>
    <message>
        <source>CloseLink</source>
        <translation>关闭连麦</translation>
    </message>
    <message>
        <source>NoBodyLinkedHint</source>
        <translation>暂无连麦申请</translation>
    </message>
    <message>
        <source>NotAllowdLinkHint</source>
        <translation>连麦未开启</translation>
    </message>
    <message>
        <source>OpenLink</source>
        <translation>开启连麦</translation>
    </message>
</context>
<context>
    <name>MeetingChatView</name>
    <message>
        <source>CloudDrive</source>
        <translation>云盘</translation>
    </message>
    <message>
        <source>ResCenter</source>
        <translation>资源中心</translation>
    </message>
    <message>
        <source>Always on top</source>
        <translation>窗口置顶</translation>
    </message>
    <message>
        <source>Cancel window on top</source>
        <translation>取消置顶</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>聊天</translation>
    </message>
    <message>
        <source>Failed to open image file.</source>
        <translation>打开图片文件失败。</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>问题</translation>
    </message>
    <message>
        <source>The chat window has been moved out of the classroom, it will not be recorded during lesson recording.</source>
        <translation>聊天窗口已移出教室，课程录制时不会被录制。</translation>
    </message>
    <message>
        <source>The chat window has been returned to the classroom.</source>
        <translation>聊天窗口已移回教室。</translation>
    </message>
    <message>
        <source>mute all chat</source>
        <translation>全体禁言</translation>
    </message>
    <message>
        <source>unmute all chat</source>
        <translation>解除全体禁言</translation>
    </message>
</context>
<context>
    <name>MeetingCloseDialog</name>
    <message>
        <source>Are you sure to leave this meeting?</source>
        <translation>确定要离开本次会议吗？</translation>
    </message>
    <message>
        <source>BtnStayInClass</source>
        <translation>留在课堂</translation>
    </message>
    <message>
        <source>BtnStayInMeet</source>
        <translation>留在会议</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>CloseWhenNoRecording</source>
        <translation>确定要离开本次会议吗？</translation>
    </message>
    <message>
        <source>CloseWhenRecording</source>
        <translation>您的录制仍在进行，离开将结束录制（文件会保留）。确定离开吗？</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>ZUVMeeting</translation>
    </message>
    <message>
        <source>EndRecording</source>
        <translation>结束录制</translation>
    </message>
    <message>
        <source>EndRecordingTitle</source>
        <translation>结束录制</translation>
    </message>
    <message>
        <source>ExitClass</source>
        <translation>离开课堂</translation>
    </message>
    <message>
        <source>ExitClassTitle</source>
        <translation>离开课堂</translation>
    </message>
    <message>
        <source>ExitClassWhenNoRecording</source>
        <translation>确定要离开本次课堂吗？</translation>
    </message>
    <message>
        <source>Leave Meeting</source>
        <translation>离开会议</translation>
    </message>
    <message>
        <source>LeaveMeeting</source>
        <translation>离开会议</translation>
    </message>
    <message>
        <source>LeaveMeetingTitle</source>
        <translation>离开会议</translation>
    </message>
    <message>
        <source>No prompt</source>
        <translation>不再提示</translation>
    </message>
    <message>
        <source>OtherIsCloudRecordingClass</source>
        <translation>%1 正在对本课堂进行云录制，仍要离开吗？</translation>
    </message>
    <message>
        <source>OtherIsCloudRecordingMeeting</source>
        <translation>%1 正在对本会议进行云录制，仍要离开吗？</translation>
    </message>
    <message>
        <source>OtherIsLocalRecording</source>
        <translation>其他参会者正在本地录制，仍要离开吗？</translation>
    </message>
</context>
<context>
    <name>MeetingDetailsView</name>
    <message>
        <source>(code:%1)</source>
        <translation>（入会码：%1）</translation>
    </message>
    <message>
        <source>Class ID</source>
        <translation>课堂号</translation>
    </message>
    <message>
        <source>Class Password</source>
        <translation>课堂密码</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Copy Class Info</source>
        <translation>复制课堂信息</translation>
    </message>
    <message>
        <source>Copy Link</source>
        <translation>复制链接</translation>
    </message>
    <message>
        <source>Copy Live Link</source>
        <translation>复制直播链接</translation>
    </message>
    <message>
        <source>Creator</source>
        <translation>创建者</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>直播</translation>
    </message>
    <message>
        <source>Live Password</source>
        <translation>直播密码</translation>
    </message>
    <message>
        <source>Meeting ID</source>
        <translation>会议号</translation>
    </message>
    <message>
        <source>Meeting Password</source>
        <translation>会议密码</translation>
    </message>
    <message>
        <source>Mobile</source>
        <translation>手机</translation>
    </message>
    <message>
        <source>Network bad</source>
        <translation>网络差</translation>
    </message>
    <message>
        <source>Network disconnect</source>
        <translation>网络已断开</translation>
    </message>
    <message>
        <source>Network poor</source>
        <translation>网络较差</translation>
    </message>
    <message>
        <source>Network well</source>
        <translation>网络良好</translation>
    </message>
</context>
<context>
    <name>MeetingDialog</name>
    <message>
        <source>mute all chat</source>
        <translation>全体禁言</translation>
    </message>
    <message>
        <source>unmute all chat</source>
        <translation>解除全体禁言</translation>
    </message>
</context>
<context>
    <name>MeetingInvitationDialog</name>
    <message>
        <source>Click the button to copy the information to the clipboard</source>
        <translation>点击按钮将信息复制到剪贴板</translation>
    </message>
    <message>
        <source>Copy the invitation</source>
        <translation>复制邀请信息</translation>
    </message>
    <message>
        <source>Meeting Invitation</source>
        <translation>会议邀请</translation>
    </message>
</context>
<context>
    <name>MeetingLeaveDialog</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>End Meeting</source>
        <translation>结束会议</translation>
    </message>
    <message>
        <source>End class</source>
        <translation>结束课堂</translation>
    </message>
    <message>
        <source>Exit class</source>
        <translation>离开课堂</translation>
    </message>
    <message>
        <source>Exit meeting</source>
        <translation>离开会议</translation>
    </message>
    <message>
        <source>Leave Meeting</source>
        <translation>离开会议</translation>
    </message>
    <message>
        <source>Leave class</source>
        <translation>离开课堂</translation>
    </message>
    <message>
        <source>Please input user name</source>
        <translation>请输入用户名</translation>
    </message>
    <message>
        <source>To keep this class running, please assign a Host before you click Leave class.</source>
        <translation>为保证课堂继续进行，请在点击“离开课堂”前指定主持人。</translation>
    </message>
    <message>
        <source>To keep this meeting running, please assign a Host before you click Leave Meeting.</source>
        <translation>为保证会议继续进行，请在点击“离开会议”前指定主持人。</translation>
    </message>
</context>
<context>
    <name>MeetingMainWindow</name>
    <message>
        <source>Agree</source>
        <translation>同意</translation>
    </message>
    <message>
        <source>Audio echo detected</source>
        <translation>检测到回声</translation>
    </message>
    <message>
        <source>Audio level too low</source>
        <translation>音量过低</translation>
    </message>
    <message>
        <source>Class is locked</source>
        <translation>课堂已锁定</translation>
    </message>
    <message>
        <source>Class is unlocked</source>
        <translation>课堂已解锁</translation>
    </message>
    <message>
        <source>Create breakout rooms success</source>
        <translation>分组创建成功</translation>
    </message>
    <message>
        <source>Current CPU too high</source>
        <translation>当前 CPU 占用过高</translation>
    </message>
    <message>
        <source>Disconnect PC Audio</source>
        <translation>断开电脑音频</translation>
    </message>
    <message>
        <source>Failed to expel user</source>
        <translation>移出成员失败</translation>
    </message>
    <message>
        <source>Failed to get free layouts data</source>
        <translation>获取自由布局数据失败</translation>
    </message>
    <message>
        <source>Failed to mute all chats</source>
        <translation>全体禁言失败</translation>
    </message>
    <message>
        <source>Failed to stage user, off stage someone first</source>
        <translation>上台失败，请先让其他人下台</translation>
    </message>
    <message>
        <source>Failed to start Live streaming.</source>
        <translation>开启直播失败。</translation>
    </message>
    <message>
        <source>Failed to start camera</source>
        <translation>摄像头启动失败</translation>
    </message>
    <message>
        <source>Your microphone could not be sent again. Others no longer hear you; the meeting goes on.</source>
        <translation>您的麦克风无法重新发送，其他人听不到您的声音；会议仍在继续。</translation>
    </message>
    <message>
        <source>Your camera could not be sent again. Others see your avatar; your sound still goes out.</source>
        <translation>您的摄像头无法重新发送，其他人将看到您的头像；您的声音仍在发送。</translation>
    </message>
    <message>
        <source>Your screen could not be shared again. The share has ended; the meeting goes on.</source>
        <translation>您的屏幕无法重新共享，共享已结束；会议仍在继续。</translation>
    </message>
    <message>
        <source>Your camera and microphone could not be sent again. Others see your avatar; the meeting goes on.</source>
        <translation>您的摄像头和麦克风无法重新发送，其他人将看到您的头像；会议仍在继续。</translation>
    </message>
    <message>
        <source>The video of %1 could not be received again. You see the avatar; the meeting goes on.</source>
        <translation>无法重新接收%1的视频，将显示其头像；会议仍在继续。</translation>
    </message>
    <message>
        <source>The sound of %1 could not be received again. The meeting goes on.</source>
        <translation>无法重新接收%1的声音；会议仍在继续。</translation>
    </message>
    <message>
        <source>The screen %1 shares could not be received again. The meeting goes on.</source>
        <translation>无法重新接收%1共享的屏幕；会议仍在继续。</translation>
    </message>
    <message>
        <source>a participant</source>
        <translation>一位参会者</translation>
    </message>
    <message>
        <source>Video and sound of the others could not be received again. The meeting goes on.</source>
        <translation>无法重新接收其他人的视频和声音；会议仍在继续。</translation>
    </message>
    <message>
        <source>Failed to start cloud record as network error, please retry later</source>
        <translation>网络错误，云录制启动失败，请稍后重试</translation>
    </message>
    <message>
        <source>Failed to start local record as network error, please retry later</source>
        <translation>网络错误，本地录制启动失败，请稍后重试</translation>
    </message>
    <message>
        <source>Failed to stop Live streaming.</source>
        <translation>停止直播失败。</translation>
    </message>
    <message>
        <source>Failed to stop cloud record, please retry later</source>
        <translation>停止云录制失败，请稍后重试</translation>
    </message>
    <message>
        <source>Failed to stop local record, please retry later</source>
        <translation>停止本地录制失败，请稍后重试</translation>
    </message>
    <message>
        <source>Failed to unmute all chats</source>
        <translation>解除全体禁言失败</translation>
    </message>
    <message>
        <source>FailedStartVirtualBG</source>
        <translation>虚拟背景启动失败。</translation>
    </message>
    <message>
        <source>Host refuse to start cloud recording</source>
        <translation>主持人拒绝开启云录制</translation>
    </message>
    <message>
        <source>IDS_CLASS_CHECK_AUTO_CLOUD_RECORD</source>
        <translation>本课堂将自动开启云录制</translation>
    </message>
    <message>
        <source>IDS_MEETING_CHECK_AUTO_CLOUD_RECORD</source>
        <translation>本会议将自动开启云录制</translation>
    </message>
    <message>
        <source>IDS_MODE_BE_LOCKED_BY_HOST</source>
        <translation>主持人已锁定视图模式</translation>
    </message>
    <message>
        <source>Joining %1</source>
        <translation>正在加入 %1</translation>
    </message>
    <message>
        <source>Leave meeting</source>
        <translation>离开会议</translation>
    </message>
    <message>
        <source>Live ban off</source>
        <translation>直播已解除禁言</translation>
    </message>
    <message>
        <source>Live ban on</source>
        <translation>直播已禁言</translation>
    </message>
    <message>
        <source>Live streaming error</source>
        <translation>直播出错</translation>
    </message>
    <message>
        <source>Meeting is locked</source>
        <translation>会议已锁定</translation>
    </message>
    <message>
        <source>Meeting is unlocked</source>
        <translation>会议已解锁</translation>
    </message>
    <message>
        <source>Mic error, please change the mic or upgrade the audio driver</source>
        <translation>麦克风异常，请更换麦克风或升级音频驱动</translation>
    </message>
    <message>
        <source>Need rejoin meeting</source>
        <translation>需要重新加入会议</translation>
    </message>
    <message>
        <source>Network reconnect successfully</source>
        <translation>网络重连成功</translation>
    </message>
    <message>
        <source>No enough storage space for cloud recording</source>
        <translation>云录制存储空间不足</translation>
    </message>
    <message>
        <source>No more receiving requests</source>
        <translation>不再接收请求</translation>
    </message>
    <message>
        <source>No permission to access camera</source>
        <translation>没有摄像头访问权限</translation>
    </message>
    <message>
        <source>No permission to access microphone</source>
        <translation>没有麦克风访问权限</translation>
    </message>
    <message>
        <source>No permission to publish</source>
        <translation>没有发布权限</translation>
    </message>
    <message>
        <source>Refuse</source>
        <translation>拒绝</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Speaker device is muted</source>
        <translation>扬声器已静音</translation>
    </message>
    <message>
        <source>Teacher refuse to start cloud recording</source>
        <translation>老师拒绝开启云录制</translation>
    </message>
    <message>
        <source>The %1 extends the time by %2 minutes, with %3 minutes remaining</source>
        <translation>%1 将时间延长了 %2 分钟，剩余 %3 分钟</translation>
    </message>
    <message>
        <source>The %1 is assign you to %2</source>
        <translation>%1 已将您分配到 %2</translation>
    </message>
    <message>
        <source>The %1 is inviting you to join %2</source>
        <translation>%1 正在邀请您加入 %2</translation>
    </message>
    <message>
        <source>The meeting has been banned</source>
        <translation>会议已被封禁</translation>
    </message>
    <message>
        <source>The nickname cannot be spaces.</source>
        <translation>昵称不能全为空格。</translation>
    </message>
    <message>
        <source>The time limit has been lifted by %1 and the discussion can continue</source>
        <translation>%1 已取消时间限制，讨论可以继续</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>VirtualBGTimeout</source>
        <translation>虚拟背景启动超时，已关闭。</translation>
    </message>
    <message>
        <source>You have joined %1</source>
        <translation>您已加入 %1</translation>
    </message>
    <message>
        <source>You have returned to the main session</source>
        <translation>您已返回主会场</translation>
    </message>
    <message>
        <source>asks you to start cloud recording</source>
        <translation>请求您开启云录制</translation>
    </message>
</context>
<context>
    <name>MeetingToolbarManager</name>
    <message>
        <source>Failed to read the select shape file</source>
        <translation>读取所选图形文件失败</translation>
    </message>
    <message>
        <source>History data syncing, please wait</source>
        <translation>正在同步历史数据，请稍候</translation>
    </message>
    <message>
        <source>No shape is selected</source>
        <translation>未选中任何图形</translation>
    </message>
    <message>
        <source>The brush work normally no less then win7</source>
        <translation>画笔需要 Windows 7 及以上系统</translation>
    </message>
    <message>
        <source>Warn</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Your DirectX version is too low, please upgrade to the latest one.</source>
        <translation>您的 DirectX 版本过低，请升级到最新版本。</translation>
    </message>
    <message>
        <source>can not use brush</source>
        <translation>不能使用画笔</translation>
    </message>
    <message>
        <source>can use brush</source>
        <translation>可以使用画笔</translation>
    </message>
</context>
<context>
    <name>MeetingVideoManagerEx</name>
    <message>
        <source>Hide now</source>
        <translation>立即隐藏</translation>
    </message>
    <message>
        <source>I know</source>
        <translation>我知道了</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>忽略</translation>
    </message>
    <message>
        <source>Reconnecting, try later</source>
        <translation>正在重连，请稍后再试</translation>
    </message>
    <message>
        <source>Share Render</source>
        <translation>共享画面</translation>
    </message>
    <message>
        <source>The invitation failed. Please check Parlo is online!</source>
        <translation>邀请失败，请检查 Parlo 是否在线！</translation>
    </message>
    <message>
        <source>The presenter has closed the video area</source>
        <translation>主讲人已关闭视频区域</translation>
    </message>
    <message>
        <source>The presenter has expanded the video area</source>
        <translation>主讲人已展开视频区域</translation>
    </message>
    <message>
        <source>The view number can&apos;t be more than 6</source>
        <translation>视图数量不能超过 6 个</translation>
    </message>
    <message>
        <source>Turn off</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>You can hide the camera area to expand viewing area</source>
        <translation>您可以隐藏摄像头区域以扩大观看区域</translation>
    </message>
    <message>
        <source>Your network is bad,we recommend you turn off your video for better quality.</source>
        <translation>您的网络较差，建议关闭视频以获得更好的通话质量。</translation>
    </message>
    <message>
        <source>screen cast displaying</source>
        <translation>正在显示共享画面</translation>
    </message>
    <message>
        <source>whiteboard displaying</source>
        <translation>正在显示白板</translation>
    </message>
</context>
<context>
    <name>MenuManager</name>
    <message>
        <source>Call Invite</source>
        <translation>呼叫邀请</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>反馈</translation>
    </message>
    <message>
        <source>Link Invite</source>
        <translation>链接邀请</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>笔记</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>default (%1)</source>
        <translation>默认 (%1)</translation>
    </message>
</context>
<context>
    <name>MoreToolPanel</name>
    <message>
        <source>IDS_ASK_HOST_UNLOCK_BEFORE_INVITE</source>
        <translation>会议已锁定，请先请主持人解锁再邀请。</translation>
    </message>
    <message>
        <source>IDS_CONFIRM_UNLOCK_BEFORE_INVITE</source>
        <translation>会议已锁定，是否解锁并邀请？</translation>
    </message>
    <message>
        <source>MemberNumOverMax</source>
        <translation>会议人数将超过上限。</translation>
    </message>
    <message>
        <source>UserSelector</source>
        <translation>呼叫邀请</translation>
    </message>
    <message>
        <source>Currently undergoing screen sharing, do you want to switch to this window for sharing</source>
        <translation>正在共享屏幕，是否切换为共享此窗口？</translation>
    </message>
    <message>
        <source>Share Window</source>
        <translation>共享窗口</translation>
    </message>
    <message>
        <source>The H5 widget has been opened too more</source>
        <translation>打开的 H5 工具过多</translation>
    </message>
    <message>
        <source>collapse all</source>
        <translation>全部收起</translation>
    </message>
    <message>
        <source>expand all</source>
        <translation>全部展开</translation>
    </message>
    <message>
        <source>host request to open</source>
        <translation>主持人请求打开</translation>
    </message>
    <message>
        <source>time up</source>
        <translation>时间到</translation>
    </message>
</context>
<context>
    <name>NameChangeDialog</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>ZUVMeeting</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>PenSettingsPanel</name>
    <message>
        <source>PenSettingsPanel</source>
        <translation>画笔</translation>
    </message>
</context>
<context>
    <name>QApplication</name>
    <message>
        <source>%1 is sharing</source>
        <translation>%1 正在共享</translation>
    </message>
    <message>
        <source>%1 is sharing, you will stop the sharing.</source>
        <translation>%1 正在共享，您将停止该共享。</translation>
    </message>
    <message>
        <source>%1 pause sharing</source>
        <translation>%1 暂停了共享</translation>
    </message>
    <message>
        <source>(%1%2)</source>
        <translation>（%1%2）</translation>
    </message>
    <message>
        <source>(%1,%2)</source>
        <translation>（%1，%2）</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>A playback error occurs. Check your playback device</source>
        <translation>播放出错，请检查播放设备</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Add Multi Stream</source>
        <translation>添加多路视频</translation>
    </message>
    <message>
        <source>All and newly added users will be muted</source>
        <translation>所有成员及新加入的成员将被静音</translation>
    </message>
    <message>
        <source>All and newly added users will be unmute</source>
        <translation>所有成员及新加入的成员将被解除静音</translation>
    </message>
    <message>
        <source>Allow all attendees to record</source>
        <translation>允许所有参会者录制</translation>
    </message>
    <message>
        <source>Allow users to open the microphone themselves</source>
        <translation>允许成员自行打开麦克风</translation>
    </message>
    <message>
        <source>Already retry to sharing, please wait.</source>
        <translation>正在重试共享，请稍候。</translation>
    </message>
    <message>
        <source>Another participant is recording this meeting. Stay?</source>
        <translation>其他参会者正在录制本会议，是否留在会议中？</translation>
    </message>
    <message>
        <source>ApplyJoin</source>
        <translation>连麦申请</translation>
    </message>
    <message>
        <source>Are you sure to leave the meeting?</source>
        <translation>确定要离开会议吗？</translation>
    </message>
    <message>
        <source>Are you sure to stop the live?</source>
        <translation>确定要停止直播吗？</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>音频设置</translation>
    </message>
    <message>
        <source>AutoFit window</source>
        <translation>适应窗口</translation>
    </message>
    <message>
        <source>Browser</source>
        <translation>浏览器</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>ChangePathWhenRecording</source>
        <translation>录制过程中无法更改保存位置。</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>聊天</translation>
    </message>
    <message>
        <source>ChatOverlay</source>
        <translation>聊天浮层</translation>
    </message>
    <message>
        <source>Class has been closed by host</source>
        <translation>课堂已被主持人结束</translation>
    </message>
    <message>
        <source>Clock</source>
        <translation>时钟</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>CloudRecord</source>
        <translation>云录制</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>结束录制</translation>
    </message>
    <message>
        <source>ConfirmRecordMutedAudio</source>
        <translation>所有人都已静音，录制将没有声音。仍要录制吗？</translation>
    </message>
    <message>
        <source>Copy success</source>
        <translation>复制成功</translation>
    </message>
    <message>
        <source>Dice</source>
        <translation>骰子</translation>
    </message>
    <message>
        <source>Disconnect PC Audio</source>
        <translation>断开电脑音频</translation>
    </message>
    <message>
        <source>DoesNotHaveLocalRecord</source>
        <translation>该会议没有本地录制。</translation>
    </message>
    <message>
        <source>End Meeting</source>
        <translation>结束会议</translation>
    </message>
    <message>
        <source>End the meeting for everyone?</source>
        <translation>要为所有人结束会议吗？</translation>
    </message>
    <message>
        <source>Exercise</source>
        <translation>练习</translation>
    </message>
    <message>
        <source>Failed to delete record file.</source>
        <translation>删除录制文件失败。</translation>
    </message>
    <message>
        <source>Failed to publish camera stream.</source>
        <translation>摄像头视频发布失败。</translation>
    </message>
    <message>
        <source>Failed to start external video</source>
        <translation>无法启动外部视频</translation>
    </message>
    <message>
        <source>Failed to start sharing.</source>
        <translation>开始共享失败。</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>反馈</translation>
    </message>
    <message>
        <source>FileNotExist</source>
        <translation>录制文件所在的文件夹不存在。</translation>
    </message>
    <message>
        <source>FolderIsHere</source>
        <translation>文件夹位于：</translation>
    </message>
    <message>
        <source>FolderNotExist</source>
        <translation>文件夹不存在。</translation>
    </message>
    <message>
        <source>Hand Down</source>
        <translation>放下手</translation>
    </message>
    <message>
        <source>Hand Up</source>
        <translation>举手</translation>
    </message>
    <message>
        <source>Handup</source>
        <translation>举手</translation>
    </message>
    <message>
        <source>Handup(%1)</source>
        <translation>举手(%1)</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>隐藏</translation>
    </message>
    <message>
        <source>Html</source>
        <translation>网页</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>忽略</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Internal server error</source>
        <translation>服务器内部错误</translation>
    </message>
    <message>
        <source>Invitation</source>
        <translation>邀请</translation>
    </message>
    <message>
        <source>Leave meeting</source>
        <translation>离开会议</translation>
    </message>
    <message>
        <source>Live Layout</source>
        <translation>直播布局</translation>
    </message>
    <message>
        <source>Local Recording Permissions</source>
        <translation>本地录制权限</translation>
    </message>
    <message>
        <source>Local record</source>
        <translation>本地录制</translation>
    </message>
    <message>
        <source>Local stream is creating, please wait.</source>
        <translation>本地流创建中，请稍候。</translation>
    </message>
    <message>
        <source>Local stream is publishing, please wait.</source>
        <translation>本地流发布中，请稍候。</translation>
    </message>
    <message>
        <source>Lock Class</source>
        <translation>锁定课堂</translation>
    </message>
    <message>
        <source>Lock Meeting</source>
        <translation>锁定会议</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>Meeting ID:</source>
        <translation>会议号：</translation>
    </message>
    <message>
        <source>Meeting has been closed by host.</source>
        <translation>会议已被主持人结束。</translation>
    </message>
    <message>
        <source>Meeting is over</source>
        <translation>会议已结束</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Mute Audio</source>
        <translation>静音</translation>
    </message>
    <message>
        <source>Mute all</source>
        <translation>全体静音</translation>
    </message>
    <message>
        <source>Network error, please retry later</source>
        <translation>网络错误，请稍后重试</translation>
    </message>
    <message>
        <source>NetworkError</source>
        <translation>网络错误，请重试。</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>No camera device exists</source>
        <translation>未检测到摄像头</translation>
    </message>
    <message>
        <source>No more than 500 characters</source>
        <translation>不能超过500个字符</translation>
    </message>
    <message>
        <source>No playback device exists</source>
        <translation>未检测到播放设备</translation>
    </message>
    <message>
        <source>No recording device exists</source>
        <translation>未检测到录音设备</translation>
    </message>
    <message>
        <source>NoCreateFileAccess</source>
        <translation>没有在此文件夹中创建文件的权限。</translation>
    </message>
    <message>
        <source>NotSupportMultiVirtualBackgroundReplaceAndBeautyFilter</source>
        <translation>虚拟背景和美颜不能同时使用</translation>
    </message>
    <message>
        <source>Only the host can record</source>
        <translation>仅主持人可录制</translation>
    </message>
    <message>
        <source>OpenLogFolder</source>
        <translation>打开日志文件夹</translation>
    </message>
    <message>
        <source>Participants</source>
        <translation>参会者</translation>
    </message>
    <message>
        <source>Participants(%1)</source>
        <translation>参会者(%1)</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Please enter the url</source>
        <translation>请输入网址</translation>
    </message>
    <message>
        <source>Please leave meeting before update</source>
        <translation>请先离开会议再更新</translation>
    </message>
    <message>
        <source>Please put down you hand</source>
        <translation>请放下手</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>RandomRoll</source>
        <translation>随机点名</translation>
    </message>
    <message>
        <source>RandomRollCall</source>
        <translation>随机点名</translation>
    </message>
    <message>
        <source>Reconnecting, try later</source>
        <translation>正在重连，请稍后再试</translation>
    </message>
    <message>
        <source>RecordMultiStream</source>
        <translation>录制多路视频</translation>
    </message>
    <message>
        <source>RecordSingleStream</source>
        <translation>录制单路视频</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>重新加载</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移出</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>改名</translation>
    </message>
    <message>
        <source>Request all users to open the microphone</source>
        <translation>请求所有成员打开麦克风</translation>
    </message>
    <message>
        <source>Responder</source>
        <translation>抢答器</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>还原</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>Retry to publish camera stream, please wait.</source>
        <translation>正在重试发布摄像头视频，请稍候。</translation>
    </message>
    <message>
        <source>RosterList</source>
        <translation>成员列表</translation>
    </message>
    <message>
        <source>RushToAnswer</source>
        <translation>抢答</translation>
    </message>
    <message>
        <source>Say something...</source>
        <translation>说点什么...</translation>
    </message>
    <message>
        <source>Select a Camera</source>
        <translation>选择摄像头</translation>
    </message>
    <message>
        <source>Select a Microphone</source>
        <translation>选择麦克风</translation>
    </message>
    <message>
        <source>Select a Speaker</source>
        <translation>选择扬声器</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>Set Host</source>
        <translation>设为主持人</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Share Window</source>
        <translation>共享窗口</translation>
    </message>
    <message>
        <source>Shared Screen Zoom</source>
        <translation>共享画面缩放</translation>
    </message>
    <message>
        <source>Skin</source>
        <translation>皮肤</translation>
    </message>
    <message>
        <source>StageOnFirst</source>
        <translation>请先让该成员上台。</translation>
    </message>
    <message>
        <source>Start Video</source>
        <translation>开启视频</translation>
    </message>
    <message>
        <source>Start live</source>
        <translation>开始直播</translation>
    </message>
    <message>
        <source>Stay</source>
        <translation>留下</translation>
    </message>
    <message>
        <source>Stop Test</source>
        <translation>停止测试</translation>
    </message>
    <message>
        <source>Stop Video</source>
        <translation>关闭视频</translation>
    </message>
    <message>
        <source>Stop live</source>
        <translation>停止直播</translation>
    </message>
    <message>
        <source>Student</source>
        <translation>学生</translation>
    </message>
    <message>
        <source>Student(%1)</source>
        <translation>学生(%1)</translation>
    </message>
    <message>
        <source>TeacherNotJoined</source>
        <translation>老师尚未加入。</translation>
    </message>
    <message>
        <source>TemporaryQuestion</source>
        <translation>随堂练习</translation>
    </message>
    <message>
        <source>The meeting has been banned</source>
        <translation>会议已被封禁</translation>
    </message>
    <message>
        <source>The meeting is full</source>
        <translation>会议人数已满</translation>
    </message>
    <message>
        <source>The meeting was left because the computer went to sleep</source>
        <translation>电脑进入睡眠，已离开会议</translation>
    </message>
    <message>
        <source>The network is unavailable</source>
        <translation>网络不可用</translation>
    </message>
    <message>
        <source>This meeting is being recorded in the cloud. Stay?</source>
        <translation>本会议正在云录制，是否留在会议中？</translation>
    </message>
    <message>
        <source>Unable to capture the window, the sharing will be stopped</source>
        <translation>无法采集该窗口，共享将停止</translation>
    </message>
    <message>
        <source>Unable to remove creator</source>
        <translation>无法移除创建者</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>Unlock Class</source>
        <translation>解锁课堂</translation>
    </message>
    <message>
        <source>Unlock Meeting</source>
        <translation>解锁会议</translation>
    </message>
    <message>
        <source>Unmute Audio</source>
        <translation>解除静音</translation>
    </message>
    <message>
        <source>Unmute all</source>
        <translation>全体解除静音</translation>
    </message>
    <message>
        <source>Use PC Audio</source>
        <translation>使用电脑音频</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>视频设置</translation>
    </message>
    <message>
        <source>Video/Share</source>
        <translation>视频/共享</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>WebBrowser</source>
        <translation>浏览器</translation>
    </message>
    <message>
        <source>WebPage</source>
        <translation>网页</translation>
    </message>
    <message>
        <source>Whiteboard</source>
        <translation>白板</translation>
    </message>
    <message>
        <source>Whiteboard/Video/Share</source>
        <translation>白板/视频/共享</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>You can&apos;t do this when other is sharing.</source>
        <translation>他人共享时无法进行此操作。</translation>
    </message>
    <message>
        <source>You have been hung up by host</source>
        <translation>您已被主持人挂断</translation>
    </message>
    <message>
        <source>You have been mute by host</source>
        <translation>您已被主持人静音</translation>
    </message>
    <message>
        <source>You have been muted</source>
        <translation>您已被静音</translation>
    </message>
    <message>
        <source>You have been removed by teacher</source>
        <translation>您已被老师移出</translation>
    </message>
    <message>
        <source>You have been un-muted</source>
        <translation>您已被解除静音</translation>
    </message>
    <message>
        <source>Your mic is muted, please unmute your mic</source>
        <translation>您的麦克风已静音，请先取消静音</translation>
    </message>
    <message>
        <source>Your name has been changed to%1</source>
        <translation>您的名字已被修改为 %1</translation>
    </message>
    <message>
        <source>account not exit</source>
        <translation>账号不存在</translation>
    </message>
    <message>
        <source>audience</source>
        <translation>观众</translation>
    </message>
    <message>
        <source>authorization error</source>
        <translation>授权错误</translation>
    </message>
    <message>
        <source>default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>discussion already started</source>
        <translation>讨论已经开始</translation>
    </message>
    <message>
        <source>discussion is not started</source>
        <translation>讨论尚未开始</translation>
    </message>
    <message>
        <source>failed to emit web request</source>
        <translation>网络请求发送失败</translation>
    </message>
    <message>
        <source>failed to join the meeting</source>
        <translation>加入会议失败</translation>
    </message>
    <message>
        <source>group not exist</source>
        <translation>分组不存在</translation>
    </message>
    <message>
        <source>hint</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>host</source>
        <translation>主持人</translation>
    </message>
    <message>
        <source>invalid group info</source>
        <translation>分组信息无效</translation>
    </message>
    <message>
        <source>invalid group parameter for items value</source>
        <translation>分组参数无效</translation>
    </message>
    <message>
        <source>invitation content</source>
        <translation>%1 邀请您参加会议“%2”
创建时间：%3
会议号：%4</translation>
    </message>
    <message>
        <source>invite url:</source>
        <translation>邀请链接：</translation>
    </message>
    <message>
        <source>kicked out always.</source>
        <translation>您已被永久移出。</translation>
    </message>
    <message>
        <source>login with same device type</source>
        <translation>您已在同类型的其他设备上登录</translation>
    </message>
    <message>
        <source>me</source>
        <translation>我</translation>
    </message>
    <message>
        <source>meeting is locked, can&apos;t join</source>
        <translation>会议已锁定，无法加入</translation>
    </message>
    <message>
        <source>meeting not exist</source>
        <translation>会议不存在</translation>
    </message>
    <message>
        <source>meeting not start</source>
        <translation>会议尚未开始</translation>
    </message>
    <message>
        <source>network error</source>
        <translation>网络错误</translation>
    </message>
    <message>
        <source>no microphone device detected</source>
        <translation>未检测到麦克风</translation>
    </message>
    <message>
        <source>no permission</source>
        <translation>没有权限</translation>
    </message>
    <message>
        <source>no speaker device detected</source>
        <translation>未检测到扬声器</translation>
    </message>
    <message>
        <source>others already invited</source>
        <translation>已邀请其他人</translation>
    </message>
    <message>
        <source>participant has not joined</source>
        <translation>参会者尚未加入</translation>
    </message>
    <message>
        <source>participant not in group</source>
        <translation>参会者不在分组中</translation>
    </message>
    <message>
        <source>participant not invited</source>
        <translation>参会者未被邀请</translation>
    </message>
    <message>
        <source>participant unauthorized</source>
        <translation>参会者未授权</translation>
    </message>
    <message>
        <source>password is wrong</source>
        <translation>密码错误</translation>
    </message>
    <message>
        <source>please assign a host.</source>
        <translation>请指定主持人。</translation>
    </message>
    <message>
        <source>reclaimed host</source>
        <translation>收回了主持人</translation>
    </message>
    <message>
        <source>reclaimed teacher</source>
        <translation>收回了老师</translation>
    </message>
    <message>
        <source>screen</source>
        <translation>屏幕</translation>
    </message>
    <message>
        <source>server interrupted</source>
        <translation>服务器中断</translation>
    </message>
    <message>
        <source>session error</source>
        <translation>会话错误</translation>
    </message>
    <message>
        <source>start to share</source>
        <translation>开始了共享</translation>
    </message>
    <message>
        <source>system default</source>
        <translation>系统默认</translation>
    </message>
    <message>
        <source>talking:</source>
        <translation>正在讲话：%1</translation>
    </message>
    <message>
        <source>teacher</source>
        <translation>老师</translation>
    </message>
    <message>
        <source>the token is expired</source>
        <translation>登录凭证已过期</translation>
    </message>
    <message>
        <source>timeout to start,please try again</source>
        <translation>启动超时，请重试</translation>
    </message>
    <message>
        <source>CloudRecordFailed</source>
        <translation>云录制失败，请稍后重试。</translation>
    </message>
    <message>
        <source>LocalRecordNoAuthority</source>
        <translation>你没有本地录制此会议的权限。</translation>
    </message>
    <message>
        <source>RecordStartFailed</source>
        <translation>录制启动失败。</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Are you sure to remove this participant?</source>
        <translation>确定要移出该参会者吗？</translation>
    </message>
    <message>
        <source>Are you sure to stop the live?</source>
        <translation>确定要停止直播吗？</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移出</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>hint</source>
        <translation>提示</translation>
    </message>
</context>
<context>
    <name>RaiseHandToastWidget</name>
    <message>
        <source>Lower hand</source>
        <translation>放下手</translation>
    </message>
    <message>
        <source>Please speak</source>
        <translation>请说话</translation>
    </message>
    <message>
        <source>View details</source>
        <translation>查看详情</translation>
    </message>
</context>
<context>
    <name>ReclaimDialog</name>
    <message>
        <source>AlsoInMemberlist</source>
        <translation>同时在成员列表中</translation>
    </message>
    <message>
        <source>AlsoInRoster</source>
        <translation>同时在花名册中</translation>
    </message>
    <message>
        <source>Are you sure to reclaim host?</source>
        <translation>确定要从 %1 收回主持人吗？</translation>
    </message>
    <message>
        <source>Are you sure to reclaim lecturer?</source>
        <translation>确定要从 %1 收回主讲人吗？</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>ZUVMeeting</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>RecordToolbarWidget</name>
    <message>
        <source>End Recording</source>
        <translation>结束录制</translation>
    </message>
    <message>
        <source>Pause Recording</source>
        <translation>暂停录制</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>录制中</translation>
    </message>
    <message>
        <source>Recording paused</source>
        <translation>录制已暂停</translation>
    </message>
    <message>
        <source>Resume Recording</source>
        <translation>继续录制</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>解锁</translation>
    </message>
    <message>
        <source>Unlock video pinned</source>
        <translation>取消锁定视频</translation>
    </message>
</context>
<context>
    <name>RewardsOnVideo</name>
    <message>
        <source>Form</source>
        <translation>ZUVMeeting</translation>
    </message>
</context>
<context>
    <name>RosterItem</name>
    <message>
        <source>Attendee can turn on microphones and cameras,and showed on list</source>
        <translation>参会者可以打开麦克风和摄像头，并显示在列表中</translation>
    </message>
    <message>
        <source>Modify nickname</source>
        <translation>修改昵称</translation>
    </message>
    <message>
        <source>Participant can turn on microphones and cameras,and showed on list</source>
        <translation>参会者可以打开麦克风和摄像头，并显示在列表中</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移出</translation>
    </message>
    <message>
        <source>Set as Audience</source>
        <translation>设为观众</translation>
    </message>
    <message>
        <source>Set as Participant</source>
        <translation>设为参会者</translation>
    </message>
    <message>
        <source>Set as attendee</source>
        <translation>设为参会者</translation>
    </message>
    <message>
        <source>Set as host</source>
        <translation>设为主持人</translation>
    </message>
    <message>
        <source>Set as teacher</source>
        <translation>设为老师</translation>
    </message>
    <message>
        <source>Viewers without permission to turn on microphones and cameras can raise their hands to apply</source>
        <translation>没有开麦开摄像头权限的观众可以举手申请</translation>
    </message>
</context>
<context>
    <name>RosterKickDialog</name>
    <message>
        <source>Remove from This Meeting</source>
        <translation>本次移出</translation>
    </message>
    <message>
        <source>Remove for Good</source>
        <translation>永久移出</translation>
    </message>
    <message>
        <source>How do you want to remove this participant?</source>
        <translation>请确认移出的方式</translation>
    </message>
</context>
<context>
    <name>RosterListView</name>
    <message>
        <source>%1 recieved a reward</source>
        <translation>%1 获得了奖励</translation>
    </message>
    <message>
        <source>Authorize</source>
        <translation>授权</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>摄像头</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>禁言</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Everyone Off Stage</source>
        <translation>全体下台</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>成员</translation>
    </message>
    <message>
        <source>Hand</source>
        <translation>举手</translation>
    </message>
    <message>
        <source>Lower All Hands</source>
        <translation>手放下</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>Mute Everyone</source>
        <translation>全体静音</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一页</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>暂无搜索结果</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一页</translation>
    </message>
    <message>
        <source>Reset Cameras</source>
        <translation>摄像头复位</translation>
    </message>
    <message>
        <source>Reward</source>
        <translation>奖励</translation>
    </message>
    <message>
        <source>Search participants</source>
        <translation>搜索成员</translation>
    </message>
    <message>
        <source>Students</source>
        <translation>学生</translation>
    </message>
    <message>
        <source>Teacher:</source>
        <translation>教师:</translation>
    </message>
    <message>
        <source>Unmute all</source>
        <translation>全体解除静音</translation>
    </message>
    <message>
        <source>recieved reward, good job</source>
        <translation>获得了奖励，干得好</translation>
    </message>
</context>
<context>
    <name>ScreenShotControl</name>
    <message>
        <source>ScreenShotControl</source>
        <translation>截图</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>%1 participants</source>
        <translation>%1 位参会者</translation>
    </message>
    <message>
        <source>25 participants</source>
        <translation>25 人</translation>
    </message>
    <message>
        <source>9 participants</source>
        <translation>9 人</translation>
    </message>
    <message>
        <source>Advanced settings</source>
        <translation>高级设置</translation>
    </message>
    <message>
        <source>After trun on speech excitation, participant who are speaking will be shown first</source>
        <translation>开启语音激励后，正在发言的参会者将优先显示</translation>
    </message>
    <message>
        <source>Auto connect microphone device when join</source>
        <translation>入会时自动连接麦克风</translation>
    </message>
    <message>
        <source>Auto connect speaker device when join</source>
        <translation>入会时自动连接扬声器</translation>
    </message>
    <message>
        <source>Auto mute member when join</source>
        <translation>成员入会时自动静音</translation>
    </message>
    <message>
        <source>Background noise cancelation</source>
        <translation>背景噪声抑制</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>摄像头</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>更改</translation>
    </message>
    <message>
        <source>Click Test to make sure others can hear you</source>
        <translation>点击“测试”，确认其他人能听到您的声音</translation>
    </message>
    <message>
        <source>Click Test to make sure you can hear others</source>
        <translation>点击“测试”，确认您能听到其他人的声音</translation>
    </message>
    <message>
        <source>Common</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>Create ShortCut</source>
        <translation>创建快捷方式</translation>
    </message>
    <message>
        <source>Default close video when join</source>
        <translation>入会时默认关闭摄像头</translation>
    </message>
    <message>
        <source>Default mute when join</source>
        <translation>入会时默认静音</translation>
    </message>
    <message>
        <source>Disable</source>
        <translation>禁用</translation>
    </message>
    <message>
        <source>Enable DirectX capture when share</source>
        <translation>共享时启用 DirectX 采集</translation>
    </message>
    <message>
        <source>Enable FHD</source>
        <translation>开启超清</translation>
    </message>
    <message>
        <source>Enable HD</source>
        <translation>开启高清</translation>
    </message>
    <message>
        <source>Enable audio analog gain</source>
        <translation>开启音频模拟增益</translation>
    </message>
    <message>
        <source>Enable beauty filter</source>
        <translation>开启美颜</translation>
    </message>
    <message>
        <source>Enable capture layered windows</source>
        <translation>采集分层窗口</translation>
    </message>
    <message>
        <source>Enable capture mouse cursor when share</source>
        <translation>共享时采集鼠标指针</translation>
    </message>
    <message>
        <source>Enable mirror effect</source>
        <translation>开启镜像</translation>
    </message>
    <message>
        <source>Enable to share application</source>
        <translation>允许共享应用程序</translation>
    </message>
    <message>
        <source>Enable video filter when viewing screen shared by others</source>
        <translation>观看他人共享时启用视频滤镜</translation>
    </message>
    <message>
        <source>Enter full screen automatically when viewing screen shared by others</source>
        <translation>观看他人共享时自动进入全屏</translation>
    </message>
    <message>
        <source>Fail to add skin image</source>
        <translation>添加背景图片失败</translation>
    </message>
    <message>
        <source>General</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>High (For extreme noisy)</source>
        <translation>高（适用于非常嘈杂的环境）</translation>
    </message>
    <message>
        <source>High DPI</source>
        <translation>高 DPI</translation>
    </message>
    <message>
        <source>Images (*.png *.jpg *.jpeg)</source>
        <translation>图片 (*.png *.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>Input Level</source>
        <translation>输入电平</translation>
    </message>
    <message>
        <source>Input Volume</source>
        <translation>输入音量</translation>
    </message>
    <message>
        <source>Low (For slightly noisy)</source>
        <translation>低（适用于轻微嘈杂的环境）</translation>
    </message>
    <message>
        <source>Maximum participants displayed per screen in grid view</source>
        <translation>宫格视图每屏最多显示人数</translation>
    </message>
    <message>
        <source>Medium (For noisy)</source>
        <translation>中（适用于嘈杂的环境）</translation>
    </message>
    <message>
        <source>Meeting Settings</source>
        <translation>会议设置</translation>
    </message>
    <message>
        <source>Mic Test</source>
        <translation>测试麦克风</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>Microphone Setting</source>
        <translation>麦克风设置</translation>
    </message>
    <message>
        <source>Music File (*.mp3 *.wav *.mp4)</source>
        <translation>音乐文件 (*.mp3 *.wav *.mp4)</translation>
    </message>
    <message>
        <source>No camera</source>
        <translation>无摄像头</translation>
    </message>
    <message>
        <source>Not support VirtualBackground when Multi camera enabled</source>
        <translation>开启多摄像头时不支持虚拟背景</translation>
    </message>
    <message>
        <source>Notification</source>
        <translation>通知</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>打开图片</translation>
    </message>
    <message>
        <source>Output Level</source>
        <translation>输出电平</translation>
    </message>
    <message>
        <source>Output Volume</source>
        <translation>输出音量</translation>
    </message>
    <message>
        <source>Play ring when user join meeting</source>
        <translation>成员入会时播放提示音</translation>
    </message>
    <message>
        <source>Play ring when user leave meeting</source>
        <translation>成员离会时播放提示音</translation>
    </message>
    <message>
        <source>Playing chime,click to stop playing</source>
        <translation>正在播放提示音，点击停止</translation>
    </message>
    <message>
        <source>Please speak into the microphone</source>
        <translation>请对着麦克风说话</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>录制中</translation>
    </message>
    <message>
        <source>Save local recording files to</source>
        <translation>本地录制文件保存到</translation>
    </message>
    <message>
        <source>Screen capture frame</source>
        <translation>屏幕采集帧率</translation>
    </message>
    <message>
        <source>Show green border when share</source>
        <translation>共享时显示绿色边框</translation>
    </message>
    <message>
        <source>Show meeting connected time</source>
        <translation>显示会议时长</translation>
    </message>
    <message>
        <source>Show video area</source>
        <translation>显示视频区域</translation>
    </message>
    <message>
        <source>Speaker</source>
        <translation>扬声器</translation>
    </message>
    <message>
        <source>Speaker Test</source>
        <translation>扬声器测试</translation>
    </message>
    <message>
        <source>The virtual background could not start on this computer and was turned off.</source>
        <translation>虚拟背景无法在此电脑上启动，已关闭。</translation>
    </message>
    <message>
        <source>The virtual background took too long to start and was turned off.</source>
        <translation>虚拟背景启动超时，已关闭。</translation>
    </message>
    <message>
        <source>The virtual background was turned off: the processor is too busy.</source>
        <translation>处理器负载过高，虚拟背景已关闭。</translation>
    </message>
    <message>
        <source>Turn off Windows 7 Aero mode in screen sharing</source>
        <translation>共享屏幕时关闭 Windows 7 Aero 效果</translation>
    </message>
    <message>
        <source>Turn on speech excitation</source>
        <translation>开启语音激励</translation>
    </message>
    <message>
        <source>Use dual monitors</source>
        <translation>使用双显示器</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>视频</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>视频设置</translation>
    </message>
    <message>
        <source>View Layout</source>
        <translation>视图布局</translation>
    </message>
    <message>
        <source>Virtual Background</source>
        <translation>虚拟背景</translation>
    </message>
    <message>
        <source>default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>default (%1)</source>
        <translation>默认 (%1)</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>If the camera does not support 1280 x 720, the video may not show for a long time</source>
        <translation>如果摄像头不支持1280*720分辨率，可能会导致长时间没有显示视频图像</translation>
    </message>
    <message>
        <source>Write the media engine log</source>
        <translation>开启zrtc log输出</translation>
    </message>
    <message>
        <source>Clear Logs</source>
        <translation>清除log</translation>
    </message>
    <message>
        <source>Live background music</source>
        <translation>直播背景音乐</translation>
    </message>
    <message>
        <source>Drop frames in the large video</source>
        <translation>视频大窗口启用丢帧</translation>
    </message>
    <message>
        <source>Drop frames in the small videos</source>
        <translation>视频小窗口启用丢帧</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>调试</translation>
    </message>
</context>
<context>
    <name>ShareContainer</name>
    <message>
        <source>ActiveVideoContainer</source>
        <translation>当前发言人</translation>
    </message>
</context>
<context>
    <name>ShareLabelView</name>
    <message>
        <source>TextLabel</source>
        <translation>文本</translation>
    </message>
</context>
<context>
    <name>ShareSelectDialog</name>
    <message>
        <source>While sharing, you can switch only to another window. Stop the current share first.</source>
        <translation>共享中只能切换为另一个窗口，请先停止当前共享。</translation>
    </message>
    <message>
        <source>Select a window that you want to share</source>
        <translation>选择要共享的窗口</translation>
    </message>
    <message>
        <source>Share PC audio at the same time</source>
        <translation>同时共享电脑声音</translation>
    </message>
    <message>
        <source>Start Share</source>
        <translation>开始共享</translation>
    </message>
</context>
<context>
    <name>ShareToolbarVC</name>
    <message>
        <source>BottomBar</source>
        <translation>工具栏</translation>
    </message>
    <message>
        <source>ShareToolbarWidget</source>
        <translation>共享工具栏</translation>
    </message>
</context>
<context>
    <name>ShareToolbarWidget</name>
    <message>
        <source>Annotation</source>
        <translation>批注</translation>
    </message>
    <message>
        <source>Apps</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>摄像头</translation>
    </message>
    <message>
        <source>In order to share audio, use your device to join.</source>
        <translation>要共享音频，请使用您的设备加入音频。</translation>
    </message>
    <message>
        <source>Meeting Share Controls</source>
        <translation>会议共享控制</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>New Share</source>
        <translation>新的共享</translation>
    </message>
    <message>
        <source>PC audio is sharing</source>
        <translation>正在共享电脑声音</translation>
    </message>
    <message>
        <source>PC audio sharing stopped</source>
        <translation>电脑声音共享已停止</translation>
    </message>
    <message>
        <source>Participants</source>
        <translation>参会者</translation>
    </message>
    <message>
        <source>Pause Share</source>
        <translation>暂停共享</translation>
    </message>
    <message>
        <source>Resume Share</source>
        <translation>继续共享</translation>
    </message>
    <message>
        <source>Return to share</source>
        <translation>返回共享</translation>
    </message>
    <message>
        <source>Select PC audio</source>
        <translation>选择电脑音频</translation>
    </message>
    <message>
        <source>Share Audio</source>
        <translation>共享声音</translation>
    </message>
    <message>
        <source>Speaker</source>
        <translation>扬声器</translation>
    </message>
    <message>
        <source>Stop Share</source>
        <translation>停止共享</translation>
    </message>
    <message>
        <source>View whiteboard</source>
        <translation>查看白板</translation>
    </message>
    <message>
        <source>Your are sharing</source>
        <translation>您正在共享</translation>
    </message>
    <message>
        <source>Your sharing is paused</source>
        <translation>您的共享已暂停</translation>
    </message>
    <message>
        <source>viewing screen cast</source>
        <translation>正在观看共享画面</translation>
    </message>
    <message>
        <source>viewing whiteboard</source>
        <translation>正在观看白板</translation>
    </message>
</context>
<context>
    <name>SideBar</name>
    <message>
        <source>Click</source>
        <translation>点击</translation>
    </message>
    <message>
        <source>Cloud</source>
        <translation>云端</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Eraser</source>
        <translation>橡皮擦</translation>
    </message>
    <message>
        <source>Hide classroom when screenshot</source>
        <translation>截图时隐藏课堂窗口</translation>
    </message>
    <message>
        <source>Laser Pointer</source>
        <translation>激光笔</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>画笔</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>截图</translation>
    </message>
    <message>
        <source>Select &amp; Move</source>
        <translation>选择和移动</translation>
    </message>
    <message>
        <source>Teaching Tools</source>
        <translation>教学工具</translation>
    </message>
    <message>
        <source>Text Box</source>
        <translation>文本框</translation>
    </message>
</context>
<context>
    <name>SideTaskbar</name>
    <message>
        <source>Restore</source>
        <translation>还原</translation>
    </message>
</context>
<context>
    <name>SkinManageDlg</name>
    <message>
        <source>Fail to add skin image</source>
        <translation>添加背景图片失败</translation>
    </message>
    <message>
        <source>Images (%1)</source>
        <translation>图片 (%1)</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>打开图片</translation>
    </message>
    <message>
        <source>Skin change</source>
        <translation>更换皮肤</translation>
    </message>
    <message>
        <source>SkinManageDlg</source>
        <translation>皮肤管理</translation>
    </message>
</context>
<context>
    <name>TitleBarView</name>
    <message>
        <source>(%1 hour %2 minute)</source>
        <translation>（%1 小时 %2 分钟）</translation>
    </message>
    <message>
        <source>(%1 minute)</source>
        <translation>（%1 分钟）</translation>
    </message>
    <message>
        <source>Discuss Started:</source>
        <translation>讨论已开始：</translation>
    </message>
    <message>
        <source>Do you want to switch to 3D client?</source>
        <translation>是否切换到 3D 客户端？</translation>
    </message>
    <message>
        <source>Exit Full Screen</source>
        <translation>退出全屏</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>全屏</translation>
    </message>
    <message>
        <source>IDS_SYNC_MODE_TO_OTHER</source>
        <translation>是否将此模式同步给其他参会者？</translation>
    </message>
    <message>
        <source>Living</source>
        <translation>直播中</translation>
    </message>
    <message>
        <source>Meeting Mode</source>
        <translation>会议模式</translation>
    </message>
    <message>
        <source>Meeting Start in:</source>
        <translation>距离会议开始：</translation>
    </message>
    <message>
        <source>Meeting Started:</source>
        <translation>会议已开始：</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>录制中</translation>
    </message>
    <message>
        <source>Start in:</source>
        <translation>距离开始：</translation>
    </message>
    <message>
        <source>Started:</source>
        <translation>已开始：</translation>
    </message>
    <message>
        <source>Switch To 3D</source>
        <translation>切换到 3D</translation>
    </message>
    <message>
        <source>Teach Mode</source>
        <translation>授课模式</translation>
    </message>
    <message>
        <source>View</source>
        <translation>查看</translation>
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
        <translation>关闭</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>重新加载</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>还原</translation>
    </message>
</context>
<context>
    <name>VideoContainer</name>
    <message>
        <source>%1 pause sharing</source>
        <translation>%1 暂停了共享</translation>
    </message>
    <message>
        <source>(busy)</source>
        <translation>（忙碌）</translation>
    </message>
    <message>
        <source>(calling...)</source>
        <translation>（呼叫中...）</translation>
    </message>
    <message>
        <source>(no answer)</source>
        <translation>（无应答）</translation>
    </message>
    <message>
        <source>(rejected)</source>
        <translation>（已拒绝）</translation>
    </message>
    <message>
        <source>using phone call</source>
        <translation>正在通话中</translation>
    </message>
</context>
<context>
    <name>VideoDockArea</name>
    <message>
        <source>DockVideo</source>
        <translation>视频栏</translation>
    </message>
</context>
<context>
    <name>VideoLabelView</name>
    <message>
        <source>(me)</source>
        <translation>（我）</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>文本</translation>
    </message>
</context>
<context>
    <name>VideoTools</name>
    <message>
        <source>Authorize</source>
        <translation>授权</translation>
    </message>
    <message>
        <source>Deauthorize</source>
        <translation>取消授权</translation>
    </message>
    <message>
        <source>Downstage</source>
        <translation>下台</translation>
    </message>
    <message>
        <source>Downstage all</source>
        <translation>全体下台</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>静音</translation>
    </message>
    <message>
        <source>Mute all</source>
        <translation>全体静音</translation>
    </message>
    <message>
        <source>Reset view</source>
        <translation>重置视图</translation>
    </message>
    <message>
        <source>Rewards</source>
        <translation>奖励</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>解除静音</translation>
    </message>
    <message>
        <source>Unmute all</source>
        <translation>全体解除静音</translation>
    </message>
</context>
<context>
    <name>WarningBoardClass</name>
    <message>
        <source>Your network connection is down, reconnecting...</source>
        <translation>当前您的网络连接异常，正在重连...</translation>
    </message>
</context>
<context>
    <name>ZUVFileDialog</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>File name:</source>
        <translation>文件名：</translation>
    </message>
    <message>
        <source>File type:</source>
        <translation>文件类型：</translation>
    </message>
    <message>
        <source>Look in:</source>
        <translation>访问：</translation>
    </message>
    <message>
        <source>Select File</source>
        <translation>选择文件</translation>
    </message>
</context>
<context>
    <name>ZUVProgressBar</name>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
</context>
<context>
    <name>RecordService</name>
    <message>
        <source>RecordSpaceNotEnough</source>
        <translation>磁盘剩余空间不足 100 MB，请清理后再录制。</translation>
    </message>
    <message>
        <source>StopRecordBecauseNoSpaceLeft</source>
        <translation>磁盘剩余空间不足 50 MB，录制已停止，已录制的内容已保留。</translation>
    </message>
    <message>
        <source>ContactCreatorClass</source>
        <translation>只有课堂创建者 %1 可以获取云录制文件。确定结束云录制吗？</translation>
    </message>
    <message>
        <source>ContactCreatorMeeting</source>
        <translation>只有会议创建者 %1 可以获取云录制文件。确定结束云录制吗？</translation>
    </message>
    <message>
        <source>EndRecording</source>
        <translation>结束录制</translation>
    </message>
    <message>
        <source>HostHasStartCloudRecoding</source>
        <translation>主持人已开启云录制。</translation>
    </message>
    <message>
        <source>RecordSaveHintClass</source>
        <translation>云录制文件将在课堂结束后保存。确定结束云录制吗？</translation>
    </message>
    <message>
        <source>RecordSaveHintMeeting</source>
        <translation>云录制文件将在会议结束后保存。确定结束云录制吗？</translation>
    </message>
    <message>
        <source>Request host to start cloud recording</source>
        <translation>请求主持人开启云录制？</translation>
    </message>
    <message>
        <source>Request teacher to start cloud recording</source>
        <translation>请求老师开启云录制？</translation>
    </message>
    <message>
        <source>Send request</source>
        <translation>发送请求</translation>
    </message>
    <message>
        <source>TeacherHasStartCloudRecoding</source>
        <translation>老师已开启云录制。</translation>
    </message>
    <message>
        <source>WaitHostJoinToDoIt</source>
        <translation>请等待主持人入会后再操作。</translation>
    </message>
    <message>
        <source>WaitTeacherJoinToDoIt</source>
        <translation>请等待老师进入课堂后再操作。</translation>
    </message>
</context>
<context>
    <name>ZUVWebWidget</name>
    <message>
        <source>Reload</source>
        <translation>重新加载</translation>
    </message>
</context>
<context>
    <name>HintHelper</name>
    <message>
        <source>You can draw on the whiteboard now</source>
        <translation>现在可以在白板上书写了</translation>
    </message>
</context>
</TS>
