#pragma once

// The in-class exercise (a temporary question): the teacher's and the students' copies of one classroom web page.

#include "PortalTool.h"

extern const char* const PROPERTY_ITEMS_EVENT_DATA;
extern const char* const PROPERTY_IS_HISTORY_SYNC;

class QuizTool : public PortalTool {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZUVTavora_IToolPlugin_IID)
    Q_INTERFACES(IToolPlugin)
public:
    explicit QuizTool(QObject* parent = nullptr);
};
