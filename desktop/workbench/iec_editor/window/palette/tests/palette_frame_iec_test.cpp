#include <gtest/gtest.h>

#include "desktop/iec/model/language_model.h"
#include "desktop/iec/model/units/unit.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "desktop/workbench/iec_editor/window/palette/palette_frame_iec.h"
#include "desktop/workbench/iec_editor/window/st_view/iec_syntax_memo.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/iec/program_builder.h"

namespace velmora {
namespace {

class IecPalette : public testing::Test, public UiTestBed {
protected:
    IecPalette() {
        InitLanguageModel();
        builder.AddFunction("ScaleIt", "REAL").Input("X", "REAL");
        builder.AddBlock("Latch").Input("S", "BOOL").Output("Q", "BOOL");
        palette.Loaded();
        link.handler = [this](TObject*, TObject*, int code, const std::any& argument) {
            if (code != static_cast<int>(UnitNotifyCode::InsertPaletteItem)) return;
            const auto* const item = NotifyArgument<const TElementItem*>(argument);
            const auto* const statement = dynamic_cast<const TStElementItem*>(item);
            const auto* const unitItem = dynamic_cast<const TIecElementItem*>(item);
            if (statement != nullptr) {
                inserted.push_back(statement->templateText);
            } else if (unitItem != nullptr && unitItem->UnitTemplate() != nullptr) {
                inserted.push_back(BuildCallText(*unitItem->UnitTemplate()));
            } else {
                inserted.push_back("?");
            }
        };
        GetUnitNotifyCenter().AddLink(link);
    }
    ~IecPalette() override { GetUnitNotifyCenter().RemoveLink(link); }

    QTreeWidgetItem* Node(QTreeWidgetItem* root, std::string_view caption) {
        for (int i = 0; root != nullptr && i < root->childCount(); ++i) {
            if (FromQt(root->child(i)->text(0)) == caption) return root->child(i);
        }
        return nullptr;
    }
    QTreeWidgetItem* Root(std::string_view caption) {
        for (int i = 0; i < palette.vtPalette().topLevelItemCount(); ++i) {
            if (FromQt(palette.vtPalette().topLevelItem(i)->text(0)) == caption)
                return palette.vtPalette().topLevelItem(i);
        }
        return nullptr;
    }
    void Choose(QTreeWidgetItem* node) { palette.vtPalette().setCurrentItem(node); }

