#include <gtest/gtest.h>

#include "desktop/designer/elements/docking.h"
#include "desktop/designer/transfer/transfer_format.h"
#include "platform/base/string_list.h"
#include "platform/components/class_info.h"
#include "platform/components/component_text.h"
#include "platform/controls/services/desktop_services.h"

namespace velmora {
namespace {

class TransferText : public testing::Test {
protected:
    void SetUp() override { RegisterClasses<TVelCustomRect, TVelCustomText>(); }

    static std::string Header(int count, std::string_view format = transfer_format::kMnemoElement) {
        return MakeTransferHeaderAt("{GUID}", "server", format, count, 46023.5);
    }

    static std::string RectText(std::string_view name) {
        const auto rect = NewOwned<TVelCustomRect>();
        rect->SetName(name);
        return ComponentToText(*rect);
    }
};

TEST_F(TransferText, TheHeaderHasItsEightLinesAndTheDateInFixedSeparators) {
    TStringList lines;
    std::size_t body = 0;
    const std::string header = Header(2);
    ASSERT_TRUE(ParseTransferHeader(header, lines, body));
    EXPECT_EQ(body, header.size());
    ASSERT_EQ(lines.Count(), 8);
    EXPECT_EQ(lines[0], "Label=Velmora-4");
    EXPECT_EQ(lines[3], "DateTime=01.01.2026 12:00:00");
    EXPECT_EQ(GetTransferHeaderInt(lines, "objectcount"), 2);
    std::string value;
    EXPECT_FALSE(GetTransferHeaderValue(lines, "Missing", value));
    EXPECT_TRUE(IsTransferText(header, "velmnemoelement_2"));
    EXPECT_FALSE(IsTransferText(header, transfer_format::kFbdElement));
}

TEST_F(TransferText, AHeaderWithoutANumericCountOrAProjectLineIsNoTransfer) {
    const std::string kinds[][2] = {
        {"ObjectCount=2", "ObjectCount=two"}, {"ObjectCount=2", "Count=2"}, {"ProjectGUID={GUID}", "Project={GUID}"}};
    for (const auto& [line, broken] : kinds) {
        std::string text = Header(2) + RectText("Rect1") + RectText("Rect2");
        text.replace(text.find(line), line.size(), broken);
        EXPECT_FALSE(IsTransferText(text, transfer_format::kMnemoElement)) << broken;
        std::vector<Owned<TComponent>> objects;
        std::string guid;
        EXPECT_TRUE(ReadTransferText(text, objects, guid)) << broken;
        EXPECT_TRUE(objects.empty()) << broken;
    }
}

TEST_F(TransferText, TheEmptyLineMustBeginBeforeByte1024) {
    const auto textWithEndAt = [](std::size_t position) {
        std::string text = "Label=Velmora-4\r\nObjectCount=0\r\nProjectGUID=\r\nPad=";
        text.append(position - 1 - text.size(), 'x');
        return text + "\r\n\r\n";
    };
    TStringList lines;
    std::size_t body = 0;
    EXPECT_TRUE(ParseTransferHeader(textWithEndAt(1023), lines, body));
    EXPECT_FALSE(ParseTransferHeader(textWithEndAt(1024), lines, body));
    EXPECT_FALSE(ParseTransferHeader("Label=Velmora-4\r\n", lines, body));
}

TEST_F(TransferText, ObjectsAreReadUntilOneFailsAndABadHeaderReadsNothing) {
    std::vector<Owned<TComponent>> objects;
    std::string guid;
    EXPECT_TRUE(ReadTransferText(Header(2) + RectText("Rect1") + RectText("Rect2") + std::string{"trailing\0junk", 13},
                                 objects, guid));
    EXPECT_EQ(objects.size(), 2u);
    EXPECT_EQ(guid, "{GUID}");

    // Into a list that holds objects already, which stay.
    EXPECT_FALSE(ReadTransferText(Header(2) + RectText("Rect1"), objects, guid));
    EXPECT_EQ(objects.size(), 3u);

    objects.clear();
    EXPECT_FALSE(ReadTransferText(Header(1) + "object X: TNoSuchClass\r\nend\r\n", objects, guid));
    EXPECT_TRUE(ReadTransferText(Header(0), objects, guid));
    std::string wrongLabel = Header(1) + RectText("Rect1");
    wrongLabel.replace(wrongLabel.find("Velmora-4"), 9, "Other-9");
    EXPECT_TRUE(ReadTransferText(wrongLabel, objects, guid));
    EXPECT_TRUE(objects.empty());
}

TEST_F(TransferText, TheClipboardCarriesTheTextAndItsMarker) {
    const auto first = NewOwned<TVelCustomRect>();
    first->SetName("Rect1");
    TComponent* const list[] = {first.Get()};
    ASSERT_TRUE(CopyObjectsToClipboard(Header(1), transfer_format::kMnemoElement, list));
    EXPECT_TRUE(ClipboardHasFormat(transfer_format::kMnemoElement));
    EXPECT_FALSE(ClipboardHasFormat(transfer_format::kFbdElement));
    EXPECT_TRUE(ClipboardHasObjects(transfer_format::kMnemoElement));
    std::vector<Owned<TComponent>> objects;
    std::string guid;
    ASSERT_TRUE(PasteObjectsFromClipboard(objects, guid));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->Name(), "Rect1");
}

}  // namespace
}  // namespace velmora
