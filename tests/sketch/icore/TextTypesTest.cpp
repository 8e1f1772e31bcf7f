/*
 * Covers the text types behind styled text: byte and 16-bit strings, markup, the growing list of
 * style runs and the marker that bundles them. Lookups return references or pointers into the
 * list's own storage, so several tests compare addresses to prove which run was chosen. Others
 * check copies, appends from the list itself and the return to a null storage when emptied.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "icore/TextMarker.h"

using namespace gfx;

TEST(BString, EmptyFormsAndComparison) {
    BString fromNull(nullptr), fromEmpty("");
    BString zero;
    zero.setData("abc", 0);
    for (const BString* s : {&fromNull, &fromEmpty, &zero}) {
        EXPECT_EQ(s->size(), 0);
        EXPECT_STREQ(s->data(), "");
    }
    EXPECT_TRUE(BString() == BString(""));
    EXPECT_FALSE(BString("ab") == BString("ac"));
    EXPECT_FALSE(BString("ab") == BString("abc"));
    BString text("old text");
    text = "new";
    EXPECT_STREQ(text.c_str(), "new");
    // The cast picks the const char* overload; assigning null empties the string instead of
    // reading from it.
    text = static_cast<const char*>(nullptr);
    EXPECT_EQ(text.size(), 0);
}

// Unlike BString, an empty B16String gives null from data(), so callers must check the size first.
// A non-empty one has a zero unit after its last: the copy holds three units and data()[3] is 0.
// The two surrogate halves count as separate units.
TEST(B16String, EmptyHasNullDataAndCopiesUnits) {
    EXPECT_EQ(B16String().data(), nullptr);
    const short units[] = {0x48, static_cast<short>(0xD83D), static_cast<short>(0xDE00)};
    B16String s(units, 3);
    B16String copy = s;
    s.setData(nullptr, 0);
    EXPECT_EQ(s.data(), nullptr);
    ASSERT_EQ(copy.size(), 3);
    EXPECT_EQ(copy.data()[1], static_cast<short>(0xD83D));
    EXPECT_EQ(copy.data()[3], 0);
}

TEST(Markup, FontSizesCompareAfterRounding) {
    struct Case {
        float a, b;
        bool equal;
    } cases[] = {{11.996f, 12.0f, true}, {11.99f, 12.0f, false}, {0, 0, true}};
    for (const auto& c : cases) {
        Markup m1, m2;
        m1.fontSizeF = c.a;
        m2.fontSizeF = c.b;
        EXPECT_EQ(m1 == m2, c.equal) << c.a << " vs " << c.b;
    }
    Markup a, b;
    b.underlineColor = 1;
    EXPECT_FALSE(a == b);
}

TEST(StyleVector, GrowsByOneAndEmptiesCompletely) {
    StyleVector styles;
    // Popping an empty list is allowed and leaves the size at 0.
    styles.pop_back();
    EXPECT_EQ(styles.size(), 0);
    for (int i = 0; i < 3; ++i) {
        TextStyleField run;
        run.start = i * 10 + 1;
        run.end = i * 10 + 10;
        run.markup.family = "Font";
        styles.push_back(run);
    }
    EXPECT_EQ(styles.size(), 3);
    // The argument refers to an element of the list being grown, so it must be copied before the
    // old array is released.
    styles.push_back(styles[0]);  // from its own storage
    EXPECT_EQ(styles[3].start, 1);
    styles.pop_back();
    // The runs cover 1 to 10, 11 to 20 and 21 to 30, so index 15 lies in the second.
    EXPECT_EQ(findMarker(styles, 15).family.c_str(), std::string("Font"));
    // No run covers 999, so the first run's markup is returned. The address is compared because
    // all the runs have equal markup.
    EXPECT_EQ(&findMarker(styles, 999), &styles[0].markup);
    styles.clear();
    EXPECT_EQ(styles.size(), 0);
    EXPECT_EQ(styles.storage(), nullptr);
}

// Appending keeps the runs where they are until the array is full, so a text of many runs is
// not copied whole on every append; what it holds is the same.
TEST(StyleVector, AppendsMoveTheRunsOnlyWhenTheArrayIsFull) {
    StyleVector styles;
    int moves = 0;
    const TextStyleField* where = nullptr;
    for (int i = 0; i < 4096; ++i) {
        TextStyleField run;
        run.start = i;
        run.end = i;
        styles.push_back(run);
        if (styles.storage() != where) ++moves;
        where = styles.storage();
    }
    // Doubling from one element passes through the capacities 1, 2, 4 and so on up to 4096, which
    // is 13 arrays. Growing by a fixed step would need many more.
    EXPECT_LE(moves, 13);
    ASSERT_EQ(styles.size(), 4096);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(styles[i].start, i);
    styles.push_back(styles[4095]);  // from its own storage, as the array moves again
    EXPECT_EQ(styles[4096].start, 4095);
    const StyleVector copy = styles;
    EXPECT_EQ(copy.size(), 4097);
    EXPECT_EQ(copy[4096].start, 4095);
    while (styles.size() > 0) styles.pop_back();
    // Removing the last run one at a time also frees the array, as clear does.
    EXPECT_EQ(styles.storage(), nullptr);
}

// The whole text's table answers every index as the one-index lookup does, however the runs
// overlap, reach past the text or are inverted, whichever index the table starts at.
TEST(StyleVector, TableOfMarkersMatchesTheLookupOfEachIndex) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> runs;
    };
    const Case cases[] = {
        {"one run over all", {{0, 9}}},
        {"runs from 1, inclusive", {{1, 3}, {4, 6}, {7, 10}}},
        {"a later run under an earlier one", {{2, 8}, {0, 9}, {4, 5}}},
        {"an earlier short run inside a later long one", {{4, 5}, {0, 9}}},
        {"listed backwards", {{8, 9}, {6, 7}, {4, 5}, {2, 3}, {0, 1}}},
        {"gaps fall back to the first run", {{3, 3}, {7, 8}}},
        {"negative, inverted and beyond the text", {{-5, 1}, {6, 2}, {12, 20}, {9, 100}}},
        {"equal starts", {{2, 3}, {2, 9}, {2, 5}}},
    };
    for (const Case& c : cases) {
        StyleVector styles;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            TextStyleField run;
            run.start = c.runs[i].first;
            run.end = c.runs[i].second;
            // Each run gets its own size, so the markups differ in value as well as in address.
            run.markup.fontSizeF = static_cast<float>(i + 1);
            styles.push_back(run);
        }
        // Ten entries cover indices 0 to 9 or 1 to 10, depending on the start, so runs that end
        // past 10 have to be cut off at the table's end.
        const int count = 10;
        // From index 0, and from 1 as a text's characters are looked up.
        for (int first : {0, 1}) {
            // The table holds pointers into the styles, so it is valid only while that list is
            // neither changed nor destroyed.
            const std::vector<const Markup*> table = findMarkers(styles, count, first);
            ASSERT_EQ(table.size(), static_cast<size_t>(count)) << c.name;
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(table[static_cast<size_t>(i)], &findMarker(styles, first + i))
                    << c.name << ", index " << first + i;
        }
    }
    // Without any runs there is no first run to fall back on, so the table is empty even though
    // five entries were asked for. Callers must check before indexing.
    EXPECT_TRUE(findMarkers(StyleVector(), 5).empty());
}

// Destroying the source before the checks shows that the copy owns its text units, its runs and
// the family string inside each run.
TEST(TextMarker, CopyOutlivesTheSource) {
    auto source = std::make_unique<TextMarker>();
    EXPECT_FLOAT_EQ(source->scale, 1.0f);
    EXPECT_FLOAT_EQ(source->padding, 20.0f);
    const short units[] = {'h', 'i'};
    source->text.setData(units, 2);
    TextStyleField run;
    run.start = 1;
    run.end = 2;
    run.markup.family = "Serif";
    source->styles.push_back(run);
    TextMarker copy = *source;
    source.reset();
    ASSERT_EQ(copy.styles.size(), 1);
    EXPECT_STREQ(copy.styles[0].markup.family.c_str(), "Serif");
    EXPECT_EQ(copy.text.size(), 2);
}
