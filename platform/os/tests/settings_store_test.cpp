#include "platform/os/settings_store.h"

#include <gmock/gmock.h>

#include <numeric>

#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using testing::ElementsAre;

class SettingsStore : public testing::Test {
protected:
    ScopedHome home;
    SettingsKey product{SettingsRoot::User, kProductSettingsKey};
};

TEST_F(SettingsStore, ValuesKeepTheirTypeAndEveryByte) {
    std::string everyByte(256, '\0');
    std::iota(everyByte.begin(), everyByte.end(), '\0');
    const SettingsValue values[] = {everyByte, "", "int:5", INT32_MIN, std::vector{std::byte{0}, std::byte{0xAB}}};
    for (const SettingsValue& value : values) {
        ASSERT_TRUE(product.Child("a]\n[b").Write("[x=%41\r\n]", value));
        EXPECT_EQ(product.Child("a]\n[b").Read("[x=%41\r\n]"), value);
    }
}

TEST_F(SettingsStore, NamesIgnoreCaseAndRootsAreApart) {
    ASSERT_TRUE(product.Child("Окно"_cp).Write("Width", 640));
    EXPECT_EQ(SettingsKey(SettingsRoot::User, "\\SOFTWARE\\quendal\\velmora\\4.0\\ОКНО\\"_cp).ReadInteger("WIDTH"),
              640);
    EXPECT_EQ(product.Child("Окно"_cp).ReadText("Width"), std::nullopt);
    EXPECT_TRUE(product.Exists());
    EXPECT_FALSE(SettingsKey(SettingsRoot::Machine, kProductSettingsKey).Exists());
}

TEST_F(SettingsStore, RemovingAKeyTakesItsSubtreeAndSparesItsNeighbours) {
    for (const char* path : {"Run\\Deep\\Deeper", "Runtime", "Run 2"}) ASSERT_TRUE(product.Child(path).Write("v", 1));
    EXPECT_THAT(product.KeyNames(), ElementsAre("Run", "Run 2", "Runtime"));
    ASSERT_TRUE(product.Child("run").Remove());
    EXPECT_THAT(product.KeyNames(), ElementsAre("Run 2", "Runtime"));
    EXPECT_FALSE(product.Child("Run\\Deep\\Deeper").Exists());

    ASSERT_TRUE(product.Child("Runtime").RemoveValue("V"));
    EXPECT_THAT(product.Child("Runtime").ValueNames(), ElementsAre());
}

TEST_F(SettingsStore, ProcessesThatWriteTogetherLoseNothing) {
    constexpr std::size_t kEach = 10;
    const auto write = [&] {
        for (std::size_t i = 0; i < kEach; ++i) {
            if (!product.Write(std::to_string(CurrentProcessId()) + '.' + std::to_string(i), 1)) return 1;
        }
        return 0;
    };
    const ChildProcess writers[] = {ChildProcess::Fork(write), ChildProcess::Fork(write), ChildProcess::Fork(write)};
    for (const ChildProcess& writer : writers) EXPECT_EQ(writer.Wait(), 0);
    EXPECT_EQ(product.ValueNames().size(), 3 * kEach);
}

TEST_F(SettingsStore, DamagedLinesDoNotSpoilTheRest) {
    ASSERT_TRUE(EnsureFolder(UserSettingsFolder()));
    ASSERT_TRUE(ReplaceFile(UserSettingsFolder() / "settings.conf",
                            "lost=int:1\n[K]\r\nbig=int:9999999999\n[\nodd=hex:1G\n=\ngood=text:50%\r\n"));
    const SettingsKey key{SettingsRoot::User, "K"};
    EXPECT_THAT(key.ValueNames(), ElementsAre("good"));
    EXPECT_EQ(key.ReadText("good"), "50%");
}

}  // namespace
}  // namespace velmora
