/*
 * Answers questions about pixel density and scale. The density comes from a fixed table keyed by
 * the machine identifier, while the scale factor and the screen's resolution are asked of Qt on
 * each call. The pixel and point conversions both go through getScreenScaleFactor, so they follow
 * the primary screen's current ratio.
 */
#include "sdk/ScreenUtil.h"

#include <sys/utsname.h>

#include <QGuiApplication>
#include <QScreen>
#include <unordered_map>

namespace {

const std::unordered_map<std::string, int>& dpiTable()
{
    // Filled once, on the first call, and only read afterwards. emplace keeps the first entry if
    // an identifier is listed twice.
    static const std::unordered_map<std::string, int> table = [] {
        std::unordered_map<std::string, int> t;
        auto add = [&t](int dpi, std::initializer_list<const char*> ids) {
            for (const char* id : ids) t.emplace(id, dpi);
        };
        add(132, {"iPad1,1", "iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"});
        add(163, {"iPhone1,1", "iPhone1,2", "iPhone2,1", "iPad2,5", "iPad2,6", "iPad2,7"});
        add(264, {"iPad3,1", "iPad3,2", "iPad3,3", "iPad3,4", "iPad3,5", "iPad3,6", "iPad4,1", "iPad4,2",
                  "iPad4,3", "iPad5,3", "iPad5,4", "iPad6,3", "iPad6,4", "iPad6,7", "iPad6,8", "iPad6,11",
                  "iPad6,12", "iPad7,1", "iPad7,2", "iPad7,3", "iPad7,4", "iPad7,5", "iPad7,6", "iPad7,11",
                  "iPad7,12", "iPad8,1", "iPad8,2", "iPad8,3", "iPad8,4", "iPad8,5", "iPad8,6", "iPad8,7",
                  "iPad8,8", "iPad11,3", "iPad11,4", "iPad11,6", "iPad11,7", "iPad13,1", "iPad13,2", "i386",
                  "x86_64"});
        add(326, {"iPhone3,1", "iPhone3,2", "iPhone3,3", "iPhone4,1", "iPhone5,1", "iPhone5,2", "iPhone5,3",
                  "iPhone5,4", "iPhone6,1", "iPhone6,2", "iPhone7,1", "iPhone7,2", "iPhone8,1", "iPhone8,2",
                  "iPhone8,4", "iPhone9,1", "iPhone9,3", "iPhone10,1", "iPhone10,4", "iPhone11,8",
                  "iPhone12,1", "iPhone12,8", "iPad4,4", "iPad4,5", "iPad4,6", "iPad4,7", "iPad4,8",
                  "iPad4,9", "iPad5,1", "iPad5,2", "iPad11,1", "iPad11,2"});
        add(401, {"iPhone9,2", "iPhone9,4", "iPhone10,2", "iPhone10,5"});
        add(458, {"iPhone10,3", "iPhone10,6", "iPhone11,2", "iPhone11,4", "iPhone11,6", "iPhone12,3",
                  "iPhone12,5", "iPhone13,4"});
        add(460, {"iPhone13,2", "iPhone13,3"});
        add(476, {"iPhone13,1"});
        return t;
    }();
    return table;
}

QScreen* primaryScreen()
{
    // qGuiApp is null until the application object exists, so the callers get their fallback
    // values instead of asking Qt too early.
    return qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
}

}  // namespace

int ScreenUtil::dpiForMachine(const std::string& machine)
{
    auto it = dpiTable().find(machine);
    // An identifier that is not in the table gets 458; "x86_64" is listed and gives 264.
    return it == dpiTable().end() ? 458 : it->second;
}

int ScreenUtil::GetDPI()
{
    struct utsname info {};
    if (uname(&info) != 0) return dpiForMachine("");
    return dpiForMachine(info.machine);
}

float ScreenUtil::toPt(int pixels)
{
    return static_cast<float>(pixels) / getScreenScaleFactor();
}

int ScreenUtil::toPx(float points)
{
    // The cast drops the fraction: 10.5 points at a scale of 1.5 are 15.75, which gives 15 pixels.
    // Converting back with toPt then gives 10, not 10.5.
    return static_cast<int>(points * getScreenScaleFactor());
}

QSizeF ScreenUtil::getScreenSize()
{
    QScreen* screen = primaryScreen();
    // A default QSizeF is Qt's invalid size, with -1 for width and height, so callers can test
    // isValid.
    if (!screen) return {};
    return {screen->physicalDotsPerInchX(), screen->physicalDotsPerInchY()};
}

float ScreenUtil::getScreenScaleFactor()
{
    QScreen* screen = primaryScreen();
    return screen ? static_cast<float>(screen->devicePixelRatio()) : 1.0f;
}
