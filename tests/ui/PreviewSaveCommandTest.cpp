// The Preview and Save commands and their threads, through the real window.
#include "ui/CommandsFixture.h"

namespace {

// The help tag the running command's button carries while busy. A processing run shows it and then
// the idle tag, which are the two help-tag changes the tests count.
const QString kCancelTag = "Click to cancel processing";

}  // namespace

class PreviewSaveCommand : public CommandsTest {
protected:
    // Two seconds: long enough for the engine's and the writer's progress
    // points (every 50000 samples).
    QString Medium() { return Wav("medium.wav", 2.0); }

    // The window back from a run: idle captions and help tags, the commands
    // enabled.
    void ExpectIdle() {
        EXPECT_FALSE(driver->Busy());
        EXPECT_EQ(w().Button_Preview().Text(), "PREVIEW");
        EXPECT_EQ(w().Button_Preview().HelpTag(), "Preview processed sound");
        EXPECT_EQ(w().Button_Save().Text(), "SAVE FILE...");
        EXPECT_EQ(w().Button_Save().HelpTag(), "Save processed sound to new file");
        for (Control* on : std::initializer_list<Control*>{
                 &w().Button_Open(), &w().Option_Revised(), &w().Option_Classic, &w().EditField1(),
                 &w().EditField2(), &w().EditField3(), &w().Button_ResetTimeFactor, &w().Button_ResetCycleLength,
                 &w().Button_ResetTranspose, &w().Button_Save(), &w().Picture_BroltSampler})
            EXPECT_TRUE(on->Enabled());
        // A finished or cancelled run must leave the cancel flag cleared.
        EXPECT_FALSE(Module1.canceltask);
    }

    // Compares the preview keys Module1 holds after a run; a later run whose settings match them
    // is served without processing. The texts are stored without their decoration, and as the
    // typed case shows, "+012" is kept as "12".
    void ExpectCacheHolds(const QString& number, const QString& file, const QString& algorithm,
                          const QString& stretch, const QString& cycle, const QString& transpose) {
        EXPECT_EQ(Module1.previewfilenumber, number);
        EXPECT_EQ(Module1.previewfile, file);
        EXPECT_EQ(Module1.previewalgorithm, algorithm);
        EXPECT_EQ(Module1.previewstretch, stretch);
        EXPECT_EQ(Module1.previewcycle, cycle);
        EXPECT_EQ(Module1.previewtranspose, transpose);
    }
};

// The first preview enters the busy state once, with caption "0%", and fills the keys. The second,
// with nothing changed, shows no busy tag, disables nothing, leaves y as it was, and still
// previews.
TEST_F(PreviewSaveCommand, ASecondPreviewWithTheSameSettingsPlaysTheKeptSoundWithoutBusyState) {
    LoadReady(Medium());
    ControlWatch watch;
    watch.WatchHelpTag(w().Button_Preview());
    QStringList busyCaptions;
    watch.onBusy = [&] { busyCaptions << w().Button_Preview().Text(); };

    ASSERT_TRUE(driver->Preview());
    EXPECT_EQ(busyCaptions, QStringList{"0%"});
    EXPECT_EQ(watch.HelpTags, (QStringList{kCancelTag, "Preview processed sound"}));
    ExpectCacheHolds("2", "medium.wav", "R", "150", "1000", "5");
    EXPECT_TRUE(Module1.processcomplete);
    ExpectIdle();
    // Kept to show that the second run does not replace it.
    const auto processed = Module1.y;

    watch.HelpTags.clear();
    watch.WatchEnabled({&w().Button_Open()});
    ASSERT_TRUE(driver->Preview());
    EXPECT_TRUE(watch.HelpTags.isEmpty());  // no busy state
    EXPECT_TRUE(watch.Changes.isEmpty());   // nothing disabled
    EXPECT_EQ(Module1.y, processed);        // nothing processed
    EXPECT_TRUE(Module1.previewing);
    EXPECT_TRUE(Messages().isEmpty());
}

