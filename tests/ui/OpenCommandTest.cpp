// The Open command and its loading thread, through the real window.
#include "ui/CommandsFixture.h"

namespace {

// The captions alone, joined by carriage returns, which StaticText4 shows when no sound is loaded.
const QString kLabels = "File Name:\rFormat:\rBit Resolution:\rSample Rate:\rChannels:\rDuration:";

}  // namespace

// Drives the Open command through the window, the scripted dialogs and the driver that
// CommandsTest sets up.
class OpenCommand : public CommandsTest {
protected:
    // The window without a sound, as a failed or cancelled load leaves it.
    void ExpectNoFileState() {
        EXPECT_FALSE(w().Thread_Open.IsRunning());
        EXPECT_EQ(w().Button_Open().Text(), "OPEN WAVE/AIFF FILE...");
        EXPECT_EQ(w().Button_Open().HelpTag(), "Open WAVE or AIFF sound file for processing");
        EXPECT_TRUE(w().Button_Open().Enabled());
        // Only the captions remain: no file details from the last sound.
        EXPECT_EQ(w().StaticText4().Text(), kLabels);
        EXPECT_EQ(w().StaticText4().HelpTag(), "");
        // The three parameter fields are emptied as well as disabled, so no stale setting survives
        // into the next load.
        for (ui::EditField* field : {&w().EditField1(), &w().EditField2(), &w().EditField3()}) {
            EXPECT_EQ(field->Text(), "") << field->objectName().toStdString();
            EXPECT_FALSE(field->Enabled()) << field->objectName().toStdString();
        }
        for (Control* off : std::initializer_list<Control*>{
                 &w().Rectangle1, &w().Option_Revised(), &w().Option_Classic, &w().Rectangle2, &w().Rectangle3,
                 &w().Button_ResetTimeFactor, &w().Button_ResetCycleLength, &w().Button_ResetTranspose,
                 &w().Button_Play(), &w().Button_Loop(), &w().Button_Preview(), &w().Button_Save()})
            EXPECT_FALSE(off->Enabled());
        // Picture_BroltSampler is the one control here that stays enabled with no sound.
        EXPECT_TRUE(w().Picture_BroltSampler.Enabled());
        EXPECT_FALSE(Module1.x);
        EXPECT_FALSE(Module1.y);
        // A leftover cancel request would stop the next task, so it must be cleared here.
        EXPECT_FALSE(Module1.canceltask);
    }
};

// The fixture starts numbering from zero, so the first successful load becomes number 1; the
// defaults "100%", "1000" and "0" ask for no change, so no lamp, Preview or Save is lit.
TEST_F(OpenCommand, FirstLoadNumbersTheSoundOneAndFillsTheDefaultsWithoutOfferingProcessing) {
    ASSERT_TRUE(driver->Open(ShortWav()));
    EXPECT_EQ(Module1.filenumber, 1);
    EXPECT_EQ(Module1.f->Name(), "short.wav");
    EXPECT_EQ(w().EditField1().Text(), "100%");
    EXPECT_EQ(w().EditField2().Text(), "1000");
    EXPECT_EQ(w().EditField3().Text(), "0");
    EXPECT_TRUE(w().StaticText4().Text().contains("short.wav"));
    EXPECT_EQ(w().Button_Open().Text(), "OPEN WAVE/AIFF FILE...");
    EXPECT_EQ(w().Button_Open().HelpTag(), "Open WAVE or AIFF sound file for processing");
    for (Control* on : std::initializer_list<Control*>{
             &w().Rectangle1, &w().Option_Revised(), &w().Option_Classic, &w().EditField1(), &w().EditField2(),
             &w().EditField3(), &w().Button_ResetTimeFactor, &w().Button_ResetCycleLength,
             &w().Button_ResetTranspose, &w().Picture_BroltSampler})
        EXPECT_TRUE(on->Enabled());
    for (Control* off : std::initializer_list<Control*>{&w().Rectangle2, &w().Rectangle3, &w().Button_Preview(),
                                                         &w().Button_Save(), &w().Button_Play(), &w().Button_Loop()})
        EXPECT_FALSE(off->Enabled());  // no sound device: Play and Loop stay off too
    EXPECT_TRUE(dialogs->Messages.isEmpty());
    // One request to the open dialog, offering its two file types in this order.
    ASSERT_EQ(dialogs->OpenRequests.size(), 1);
    ASSERT_EQ(dialogs->OpenRequests[0].size(), 2);  // AIFF and WAV
    EXPECT_EQ(dialogs->OpenRequests[0][0].name, "audio/aiff");
    EXPECT_EQ(dialogs->OpenRequests[0][1].name, "audio/wav");
}

