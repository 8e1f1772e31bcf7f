#include "icore/TextMarker.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <queue>
#include <utility>

namespace gfx {
namespace {
int roundedSize(float size) { return static_cast<int>(static_cast<double>(size) + 0.005); }
}  // namespace

bool Markup::operator==(const Markup& o) const {
    return family == o.family && roundedSize(fontSizeF) == roundedSize(o.fontSizeF) &&
           fontColor == o.fontColor && bold == o.bold && italic == o.italic &&
           background == o.background && backgroundColor == o.backgroundColor &&
           underline == o.underline && underlineColor == o.underlineColor && overline == o.overline &&
           overlineColor == o.overlineColor && strikethrough == o.strikethrough &&
           strikethroughColor == o.strikethroughColor;
}

StyleVector::StyleVector(const StyleVector& other) { *this = other; }

StyleVector::~StyleVector() { clear(); }

StyleVector& StyleVector::operator=(const StyleVector& other) {
    if (this == &other) return *this;
    clear();
    if (other.m_count == 0) return *this;
    m_runs = new TextStyleField[other.m_count];
    for (int i = 0; i < other.m_count; ++i) m_runs[i] = other.m_runs[i];
    m_count = m_capacity = other.m_count;
    return *this;
}

void StyleVector::push_back(const TextStyleField& run) {
    if (m_count < m_capacity) {
        m_runs[m_count++] = run;
        return;
    }
    // Doubling: a text's runs are appended one by one, and copying them all on every append
    // made reading a long text of many runs quadratic.
    const int capacity = m_capacity > 0 ? m_capacity * 2 : 1;
    TextStyleField* grown = new TextStyleField[capacity];
    grown[m_count] = run;  // run may live in this vector: copied before the old array goes
    for (int i = 0; i < m_count; ++i) grown[i] = m_runs[i];
    delete[] m_runs;
    m_runs = grown;
    m_capacity = capacity;
    ++m_count;
}

void StyleVector::pop_back() {
    if (m_count == 0) return;
    if (m_count == 1) {
        clear();
        return;
    }
    m_runs[--m_count] = TextStyleField();  // releases its family
}

void StyleVector::clear() {
    delete[] m_runs;
    m_runs = nullptr;
    m_count = m_capacity = 0;
}

TextStyleField& StyleVector::at(unsigned i) {
    assert(i < static_cast<unsigned>(m_count));
    return m_runs[i];
}

const TextStyleField& StyleVector::at(unsigned i) const {
    assert(i < static_cast<unsigned>(m_count));
    return m_runs[i];
}

const Markup& findMarker(const StyleVector& styles, int index) {
    for (int i = 0; i < styles.size(); ++i) {
        const TextStyleField& run = styles.at(static_cast<unsigned>(i));
        if (run.start <= index && index <= run.end) return run.markup;
    }
    return styles.at(0).markup;
}

std::vector<const Markup*> findMarkers(const StyleVector& styles, int count, int first) {
    std::vector<const Markup*> out;
    if (styles.size() == 0 || count <= 0) return out;
    out.assign(static_cast<size_t>(count), &styles.at(0).markup);
    const int64_t last = static_cast<int64_t>(first) + count - 1;
    // Runs in order of their first index inside the range; the earliest listed run still open wins.
    std::vector<int> order;
    for (int i = 0; i < styles.size(); ++i) {
        const TextStyleField& run = styles.at(static_cast<unsigned>(i));
        if (run.start <= run.end && run.end >= first && run.start <= last) order.push_back(i);
    }
    auto from = [&](int i) { return std::max(styles.at(static_cast<unsigned>(i)).start, first); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return from(a) < from(b); });
    std::priority_queue<int, std::vector<int>, std::greater<int>> open;
    size_t next = 0;
    for (int k = 0; k < count; ++k) {
        const int index = static_cast<int>(first + k);
        while (next < order.size() && from(order[next]) <= index) open.push(order[next++]);
        // A closed run never opens again, so it can leave once it reaches the top.
        while (!open.empty() && styles.at(static_cast<unsigned>(open.top())).end < index) open.pop();
        if (!open.empty()) out[static_cast<size_t>(k)] = &styles.at(static_cast<unsigned>(open.top())).markup;
    }
    return out;
}

}  // namespace gfx
