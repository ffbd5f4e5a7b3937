/*
 * Checks BinaryStream, a buffered binary file reader and writer. The tests cover typed values in
 * either byte order, tags, raw byte blocks, seeking, and reads past the end, which give zeros and
 * set a flag. They also check that open and write failures surface as FrameworkError. Files come
 * from a TempDir, and contents() reads back what was written so the bytes can be compared before
 * the same file is read again.
 */
#include "platform/BinaryStream.h"
#include "platform/FrameworkError.h"
#include "support/TempDir.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <vector>
#include <gtest/gtest.h>

using platform::BinaryStream;
using platform::FileRef;

namespace {
QByteArray contents(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
}  // namespace

TEST(BinaryStream, WritesAndReadsBackInBothByteOrders) {
    TempDir dir;
    FileRef file(dir.Path("values.bin").toStdString());
    {
        auto out = BinaryStream::Create(file);
        out->WriteTag("RIFF");
        out->SetLittleEndian(true);
        out->WriteInt32(0x01020304);
        out->WriteInt16(-2);
        out->SetLittleEndian(false);
        out->WriteInt32(0x01020304);
        out->WriteInt16(-2);
        out->WriteSingle(0.5f);
        out->WriteUInt8(0xAB);
        out->Close();
    }
    // The bytes are 4 for the tag, then 4 + 2 little-endian, then 4 + 2 big-endian, then the float
    // 0.5 as IEEE bits 3f000000, then 1. That is 21 in all, so the last byte sits at position 20.
    EXPECT_EQ(contents(dir.Path("values.bin")).toHex(),
              QByteArray("52494646" "04030201" "feff" "01020304" "fffe" "3f000000" "ab"));

    auto in = BinaryStream::Open(file);
    EXPECT_EQ(in->Length(), 21);
    EXPECT_EQ(in->ReadTag(), "RIFF");
    in->SetLittleEndian(true);
    EXPECT_EQ(in->ReadInt32(), 0x01020304);
    EXPECT_EQ(in->ReadInt16(), -2);
    in->SetLittleEndian(false);
    EXPECT_EQ(in->ReadInt32(), 0x01020304);
    EXPECT_EQ(in->ReadInt16(), -2);
    EXPECT_EQ(in->ReadSingle(), 0.5f);
    EXPECT_EQ(in->Position(), 20);
    EXPECT_EQ(in->ReadUInt8(), 0xAB);
    EXPECT_TRUE(in->EndOfFile());
    EXPECT_FALSE(in->ReadPastEnd());
    // A short read still returns a value, zero, and only ReadPastEnd reports it; callers must
    // check the flag to tell a real zero apart.
    EXPECT_EQ(in->ReadInt32(), 0) << "reads past the end give zero";
    EXPECT_TRUE(in->ReadPastEnd());
    // Seeking back after a read past the end still works, and the same four bytes read
    // little-endian give the original value.
    in->SetPosition(4);
    in->SetLittleEndian(true);
    EXPECT_EQ(in->ReadInt32(), 0x01020304);
}

TEST(BinaryStream, LargeFilesCrossBufferBoundariesIntact) {
    TempDir dir;
    FileRef file(dir.Path("big.bin").toStdString());
    // 300000 values of 4 bytes each are about 1.2 MB, enough to cross many buffer edges.
    const int count = 300000;  // several buffers' worth
    auto out = BinaryStream::Create(file);
    out->SetLittleEndian(true);
    out->WriteUInt8(7);  // misalign every later value against the buffer
    for (int i = 0; i < count; ++i) out->WriteInt32(i * 7 - 5);
    out->Close();

    auto in = BinaryStream::Open(file);
    in->SetLittleEndian(true);
    EXPECT_EQ(in->ReadUInt8(), 7);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(in->ReadInt32(), i * 7 - 5) << i;
    }
    EXPECT_EQ(in->Length(), 1 + 4 * count);
    // Seeks straight to value 12345 past the leading byte, checking that a seek lands correctly
    // inside a later buffer.
    in->SetPosition(1 + 4 * 12345);
    EXPECT_EQ(in->ReadInt32(), 12345 * 7 - 5);
}

TEST(BinaryStream, OpeningAMissingFileOrAFolderIsAnError) {
    TempDir dir;
    // A missing file, a folder, and a path under a missing folder all raise rather than return an
    // empty stream.
    EXPECT_THROW(BinaryStream::Open(FileRef(dir.Path("missing.wav").toStdString())), platform::FrameworkError);
    EXPECT_THROW(BinaryStream::Open(FileRef(dir.Root().toStdString())), platform::FrameworkError);
    EXPECT_THROW(BinaryStream::Create(FileRef(dir.Path("no/such/folder.wav").toStdString())),
                 platform::FrameworkError);
}

