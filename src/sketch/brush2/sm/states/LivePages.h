#pragma once

#include <unordered_map>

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

}  // namespace Brush2
