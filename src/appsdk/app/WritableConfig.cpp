/*
 * Keeps integers and strings in one INI file behind a process-wide instance. init or initWithPath
 * has to run first: before that the setters drop their value and the getters return an empty
 * string or 0.
 */
#include "WritableConfig.h"

#include "MacHelper.h"

#include <QSettings>

WritableConfig* WritableConfig::getInstance()
{
    static WritableConfig instance;
    return &instance;
}

WritableConfig::~WritableConfig() = default;

bool WritableConfig::init()
{
    return initWithPath(MacHelper::getAppdataFolder() + QLatin1Char('/') + MacHelper::getExecutableName() +
                        QStringLiteral(".ini"));
}

bool WritableConfig::initWithPath(const QString& path)
{
    // Opening again replaces the previous settings object, and later calls then use the new file.
    settings = std::make_shared<QSettings>(path, QSettings::IniFormat);
    return true;
}

void WritableConfig::setStringForKey(const QString& value, const QString& key)
{
    if (!settings) {
        return;
    }
    settings->setValue(key, value);
    settings->sync();
}

QString WritableConfig::getStringForKey(const QString& key)
{
    return settings ? settings->value(key).toString() : QString();
}

void WritableConfig::setInfoForKey(int value, const QString& key)
{
    if (!settings) {
        return;
    }
    settings->setValue(key, value);
    settings->sync();
}

int WritableConfig::getIntforKey(const QString& key)
{
    // A missing key and a text that is no number both read as 0, just like a stored 0.
    return settings ? settings->value(key).toInt() : 0;
}
