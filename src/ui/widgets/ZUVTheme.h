/*
 * Declares the theme's enums, its result structs and the static lookups over them. Enumerator
 * names matter at run time: those of Size, Color and Chroma are the keys in the theme's INI files,
 * so renaming one also changes what is looked up.
 */
#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace ZUVDpl {

// Colours, sizes and the application style sheet of the ZUVDpl widget set, from a compiled theme
// resource file. Static state; main (GUI) thread only.
class ZUVTheme {
    // Gives the class a meta-object without a QObject base; Q_ENUM registers the enums in it, and
    // the lookups read the names from there.
    Q_GADGET
public:
    enum Size { SuperLarge, Large, Medium, Small, SuperSmall };
    Q_ENUM(Size)
    enum Color { Brand, Success, Information, Warning, Danger, Normal };
    Q_ENUM(Color)
    enum Chroma { SuperDark, Dark, Neutral, Light, SuperLight };
    Q_ENUM(Chroma)
    enum Shape { Round, Square };
    Q_ENUM(Shape)
    enum Border { Whole, Line, None };
    Q_ENUM(Border)

    struct SizeConfig {
        // In each field 0 means that the theme sets no value.
        int icon = 0;
        int font = 0;
        int width = 0;
        int height = 0;
    };
    struct ColorShades {
        QString superDark;
        QString dark;
        QString neutral;
        QString light;
        QString superLight;
    };

    static void load(const QString& themeFile);
    static void unload();
    static QString color(Color color, Chroma chroma);
    static ColorShades color(Color color);
    static QVariant config(QSettings* settings, const QString& section, const QString& key, const QString& scope);
    static SizeConfig sizeConfig(Size size, const QString& classKey);
    static void setScaleCallback(int (*callback)(int));
    static int dpiScale(int value);

private:
    static QString m_strThemeFile;
    // Both settings are null before load and after unload; the lookups test for that.
    static std::unique_ptr<QSettings> m_spSettingsSize;
    static std::unique_ptr<QSettings> m_spSettingsColor;
};

} // namespace ZUVDpl

// Set through setScaleCallback and read by dpiScale; null means that values pass unscaled.
extern int (*g_pScaleCallback)(int);