TEST(BinaryStream, OnlyARegularFileIsOpenedAndOpeningNeverWaits) {
    TempDir dir;
    const QString pipe = dir.Path("x.wav");
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/null", dir.Path("null.wav").toLocal8Bit().constData()), 0);
    struct Row {
        QString path, message;
    } rows[] = {
        {pipe, "Cannot open file: Not a regular file"},  // no writer: opening it would wait for one
        {dir.Path("null.wav"), "Cannot open file: Not a regular file"},
        {dir.Root(), "Cannot open file: Is a directory"},
    };
    for (const Row& row : rows) {
        try {
            BinaryStream::Open(FileRef(row.path.toStdString()));
            ADD_FAILURE() << row.path.toStdString() << " was opened";
        } catch (const platform::FrameworkError& error) {
            EXPECT_EQ(error.Number(), platform::error_number::kIO);
            EXPECT_EQ(error.Message().toStdString(), row.message.toStdString());
        }
    }
}

TEST(BinaryStream, AFailedWriteIsRaisedNoLaterThanClose) {
    // /dev/full opens for writing, but every write fails for lack of space, so the error can only
    // appear once buffered data is flushed.
    FileRef full("/dev/full");
    auto out = BinaryStream::Create(full);
    try {
        for (int i = 0; i < 100000; ++i) out->WriteInt32(i);
        out->Close();
        FAIL() << "writing to a full device must raise";
    } catch (const platform::FrameworkError& error) {
        EXPECT_EQ(error.Number(), platform::error_number::kIO);
    }
    // Two bytes stay in the buffer until Close flushes them, so Close itself must raise.
    auto small = BinaryStream::Create(full);
    small->WriteInt16(1);
    EXPECT_THROW(small->Close(), platform::FrameworkError);
}

// Blocks of bytes mix with single values in both directions, across the
// stream's own buffer; a block that runs past the end reads zeros there.
TEST(BinaryStream, BlocksOfBytesMixWithSingleValues) {
    TempDir dir;
    FileRef file(dir.Path("blocks.bin").toStdString());
    std::vector<std::uint8_t> pattern(200000);
    // The k / 251 term shifts the pattern every 251 bytes, so an offset of a multiple of 256 still
    // shows as a mismatch.
    for (std::size_t k = 0; k < pattern.size(); ++k) pattern[k] = static_cast<std::uint8_t>(k * 7 + k / 251);
    {
        auto out = BinaryStream::Create(file);
        out->WriteUInt8(0x11);
        out->WriteBytes(pattern.data(), 70000);
        out->SetLittleEndian(true);
        out->WriteInt16(0x2233);
        out->WriteBytes(pattern.data() + 70000, pattern.size() - 70000);
        out->Close();
    }
    QByteArray want;
    want.append('\x11');
    want.append(reinterpret_cast<const char*>(pattern.data()), 70000);
    want.append("\x33\x22", 2);
    want.append(reinterpret_cast<const char*>(pattern.data()) + 70000, static_cast<qsizetype>(pattern.size() - 70000));
    ASSERT_EQ(contents(dir.Path("blocks.bin")), want);

    auto in = BinaryStream::Open(file);
    EXPECT_EQ(in->ReadUInt8(), 0x11);
    std::vector<std::uint8_t> got(70000);
    EXPECT_EQ(in->ReadBytes(got.data(), got.size()), 70000u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), pattern.begin()));
    in->SetLittleEndian(true);
    EXPECT_EQ(in->ReadInt16(), 0x2233);
    // One byte, 70000 block bytes and a two-byte value give 70003.
    EXPECT_EQ(in->Position(), 70003);
    // The target is five bytes longer than what remains and is prefilled with 0xEE. ReadBytes
    // returns only the 130000 bytes it found and writes zeros over the five bytes beyond them.
    got.assign(pattern.size() - 70000 + 5, 0xEE);
    EXPECT_EQ(in->ReadBytes(got.data(), got.size()), pattern.size() - 70000);
    EXPECT_TRUE(std::equal(pattern.begin() + 70000, pattern.end(), got.begin()));
    EXPECT_EQ(std::count(got.end() - 5, got.end(), 0), 5);
    EXPECT_TRUE(in->ReadPastEnd());
    // Once at the end, a block read returns 0 bytes and a single value reads 0.
    EXPECT_EQ(in->ReadBytes(got.data(), 3), 0u);
    EXPECT_EQ(in->ReadUInt8(), 0);
}
