/*
 * Holds the program's built-in texts in English and Chinese and finds one by table name and key.
 * The three-argument form does the search and depends on nothing but its arguments; the
 * two-argument form asks ZUVApp for the language at each call and passes it on, so no language is
 * cached here.
 */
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

// A text is returned as it stands here, placeholders included: "%1%" becomes "42%" once the caller
// fills in 42 with arg().
const Entry kEntries[] = {
    {"InfoPlist", "ShowFromApplicationHint",
     "ZUVMeeting cannot run from this location. Install it first and start the installed copy.",
     "ZUVMeeting 不能从此位置运行。请先安装，然后启动已安装的程序。"},
    {"InfoPlist", "OK", "OK", "确定"},
    {"Meeting", "AboutQt", "About Qt", "关于 Qt"},
    {"Meeting", "Reload", "Reload", "重新加载"},
    {"Meeting", "Network Error", "The home page could not be loaded.", "无法加载首页。"},
    {"Meeting", "Images", "Images (*.png *.jpg)", "图片 (*.png *.jpg)"},
    {"Meeting", "StopShareBeforeQuit", "Please stop sharing before you quit.", "请先停止共享，再退出。"},
    {"Meeting", "Ok", "OK", "确定"},
    {"Meeting", "Space Hint", "Not enough disk space", "磁盘空间不足"},
    {"Meeting", "Space Hint Detail",
     "Less than 512 MB is free where ZUVMeeting keeps its data. Free some space and start ZUVMeeting again.",
     "ZUVMeeting 存放数据的磁盘剩余空间不足 512 MB。请清理部分空间后重新启动 ZUVMeeting。"},
    {"Meeting", "Update Hint", "A new version of ZUVMeeting is ready:", "ZUVMeeting 新版本已就绪："},
    {"Meeting", "Update Hint Detail", "OK quits ZUVMeeting and opens the installer.",
     "点击“确定”将退出 ZUVMeeting 并打开安装程序。"},
    {"Meeting", "Update Downloading", "Downloading the new version: %1%", "正在下载新版本：%1%"},
    {"Meeting", "Update Refused", "The update was not installed", "未安装更新"},
    {"Meeting", "Update Refused Detail",
     "The downloaded package is not the one the update feed announced, so it was deleted.",
     "下载的更新包与更新源公布的不符，已将其删除。"},
};

}  // namespace

QString localized(const QString& table, const QString& key, bool chinese)
{
    // A linear scan where the first match wins, so a pair of table and key entered twice would
    // show its earlier text. Case and spaces count: "Ok" in "Meeting" and "OK" in "InfoPlist" are
    // different keys.
    for (const Entry& e : kEntries) {
        // Names are compared as Latin-1 while the texts are decoded as UTF-8, so a new table name
        // or key has to stay plain ASCII to be found.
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
