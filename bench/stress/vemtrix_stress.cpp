// The stress run: hundreds of cycles of open, preview and save through the
// real window, with random valid files, random settings and cancels at random
// progress points, playing previews on a silent audio device. Prints the
// cycle counts and memory as one JSON object; exits 1 when a cycle found a
// problem or the heap grew beyond the allowance after the warm-up.
//
//   vemtrix-stress [--cycles 500] [--seed N] [--warm-up 10] [--allow-mb 8]
#include "app/Startup.h"
#include "reliability/StressRun.h"
#include "shared/Module1.h"
#include "support/ScriptedDialogs.h"
#include "ui/Window1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

double megabytes(std::int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// Previews end in playback: a silent default device lets them play without a
// sound card. PortAudio reads the configuration from HOME once.
void useSilentAudioDevice(const QTemporaryDir& home) {
    QFile config(home.filePath(".asoundrc"));
    if (config.open(QIODevice::WriteOnly)) config.write("pcm.!default { type null }\n");
    qputenv("HOME", home.path().toLocal8Bit());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir audioHome;
    useSilentAudioDevice(audioHome);
    QApplication application(argc, argv);

    int cycles = 500, warmUp = 10;
    unsigned seed = 1;
    double allowMb = 8.0;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--cycles") cycles = args[i + 1].toInt();
        else if (args[i] == "--seed") seed = args[i + 1].toUInt();
        else if (args[i] == "--warm-up") warmUp = args[i + 1].toInt();
        else if (args[i] == "--allow-mb") allowMb = args[i + 1].toDouble();
        else {
            std::fprintf(stderr, "usage: vemtrix-stress [--cycles N] [--seed N] [--warm-up N] [--allow-mb MB]\n");
            return 2;
        }
    }
    if (args.size() % 2 == 0 || cycles < 1 || warmUp < 1 || warmUp > cycles) {
        std::fprintf(stderr, "usage: vemtrix-stress [--cycles N] [--seed N] [--warm-up N] [--allow-mb MB]\n");
        return 2;
    }

    Module1_CreateArrays();
    Startup();
    auto dialogs = ScriptedDialogs::Install();
    Window1* window = DefaultWindow();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) std::fprintf(stderr, "vemtrix-stress: the window did not become active\n");
    QCoreApplication::processEvents();

    QTemporaryDir folder;
    QElapsedTimer clock;
    clock.start();
    stress::Result result;
    {
        stress::Run run(*window, *dialogs, folder.path(), seed);
        // VEMTRIX_STRESS_LOG=1 names every cycle's file and settings, to
        // find the one a sanitizer stopped at.
        if (qEnvironmentVariableIntValue("VEMTRIX_STRESS_LOG") == 1)
            run.Log = [](const QString& line) { std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData()); };
        result = run.Cycles(cycles, warmUp, [&](int cycle, const stress::Result& r) {
            if (cycle % 50 == 0 || cycle == cycles)
                std::fprintf(stderr, "cycle %d: rss %.1f MB, heap %.1f MB, problems %lld, %.0f s\n", cycle,
                             megabytes(r.residentEnd), megabytes(r.heapEnd), static_cast<long long>(r.problems.size()),
                             static_cast<double>(clock.elapsed()) / 1000.0);
        });
    }
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    for (const QString& p : result.problems) std::fprintf(stderr, "problem: %s\n", p.toLocal8Bit().constData());

    const double growth = megabytes(result.heapEnd - result.heapAfterWarmUp);
    std::printf(
        "{\"cycles\": %d, \"seed\": %u, \"previews_completed\": %d, \"previews_cancelled\": %d, "
        "\"saves_completed\": %d, \"saves_cancelled\": %d, \"cancel_clicks\": %d, "
        "\"rss_start_mb\": %.1f, \"rss_after_warm_up_mb\": %.1f, \"rss_end_mb\": %.1f, \"rss_peak_mb\": %.1f, "
        "\"heap_start_mb\": %.2f, \"heap_after_warm_up_mb\": %.2f, \"heap_end_mb\": %.2f, "
        "\"heap_growth_after_warm_up_mb\": %.2f, \"seconds\": %.1f, \"problems\": %lld}\n",
        result.cycles, seed, result.previewsCompleted, result.previewsCancelled, result.savesCompleted,
        result.savesCancelled, result.cancelClicks, megabytes(result.residentStart),
        megabytes(result.residentAfterWarmUp), megabytes(result.residentEnd), megabytes(result.residentPeak),
        megabytes(result.heapStart), megabytes(result.heapAfterWarmUp), megabytes(result.heapEnd), growth, seconds,
        static_cast<long long>(result.problems.size()));
    std::fflush(stdout);

    ReleaseAtExit();
    return result.problems.isEmpty() && growth <= allowMb ? 0 : 1;
}
