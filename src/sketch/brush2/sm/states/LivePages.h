#pragma once

#include <string>
#include <unordered_map>

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/SceneCallback.h"

namespace Brush2 {

// The pages the view has now, by id; false when there is no view to ask. What a state keeps of a
// page the view no longer has is gone with that page's contexts and shapes.
inline bool livePages(SceneCallback* view, std::unordered_map<int, Scene*>& pages)
{
    pages.clear();
    int current = 0, count = 0;
    if (!view || !view->pageInfo(&current, &count)) return false;
    for (int n = 1; n <= count; ++n)
        if (Scene* page = view->getPage(n)) pages.emplace(page->getSceneId(), page);
    return true;
}

// Whether `now`, the context of the event at hand, is `began`, the one of page `pageId` where
// something began (a context of a deleted page may have left its address to another).
inline bool sameContext(BrushContext* now, BrushContext* began, int pageId)
{
    return now && now == began && now->getScene()->getSceneId() == pageId;
}

// `began`, the context of participant `contextId` on page `pageId` where something began, while
// the view still has that page and the page still has that context; nullptr once either is gone
// (with it the operations and shapes made there: its address may have been taken by another
// since, so it is only compared). `now` is the context of the event at hand.
inline BrushContext* liveContext(BrushContext* now, BrushContext* began, int pageId, const std::string& contextId)
{
    if (!now || !began) return nullptr;
    if (sameContext(now, began, pageId)) return now;
    std::unordered_map<int, Scene*> pages;
    if (!livePages(now->getScene()->getSceneCallback(), pages)) return nullptr;
    auto page = pages.find(pageId);
    return page != pages.end() && page->second->getContext(contextId) == began ? began : nullptr;
}

}  // namespace Brush2
