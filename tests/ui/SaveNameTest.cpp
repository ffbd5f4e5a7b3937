// The name the save dialog proposes for the processed sound.
#include "ui/SaveName.h"

#include <gtest/gtest.h>

TEST(ProposedOutputName, FollowsTheSourceNameAndTheSettingsAsTheFieldsShowThem) {
    struct Case {
        const char* source;
        bool wav;
        const char* algorithm;
        const char* expected;
    };
    const Case cases[] = {
        {"kick.wav", true, "R", "kick-150%_1000_+5_R.wav"},
        {"kick.WAV", true, "R", "kick-150%_1000_+5_R.WAV"},   // the ending letter for letter
        {"kick.wav", true, "C", "kick-150%_1000_+5_C.wav"},
        {"a.wav", true, "R", "a-150%_1000_+5_R.wav"},
        {"my.kick.wav", true, "R", "my.kick-150%_1000_+5_R.wav"},
        {"kick.wave", true, "R", "kick.-150%_1000_+5_R.wave"},  // four characters go, whatever they are
        {"kick.aif", true, "R", "kick-150%_1000_+5_R.aif"},    // a WAV source's name is not judged
        {"pad.aiff", false, "R", "pad-150%_1000_+5_R.aiff"},
        {"pad.aiff", false, "C", "pad-150%_1000_+5_C.aiff"},
        {"pad.aif", false, "R", "pad-150%_1000_+5_R.aif"},
        {"pad.aifc", false, "R", "pad-150%_1000_+5_R.aifc"},
        {"pad.AIFF", false, "R", "pad-150%_1000_+5_R.AIFF"},  // accepted as opened, in any case
        {"pad.Aif", false, "R", "pad-150%_1000_+5_R.Aif"},
        {"my.pad.aifc", false, "R", "my.pad-150%_1000_+5_R.aifc"},
        {".aif", false, "R", "-150%_1000_+5_R.aif"},  // nothing but the ending: an empty stem
        {".aiff", false, "R", "-150%_1000_+5_R.aiff"},
        {"pad.snd", false, "R", ""},  // an AIFF name without an AIFF ending gets no proposal
        {"pad", false, "R", ""},
        {"pad.wav", false, "R", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::ProposedOutputName(c.source, c.wav, "150%", "1000", "+5", c.algorithm), c.expected)
            << c.source << (c.wav ? " (WAV)" : " (AIFF)");
    }
}

TEST(ProposedOutputName, AWavNameWithNothingToCutKeepsItsWholeNameAndGetsWav) {
    struct Case {
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {"kick", "kick-100%_500_0_R.wav"},            // four characters
        {"k.wa", "k.wa-100%_500_0_R.wav"},
        {"x", "x-100%_500_0_R.wav"},
        {"kickwave", "kickwave-100%_500_0_R.wav"},    // no "." among the last four
        {"my.recording", "my.recording-100%_500_0_R.wav"},
        {"take.1_final", "take.1_final-100%_500_0_R.wav"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::ProposedOutputName(c.source, true, "100%", "500", "0", "R"), c.expected) << c.source;
    }
}

TEST(ProposedOutputName, TakesTheTextsAsTheyStand) {
    EXPECT_EQ(ui::ProposedOutputName("kick.wav", true, "33.25%", "20", "-24", "C"), "kick-33.25%_20_-24_C.wav");
    EXPECT_EQ(ui::ProposedOutputName("kick.wav", true, "", "", "", "R"), "kick-___R.wav");
}
