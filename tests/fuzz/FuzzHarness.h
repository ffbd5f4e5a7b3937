#pragma once

// Runs one of the file readers on fuzzer input written to a real file, with
// a stand-in window and dialogs that only count messages. Any crash,
// sanitizer report or leak is a finding; refusals and framework errors are
// the expected answers to bad input.
#include "audiofile/SoundFile.h"
#include "platform/Dialogs.h"
#include "platform/FrameworkError.h"
#include "shared/FileTypes1.h"
#include "shared/Module1.h"
#include "support/FakeMainWindow.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace fuzz {

class CountingDialogs : public platform::Dialogs {
public:
    void MessageBox(const QString&) override { ++messages; }
    platform::FileRefPtr OpenFile(const QList<platform::FileTypeFilter>&) override { return nullptr; }
    platform::FileRefPtr SaveFile(const QString&, const platform::FileTypeFilter&) override { return nullptr; }
    int messages = 0;
};

inline const std::string& inputPath() {
    static const std::string path = [] {
        char name[] = "/tmp/vemtrix-fuzz-XXXXXX";
        int fd = ::mkstemp(name);
        if (fd >= 0) ::close(fd);
        return std::string(name);
    }();
    return path;
}

inline void setUpOnce() {
    static bool done = [] {
        static int argc = 1;
        static char arg0[] = "fuzz";
        static char* argv[] = {arg0, nullptr};
        static QCoreApplication application(argc, argv);
        Module1_CreateArrays();
        FileTypes1::Initialize();
        platform::InstallDialogs(std::make_shared<CountingDialogs>());
        std::atexit([] { std::remove(inputPath().c_str()); });
        return true;
    }();
    (void)done;
}

template <typename Reader>
int RunReader(const std::uint8_t* data, std::size_t size, Reader reader) {
    setUpOnce();
    if (std::FILE* file = std::fopen(inputPath().c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    FakeMainWindow window;
    Module1_Reset();
    Module1.f = std::make_shared<platform::FileRef>(inputPath());
    try {
        reader();
    } catch (const platform::FrameworkError&) {
        // A reported error is a valid outcome for a broken file.
    }
    Module1_Reset();
    return 0;
}

}  // namespace fuzz
