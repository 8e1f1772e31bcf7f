<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QApplication</name>
    <message>
        <source>Reload</source>
        <translation>重新加载</translation>
    </message>
    <message>
        <source>default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>system default</source>
        <translation>系统默认</translation>
    </message>
    <message>
        <source>Dice</source>
        <translation>骰子</translation>
    </message>
    <message>
        <source>Clock</source>
        <translation>时钟</translation>
    </message>
    <message>
        <source>Exercise</source>
        <translation>练习</translation>
    </message>
    <message>
        <source>Responder</source>
        <translation>抢答器</translation>
    </message>
    <message>
        <source>RandomRoll</source>
        <translation>随机点名</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Browser</source>
        <translation>浏览器</translation>
    </message>
    <message>
        <source>Share Window</source>
        <translation>共享窗口</translation>
    </message>
    <message>
        <source>Please enter the url</source>
        <translation>请输入网址</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>隐藏</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>No more than 500 characters</source>
        <translation>不能超过500个字符</translation>
    </message>
    <message>
        <source>Say something...</source>
        <translation>说点什么...</translation>
    </message>
    <message>
        <source>You have been muted</source>
        <translation>您已被静音</translation>
    </message>
    <message>
        <source>Please leave meeting before update</source>
        <translation>请先离开会议再更新</translation>
    </message>
    <message>
        <source>Internal server error</source>
        <translation>服务器内部错误</translation>
    </message>
    <message>
        <source>The network is unavailable</source>
        <translation>网络不可用</translation>
    </message>
    <message>
        <source>Failed to start external video</source>
        <translation>无法启动外部视频</translation>
    </message>
    <message>
        <source>Network error, please retry later</source>
        <translation>网络错误，请稍后重试</translation>
    </message>
    <message>
        <source>Your mic is muted, please unmute your mic</source>
        <translation>您的麦克风已静音，请先取消静音</translation>
    </message>
    <message>
        <source>A playback error occurs. Check your playback device</source>
        <translation>播放出错，请检查播放设备</translation>
    </message>
    <message>
        <source>timeout to start,please try again</source>
        <translation>启动超时，请重试</translation>
    </message>
    <message>
        <source>Unable to remove creator</source>
        <translation>无法移除创建者</translation>
    </message>
    <message>
        <source>participant has not joined</source>
        <translation>参会者尚未加入</translation>
    </message>
    <message>
        <source>participant unauthorized</source>
        <translation>参会者未授权</translation>
    </message>
    <message>
        <source>group not exist</source>
        <translation>分组不存在</translation>
    </message>
    <message>
        <source>discussion already started</source>
        <translation>讨论已经开始</translation>
    </message>
    <message>
        <source>invalid group info</source>
        <translation>分组信息无效</translation>
    </message>
    <message>
        <source>discussion is not started</source>
        <translation>讨论尚未开始</translation>
    </message>
    <message>
        <source>participant not in group</source>
        <translation>参会者不在分组中</translation>
    </message>
    <message>
        <source>others already invited</source>
        <translation>已邀请其他人</translation>
    </message>
    <message>
        <source>participant not invited</source>
        <translation>参会者未被邀请</translation>
    </message>
    <message>
        <source>invalid group parameter for items value</source>
        <translation>分组参数无效</translation>
    </message>
</context>
<context>
    <name>Meeting</name>
    <message>
        <source>Paused sharing</source>
        <translation>已暂停共享</translation>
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
        <source>DesktopAudio</source>
        <translation>共享声音</translation>
    </message>
    <message>
        <source>DesktopAudioShareHint</source>
        <translation>会议中的所有人将听到您电脑的声音。</translation>
    </message>
    <message>
        <source>Please resume share first</source>
        <translation>请先恢复共享</translation>
    </message>
    <message>
        <source>Create player failed</source>
        <translation>无法创建电脑声音输出</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>BrushClearPromptDlg</name>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Blackboard content cannot be recovered upon clearing. Are you sure you wanted to clear all content?</source>
        <translation>清空后白板内容将无法恢复，确定要清空全部内容吗？</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Don&apos;t show again</source>
        <translation>不再提示</translation>
    </message>
</context>
<context>
    <name>BrushDeletePanel</name>
    <message>
        <source>Clear all</source>
        <translation>全部清空</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>小</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Big</source>
        <translation>大</translation>
    </message>
</context>
<context>
    <name>FontSettingsPanel</name>
    <message>
        <source>FontSettingsPanel</source>
        <translation>文字设置</translation>
    </message>
</context>
<context>
    <name>HintHelper</name>
    <message>
        <source>You can draw on the whiteboard now</source>
        <translation>现在可以在白板上书写了</translation>
    </message>
</context>
<context>
    <name>PenSettingsPanel</name>
    <message>
        <source>PenSettingsPanel</source>
        <translation>画笔设置</translation>
    </message>
</context>
</TS>
