// The limits dialog and the rules dialog of a zone, driven by keys and clicks while they run modally.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdlib>

#include "desktop/workbench/dialogs/settings_dialogs.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/project/test_project.h"

namespace velmora {
namespace {

class SettingsDialogs : public testing::Test, public UiTestBed {
protected:
    // Runs `steps` once the next modal dialog is up.
    static void WhenShown(std::function<void(QWidget& dialog)> steps) {
        QTimer::singleShot(0, [steps = std::move(steps)] {
            ASSERT_TRUE(ProcessEventsUntil([] { return QApplication::activeModalWidget() != nullptr; }));
            steps(*QApplication::activeModalWidget());
        });
    }
    static QPushButton& Button(QWidget& dialog, std::string_view caption) {
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (FromQt(button->text()) == caption) return *button;
        }
        throw std::runtime_error{"no button " + std::string{caption}};
    }
};

TEST_F(SettingsDialogs, ALimitThatDoesNotFitIsRefusedAtItsBoxAndKilobytesAreStoredAsBytes) {
    LimitArray maxRows{};
    maxRows[2] = 100;
    maxRows[208] = 102400;
    WhenShown([this](QWidget& dialog) {
        auto* const code = dialog.findChild<QLineEdit*>("Edit208");
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(FromQt(code->text()), "100");
        EXPECT_FALSE(dialog.findChild<QLineEdit*>("Edit3")->isEnabled());  // no limit row
        code->setText("3000000");
        answers.push_back(TModalResult::mrOk);
        Button(dialog, "OK").click();
        ASSERT_EQ(messageBoxes.size(), 1u);
        EXPECT_EQ(messageBoxes[0].text, "'3000000' не является допустимым представлением целого числа."_cp);
        ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
        code->setText("200");
        Button(dialog, "OK").click();
    });
    ASSERT_TRUE(ExecuteProjectLimits(maxRows));
    EXPECT_EQ(maxRows[208], 200 * 1024);
    EXPECT_EQ(maxRows[2], 100);
}

TEST_F(SettingsDialogs, RulesAreTypedFieldByFieldAndStoredByTheSignRule) {
    TimeZoneDescription zone;
    WhenShown([this](QWidget& dialog) {
        const auto fields = [&](const char* panel) {
            return dialog.findChild<QFrame*>(panel)->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
        };
        QLineEdit* const hours = fields("BiasPanel")[0];
        hours->setFocus();
        ProcessEvents();
        TypeText("3");
        EXPECT_EQ(FromQt(dialog.findChild<QLineEdit*>("DisplayEdit")->text()), "(GMT+03:00) Время Велмора-САУ"_cp);
        dialog.findChild<QCheckBox*>("DaylightCheckBox")->click();
        for (const char* panel : {"DSTPanel", "STDPanel"}) {
            fields(panel)[2]->setFocus();  // the day of week, Monday by default
            ProcessEvents();
            PressKey(TKey::Down);
        }
        QLineEdit* const week = fields("DSTPanel")[1];
        week->setFocus();
        ProcessEvents();
        PressKey(TKey::Up);  // "последний" wraps to "первый"
        EXPECT_EQ(FromQt(week->text()), "первый"_cp);
        PressKey(TKey::Down);
        Button(dialog, "OK").click();
    });
    ASSERT_TRUE(EditTimeZoneRules(zone));
    EXPECT_EQ(zone.rules, (ZoneRules{.bias = -180,
                                     .daylightBias = -60,
                                     .standardDate = {.month = 10, .dayOfWeek = 0, .day = 5, .hour = 3},
                                     .daylightDate = {.month = 3, .dayOfWeek = 0, .day = 5, .hour = 2}}));
    EXPECT_EQ(zone.displayName, "(GMT+03:00) Время Велмора-САУ"_cp);
}

// This computer's zone for one test: TZ, with an offset that no zone of the list has.
class ForeignZone {
public:
    ForeignZone() {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", "XYZ-5:17", 1);
    }
    ~ForeignZone() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(SettingsDialogs, AProjectWithoutAZoneOpensOnThisComputersZoneAndOkStoresItsRules) {
    ProjectBuilder project{FreshProject()};
    const ForeignZone zone;
    WhenShown([](QWidget& dialog) {
        EXPECT_TRUE(dialog.findChild<QRadioButton*>("RadioButton1")->isChecked());
        EXPECT_EQ(FromQt(dialog.findChild<QLineEdit*>("Edit1")->text()), "(GMT+05:17) Время Велмора-САУ"_cp);
        Button(dialog, "OK").click();
    });
    ASSERT_TRUE(ShowTimeZoneDialog({.module = &project.Module()}));
    const Columns row = project.Find("CFG_TIME_ZONE", {{"CONFIG_ID", 1}});
    EXPECT_EQ(row.Get("TZ_SOURCE").AsInt(), 0);
    EXPECT_EQ(row.Get("TZ_BIAS").AsInt(), -317);
    EXPECT_EQ(row.Get("TZ_NAME").AsString(), "(GMT+05:17) Время Велмора-САУ"_cp);
    EXPECT_EQ(row.Get("STD_NAME").AsString(), "XYZ");
    EXPECT_EQ(row.Get("POSIX_TZ").AsString(), "");
}

TEST_F(SettingsDialogs, AGrantTableThatCannotBeReadIsReportedAndOpensNoDialog) {
    ProjectBuilder project{FreshProject()};
    TVelServerModule& module = project.Module();
    module.OpenProject();
    // The server refuses the read: it has no such provider.
    TClientDataSet2& grants = module.DataSet("CFG_GRANTS");
    grants.Close();
    grants.ProviderName = "CFG_GRANTS_GONE";
    std::vector<std::string> reports;
    const SettingsTarget target{.module = &module,
                                .report = [&](std::string_view pattern, const std::exception& error) {
                                    reports.push_back(Format(pattern, std::string{error.what()}));
                                }};
    // A dialog that opens all the same is closed, and counted.
    int opened = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* const dialog = QApplication::activeModalWidget()) {
            ++opened;
            dialog->close();
        }
    });
    closer.start(10);
    EXPECT_FALSE(ShowUserGrantsDialog(target));
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports.front().starts_with("Не удается прочитать таблицу пользовательских разрешений:\r\r"_cp))
        << reports.front();
}

}  // namespace
}  // namespace velmora