// The changes build up over the loop because nothing undoes them, so the final algorithm key is
// "C", set by the first case. A fresh Open of the same file also counts as a change.
TEST_F(PreviewSaveCommand, AnyChangedKeyMakesTheNextPreviewProcessAnew) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"algorithm", [this] { w().Option_Classic.SetValue(true); }},
        {"time factor", [this] { w().EditField1().SetText("160%"); }},
        {"cycle length", [this] { w().EditField2().SetText("900"); }},
        {"transposition", [this] { w().EditField3().SetText("+6"); }},
        {"a new load of the same file", [this] { ASSERT_TRUE(driver->Open(Medium())); }},
    };
    LoadReady(Medium());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(driver->Preview());
        const auto before = Module1.y;
        c.change();
        ControlWatch watch;
        watch.WatchHelpTag(w().Button_Preview());
        ASSERT_TRUE(driver->Preview());
        EXPECT_EQ(watch.HelpTags.size(), 2);  // in and out of the busy state
        EXPECT_NE(Module1.y, before);
    }
    EXPECT_EQ(Module1.previewalgorithm, "C");
}

// For each run, the busy state disables its own list of controls in a fixed order and then enables
// them in that same order. Without a sound device, the save run touches neither Play, Loop nor
// Preview.
TEST_F(PreviewSaveCommand, BusyStateOfEachRunDisablesAndEnablesItsListInOrder) {
    struct Case {
        const char* name;
        bool save;
        bool soundcard;
        QStringList toggled;  // disabled in this order, then enabled in it
    };
    const QStringList common = {"Button_Open",     "Option_Revised",         "Option_Classic",
                                "EditField1",      "EditField2",             "EditField3",
                                "Button_ResetTimeFactor", "Button_ResetCycleLength", "Button_ResetTranspose"};
    const Case cases[] = {
        {"preview", false, true, common + QStringList{"Button_Play", "Button_Loop", "Button_Save", "Picture_BroltSampler"}},
        {"save", true, true, common + QStringList{"Button_Play", "Button_Loop", "Button_Preview", "Picture_BroltSampler"}},
        {"save without a sound device", true, false, common + QStringList{"Picture_BroltSampler"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w().SetSoundcard(c.soundcard);
        LoadReady(Medium(), "150%", "1000", QString::number(c.save ? 3 : 4));
        ControlWatch watch;
        const QList<QWidget*> controls = TaskControls();
        for (QWidget* control : controls) watch.WatchEnabled({control});
        // The casts give both branches of each conditional one type, since the two buttons' types
        // differ.
        Control& busyButton = c.save ? static_cast<Control&>(w().Button_Save()) : w().Button_Preview();
        watch.WatchHelpTag(c.save ? static_cast<QWidget&>(w().Button_Save()) : w().Button_Preview());
        QStringList busy;
        // onBusy fires as the busy state begins. The busy button is expected to read "0%" and stay
        // enabled, as it serves as the cancel button.
        watch.onBusy = [&] { busy << busyButton.Text() << QString::number(busyButton.Enabled()); };
        QStringList atDone;
        dialogs->OnMessage = [&](const QString& text) {
            if (text.startsWith("Done!")) atDone << busyButton.Text() << busyButton.HelpTag();
        };

        if (c.save) {
            ASSERT_TRUE(driver->Save(dir.Path("out.wav")));
            EXPECT_EQ(atDone, (QStringList{"100%", kCancelTag}));  // the box shows while the task runs
        } else {
            ASSERT_TRUE(driver->Preview());
        }
        EXPECT_EQ(busy, (QStringList{"0%", "1"}));  // the busy button stays enabled
        QList<ControlWatch::Change> expected;
        // Every control is disabled in list order, then every one is enabled in the same order.
        for (const QString& name : c.toggled) expected << ControlWatch::Change{name, false};
        for (const QString& name : c.toggled) expected << ControlWatch::Change{name, true};
        // A preview then plays, and playback may take Loop away again.
        EXPECT_EQ(watch.Changes.mid(0, expected.size()), expected);
        ExpectIdle();
        // Cleared because the handler captures this iteration's locals by reference.
        dialogs->OnMessage = nullptr;
    }
}

// A save after a preview writes y as it was: processcomplete stays false, the keys stay, and the
// proposed name is built from the displayed field texts.
TEST_F(PreviewSaveCommand, SaveAfterAPreviewWritesTheKeptSoundAtOnce) {
    LoadReady(Medium());
    ASSERT_TRUE(driver->Preview());
    const auto processed = Module1.y;
    const QString out = dir.Path("kept.wav");

    ASSERT_TRUE(driver->Save(out));
    EXPECT_EQ(Module1.y, processed);         // not processed again
    EXPECT_FALSE(Module1.processcomplete);   // only the writing ran
    EXPECT_FALSE(Module1.previewing);
    EXPECT_FALSE(Module1.ff);                // the writer is done with it
    EXPECT_TRUE(QFile::exists(out));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Messages()[0], "Done! Processed file saved to...\r\r" + out);
    ExpectCacheHolds("2", "medium.wav", "R", "150", "1000", "5");
    ExpectIdle();
    ASSERT_EQ(dialogs->ProposedNames.size(), 1);
    // "medium", then "-150%", "_1000" and "_+5", then "_R" and ".wav": the file's base name, the
    // three fields as displayed, and the algorithm letter.
    EXPECT_EQ(dialogs->ProposedNames[0], "medium-150%_1000_+5_R.wav");
    ASSERT_EQ(dialogs->SaveTypes.size(), 1);
    EXPECT_EQ(dialogs->SaveTypes[0].name, "audio/wav");
    EXPECT_EQ(dialogs->SaveTypes[0].extensions, QStringList{".wav"});
}

// A save with nothing kept processes first, and the keys it fills then serve a preview with no
// busy state.
TEST_F(PreviewSaveCommand, SaveWithoutAPreviewProcessesWritesAndFillsTheCache) {
    LoadReady(Medium());
    const QString out = dir.Path("fresh.wav");
    ASSERT_TRUE(driver->Save(out));
    EXPECT_TRUE(Module1.processcomplete);
    EXPECT_TRUE(QFile::exists(out));
    ExpectCacheHolds("2", "medium.wav", "R", "150", "1000", "5");
    ExpectIdle();

    // The cache made by a save serves a preview.
    const auto processed = Module1.y;
    ControlWatch watch;
    watch.WatchHelpTag(w().Button_Preview());
    ASSERT_TRUE(driver->Preview());
    EXPECT_TRUE(watch.HelpTags.isEmpty());
    EXPECT_EQ(Module1.y, processed);
}

// Full-length fields reach the engine as typed. The proposed name uses their displayed forms, and
// the keys hold "00150.25" and "12".
TEST_F(PreviewSaveCommand, TextsTypedToTheFullLengthOfTheirFieldsAreTheOnesProcessed) {
    ASSERT_TRUE(driver->Open(Medium()));
    // A time factor of eight typed characters, and a transposition whose
    // typed minus is replaced by a third digit.
    w().EditField1().setFocus(Qt::TabFocusReason);
    QTest::keyClicks(&w().EditField1(), "00150.25");
    QTest::keyClick(&w().EditField1(), Qt::Key_Return);
    w().EditField3().setFocus(Qt::TabFocusReason);
    QTest::keyClicks(&w().EditField3(), "-12");
    for (int i = 0; i < 3; ++i) QTest::keyClick(&w().EditField3(), Qt::Key_Left);
    QTest::keyClick(&w().EditField3(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&w().EditField3(), '0');
    QTest::keyClick(&w().EditField3(), Qt::Key_Return);
    ASSERT_EQ(w().EditField1().Text(), "00150.25%");
    ASSERT_EQ(w().EditField3().Text(), "+012");

    ASSERT_TRUE(driver->Save(dir.Path("typed.wav")));
    EXPECT_EQ(dialogs->ProposedNames, QStringList{"medium-00150.25%_1000_+012_R.wav"});
    ExpectCacheHolds("1", "medium.wav", "R", "00150.25", "1000", "12");
    // The engine ran with 12 semitones: the 440 Hz sine comes out an octave
    // higher, crossing zero twice as often per sample.
    auto crossingsPerSample = [](const platform::SampleBuffer& sound, std::int32_t samples) {
        int crossings = 0;
        for (std::int32_t i = 1; i < samples; ++i) {
            const float before = sound.SingleValue(static_cast<std::size_t>(i - 1) * 4);
            const float now = sound.SingleValue(static_cast<std::size_t>(i) * 4);
            if ((before < 0) != (now < 0)) ++crossings;
        }
        return crossings / static_cast<double>(samples);
    };
    const double ratio =
        crossingsPerSample(*Module1.y, Module1.destlen) / crossingsPerSample(*Module1.x, Module1.sourcelen);
    EXPECT_NEAR(ratio, 2.0, 0.05);
}

// With no answer scripted, the save dialog returns nothing. The one proposed name shows the dialog
// was shown, and no thread or message follows.
TEST_F(PreviewSaveCommand, CancellingTheSaveDialogStartsNothing) {
    LoadReady(Medium());
    w().Button_Save_Action();  // no answer scripted
    EXPECT_FALSE(w().Thread_Save.IsRunning());
    EXPECT_FALSE(Module1.ff);
    EXPECT_EQ(dialogs->ProposedNames.size(), 1);
    EXPECT_TRUE(dialogs->Messages.isEmpty());
}

// The transposition is changed so that the next preview must process and so has a run to cancel;
// the second click while it runs is the cancel. Afterwards the keys are empty, so even the same
// settings are processed anew.
TEST_F(PreviewSaveCommand, CancelledPreviewPlaysNothingAndEmptiesTheCache) {
    LoadReady(Medium());
    ASSERT_TRUE(driver->Preview());
    w().EditField3().SetText("+7");
    w().Button_Preview_Action();
    w().Button_Preview_Action();  // the cancel button of the run
    EXPECT_TRUE(Module1.canceltask);
    ASSERT_TRUE(driver->WaitUntilIdle());
    EXPECT_FALSE(Module1.y);
    EXPECT_FALSE(Module1.previewing);
    EXPECT_FALSE(Module1.processcomplete);
    EXPECT_TRUE(CacheEmpty());
    ExpectIdle();
    EXPECT_TRUE(Messages().isEmpty());

    // The same settings again: processed anew.
    ControlWatch watch;
    watch.WatchHelpTag(w().Button_Preview());
    ASSERT_TRUE(driver->Preview());
    EXPECT_EQ(watch.HelpTags.size(), 2);
    ExpectCacheHolds("2", "medium.wav", "R", "150", "1000", "7");
}

// The new time factor forces the save to process, so the click on the "0%" button lands during
// processing: no file appears and the keys are emptied.
TEST_F(PreviewSaveCommand, SaveCancelledWhileProcessingWritesNoFileAndEmptiesTheCache) {
    LoadReady(Medium());
    ASSERT_TRUE(driver->Preview());
    w().EditField1().SetText("170%");
    const QString out = dir.Path("never.wav");
    dialogs->SaveAnswers << platform::FileRef::FromQString(out);
    w().Button_Save_Action();
    ASSERT_TRUE(w().Thread_Save.IsRunning());
    QTest::mouseClick(&w().Button_Save(), Qt::LeftButton);  // "0%": the cancel button
    ASSERT_TRUE(driver->WaitUntilIdle());
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(Module1.y);
    EXPECT_TRUE(CacheEmpty());
    EXPECT_TRUE(Module1.ff);  // kept until the next save dialog
    EXPECT_EQ(dialogs->ProposedNames.size(), 1);
    EXPECT_TRUE(Messages().isEmpty());
    ExpectIdle();

    // The next save dialog replaces it.
    w().Button_Save_Action();
    EXPECT_FALSE(Module1.ff);
}

// A cancel during writing leaves the kept sound alone: the part file is deleted, the keys stay,
// and a later save to the same path writes without processing.
TEST_F(PreviewSaveCommand, SaveCancelledWhileWritingDeletesThePartFileAndKeepsTheSound) {
    LoadReady(Medium());
    ASSERT_TRUE(driver->Preview());
    const auto processed = Module1.y;
    const QString out = dir.Path("part.wav");
    dialogs->SaveAnswers << platform::FileRef::FromQString(out);
    // With the cache holding, the save is all writing: a cancel asked for at
    // once meets the writer's first progress point.
    w().Button_Save_Action();
    w().Button_Save_Action();
    ASSERT_TRUE(driver->WaitUntilIdle());
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(Module1.y, processed);
    ExpectCacheHolds("2", "medium.wav", "R", "150", "1000", "5");
    EXPECT_TRUE(Messages().isEmpty());
    ExpectIdle();

    // The kept sound still saves.
    ASSERT_TRUE(driver->Save(out));
    EXPECT_EQ(Module1.y, processed);
}

TEST_F(PreviewSaveCommand, AnErrorInTheEngineIsReportedAndTheWindowComesBackFromItsBusyState) {
    LoadReady(Medium());
    ASSERT_TRUE(driver->Preview());
    // Changed first so that this preview cannot be served from the keys and the engine really
    // runs.
    w().EditField3().SetText("+2");
    Module1.x.reset();  // the engine finds no source to process
    QStringList captionAtReport;
    dialogs->OnMessage = [&](const QString& text) {
        if (text.startsWith("Error:")) captionAtReport << w().Button_Preview().Text();
    };
    EXPECT_FALSE(driver->Preview());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith("Error: [Sound_Process] 1: ")) << Messages()[0].toStdString();
    // The report came after the busy state ended, with the caption already back to "PREVIEW".
    EXPECT_EQ(captionAtReport, QStringList{"PREVIEW"});
    EXPECT_TRUE(CacheEmpty());
    EXPECT_FALSE(Module1.previewing);
    ExpectIdle();
    for (QWidget* control : {&w().Button_Play(), &w().Button_Loop()}) EXPECT_TRUE(control->isEnabled());
}

TEST_F(PreviewSaveCommand, AnErrorInTheWriterIsReportedAndTheWindowComesBackFromItsBusyState) {
    LoadReady(Medium());
    // A path inside a folder that does not exist makes the writer fail after processing has
    // succeeded.
    const QString unreachable = dir.Path("no such folder/out.wav");
    EXPECT_FALSE(driver->Save(unreachable));
    ASSERT_EQ(dialogs->Messages.size(), 1);
    EXPECT_TRUE(dialogs->Messages[0].startsWith("Error: [SoundFile_Write] 2: ")) << dialogs->Messages[0].toStdString();
    ExpectIdle();
    // The processing itself completed: its sound and the cache are good.
    EXPECT_TRUE(Module1.y);
    ExpectCacheHolds("2", "medium.wav", "R", "150", "1000", "5");

    ASSERT_TRUE(driver->Save(dir.Path("out.wav")));
    // The second save writes what the failed one left without processing again.
    EXPECT_FALSE(Module1.processcomplete);  // the kept sound was written at once
}

TEST_F(PreviewSaveCommand, NoCommandStartsASecondTaskBeforeTheFirstHasDisabledIt) {
    // A click that arrives after a task was started but before its worker
    // first ran finds the other commands still enabled.
    const QString sound = Medium();
    LoadReady(sound);
    using Action = void (Window1::*)();
    // Each command's start action is paired with its thread and called through a member-function
    // pointer.
    const struct {
        const char* name;
        Action start;
        platform::CooperativeThread* thread;
    } tasks[] = {{"open", &Window1::Button_Open_Action, &w().Thread_Open},
                 {"preview", &Window1::Button_Preview_Action, &w().Thread_Preview},
                 {"save", &Window1::Button_Save_Action, &w().Thread_Save}};
    for (const auto& task : tasks) {
        SCOPED_TRACE(task.name);
        // Both dialogs have answers scripted, so a command that did start would show up in the
        // dialog counts or in its running thread.
        dialogs->OpenAnswers = {platform::FileRef::FromQString(sound)};
        dialogs->SaveAnswers = {platform::FileRef::FromQString(dir.Path("out.wav"))};
        (w().*task.start)();
        ASSERT_TRUE(task.thread->IsRunning());
        const qsizetype opens = dialogs->OpenRequests.size();
        const qsizetype saves = dialogs->ProposedNames.size();
        for (const auto& other : tasks) {
            if (other.thread != task.thread) (w().*other.start)();
        }
        EXPECT_EQ(dialogs->OpenRequests.size(), opens);
        EXPECT_EQ(dialogs->ProposedNames.size(), saves);
        for (const auto& other : tasks) {
            if (other.thread != task.thread) {
                EXPECT_FALSE(other.thread->IsRunning()) << other.name;
            }
        }
        // Clicking another command is not taken as a cancel of the running task.
        EXPECT_FALSE(Module1.canceltask);
        // Each task finishes before the next round, so every round starts from an idle window.
        ASSERT_TRUE(driver->WaitUntilIdle());
    }
}
