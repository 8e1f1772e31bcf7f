#pragma once

// Which user videos fill the current gallery page: the share entry first while it is viewed and
// shown in the gallery, then the registry from the page's begin position, skipping what may not be
// shown and counting layered videos without giving them a tile. The video manager applies the
// plan to its tiles.

#include <QList>
#include <QString>

struct FillVideo {
    QString uid, stream;
    bool onStage = true;  // for the share entry: shown in the gallery
    bool inLayer = false;
    // A layered video's tile is alive and still in the layer state.
    bool layerTileAlive = false, layerTileInLayer = true;
};

struct FillInput {
    QList<FillVideo> registry;
    bool hasShare = false;
    FillVideo share;
    bool viewingShare = false, shareShown = false;
    bool teaching = false, classFloat = false;
    int perPage = 0;
    int beginPos = 0;
};

struct FillSlot {
    enum Kind { Attach, Layered, HeldForLayer };
    int index = -1;  // registry index; -1 for the share entry
    Kind kind = Attach;
};

struct FillPlan {
    QList<FillSlot> entries;
    int viewsInPage = 0;
    int endPos = 0;
    bool needReLayer = false;
};

FillPlan planPageFill(const FillInput& in, int endPos);
