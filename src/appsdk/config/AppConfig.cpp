/*
 * Reads and writes the user's preferences, reads the deployment settings and JSON configuration,
 * and keeps the background image ready in memory. The constructor opens both INI files and then
 * prepares the images, so setLocations has to run before it. Init and InitServerSettings fill two
 * separate JSON objects, from which the integer and double getters answer; until then these return
 * 0. The string getters bypass that JSON and read "AppSettings.ini" or, for the product name, the
 * executable's name. Preference setters call sync() so that the change is in the file when they
 * return.
 */
#include "AppConfig.h"

#include "MacHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QJsonDocument>
#include <QPainter>
#include <QSettings>
#include <QTextStream>

#include <cmath>
#include <limits>

namespace {

// A static inside a function is built on first use, so setLocations may be called at any point of
// start-up. Empty means that MacHelper's folder applies.
QString& meetFolderOverride()
{
    static QString folder;
    return folder;
}

QString& appFolderOverride()
{
    static QString folder;
    return folder;
}

QString& defaultEnvironment()
{
    static QString name = QStringLiteral("product");
    return name;
}

// Evaluated anew on each call, so a changed override takes effect for the config folder, the
// default skin and "Version.dat" at once, but not for the already opened "AppSettings.ini".
QString applicationFolder()
{
    return appFolderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : appFolderOverride();
}

QString cleanFilePath(const QString& path) { return path.isEmpty() ? path : QDir::cleanPath(path); }

// Forces alpha to 255, so a value kept without alpha and one written by stored() read alike:
// 0xFD2C0A and 0xFFFD2C0A give the same colour.
QColor opaque(quint32 rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u)); }

// Packs the colour as 0xFFRRGGBB and drops its own alpha: red 253, green 44, blue 10 give
// 0xFFFD2C0A. That is beyond the range of a signed int, which is why the getters read it with
// toUInt().
quint32 stored(const QColor& c)
{
    return 0xFF000000u | (static_cast<quint32>(c.red()) << 16) | (static_cast<quint32>(c.green()) << 8) |
           static_cast<quint32>(c.blue());
}

// Accepts only JSON numbers that fit an int exactly: 12.0 gives 12, while 12.5, 3000000000, the
// text "12" and a missing key all give 0. Callers therefore cannot tell a stored 0 from an
// unusable value.
int wholeNumber(const QJsonValue& v)
{
    if (!v.isDouble()) {
        return 0;
    }
    const double d = v.toDouble();
    // The range test must come before the cast, because converting a double that does not fit an
    // int is undefined behaviour.
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
        return 0;
    }
    return static_cast<int>(d);
}

// Renders image through the blur with no extra margin.
QImage blurred(const QImage& image, qreal radius)
{
    if (image.isNull()) {
        return {};
    }
    QGraphicsScene scene;
    QGraphicsPixmapItem item;
    item.setPixmap(QPixmap::fromImage(image));
    auto* effect = new QGraphicsBlurEffect;
    effect->setBlurRadius(radius);
    // The item takes ownership of the effect, so it is not deleted here.
    item.setGraphicsEffect(effect);
    scene.addItem(&item);
    QImage out(image.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the blur leaves translucent edges, so the canvas
    // must start out transparent.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    // The source rectangle is exactly the image, so blur spreading past its edges is cut off and
    // the result keeps the input's size.
    scene.render(&painter, QRectF(), QRectF(0, 0, image.width(), image.height()));
    painter.end();
    // addItem made the scene the owner of an item that lives on the stack; removing it gives
    // ownership back, so the scene cannot delete it.
    scene.removeItem(&item);
    return out;
}

}  // namespace

// Only stores the folders. An AppConfig that already exists keeps the INI files it opened.
void AppConfig::setLocations(const QString& meetSettingsFolder, const QString& applicationFolderPath)
{
    meetFolderOverride() = meetSettingsFolder;
    appFolderOverride() = applicationFolderPath;
}

void AppConfig::setDefaultEnvironment(const QString& name) { defaultEnvironment() = name; }

