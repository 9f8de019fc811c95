#include <gmock/gmock.h>

#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <map>

#include "desktop/trends/dialogs/trend_channels_dialog.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

// Knows a few points, and picks the next one it is asked for.
class PointDialog : public TfmCommonTrendDlg {
public:
    std::map<std::int32_t, std::string> points{{1, "level"}, {2, "flow"}, {3, "pressure"}};
    std::int32_t next = 1;

protected:
    std::string GetPointDescription(std::int32_t pointId) override { return "about " + GetPointName(pointId); }
    std::string GetPointName(std::int32_t pointId) override {
        const auto found = points.find(pointId);
        return found == points.end() ? std::string{} : found->second;
    }
    bool FindPointId(std::string_view name, std::int32_t& pointId) override {
        for (const auto& [id, known] : points) {
            if (known == name) {
                pointId = id;
                return true;
            }
        }
        return false;
    }
    bool SelectPoint(std::int32_t& pointId) override {
        pointId = next;
        return true;
    }
    bool GetChannelParams(TrendChannelRecord& record) override {
        record.PointName = GetPointName(record.PointId);
        record.EuMin = 0;
        record.EuMax = record.PointId * 10;
        return !record.PointName.empty();
    }
};

class ChannelsDialog : public testing::Test, public UiTestBed {
protected:
    PointDialog dialog;
};

TEST_F(ChannelsDialog, AddingAPointTwiceSelectsItAndNewChannelsTakeTheNextFreeColour) {
    std::vector<TrendChannelRecord> records(2);
    records[0].PointId = 1;
    records[0].Color = TColor{0x0000FF};
    records[1].PointId = 2;
    records[1].Color = TColor{0x008000};
    dialog.SetChannels(7, records);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(dialog.Channels()[1].PointName, "flow");
    dialog.next = 3;
    dialog.AddPoint();
    ASSERT_EQ(dialog.Channels().size(), 3u);
    EXPECT_EQ(dialog.Channels()[2].Color, TColor{0x0080FF});
    EXPECT_EQ(dialog.Channels()[2].UserMax, 30);
    dialog.next = 1;
    dialog.AddPoint();
    EXPECT_EQ(dialog.Channels().size(), 3u);
    EXPECT_EQ(dialog.Selected(), 0);
    EXPECT_TRUE(dialog.Modified());
    dialog.MoveChannel(0, 1);
    EXPECT_EQ(dialog.Channels()[1].PointId, 1);
    std::vector<TrendChannelRecord> taken;
    dialog.TakeChannels(taken);
    EXPECT_EQ(taken.size(), 3u);
    EXPECT_TRUE(dialog.Channels().empty());
}

TEST_F(ChannelsDialog, MarkerTypesAreListedAsTheirShapes) {
    QComboBox& types = dialog.MarkerTypeList();
    ASSERT_EQ(types.count(), 7);
    std::vector<QImage> pictures;
    for (int i = 0; i < types.count(); ++i) {
        EXPECT_TRUE(types.itemText(i).isEmpty());
        pictures.push_back(types.itemIcon(i).pixmap(types.iconSize()).toImage());
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        for (std::size_t j = i + 1; j < pictures.size(); ++j) EXPECT_NE(pictures[i], pictures[j]) << i << " " << j;
    }
}

TEST_F(ChannelsDialog, TheListsMenuGroupsItsCommands) {
    std::vector<std::string> captions;
    for (const QAction* action : dialog.findChild<QListWidget*>()->actions()) {
        captions.push_back(action->isSeparator() ? "-" : FromQt(action->text()));
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Добавить Точку"_cp, "Добавить Переменную"_cp, "Удалить"_cp,
                                                  "Удалить все"_cp, "-", "Вверх"_cp, "Вниз"_cp, "-", "Точка..."_cp}));
}

TEST_F(ChannelsDialog, NoMoreThanTwentyChannels) {
    for (int i = 0; i < 25; ++i) {
        dialog.points[100 + i] = "p" + std::to_string(i);
        dialog.next = 100 + i;
        dialog.AddPoint();
    }
    EXPECT_EQ(dialog.Channels().size(), 20u);
}

TEST_F(ChannelsDialog, ConfirmingRefusesAPointChannelWithoutAPoint) {
    std::vector<TrendChannelRecord> records(2);
    records[0].PointId = 1;
    records[1].PointId = 9;
    dialog.SetChannels(0, records);
    answers.push_back(TModalResult::mrOk);
    dialog.Confirm();
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_THAT(messageBoxes[0].text, testing::HasSubstr("Не задана точка канала тренда 2"_cp));
    EXPECT_EQ(dialog.Selected(), 1);
    EXPECT_NE(dialog.ModalResult(), TModalResult::mrOk);
}

TEST_F(ChannelsDialog, DeletingAsksFirstAndKeepsTheSelectionInPlace) {
    std::vector<TrendChannelRecord> records(3);
    for (int i = 0; i < 3; ++i) records[i].PointId = i + 1;
    dialog.SetChannels(0, records);
    dialog.Select(2);
    answers.push_back(TModalResult::mrNo);
    dialog.DeleteChannel();
    EXPECT_EQ(dialog.Channels().size(), 3u);
    answers.push_back(TModalResult::mrYes);
    dialog.DeleteChannel();
    EXPECT_EQ(dialog.Channels().size(), 2u);
    EXPECT_EQ(dialog.Selected(), 1);
    Show(dialog);
    ProcessEvents();
    SavePicture(Screenshot(dialog), "trend_channels_dialog");
}

}  // namespace
}  // namespace velmora
