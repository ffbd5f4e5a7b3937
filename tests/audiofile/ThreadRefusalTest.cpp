#include "SoundFileTestFixture.h"

#include "platform/FaultInjection.h"
#include "support/ThreadLimit.h"

#include <QFile>
#include <cmath>

// Loads and saves whose threads the system refuses, some or all, as a thread
// limit does: the writer's lanes and the loader's page warming go on with
// the threads that started, or without, and the results are the same.

namespace faults = platform::faults;

namespace {

const ThreadLimit kRefusals[] = {
    {"every thread", 0, -1},
    {"all but the first", 1, -1},
    {"the third only", 2, 1},
};

std::vector<float> music(std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t k = 0; k < count; ++k)
        samples[k] = static_cast<float>(0.7 * std::sin(0.013 * static_cast<double>(k)) +
                                        0.3 * std::sin(0.29 * static_cast<double>(k % 9973)));
    return samples;
}

}  // namespace

class ThreadRefusal : public SoundFileTest {};

// Long enough for the writer's ring of chunks to go round several times.
TEST_F(ThreadRefusal, ASaveGivesTheSameFile) {
    const std::vector<float> samples = music(1500000);
    for (const std::int16_t bits : {std::int16_t{16}, std::int16_t{24}}) {
        Source("source", SilentWav(bits, 1, 2));
        ASSERT_TRUE(SoundFile_Read());
        PrepareSave(samples, 0.9f, "unrefused");
        SoundFile_Write();
        const QByteArray unrefused = ReadFileBytes(dir.Path("unrefused"));
        ASSERT_GT(unrefused.size(), 1500000);
        for (const ThreadLimit& refusal : kRefusals) {
            SCOPED_TRACE(std::to_string(bits) + "-bit, " + refusal.name);
            faults::Scope plan;
            refusal.Plan();
            PrepareSave(samples, 0.9f, "refused");
            SoundFile_Write();
            EXPECT_GE(faults::FailuresInjected(), 1);
            EXPECT_EQ(ReadFileBytes(dir.Path("refused")), unrefused);
            EXPECT_EQ(Messages().size(), 1);  // "Done!" only
        }
    }
}

// A sound long enough for its buffer's pages to be warmed on other cores.
TEST_F(ThreadRefusal, ALoadGivesTheSameSamples) {
    QByteArray data(2 * 3000000, '\0');
    const std::vector<float> samples = music(3000000);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const auto code = static_cast<std::int16_t>(std::lround(samples[k] * 30000.0f));
        data[static_cast<qsizetype>(2 * k)] = static_cast<char>(code & 0xFF);
        data[static_cast<qsizetype>(2 * k + 1)] = static_cast<char>((code >> 8) & 0xFF);
    }
    Source("long.wav", WavAt100Hz(16, data));
    ASSERT_TRUE(SoundFile_Read());
    const std::vector<std::uint8_t> unrefused(Module1.x->Data(), Module1.x->Data() + Module1.x->Size());
    for (const ThreadLimit& refusal : kRefusals) {
        SCOPED_TRACE(refusal.name);
        faults::Scope plan;
        refusal.Plan();
        Module1.x.reset();
        ASSERT_TRUE(SoundFile_Read());
        EXPECT_GE(faults::FailuresInjected(), 1);
        EXPECT_EQ(std::vector<std::uint8_t>(Module1.x->Data(), Module1.x->Data() + Module1.x->Size()), unrefused);
        EXPECT_TRUE(Messages().isEmpty());
    }
}
