// The headless driver: does with the real main window what a user does —
// open a file, type the parameters, choose the algorithm, preview or save —
// and prints what happened and how long each phase took, as one JSON object.
//
//   vemtrix-drive IN [--tf TEXT] [--cycle TEXT] [--tr TEXT] [--alg R|C]
//                    [--cancel-at PERCENT] (--info | --preview | --save OUT)
//
// With --cancel-at, the busy button is clicked once, as a user cancels, when
// its caption first shows a percentage of at least PERCENT; the driver then
// succeeds only when the road ended as a cancel ends: no file left, no
// message, and the window idle and usable.
//
// Runs offscreen unless QT_QPA_PLATFORM names another platform.
#include "app/Startup.h"
#include "platform/CooperativeThread.h"
#include "shared/Module1.h"
#include "support/BusyCaption.h"
#include "support/ScriptedDialogs.h"
#include "ui/Window1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/resource.h>

namespace {

struct Options {
    QString input;
    std::optional<QString> timeFactor, cycle, transpose, algorithm;
    enum class Road { kInfo, kPreview, kSave } road = Road::kInfo;
    QString output;
    std::optional<double> cancelAt;
};

std::optional<Options> parse(const QStringList& args) {
    Options options;
    bool roadGiven = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto next = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (a == "--tf") options.timeFactor = next();
        else if (a == "--cycle") options.cycle = next();
        else if (a == "--tr") options.transpose = next();
        else if (a == "--alg") options.algorithm = next();
        else if (a == "--cancel-at") {
            auto percent = next();
            bool number = false;
            if (percent) options.cancelAt = percent->toDouble(&number);
            if (!number) return std::nullopt;
        }
        else if (a == "--info") options.road = Options::Road::kInfo, roadGiven = true;
        else if (a == "--preview") options.road = Options::Road::kPreview, roadGiven = true;
        else if (a == "--save") {
            auto out = next();
            if (!out) return std::nullopt;
            options.road = Options::Road::kSave, options.output = *out, roadGiven = true;
        } else if (options.input.isEmpty() && !a.startsWith("--")) options.input = a;
        else return std::nullopt;
    }
    if (options.input.isEmpty() || !roadGiven) return std::nullopt;
    if (options.algorithm && *options.algorithm != "R" && *options.algorithm != "C") return std::nullopt;
    return options;
}

QString json(const QString& text) {
    QString out = "\"";
    for (QChar c : text) {
        switch (c.unicode()) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c.unicode() < 0x20) out += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
                else out += c;
        }
    }
    return out + "\"";
}

// The longest gap between ticks of a 5 ms timer on the event loop: how long
// the window went without a turn.
class GapMeter {
public:
    GapMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0) longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        clock_.start();
        timer_.start(5);
    }
    double LongestMs() const { return static_cast<double>(longest_) / 1e6; }
    // Starts a new measurement: gaps before now no longer count, and the
    // first gap runs from now, so a stall at the very start of a task (before
    // the timer's first turn) counts too.
    void Restart() {
        last_ = clock_.nsecsElapsed();
        longest_ = 0;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    qint64 longest_ = 0;
};

