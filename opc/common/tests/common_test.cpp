#include <gmock/gmock.h>

#include <cmath>

#include "opc/common/error_text.h"
#include "opc/common/variant_change.h"
#include "opc/interfaces/types.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

TEST(OpcErrorTexts, ComeInTheLocalesLanguageAndLoseTheirFullStop) {
    EXPECT_EQ(OpcErrorText(OPC_E_UNKNOWNITEMID, kLocaleEnglish),
              "The item ID is not defined in the server address space or no longer exists in the server address space");
    EXPECT_EQ(OpcErrorText(OPCSRV_E_NOCONTROL, kLocaleRussian), "Менеджер управления недоступен"_cp);
    EXPECT_EQ(OpcErrorText(OPCSRV_E_MAXCLIENTS, 0x819), "Число клиентских подключений к серверу достигло предела"_cp);
    EXPECT_EQ(OpcErrorText(E_INVALIDARG, kLocaleRussian), "Параметр задан неверно"_cp);
    EXPECT_EQ(OpcErrorText(E_INVALIDARG, kLocaleEnglish), "The parameter is incorrect");
    EXPECT_EQ(OpcErrorText(MakeResult(0x80071234), kLocaleEnglish), "Unknown error 0x80071234");
    // The answer for a server name that names no server.
    EXPECT_EQ(OpcErrorText(MakeResult(0x800401F3), kLocaleRussian), "Недопустимая строка с указанием класса"_cp);
}

class ServerWithTexts final : public IOPCServer {
public:
    explicit ServerWithTexts(std::u16string text) : text_(std::move(text)) {}
    HRESULT QueryInterface(const std::string&, Out<UnknownPtr>) override { return E_NOINTERFACE; }
    HRESULT AddGroup(const std::u16string&, bool, std::uint32_t, std::uint32_t, const std::optional<std::int32_t>&,
                     const std::optional<float>&, std::uint32_t, Out<std::uint32_t>, Out<std::uint32_t>,
                     const std::string&, Out<UnknownPtr>) override {
        return E_NOTIMPL;
    }
    HRESULT GetErrorString(HRESULT, std::uint32_t locale, Out<std::u16string> text) override {
        locales.push_back(locale);
        if (text_.empty()) throw std::runtime_error("lost");
        *text = text_;
        return S_OK;
    }
    HRESULT GetGroupByName(const std::u16string&, const std::string&, Out<UnknownPtr>) override { return E_NOTIMPL; }
    HRESULT GetStatus(Out<OPCSERVERSTATUS>) override { return E_NOTIMPL; }
    HRESULT RemoveGroup(std::uint32_t, bool) override { return E_NOTIMPL; }
    HRESULT CreateGroupEnumerator(std::int32_t, const std::string&, Out<UnknownPtr>) override { return E_NOTIMPL; }

    std::vector<std::uint32_t> locales;

private:
    std::u16string text_;
};

TEST(OpcCheck, PassesSuccessAndRaisesFailureWithTheServersText) {
    EXPECT_NO_THROW(OpcCheck(S_FALSE));
    ServerWithTexts server{u"Their own words"};
    EXPECT_THAT([&] { OpcCheck(E_FAIL, &server); },
                testing::Throws<EOpcError>(testing::AllOf(
                    testing::Property(&EOpcError::Code, E_FAIL),
                    testing::Property(&EOpcError::what, testing::StrEq("Код ошибки 0x80004005. Their own words"_cp)))));

    // A server that cannot answer is asked in its locale and the neutral one, then our own table speaks.
    ServerWithTexts mute{u""};
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(OpcServerErrorText(OPC_E_BADTYPE, &mute).substr(0, 20), "The server cannot co");
    EXPECT_EQ(mute.locales, (std::vector<std::uint32_t>{kLocaleEnglish, kLocaleNeutral}));
}

struct Conversion {
    Variant source;
    std::uint16_t type;
    HRESULT result;
    Variant expected;
};

TEST(VariantChangeType, RoundsHalfToEvenTakesTrueAsMinusOneAndRefusesOverflow) {
    const Conversion kCases[] = {
        {2.5, VT_I4, S_OK, 2},
        {3.5, VT_I4, S_OK, 4},
        {-2.5, VT_I2, S_OK, std::int16_t{-2}},
        {true, VT_I4, S_OK, -1},
        {true, VT_R8, S_OK, -1.0},
        {0.0, VT_BOOL, S_OK, false},
        {0.25, VT_BOOL, S_OK, true},
        {255.4, VT_UI1, S_OK, std::uint8_t{255}},
        {256.0, VT_UI1, DISP_E_OVERFLOW, {}},
        {-1.0, VT_UI4, DISP_E_OVERFLOW, {}},
        {4294967295.0, VT_UINT, S_OK, VarUInt{4294967295U}},
        {-7.0, VT_INT, S_OK, VarInt{-7}},
        {1e39, VT_R4, DISP_E_OVERFLOW, {}},
        {9223372036854775807.0, VT_I8, DISP_E_OVERFLOW, {}},
        {"12", VT_I2, S_OK, std::int16_t{12}},
        {"True", VT_I4, S_OK, -1},
        {"abc", VT_R8, DISP_E_TYPEMISMATCH, {}},
        {Variant::Null(), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {Variant{}, VT_R8, S_OK, 0.0},
        {1.0, VT_UI8, S_OK, std::uint64_t{1}},
        {1.0, 0x2005, DISP_E_BADVARTYPE, {}},
        {45.0, VT_DATE, S_OK, VarDate{45.0}},
    };
    for (const Conversion& c : kCases) {
        Variant result;
        EXPECT_EQ(VariantChangeType(c.source, c.type, result), c.result) << c.source.AsString() << " to " << c.type;
        EXPECT_TRUE(result == c.expected) << c.source.AsString() << " to " << c.type << " gave " << result.AsString();
    }
}

TEST(VariantChangeType, WritesAndReadsTextInTheUsersFormat) {
    Variant text;
    ASSERT_EQ(VariantChangeType(1.5, VT_BSTR, text), S_OK);
    Variant back;
    ASSERT_EQ(VariantChangeType(text, VT_R8, back), S_OK);
    EXPECT_TRUE(back == Variant{1.5});
    EXPECT_EQ(VariantChangeType(VarInt{5}, VT_BSTR, text), S_OK);
    EXPECT_TRUE(text == Variant{"5"});
}

TEST(VarTypeName, NamesExactTypesAndNumbersTheRest) {
    EXPECT_EQ(VarTypeName(0), "VT_DEFAULT");
    EXPECT_EQ(VarTypeName(5), "VT_R8");
    EXPECT_EQ(VarTypeName(23), "VT_UINT");
    EXPECT_EQ(VarTypeName(72), "VT_CLSID");
    EXPECT_EQ(VarTypeName(16384), "VT_BYREF");
    EXPECT_EQ(VarTypeName(8197), "8197");
    EXPECT_EQ(VarTypeName(15), "15");
}

}  // namespace
}  // namespace velmora
