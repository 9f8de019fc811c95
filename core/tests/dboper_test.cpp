#include "core/retention/dboper.h"

#include <array>
#include <cstring>

#include "core/digest/crc.h"
#include "core/tests/scratch_runtime.h"
#include "platform/os/files.h"

namespace velmora {
namespace {

constexpr int kCapacity = 10;
constexpr PointRecord kShared{.pointId = 101, .daType = TBasicType::Lreal};
constexpr PointRecord kMono{.pointId = 102, .daType = TBasicType::Dint, .flags = PointFlags::MonoB};
constexpr PointRuntime kState{.value = 2.5, .status = PointStatus::Masked | PointStatus::IoError};

class Dboper : public testing::TestWithParam<DboperType> {
protected:
    std::vector<int> Exported(DboperFilter filter = DboperFilter::All) {
        std::vector<int> numbers;
        EXPECT_GE(DboperExport(image_, filter, numbers, records_), 0);
        return numbers;
    }

    ScopedHome home_;
    std::filesystem::path name_ = GetParam() == DboperType::File ? home_.Path() / kDboperFileName : "vel4_adm1_dboper";
    DboperHandle image_;
    int created_ = DboperCreate(GetParam(), name_, kCapacity, image_);
    std::vector<DboperRecord> records_;
};

INSTANTIATE_TEST_SUITE_P(Media, Dboper, testing::Values(DboperType::File, DboperType::Shm));

TEST_P(Dboper, WhatOneProcessRetainsAnotherFindsWithCorrectCrcs) {
    ASSERT_EQ(created_, 0);
    const ChildProcess writer = ChildProcess::Fork([&] {
        DboperHandle image;
        if (DboperOpen(GetParam(), name_, image) < 0) return 1;
        const int written = DboperWritePoint(image, 9, kDboperStatusAndValue, kShared, kState);
        return DboperSync(image) < 0 ? 2 : written;
    });
    ASSERT_EQ(writer.Wait(), 20);

    DboperHandle again;
    ASSERT_EQ(DboperCreate(GetParam(), name_, kCapacity, again), 1);
    EXPECT_EQ(again.size, 160 + kCapacity * 20);
    DboperRecord record;
    DboperHeader header;
    ASSERT_EQ(DboperRead(again, 9, record), 20);
    ASSERT_EQ(DboperReadHead(again, header), 0);
    EXPECT_EQ(record.flags.Bits(), 0x23);
    EXPECT_EQ(record.status, PointStatus::Masked);
    EXPECT_EQ(record.value, 2.5);
    EXPECT_EQ(record.crc16, Crc16(std::as_bytes(std::span{&record, 1}).subspan(2)));
    EXPECT_EQ(header.crc32, Crc32(std::as_bytes(std::span{&header, 1}).subspan(8)));
    EXPECT_FAILS(DboperRead(again, kCapacity, record), -1, kEINVAL);
    EXPECT_FAILS(DboperRead(again, 0, record), -1, kEINVAL);
}

TEST_P(Dboper, RecordsReadTogetherAreThoseReadOneByOne) {
    for (int no = 1; no < kCapacity; no += 2) {
        DboperWritePoint(image_, no, kDboperStatusAndValue, kShared, {.value = 1.5 * no, .status = kState.status});
    }
    std::array<DboperRecord, kCapacity - 1> together;
    ASSERT_EQ(DboperReadRecords(image_, 1, together), (kCapacity - 1) * 20);
    for (int no = 1; no < kCapacity; ++no) {
        DboperRecord alone;
        ASSERT_EQ(DboperRead(image_, no, alone), 20);
        EXPECT_EQ(std::memcmp(&alone, &together[no - 1], sizeof alone), 0) << no;
    }
    EXPECT_EQ(together[8].value, 13.5);
    EXPECT_EQ(DboperReadRecords(image_, kCapacity - 1, std::span{together}.first(1)), 20);
    EXPECT_EQ(DboperReadRecords(image_, 3, std::span{together}.first(0)), 0);
    EXPECT_FAILS(DboperReadRecords(image_, 2, together), -1, kEINVAL);
    EXPECT_FAILS(DboperReadRecords(image_, 0, std::span{together}.first(1)), -1, kEINVAL);
    EXPECT_FAILS(DboperReadRecords(image_, kCapacity, std::span{together}.first(0)), -1, kEINVAL);
}

TEST_P(Dboper, WritesOnlyChangesAndForgetsAReplacedPoint) {
    EXPECT_EQ(DboperWritePoint(image_, 1, kDboperStatusAndValue, kShared, kState), 20);
    EXPECT_EQ(
        DboperWritePoint(image_, 1, kDboperStatusAndValue, kShared, {.value = 2.5, .status = PointStatus::Masked}), 0);
    EXPECT_EQ(DboperWritePoint(image_, 1, DboperFlags::Value, kShared, {.value = 3}), 20);
    EXPECT_EQ(DboperClearPoint(image_, 1, DboperFlags::Status), 20);
    EXPECT_EQ(DboperClearPoint(image_, 1, DboperFlags::Status), 0);
    EXPECT_EQ(Exported(), std::vector{1});
    EXPECT_EQ(DboperWritePoint(image_, 1, {}, kMono, kState), 20);
    EXPECT_EQ(Exported(), std::vector<int>{});
}

TEST_P(Dboper, ExportFiltersAndImportSkipsForeignNumbers) {
    DboperWritePoint(image_, 2, DboperFlags::Value, kShared, kState);
    DboperWritePoint(image_, 5, DboperFlags::Status, kMono, kState);
    EXPECT_EQ(Exported(DboperFilter::Mono), std::vector{5});
    EXPECT_EQ(Exported(DboperFilter::Shared), std::vector{2});
    ASSERT_EQ(Exported(), (std::vector{2, 5}));

    const std::vector<DboperRecord> saved = records_;
    EXPECT_EQ(DboperClear(image_), 0);
    EXPECT_EQ(DboperImport(image_, std::vector{kCapacity, 7}, saved), 1);
    ASSERT_EQ(Exported(), std::vector{7});
    EXPECT_EQ(records_[0].pointId, kMono.pointId);
    EXPECT_EQ(DboperDelete(image_, 7), 0);
    EXPECT_EQ(Exported(), std::vector<int>{});
    DboperHandle again;
    EXPECT_EQ(DboperOpen(GetParam(), name_, again), 0);
}

TEST_P(Dboper, ImageOfAnotherFormatIsRefusedByOpenAndClearedByCreate) {
    DboperWritePoint(image_, 1, DboperFlags::Value, kShared, kState);
    DboperWriteHead(image_, {.label = kDboperLabel, .version = kDboperVersion, .recordSize = 24});
    DboperHandle again;
    EXPECT_FAILS(DboperOpen(GetParam(), name_, again), -1, kEACCES);
    EXPECT_FAILS(DboperSync(again), -1, kEINVAL);
    EXPECT_EQ(DboperCreate(GetParam(), name_, kCapacity, again), 0);
    EXPECT_EQ(Exported(), std::vector<int>{});
}

TEST(DboperFile, KeepsItsBytesAndRecordsWhenResizedOrCutShort) {
    const ScratchFolder folder;
    const std::filesystem::path path = folder / kDboperFileName;
    DboperHandle image;
    EXPECT_FAILS(DboperCreate(DboperType::Sram, kDboperSramDevice, 3, image), -1, kENOSYS);
    EXPECT_FAILS(DboperCreate(DboperType::None, path, 3, image), -1, kENODEV);
    EXPECT_FAILS(DboperOpen(DboperType::File, path, image), -1, kENOENT);
    ASSERT_EQ(DboperCreate(DboperType::File, path, 3, image), 0);
    DboperWritePoint(image, 1, DboperFlags::Value, kShared, kState);
    ASSERT_EQ(DboperCreate(DboperType::File, path, 5, image), 1);

    const std::string bytes = ReadWholeFile(path).value();
    EXPECT_EQ(bytes.size(), 260U);
    EXPECT_EQ(bytes.substr(0, 4), "DBO4");
    EXPECT_EQ(bytes.substr(182, 3), "\x22\x03\x65");

    std::filesystem::resize_file(path, 210);
    DboperRecord record;
    EXPECT_EQ(DboperRead(image, 2, record), -1);
    EXPECT_EQ(DboperRead(image, 3, record), 20);
}

}  // namespace
}  // namespace velmora
