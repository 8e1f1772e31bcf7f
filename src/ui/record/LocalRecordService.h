#pragma once

#include <RecordService.h>

#include "CloudRecord.h"

class QWidget;

// The settings entry of the recordings not converted yet: folder to record name.
inline constexpr char kUnconvertedRecordsKey[] = "Record/Unconverted";

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>
#include <utility>

// A participant as a multi-stream recording places it.
struct RecordParticipant {
    QString userId;
    QString name;
    bool host = false;
    QStringList cameraTracks;  // none for a participant without a camera
    QString screenTrack;
};

// The meeting's participants at the moment a multi-stream layout is built.
struct RecordScene {
    QList<RecordParticipant> participants;  // in the meeting's participant order
    std::optional<RecordParticipant> host, myself, sharer;
    bool sharing = false;
};

// What the recording service reaches in the meeting, the recorder and the disk; by default the
// conference manager, the recording controller, the local database and the file system answer.
struct RecordRoad {
    std::function<qint64(const QString& folder)> freeBytes;
    std::function<bool()> canStartRecording;
    std::function<bool()> allAudioMuted;
    std::function<QString()> recordPath;  // ends in "/"; empty without recording settings
    struct Meeting {
        QString name, conferenceId, rtcConferenceId;
    };
    std::function<std::optional<Meeting>()> meeting;
    std::function<QString(int mode)> singleStreamUid;
    // The layout the video area shows (a VideoLayout), for a meeting that has told the service none.
    std::function<int()> videoLayout;
    std::function<QString(int mode)> multistreamLayout;  // empty when none can be built
    std::function<int(bool single, const QString& uid, const QString& tmpFolder, const QString& layout)>
        start;
    std::function<void()> stop, pause, resume, resetRecording;
    std::function<void(const QString& uid)> switchRecording;
    std::function<void(const QString& layout)> updateLayout;
    // Writes the row; returns its id, empty when it was not written.
    std::function<QString(const QString& fileName, const QString& fullPath, const Meeting& meeting,
                          int seconds)>
        addRow;
    std::function<void(const QString& rowId, int seconds)> updateRow;
    std::function<bool()> reconnecting;
    // Whether another participant records locally, as the recording controller knows it.
    std::function<bool()> otherLocalRecording;
    std::function<bool(const QString& key, bool withCancel)> message;  // true when confirmed
    std::function<void(int level, const QString& text)> log;
    // A usage event with text properties.
    std::function<void(const QString& event, const QList<std::pair<QString, QString>>& properties)> event;
    std::function<QString()> meetingId;
    // Keeps (or forgets) a folder whose recording is not converted yet, where a later start of
    // the program finds it.
    std::function<void(const QString& folder, const QString& name, bool keep)> keepUnconverted;
    // Starts a helper program without waiting for it; false when it did not start.
    std::function<bool(const QString& program, const QStringList& arguments)> startProgram;

    static RecordRoad conference();
    // The body of the box of a message key, in the key's own translation context.
    static QString messageText(const QString& key);
    // The usage events' sender.
    static void sendEvent(const QString& event, const QList<std::pair<QString, QString>>& properties);
};

// The user's own local recording end to end, and the meeting's recording state. Main thread,
// except setIsLocalRecording, which the SDK's thread may call; the state it shares is atomic.
class LocalRecordService : public QObject, public RecordService {
    Q_OBJECT
public:
    explicit LocalRecordService(RecordRoad road = RecordRoad::conference(), QObject* parent = nullptr,
                                CloudRecordRoad cloud = CloudRecordRoad::conference());

    static LocalRecordService* instance();

    // "hh:mm:ss"; hours past 24 keep counting.
    static QString formatDuration(int seconds);
    // The meeting's name without the characters file names cannot hold.
    static QString cleanName(const QString& name);
    // The layout of a multi-stream recording in a video layout mode: during a share the shared
    // screen over every camera; in the grid the host (or we) first, then the others; in the list
    // and float modes the main speaker over the others. Hosts come right after the first stream,
    // named with the host mark. Empty when nobody anchors it or the mode has no layout.
    static QString generateMultistreamLayout(int mode, const RecordScene& scene, const QString& mainSpeakerUid,
                                             const std::function<void(int, const QString&)>& log = {});
    // The properties of the event of a started recording.
    static QList<std::pair<QString, QString>> startRecordProperties(bool cloud, bool single, int layoutMode,
                                                                   const QString& meetingId);
    void SensorsData_startRecord(bool cloud, bool single);

