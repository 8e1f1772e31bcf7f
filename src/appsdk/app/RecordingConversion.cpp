/*
 * Keeps a recording's conversion state in files under its "tmp" folder and reads it afresh at each
 * call, so it survives a restart and can be shared between processes. pending combines the
 * presence of that folder with the absence of the finished mark. Deleting a segment first lists
 * its number and then removes its files. Separately, playable judges an MP4 through mp4Seconds,
 * which walks the file's boxes down to the movie header.
 */
#include "RecordingConversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>

namespace RecordingConversion {

namespace {

const char kFinishedMark[] = "converted";
const char kDeletedList[] = "deleted";

// One box of an MP4 file at `at`: its size (header included) and type; false when none fits
// before `end`.
bool readBox(QFile& file, qint64 at, qint64 end, qint64& size, QByteArray& type, int& header)
{
    if (at + 8 > end || !file.seek(at)) return false;
    const QByteArray head = file.read(8);
    if (head.size() != 8) return false;
    // A box starts with a 32-bit big-endian size and a four-letter type. Size 1 means that the
    // real size follows as 64 bits, making the header 16 bytes; size 0 means that the box runs to
    // the end of its surroundings.
    size = qFromBigEndian<quint32>(head.constData());
    type = head.mid(4, 4);
    header = 8;
    if (size == 1) {
        const QByteArray large = file.read(8);
        if (large.size() != 8) return false;
        size = static_cast<qint64>(qFromBigEndian<quint64>(large.constData()));
        header = 16;
    } else if (size == 0) {
        size = end - at;
    }
    // A size of at least the header keeps findBox moving forward and turns down a 64-bit size that
    // came out negative. A box reaching past the end is one whose writing was cut off.
    return size >= header && at + size <= end;
}

// The first box of `type` directly inside [from, end); its content's start and end.
bool findBox(QFile& file, qint64 from, qint64 end, const char* type, qint64& contentFrom, qint64& contentEnd)
{
    qint64 at = from, size = 0;
    QByteArray found;
    int header = 0;
    // The cap of 4096 boxes bounds the work on a damaged file made up of tiny boxes.
    for (int boxes = 0; boxes < 4096 && readBox(file, at, end, size, found, header); ++boxes) {
        if (found == type) {
            contentFrom = at + header;
            contentEnd = at + size;
            return true;
        }
        // Other boxes are skipped by their size without reading their content, so a large media
        // box costs no more than a small one.
        at += size;
    }
    return false;
}

}  // namespace

QString tmpFolder(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("tmp"));
}

bool hasTemporaryFiles(const QString& folder)
{
    // An empty name has to be caught here, as QDir takes it for the working directory and would
    // look at a "tmp" there.
    return !folder.isEmpty() && QFileInfo(tmpFolder(folder)).isDir();
}

bool finished(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo::exists(QDir(tmpFolder(folder)).filePath(kFinishedMark));
}

bool pending(const QString& folder)
{
    return hasTemporaryFiles(folder) && !finished(folder);
}

void markFinished(const QString& folder)
{
    // finished() looks at the existence of the mark and not at its content. Opening the file does
    // not create "tmp", so a folder without one gets no mark.
    QFile mark(QDir(tmpFolder(folder)).filePath(kFinishedMark));
    if (mark.open(QIODevice::WriteOnly)) mark.write("1\n");
}

void clearFinished(const QString& folder)
{
    if (!folder.isEmpty()) QFile::remove(QDir(tmpFolder(folder)).filePath(kFinishedMark));
}

QString lockPath(const QString& folder)
{
    return QDir(tmpFolder(folder)).filePath(QStringLiteral("converting.lock"));
}

