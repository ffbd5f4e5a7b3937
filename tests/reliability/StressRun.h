#pragma once

// Cycles of what a restless user does with the real window: open a file of a
// random valid format, preview with random settings (the pitch lowered,
// unchanged or raised) and cancel in a random stage (or not), save and cancel
// in a random stage, the writing included (or not). After
// every step the window must be idle again, its sound state consistent, no
// file left open and no part file left behind; memory is sampled after every
// cycle. Shared by the reliability test (a short run) and the stress program.
#include "platform/FileRef.h"
#include "shared/Module1.h"
#include "support/BusyCaption.h"
#include "support/CommandDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/SndfileReader.h"
#include "support/SoundFileBytes.h"
#include "ui/Window1.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cmath>
#include <cstdint>
#include <functional>
#include <malloc.h>
#include <random>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEMTRIX_STRESS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VEMTRIX_STRESS_ASAN 1
#endif
#ifdef VEMTRIX_STRESS_ASAN
// The sanitizer runtime's own count of the heap in use (GCC ships no header
// declaring it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace stress {

// Bytes of the heap in use (the sanitizer's count under it): what a leak
// makes grow. The sound buffers of a megabyte and more are pages of their
// own and not counted here.
inline std::int64_t HeapInUse() {
#ifdef VEMTRIX_STRESS_ASAN
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<std::int64_t>(mallinfo2().uordblks);
#endif
}

// The resident set of the process, in bytes.
inline std::int64_t ResidentBytes() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2) return 0;
    return fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE);
}

// How many of the process's descriptors are open on files under `folder`.
inline int OpenFilesUnder(const QString& folder) {
    int count = 0;
    const QString root = QDir(folder).canonicalPath();
    for (const QFileInfo& link :
         QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (link.symLinkTarget().startsWith(root + "/")) ++count;
    }
    return count;
}

struct Format {
    const char* name;
    bool wav;
    bool aifc;
    int bits;
    bool isFloat;
};

inline const Format kFormats[] = {
    {"wav-8", true, false, 8, false},     {"wav-16", true, false, 16, false},  {"wav-24", true, false, 24, false},
    {"wav-32", true, false, 32, false},   {"wav-float", true, false, 32, true}, {"aiff-8", false, false, 8, false},
    {"aiff-16", false, false, 16, false}, {"aiff-24", false, false, 24, false}, {"aiff-32", false, false, 32, false},
    {"aifc-16", false, true, 16, false},  {"aifc-float", false, true, 32, true},
};

// One cycle's sound file.
struct Source {
    QString path;
    const Format* format = nullptr;
    int channels = 1;
    int rate = 44100;
    int frames = 0;
};

// Samples of a sine with a little noise, coded as the format stores them.
inline QByteArray Samples(const Format& format, int channels, int frames, std::mt19937& random) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const double amplitude = 0.1 + 0.85 * (unit(random) + 1.0) / 2.0;
    const double step = 0.01 + 0.2 * (unit(random) + 1.0) / 2.0;
    const int bytes = format.bits / 8;
    QByteArray data;
    data.reserve(frames * channels * bytes);
    ByteWriter out(format.wav);
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double v = amplitude * (0.9 * std::sin(step * i + c) + 0.1 * unit(random));
            if (format.isFloat) {
                out.F32(static_cast<float>(v));
                continue;
            }
            const double top = std::ldexp(1.0, format.bits - 1) - 1.0;
            const auto code = static_cast<long long>(std::lround(v * top));
            if (bytes == 1) out.U8(format.wav ? static_cast<int>(code + 128) : static_cast<int>(code));
            else if (bytes == 2) out.I16(static_cast<int>(code));
            else if (bytes == 3) out.I24(static_cast<int>(code));
            else out.I32(code);
        }
    }
    return out.data;
}

inline Source MakeSource(const QString& folder, int index, std::mt19937& random) {
    static const int kRates[] = {8000, 11025, 22050, 44100, 48000, 96000};
    Source s;
    s.format = &kFormats[std::uniform_int_distribution<int>(0, std::size(kFormats) - 1)(random)];
    s.channels = std::uniform_int_distribution<int>(1, 2)(random);
    s.rate = kRates[std::uniform_int_distribution<int>(0, std::size(kRates) - 1)(random)];
    const double seconds = std::uniform_real_distribution<double>(0.05, 8.0)(random);
    s.frames = static_cast<int>(seconds * s.rate);
    const QByteArray data = Samples(*s.format, s.channels, s.frames, random);
    QByteArray file;
    if (s.format->wav) {
        WavLayout layout;
        layout.formatTag = s.format->isFloat ? 3 : 1;
        layout.channels = static_cast<std::int16_t>(s.channels);
        layout.sampleRate = s.rate;
        layout.bits = static_cast<std::int16_t>(s.format->bits);
        layout.data = data;
        file = WavFile(layout);
    } else {
        AiffLayout layout;
        layout.aifc = s.format->aifc;
        layout.channels = static_cast<std::int16_t>(s.channels);
        layout.bits = static_cast<std::int16_t>(s.format->bits);
        layout.sampleRate = s.rate;
        if (s.format->isFloat) {
            layout.compressionType = "fl32";
            layout.compressionName = "32-bit floating point";
        }
        layout.data = data;
        file = AiffFile(layout);
    }
    s.path = QString("%1/in-%2.%3").arg(folder).arg(index).arg(s.format->wav ? "wav" : (s.format->aifc ? "aifc" : "aif"));
    WriteFileBytes(s.path, file);
    return s;
}

