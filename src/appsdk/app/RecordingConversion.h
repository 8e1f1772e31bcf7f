#pragma once

#include <QList>
#include <QString>

// What a recording's folder says of its conversion. The recorder leaves its temporary files in
// the folder's "tmp"; the transcoder writes the playable files beside it and, once its run has
// ended and the user has heard the outcome, leaves the mark "tmp/converted". A folder with
// temporary files and without the mark still has a conversion to do: it never started, or it was
// cut off (the transcoder killed, a logout, a power cut).
namespace RecordingConversion {

QString tmpFolder(const QString& folder);
bool hasTemporaryFiles(const QString& folder);
bool finished(const QString& folder);
// hasTemporaryFiles and not finished.
bool pending(const QString& folder);
void markFinished(const QString& folder);
void clearFinished(const QString& folder);
// The lock the transcoder holds while it converts the folder.
QString lockPath(const QString& folder);

// A folder holds one segment per recording of its meeting, converted to "<name>_<segment>". A
// recording deleted while others of the folder stay is listed in "tmp/deleted" (a segment number
// a line), which the transcoder passes over, and its segment's temporary files go.
// The segment a recording's file names ("<name>_<segment>.mp4"), or -1.
int segmentOf(const QString& path);
QList<int> deletedSegments(const QString& folder);
// False when the list could not be written; the segment's files are then left.
bool deleteSegment(const QString& folder, int segment);

// The length in seconds that an MP4 file's movie header gives, or -1 when the file has none (it
// is missing, is no MP4, or its writing never reached its end).
double mp4Seconds(const QString& path);
// Whether the file at path is a playable recording: an MP4 with its movie header, or any other
// file that exists.
bool playable(const QString& path);

}  // namespace RecordingConversion
