#pragma once

// The random roll call: the teacher's and the students' copies of one classroom web page.

#include "PortalTool.h"

extern const char* const PROPERTY_EVENT_DATA;

class PickerTool : public PortalTool {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZUVTavora_IToolPlugin_IID)
    Q_INTERFACES(IToolPlugin)
public:
    explicit PickerTool(QObject* parent = nullptr);
};
