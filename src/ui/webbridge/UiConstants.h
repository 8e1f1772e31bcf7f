#pragma once

#include <BridgeMethods.h>

#include <QString>

// Constants many widget and tool units share.
static const QString QSS_PATH_FORMAT = QStringLiteral(":/qss/%1.qss");
static const QString QSS_COMMON_PATH = QStringLiteral(":/qss/Common.qss");
static const QString CHAT_TOOL_ID = QStringLiteral("chat_id");
static const QString QA_TOOL_ID = QStringLiteral("qa_id");
static const QString GROUP_DISCUSSION_TOOL_ID = QStringLiteral("group_discussion_id");
// The property holding the data object of a web window's page.
static const char PROPERTY_DATA[] = "DATA";
