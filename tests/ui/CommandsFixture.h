#pragma once

#include "app/Vemtrix.h"
#include "platform/CooperativeThread.h"
#include "support/CommandDriver.h"
#include "support/SoxFiles.h"
#include "support/TempDir.h"
#include "support/WindowTest.h"

#include <QEvent>
#include <QFile>
#include <QObject>
#include <functional>

// Watches controls of the window: every change of their enabled state, in
// order, and every change of a watched button's help tag. A help tag changes
// only when a task enters or leaves its busy state, so `onBusy` sees the
// window at the moment the busy button offers itself as the cancel button.
class ControlWatch : public QObject {
public:
    struct Change {
        QString name;
        bool enabled;
        bool operator==(const Change&) const = default;
    };

    void WatchEnabled(std::initializer_list<QWidget*> controls) {
        for (QWidget* control : controls) control->installEventFilter(this);
    }
    void WatchHelpTag(QWidget& button) {
        button.installEventFilter(this);
        tagged_ = &button;
    }

    QList<Change> Changes;
    QStringList HelpTags;  // each new help tag of the watched button
    std::function<void()> onBusy;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::EnabledChange) Changes << Change{widget->objectName(), widget->isEnabled()};
        if (event->type() == QEvent::ToolTipChange && widget == tagged_) {
            HelpTags << widget->toolTip();
            if (widget->toolTip() == "Click to cancel processing" && onBusy) onBusy();
        }
        return false;
    }

private:
    QWidget* tagged_ = nullptr;
};

// The window with sound files made by sox, a driver for its commands, and
// the application's error report, which shows its text in a (scripted)
// message box. The window starts without a sound device unless a test gives
// it one, so that nothing here depends on the machine's audio.
class CommandsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        w().SetSoundcard(false);
        driver = std::make_unique<CommandDriver>(w(), *dialogs);
        platform::SetErrorReport([this](std::exception_ptr error) { application.Event_UnhandledException(error); });
    }

    void TearDown() override {
        platform::SetErrorReport(nullptr);
        driver.reset();
        WindowTest::TearDown();
    }

    // A mono 16-bit WAV sine of `seconds` at 44.1 kHz, made once per test.
    QString Wav(const QString& name, double seconds, int channels = 1) {
        const QString path = dir.Path(name);
        if (!QFile::exists(path)) {
            EXPECT_TRUE(MakeWithSox(path, {"-b", "16"}, 44100, channels, seconds)) << "sox";
        }
        return path;
    }
    // Long enough to reach the loader's and the engine's progress points.
    QString LongWav() { return Wav("long.wav", 10.0); }
    // Too short for any progress point of the loader (under 200000 samples).
    QString ShortWav() { return Wav("short.wav", 0.5); }

    // A file the loader refuses without a message: it is neither WAV nor AIFF.
    QString NotASound() {
        const QString path = dir.Path("junk.wav");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("JUNK") + QByteArray(4000, '\0'));
        return path;
    }

    // Loads `path` and sets the parameters as validated fields show them.
    void LoadWithSettings(const QString& path, const QString& factor, const QString& cycle, const QString& transpose) {
        ASSERT_TRUE(driver->Open(path));
        driver->SetParameters(factor, cycle, transpose, true);
    }

    // Loads twice, so that the second load keeps the settings and offers
    // Preview and Save on its own, whatever the lamps' text handlers do.
    void LoadReady(const QString& path, const QString& factor = "150%", const QString& cycle = "1000",
                   const QString& transpose = "+5") {
        LoadWithSettings(path, factor, cycle, transpose);
        ASSERT_TRUE(driver->Open(path));
    }

    // Message box texts other than playback's own complaint about a missing
    // audio device.
    QStringList Messages() const {
        QStringList out;
        for (const QString& text : dialogs->Messages) {
            if (!text.startsWith("Can't open audio stream!")) out << text;
        }
        return out;
    }

    bool CacheEmpty() const {
        const auto& m = Module1;
        return m.previewfilenumber.isEmpty() && m.previewfile.isEmpty() && m.previewalgorithm.isEmpty() &&
               m.previewstretch.isEmpty() && m.previewcycle.isEmpty() && m.previewtranspose.isEmpty();
    }

    // The controls a preview or save run disables and enables again.
    QList<QWidget*> TaskControls() {
        return {&w().Button_Open(),         &w().Option_Revised(),         &w().Option_Classic,
                &w().EditField1(),          &w().EditField2(),             &w().EditField3(),
                &w().Button_ResetTimeFactor, &w().Button_ResetCycleLength, &w().Button_ResetTranspose,
                &w().Button_Play(),         &w().Button_Loop(),            &w().Button_Preview(),
                &w().Button_Save(),         &w().Picture_BroltSampler};
    }

    Vemtrix application;
    TempDir dir;
    std::unique_ptr<CommandDriver> driver;
};
