/*
 * Runs the current gtest test again in a child copy of the test program, filtered to that one
 * test, with HOME pointed at a fresh temporary folder so that ALSA reads only what is prepared
 * there. The child is told apart by the environment variable set for it: there RunInAudioChild
 * returns true and the test body runs. The parent prepares the folder (for FileSink an .asoundrc
 * and a FIFO), waits for the child and turns its exit status and gtest summary into a failure, a
 * printed skip or silence. PlayedFifoPath reads HOME, so in the child it names the FIFO the parent
 * made.
 */
#include "support/AudioChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iostream>

namespace {

// Set only in the child's environment, so the child returns at once instead of starting a child of
// its own.
constexpr const char* kChildVariable = "VEMTRIX_AUDIO_CHILD";
constexpr int kChildTimeoutMs = 120000;  // only a guard against a hung child

// The PCM is defined inline: a named PCM referred to by "default" would be
// listed by PortAudio as a second device.
constexpr const char* kFileSinkConfig = R"(pcm.!default {
    type file
    slave.pcm "null"
    file { @func concat strings [ { @func getenv vars [ HOME ] default "/tmp" } "/played.raw" ] }
    format "raw"
}
)";

// True only when the file opened and every byte of `text` was written.
bool writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

}  // namespace

bool RunInAudioChild(AudioSetup setup) {
    if (qEnvironmentVariableIsSet(kChildVariable)) return true;

    // The folder, its .asoundrc and the FIFO are removed when `home` goes out of scope, after the
    // child has ended.
    QTemporaryDir home;
    if (!home.isValid()) {
        ADD_FAILURE() << "no temporary folder for the child's HOME";
        return false;
    }
    if (setup == AudioSetup::FileSink) {
        if (!writeFile(home.filePath(".asoundrc"), kFileSinkConfig) ||
            mkfifo(QFile::encodeName(home.filePath("played.raw")).constData(), 0600) != 0) {
            ADD_FAILURE() << "could not prepare the ALSA file sink in " << home.path().toStdString();
            return false;
        }
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert(kChildVariable, "1");
    // Neither start a JACK server nor find one the user runs.
    environment.insert("JACK_NO_START_SERVER", "1");
    environment.insert("JACK_DEFAULT_SERVER", "vemtrix-test-no-server");

    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Matches exactly this test, e.g. "--gtest_filter=Suite.Name", so the child runs nothing else.
    QString filter = QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {filter});
    bool finished = child.waitForStarted() && child.waitForFinished(kChildTimeoutMs);
    // A child that failed to start or timed out is killed and reaped before its output is read.
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    QString output = QString::fromLocal8Bit(child.readAll());
    if (!finished) {
        ADD_FAILURE() << "the child process did not finish:\n" << output.toStdString();
    } else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        ADD_FAILURE() << "the child process failed (exit code " << child.exitCode() << "):\n"
                      << output.toStdString();
    } else if (output.contains("[  SKIPPED ] 1 test")) {
        std::cout << "skipped in the child process:\n" << output.toStdString();
    } else if (!output.contains("[  PASSED  ] 1 test")) {
        ADD_FAILURE() << "the child process ran no test:\n" << output.toStdString();
    }
    // False on every path in the parent, so the caller returns without running the body here.
    return false;
}

// Built from the current process's HOME, so it names the prepared FIFO only inside a FileSink
// child.
QString PlayedFifoPath() { return QDir::home().filePath("played.raw"); }
