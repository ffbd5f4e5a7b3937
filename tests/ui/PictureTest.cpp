/*
 * Checks how the sampler picture is found from an executable's path and loaded. The resources
 * folder is the Resources folder inside the parent of the executable's folder, and the picture is
 * q44x_small.jpg within it. A missing folder, a missing file or an undecodable file each give a
 * null pixmap. Bundle layouts are built in temporary folders, and the repository's own copy is
 * found from both build folders and drawn unchanged by a Canvas.
 */
#include "support/TempDir.h"
#include "ui/Controls/Canvas.h"
#include "ui/Picture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {
// An application bundle: App/Contents/MacOS/vemtrix, with App/Contents/Resources
// when withResources is set. Returns the executable's path.
QString makeBundle(const TempDir& dir, bool withResources) {
    // Only folders are made and the executable itself is never written, so the lookup works from
    // the path alone.
    QDir root(dir.Root());
    root.mkpath("App/Contents/MacOS");
    if (withResources) root.mkpath("App/Contents/Resources");
    return root.filePath("App/Contents/MacOS/vemtrix");
}
}  // namespace

TEST(SamplerPicture, IsReadFromTheResourcesFolderTwoLevelsAboveTheExecutable) {
    TempDir dir;
    const QString executable = makeBundle(dir, true);
    // The size check below ties the loaded pixmap to this particular file.
    QImage image(210, 38, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    ASSERT_TRUE(image.save(dir.Path("App/Contents/Resources/q44x_small.jpg"), "JPG"));

    EXPECT_EQ(ui::ResourcesFolder(executable), QDir(dir.Root()).filePath("App/Contents/Resources"));
    const QPixmap picture = ui::LoadSamplerPicture(executable);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(210, 38));
}

// Three cases, each in its own TempDir: no Resources folder, a folder without the picture, and a
// picture file holding text that no decoder accepts.
TEST(SamplerPicture, IsNilWithoutAFolderAFileOrADecodablePicture) {
    {
        TempDir dir;
        const QString executable = makeBundle(dir, false);
        EXPECT_TRUE(ui::ResourcesFolder(executable).isEmpty());
        EXPECT_TRUE(ui::LoadSamplerPicture(executable).isNull());
    }
    {
        TempDir dir;
        EXPECT_TRUE(ui::LoadSamplerPicture(makeBundle(dir, true)).isNull());
    }
    {
        TempDir dir;
        const QString executable = makeBundle(dir, true);
        QFile file(dir.Path("App/Contents/Resources/q44x_small.jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
        file.close();
        EXPECT_TRUE(ui::LoadSamplerPicture(executable).isNull());
    }
}

TEST(SamplerPicture, TheProgramBuiltInAFolderOfTheRepositoryFindsTheOneThatShips) {
    // scripts/run builds into build-release/, a plain build goes to build/:
    // from either, two levels above the executable is the repository.
    const QDir repository(VEMTRIX_SOURCE_DIR);
    for (const char* executable : {"build/vemtrix", "build-release/vemtrix"}) {
        SCOPED_TRACE(executable);
        EXPECT_EQ(ui::ResourcesFolder(repository.filePath(executable)), repository.filePath("Resources"));
        const QPixmap picture = ui::LoadSamplerPicture(repository.filePath(executable));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(210, 38));
    }
}

TEST(SamplerPicture, TheCanvasShowsItWholeAtItsOrigin) {
    const QPixmap picture = ui::LoadSamplerPicture(QDir(VEMTRIX_SOURCE_DIR).filePath("build/vemtrix"));
    ASSERT_FALSE(picture.isNull());
    ui::Canvas canvas;
    canvas.resize(210, 38);
    canvas.SetBackdrop(picture);
    // Both sides are converted to RGB32 so that a difference in pixel format alone cannot fail the
    // comparison. Equal images mean the picture covers the 210 by 38 canvas unscaled from its
    // top-left corner.
    const QImage shown = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, picture.toImage().convertToFormat(QImage::Format_RGB32));
}

TEST(SamplerPicture, TheTestProgramsHaveNoResourcesFolderSoTheAccessorGivesNil) {
    // They lie one folder deeper than the program, in the build's tests/.
    EXPECT_TRUE(q44x_small().isNull());
    EXPECT_TRUE(q44x_small().isNull());  // and tries again, silently
}