// Play and Loop need only a sound and a device; Preview also needs a parameter that asks for a
// change, and the defaults ask for none.
TEST_F(OpenCommand, WithASoundDeviceALoadOffersPlayAndLoop) {
    w().SetSoundcard(true);
    ASSERT_TRUE(driver->Open(ShortWav()));
    EXPECT_TRUE(w().Button_Play().Enabled());
    EXPECT_TRUE(w().Button_Loop().Enabled());
    EXPECT_FALSE(w().Button_Preview().Enabled());
}

// A second load keeps the texts the first one was given and lights each lamp from its own text;
// Save follows either lamp and Preview also needs a sound device.
TEST_F(OpenCommand, ALaterLoadKeepsTheSettingsAndLightsTheLampsAfterThem) {
    struct Case {
        const char* name;
        bool soundcard;
        QString factor, cycle, transpose;
        bool stretchLamp, pitchLamp;
    };
    const Case cases[] = {
        {"both changed", false, "150%", "1000", "+5", true, true},
        {"both changed, sound device", true, "150%", "1000", "+5", true, true},
        {"time factor only", true, "33.25%", "1000", "0", true, false},
        {"transposition only", false, "100%", "1000", "-3", false, true},
        {"+0 differs from 0 as a text", false, "100%", "1000", "+0", false, true},
        {"cycle length alone offers nothing", true, "100%", "500", "0", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w().SetSoundcard(c.soundcard);
        ASSERT_TRUE(driver->Open(ShortWav()));
        // Each case runs two loads and one failing load, so the number climbs by two per case from
        // 1 up to 12 and never wraps.
        const std::int16_t before = Module1.filenumber;
        driver->SetParameters(c.factor, c.cycle, c.transpose, true);
        ASSERT_TRUE(driver->Open(ShortWav()));
        // The second load takes the next number; the failed load at the end of each case leaves
        // the number alone.
        EXPECT_EQ(Module1.filenumber, before + 1);
        EXPECT_EQ(w().EditField1().Text(), c.factor);
        EXPECT_EQ(w().EditField2().Text(), c.cycle);
        EXPECT_EQ(w().EditField3().Text(), c.transpose);
        EXPECT_EQ(w().Rectangle2.Enabled(), c.stretchLamp);
        EXPECT_EQ(w().Rectangle3.Enabled(), c.pitchLamp);
        const bool offered = c.stretchLamp || c.pitchLamp;
        EXPECT_EQ(w().Button_Save().Enabled(), offered);
        // With no sound device Preview stays off even when a change is asked for.
        EXPECT_EQ(w().Button_Preview().Enabled(), offered && c.soundcard);
        // Back to a window without settings for the next case.
        ASSERT_FALSE(driver->Open(NotASound()));
    }
}

TEST_F(OpenCommand, AFailedLoadLeavesNoSoundAndTheNextLoadStartsFromTheDefaults) {
    w().SetSoundcard(true);
    // A first load with a stretch and a shift set, so a following reset to defaults can be seen.
    LoadWithSettings(ShortWav(), "150%", "1000", "+5");
    EXPECT_FALSE(driver->Open(NotASound()));
    ExpectNoFileState();
    // The failure neither advances nor resets the number; the load before it gave 1.
    EXPECT_EQ(Module1.filenumber, 1);  // unchanged by the failure
    EXPECT_TRUE(w().StaticText4().Enabled());  // kept from the successful load
    EXPECT_TRUE(dialogs->Messages.isEmpty());  // an unknown file is refused silently

    // Unlike a second successful load, a load after a failure starts from the default texts, and
    // takes number 2.
    ASSERT_TRUE(driver->Open(ShortWav()));
    EXPECT_EQ(Module1.filenumber, 2);
    EXPECT_EQ(w().EditField1().Text(), "100%");
    EXPECT_EQ(w().EditField2().Text(), "1000");
    EXPECT_EQ(w().EditField3().Text(), "0");
}

// A header fault is reported while the window is still busy; contrast the loader error below,
// reported after the window is usable again.
TEST_F(OpenCommand, AHeaderFaultIsShownWhileTheWindowIsBusyAndThenLeavesNoSound) {
    // A WAV whose format chunk names a bit depth the program does not read.
    const QString path = dir.Path("bits.wav");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The explicit length makes QByteArray copy every byte, embedded zero bytes included,
        // instead of stopping at the first one; the literal is split before "data" because a hex
        // escape would otherwise swallow the following hex-digit letters.
        QByteArray bytes("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x88\x58\x01\x00"
                         "\x02\x00\x0c\x00" "data\x00\x00\x00\x00",
                         44);
        file.write(bytes);
    }
    w().SetSoundcard(true);
    // Records every help tag Button_Open is given during the load.
    ControlWatch watch;
    watch.WatchHelpTag(w().Button_Open());
    QStringList busyCaptions;
    QList<bool> busyStates;
    // Runs while the message shows, so it captures the busy state at the moment of the report.
    dialogs->OnMessage = [&](const QString&) {
        busyCaptions << w().Button_Open().Text() << w().Button_Open().HelpTag();
        for (Control* c : std::initializer_list<Control*>{
                 &w().Button_Open(), &w().Rectangle1, &w().Option_Revised(), &w().Option_Classic,
                 &w().EditField1(), &w().Rectangle2, &w().Button_ResetTranspose, &w().Button_Play(),
                 &w().Button_Loop(), &w().Button_Preview(), &w().Button_Save(), &w().Picture_BroltSampler})
            busyStates << c->Enabled();
    };
    EXPECT_FALSE(driver->Open(path));
    ASSERT_EQ(dialogs->Messages.size(), 1);
    // During the report the Open button is the cancel button of the load.
    EXPECT_EQ(busyCaptions, (QStringList{"OPENING...", "Click to cancel processing"}));
    // Only the busy button stays enabled.
    EXPECT_EQ(busyStates, (QList<bool>{true, false, false, false, false, false, false, false, false, false, false,
                                       false}));
    // The help tag went to the busy one and back exactly once.
    EXPECT_EQ(watch.HelpTags,
              (QStringList{"Click to cancel processing", "Open WAVE or AIFF sound file for processing"}));
    ExpectNoFileState();
}

