// The main window's own menus: the File menu holds the picture commands, the View menu the tool bar, the window
// options and zoom, the scheme menu of the window can bring the tool bar back, and the node's schemes are listed by
// name.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>

#include "desktop/operatorview/main_window.h"
#include "desktop/operatorview/scheme_container.h"
#include "desktop/operatorview/tests/fake_station.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

using namespace velmora;

namespace {

class MainWindow : public testing::Test, public UiTestBed {
protected:
    MainWindow() {
        Station().settings.noZoom = false;
        Station().container = container.Get();
    }
    ~MainWindow() override { Station().container = nullptr; }

    // The captions of a menu of the menu bar as it opens; "-" for a separator.
    std::vector<std::string> Menu(TMsMainForm& window, const char* caption) {
        std::vector<std::string> captions;
        for (QAction* const action : window.findChild<QMenuBar*>()->actions()) {
            if (FromQt(action->text()) != caption) continue;
            QMenu* const menu = action->menu();
            QMetaObject::invokeMethod(menu, "aboutToShow");
            for (QAction* const item : menu->actions()) {
                captions.push_back(item->isSeparator() ? "-" : FromQt(item->text()));
            }
        }
        return captions;
    }

    test::FakeStation station;
    Owned<TMsContainer> container = NewOwned<TMsContainer>();
};

TEST_F(MainWindow, TheFileAndViewMenusHoldTheirOwnCommands) {
    TMsMainForm window;
    EXPECT_EQ(Menu(window, "&Файл"_cp), (std::vector<std::string>{"&Сохранить снимок..."_cp, "&Копировать"_cp, "-",
                                                                  "Пара&метры страницы..."_cp, "&Печать..."_cp}));
    EXPECT_EQ(Menu(window, "&Вид"_cp),
              (std::vector<std::string>{"Панель &инструментов"_cp, "&Подсказки элементов"_cp, "-",
                                        "Выравнивать кра&я окна"_cp, "За&фиксировать положение окна"_cp, "-",
                                        "У&величить масштаб"_cp, "У&меньшить масштаб"_cp, "Показать вс&е"_cp}));
}

TEST_F(MainWindow, TheSchemeMenuCanBringTheToolBarBack) {
    TMsMainForm window;
    const TMenuItems items = window.SchemeMenu();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().caption, "Панель &инструментов"_cp);
    EXPECT_TRUE(items.front().checked);
    items.front().onClick();
    EXPECT_FALSE(window.SchemeMenu().front().checked);

    Station().settings.showToolBar = false;
    EXPECT_NE(window.SchemeMenu().front().caption, "Панель &инструментов"_cp);
}

TEST_F(MainWindow, TheSchemeListIsInTheOrderOfTheNamesWhateverTheirCase) {
    std::int32_t id = 0;
    for (const char* name : {"Вода"_cp, "бойлер"_cp, "Авария"_cp, "Шаблон"_cp}) {
        SchemeRecord row{};
        row.schemeNo = ++id;
        row.schemeId = 100 + id;
        row.schemeName = name;
        row.windowType = SchemeWindowType::Main;
        row.schemeType = name == std::string_view{"Шаблон"_cp} ? SchemeType::Template : SchemeType::Scheme;
        container->UpdateSchemeFrame(row, {}, false);
    }
    TMsMainForm window;
    TMenuItem schemes;
    window.FillSchemeMenu(schemes);
    std::vector<std::string> names;
    for (const TMenuItem& item : schemes.items) names.push_back(item.caption);
    EXPECT_EQ(names, (std::vector<std::string>{"Авария"_cp, "бойлер"_cp, "Вода"_cp}));
}

}  // namespace
