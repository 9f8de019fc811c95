// The transfer text through Qt's clipboard: UTF-8 text that keeps its CR LF, and the marker of its kind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "desktop/designer/elements/element.h"
#include "desktop/designer/transfer/transfer_format.h"
#include "platform/components/class_info.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class QtClipboard : public testing::Test, public UiTestBed {};

TEST_F(QtClipboard, CarriesTheTransferTextWithItsLineBreaksAndTheMarkerOfItsKind) {
    RegisterClasses<TVelCustomText>();
    const auto text = NewOwned<TVelCustomText>();
    text->SetName("Text1");
    text->SetText("Насос"_cp);
    TComponent* const list[] = {text.Get()};
    const std::string header = MakeTransferHeader("{GUID}", "server", transfer_format::kMnemoElement, 1);
    ASSERT_TRUE(CopyObjectsToClipboard(header, transfer_format::kMnemoElement, list));

    const QMimeData* const data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->data("text/plain").startsWith("Label=Velmora-4\r\nGenerator="));
    EXPECT_TRUE(data->data("text/plain").contains("\r\n\r\nobject Text1"));
    EXPECT_EQ(data->data("application/x-VelMnemoElement_2"), QByteArray("\x04\x00", 2));
    EXPECT_FALSE(ClipboardHasFormat(transfer_format::kFbdElement));
    EXPECT_TRUE(ClipboardHasObjects(transfer_format::kMnemoElement));

    std::vector<Owned<TComponent>> objects;
    std::string guid;
    ASSERT_TRUE(PasteObjectsFromClipboard(objects, guid));
    ASSERT_EQ(objects.size(), 1U);
    EXPECT_EQ(dynamic_cast<TVelCustomText&>(*objects[0]).Text(), "Насос"_cp);
    EXPECT_EQ(guid, "{GUID}");
}

}  // namespace
}  // namespace velmora
