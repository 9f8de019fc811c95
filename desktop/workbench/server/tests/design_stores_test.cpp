#include "desktop/workbench/server/design_stores.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/install/folders.h"
#include "platform/os/files.h"

namespace velmora {
namespace {

TEST(DesignSoundFiles, EachSoundGetsAFileOfItsOwnThatOnlyItsOwnerReads) {
    const std::filesystem::path first = WriteTempSoundFile("wav", "RIFF1");
    const std::filesystem::path second = WriteTempSoundFile("wav", "RIFF2");
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadWholeFile(first).value_or(""), "RIFF1");
    EXPECT_EQ(ReadWholeFile(second).value_or(""), "RIFF2");
    struct stat status {};
    ASSERT_EQ(::stat(first.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    std::filesystem::remove(first);
    std::filesystem::remove(second);
}

TEST(DesignSoundFiles, AnExtensionFromTheDatabaseKeepsOnlyLettersAndDigits) {
    const std::filesystem::path file = WriteTempSoundFile("../../etc/x.mp3", "ID3");
    EXPECT_EQ(file.extension(), ".etcxmp3");
    EXPECT_EQ(file.parent_path(), VelGetSpecialDir(SpecialDir::Temp));
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace velmora
