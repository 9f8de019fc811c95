#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTreeView>

#include "desktop/workbench/iec_editor/find/find_replace.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class FindReplace : public testing::Test, public UiTestBed {
protected:
    FindReplace() {
        for (const char* name : {"alpha", "beta", "alpha2", "gamma", "alpha3", "alpha4"}) {
            model.appendRow(new QStandardItem{name});
        }
        model.item(1)->appendRow(new QStandardItem{"alpha_child"});
        tree.setModel(&model);
    }

    QStandardItemModel model;
    QTreeView tree;
};

TEST_F(FindReplace, SearchesTheTextsAndTellsWhenNothingWasFound) {
    TFindReplace& finder = *New<TFindReplace>(nullptr);
    std::vector<TFindOptions> asked;
    finder.OnFind = [&](const std::string&, bool, TFindOptions options, int& found) {
        asked.push_back(options);
        if (asked.size() == 1) found = 7;
    };
    finder.FindText = "x";
    finder.FindNext(true);
    finder.FindNext(false);
    ASSERT_EQ(asked.size(), 2U);
    EXPECT_TRUE(asked[0].Has(TFindOption::frDown));
    EXPECT_FALSE(asked[1].Has(TFindOption::frDown));
    EXPECT_TRUE(finder.FindOptions.Has(TFindOption::frDown));
    ASSERT_EQ(messageBoxes.size(), 1U);
    EXPECT_EQ(messageBoxes[0].text, "Не удается найти \"x\"."_cp);
    finder.Free();
}

TEST_F(FindReplace, MatchTextIsCaseBlindInCyrillicToo) {
    EXPECT_TRUE(MatchText("НАСОС"_cp, "Мотор насоса"_cp, false));
    EXPECT_FALSE(MatchText("НАСОС"_cp, "Мотор насоса"_cp, true));
}

TEST_F(FindReplace, TreeSearchWalksCollapsedBranchesButNotTheFocusedRow) {
    QModelIndex found;
    EXPECT_FALSE(VirtualTreeFindText(&tree, "alpha", {TFindOption::frDown}, found));
    tree.setCurrentIndex(model.index(0, 0));
    ASSERT_TRUE(VirtualTreeFindText(&tree, "alpha", {TFindOption::frDown}, found));
    EXPECT_EQ(FromQt(found.data().toString()), "alpha_child");
    tree.setCurrentIndex(model.index(3, 0));
    ASSERT_TRUE(VirtualTreeFindText(&tree, "ALPHA", {}, found));
    EXPECT_EQ(FromQt(found.data().toString()), "alpha2");
}

TEST_F(FindReplace, ARefusedReplaceEndsTheRunWithOneBoxAndKeepsTheEarlierOnes) {
    tree.setCurrentIndex(model.index(0, 0));
    int replaced = 0;
    const auto callback = [&](const QModelIndex& node, const std::string&, std::string& error, TFindOptions,
                              const std::string& replacement) {
        if (++replaced == 3) {
            error = "refused";
            return false;
        }
        model.itemFromIndex(node)->setText(ToQt(replacement + std::to_string(replaced)));
        return true;
    };
    int result = -1;
    VirtualTreeReplace(&tree, "alpha", "omega", result, callback, {TFindOption::frDown, TFindOption::frReplaceAll});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(FromQt(model.item(0)->text()), "omega1");
    EXPECT_EQ(FromQt(model.item(1)->child(0)->text()), "omega2");
    EXPECT_EQ(FromQt(model.item(2)->text()), "alpha2");
    ASSERT_EQ(messageBoxes.size(), 1U);
    EXPECT_EQ(messageBoxes[0].text, "refused.");
}

}  // namespace
}  // namespace velmora
