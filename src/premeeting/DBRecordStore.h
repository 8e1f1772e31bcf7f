#pragma once

// The local recording service's rows kept in the pre-meeting window's database.

#include <RecordStore.h>

class DBRecordStore : public RecordStore {
public:
    QString addRow(const RecordRow& row) override;
    void setDuration(const QString& id, int seconds) override;

    // Puts the one store of the process behind the recording service.
    static void install();
};
