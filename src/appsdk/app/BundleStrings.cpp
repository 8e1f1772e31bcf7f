#include "BundleStrings.h"

#include "ZUVApp.h"

#include <QHash>

namespace BundleStrings {

namespace {

struct Entry {
    const char* table;
    const char* key;
    const char* english;
    const char* chinese;
};

const Entry kEntries[] = {
    {"InfoPlist", "ShowFromApplicationHint",
     "ZUVMeeting cannot run from this location. Install it first and start the installed copy.",
     "ZUVMeeting 不能从此位置运行。请先安装，然后启动已安装的程序。"},
    {"InfoPlist", "OK", "OK", "确定"},
    {"Meeting", "AboutQt", "About Qt", "关于 Qt"},
    {"Meeting", "Reload", "Reload", "重新加载"},
    {"Meeting", "StopShareBeforeQuit", "Please stop sharing before you quit.", "请先停止共享，再退出。"},
};

}  // namespace

QString localized(const QString& table, const QString& key, bool chinese)
{
    for (const Entry& e : kEntries) {
        if (table == QLatin1String(e.table) && key == QLatin1String(e.key)) {
            return QString::fromUtf8(chinese ? e.chinese : e.english);
        }
    }
    return key;
}

QString localized(const QString& table, const QString& key)
{
    return localized(table, key, ZUVApp::getInstance()->isChinese());
}

}  // namespace BundleStrings
