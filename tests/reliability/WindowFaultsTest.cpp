// Failures of the disk, the file system and the memory met on the real
// window's open and save roads: each ends in a message the user can read,
// leaves the window usable with its sound state consistent, and leaves no
// partial file and no lost file behind (the one the user chose to replace
// aside).
#include "platform/FaultInjection.h"
#include "support/SndfileReader.h"
#include "support/SoundFileBytes.h"
#include "ui/CommandsFixture.h"

#include <QDir>
#include <QMap>
#include <cerrno>

namespace faults = platform::faults;

namespace {

// The text StaticText4 shows when no sound is loaded: six labels joined by carriage returns, with
// no values after them.
const QString kLabels = "File Name:\rFormat:\rBit Resolution:\rSample Rate:\rChannels:\rDuration:";

// Every file under a folder with its bytes.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    // Only plain files directly in the folder are listed, keyed by name, so comparing two
    // snapshots catches a file added, removed or changed in content.
    for (const QString& name : root.entryList(QDir::Files | QDir::NoDotAndDotDot)) files[name] = ReadFileBytes(root.filePath(name));
    return files;
}

// How many of the process's file descriptors are open on files under
// `folder`: a stream left open by an error road shows up here.
int OpenFilesUnder(const QString& folder) {
    int count = 0;
    // The descriptor links in /proc/self/fd point at resolved paths, so the folder is
    // canonicalised to match them. The added "/" keeps a sibling folder with the same prefix from
    // being counted.
    const QString root = QDir(folder).canonicalPath();
    // System is listed alongside Files so that links whose targets are not plain files show up
    // too.
    for (const QFileInfo& link : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (link.symLinkTarget().startsWith(root + "/")) ++count;
    }
    return count;
}

}  // namespace

// A fixture that disarms injected faults after every test and checks the two states a fault may
// leave the window in.
class WindowFaults : public CommandsTest {
protected:
    void TearDown() override {
        // Clearing runs before the base teardown because an ASSERT that failed in a test body
        // returns early, skipping that body's own Clear. An armed fault would otherwise hit the
        // teardown and the next test.
        faults::Clear();
        CommandsTest::TearDown();
    }

    // A folder of its own for the output, with a file the user keeps there.
    QString OutFolder() {
        // Each call recreates the folder, because the tests remove it at the end of every case.
        // The keep.txt file lets the snapshots show that no file the user did not choose is lost.
        const QString folder = dir.Path("out");
        QDir().mkpath(folder);
        EXPECT_TRUE(WriteFileBytes(folder + "/keep.txt", "the user's own file"));
        return folder;
    }

    // The window without a sound, as a failed load leaves it.
    void ExpectNoFileState() {
        EXPECT_FALSE(driver->Busy());
        EXPECT_EQ(w().Button_Open().Text(), "OPEN WAVE/AIFF FILE...");
        EXPECT_EQ(w().Button_Open().HelpTag(), "Open WAVE or AIFF sound file for processing");
        EXPECT_TRUE(w().Button_Open().Enabled());
        EXPECT_EQ(w().StaticText4().Text(), kLabels);
        for (ui::EditField* field : {&w().EditField1(), &w().EditField2(), &w().EditField3()}) {
            EXPECT_EQ(field->Text(), "");
            EXPECT_FALSE(field->Enabled());
        }
        EXPECT_FALSE(w().Button_Save().Enabled());
        EXPECT_FALSE(w().Button_Preview().Enabled());
        EXPECT_FALSE(Module1.x);
        EXPECT_FALSE(Module1.y);
        EXPECT_FALSE(Module1.openfile);
        // The whole test root is checked, not just the output folder, so a source stream left open
        // by the failed load also counts.
        EXPECT_EQ(OpenFilesUnder(dir.Root()), 0);
        // A cancel flag left set by the failed run would stop the next command.
        EXPECT_FALSE(Module1.canceltask);
    }

    // The window back from a save or preview run, idle, with its commands.
    void ExpectIdleWithSound() {
        EXPECT_FALSE(driver->Busy());
        EXPECT_EQ(w().Button_Preview().Text(), "PREVIEW");
        EXPECT_EQ(w().Button_Save().Text(), "SAVE FILE...");
        EXPECT_EQ(w().Button_Save().HelpTag(), "Save processed sound to new file");
        // Every command the user needs after a failed run must be enabled again; Preview is
        // checked by its caption only.
        for (Control* on : std::initializer_list<Control*>{&w().Button_Open(), &w().Option_Revised(),
                                                            &w().Option_Classic, &w().EditField1(), &w().EditField2(),
                                                            &w().EditField3(), &w().Button_Save(),
                                                            &w().Picture_BroltSampler})
            EXPECT_TRUE(on->Enabled());
        EXPECT_TRUE(Module1.x);
        EXPECT_EQ(OpenFilesUnder(dir.Root()), 0);
        EXPECT_FALSE(Module1.canceltask);
    }
};

