#pragma once

// The camera tool the registry keeps when no camera tool library is installed. A camera window's
// content is the video manager's tile, handed in; the tool only keeps, per window, the keys that
// name the video it shows ("uid", "no", "did"), which the window's "add" message carries so that
// the others find the video.

#include <QHash>
#include <QJsonObject>
#include <QPointer>

#include "IToolPlugin.h"

class TileCameraTool : public IToolPlugin {
    Q_OBJECT
public:
    bool init() override { return true; }
    // What open windows show outlives a reload of the tool list.
    void unInit() override {}
    void stop() override {}
    QWidget* start(const QString*) override { return nullptr; }
    // The tile is always handed in: the tool makes no content of its own.
    QWidget* createWidget(QSize, bool) override { return nullptr; }
    QJsonObject data(QWidget* widget) override;
    // The tile stays the video manager's: closing forgets only what the window showed.
    void closeWidget(QWidget* widget) override { m_shown.remove(widget); }
    void setLocale(const QLocale&) override {}
    // The keys as the teacher's client hands them, or a received "add" message carrying them.
    void recvData(QWidget* widget, const QJsonObject& data) override;

private:
    QHash<QWidget*, QJsonObject> m_shown;
};
