#pragma once

#include <memory>
#include <string>

#include "brush2/shape/Shape2D.h"
#include "graphics/IGraphicsText.h"
#include "icore/RichEdit.h"
#include "icore/TextMarker.h"

namespace Brush2 {

class BrushView;

// A box of rich text; sizes are fractions of the view width. The host's editor edits it.
class TextShape : public Shape2D, public ITextShape {
public:
    explicit TextShape(BrushContext* context);
    TextShape(const TextShape& other, BrushContext* context, bool flag);

    std::shared_ptr<Shape> clone(BrushContext* context, bool flag) override;
    bool serialize(BrushProto::Shape& out) override;
    bool deserialize(const BrushProto::Shape& in) override;
    void drawInner() override {}
    void destory() override;
    void rebuild() override;
    void setVisible(bool visible) override;
    void onDraw() override;
    // Notifications other than removals carry the text (sizes on a 1600-pixel reference).
    void doShapeChanged(BrushShapeChangedInfo& info) override;
    // An anchor resize the text cannot take (the sides crossed, or the layout refuses the box)
    // is rolled back.
    bool afterModify(int type, bool flag) override;

    gfx::BString getId() override { return gfx::BString(m_shapeId.c_str()); }
    int getSceneId() override;
    int getBusinessId() override;
    void getRect(float& x, float& y, float& w, float& h) override;
    gfx::TextMarker getText() override { return getTextMarker(false); }
    bool getWordWarp() override { return m_wordWarp; }
    // The host's edited text: frame in view pixels, run sizes in view pixels.
    void platformUpdateText(float x, float y, float w, float h, gfx::TextMarker marker) override;

    void init(Point p);
    void setWordWarp(bool on);
    void setMouseUp(bool on) { m_isMouseUp = on; }
    void setEditViewShown(bool on) { m_editViewShown = on; }
    ~TextShape() override;
    // The host's editor: shown over the hidden shape, hidden again when editing ends.
    void showEditView(const char* contextId);
    void updateEditView();
    void hideEditView(bool save, const char* contextId);
    bool isShowEditView() const { return m_editViewShown; }
    int getMinWidth() { return static_cast<int>(getAnchorWidth()); }
    // Styles of the whole text; sizes are fractions of the view width.
    void updateAllFontSize(float size);
    void updateAllFontColor(int colour);
    void updateAllFontBold(bool on);
    void updateAllFontItalic(bool on);
    void updateAllFontUnderline(bool on);
    void updateText(Point lt, Point rb, gfx::TextMarker marker, bool local);
    void remoteUpdateText(Point& lt, Point& rb, gfx::TextMarker marker)
    {
        updateText(lt, rb, marker, false);
        if (m_editViewShown) updateEditView();
    }
    // Fits the box to the laid-out text; true when the layout refuses the box (word wrap only).
    bool autoLayer(bool updateWidth);
    // The engine's text component, made on first need; null without a graphics builder.
    effects::IGraphicsText* getTextComp(bool create);
    static constexpr int kLineCapacity = 100;
    bool isEmpty() const { return m_textMarker.text.size() == 0 || m_textMarker.styles.size() == 0; }
    // The text as peers apply it (7001), recorded and sent; revert tells them to delete theirs.
    void netSendTextData(bool revert);
    float getCanvasScale() const;
    float getViewTextPadding() const;
    gfx::TextMarker getTextMarker(bool forNotification) const;
    gfx::TextMarker* getTextMarkerPtr() { return &m_textMarker; }

private:
    gfx::TextMarker m_textMarker;
    float m_textPadding = 0.00833125f;
    bool m_isMouseUp = false;
    bool m_isPressAnchorScale = true;
    float m_shapeWidth = 0;
    bool m_editViewShown = false;
    bool m_wordWarp = false;
    RichEditView* m_richEditView = nullptr;
    effects::IGraphicsText* m_textComp = nullptr;
    TextLineDesc m_lineLayouts[kLineCapacity];
    gfx::IWorld* boundWorld() const;
    TextLineLayoutDesc layoutDesc(float maxWidth);
    gfx::Markup defaultMarkup() const;
    RichEditViewBuilder* editViewBuilder() const;
    // Hands the editor back to its pool, or drops our wrapper of it when none is reachable.
    void releaseEditView(bool save);
    template <class F>
    void forEachRun(F change);
};

// What the host's editor bridge keeps instead of a shape pointer: the edited text is applied
// only when that view, page and shape still exist. The view is held weakly, never found again by
// its business id: the next board under that id (a rejoin) may hold a shape of the same ids.
struct TextEditTarget {
    int businessId = 0;
    int sceneId = 0;
    std::string shapeId;
    std::weak_ptr<BrushView> view;
    static TextEditTarget of(TextShape& shape);
    // Runs on the render thread; false when the shape is gone.
    bool apply(float x, float y, float w, float h, const gfx::TextMarker& marker) const;
};

}  // namespace Brush2