TEST_F(WindowFaults, AFailedLoadIsReportedAndLeavesAWindowWithoutASoundThatLoadsTheNextFile) {
    struct Case {
        const char* name;
        std::function<void(const QString& source)> plan;
        QString message;
    };
    // The loader opens the file twice (its type, then its header) and the
    // streams fetch up to 64 KiB at a time.
    const Case cases[] = {
        {"the file cannot be opened", [](const QString&) { faults::FailNextOpen(false, EACCES); },
         "Error: [SoundFile_Read] 2: Cannot open file: Permission denied"},
        {"the file vanished after it was chosen", [](const QString& source) { QFile::remove(source); },
         "Error: [SoundFile_Read] 2: Cannot open file: No such file or directory"},
        {"reading fails in the header", [](const QString&) { faults::FailReadsAfter(16, EIO); },
         "Error: [ReadHeader_Wave] 2: Cannot read file: Input/output error"},
        {"reading fails in the samples", [](const QString&) { faults::FailReadsAfter(2 * 65536 + 300000, EIO); },
         "Error: [SoundFile_Read] 2: Cannot read file: Input/output error"},
        {"the memory for the sound runs out", [](const QString&) { faults::FailAllocations(1); },
         "Error: [SoundFile_Read] 4: Out of memory"},
    };
    // Each case starts from a fresh source and a loaded sound, so one case's fault cannot spill
    // into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = dir.Path("source.wav");
        // The vanished-file case deletes the source, so it is removed and regenerated on every
        // pass.
        QFile::remove(source);
        // Ten seconds of 16-bit mono at 44100 Hz is 882000 sample bytes. So the read fault at 2 ×
        // 65536 + 300000 = 431072 bytes lands inside the samples, while the one after 16 bytes
        // lands in the header.
        ASSERT_TRUE(MakeWithSox(source, {"-b", "16"}, 44100, 1, 10.0));
        // A sound with changed settings is loaded first, so the failed open must discard it. The
        // later load shows "100%" rather than "150%".
        LoadWithSettings(ShortWav(), "150%", "1000", "+5");
        const auto files = Snapshot(dir.Root());
        dialogs->Messages.clear();

        c.plan(source);
        EXPECT_FALSE(driver->Open(source));
        // This proves the case's fault actually took effect: either an injected failure fired, or
        // the file is gone.
        EXPECT_GE(faults::FailuresInjected() + (QFile::exists(source) ? 0 : 1), 1);
        // Faults are disarmed before the checks and the recovery load, so these run on a normal
        // system.
        faults::Clear();
        EXPECT_EQ(Messages(), QStringList{c.message});
        ExpectNoFileState();
        // When the source was deleted, the folder differs by design, so the comparison is skipped.
        if (QFile::exists(source)) {
            EXPECT_EQ(Snapshot(dir.Root()), files);
        }

        // Usable: the next file loads as usual.
        dialogs->Messages.clear();
        // ASSERT stops the case if the window cannot load again, since the rest would be
        // meaningless.
        ASSERT_TRUE(driver->Open(LongWav()));
        EXPECT_EQ(w().EditField1().Text(), "100%");
        EXPECT_TRUE(Module1.x);
        EXPECT_EQ(Module1.sourcelen, 441000);
        EXPECT_TRUE(Messages().isEmpty());
    }
}

