#include "platform/base/variant.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

TEST(Variant, ConvertsBetweenTextsAndNumbers) {
    EXPECT_EQ(Variant{"2,5"}.AsInt(), 2);
    EXPECT_EQ(Variant{3.5}.AsInt(), 4);
    EXPECT_EQ(Variant{"9007199254740993"}.AsInt64(), 9007199254740993);
    EXPECT_EQ(Variant{0.1F}.AsString(), "0.1");
    EXPECT_EQ(Variant{1.25}.ConvertedTo(VarType::Currency), VarCurrency{12500});
    EXPECT_EQ(Variant{VarDate{2.5}}.AsString(), "1900-01-01 12:00:00");
    EXPECT_TRUE(Variant{"true"}.AsBool());
    EXPECT_EQ(Variant::Null().AsString(), "");
    EXPECT_TRUE(Variant::Null().ConvertedTo(VarType::Int16).IsNull());
}

TEST(Variant, RefusesWhatDoesNotFit) {
    EXPECT_THROW(Variant{32768}.ConvertedTo(VarType::Int16), EVariantError);
    EXPECT_THROW(Variant{-1}.ConvertedTo(VarType::UInt64), EVariantError);
    EXPECT_THROW(Variant{1e300}.ConvertedTo(VarType::Single), EVariantError);
    EXPECT_THROW(Variant{NAN}.AsInt(), EVariantError);
    EXPECT_THROW(Variant{"pump"}.AsDouble(), EVariantError);
    EXPECT_THROW(Variant{VarArray{1}}.AsString(), EVariantError);
}

TEST(Variant, OrdersAcrossTypes) {
    EXPECT_EQ(CompareVariants(Variant::Null(), -5), -1);
    EXPECT_EQ(CompareVariants(std::int16_t{2}, 2.0), 0);
    EXPECT_EQ(CompareVariants(UINT64_MAX, UINT64_MAX - 1), 1);
    EXPECT_EQ(CompareVariants(NAN, INFINITY), 1);
    EXPECT_EQ(CompareVariants("a", "A", true), 0);
    EXPECT_NE(Variant{2}, Variant{2.0});
}

}  // namespace
}  // namespace velmora
