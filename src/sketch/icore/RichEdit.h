#pragma once

#include <vector>

#include "icore/TextMarker.h"

namespace Brush2 {

// What a text shape tells its editor, and how the editor hands the edited text back.
class ITextShape {
public:
    virtual ~ITextShape() = default;
    virtual gfx::BString getId() = 0;
    virtual int getSceneId() = 0;
    virtual int getBusinessId() = 0;
    virtual void getRect(float& x, float& y, float& w, float& h) = 0;
    virtual gfx::TextMarker getText() = 0;
    virtual bool getWordWarp() = 0;
    virtual void platformUpdateText(float x, float y, float w, float h, gfx::TextMarker text) = 0;
};

// The host's rich-text editor.
class AbsRichEdit {
public:
    AbsRichEdit(void* /*nativeView*/, bool /*wordWrap*/) {}
    virtual ~AbsRichEdit() = default;
    virtual void onShow(ITextShape* shape, int minWidth) = 0;
    virtual void onUpdate(ITextShape* shape, int minWidth) = 0;
    virtual void onHide(ITextShape* shape, bool flag) = 0;
    virtual gfx::TextMarker getTextMarker() = 0;
    virtual void getRect(float&, float&, float&, float&) {}
    virtual void setFamily(const char*) {}
    virtual void setFontColor(unsigned int, bool) {}
    virtual void setFontSize(unsigned short, bool) {}
    virtual void setBold(bool, bool) {}
    virtual void setItalic(bool, bool) {}
    virtual void setOverLine(bool, bool) {}
    virtual void setUnderLine(bool, bool) {}
    virtual void setStrikeThrough(bool, bool) {}
    virtual void setBackground(bool, bool) {}
    virtual void setOverLineColor(unsigned int, bool) {}
    virtual void setUnderLineColor(unsigned int, bool) {}
    virtual void setStrikeThroughColor(unsigned int, bool) {}
    virtual void setBackgroundColor(unsigned int, bool) {}
};

// The host's factory of editors.
class AbsRichEditBuilder {
public:
    virtual ~AbsRichEditBuilder() = default;
    virtual AbsRichEdit* create(void* nativeView, bool wordWrap) = 0;
    virtual void free(AbsRichEdit* edit) = 0;
    virtual AbsRichEdit* getCurrentAbsRichEdit() = 0;
};

// One edit of one text shape over one editor (which may be null: then nothing happens).
class RichEditView {
public:
    explicit RichEditView(AbsRichEdit* edit) : m_edit(edit) {}
    AbsRichEdit* getRichEdit() const { return m_edit; }
    void onShow(ITextShape* shape, int minWidth);
    void onUpdate(ITextShape* shape, int minWidth);
    void onHide(bool flag);

private:
    AbsRichEdit* m_edit;
    ITextShape* m_shape = nullptr;
};

// Per-window pool of editors, last returned first handed out. Used from one thread at a time.
class RichEditViewBuilder {
public:
    RichEditViewBuilder(void* nativeView, AbsRichEditBuilder* builder, unsigned char unused = 0);
    ~RichEditViewBuilder();
    RichEditViewBuilder(const RichEditViewBuilder&) = delete;
    RichEditViewBuilder& operator=(const RichEditViewBuilder&) = delete;

    RichEditView* getRichEdit(bool wordWrap);
    void free(RichEditView* view);
    void setAbsRichEditBuilder(AbsRichEditBuilder* builder);
    AbsRichEditBuilder* getAbsRichEditBuilder() const { return m_builder; }

private:
    void* m_nativeView;
    std::vector<AbsRichEdit*> m_pool;
    AbsRichEditBuilder* m_builder;
};

}  // namespace Brush2