AppConfig::AppConfig(QObject* parent) : QObject(parent)
{
    const QString folder = meetFolderOverride().isEmpty() ? MacHelper::getAppdataFolder() : meetFolderOverride();
    meetSettings = new QSettings(QDir::toNativeSeparators(cleanFilePath(folder + QStringLiteral("/MeetSettings.ini"))),
                                 QSettings::IniFormat, this);
    // Read once, unlike the other preferences: h5ToolsMaxCount() returns this number until a new
    // object is built.
    h5ToolsMax = meetSettings->value(QStringLiteral("Config/H5MaxCount"), 10).toInt();
    // Given a parent, this QSettings belongs to that parent and not to this object, so it can
    // outlive the AppConfig.
    appSettings = new QSettings(applicationFolder() + QStringLiteral("/../Resources/AppSettings.ini"),
                                QSettings::IniFormat, parent ? parent : this);
    const QString image = backgroundImage();
    mainImageAllWhiteValue = isAllWhite(image);
    mainImageValue.load(image);
    overlayImageValue = QImage(5, 5, QImage::Format_ARGB32);
    // White at 153 of 255, which is 60 percent opacity.
    overlayImageValue.fill(QColor(255, 255, 255, 153));
    // Must follow the load of the main image, since it blurs whatever mainImageValue holds.
    HandleImageBlur();
}

AppConfig::~AppConfig() = default;

// Counts near-white as white: each channel must be at least 250, so (250, 252, 255) passes and one
// pixel of (255, 255, 249) makes the answer false. A missing or undecodable file is not white.
bool AppConfig::isAllWhite(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        return false;
    }
    QImage image(path);
    if (image.isNull()) {
        return false;
    }
    // The loop reads scan lines as QRgb, which needs a 32-bit format; other formats would be
    // misread.
    image = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(line[x]) < 250 || qGreen(line[x]) < 250 || qBlue(line[x]) < 250) {
                return false;
            }
        }
    }
    return true;
}

// The default applies only when the key is missing. A stored text that is no number converts to 0,
// here and in the other integer getters.
int AppConfig::penWidth() { return meetSettings->value(QStringLiteral("Brush/PenWidth"), 4).toInt(); }
int AppConfig::fontSize() { return meetSettings->value(QStringLiteral("Brush/FontSize"), 30).toInt(); }
QColor AppConfig::penColor() { return opaque(meetSettings->value(QStringLiteral("Brush/PenColor"), 0xFD2C0Au).toUInt()); }
QColor AppConfig::fontColor() { return opaque(meetSettings->value(QStringLiteral("Brush/FontColor"), 0xFD2C0Au).toUInt()); }
QColor AppConfig::backgroundColor()
{
    return opaque(meetSettings->value(QStringLiteral("Brush/BackgroundColor"), 0x333333u).toUInt());
}
void AppConfig::setPenWidth(int width) { meetSettings->setValue(QStringLiteral("Brush/PenWidth"), width); meetSettings->sync(); }
void AppConfig::setFontSize(int size) { meetSettings->setValue(QStringLiteral("Brush/FontSize"), size); meetSettings->sync(); }
void AppConfig::setPenColor(const QColor& color)
{
    meetSettings->setValue(QStringLiteral("Brush/PenColor"), stored(color));
    meetSettings->sync();
}
void AppConfig::setFontColor(const QColor& color)
{
    meetSettings->setValue(QStringLiteral("Brush/FontColor"), stored(color));
    meetSettings->sync();
}
bool AppConfig::crashReportUploadAllowed()
{
    return meetSettings->value(QStringLiteral("Privacy/CrashReportUpload"), false).toBool();
}
void AppConfig::setCrashReportUploadAllowed(bool allowed)
{
    meetSettings->setValue(QStringLiteral("Privacy/CrashReportUpload"), allowed);
    meetSettings->sync();
}
// With neither privacy key in the file the upload is off, the default becomes true, and start-up
// asks.
bool AppConfig::crashReportAsk()
{
    // A settings file that allows the upload without this key has its answer.
    return meetSettings->value(QStringLiteral("Privacy/CrashReportAsk"), !crashReportUploadAllowed()).toBool();
}
void AppConfig::setCrashReportAsk(bool ask)
{
    meetSettings->setValue(QStringLiteral("Privacy/CrashReportAsk"), ask);
    meetSettings->sync();
}
bool AppConfig::needPromptWhenClear() { return meetSettings->value(QStringLiteral("Prompt/BrushClear"), true).toBool(); }
void AppConfig::setPromptWhenClear(bool prompt)
{
    meetSettings->setValue(QStringLiteral("Prompt/BrushClear"), prompt);
    meetSettings->sync();
}
bool AppConfig::NoPromptWhenOtherRecording() { return meetSettings->value(QStringLiteral("Prompt/Record"), false).toBool(); }
void AppConfig::setNoPromptWhenOtherRecording(bool noPrompt)
{
    meetSettings->setValue(QStringLiteral("Prompt/Record"), noPrompt);
    meetSettings->sync();
}

// Falls back to the default skin when no path is stored or its file is gone. The stored key stays
// untouched, so the user's image returns once its file does. The fallback itself may not exist,
// and then the returned path names no file.
QString AppConfig::backgroundImage()
{
    QString path = meetSettings->value(QStringLiteral("Skin/MainImage")).toString();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        path = applicationFolder() + QStringLiteral("/../Resources/skins/0.jpg");
        if (QFileInfo::exists(path)) {
            path = QFileInfo(path).absoluteFilePath();
        }
    }
    return path;
}