    void reset();
    // The meeting's recording for the transcoder, once: false when none was made (or it was
    // already taken). It stays kept as unconverted until its conversion has ended.
    bool takeRecording(QString& name, QString& folder);
    // Kept recordings whose conversion has not ended: never handed to the transcoder (the
    // program was killed or crashed) or cut off (the transcoder was killed). Those converted or
    // gone are forgotten; the others stay kept until their conversion ends.
    struct Unconverted {
        QString name, folder;
    };
    static QList<Unconverted> takeUnconverted();
    // Forgets a kept recording (it was deleted): no later start converts it.
    static void forgetUnconverted(const QString& folder);
    // Starts the conversion of the recording taken, once the recorder has closed its files: from
    // here, since the meeting window that took it may be gone by then. One whose transcoder does
    // not start stays kept as unconverted, so the next start converts it.
    void startConversion(const QString& program, const QStringList& arguments);

    bool beforeLocalRecord();
    void startLocalRecord(bool single);
    bool beforeStopLocalRecord();
    void stopLocalRecord(bool userAction);
    void pauseRecord();
    void resumeRecord();
    void layoutChanged(int mode) override;
    void mainSpeakerChanged(const QString& uid) override;
    void meetingHostChanged() override;
    void updateRecordBarStatus(RecordBarView* bar, bool hideBar) override;
    void startDurationTimer();

    // The cloud recording: only the host starts and ends it; others ask the host.
    bool beforeCloudRecord(QWidget* unused = nullptr);
    void requestStartCloudRecording();
    void refuseStartCloudRecording(const QString& uid);
    void startCloudRecord();
    void endCloudRecord(bool confirm);
    void p_showCloudRecordFailed();
    void SensorsData_onRequestCloudRecord(bool noMoreTips, bool accepted);
    // The stop command of the toolbars and menus, for a cloud or a local recording.
    void stopRecord() override;

    void setIsLocalRecording(bool self, int status) override;
    void setIsCloudRecording(bool recording) override;
    bool isCloudRecording() override { return m_cloudRecording.load(); }
    void onRecordPrivilegeChanged(bool allowed) override;
    void videoStreamChanged() override;
    void participantChanged() override;

    std::atomic<int> localRecordStatus{1};
    std::atomic<bool> isOtherLocalRecording{false};
    int recordSeconds = 0;
    QString timeDisplay = QStringLiteral("00:00:00");
    // -1 until the video area tells of a layout: then the one it shows (currentLayoutMode).
    int layoutMode = -1;
    int currentLayoutMode() const;
    bool hasLocalRecord = false;
    QString recordFolder;
    QString mainSpeakerUid;
    bool isPaused = false;
    QString recordName;
    bool isSingleStream = false;
    int recordCount = 0;
    QString rowId;  // the running recording's database row; empty when none was written
    QTimer durationTimer;

public slots:
    void onSigTimeout();
    void onLocalRecordStatusChanged(int status);
    void onCloudRecordFailed();

signals:
    void sig_selfLocalRecordStatus(int status);
    void sig_cloudRecordStatus(bool on);
    void sig_otherRecording(int type, bool on);
    void sig_timeDisplayUpdated(const QString& text);
    void sig_recordPaused();
    void sig_recordResumed();
    void sig_recordPrivilegeChanged(bool, bool allowed);
    void sig_cloudRecordFailed();
    void sig_hostChanged();

private:
    QString p_getRecordingPath();
    qint64 freeMiB(const QString& folder);
    void p_updateRecord();
    // The running recording's end: timer, recorder and row.
    void endRunning();
    QString multistreamLayout();

    RecordRoad m_road;
    CloudRecordRoad m_cloud;
    std::atomic<bool> m_cloudRecording{false};
};
