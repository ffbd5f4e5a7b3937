#pragma once

#include <QString>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Sound files made by sox, an independent writer of every format the program
// reads. formatArgs are sox's output options ("-b", "24", "-e", "floating-point",
// "-t", "aifc"). The signal is a sine, with noise in a second channel, not
// dithered and the same on every run.
//
// sox runs in a plain fork of the test, not through QProcess: QProcess starts
// its children with a vfork-like clone that shares the test's memory, which
// ThreadSanitizer cannot follow, and it would then report the program's own
// threads' later work as races.
inline bool MakeWithSox(const QString& path, const QStringList& formatArgs, int rate, int channels, double seconds) {
    QStringList args{"sox", "-D", "-R", "-n", "-r", QString::number(rate), "-c", QString::number(channels)};
    args << formatArgs << path << QStringList{"synth", QString::number(seconds), "sine", "440"};
    if (channels == 2) args << "whitenoise";

    // Everything the child needs is made before the fork: it only execs.
    std::vector<QByteArray> bytes;
    for (const QString& arg : args) bytes.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& arg : bytes) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet < 0) return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(quiet);
    if (child < 0) return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
