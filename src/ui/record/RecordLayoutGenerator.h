#pragma once

#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>

// One stream to place in the recorded picture.
struct STREAM_RECORD {
    QString streamId;
    QString nickname;
};

// Builds the record layout text: {"resolution_x", "resolution_y", "layout": [regions]}, each region's
// position as fractions of a 1280x720 canvas, or 1920x1080 while the large canvas is on. Main thread.
class RecordLayoutGenerator {
public:
    static void setUseLargeCanvas(bool on);
    static bool useLargeCanvas();
    static QRect getCanvas();
    static int getItemWidth();
    static int getItemHeight();

    static QString generateGalleryForOne(const QString& streamId, const QString& nickname);
    static QString generateGalleryForTwo(const QList<STREAM_RECORD>& records);
    static QString generateGallery(const QList<STREAM_RECORD>& records);
    static QString generateSpeaker(const QList<STREAM_RECORD>& records);

    static void generateJsonObject(QJsonObject& object, QRect canvas, QRect region, const QString& streamId,
                                   const QString& nickname);
    // The name as the recorder draws it: cut where its width reaches 90, "null" when empty.
    static QString shortenNickname(const QString& nickname);
    static QList<QRect> getRectsForSpeakerList(int count, QRect strip);
    static QList<QRect> getRectsForGalleary(QRect area, int n);
    static QList<QRect> getRectsForGallearyTwo(QRect area);

private:
    static QString layoutText(const QList<STREAM_RECORD>& records, const QList<QRect>& regions);
};
