/*
 * Checks the two sound file types the program registers: their names, extension lists and Mac
 * codes, and the list of all types. Then it checks that matching a name against that list accepts
 * each listed ending in any letter case and rejects other names.
 */
#include "shared/FileTypes1.h"

#include <gtest/gtest.h>

TEST(FileTypes1, BothTypesAsTheProgramKnowsThem) {
    ASSERT_TRUE(FileTypes1::AudioAiff());
    ASSERT_TRUE(FileTypes1::AudioWav());
    EXPECT_EQ(FileTypes1::AudioAiff()->Name, "audio/aiff");
    EXPECT_EQ(FileTypes1::AudioAiff()->ExtensionList(), QStringList({".aiff", ".aif", ".aifc"}));
    EXPECT_EQ(FileTypes1::AudioAiff()->MacType, "AIFF");
    EXPECT_EQ(FileTypes1::AudioWav()->Name, "audio/wav");
    EXPECT_EQ(FileTypes1::AudioWav()->ExtensionList(), QStringList({".wav"}));
    EXPECT_EQ(FileTypes1::AudioWav()->MacType, ".WAV");
    EXPECT_EQ(FileTypes1::AudioWav()->MacCreator, "TVOD");
    // Each type name is followed by a semicolon, AIFF first and WAV second.
    EXPECT_EQ(FileTypes1::All(), "audio/aiff;audio/wav;");
}

TEST(FileTypes1, AllMatchesEverySoundFileEndingAndNothingElse) {
    for (const char* name : {"a.wav", "B.WAV", "c.aif", "d.aiff", "e.aifc", "F.AIFC"})
        EXPECT_TRUE(FileTypes1::Matches(FileTypes1::All(), name)) << name;
    // A bare "wav", an extra suffix and an empty name all fail, so a name must end in a listed
    // extension including its dot.
    for (const char* name : {"a.mp3", "wav", "a.wav.txt", "a.flac", ""})
        EXPECT_FALSE(FileTypes1::Matches(FileTypes1::All(), name)) << name;
    // A list holding only WAV rejects an AIFF name.
    EXPECT_FALSE(FileTypes1::Matches("audio/wav;", "x.aifc"));
    // Parsing the list back yields exactly its two types.
    EXPECT_EQ(FileTypes1::TypesNamed(FileTypes1::All()).size(), 2);
}
