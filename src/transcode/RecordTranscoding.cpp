#include "RecordTranscoding.h"

#include "MacHelper.h"
#include "RecorderApi.h"
#include "RecordingConversion.h"
#include "TranscodeDialogs.h"
#include "TranscodeLog.h"
#include "platform/system/FileManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <thread>

RecordTranscoding::RecordTranscoding(QString name, QString folder, QString logFolder, QWidget* parent)
    : QDialog(parent), m_recordName(std::move(name)), m_recordFolder(std::move(folder))
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(400, 200);
    setWindowModality(Qt::WindowModal);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("bgFrame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(30, 30, 30, 30);
    auto* content = new QWidget(frame);
    content->setObjectName(QStringLiteral("contentWidget"));
    frameLayout->addWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(tr("Converting the meeting recording"), content);
    m_title->setObjectName(QStringLiteral("lbl_title"));
    m_title->setAlignment(Qt::AlignCenter);
    m_description = new QLabel(tr("A recording has to be converted before it can be watched"), content);
    m_description->setObjectName(QStringLiteral("lbl_description"));
    m_description->setAlignment(Qt::AlignCenter);
    // The dialog keeps its size: a longer line, as in English, wraps rather than being cut.
    m_description->setWordWrap(true);
    m_title->setWordWrap(true);
    m_progress = new QProgressBar(content);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(m_title);
    layout->addStretch();
    layout->addWidget(m_description);
    layout->addStretch();
    layout->addWidget(m_progress);
    layout->addStretch();
    setStyleSheet(QStringLiteral(
        "* { font-family: \"微软雅黑\"; }"
        "#bgFrame { background: white; border-radius: 5px; border: 1px solid #e6e8eb; }"
        "#lbl_title { font-size: 12pt; font-weight: 700; } #lbl_description { color: #666666; }"
        "#progressBar { border: 1px solid lightgray; background: white; color: black; text-align: center; }"));

    m_delayTimer = new QTimer(this);
    m_delayTimer->setSingleShot(true);
    connect(m_delayTimer, &QTimer::timeout, this, &RecordTranscoding::on_sig_delayed_show_Trigger);
    connect(this, &RecordTranscoding::sig_transcodeForceQuited, this, &RecordTranscoding::on_sig_transcodeForceQuited);
    connect(this, &RecordTranscoding::sig_recordTranscodingCallback, this,
            &RecordTranscoding::onSig_recordTranscodingCallback);
    connect(this, &RecordTranscoding::sig_transcodeCallReturned, this,
            &RecordTranscoding::on_sig_transcodeCallReturned);
    MacTranscodeHelper::getInstance()->initLog(logFolder.toUtf8().toStdString());
}

RecordTranscoding::~RecordTranscoding()
{
    if (m_worker.joinable()) m_worker.join();
}

int RecordTranscoding::progress() const { return m_progress->value(); }

void RecordTranscoding::showEvent(QShowEvent* event)
{
    if (!m_startArmed) {
        m_startArmed = true;
        m_delayTimer->start(1000);
    }
    QDialog::showEvent(event);
}

QString RecordTranscoding::cleanRecordName(QString name)
{
    static const QRegularExpression bad(QStringLiteral("[/\":*?<>|\\\\]"));
    return name.remove(bad);
}

bool RecordTranscoding::isOutputName(const QString& fileName, const QString& recordName)
{
    const QString prefix = recordName.isEmpty() ? QStringLiteral("record_") : recordName + QLatin1Char('_');
    const QRegularExpression pattern(QStringLiteral("\\A") + QRegularExpression::escape(prefix) +
                                     QStringLiteral("[0-9]+\\.(mp4|mp3)\\z"));
    return pattern.match(fileName).hasMatch();
}

void RecordTranscoding::on_sig_delayed_show_Trigger()
{
    // Abandoned before anything started: there is nothing to stop or remove.
    if (m_abandonRequested) {
        endProgram();
        return;
    }
    // One conversion per recording: a second (the Recordings page's Open, a start of the program
    // while the first still runs) leaves it to the first.
    if (QDir::isAbsolutePath(m_recordFolder) && RecordingConversion::hasTemporaryFiles(m_recordFolder)) {
        m_lock = std::make_unique<QLockFile>(RecordingConversion::lockPath(m_recordFolder));
        m_lock->setStaleLockTime(0);
        if (!m_lock->tryLock(0) && m_lock->error() == QLockFile::LockFailedError) {
            PrintLog("[%s]:another conversion of this recording runs", "on_sig_delayed_show_Trigger");
            endProgram();
            return;
        }
    }
    if (!p_beforeTranscode()) {
        // Nothing was converted, so earlier outputs of this recording stay.
        endProgram();
        return;
    }
    m_started = true;
    m_runStart = QDateTime::currentDateTime();
    m_outputsBefore.clear();
    const QString clean = cleanRecordName(m_recordName);
    for (const QFileInfo& f : QDir(m_recordFolder).entryInfoList(QDir::Files))
        if (isOutputName(f.fileName(), clean)) m_outputsBefore.insert(f.fileName(), f.lastModified());
    m_recordName = clean;
    // Until this run says it has ended, the recording counts as not converted.
    RecordingConversion::clearFinished(m_recordFolder);
    transcodeThreadMain();
}

