#pragma once

#include <QPixmap>
#include <QString>
#include <QVector>

// The UI's table of named images: icon resource paths by key, the background bitmaps and the
// current background path.
class Skin {
public:
    Skin();
    virtual ~Skin() = default;
    virtual QString GetIcon(const QString& key) const;
    virtual QString GetBitmap(const QString& key) const;
    virtual void changeBackground(const QString& path);
    QString currentBackground() const { return m_background; }

private:
    QString m_background;
};

class SkinEventHandler {
public:
    virtual ~SkinEventHandler() = default;
};

// Handlers told of skin changes, in the order they were added; not owned.
class SkinEventHandlerMgr {
public:
    virtual ~SkinEventHandlerMgr() = default;
    virtual void addHandler(SkinEventHandler* handler);
    virtual void removeHandler(SkinEventHandler* handler);
    const QVector<SkinEventHandler*>& handlers() const { return m_handlers; }

private:
    QVector<SkinEventHandler*> m_handlers;
};

class SkinManager {
public:
    static SkinManager* Instance();
    SkinManager();
    virtual ~SkinManager();
    SkinManager(const SkinManager&) = delete;
    SkinManager& operator=(const SkinManager&) = delete;

    Skin* GetSkin() const { return m_skin; }
    SkinEventHandlerMgr* GetEventHandlerMgr() const { return m_handlers; }
    virtual void changeBackground(const QString& path);

    // A stretchable bubble background: corners unscaled, edges and middle stretched, and a fixed
    // 40-pixel piece at the centre of the bottom edge. The caller owns the result.
    static QPixmap* NinePatch(QString path, int topCornerWidth, int topHeight, int bottomCornerWidth,
                              int bottomHeight, int width, int height);
    static QPixmap* NinePatch(const QPixmap& source, int topCornerWidth, int topHeight, int bottomCornerWidth,
                              int bottomHeight, int width, int height);

private:
    Skin* m_skin;
    SkinEventHandlerMgr* m_handlers;
};

// The role suffixes shown after a participant's name.
class GlobalService {
public:
    static GlobalService* getInstance();
    QString getUserRole(bool isMe, bool isHost) const;
    QString getUserRoleInRoster(bool isMe, bool notAudience) const;
};
