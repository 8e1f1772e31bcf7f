#pragma once

// The per-user settings file "<data folder>/<executable name>.ini" that the framework writes.
// Main thread; setters write the file at once.

#include <QObject>
#include <QString>

#include <memory>

class QSettings;

class WritableConfig : public QObject
{
    Q_OBJECT

public:
    static WritableConfig* getInstance();

    bool init();
    // Opens the given file instead (tests).
    bool initWithPath(const QString& path);

    void setStringForKey(const QString& value, const QString& key);
    QString getStringForKey(const QString& key);
    void setInfoForKey(int value, const QString& key);
    int getIntforKey(const QString& key);

private:
    WritableConfig() = default;
    ~WritableConfig() override;

    std::shared_ptr<QSettings> settings;
};
