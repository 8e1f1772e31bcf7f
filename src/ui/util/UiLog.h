#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcZuvUi)

// The UI's leveled log line (0 verbose .. 4 error); lands in the application log via Qt's message log.
void UiOutputLog(int level, const QString& text);
