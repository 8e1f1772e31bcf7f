/*
 * Converts a tool window's layout to and from JSON and reads open modes from JSON. Writing
 * produces a nearly full object, while reading changes only fields whose key is present, so a
 * small object works as a patch on an existing layout. The maximized state has no key of its own:
 * it travels as width and height of 1 and is worked out again at the receiving end.
 */
#include "LayoutJson.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace {
// Whole numbers only; anything else reads as 0.
int wholeOf(const QJsonValue& v)
{
    // The range is tested before the cast, since converting a double outside the int range is
    // undefined. 3.0 gives 3, 2.5 fails the floor test and gives 0, and the string "3" gives 0
    // because it is no number.
    const double d = v.toDouble(0);
    if (!v.isDouble() || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(d);
}
}  // namespace

QJsonObject layoutDataToJson(const IToolPlugin::Config::Layout& l)
{
    QJsonObject o;
    o.insert(QStringLiteral("z"), l.z);
    o.insert(QStringLiteral("layer"), l.layer);
    // The normal rectangle is not sent for a maximized layout: left 0.2 and width 0.5 go out as 0
    // and 1.
    o.insert(QStringLiteral("left"), l.maximized ? 0.0 : double(l.left));
    o.insert(QStringLiteral("top"), l.maximized ? 0.0 : double(l.top));
    o.insert(QStringLiteral("width"), l.maximized ? 1.0 : double(l.width));
    o.insert(QStringLiteral("height"), l.maximized ? 1.0 : double(l.height));
    // Limits go out only as a pair: minWidth 300 with minHeight 0 writes neither key, and the
    // reader keeps its own values.
    if (l.minWidth > 0 && l.minHeight > 0) {
        o.insert(QStringLiteral("minWidth"), double(l.minWidth));
        o.insert(QStringLiteral("minHeight"), double(l.minHeight));
    }
    if (l.maxWidth > 0 && l.maxHeight > 0) {
        o.insert(QStringLiteral("maxWidth"), double(l.maxWidth));
        o.insert(QStringLiteral("maxHeight"), double(l.maxHeight));
    }
    o.insert(QStringLiteral("movable"), l.movable);
    o.insert(QStringLiteral("scalable"), l.scalable);
    o.insert(QStringLiteral("visible"), !l.minimized);
    o.insert(QStringLiteral("actionBarVisible"), l.actionBarVisible);
    o.insert(QStringLiteral("refreshable"), l.refreshable);
    o.insert(QStringLiteral("minimizable"), l.minimizable);
    o.insert(QStringLiteral("maximizable"), l.maximizable);
    o.insert(QStringLiteral("closable"), l.closable);
    return o;
}

void jsonToLayoutData(const QJsonObject& j, IToolPlugin::Config::Layout& l)
{
    // A key that is present but holds another type still writes the field, as 0 here and as false
    // in flag below.
    auto number = [&](const char* key, float& field) {
        if (j.contains(QLatin1String(key))) field = static_cast<float>(j.value(QLatin1String(key)).toDouble(0));
    };
    auto flag = [&](const char* key, bool& field) {
        if (j.contains(QLatin1String(key))) field = j.value(QLatin1String(key)).toBool(false);
    };
    auto whole = [&](const char* key, int& field) {
        if (j.contains(QLatin1String(key))) field = wholeOf(j.value(QLatin1String(key)));
    };
    number("left", l.left);
    number("top", l.top);
    whole("z", l.z);
    number("width", l.width);
    number("height", l.height);
    if (j.contains(QLatin1String("layer"))) l.layer = j.value(QLatin1String("layer")).toString();
    flag("actionBarVisible", l.actionBarVisible);
    flag("isCloseByH5", l.isCloseByH5);
    flag("refreshable", l.refreshable);
    flag("minimizable", l.minimizable);
    flag("maximizable", l.maximizable);
    flag("closable", l.closable);
    if (j.contains(QLatin1String("visible"))) l.minimized = !j.value(QLatin1String("visible")).toBool(false);
    flag("scalable", l.scalable);
    // Worked out on each call, also when j holds neither size: the fields then keep their old
    // values and so does the result. The comparison is exact, so 0.999 is not maximized.
    l.maximized = l.width == 1.0f && l.height == 1.0f;
    number("minWidth", l.minWidth);
    number("minHeight", l.minHeight);
    number("maxWidth", l.maxWidth);
    number("maxHeight", l.maxHeight);
    whole("optimalWidth", l.optimalWidth);
    whole("optimalHeight", l.optimalHeight);
}

void jsonToModes(const QJsonObject& json, QMap<QString, IToolPlugin::Config::Mode>& modes)
{
    if (!json.contains(QLatin1String("modes"))) return;
    for (const QJsonValue& v : json.value(QLatin1String("modes")).toArray()) {
        const QJsonObject o = v.toObject();
        IToolPlugin::Config::Mode mode;
        mode.name = o.value(QLatin1String("name")).toString();
        mode.remoteOpenType = o.value(QLatin1String("remoteOpenType")).toString();
        mode.localOpenType = o.value(QLatin1String("localOpenType")).toString();
        mode.local = o.value(QLatin1String("local")).toBool(false);
        // insert replaces, so of two entries with the same name the later one stays.
        modes.insert(mode.name, mode);
    }
}
