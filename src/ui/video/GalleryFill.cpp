/*
 * Builds the page plan in a single loop that touches no widget: each pass takes one candidate,
 * then skips it or adds a slot and counts it, until the page is full or the registry runs out.
 */
#include "GalleryFill.h"

FillPlan planPageFill(const FillInput& in, int endPos)
{
    FillPlan plan;
    plan.endPos = endPos;
    const int total = in.registry.size();
    int i = 0;
    bool shareTaken = false;
    while (plan.viewsInPage < in.perPage) {
        const FillVideo* video = nullptr;
        int index = -1;
        bool isShare = false;
        if (in.viewingShare && in.shareShown && !shareTaken && in.hasShare) {
            video = &in.share;
            isShare = true;
            shareTaken = true;
        } else {
            const int pos = in.beginPos + i;
            if (pos >= total) break;
            video = &in.registry[pos];
            index = pos;
            // Set before the skip tests, so skipped videos move it too: while teaching, with
            // beginPos 4, perPage 2 and entry 5 off stage, entries 4 and 6 fill the page and
            // endPos is 6.
            plan.endPos = pos;
            ++i;
        }
        if (!video->onStage && (isShare || in.teaching)) continue;
        if (video->inLayer && in.teaching && !in.classFloat && video->layerTileAlive) {
            if (!video->layerTileInLayer) plan.needReLayer = true;
            ++plan.viewsInPage;
            plan.entries.append({index, FillSlot::Layered});
            continue;
        }
        // A fresh tile is never in the layer state: a layered video waits for its window.
        if (!in.classFloat && video->inLayer) {
            plan.needReLayer = true;
            plan.entries.append({index, FillSlot::HeldForLayer});
        } else {
            plan.entries.append({index, FillSlot::Attach});
        }
        ++plan.viewsInPage;
    }
    return plan;
}