void AppConfig::setBackgroundImage(QString path)
{
    // Counts UTF-16 units: 512 still pass, 513 are refused and both the setting and the loaded
    // image stay as they were.
    if (path.size() > kMaxPathLength) {
        qCritical("failed to write ini setBackgroundImage!");
        return;
    }
    meetSettings->setValue(QStringLiteral("Skin/MainImage"), path);
    meetSettings->sync();
    // Goes through backgroundImage() and not the argument, so a path without a file loads the
    // default skin.
    mainImageValue.load(backgroundImage());
}

// Changes the images in memory only; "MeetSettings.ini" keeps its path. The caller supplies the
// all-white answer, which saves the pixel scan. If the file cannot be loaded, the main image and
// its blurred form both become null.
QString AppConfig::loadBackgroundImage(QString path, bool allWhite)
{
    mainImageAllWhiteValue = allWhite;
    mainImageValue.load(path);
    HandleImageBlur();
    return path;
}

void AppConfig::HandleImageBlur() { blurredMainImageValue = blurred(mainImageValue, 30); }

QString AppConfig::brushBackgroundImage() { return {}; }
QString AppConfig::videoFilterParam() { return meetSettings->value(QStringLiteral("Filter/Param"), QStringLiteral("5:5:2")).toString(); }
bool AppConfig::isVideoFilterEnabledWhenViewShare() { return meetSettings->value(QStringLiteral("Filter/Enable"), true).toBool(); }
void AppConfig::enableVideoFilterWhenViewShare(bool enable)
{
    meetSettings->setValue(QStringLiteral("Filter/Enable"), enable);
    meetSettings->sync();
}
int AppConfig::maxNumPerPageInGrid() { return meetSettings->value(QStringLiteral("Config/MaxPerPage"), 9).toInt(); }
void AppConfig::setMaxNumPerPageInGrid(int count)
{
    meetSettings->setValue(QStringLiteral("Config/MaxPerPage"), count);
    meetSettings->sync();
}
QString AppConfig::cameraBgImage() { return meetSettings->value(QStringLiteral("CameraBg/image")).toString(); }
void AppConfig::setCameraBgImage(QString path)
{
    if (path.size() > kMaxPathLength) {
        qCritical("failed to write ini setCameraBgImage!");
        return;
    }
    meetSettings->setValue(QStringLiteral("CameraBg/image"), path);
    meetSettings->sync();
}
int AppConfig::playerVolumeSaved() { return meetSettings->value(QStringLiteral("Player/Volume"), 30).toInt(); }
void AppConfig::setPlayerVolume(int volume)
{
    meetSettings->setValue(QStringLiteral("Player/Volume"), volume);
    meetSettings->sync();
}
// Only a value that converts to the number 1 enables this; the text "true" converts to 0 and
// leaves it off.
bool AppConfig::isAvCallEnabled() { return meetSettings->value(QStringLiteral("AvCall/Enable"), 0).toInt() == 1; }
// Unknown modules count as disabled, whereas isNewFeature() treats an unknown name as new until
// unflagNewFeature() stores false for it.
bool AppConfig::isModuleEnabled(QString name) { return meetSettings->value(QStringLiteral("Module/") + name, false).toBool(); }
bool AppConfig::rightControlEnabled() { return true; }
int AppConfig::h5ToolsMaxCount() { return h5ToolsMax; }
bool AppConfig::isNewFeature(QString name) { return meetSettings->value(QStringLiteral("Feature/") + name, true).toBool(); }
void AppConfig::unflagNewFeature(QString name)
{
    meetSettings->setValue(QStringLiteral("Feature/") + name, false);
    meetSettings->sync();
}
void AppConfig::saveMainHwnd(unsigned long long handle)
{
    // Saved as hexadecimal text without a prefix: 255 becomes "ff". A reader must parse it in base
    // 16.
    meetSettings->setValue(QStringLiteral("hwnd/inmeeting"), QString::number(handle, 16));
    meetSettings->sync();
}
void AppConfig::saveLivePlayerHwnd(unsigned long long handle)
{
    meetSettings->setValue(QStringLiteral("hwnd/liveplayer"), QString::number(handle, 16));
    meetSettings->sync();
}
void AppConfig::setUseD3DRender(int) {}
bool AppConfig::useD3DRender() { return true; }

QString AppConfig::configFolder() const { return applicationFolder() + QStringLiteral("/config/"); }

