#include <gtest/gtest.h>

#include "core/points/display_defaults.h"
#include "desktop/common/runtime_names/core_binding.h"
#include "desktop/common/runtime_names/runtime_names.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

TEST(RuntimeNames, TablesKeepTheirOrderAndCounts) {
    EXPECT_EQ(TableKindNames().size(), 21u);
    EXPECT_EQ(StatusBitNames().size(), 23u);
    EXPECT_EQ(PointFieldNames().size(), 42u);
    EXPECT_EQ(EventFieldNames().size(), 22u);
    ASSERT_EQ(ValueTypeNames().size(), 7u);
    EXPECT_EQ(ValueTypeNames()[1].value, 4);  // INT before DINT, as pick lists show them
    EXPECT_EQ(IntToIdent(44, PointFieldNames()), std::optional<std::string_view>{"Значение"_cp});
    EXPECT_EQ(IntToIdentStr(static_cast<std::int32_t>(0x80000000u), StatusBitShortNames()), "КЛБР"_cp);
}

TEST(CoreBinding, TypeConversionKinds) {
    struct Case {
        int from, to, kind;
    };
    constexpr Case kCases[] = {{6, 7, 0}, {7, 6, 0}, {0, 1, 0}, {1, 9, 0}, {1, 8, 2}, {8, 1, 1}, {3, 2, 1}, {4, 2, 2}};
    for (const Case& c : kCases) EXPECT_EQ(GetTypeConversionKind(c.from, c.to), c.kind) << c.from << "->" << c.to;
}

TEST(CoreBinding, VersionsCompareByNumbers) {
    EXPECT_LT(CompareVersionsStr("4.0.10", "4.0.9"), 0);
    EXPECT_GT(CompareVersionsStr("4.0.9", "4.0.10"), 0);
    EXPECT_EQ(CompareVersionsStr("4.0", "4.0"), 0);
}

TEST(CoreBinding, NameOrId) {
    EXPECT_EQ(GetNameOrId("Pump", "Point", TNameIdKind::Number, 7, ""), "Pump");
    EXPECT_EQ(GetNameOrId("", "Point", TNameIdKind::Number, 7, ""), "Point (7)");
    EXPECT_EQ(GetNameOrId("", "Node", TNameIdKind::Text, 0, "N1"), "Node (N1)");
    EXPECT_EQ(GetNameOrId("", "Node", TNameIdKind::None, 3, "N1"), "Node");
}

TEST(CoreBinding, StatusBitsUseTheShortNamesInTableOrder) {
    EXPECT_EQ(StatusBitsToStr(PointStatusWord{}), "НОРМ"_cp);
    // The built-in table lists the I/O error before the limits.
    EXPECT_EQ(StatusBitsToStr(PointStatus::IoError | PointStatus::LL), "ВВ LL"_cp);

    StatusBitRecord own[3]{};
    own[0].bitNo = 1;
    own[0].shortName = "A";
    own[0].bitMask = PointStatus::H;
    own[1].bitNo = 0;  // a free slot is passed over even with a mask
    own[1].bitMask = PointStatus::L;
    own[1].shortName = "X";
    own[2].bitNo = 2;
    own[2].bitMask = PointStatus::L;
    own[2].shortName = "B";
    EXPECT_EQ(StatusBitsToStr(PointStatus::H | PointStatus::L, own), "A B");
    EXPECT_EQ(StatusBitsToStr(PointStatusWord{}, own), "");  // no normal state in that table
}

TEST(CoreBinding, DigestsAsText) {
    EXPECT_EQ(MD5Str("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(SHA1DigestToStr(SHA1String("abc")), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(Crc32Str("123456789"), 0xCBF43926u);
}

}  // namespace
}  // namespace velmora