struct Result {
    int cycles = 0;
    int previewsCompleted = 0, previewsCancelled = 0;
    int savesCompleted = 0, savesCancelled = 0;
    int cancelClicks = 0;  // clicks on a busy button; a task ends before the next progress point ignores it
    std::int64_t residentStart = 0, residentAfterWarmUp = 0, residentEnd = 0, residentPeak = 0;
    std::int64_t heapStart = 0, heapAfterWarmUp = 0, heapEnd = 0;
    QStringList problems;
};

class Run {
public:
    Run(Window1& window, ScriptedDialogs& dialogs, QString folder, unsigned seed)
        : window_(window), dialogs_(dialogs), driver_(window, dialogs), folder_(std::move(folder)), random_(seed) {}

    // Hears, before each preview, what the cycle is about to do.
    std::function<void(const QString&)> Log;

    // Runs `cycles` cycles; memory "after warm-up" is taken after `warmUp`
    // of them. `progress` (if set) hears about every finished cycle.
    Result Cycles(int cycles, int warmUp, const std::function<void(int, const Result&)>& progress = {}) {
        Result r;
        r.residentStart = ResidentBytes();
        r.heapStart = HeapInUse();
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            one(cycle, r);
            r.cancelClicks = clicks_;
            r.cycles = cycle;
            r.residentEnd = ResidentBytes();
            r.heapEnd = HeapInUse();
            r.residentPeak = std::max(r.residentPeak, r.residentEnd);
            if (cycle == warmUp) {
                r.residentAfterWarmUp = r.residentEnd;
                r.heapAfterWarmUp = r.heapEnd;
            }
            if (progress) progress(cycle, r);
        }
        return r;
    }

