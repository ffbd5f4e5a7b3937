// The fault seam under the file streams and the sample buffers: each planned
// failure reaches the caller as the framework error a real one would raise,
// and nothing is planned once the plan is cleared.
#include "platform/BinaryStream.h"
#include "platform/FaultInjection.h"
#include "platform/FrameworkError.h"
#include "platform/SampleBuffer.h"
#include "support/SoundFileBytes.h"
#include "support/TempDir.h"

#include <QFile>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

namespace faults = platform::faults;

namespace {

// Runs `action` and returns the message of the framework error it raises,
// or "(none)".
QString ErrorOf(const std::function<void()>& action, int* number = nullptr) {
    try {
        action();
    } catch (const platform::FrameworkError& error) {
        // The error number is written only when an error is raised and the caller asked for it.
        if (number) *number = error.Number();
        return error.Message();
    }
    // "(none)" means the action returned normally. Any other exception type is not caught and
    // reaches the test itself.
    return "(none)";
}

}  // namespace

class StreamFaults : public ::testing::Test {
protected:
    // Clears the plan so planned faults never reach the next test.
    void TearDown() override { faults::Clear(); }

    // A file of `size` bytes counting 0, 1, 2, ... modulo 251.
    QString Counting(const QString& name, int size) {
        QByteArray bytes(size, '\0');
        // Each byte's value is its offset modulo 251, so a byte read from the wrong place shows
        // up.
        for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
        const QString path = dir.Path(name);
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    TempDir dir;
};

TEST_F(StreamFaults, AReadFailureAfterSomeBytesDeliversThoseBytesThenRaisesTheSystemError) {
    const QString path = Counting("in.bin", 200000);
    auto in = platform::BinaryStream::Open(*platform::FileRef::FromQString(path));
    faults::FailReadsAfter(100000, EIO);
    std::vector<std::uint8_t> bytes(100000);
    // Exactly the 100000 bytes before the planned failure are delivered in full.
    EXPECT_EQ(in->ReadBytes(bytes.data(), bytes.size()), bytes.size());
    // Spot-checks every 9973rd byte against its offset modulo 251.
    for (std::size_t i = 0; i < bytes.size(); i += 9973) EXPECT_EQ(bytes[i], i % 251) << i;
    // The next read, even of a single byte, raises the error with the system's text for EIO.
    EXPECT_EQ(ErrorOf([&] { in->ReadUInt8(); }), "Cannot read file: Input/output error");
    EXPECT_FALSE(in->ReadPastEnd());  // a failure is not an end of file
    // The counter confirms that the error came from the plan and from exactly one failure.
    EXPECT_EQ(faults::FailuresInjected(), 1);
    EXPECT_NO_THROW(in->Close());
}

TEST_F(StreamFaults, AWriteFailureIsRaisedNoLaterThanCloseAndTheStreamCanStillBeReleased) {
    struct Case {
        const char* name;
        std::function<void()> plan;
        int bytes;  // written before Close
        QString message;
        bool raisedBeforeClose;
    };
    const Case cases[] = {
        {"a disk that fills after 70000 bytes", [] { faults::FailWritesAfter(70000, ENOSPC); }, 200000,
         "Cannot write file: No space left on device", true},
        {"a disk full from the start, caught at the close", [] { faults::FailWritesAfter(0, ENOSPC); }, 1000,
         "Cannot write file: No space left on device", false},
        {"a late error reported by close", [] { faults::FailCloses(EIO); }, 1000, "Cannot write file: Input/output error",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing at the start of each case keeps the previous case's plan from carrying over.
        faults::Clear();
        const QString path = dir.Path("out.bin");
        auto out = platform::BinaryStream::Create(*platform::FileRef::FromQString(path));
        c.plan();
        const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(c.bytes), 7);
        // In the first case, 200000 bytes cross the 70000-byte limit and raise the error inside
        // WriteBytes. In the other two, 1000 bytes raise nothing there, and the failure surfaces
        // at Close.
        const QString during = ErrorOf([&] { out->WriteBytes(bytes.data(), bytes.size()); });
        if (c.raisedBeforeClose) {
            EXPECT_EQ(during, c.message);
        } else {
            EXPECT_EQ(during, "(none)");
            EXPECT_EQ(ErrorOf([&] { out->Close(); }), c.message);
        }
        EXPECT_NO_THROW(out.reset());  // the destructor closes quietly
        EXPECT_GE(faults::FailuresInjected(), 1);
    }
}

TEST_F(StreamFaults, APlannedOpenFailureHitsOnlyTheNextOpeningOfItsKindAndTouchesNoFile) {
    const QString existing = Counting("existing.bin", 1000);
    const QByteArray before = ReadFileBytes(existing);
    faults::FailNextOpen(true, EROFS);
    // Reading is not planned to fail.
    EXPECT_NO_THROW(platform::BinaryStream::Open(*platform::FileRef::FromQString(existing))->Close());
    // A planned failure on creation makes Create on an existing file raise the read-only message.
    EXPECT_EQ(ErrorOf([&] { platform::BinaryStream::Create(*platform::FileRef::FromQString(existing)); }),
              "Cannot create file: Read-only file system");
    EXPECT_EQ(ReadFileBytes(existing), before);  // not truncated
    // The plan is used up by one failure, so the next creation goes through.
    EXPECT_EQ(ErrorOf([&] { platform::BinaryStream::Create(*platform::FileRef::FromQString(dir.Path("new.bin")))->Close(); }),
              "(none)");

    // With false, the plan targets opening for reading, which fails once with the permission
    // message.
    faults::FailNextOpen(false, EACCES);
    EXPECT_EQ(ErrorOf([&] { platform::BinaryStream::Open(*platform::FileRef::FromQString(existing)); }),
              "Cannot open file: Permission denied");
    EXPECT_NO_THROW(platform::BinaryStream::Open(*platform::FileRef::FromQString(existing))->Close());
    // Two failures in all, one for each plan.
    EXPECT_EQ(faults::FailuresInjected(), 2);
}

TEST_F(StreamFaults, AnActionPlannedBeforeTheNextWriteRunsOnceWithTheFileOpen) {
    const QString path = dir.Path("out.bin");
    auto out = platform::BinaryStream::Create(*platform::FileRef::FromQString(path));
    int runs = 0;
    bool existedThen = false;
    // The action counts its runs and records whether the file existed at that moment.
    faults::BeforeNextWrite([&] {
        ++runs;
        existedThen = QFile::exists(path);
    });
    const std::vector<std::uint8_t> bytes(300000, 1);
    out->WriteBytes(bytes.data(), bytes.size());
    out->Close();
    // A single 300000-byte write runs the action once, and Create had already made the file when
    // it ran.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(existedThen);
    // The action does not disturb the write: all 300000 bytes reach the file.
    EXPECT_EQ(QFile(path).size(), 300000);
}

TEST_F(StreamFaults, AFailedSampleBufferAllocationIsTheOutOfMemoryErrorAndSparedOnesSucceed) {
    // Allocations of 1 MiB (1048576 bytes) or more are planned to fail, except one that is spared.
    faults::FailAllocations(1 << 20, 1);
    EXPECT_NE(platform::NewSampleBuffer(1000), nullptr);     // below the planned size
    // 2 MiB is at or above the threshold, so this allocation uses up the one spare.
    EXPECT_NE(platform::NewSampleBuffer(2 << 20), nullptr);  // spared
    int number = 0;
    // 4 MiB fails as the framework's out-of-memory error and carries its number.
    EXPECT_EQ(ErrorOf([] { platform::NewSampleBuffer(4 << 20); }, &number), "Out of memory");
    EXPECT_EQ(number, platform::error_number::kOutOfMemory);
    platform::SampleBuffer small(16);
    // A resize over the threshold raises std::bad_alloc rather than the framework error.
    EXPECT_THROW(small.SetSize(8 << 20), std::bad_alloc);
    EXPECT_EQ(small.Size(), 16u);  // a failed resize keeps the buffer as it was
    faults::Clear();
    // With the plan cleared, the same 4 MiB allocation succeeds.
    EXPECT_NE(platform::NewSampleBuffer(4 << 20), nullptr);
}
