#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Sound files made by sox, an independent writer of every format the program
// reads. formatArgs are sox's output options ("-b", "24", "-e", "floating-point",
// "-t", "aifc"). The signal is a sine, with noise in a second channel, not
// dithered and the same on every run.
inline bool MakeWithSox(const QString& path, const QStringList& formatArgs, int rate, int channels, double seconds) {
    QStringList args{"-D", "-R", "-n", "-r", QString::number(rate), "-c", QString::number(channels)};
    args << formatArgs << path << QStringList{"synth", QString::number(seconds), "sine", "440"};
    if (channels == 2) args << "whitenoise";
    QProcess sox;
    sox.start("sox", args);
    return sox.waitForFinished(60000) && sox.exitStatus() == QProcess::NormalExit && sox.exitCode() == 0;
}