private:
    void problem(Result& r, int cycle, const QString& what) {
        r.problems << QString("cycle %1 (%2): %3").arg(cycle).arg(source_.format ? source_.format->name : "?", what);
    }

    // Watches a busy button's help tag, which changes as its task enters the
    // busy state, inside the worker.
    class EntryWatch : public QObject {
    public:
        EntryWatch(QWidget& button, std::function<void()> onEntry) : button_(button), onEntry_(std::move(onEntry)) {
            button_.installEventFilter(this);
        }
        ~EntryWatch() override { button_.removeEventFilter(this); }

    protected:
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::ToolTipChange && button_.toolTip() == "Click to cancel processing" && onEntry_)
                onEntry_();
            return false;
        }

    private:
        QWidget& button_;
        std::function<void()> onEntry_;
    };

    // Starts a task with `start` and cancels it with the same command: at 0
    // the moment it enters its busy state (so its first progress point meets
    // the cancel); from 1 to 100 once the event loop finds its progress text
    // at that percentage or more; never above 100.
    void runCancellingAt(void (Window1::*start)(), ui::PushButton& button, int cancelAt) {
        bool clicked = false;
        auto cancel = [&] {
            platform::Guarded([&] { (window_.*start)(); });
            clicked = true;
            ++clicks_;
        };
        EntryWatch entry(button, [&] {
            if (cancelAt == 0 && !clicked) cancel();
        });
        platform::Guarded([&] { (window_.*start)(); });
        while (driver_.Busy()) {
            if (!clicked && cancelAt > 0 && cancelAt <= 100) {
                const std::optional<double> shown = ShownPercent(button.Text());
                if (shown && *shown >= cancelAt) {
                    QTest::mouseClick(&button, Qt::LeftButton);
                    clicked = true;
                    ++clicks_;
                }
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QCoreApplication::processEvents();
    }

    // A quarter of the runs go to the end, a quarter are cancelled at their
    // first progress point, the others inside a stage drawn from the
    // `stages` the run has (each an equal share of the bar), at a random
    // point well within it, while that stage's work is under way.
    int cancelPoint(int stages) {
        const int kind = std::uniform_int_distribution<int>(0, 3)(random_);
        if (kind == 0) return 101;
        if (kind == 1) return 0;
        const int stage = std::uniform_int_distribution<int>(0, stages - 1)(random_);
        const int from = stage * 100 / stages + 1;
        const int to = std::max(from, (stage + 1) * 100 / stages - 2);
        return std::uniform_int_distribution<int>(from, to)(random_);
    }

    // The stages a run goes through: the stretch, the filter when the pitch
    // is raised, the resampling when it is changed, the writing of a save.
    static int stagesOf(int transposition, bool save) {
        return 1 + (transposition > 0 ? 1 : 0) + (transposition != 0 ? 1 : 0) + (save ? 1 : 0);
    }

    // Lowered, unchanged or raised pitch in equal shares, by up to two octaves.
    int drawTransposition() {
        const int sign = std::uniform_int_distribution<int>(-1, 1)(random_);
        return sign * std::uniform_int_distribution<int>(1, 24)(random_);
    }

    // The window idle after a task, its busy buttons back to their captions.
    void checkIdle(Result& r, int cycle, const char* after) {
        if (driver_.Busy()) problem(r, cycle, QString("still busy after the %1").arg(after));
        if (window_.Button_Open().Text() != "OPEN WAVE/AIFF FILE..." || window_.Button_Preview().Text() != "PREVIEW" ||
            window_.Button_Save().Text() != "SAVE FILE...")
            problem(r, cycle, QString("a busy caption stayed after the %1").arg(after));
        if (!window_.Button_Open().Enabled()) problem(r, cycle, QString("Open disabled after the %1").arg(after));
        if (Module1.canceltask) problem(r, cycle, QString("a cancel request outlived the %1").arg(after));
        if (!Module1.x) problem(r, cycle, QString("the sound is gone after the %1").arg(after));
        if (OpenFilesUnder(folder_) != 0) problem(r, cycle, QString("a file stays open after the %1").arg(after));
    }

    static QString transposeText(int n) { return n > 0 ? "+" + QString::number(n) : QString::number(n); }

    void one(int cycle, Result& r) {
        dialogs_.Messages.clear();
        const QString previous = source_.path;
        source_ = MakeSource(folder_, cycle, random_);
        if (!previous.isEmpty()) QFile::remove(previous);

        if (!driver_.Open(source_.path)) {
            problem(r, cycle, "the file did not load: " + dialogs_.Messages.join(" | "));
            return;
        }
        if (Module1.sourcelen != source_.frames * source_.channels) problem(r, cycle, "wrong sample count");

        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); };
        const QString factor = QString::number(pick(25, 400)) + "%";
        const QString cycleLength = QString::number(pick(20, 2000));
        const int transposition = drawTransposition();
        const QString transpose = transposeText(transposition);
        const bool revised = pick(0, 1) == 1;
        driver_.SetParameters(factor, cycleLength, transpose, revised);
        if (Log)
            Log(QString("cycle %1: %2, %3 channel(s), %4 Hz, %5 frames; %6 %7 %8 %9")
                    .arg(cycle)
                    .arg(source_.format->name)
                    .arg(source_.channels)
                    .arg(source_.rate)
                    .arg(source_.frames)
                    .arg(factor, cycleLength, transpose, revised ? "R" : "C"));
        QCoreApplication::processEvents();

        runCancellingAt(&Window1::Button_Preview_Action, window_.Button_Preview(),
                        cancelPoint(stagesOf(transposition, false)));
        checkIdle(r, cycle, "preview");
        if (Module1.processcomplete && Module1.previewing && Module1.y) {
            ++r.previewsCompleted;
        } else {
            ++r.previewsCancelled;
            if (Module1.previewing) problem(r, cycle, "a cancelled preview is still marked previewing");
        }

        const QString out = folder_ + "/out." + QFileInfo(source_.path).suffix();
        dialogs_.SaveAnswers = {platform::FileRef::FromQString(out)};
        runCancellingAt(&Window1::Button_Save_Action, window_.Button_Save(), cancelPoint(stagesOf(transposition, true)));
        checkIdle(r, cycle, "save");
        const bool done = std::any_of(dialogs_.Messages.begin(), dialogs_.Messages.end(),
                                      [](const QString& m) { return m.startsWith("Done! Processed file saved to..."); });
        if (done) {
            ++r.savesCompleted;
            const SndfileContents written = ReadWithSndfile(out);
            if (!written.opened) problem(r, cycle, "the saved file does not read back");
            else if (written.frames * written.channels != Module1.destlen) problem(r, cycle, "the saved file has the wrong length");
        } else {
            ++r.savesCancelled;
            if (QFile::exists(out)) problem(r, cycle, "a cancelled save left its part file");
        }
        QFile::remove(out);

        for (const QString& m : dialogs_.Messages) {
            if (!m.startsWith("Done! Processed file saved to...") && !m.startsWith("Can't open audio stream!"))
                problem(r, cycle, "message: " + m);
        }
    }

    Window1& window_;
    ScriptedDialogs& dialogs_;
    CommandDriver driver_;
    QString folder_;
    std::mt19937 random_;
    Source source_;
    int clicks_ = 0;
};

}  // namespace stress