bool RecordTranscoding::p_beforeTranscode()
{
    const QString tmpPath = m_recordFolder + QStringLiteral("tmp");
    // A folder that is no absolute path (none given) names no recording: read against the working
    // folder it would measure and convert whatever "tmp" lies there ("/tmp" from "/").
    if (!QDir::isAbsolutePath(m_recordFolder) || !QFileInfo(tmpPath).isDir()) {
        MessageDialog dialog(QApplication::translate("QApplication", "RecordingFolderNotExist").arg(tmpPath));
        dialog.setModal(true);
        dialog.exec();
        return false;
    }
    const qint64 size = p_folderSize(m_recordFolder);
    PrintLog("[%s]:folder size:%lld", "p_beforeTranscode", static_cast<long long>(size));
    const qint64 free = MacHelper::getFreeSpace(m_recordFolder);
    PrintLog("[%s]:left size:%lld", "p_beforeTranscode", static_cast<long long>(free));
    const auto need = static_cast<unsigned long long>(static_cast<double>(size) * 0.6);
    if (free >= 0 && static_cast<unsigned long long>(free) >= need) return true;
    // Nothing was written: the recording is free for a Delete while the user reads the note.
    m_lock.reset();
    MessageDialog dialog(QApplication::translate("QApplication", "PleaseReserveSpace")
                             .arg(QDir::homePath(), p_formatSpaceSize(static_cast<long long>(need))));
    dialog.setModal(true);
    dialog.exec();
    return false;
}

qint64 RecordTranscoding::p_folderSize(const QString& path)
{
    qint64 total = 0;
    const QDir dir(path);
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files)) total += f.size();
    // A link to a folder is no subfolder: one back to the folder itself measured it again at
    // every level, two of them without end.
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        total += p_folderSize(path + QLatin1Char('/') + sub);
    return total;
}

QString RecordTranscoding::p_formatSpaceSize(const long long& bytes)
{
    long long whole = bytes, fraction = 0;
    QString unit = QStringLiteral("B");
    if (bytes > 1024 && bytes < 1049600) {
        whole = bytes >> 10;
        fraction = (bytes * 1000 / 1024) % 1000;
        unit = QStringLiteral("K");
    } else if (bytes >= 1049600 && bytes < 1074790400) {
        const long long k = bytes >> 10;
        whole = bytes >> 20;
        fraction = (k * 1000 / 1024) % 1000;
        unit = QStringLiteral("M");
    } else if (bytes >= 1074790400) {
        const long long m = bytes >> 20;
        whole = bytes >> 30;
        fraction = (m * 1000 / 1024) % 1000;
        unit = QStringLiteral("G");
    }
    return QStringLiteral("%1.%2%3").arg(whole).arg(fraction, 3, 10, QLatin1Char('0')).arg(unit);
}

QStringList RecordTranscoding::p_removeAllMp4(const QString& folder)
{
    QStringList removed;
    const QString name = cleanRecordName(m_recordName);
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) {
        if (!isOutputName(f.fileName(), name)) continue;
        // Only what this run wrote: new files, or files it rewrote.
        auto before = m_outputsBefore.constFind(f.fileName());
        if (before != m_outputsBefore.constEnd() && f.lastModified() == before.value()) continue;
        if (QFile::remove(f.absoluteFilePath())) removed << f.fileName();
    }
    return removed;
}

// Carries the conversion's reports to the window. Never deleted: the worker may outlive the
// window (the process ends while the conversion call is still returning).
class TranscodeRelay : public QObject {
    Q_OBJECT
signals:
    void report(int type, QString text);
    void forceQuited();
    void callReturned();
};

TranscodeRelay* RecordTranscoding::relay()
{
    if (!m_relay) {
        m_relay = new TranscodeRelay;
        connect(m_relay, &TranscodeRelay::report, this, &RecordTranscoding::sig_recordTranscodingCallback);
        connect(m_relay, &TranscodeRelay::forceQuited, this, &RecordTranscoding::sig_transcodeForceQuited);
        connect(m_relay, &TranscodeRelay::callReturned, this, &RecordTranscoding::sig_transcodeCallReturned);
    }
    return m_relay;
}

