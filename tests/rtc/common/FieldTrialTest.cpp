/*
 * Runs trial strings through the field trial functions and checks what a lookup then gives. The
 * installed string is state shared by the whole process, so the fixture clears it after each of
 * its tests. The parser cases need no fixture: ParseFieldTrial is handed its text directly and
 * writes into the parameters it is given.
 */
#include <gtest/gtest.h>

#include "FieldTrial.h"

namespace zuv::rtc {
namespace {

class FieldTrialTest : public ::testing::Test {
protected:
    void TearDown() override { field_trial::InitFieldTrialsFromString(""); }
};

TEST_F(FieldTrialTest, EmptyByDefaultAndLookups)
{
    EXPECT_EQ(field_trial::FindFullName("WebRTC-Aec3ShortHeadroomKillSwitch"), "");
    EXPECT_FALSE(field_trial::IsEnabled("WebRTC-Aec3ShortHeadroomKillSwitch"));

    ASSERT_TRUE(field_trial::InitFieldTrialsFromString("A/Enabled/B/Disabled/C/Enabled-extra/D/x:1,y:2/"));
    EXPECT_TRUE(field_trial::IsEnabled("A"));
    EXPECT_FALSE(field_trial::IsEnabled("B"));
    EXPECT_TRUE(field_trial::IsEnabled("C"));  // the value only has to begin with "Enabled"
    EXPECT_EQ(field_trial::FindFullName("D"), "x:1,y:2");
    EXPECT_FALSE(field_trial::IsEnabled("Missing"));
}

TEST_F(FieldTrialTest, MalformedTextInstallsNothing)
{
    ASSERT_TRUE(field_trial::InitFieldTrialsFromString("A/Enabled/"));
    // These lack, in order, the closing slash, a value, a name, and a value for B. "A" is
    // installed once before the loop, so a refused text that wiped it would show here.
    for (const char* bad : {"A/Enabled", "A/", "/Enabled/", "A/Enabled/B/"}) {
        EXPECT_FALSE(field_trial::InitFieldTrialsFromString(bad)) << bad;
        EXPECT_TRUE(field_trial::IsEnabled("A")) << bad;
    }
}

TEST(FieldTrialParserTest, PairsBareValuesAndBadValues)
{
    struct Case {
        const char* text;
        double expect_x;
        int expect_n;
        double expect_bare;
    };
    const Case cases[] = {
        {"", 1.5, 7, -1},
        {"x:0.25,n:3", 0.25, 3, -1},
        {"n:3.5,x:abc", 1.5, 7, -1},  // malformed values keep the defaults
        {"unknown:4,x:2", 2, 7, -1},  // unknown keys are skipped
        {"0.75", 1.5, 7, 0.75},       // an empty key takes a bare value
        {"x:1e400", 1.5, 7, -1},      // out of range for a double
        {"x:nan", 1.5, 7, -1},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so a value parsed from one text cannot pass for the next one's
        // default.
        FieldTrialParameter<double> x("x", 1.5);
        FieldTrialParameter<int> n("n", 7);
        FieldTrialParameter<double> bare("", -1);
        ParseFieldTrial({&x, &n, &bare}, c.text);
        EXPECT_DOUBLE_EQ(x.Get(), c.expect_x) << c.text;
        EXPECT_EQ(n.Get(), c.expect_n) << c.text;
        EXPECT_DOUBLE_EQ(bare.Get(), c.expect_bare) << c.text;
    }
}

}  // namespace
}  // namespace zuv::rtc
