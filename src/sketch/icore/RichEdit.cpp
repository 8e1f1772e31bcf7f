/*
 * Passes show, update and hide calls from a text shape to the host's editor and recycles the
 * editors through a pool. getRichEdit wraps a pooled or newly created editor in a new view; free
 * takes the editor back and deletes just the view, so an editor outlives the views it serves.
 */
#include "icore/RichEdit.h"

#include "icore/BrushLog.h"

namespace Brush2 {
namespace {
constexpr const char* kTag = "RichEditView";
}

void RichEditView::onShow(ITextShape* shape, int minWidth) {
    // Kept because onHide is given no shape and hands this one to the editor; onUpdate leaves it
    // unchanged.
    m_shape = shape;
    BrushLog::w(kTag, "RichEditView::onShow");
    if (m_edit && shape) m_edit->onShow(shape, minWidth);
}

void RichEditView::onUpdate(ITextShape* shape, int minWidth) {
    BrushLog::w(kTag, "RichEditView::onUpdate");
    if (m_edit) m_edit->onUpdate(shape, minWidth);
}

void RichEditView::onHide(bool flag) {
    BrushLog::w(kTag, "RichEditView::onHide");
    if (m_edit) m_edit->onHide(m_shape, flag);
}

RichEditViewBuilder::RichEditViewBuilder(void* nativeView, AbsRichEditBuilder* builder, unsigned char)
    : m_nativeView(nativeView), m_builder(builder) {}

RichEditViewBuilder::~RichEditViewBuilder() {
    if (m_builder) {
        // Entries may be null: a view made while there was no factory puts its null editor here
        // when freed.
        for (AbsRichEdit* edit : m_pool)
            if (edit) m_builder->free(edit);
    }
    m_pool.clear();
}

RichEditView* RichEditViewBuilder::getRichEdit(bool wordWrap) {
    BrushLog::w(kTag, "Text RichEditViewBuilder::getRichEdit");
    AbsRichEdit* edit = nullptr;
    if (!m_pool.empty()) {
        edit = m_pool.back();
        m_pool.pop_back();
    } else {
        BrushLog::w(kTag, "Text RichEditViewBuilder::getRichEdit call createMethod");
        if (m_builder) edit = m_builder->create(m_nativeView, wordWrap);
    }
    return new RichEditView(edit);
}

void RichEditViewBuilder::free(RichEditView* view) {
    BrushLog::w(kTag, "Text RichEditViewBuilder::free");
    m_pool.push_back(view->getRichEdit());
    delete view;
}

void RichEditViewBuilder::setAbsRichEditBuilder(AbsRichEditBuilder* builder) {
    BrushLog::w(kTag, "setAbsRichEditBuilder");
    m_builder = builder;
}

}  // namespace Brush2