void RecordTranscoding::transcodeThreadMain()
{
    // The name is cleaned on the main thread before the worker starts.
    const std::string folderBytes = m_recordFolder.toUtf8().toStdString();
    const std::string tmpBytes = (m_recordFolder + QStringLiteral("tmp/")).toUtf8().toStdString();
    const std::string nameBytes = m_recordName.toUtf8().toStdString();
    TranscodeRelay* r = relay();
    m_worker = std::thread([=] {
        zuv::recorder::RecorderApi::Transcode(tmpBytes, folderBytes, nameBytes, [r](int type, const std::string& text) {
            emit r->report(type, QString::fromUtf8(text.c_str()));
        });
        emit r->callReturned();
    });
}

void RecordTranscoding::onSig_recordTranscodingCallback(int type, QString text)
{
    if (m_abandonRequested || m_ended) return;
    if (type == 0) {
        bool ok = false;
        int p = text.toInt(&ok, 10);
        if (!ok) p = 0;
        PrintLog("[%s]:transcode callback type=%d progress=%d", "onSig_recordTranscodingCallback", type, p);
        m_progress->setValue(p);
        return;
    }
    if (type == 1) {
        PrintLog("[%s]:transcode finished type=%d", "onSig_recordTranscodingCallback", 1);
        m_progress->setValue(100);
        // The output is whole: the recordings list may delete it while the notes wait for the user.
        m_lock.reset();
        // The recording ended without its stop (the program was killed) or its files were
        // damaged: the user hears what of it was kept.
        const QString kept = keptText(text);
        if (!kept.isEmpty()) {
            MessageDialog dialog(kept);
            dialog.setModal(true);
            dialog.exec();
            if (m_ended) return;
        }
        RecordingConversion::markFinished(m_recordFolder);
        openRecordFolder(true);
        endProgram();
        return;
    }
    PrintLog("[%s]:transcode error type=%d", "onSig_recordTranscodingCallback", type);
    MessageDialog dialog(QApplication::translate("QApplication", "TranscodeFailed"));
    dialog.setModal(true);
    dialog.exec();
    if (m_ended) return;
    // The user has heard it: the next start does not try again (the Recordings page's Open does).
    RecordingConversion::markFinished(m_recordFolder);
    if (!m_recordFolder.isEmpty()) {
        p_removeAllMp4(m_recordFolder);
        openRecordFolder(false);
    }
    endProgram();
}

void RecordTranscoding::closeEvent(QCloseEvent* event)
{
    if (m_closeAllowed) {
        event->accept();
        return;
    }
    event->ignore();
    TranscodingCloseDialog dialog;
    dialog.setModal(true);
    if (dialog.exec() != QDialog::Accepted || m_ended) return;
    m_abandonRequested = true;
    m_closeAllowed = true;
    TranscodeRelay* r = relay();
    zuv::recorder::RecorderApi::QuitTranscode([r](int, const std::string&) { emit r->forceQuited(); });
    hide();
}

void RecordTranscoding::on_sig_transcodeForceQuited()
{
    if (m_ended) return;
    p_removeAllMp4(m_recordFolder);
    endProgram();
}

void RecordTranscoding::on_sig_transcodeCallReturned()
{
    // The stop came after the conversion had ended: no confirmation follows, so end here.
    if (m_abandonRequested && !m_ended) {
        p_removeAllMp4(m_recordFolder);
        endProgram();
    }
}

QString RecordTranscoding::keptText(const QString& report)
{
    QStringList lines;
    for (const QString& item : report.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype space = item.lastIndexOf(QLatin1Char(' '));
        const QString what = item.left(space);
        const qint64 value = item.mid(space + 1).toLongLong();
        if (what == QLatin1String("kept")) {
            const qint64 seconds = value / 1000;
            const QString kept = QStringLiteral("%1:%2:%3")
                                     .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                     .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'))
                                     .arg(seconds % 60, 2, 10, QLatin1Char('0'));
            lines << QApplication::translate("QApplication", "RecordingKeptUpToItsEnd").arg(kept);
        } else if (what == QLatin1String("layout")) {
            lines << QApplication::translate("QApplication", "RecordingLayoutLost").arg(value);
        } else if (what == QLatin1String("sound only")) {
            lines << QApplication::translate("QApplication", "RecordingPicturesLost");
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void RecordTranscoding::openRecordFolder(bool sayWhere)
{
    // Deleted from the recordings list while a note waited.
    if (m_recordFolder.isEmpty() || !QFileInfo::exists(m_recordFolder)) return;
    if (zuv::platform::desktopHasFileManager()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_recordFolder));
        return;
    }
    PrintLog("[%s]:no file manager for folders", "openRecordFolder");
    if (!sayWhere) return;
    MessageDialog dialog(
        QApplication::translate("QApplication", "RecordingSavedIn").arg(QDir::cleanPath(m_recordFolder)));
    dialog.setModal(true);
    dialog.exec();
}

void RecordTranscoding::endProgram()
{
    if (m_ended) return;
    m_ended = true;
    m_closeAllowed = true;
    close();
    QCoreApplication::quit();
}

#include "RecordTranscoding.moc"
