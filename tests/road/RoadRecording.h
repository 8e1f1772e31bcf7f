#pragma once

// What the road tests read of a local recording: the MP4 as a player reads it, the test camera's
// pictures in it, and one person's "Record One Video" with its conversion.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

#include "RoadDriver.h"

namespace zuv::road {

constexpr int kPcmBytesPerMs = 96;  // the recorder's sound file: 48 kHz, 16-bit mono

// What a program prints, run to its end.
QByteArray output(const QString& program, const QStringList& args);

// The MP4 as a player reads it (ffprobe and ffmpeg of the system, a player's own decoders).
struct Mp4 {
    QString file;
    double seconds() const;
    QImage pictureAt(double s, const QString& keepAs) const;
    // The length of one of its tracks ("v:0", "a:0").
    double trackSeconds(const QString& track) const;
    // The sound between from and to (seconds), mono at 48 kHz.
    std::vector<qint16> sound(double from, double to) const;
};

// The test camera's pictures in a decoded picture of the recording: blocks of cells (4 by 4
// pixels) in the camera's greys, at least `minCells` of them and mostly of its dark ground (the
// names written in white on the black around the pictures are none of them, nor is an avatar).
std::vector<QRect> cameraPictures(const QImage& picture, int minCells = 200);

// Whether a camera block shows the same in every look. The test camera's bar comes back to the
// same column once a cycle, so two looks a whole number of cycles apart (a pause between them
// shifts the camera's time against the recording's) show one picture of a live camera: only a
// block alike in all of three looks is still.
bool stillIn(const std::vector<QImage>& looks, const QRect& block);

// One person's recording of one video ("Record One Video"), and its conversion once his meeting
// has ended, whoever ended it.
class OneVideoRecording {
public:
    OneVideoRecording(Desk& desk, Client& who, Artifacts& artifacts)
        : m_desk(desk), m_who(who), m_artifacts(artifacts)
    {
    }

    QString pcm() const;
    qint64 recordedMs() const;
    // Record > Local record > Record One Video in his window, until his sound file comes.
    bool start(unsigned long window);
    // The user whose video his recording follows, as his engine was asked for it; "" if never.
    QString followed() const;
    // The recorder's pause file holds the segment's start and its stop; the seconds between them.
    double recordedS() const;
    // His transcoder's MP4 once it has ended, its notes answered; `cutOff` tells whether one
    // of them said the recording was cut off or damaged.
    QString converted(bool& cutOff);
    // The whole recording converted, and a camera picture that moves in it from its first
    // quarter to its last.
    void check(const QString& file);

private:
    Desk& m_desk;
    Client& m_who;
    Artifacts& m_artifacts;
};

// Alice makes Bob the host from her participant list; in the gallery the meeting starts in, both
// cameras on, he records one video, and so does she, now a participant: both follow the host's
// video, his own camera. While both record, Bob ends the meeting for everyone. His recording holds
// his camera, moving; hers is whole (its stop written as her meeting ended, not cut off) and holds
// his moving picture too.
void oneVideoEachAfterHandOver(Pair& pair, Artifacts& artifacts);

}  // namespace zuv::road
