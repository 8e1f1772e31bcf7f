/*
 * Loads a theme file into process-wide static state and answers colour and size lookups from it.
 * load registers the file as a Qt resource, applies its style sheet and opens its two INI files;
 * unload drops them again. A lookup turns enum values into their names, joins these into an INI
 * path and reads it through config. With no theme loaded, lookups give empty strings and zeros.
 */
#include "ZUVTheme.h"

#include <QApplication>
#include <QFile>
#include <QMetaEnum>
#include <QResource>

int (*g_pScaleCallback)(int) = nullptr;

namespace {
// Known by name from the start: a value streamed by another process names its type, and reading it
// back finds the type only by that name.
[[maybe_unused]] const bool g_themeTypesRegistered = [] {
    qRegisterMetaType<ZUVDpl::ZUVTheme>();
    qRegisterMetaType<ZUVDpl::ZUVTheme::Size>();
    qRegisterMetaType<ZUVDpl::ZUVTheme::Color>();
    qRegisterMetaType<ZUVDpl::ZUVTheme::Chroma>();
    qRegisterMetaType<ZUVDpl::ZUVTheme::Shape>();
    qRegisterMetaType<ZUVDpl::ZUVTheme::Border>();
    qRegisterMetaType<Qt::TextElideMode>();
    return true;
}();
} // namespace

namespace ZUVDpl {

QString ZUVTheme::m_strThemeFile;
std::unique_ptr<QSettings> ZUVTheme::m_spSettingsSize;
std::unique_ptr<QSettings> ZUVTheme::m_spSettingsColor;

namespace {
template <typename E>
QString keyOf(E value)
{
    // valueToKey returns null for a number that is no enumerator; the name is then empty.
    const char* key = QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value));
    return key ? QString::fromLatin1(key) : QString();
}
} // namespace

void ZUVTheme::load(const QString& themeFile)
{
    // The old theme goes first, so that its files do not stay registered under the same :/ZUVDpl
    // paths as the new ones.
    unload();
    m_strThemeFile = themeFile;
    // Must precede the reads below, which take the sheet and both INI files from :/ZUVDpl paths.
    QResource::registerResource(themeFile);
    if (qApp) {
        QFile sheet(":/ZUVDpl/ZUVDpl.qss");
        if (sheet.open(QIODevice::ReadOnly)) {
            qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
            sheet.close();
        }
    }
    m_spSettingsSize = std::make_unique<QSettings>(":/ZUVDpl/size.ini", QSettings::IniFormat);
    m_spSettingsColor = std::make_unique<QSettings>(":/ZUVDpl/color.ini", QSettings::IniFormat);
}

void ZUVTheme::unload()
{
    if (qApp)
        qApp->setStyleSheet(QString());
    if (!m_strThemeFile.isEmpty())
        QResource::unregisterResource(m_strThemeFile);
    m_spSettingsSize.reset();
    m_spSettingsColor.reset();
}

QVariant ZUVTheme::config(QSettings* settings, const QString& section, const QString& key, const QString& scope)
{
    if (!settings)
        return {};
    // With section Font, key Small and scope ZUVSwitch, Font/ZUVSwitch/Small is tried first and
    // Font/Small is the fallback.
    const QString defaultPath = QString("%1/%2").arg(section, key);
    const QString scopedPath = QString("%1/%2/%3").arg(section, scope, key);
    if (!scope.isEmpty() && settings->contains(scopedPath))
        return settings->value(scopedPath);
    return settings->value(defaultPath);
}

QString ZUVTheme::color(Color color, Chroma chroma)
{
    const QString colorName = keyOf(color);
    const QString chromaName = keyOf(chroma);
    if (!m_spSettingsColor)
        return {};
    // The empty scope makes a colour the same for all widget classes: Brand with SuperDark reads
    // Brand/SuperDark.
    return config(m_spSettingsColor.get(), colorName, chromaName, QString()).toString();
}

ZUVTheme::ColorShades ZUVTheme::color(Color c)
{
    // The order must follow the fields of ColorShades; all are QString, so a swapped pair would
    // still compile.
    return ColorShades{color(c, SuperDark), color(c, Dark), color(c, Neutral), color(c, Light), color(c, SuperLight)};
}

ZUVTheme::SizeConfig ZUVTheme::sizeConfig(Size size, const QString& classKey)
{
    const QString name = keyOf(size);
    if (!m_spSettingsSize)
        return {};
    SizeConfig out;
    // toInt turns a missing or non-numeric entry into 0, which ZUVSwitch and ZUVThemedButton take
    // as "leave unchanged".
    out.font = config(m_spSettingsSize.get(), "Font", name, classKey).toInt();
    out.icon = config(m_spSettingsSize.get(), "Icon", name, classKey).toInt();
    out.width = config(m_spSettingsSize.get(), "Width", name, classKey).toInt();
    out.height = config(m_spSettingsSize.get(), "Height", name, classKey).toInt();
    return out;
}

void ZUVTheme::setScaleCallback(int (*callback)(int))
{
    g_pScaleCallback = callback;
}

int ZUVTheme::dpiScale(int value)
{
    return g_pScaleCallback ? g_pScaleCallback(value) : value;
}

} // namespace ZUVDpl
