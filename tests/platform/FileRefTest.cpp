#include "platform/FileRef.h"

#include <QDir>
#include <gtest/gtest.h>

// A file named without its folder lies in the current one: its folder is
// known, so a path rebuilt from folder and name points at the same file.
TEST(FileRef, ARelativeNameGetsTheCurrentFolder) {
    const auto file = platform::FileRef::FromQString("out.wav");
    EXPECT_EQ(file->Name(), "out.wav");
    EXPECT_EQ(file->ParentPosixPath(), QDir::current().absolutePath());
    EXPECT_EQ(file->ParentPosixPath() + "/" + file->Name(), file->PosixPath());

    const auto whole = platform::FileRef::FromQString("/tmp/x/y.aiff");
    EXPECT_EQ(whole->PosixPath(), "/tmp/x/y.aiff");
    EXPECT_EQ(whole->ParentPosixPath(), "/tmp/x");
}
