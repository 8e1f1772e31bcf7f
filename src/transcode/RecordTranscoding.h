#pragma once

#include <QDateTime>
#include <QDialog>
#include <QMap>
#include <QString>

#include <memory>
#include <thread>

class QLabel;
class QLockFile;
class QProgressBar;
class QTimer;
class TranscodeRelay;

// The transcoder's window and the owner of its one conversion: checks the record folder a
// second after it shows, runs the conversion on a worker thread, shows progress and ends the
// program. Main thread; the worker only emits signals, and ends before the window goes.
class RecordTranscoding : public QDialog {
    Q_OBJECT
public:
    RecordTranscoding(QString name, QString folder, QString logFolder, QWidget* parent = nullptr);
    ~RecordTranscoding() override;

    bool p_beforeTranscode();
    static qint64 p_folderSize(const QString& path);
    static QString p_formatSpaceSize(const long long& bytes);
    // Removes this recording's outputs that this run wrote (all of them when no run
    // started). Returns the names removed.
    QStringList p_removeAllMp4(const QString& folder);
    // The output-name test: prefix, digits, ".mp4" or ".mp3".
    static bool isOutputName(const QString& fileName, const QString& recordName);
    static QString cleanRecordName(QString name);
    // What the user is told of a conversion's finish report ("kept <ms>;layout <streams>;sound
    // only <segments>"); empty when all of the recording was whole.
    static QString keptText(const QString& report);

    QString recordName() const { return m_recordName; }
    int progress() const;

signals:
    void sig_recordTranscodingCallback(int type, QString text);
    void sig_transcodeForceQuited();
    void sig_transcodeCallReturned();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void onSig_recordTranscodingCallback(int type, QString text);
    void on_sig_transcodeForceQuited();
    void on_sig_delayed_show_Trigger();
    void on_sig_transcodeCallReturned();

private:
    void transcodeThreadMain();
    void endProgram();
    // In the file manager where the desktop has one; otherwise, when sayWhere, a message names it.
    void openRecordFolder(bool sayWhere);
    TranscodeRelay* relay();

    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QProgressBar* m_progress = nullptr;
    QTimer* m_delayTimer = nullptr;
    QString m_recordName;
    QString m_recordFolder;
    bool m_startArmed = false;
    bool m_abandonRequested = false;
    bool m_closeAllowed = false;
    bool m_started = false;
    bool m_ended = false;
    QDateTime m_runStart;
    QMap<QString, QDateTime> m_outputsBefore;
    TranscodeRelay* m_relay = nullptr;
    std::unique_ptr<QLockFile> m_lock;  // held while this program converts the recording
    // Still writing its last log lines when the end is reported: the program's end must not
    // free the log under it.
    std::thread m_worker;
};
