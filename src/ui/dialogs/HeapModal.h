#pragma once

#include <QDialog>
#include <QPointer>

#include <optional>

// A modal dialog made on the heap with a parent: the parent may go while the dialog asks (the meeting
// window closes under it) and take the dialog along, so it is read and deleted only while it is still there.
// Runs `dialog` modally and deletes it after. Returns its result, or nothing when it went while it ran;
// `keep` reads what the caller needs of the answered dialog before it is deleted, and is not called when it
// went. Main thread.
template <typename Dialog, typename Keep>
std::optional<int> execHeapModal(Dialog* dialog, Keep&& keep)
{
    QPointer<Dialog> guard(dialog);
    // Through the base: every dialog here is a QDialog, and its exec is the one that runs.
    const int result = static_cast<QDialog*>(dialog)->exec();
    if (!guard) return std::nullopt;
    keep(*dialog);
    delete guard.data();
    return result;
}

template <typename Dialog>
std::optional<int> execHeapModal(Dialog* dialog)
{
    return execHeapModal(dialog, [](Dialog&) {});
}