// Loads once: a filled object ends the call early. After a failed load the object is still empty,
// so the next call tries again.
bool AppConfig::Init()
{
    if (!localSettings.isEmpty()) {
        return true;
    }
    const QString folder = configFolder();
    qInfo("the path of configuration is %s", qPrintable(folder));
    return LoadSettingFile(folder + QStringLiteral("setting.json"), localSettings);
}

bool AppConfig::InitServerSettings(QString environment)
{
    const QString folder = configFolder();
    qInfo("the path of configuration is %s", qPrintable(folder));
    if (environment.isEmpty()) {
        environment = defaultEnvironment();
    }
    // Must precede the load, because LoadServerSettingFile takes the section name from this very
    // object. Unlike Init, each call reads the file again.
    serverSettings.insert(QStringLiteral("environment"), environment);
    return LoadServerSettingFile(folder + QStringLiteral("net_server_conf_for_zrtc.json"), serverSettings);
}

bool AppConfig::LoadSettingFile(const QString& path, QJsonObject& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCritical("failed to load setting file : %s", qPrintable(path));
        return false;
    }
    const QByteArray data = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    // A top-level array is valid JSON but is refused too, and then the logged error number is 0.
    if (error.error != QJsonParseError::NoError || doc.isNull() || !doc.isObject()) {
        qCritical("failed to parse setting information, error is %d", int(error.error));
        return false;
    }
    // Assigned only after all the checks, so on failure the caller's object keeps its earlier
    // content.
    out = doc.object();
    return true;
}

// Expects one object per environment at the top level. With "environment" set to "product",
// {"product": {"a": 1}, "test": {"a": 2}} adds a = 1 to out; a name without a section fails and
// adds nothing.
bool AppConfig::LoadServerSettingFile(const QString& path, QJsonObject& out)
{
    QJsonObject root;
    if (!LoadSettingFile(path, root)) {
        return false;
    }
    const QString environment = out.value(QStringLiteral("environment")).toString();
    if (!root.contains(environment)) {
        qCritical("the environment of %s is not supported", qPrintable(environment));
        return false;
    }
    // A section that is not an object converts to an empty one, so nothing is added and the call
    // still succeeds.
    const QJsonObject chosen = root.value(environment).toObject();
    for (auto it = chosen.constBegin(); it != chosen.constEnd(); ++it) {
        // Merges into out: equal keys are overwritten, and keys the section lacks stay.
        out.insert(it.key(), it.value());
    }
    return true;
}

int AppConfig::GetIntValue(const QString& key) { return wholeNumber(localSettings.value(key)); }

double AppConfig::GetDoubleValue(const QString& key)
{
    const QJsonValue v = localSettings.value(key);
    // Fractions are kept, so 2.5 comes back as 2.5 where GetIntValue gives 0. Text and missing
    // keys give 0.0.
    return v.isDouble() ? v.toDouble() : 0.0;
}

int AppConfig::GetServerIntValue(const QString& key) { return wholeNumber(serverSettings.value(key)); }

double AppConfig::GetServerDoubleValue(const QString& key)
{
    const QJsonValue v = serverSettings.value(key);
    return v.isDouble() ? v.toDouble() : 0.0;
}

// Works without Init. Two names are computed; any other must be a full INI key such as "APP/ENV".
QString AppConfig::GetStringValue(const QString& key)
{
    if (key == QLatin1String("product_name")) {
        return MacHelper::getExecutableName();
    }
    if (key == QLatin1String("environment")) {
        // Unrelated to the environment name in serverSettings: 1 gives "release", and a missing or
        // different value gives "pre".
        return appSettings->value(QStringLiteral("APP/ENV")).toInt() == 1 ? QStringLiteral("release") : QStringLiteral("pre");
    }
    return appSettings->value(key).toString();
}

// Translates three short names into their "APP/" keys and uses any other name unchanged. An absent
// key gives an empty string.
QString AppConfig::GetServerStringValue(const QString& key)
{
    QString name = key;
    if (key == QLatin1String("tavora_market_server")) {
        name = QStringLiteral("APP/TAVORA_MARKET_SERVER");
    } else if (key == QLatin1String("config_version")) {
        name = QStringLiteral("APP/CONFIG_VERSION");
    } else if (key == QLatin1String("sensors_data_server")) {
        name = QStringLiteral("APP/SENSOR_DATA_SERVER");
    }
    return appSettings->value(name).toString();
}

QString AppConfig::GetAppVersion()
{
    QFile file(applicationFolder() + QStringLiteral("/Version.dat"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QTextStream stream(&file);
    QString word;
    // Reads up to the first white space, so "3.2.1 beta" gives "3.2.1". A file that cannot be
    // opened gives an empty string.
    stream >> word;
    return word;
}
