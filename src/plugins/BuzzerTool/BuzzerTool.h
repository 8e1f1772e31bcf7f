#pragma once

// The buzzer responder (rush to answer) on the meeting-tools server: the teacher's and the students' copies of one classroom web page.

#include "PortalTool.h"

extern const char* const PROPERTY_EVENT_DATA;

class BuzzerTool : public PortalTool {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZUVTavora_IToolPlugin_IID)
    Q_INTERFACES(IToolPlugin)
public:
    explicit BuzzerTool(QObject* parent = nullptr);
};
