#pragma once

// What the item configuration client needs of the conference manager: the meeting user, the
// tenant's application id, the interface language and the meeting record's server routes. The UI
// layer installs an implementation; without one there is no meeting record.

#include <QString>

class ItemConfigContext
{
public:
    virtual ~ItemConfigContext() = default;

    virtual QString meetingUid() = 0;
    virtual QString moxAppId() = 0;
    // "zh-CN" or "en-US".
    virtual QString currentLanguage() = 0;
    virtual bool hasMeetingInfo() = 0;
    // Base address of the meeting record's current server route; empty when it has none.
    virtual QString serverRoute() = 0;
    // Moves the record to its next route; false when it wrapped round to the first one.
    virtual bool switchServerRoute() = 0;
};
