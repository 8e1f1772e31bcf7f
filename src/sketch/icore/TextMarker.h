#pragma once

#include <vector>

#include "icore/BString.h"

namespace gfx {

// Attributes of one run of rich text; colours packed 0xAABBGGRR.
struct Markup {
    BString family;
    float fontSizeF = 0;
    bool bold = false;
    bool italic = false;
    bool background = false;
    bool underline = false;
    bool overline = false;
    bool strikethrough = false;
    int fontColor = 0;
    int backgroundColor = 0;
    int underlineColor = 0;
    int overlineColor = 0;
    int strikethroughColor = 0;

    // Sizes compare after rounding to a whole size (+0.005, truncated), so 11.996 equals 12.
    bool operator==(const Markup& other) const;
};

// One style run: code units start..end, both inclusive.
struct TextStyleField {
    int start = 0;
    int end = 0;
    Markup markup;
};

// Array of runs that doubles when it is full; an empty one holds no storage.
class StyleVector {
public:
    StyleVector() = default;
    StyleVector(const StyleVector& other);
    ~StyleVector();
    StyleVector& operator=(const StyleVector& other);

    void push_back(const TextStyleField& run);
    void pop_back();
    void clear();
    void reserve(unsigned) {}
    int size() const { return m_count; }
    TextStyleField& at(unsigned i);
    const TextStyleField& at(unsigned i) const;
    TextStyleField& operator[](unsigned i) { return at(i); }
    const TextStyleField& operator[](unsigned i) const { return at(i); }
    const TextStyleField* storage() const { return m_runs; }

private:
    TextStyleField* m_runs = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};

// The rich text of one text shape.
struct TextMarker {
    float scale = 1.0f;
    float padding = 20.0f;
    B16String text;
    StyleVector styles;
};

// The markup of the first run holding index (inclusive ends), else the first run's; styles is not empty.
const Markup& findMarker(const StyleVector& styles, int index);
// findMarker of every index first .. first + count - 1 at once, in time near count + runs rather
// than their product: a peer's text may carry as many runs as characters. Empty for a list without runs.
std::vector<const Markup*> findMarkers(const StyleVector& styles, int count, int first = 0);

}  // namespace gfx
