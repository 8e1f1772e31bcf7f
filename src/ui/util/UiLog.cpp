/*
 * Maps numeric levels onto one Qt category: 0-1 debug, 2-3 info, everything else warning.
 */
#include "UiLog.h"

Q_LOGGING_CATEGORY(lcZuvUi, "zuv.ui")

void UiOutputLog(int level, const QString& text)
{
    switch (level) {
    case 0:
    case 1: qCDebug(lcZuvUi).noquote() << text; break;
    case 2:
    case 3: qCInfo(lcZuvUi).noquote() << text; break;
    default: qCWarning(lcZuvUi).noquote() << text; break;
    }
}