TEST_F(WindowFaults, AFailedSaveIsReportedLeavesNoPartFileLosesNoOtherFileAndTheNextSaveWorks) {
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> plan;
        QString message;
        bool processed;  // the processing completed before the failure
        // Lowering the pitch makes the resampler allocate its own output (a
        // rise resamples in place).
        QString transpose = "+5";
    };
    const Case cases[] = {
        {"the disk fills during the writing", [](const QString&) { faults::FailWritesAfter(100000, ENOSPC); },
         "Error: [SoundFile_Write] 2: Cannot write file: No space left on device", true},
        {"the disk is full from the start", [](const QString&) { faults::FailWritesAfter(0, ENOSPC); },
         "Error: [SoundFile_Write] 2: Cannot write file: No space left on device", true},
        {"the last write fails only at the close", [](const QString&) { faults::FailCloses(EIO); },
         "Error: [SoundFile_Write] 2: Cannot write file: Input/output error", true},
        {"the folder is on a read-only disk", [](const QString&) { faults::FailNextOpen(true, EROFS); },
         "Error: [SoundFile_Write] 2: Cannot create file: Read-only file system", true},
        {"the folder refuses new files", [](const QString&) { faults::FailNextOpen(true, EACCES); },
         "Error: [SoundFile_Write] 2: Cannot create file: Permission denied", true},
        {"the folder vanished after it was chosen", [](const QString& folder) { QDir(folder).removeRecursively(); },
         "Error: [SoundFile_Write] 2: Cannot create file: No such file or directory", true},
        {"the folder vanishes while the file is written",
         [](const QString& folder) { faults::BeforeNextWrite([folder] { QDir(folder).removeRecursively(); }); },
         "Error: [SoundFile_Write] 2: Cannot write file: No such file or directory", true},
        {"the memory for the processed sound runs out", [](const QString&) { faults::FailAllocations(1); },
         "Error: [Sound_Process] 4: Out of memory", false},
        {"the memory for the transposed sound runs out", [](const QString&) { faults::FailAllocations(1, 1); },
         "Error: [Sound_Process] 4: Out of memory", false, "-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reloads and re-sets the settings, because a processed sound kept from the
        // previous case would skip the processing that some faults target.
        LoadReady(Wav("medium.wav", 2.0), "150%", "1000", c.transpose);
        const QString folder = OutFolder();
        const QString out = folder + "/out.wav";
        // The snapshot holds keep.txt only, so any leftover or missing file shows up after the
        // failure.
        const auto files = Snapshot(folder);
        dialogs->Messages.clear();

        // The folder-vanishing cases act on the folder itself, which is why each plan is given the
        // path.
        c.plan(folder);
        EXPECT_FALSE(driver->Save(out));
        faults::Clear();
        EXPECT_EQ(Messages(), QStringList{c.message});
        // Whichever step failed, no part of out.wav may remain.
        EXPECT_FALSE(QFile::exists(out));
        // The folder is gone in the vanishing cases, so only its existence matters there.
        if (QDir(folder).exists()) {
            EXPECT_EQ(Snapshot(folder), files);
        }
        ExpectIdleWithSound();
        // A sound processed before the failure stays complete and cached for the retry. A failure
        // during processing leaves neither.
        EXPECT_EQ(Module1.processcomplete, c.processed);
        EXPECT_EQ(CacheEmpty(), !c.processed);

        // Usable: the same save goes through now, and the file reads back.
        QDir().mkpath(folder);
        dialogs->Messages.clear();
        ASSERT_TRUE(driver->Save(out));
        EXPECT_EQ(Module1.processcomplete, !c.processed);  // a kept sound is only written
        const SndfileContents written = ReadWithSndfile(out);
        // 132300 frames equal 150% of 88200, which is two seconds at 44100 Hz.
        EXPECT_EQ(written.frames, 132300);
        // The folder is removed so the next case's OutFolder starts from keep.txt alone.
        QDir(folder).removeRecursively();
    }
}

TEST_F(WindowFaults, AFileChosenForReplacementIsLostOnlyOnceItsReplacementWasBegun) {
    struct Case {
        const char* name;
        std::function<void()> plan;
        bool oldFileKept;
    };
    const Case cases[] = {
        {"the folder refuses the new file", [] { faults::FailNextOpen(true, EACCES); }, true},
        {"the memory for the processed sound runs out", [] { faults::FailAllocations(1); }, true},
        {"the disk fills during the writing", [] { faults::FailWritesAfter(100000, ENOSPC); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadReady(Wav("medium.wav", 2.0));
        const QString folder = OutFolder();
        const QString out = folder + "/replaced.wav";
        // The output name already exists with known content, standing for a file the user agreed
        // to replace.
        ASSERT_TRUE(WriteFileBytes(out, "the file the user chose to replace"));
        // The snapshot is not const, because the case where writing had begun drops the replaced
        // file from the expectation.
        auto files = Snapshot(folder);
        dialogs->Messages.clear();

        c.plan();
        EXPECT_FALSE(driver->Save(out));
        faults::Clear();
        // The cases fail in different steps, so only a single error message is required, not its
        // exact text.
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_TRUE(Messages()[0].startsWith("Error: ["));
        if (!c.oldFileKept) files.remove("replaced.wav");  // truncated by the writer, then removed
        EXPECT_EQ(Snapshot(folder), files);
        ExpectIdleWithSound();
        QDir(folder).removeRecursively();
    }
}

TEST_F(WindowFaults, APreviewWhoseMemoryRunsOutIsReportedAndTheNextPreviewPlays) {
    LoadReady(Wav("medium.wav", 2.0));
    // A first preview succeeds, so a finished preview's state is there for the failed one to
    // discard.
    ASSERT_TRUE(driver->Preview());
    // A new transposition forces the next preview to process again rather than play what is
    // cached. The "7" read back afterwards shows the retry used it.
    w().EditField3().SetText("+7");
    dialogs->Messages.clear();

    faults::FailAllocations(1);
    EXPECT_FALSE(driver->Preview());
    faults::Clear();
    EXPECT_EQ(Messages(), QStringList{"Error: [Sound_Process] 4: Out of memory"});
    // The failed preview must leave nothing playing and no processed sound behind.
    EXPECT_FALSE(Module1.previewing);
    EXPECT_FALSE(Module1.processcomplete);
    EXPECT_TRUE(CacheEmpty());
    ExpectIdleWithSound();

    dialogs->Messages.clear();
    ASSERT_TRUE(driver->Preview());
    EXPECT_TRUE(Module1.processcomplete);
    EXPECT_EQ(Module1.previewtranspose, "7");
    EXPECT_TRUE(Messages().isEmpty());
}
