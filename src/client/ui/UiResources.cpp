/*
 * Loads the meeting UI's resource bundles, style sheet and translations from the Resources folder
 * beside the application's own folder. The application object must exist first, since the paths,
 * the style sheet and the translators' parent all come from it. Translators are kept for the life
 * of the application because Qt uses an installed translator without owning it. A translation that
 * fails to load is skipped without an error, and the source texts show instead.
 */
#include "UiResources.h"

#include "UiConstants.h"
#include "util/Utils.h"

#include <QApplication>
#include <QDir>
#include <QResource>
#include <QTranslator>

namespace {

// Created on first use with the application as parent, so it must not be called before the
// application object exists. Deleting it earlier would take its translations out of the running
// UI. The two functions below follow the same rule.
QTranslator& uiTranslator()
{
    static QTranslator* t = new QTranslator(qApp);
    return *t;
}

QTranslator& qtTranslator()
{
    static QTranslator* t = new QTranslator(qApp);
    return *t;
}

QTranslator& qtBaseTranslator()
{
    static QTranslator* t = new QTranslator(qApp);
    return *t;
}


}  // namespace

// The path keeps its parent step: an application folder /a/MacOS gives /a/MacOS/../Resources,
// which QDir::cleanPath() shortens to /a/Resources.
QString uiResourcesFolder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"); }

void loadRccFile()
{
    const QString dir = QCoreApplication::applicationDirPath();
    QResource::registerResource(QStringLiteral("%1/../Resources/styles/default.rcc").arg(dir), QString());
    QResource::registerResource(QStringLiteral("%1/../Resources/styles/ChatPlugin.rcc").arg(dir), QString());
}

// Theme placeholders are replaced here, on the text, because Qt's style sheet parser would not
// understand them.
QString readBaseStyleSheet()
{
    QString sheet = ReadQssFile(QSS_COMMON_PATH);
    ReplaceTheme(sheet);
    return sheet;
}

// Appends to the application's present sheet instead of replacing it, so rules set by the host
// stay. On equal specificity the later rule wins, which is the one added here. Each call appends
// another copy.
void loadQssStyle()
{
    const QString sheet = readBaseStyleSheet();
    qApp->setStyleSheet(qApp->styleSheet() + QStringLiteral("\n\n") + sheet);
}

// English needs only the UI's own texts, as Qt's are English already; any other language value
// falls through to the Chinese files.
void loadLanguage(QApplication& /*application*/, ZUVSDK::SDK_LANGUAGE_ID language)
{
    const QString res = uiResourcesFolder();
    if (language == ZUVSDK::LANGUAGE_English) {
        if (uiTranslator().load(res + QStringLiteral("/translations/ui_en_us.qm"))) {
            QCoreApplication::installTranslator(&uiTranslator());
        }
        return;
    }
    // Qt searches translators from the last installed to the first, so for a text found in several
    // files qt_zh_CN wins over ui_zh_cn, and that over qtbase_zh_CN. Each file is loaded on its
    // own, so a missing one doesn't stop the others.
    if (qtBaseTranslator().load(QDir::cleanPath(res + QStringLiteral("/translations/qtbase_zh_CN.qm")))) {
        QCoreApplication::installTranslator(&qtBaseTranslator());
    }
    if (uiTranslator().load(QDir::cleanPath(res + QStringLiteral("/translations/ui_zh_cn.qm")))) {
        QCoreApplication::installTranslator(&uiTranslator());
    }
    if (qtTranslator().load(QDir::cleanPath(res + QStringLiteral("/translations/qt_zh_CN.qm")))) {
        QCoreApplication::installTranslator(&qtTranslator());
    }
}

// QT_TRANSLATE_NOOP marks a literal for Qt's lupdate tool, which can't see texts that reach
// translate() through a variable. A text looked up that way in the QApplication context has to
// stand here, spelled exactly the same, to get into the translation files.
void initQAppTranslate()
{
    static const char* const texts[] = {
        QT_TRANSLATE_NOOP("QApplication", "Reload"),
        QT_TRANSLATE_NOOP("QApplication", "default"),
        QT_TRANSLATE_NOOP("QApplication", "system default"),
        QT_TRANSLATE_NOOP("QApplication", "Dice"),
        QT_TRANSLATE_NOOP("QApplication", "Clock"),
        QT_TRANSLATE_NOOP("QApplication", "Exercise"),
        QT_TRANSLATE_NOOP("QApplication", "Responder"),
        QT_TRANSLATE_NOOP("QApplication", "RandomRoll"),
        QT_TRANSLATE_NOOP("QApplication", "Image"),
        QT_TRANSLATE_NOOP("QApplication", "Browser"),
        // The components of the tool list's tools: the tool box's buttons and the tool windows' titles.
        QT_TRANSLATE_NOOP("QApplication", "TemporaryQuestion"),
        QT_TRANSLATE_NOOP("QApplication", "RandomRollCall"),
        QT_TRANSLATE_NOOP("QApplication", "RushToAnswer"),
        QT_TRANSLATE_NOOP("QApplication", "ChatOverlay"),
        QT_TRANSLATE_NOOP("QApplication", "Html"),
        QT_TRANSLATE_NOOP("QApplication", "WebPage"),
        QT_TRANSLATE_NOOP("QApplication", "WebBrowser"),
        QT_TRANSLATE_NOOP("QApplication", "Share Window"),
        QT_TRANSLATE_NOOP("QApplication", "Please enter the url"),
        QT_TRANSLATE_NOOP("QApplication", "Hide"),
        QT_TRANSLATE_NOOP("QApplication", "Send"),
        QT_TRANSLATE_NOOP("QApplication", "No more than 500 characters"),
        QT_TRANSLATE_NOOP("QApplication", "Say something..."),
        QT_TRANSLATE_NOOP("QApplication", "You have been muted"),
        QT_TRANSLATE_NOOP("QApplication", "Please leave meeting before update"),
        QT_TRANSLATE_NOOP("QApplication", "Internal server error"),
        QT_TRANSLATE_NOOP("QApplication", "The network is unavailable"),
        QT_TRANSLATE_NOOP("QApplication", "Failed to start external video"),
        QT_TRANSLATE_NOOP("QApplication", "Network error, please retry later"),
        QT_TRANSLATE_NOOP("QApplication", "Your mic is muted, please unmute your mic"),
        QT_TRANSLATE_NOOP("QApplication", "A playback error occurs. Check your playback device"),
        QT_TRANSLATE_NOOP("QApplication", "timeout to start,please try again"),
        QT_TRANSLATE_NOOP("QApplication", "Unable to remove creator"),
        QT_TRANSLATE_NOOP("QApplication", "participant has not joined"),
        QT_TRANSLATE_NOOP("QApplication", "participant unauthorized"),
        QT_TRANSLATE_NOOP("QApplication", "group not exist"),
        QT_TRANSLATE_NOOP("QApplication", "discussion already started"),
        QT_TRANSLATE_NOOP("QApplication", "invalid group info"),
        QT_TRANSLATE_NOOP("QApplication", "discussion is not started"),
        QT_TRANSLATE_NOOP("QApplication", "participant not in group"),
        QT_TRANSLATE_NOOP("QApplication", "others already invited"),
        QT_TRANSLATE_NOOP("QApplication", "participant not invited"),
        QT_TRANSLATE_NOOP("QApplication", "invalid group parameter for items value"),
    };
    // The results are discarded; the loop changes no state.
    for (const char* text : texts) {
        (void)QApplication::translate("QApplication", text);
    }
}