void runWhile(const std::function<bool()>& busy) {
    // One turn at a time, so that the caller's test runs between the
    // worker's time slices.
    while (busy()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void typeInto(Window1& window, ui::EditField& field, const QString& text) {
    field.setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    field.selectAll();
    QTest::keyClicks(&field, text);
    window.ClearKeyboardFocus();
    QCoreApplication::processEvents();
}

// Clicks `button` once, as a user cancels its task, when its caption first
// shows at least `percent`. Returns whether it has clicked.
class Canceller {
public:
    Canceller(std::optional<double> percent, ui::PushButton& button) : percent_(percent), button_(button) {}
    void Look() {
        if (clicked_ || !percent_) return;
        const auto shown = ShownPercent(button_.Text());
        if (!shown || *shown < *percent_) return;
        QTest::mouseClick(&button_, Qt::LeftButton);
        clicked_ = true;
    }
    bool Clicked() const { return clicked_; }

private:
    std::optional<double> percent_;
    ui::PushButton& button_;
    bool clicked_ = false;
};

// What a user can do in the window: which commands and fields are enabled.
QList<bool> enabledStates(Window1& window) {
    QList<bool> states;
    for (Control* control : std::initializer_list<Control*>{
             &window.Button_Open(), &window.Button_Play(), &window.Button_Loop(), &window.Button_Preview(),
             &window.Button_Save(), &window.EditField1(), &window.EditField2(), &window.EditField3(),
             &window.Option_Revised(), &window.Option_Classic})
        states << control->Enabled();
    return states;
}

// The window after a cancelled task is as it was before it: no worker runs,
// the busy button shows its own caption again, the same commands are
// enabled, and no cancel request is left over for the next task.
bool windowIdleAsBefore(Window1& window, ui::PushButton& busyButton, const QString& idleCaption,
                        const QList<bool>& statesBefore) {
    const bool working =
        window.Thread_Open.IsRunning() || window.Thread_Preview.IsRunning() || window.Thread_Save.IsRunning();
    return !working && busyButton.Text() == idleCaption && enabledStates(window) == statesBefore &&
           !Module1.canceltask;
}

}  // namespace

// A preview ends in playback, and Preview is only enabled with a sound
// device: give the run a silent one, so the driver needs no sound card.
void useSilentAudioDevice(const QTemporaryDir& home) {
    QFile config(home.filePath(".asoundrc"));
    if (config.open(QIODevice::WriteOnly)) config.write("pcm.!default { type null }\n");
    qputenv("HOME", home.path().toLocal8Bit());
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir audioHome;
    useSilentAudioDevice(audioHome);
    QApplication application(argc, argv);
    auto options = parse(QCoreApplication::arguments());
    if (!options) {
        std::fprintf(stderr,
                     "usage: vemtrix-drive IN [--tf TEXT] [--cycle TEXT] [--tr TEXT] [--alg R|C] "
                     "[--cancel-at PERCENT] (--info | --preview | --save OUT)\n");
        return 2;
    }

    // Dialogs that answer as the command line says and record every message.
    const auto dialogs = ScriptedDialogs::Install();
    dialogs->OpenAnswers << platform::FileRef::FromQString(options->input);
    if (options->road == Options::Road::kSave) dialogs->SaveAnswers << platform::FileRef::FromQString(options->output);

    Module1_CreateArrays();
    Startup();
    Window1* window = DefaultWindow();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) std::fprintf(stderr, "vemtrix-drive: the window did not become active\n");
    QCoreApplication::processEvents();

    GapMeter gaps;
    double longestGap = 0;
    QElapsedTimer clock;
    double loadSeconds = 0, processSeconds = 0, writeSeconds = 0;

    clock.start();
    gaps.Restart();
    QTest::mouseClick(&window->Button_Open(), Qt::LeftButton);
    runWhile([&] { return window->Thread_Open.IsRunning(); });
    longestGap = std::max(longestGap, gaps.LongestMs());
    loadSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const bool loaded = static_cast<bool>(Module1.x);
    const qint64 samplesIn = loaded ? Module1.sourcelen : 0;

    if (loaded) {
        if (options->timeFactor) typeInto(*window, window->EditField1(), *options->timeFactor);
        if (options->cycle) typeInto(*window, window->EditField2(), *options->cycle);
        if (options->transpose) typeInto(*window, window->EditField3(), *options->transpose);
        if (options->algorithm == "R") QTest::mouseClick(&window->Option_Revised(), Qt::LeftButton);
        if (options->algorithm == "C") QTest::mouseClick(&window->Option_Classic, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    bool completed = loaded;
    bool cancelled = false;
    if (loaded && options->road == Options::Road::kPreview) {
        const QString idleCaption = window->Button_Preview().Text();
        const QList<bool> statesBefore = enabledStates(*window);
        Canceller canceller(options->cancelAt, window->Button_Preview());
        clock.restart();
        gaps.Restart();
        QTest::mouseClick(&window->Button_Preview(), Qt::LeftButton);
        runWhile([&] {
            canceller.Look();
            return window->Thread_Preview.IsRunning();
        });
        longestGap = std::max(longestGap, gaps.LongestMs());
        processSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        completed = Module1.processcomplete;
        cancelled = canceller.Clicked() && !completed && !Module1.y && dialogs->Messages.isEmpty() &&
                    windowIdleAsBefore(*window, window->Button_Preview(), idleCaption, statesBefore);
    } else if (loaded && options->road == Options::Road::kSave) {
        const QString idleCaption = window->Button_Save().Text();
        const QList<bool> statesBefore = enabledStates(*window);
        Canceller canceller(options->cancelAt, window->Button_Save());
        clock.restart();
        gaps.Restart();
        QTest::mouseClick(&window->Button_Save(), Qt::LeftButton);
        // The engine marks its run complete just before it hands over to the
        // writer: that moment splits processing from writing.
        qint64 processedAt = -1;
        runWhile([&] {
            if (processedAt < 0 && Module1.processcomplete) processedAt = clock.nsecsElapsed();
            canceller.Look();
            return window->Thread_Save.IsRunning();
        });
        const qint64 total = clock.nsecsElapsed();
        longestGap = std::max(longestGap, gaps.LongestMs());
        if (processedAt < 0) processedAt = 0;  // the save short cut only writes
        processSeconds = static_cast<double>(processedAt) / 1e9;
        writeSeconds = static_cast<double>(total - processedAt) / 1e9;
        completed = !dialogs->Messages.isEmpty() && dialogs->Messages.last().startsWith("Done!");
        cancelled = canceller.Clicked() && !completed && dialogs->Messages.isEmpty() &&
                    !QFile::exists(options->output) &&
                    windowIdleAsBefore(*window, window->Button_Save(), idleCaption, statesBefore);
    }
    const qint64 samplesOut = Module1.y ? Module1.destlen : 0;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    QStringList messages;
    for (const QString& m : dialogs->Messages) messages << json(m);

    QString out = "{";
    out += "\"info\": " + json(window->StaticText4().Text());
    out += ", \"messages\": [" + messages.join(", ") + "]";
    out += ", \"fields\": [" + json(window->EditField1().Text()) + ", " + json(window->EditField2().Text()) + ", " +
           json(window->EditField3().Text()) + "]";
    out += QString(", \"load_s\": %1, \"process_s\": %2, \"write_s\": %3").arg(loadSeconds).arg(processSeconds).arg(writeSeconds);
    out += QString(", \"samples_in\": %1, \"samples_out\": %2").arg(samplesIn).arg(samplesOut);
    out += QString(", \"peak_rss_mb\": %1").arg(static_cast<double>(usage.ru_maxrss) / 1024.0, 0, 'f', 1);
    out += QString(", \"longest_gap_ms\": %1").arg(longestGap, 0, 'f', 2);
    out += QString(", \"completed\": %1").arg(completed ? "true" : "false");
    out += QString(", \"cancelled\": %1").arg(cancelled ? "true" : "false");
    out += "}";
    std::printf("%s\n", out.toUtf8().constData());

    ReleaseAtExit();
    if (options->cancelAt) return cancelled ? 0 : 1;
    return completed ? 0 : 1;
}
