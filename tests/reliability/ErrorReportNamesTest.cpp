// The routine the error report names: on every road through the real window,
// an error is named after the innermost routine that was running where it
// arose (the loader, a header reader, the engine, the writer, playback or a
// method of the window), whether the error was raised with that name or
// without one (memory running out, a nil object), and keeps that name while
// it passes through the routines that called it.
#include "platform/FaultInjection.h"
#include "support/AudioChildProcess.h"
#include "support/SinkCapture.h"
#include "ui/CommandsFixture.h"

#include <cerrno>
#include <functional>

namespace faults = platform::faults;

class ErrorReportNames : public CommandsTest {
protected:
    void TearDown() override {
        faults::Clear();
        CommandsTest::TearDown();
    }

    // A file as the one that showed the fault: 96 kHz stereo floats, here one
    // second long.
    QString FloatWav() {
        const QString path = dir.Path("float96k.wav");
        if (!QFile::exists(path)) {
            EXPECT_TRUE(MakeWithSox(path, {"-e", "floating-point", "-b", "32"}, 96000, 2, 1.0)) << "sox";
        }
        return path;
    }
    QString Medium() { return Wav("medium.wav", 2.0); }
    QString Output() { return dir.Path("out.wav"); }

    // A key typed with the Command key on the window.
    void Command(char key) { QTest::keyClick(&w(), key, Qt::ControlModifier); }
};

TEST_F(ErrorReportNames, AnErrorIsNamedAfterTheRoutineWhereItArose) {
    struct Case {
        const char* name;
        std::function<void()> run;  // plans the fault and takes the road
        QString report;
    };
    const Case cases[] = {
        // The loader and the header reader name their errors themselves.
        {"the loader: reading fails in the samples",
         [this] {
             faults::FailReadsAfter(2 * 65536 + 300000, EIO);
             driver->Open(LongWav());
         },
         "Error: [SoundFile_Read] 2: Cannot read file: Input/output error"},
        {"the header reader: reading fails in the header",
         [this] {
             faults::FailReadsAfter(16, EIO);
             driver->Open(LongWav());
         },
         "Error: [ReadHeader_Wave] 2: Cannot read file: Input/output error"},

        // The engine has no handler: what runs out or is missing inside it
        // is named after the run, not after the thread that started i
        {"the engine: the memory for the processed sound runs out in a preview",
         [this] {
             LoadWithSettings(FloatWav(), "2000%", "20", "+12");
             driver->Open(FloatWav());
             faults::FailAllocations(2 * static_cast<std::size_t>(Module1.x->Size()));
             driver->Preview();
         },
         "Error: [Sound_Process] 4: Out of memory"},
        {"the engine: the memory for the transposed sound runs out in a save",
         [this] {
             LoadReady(Medium(), "150%", "1000", "-5");
             faults::FailAllocations(1, 1);
             driver->Save(Output());
         },
         "Error: [Sound_Process] 4: Out of memory"},
        {"the engine: the source is missing",
         [this] {
             LoadReady(Medium());
             Module1.x.reset();
             driver->Preview();
         },
         "Error: [Sound_Process] 1: Nil object"},

        // The writer names its errors, and they keep that name on their way
        // out through the engine that called i
        {"the writer: the disk fills",
         [this] {
             LoadReady(Medium());
             faults::FailWritesAfter(100000, ENOSPC);
             driver->Save(Output());
         },
         "Error: [SoundFile_Write] 2: Cannot write file: No space left on device"},
        {"the writer: the disk is full when a previewed sound is saved",
         [this] {
             LoadReady(Medium());
             ASSERT_TRUE(driver->Preview());
             faults::FailWritesAfter(0, ENOSPC);
             driver->Save(Output());
         },
         "Error: [SoundFile_Write] 2: Cannot write file: No space left on device"},

        // A method of the window keeps its class in the name.
        {"a window method: Save clicked with no file",
         [this] {
             LoadReady(Medium());
             Module1.f.reset();
             QTest::mouseClick(&w().Button_Save(), Qt::LeftButton);
         },
         "Error: [Window1.Button_Save_Action] 1: Nil object: no file"},
        {"a window method: Save asked for by its shortcut with no file",
         [this] {
             LoadReady(Medium());
             Module1.f.reset();
             Command('s');
         },
         "Error: [Window1.Button_Save_Action] 1: Nil object: no file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        ASSERT_TRUE(driver->WaitUntilIdle());
        faults::Clear();
        EXPECT_EQ(Messages().join('\n').toStdString(), c.report.toStdString());
        dialogs->Messages.clear();
        QFile::remove(Output());
    }
}

TEST_F(ErrorReportNames, AnErrorInPlaybackIsNamedAfterPlayback) {
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    SinkCapture sink(PlayedFifoPath());
    sink.AllowAll();
    w().SetSoundcard(true);
    ASSERT_TRUE(driver->Open(Medium()));
    ASSERT_TRUE(w().Button_Play().isEnabled());

    // The block that would be played first cannot be made.
    faults::FailAllocations(1);
    QTest::mouseClick(&w().Button_Play(), Qt::LeftButton);
    faults::Clear();
    EXPECT_EQ(dialogs->Messages.join('\n').toStdString(), "Error: [Sound_Play] 4: Out of memory");
    EXPECT_FALSE(Module1.posb);
}