TEST_F(OpenCommand, TheBusyStateDisablesItsListInOrderAndASuccessfulLoadEnablesItsOwn) {
    w().SetSoundcard(true);
    // A first load with settings, so the next load starts from a window with every control
    // enabled.
    LoadWithSettings(ShortWav(), "150%", "1000", "+5");
    ControlWatch watch;
    watch.WatchEnabled({&w().Rectangle1, &w().Option_Revised(), &w().Option_Classic, &w().EditField1(),
                        &w().EditField2(), &w().EditField3(), &w().Rectangle2, &w().Rectangle3,
                        &w().Button_ResetTimeFactor, &w().Button_ResetCycleLength, &w().Button_ResetTranspose,
                        &w().Button_Play(), &w().Button_Loop(), &w().Button_Preview(), &w().Button_Save(),
                        &w().Picture_BroltSampler, &w().Button_Open()});
    // The lamps as the fields' own handlers would have lit them.
    w().Rectangle2.SetEnabled(true);
    w().Rectangle3.SetEnabled(true);
    w().Button_Preview().SetEnabled(true);
    w().Button_Save().SetEnabled(true);
    // Only the changes made by the load itself are compared.
    watch.Changes.clear();

    ASSERT_TRUE(driver->Open(ShortWav()));
    using C = ControlWatch::Change;
    // The busy state disables its whole list in order; the load then enables the controls,
    // lighting the stretch lamp before Preview and Save and the shift lamp after them, and
    // Picture_BroltSampler last.
    const QList<C> expected = {
        {"Rectangle1", false},         {"Option_Revised", false},         {"Option_Classic", false},
        {"EditField1", false},         {"EditField2", false},             {"EditField3", false},
        {"Rectangle2", false},         {"Rectangle3", false},             {"Button_ResetTimeFactor", false},
        {"Button_ResetCycleLength", false}, {"Button_ResetTranspose", false}, {"Button_Play", false},
        {"Button_Loop", false},        {"Button_Preview", false},         {"Button_Save", false},
        {"Picture_BroltSampler", false},
        {"Rectangle1", true},          {"Option_Revised", true},          {"Option_Classic", true},
        {"EditField1", true},          {"EditField2", true},              {"EditField3", true},
        {"Button_ResetTimeFactor", true}, {"Button_ResetCycleLength", true}, {"Button_ResetTranspose", true},
        {"Button_Play", true},         {"Button_Loop", true},             {"Rectangle2", true},
        {"Button_Preview", true},      {"Button_Save", true},             {"Rectangle3", true},
        {"Picture_BroltSampler", true},
    };
    EXPECT_EQ(watch.Changes, expected);
}

TEST_F(OpenCommand, CancelledLoadLeavesTheWindowWithoutASound) {
    w().SetSoundcard(true);
    LoadWithSettings(ShortWav(), "150%", "1000", "+5");
    // The long file keeps the loading thread running long enough to be cancelled.
    dialogs->OpenAnswers << platform::FileRef::FromQString(LongWav());
    // Starts the load without waiting for it to finish.
    w().Button_Open_Action();
    ASSERT_TRUE(w().Thread_Open.IsRunning());
    // While loading, a click on the Open button cancels the load instead of opening a dialog.
    QTest::mouseClick(&w().Button_Open(), Qt::LeftButton);  // the cancel button of the load
    // The request is raised at once; the thread acts on it at a progress point.
    EXPECT_TRUE(Module1.canceltask);
    ASSERT_TRUE(driver->WaitUntilIdle());
    ExpectNoFileState();
    // A cancelled load does not consume a number; the first load gave 1.
    EXPECT_EQ(Module1.filenumber, 1);
    // One request from the first load and one from the cancelled load.
    EXPECT_EQ(dialogs->OpenRequests.size(), 2);  // the cancel click showed no dialog
    EXPECT_TRUE(dialogs->Messages.isEmpty());
}

