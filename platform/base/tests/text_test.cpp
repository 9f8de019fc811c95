#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/collation.h"
#include "platform/base/guid.h"
#include "platform/base/ident_map.h"
#include "platform/base/same_bytes.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

using Lines = std::vector<std::string>;

TEST(Collation, OrdersSymbolsDigitsLatinThenRussianWithYoInItsPlace) {
    const Lines ordered{"", "_x", "10", "9", "a", "A", "ab", "B", "еж"_cp, "ёж"_cp, "Ёж"_cp, "жук"_cp, "Я"_cp};
    Lines sorted{ordered.rbegin(), ordered.rend()};
    std::ranges::sort(sorted, [](const auto& a, const auto& b) { return CompareStr(a, b) < 0; });
    EXPECT_EQ(sorted, ordered);
    EXPECT_EQ(CompareText("ЁЖ"_cp, "ёж"_cp), 0);
    EXPECT_EQ(CaselessHash{}("Насос1"_cp), CaselessHash{}("НАСОС1"_cp));
}

TEST(Strings, RunsOfCharactersAreReplacedAsOne) {
    EXPECT_EQ(ReplaceLineBreaks("a\r\n\r\nb  c\n"), "a b  c ");
    EXPECT_EQ(CollapseChar("--a--bb-", '-'), "-a-bb-");
    EXPECT_EQ(TrimRightChar("...", '.'), "");
    EXPECT_TRUE(TextMatches("АСО"_cp, "насос"_cp, false, false));
    EXPECT_FALSE(TextMatches("АСО"_cp, "насос"_cp, false, true));
    EXPECT_FALSE(TextMatches("асо"_cp, "насос"_cp, true, false));
}

// Every length across the word sizes, with one byte changed at each place in turn, and a text that runs on.
TEST(SameBytes, TellsEveryDifferenceOfPlaceAndLengthAndWhereTheyBegin) {
    const std::string text = "OrigSize.OrigLeft = 40\r\n";
    for (std::size_t size = 0; size <= text.size(); ++size) {
        std::string copy = text.substr(0, size);
        const std::string_view original = std::string_view{text}.substr(0, size);
        EXPECT_TRUE(SameBytes(original, copy)) << size;
        EXPECT_EQ(CommonPrefixSize(original, copy), size);
        EXPECT_EQ(CommonPrefixSize(text, copy), size);
        EXPECT_FALSE(SameBytes(original, text.substr(0, size) + "x")) << size;
        EXPECT_EQ(StartsWithBytes(text, copy), true) << size;
        for (std::size_t at = 0; at < size; ++at) {
            copy[at] ^= 0x20;
            EXPECT_FALSE(SameBytes(original, copy)) << size << " " << at;
            EXPECT_FALSE(StartsWithBytes(text, copy)) << size << " " << at;
            EXPECT_EQ(CommonPrefixSize(copy, text), at) << size;
            copy[at] ^= 0x20;
        }
    }
    EXPECT_FALSE(StartsWithBytes("Orig", "OrigSize"));
}

TEST(Guid, TextSurvivesARoundTripAndNearMissesAreRefused) {
    const std::string text = CreateGUIDText();
    EXPECT_EQ(GUIDToString(StringToGUID(ToLowerAscii(text))), text);
    EXPECT_NE(CreateGUIDText(), text);
    EXPECT_TRUE(IsValidIdent(CreateGUIDIdent()));
    EXPECT_FALSE(TryStringToGUID("{7E504936-50D6-412A-9988-3AA682751F1G}"));
    EXPECT_FALSE(TryStringToGUID("{7E504936-50D6-412A-9988+3AA682751F16}"));
    EXPECT_FALSE(TryStringToGUID("7E504936-50D6-412A-9988-3AA682751F16"));
}

TEST(IdentMap, AcceptsNamesTheEmptyTextAndOnlyItsOwnNumbers) {
    constexpr TIdentMapEntry kMap[] = {{7, "Семь"_cp}, {9, "nine"}};
    EXPECT_EQ(IdentToIntEx("СЕМЬ"_cp, kMap), 7);
    EXPECT_EQ(IdentToIntEx("", kMap), 0);
    EXPECT_EQ(IdentToIntEx("7", kMap), 7);
    EXPECT_EQ(IdentToIntEx("8", kMap), std::nullopt);
    EXPECT_EQ(IntToIdentStr(8, kMap), "8");

    // The first entry of the name in any letter case wins, past entries of the same length and of none.
    constexpr TIdentMapEntry kAlike[] = {{1, "clRed"}, {2, "clTan"}, {3, ""}, {4, "CLTAN"}, {5, "clTa"}, {6, "Тон"_cp}};
    const auto linear = [&](std::string_view name) -> std::optional<std::int32_t> {
        for (const TIdentMapEntry& entry : kAlike) {
            if (EqualsNoCase(entry.name, name)) return entry.value;
        }
        return std::nullopt;
    };
    for (const std::string_view name :
         {"clRed", "clred", "clTan", "CLTAN", "cltan", "clTa", "clT", "clTank", "", "ТОН"_cp, "тон"_cp, "Ton"}) {
        EXPECT_EQ(LookupIdent(name, kAlike), linear(name)) << name;
    }
}

TEST(StringList, DelimitedTextKeepsEmptyAndQuotedFields) {
    TStringList list;
    list.SetCommaText(R"(a, "b ""c"", d" e,,)");
    EXPECT_EQ(list.Lines(), (Lines{"a", "b \"c\", d", "e", "", ""}));
    EXPECT_EQ(list.CommaText(), R"(a,"b ""c"", d",e,,)");
    list.SetDelimitedText(" a b;\"open", {.delimiter = ';', .strict = true});
    EXPECT_EQ(list.Lines(), (Lines{" a b", "open"}));
    list.SetCommaText(TStringList{""}.CommaText());
    EXPECT_EQ(list.Lines(), Lines{""});
}

TEST(StringList, TextTakesAnyLineEndAndValuesAreFoundByName) {
    TStringList list;
    list.SetText("A=1\nb=x=y\r\rplain");
    EXPECT_EQ(list.Value("B"), "x=y");
    list.SetValue("a", "");
    list.SetValue("c", "3");
    EXPECT_EQ(list.Text(), "b=x=y\r\n\r\nplain\r\nc=3\r\n");
    EXPECT_THROW(list[4], EListError);
}

TEST(StringList, SortingCarriesObjectsAndFiresOneChangePerUpdate) {
    TObject object;
    TStringList list{"c", "a"};
    int changes = 0;
    list.OnChange = [&] { ++changes; };
    list.BeginUpdate();
    list.Add("B", &object);
    list.SetSorted(true);
    EXPECT_EQ(list.Add("b"), 1);
    list.EndUpdate();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.Lines(), (Lines{"a", "B", "c"}));
    EXPECT_EQ(list.IndexOfObject(&object), 1);
    EXPECT_THROW(list.Put(0, "z"), EListError);

    list.SetComparison([](auto a, auto b) { return CompareText(b, a); });
    EXPECT_EQ(list.IndexOf("A"), 2);
}

TEST(StringList, HashedSearchFollowsEveryChange) {
    THashedStringList list;
    list.SetCommaText("a,b,A");
    EXPECT_EQ(list.IndexOf("A"), 0);
    list.Add("c");
    EXPECT_EQ(list.IndexOf("C"), 3);
    list.Delete(0);
    list.Move(2, 0);
    EXPECT_EQ(list.IndexOf("a"), 2);
    list.Put(2, "z");
    EXPECT_EQ(list.IndexOf("a"), -1);
}

}  // namespace
}  // namespace velmora
