#pragma once

// The recordings' rows in the local database. The database belongs to the pre-meeting window, a
// floor above this one, which installs its store here at start-up; without one no row is written.

#include <QString>

struct RecordRow {
    QString conferenceId;
    QString conferenceName;
    QString fileName;
    QString beginTime;  // ISO 8601 with the local offset
    int seconds = 0;
    QString fullPath;
    QString sceneId;
};

class RecordStore {
public:
    virtual ~RecordStore() = default;
    // The new row's id, or empty when nothing was written.
    virtual QString addRow(const RecordRow& row) = 0;
    virtual void setDuration(const QString& id, int seconds) = 0;

    static void install(RecordStore* store);
    static RecordStore* installed();
};