int segmentOf(const QString& path)
{
    // "Talk.v2_12.mp4" has the base name "Talk.v2_12" and gives 12. Six digits at most keep
    // toInt() within range; a name ending in seven digits after the underscore does not match and
    // gives -1.
    static const QRegularExpression numbered(QStringLiteral("_([0-9]{1,6})\\z"));
    const QRegularExpressionMatch m = numbered.match(QFileInfo(path).completeBaseName());
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QList<int> deletedSegments(const QString& folder)
{
    QList<int> out;
    QFile list(QDir(tmpFolder(folder)).filePath(kDeletedList));
    if (folder.isEmpty() || !list.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : list.readAll().split('\n')) {
        bool ok = false;
        const int segment = line.trimmed().toInt(&ok);
        // Blank lines, text, negative numbers and repeats are passed over: the lines "3", "", "3"
        // and "-1" give a list with 3 alone.
        if (ok && segment >= 0 && !out.contains(segment)) out << segment;
    }
    return out;
}

bool deleteSegment(const QString& folder, int segment)
{
    if (!hasTemporaryFiles(folder) || segment < 0) return false;
    // A number already listed is not written twice, but the files are still removed below, so
    // calling again finishes a deletion that was interrupted.
    if (!deletedSegments(folder).contains(segment)) {
        QFile list(QDir(tmpFolder(folder)).filePath(kDeletedList));
        const QByteArray line = QByteArray::number(segment) + '\n';
        // The number must be in the list before any file goes: the transcoder passes over listed
        // segments, while an unlisted one with missing files would look like work to do.
        if (!list.open(QIODevice::WriteOnly | QIODevice::Append) || list.write(line) != line.size() || !list.flush())
            return false;
    }
    // The recorder's files of the segment: its pictures (one stream, or each of a composite's), its
    // layout and its sound.
    const QString n = QString::number(segment);
    // The anchors keep segments apart: for segment 1 "video_stream_1.bin" and
    // "video_stream_1_2.bin" match, while "video_stream_12.bin" does not.
    const QRegularExpression own(QStringLiteral("\\A(video_(stream|info)_%1(_[0-9]+)?\\.bin|video_layout_%1\\.bin|"
                                                "audio_stream_%1\\.pcm|audio_info_%1\\.bin)\\z")
                                     .arg(n));
    const QDir tmp(tmpFolder(folder));
    for (const QString& name : tmp.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (own.match(name).hasMatch()) QFile::remove(tmp.filePath(name));
    return true;
}

double mp4Seconds(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    qint64 moovFrom = 0, moovEnd = 0, from = 0, end = 0;
    if (!findBox(file, 0, file.size(), "moov", moovFrom, moovEnd) ||
        !findBox(file, moovFrom, moovEnd, "mvhd", from, end) || !file.seek(from))
        return -1;
    const QByteArray body = file.read(std::min<qint64>(end - from, 32));
    if (body.size() < 20) return -1;
    const char* p = body.constData();
    quint32 timescale = 0;
    quint64 duration = 0;
    // The first byte is the header's version. Version 1 has 64-bit times, which puts the timescale
    // at byte 20 and the duration at 24, 32 bytes in all; otherwise they are at 12 and 16, 20
    // bytes in all. A timescale of 1000 and a duration of 90500 give 90.5 seconds.
    if (p[0] == 1) {
        if (body.size() < 32) return -1;
        timescale = qFromBigEndian<quint32>(p + 20);
        duration = qFromBigEndian<quint64>(p + 24);
    } else {
        timescale = qFromBigEndian<quint32>(p + 12);
        duration = qFromBigEndian<quint32>(p + 16);
    }
    if (timescale == 0) return -1;
    return static_cast<double>(duration) / timescale;
}

bool playable(const QString& path)
{
    const QFileInfo info(path);
    // An existing path that is not a regular file, such as a folder, counts as playable; a missing
    // one does not.
    if (!info.isFile()) return info.exists();
    if (info.suffix().compare(QLatin1String("mp4"), Qt::CaseInsensitive) != 0) return true;
    return mp4Seconds(path) >= 0;
}

}  // namespace RecordingConversion