    test::ProgramBuilder builder{"Station"};
    TfrElementPaletteIEC palette;
    TUnitNotifyLink link;
    std::vector<std::string> inserted;
};

TEST_F(IecPalette, ShowsThePagesOfTheLanguageAndTheProgram) {
    ASSERT_NE(palette.FbdRoot(), nullptr);
    ASSERT_NE(palette.StRoot(), nullptr);
    EXPECT_EQ(palette.FbdRoot()->childCount(), 10);
    EXPECT_EQ(FromQt(palette.StRoot()->child(0)->text(0)), "CASE");  // sorted by caption
    EXPECT_EQ(palette.ProgramRoot(), nullptr);
    palette.SetProgram(&builder.Program());
    ASSERT_NE(palette.ProgramRoot(), nullptr);
    EXPECT_EQ(FromQt(palette.ProgramRoot()->text(0)), "Station");
    EXPECT_EQ(palette.ProgramRoot()->childCount(), 2);

    NotifyUnits(nullptr, nullptr, UnitNotifyCode::ActivePageLanguage, kPaletteSt);
    EXPECT_TRUE(palette.FbdRoot()->isHidden());
    EXPECT_FALSE(palette.StRoot()->isHidden());
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::ActivePageLanguage, 7);
    EXPECT_TRUE(palette.FbdRoot()->isHidden());
    EXPECT_TRUE(palette.StRoot()->isHidden());
}

// A page shows the closed folder, and the open one while it is selected; every item shows its own picture.
TEST_F(IecPalette, PagesAndItemsShowTheirPictures) {
    palette.SetProgram(&builder.Program());
    QTreeWidgetItem* const page = palette.FbdRoot();
    const QIcon pageIcon = page->icon(0);
    ASSERT_FALSE(pageIcon.isNull());
    EXPECT_NE(pageIcon.pixmap(16, QIcon::Normal).toImage(), pageIcon.pixmap(16, QIcon::Selected).toImage());
    for (QTreeWidgetItem* const root : {palette.FbdRoot(), palette.StRoot(), palette.ProgramRoot()}) {
        for (int i = 0; i < root->childCount(); ++i) {
            EXPECT_FALSE(root->child(i)->icon(0).isNull()) << FromQt(root->child(i)->text(0));
        }
    }
    const QImage programFunction = Node(palette.ProgramRoot(), "ScaleIt")->icon(0).pixmap(16).toImage();
    EXPECT_NE(programFunction, Node(palette.ProgramRoot(), "Latch")->icon(0).pixmap(16).toImage());
    EXPECT_FALSE(palette.btSelectNone().icon().isNull());
}

TEST_F(IecPalette, TheSelectNoneButtonTakesBackTheChosenItem) {
    palette.SetLanguage(kPaletteFbd);
    Choose(Node(palette.FbdRoot(), "Переменная"_cp));
    ASSERT_NE(palette.FocusedElement(), nullptr);
    palette.btSelectNone().click();
    EXPECT_EQ(palette.FocusedElement(), nullptr);
}

// The program's page points at its units: it goes with the program, before anything can reach them.
TEST_F(IecPalette, AFreedProgramTakesItsPageWithIt) {
    TProgram* const program = New<TProgram>(nullptr);
    program->SetName("Other");
    palette.SetProgram(program);
    ASSERT_NE(palette.ProgramRoot(), nullptr);
    program->Free();
    EXPECT_EQ(palette.Program(), nullptr);
    EXPECT_EQ(palette.ProgramRoot(), nullptr);
    EXPECT_EQ(palette.Language(), kPaletteNoLanguage);
}

TEST_F(IecPalette, InsertsWhatTheActivePageCanTake) {
    palette.SetProgram(&builder.Program());
    palette.SetLanguage(kPaletteSt);
    Choose(Node(palette.StRoot(), "EXIT"));
    ASSERT_TRUE(palette.CanInsert());
    palette.InsertSelected();
    Choose(Node(palette.ProgramRoot(), "ScaleIt"));
    EXPECT_FALSE(palette.CanInsert());  // a program's function reaches a text only by a drag
    palette.SetLanguage(kPaletteFbd);
    EXPECT_TRUE(palette.CanInsert());
    Choose(Node(palette.FbdRoot(), "Линия соединения"_cp));
    EXPECT_FALSE(palette.CanInsert());  // drawn, not placed
    EXPECT_EQ(inserted, std::vector<std::string>{"EXIT;"});
    EXPECT_FALSE(palette.CanShowUnitSource());
}

TEST_F(IecPalette, TheProgramPageFollowsItsUnits) {
    palette.SetProgram(&builder.Program());
    builder.AddFunction("Extra", "INT");
    TCustomUnitContainer& extra = *builder.Program().FindUnitByName("Extra");
    NotifyUnits(nullptr, extra.Template(), UnitNotifyCode::UnitAdded);
    EXPECT_EQ(palette.ProgramRoot()->childCount(), 3);
    TCustomUnitContainer& latch = *builder.Program().FindUnitByName("Latch");
    NotifyUnits(nullptr, &latch, UnitNotifyCode::UnitDeleting);
    EXPECT_EQ(palette.ProgramRoot()->childCount(), 2);
    EXPECT_EQ(Node(palette.ProgramRoot(), "Latch"), nullptr);

    // New parameters rebuild the page; a page that had the focus keeps it and stays open.
    palette.ProgramRoot()->setExpanded(true);
    Choose(Node(palette.ProgramRoot(), "Extra"));
    NotifyUnits(nullptr, extra.Template(), UnitNotifyCode::DeclarationsChanged);
    EXPECT_EQ(palette.vtPalette().currentItem(), palette.ProgramRoot());
    EXPECT_TRUE(palette.ProgramRoot()->isExpanded());

    // A program renamed in the project tree renames its page.
    builder.Program().SetProgramName("Mixer");
    NotifyUnits(nullptr, &builder.Program(), UnitNotifyCode::UnitRenamed);
    EXPECT_EQ(FromQt(palette.ProgramRoot()->text(0)), "Mixer");
    EXPECT_EQ(palette.ProgramRoot()->childCount(), 3);
}

TEST_F(IecPalette, ALibraryUnitIsHandedOnWithItsTemplate) {
    palette.SetProgram(&builder.Program());
    palette.SetLanguage(kPaletteSt);
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < palette.vtPalette().topLevelItemCount() && found == nullptr; ++i) {
        found = Node(palette.vtPalette().topLevelItem(i), "ABS_INT");
    }
    ASSERT_NE(found, nullptr);
    Choose(found);
    palette.InsertSelected();
    ASSERT_EQ(inserted.size(), 1U);
    EXPECT_EQ(inserted[0].rfind("ABS_INT((* IN *) ", 0), 0U) << inserted[0];
}

}  // namespace
}  // namespace velmora
