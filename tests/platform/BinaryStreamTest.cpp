#include "platform/BinaryStream.h"
#include "platform/FrameworkError.h"
#include "support/TempDir.h"

#include <QFile>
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
    EXPECT_EQ(in->ReadInt32(), 0) << "reads past the end give zero";
    EXPECT_TRUE(in->ReadPastEnd());
    in->SetPosition(4);
    in->SetLittleEndian(true);
    EXPECT_EQ(in->ReadInt32(), 0x01020304);
}

TEST(BinaryStream, LargeFilesCrossBufferBoundariesIntact) {
    TempDir dir;
    FileRef file(dir.Path("big.bin").toStdString());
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
    in->SetPosition(1 + 4 * 12345);
    EXPECT_EQ(in->ReadInt32(), 12345 * 7 - 5);
}

TEST(BinaryStream, OpeningAMissingFileOrAFolderIsAnError) {
    TempDir dir;
    EXPECT_THROW(BinaryStream::Open(FileRef(dir.Path("missing.wav").toStdString())), platform::FrameworkError);
    EXPECT_THROW(BinaryStream::Open(FileRef(dir.Root().toStdString())), platform::FrameworkError);
    EXPECT_THROW(BinaryStream::Create(FileRef(dir.Path("no/such/folder.wav").toStdString())),
                 platform::FrameworkError);
}

TEST(BinaryStream, AFailedWriteIsRaisedNoLaterThanClose) {
    FileRef full("/dev/full");
    auto out = BinaryStream::Create(full);
    try {
        for (int i = 0; i < 100000; ++i) out->WriteInt32(i);
        out->Close();
        FAIL() << "writing to a full device must raise";
    } catch (const platform::FrameworkError& error) {
        EXPECT_EQ(error.Number(), platform::error_number::kIO);
    }
    auto small = BinaryStream::Create(full);
    small->WriteInt16(1);
    EXPECT_THROW(small->Close(), platform::FrameworkError);
}