TEST_F(OpenCommand, ACancelThatNoProgressPointMetDoesNotCancelTheNextTask) {
    // The short file loads completely: it ends before the loader's first
    // progress point, so the request is never honoured by it.
    dialogs->OpenAnswers << platform::FileRef::FromQString(ShortWav());
    // Only one answer is scripted: the first call starts the load, and the second, made while it
    // runs, becomes a cancel request.
    w().Button_Open_Action();
    w().Button_Open_Action();
    ASSERT_TRUE(Module1.canceltask);
    ASSERT_TRUE(driver->WaitUntilIdle());
    EXPECT_TRUE(Module1.x);
    // The request is cleared once the task ends, whether or not it was honoured.
    EXPECT_FALSE(Module1.canceltask);

    // Had the stale request survived, it would cut this long load short; the full length shows it
    // ran to its end.
    EXPECT_TRUE(driver->Open(LongWav()));
    EXPECT_EQ(Module1.filenumber, 2);
    EXPECT_EQ(Module1.sourcelen, 441000);
}

TEST_F(OpenCommand, FileNumbersRunOneToAThousandAndRound) {
    const QString path = ShortWav();
    // Starts one below the top of the range so a single load reaches it.
    Module1.filenumber = 999;
    ASSERT_TRUE(driver->Open(path));
    EXPECT_EQ(Module1.filenumber, 1000);
    ASSERT_TRUE(driver->Open(path));
    // After 1000 the numbering starts over at 1.
    EXPECT_EQ(Module1.filenumber, 1);
    ASSERT_FALSE(driver->Open(NotASound()));
    // A failed load leaves the wrapped number as it was.
    EXPECT_EQ(Module1.filenumber, 1);
}

TEST_F(OpenCommand, CancellingTheOpenDialogChangesNothing) {
    ASSERT_TRUE(driver->Open(ShortWav()));
    const auto sound = Module1.x;
    // With no answer scripted the dialog returns nothing, so no thread starts and the current
    // sound stays.
    w().Button_Open_Action();  // no answer scripted: the dialog is cancelled
    EXPECT_FALSE(w().Thread_Open.IsRunning());
    EXPECT_EQ(Module1.x, sound);
    EXPECT_EQ(Module1.f->Name(), "short.wav");
    EXPECT_EQ(Module1.filenumber, 1);
}

TEST_F(OpenCommand, OpenClearsTheFocusSoThatAFieldBeingEditedIsLeftFirst) {
    ASSERT_TRUE(driver->Open(ShortWav()));
    int lost = 0;
    // Counts how often the field's focus-lost handler runs.
    w().EditField2().LostFocus = [&] { ++lost; };
    w().EditField2().setFocus();
    ASSERT_TRUE(w().EditField2().hasFocus());
    w().Button_Open_Action();  // cancelled dialog
    // The handler ran exactly once, before the dialog, even though the dialog was cancelled.
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST_F(OpenCommand, AnErrorInTheLoaderIsReportedAndLeavesAUsableWindowWithoutASound) {
    w().SetSoundcard(true);
    LoadWithSettings(ShortWav(), "150%", "1000", "+5");
    // The file is never created, so reading it fails inside the loader.
    const QString vanished = dir.Path("vanished.wav");  // chosen, then gone before it could be read
    QStringList openCaptionAtReport;
    // Checks at the moment of the report that the loading thread has already stopped.
    dialogs->OnMessage = [&](const QString&) {
        openCaptionAtReport << w().Button_Open().Text();
        EXPECT_FALSE(w().Thread_Open.IsRunning());
    };
    EXPECT_FALSE(driver->Open(vanished));
    ASSERT_EQ(dialogs->Messages.size(), 1);
    // The report names the failing read and a code; only the start is compared, since the rest of
    // the text may vary.
    EXPECT_TRUE(dialogs->Messages[0].startsWith("Error: [SoundFile_Read] 2: ")) << dialogs->Messages[0].toStdString();
    // The window was usable again before the report showed.
    EXPECT_EQ(openCaptionAtReport, QStringList{"OPEN WAVE/AIFF FILE..."});
    ExpectNoFileState();

    // And it loads the next file as usual.
    dialogs->OnMessage = nullptr;
    EXPECT_TRUE(driver->Open(ShortWav()));
    // After the error the next load starts from the default time factor, not the one set before.
    EXPECT_EQ(w().EditField1().Text(), "100%");
}
