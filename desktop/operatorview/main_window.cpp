#include "desktop/operatorview/main_window.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "desktop/common/dialogs/about_dialog.h"
#include "desktop/common/forms/form_preventer.h"
#include "desktop/operatorview/scheme_container.h"
#include "desktop/operatorview/scheme_frame.h"
#include "desktop/operatorview/station.h"
#include "desktop/operatorview/user_session.h"
#include "platform/base/format.h"
#include "platform/base/ini_file.h"
#include "platform/base/system_info.h"
#include "platform/controls/services/main_thread.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"
#include "platform/ui/application.h"
#include "platform/ui/menus.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

bool closingAllowed = false;

constexpr int kToolButtonHeight = 30;

QAction* AddButton(QToolBar& bar, const char* caption, std::function<void()> run, QToolButton** button = nullptr) {
    auto* const tool = new QToolButton{&bar};
    tool->setText(ToQt(caption));
    tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tool->setMinimumHeight(kToolButtonHeight);
    Connect(tool, &QToolButton::clicked, tool, [run = std::move(run)] { run(); });
    if (button != nullptr) *button = tool;
    return bar.addWidget(tool);
}

}  // namespace

void TMsMainForm::AllowClosing() {
    closingAllowed = true;
}

TMsMainForm::TMsMainForm() : TMsTemplateForm{kMainWindowKind} {
    menuBar_ = new QMenuBar{this};
    Layout().insertWidget(0, menuBar_);
    AddMenuBarMenu("&Файл"_cp, [this] { return FileMenu(); });
    AddMenuBarMenu("&Вид"_cp, [this] { return ViewMenu(); });
    AddMenuBarMenu("Мнемо&схема"_cp, [this] {
        TMenuItem schemes;
        FillSchemeMenu(schemes);
        return schemes.items;
    });
    AddMenuBarMenu("&Пользователь"_cp, [this] { return UserMenu(); });
    userMenu_ = menuBar_->actions().back();
    AddMenuBarMenu("&Справка"_cp, [] {
        return TMenuItems{{.caption = "&О программе..."_cp, .onClick = [] {
                               TAboutDialog about;
                               about.Product = "Мнемосхемы для среды исполнения Велмора-САУ"_cp;
                               about.Version = GetFileVersionString({}, "FileVersion", "4.0.27");
                               about.Execute();
                           }}};
    });

    toolBar_ = new QToolBar{this};
    toolBar_->setMovable(false);
    Layout().insertWidget(1, toolBar_);
    AddButton(
        *toolBar_, "Назад"_cp, [this] { Navigate(-1, 0); }, &backButton_);
    AddButton(
        *toolBar_, "Вперед"_cp, [this] { Navigate(1, 0); }, &forwardButton_);
    // The arrow of each button drops down its history.
    for (const auto& [button, mode] : {std::pair{backButton_, -1}, std::pair{forwardButton_, 1}}) {
        auto* const menu = new QMenu{button};
        BindMenu(*menu, [this, mode] { return HistoryMenu(mode); });
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    schemeListSeparator_ = toolBar_->addSeparator();
    AddButton(
        *toolBar_, "Мнемосхема"_cp,
        [this] {
            TMenuItem schemes;
            FillSchemeMenu(schemes);
            ShowMenuBelow(*schemeListButton_, schemes.items);
        },
        &schemeListButton_);
    pictureSeparator_ = toolBar_->addSeparator();
    saveButton_ = AddButton(*toolBar_, "Сохранить снимок"_cp, [this] { SaveImage(); });
    printButton_ = AddButton(*toolBar_, "Печать"_cp, [this] { PrintScheme(); });
    logonSeparator_ = toolBar_->addSeparator();
    logonButton_ = AddButton(*toolBar_, "Сменить пользователя"_cp, [] { ChangeUser(false); });
    logonButton_->setToolTip(ToQt("Переключение на другого пользователя или выход из системы"_cp));
    exitSeparator_ = toolBar_->addSeparator();
    exitButton_ = AddButton(*toolBar_, "Завершить работу"_cp, [this] { AskToStopRuntime(); });
    RefreshWindow();
}

TMsMainForm::~TMsMainForm() {
    TMsTemplateForm::ShowFrame(nullptr);
}

void TMsMainForm::AddMenuBarMenu(const char* caption, std::function<TMenuItems()> items) {
    BindMenu(*menuBar_->addMenu(ToQt(caption)), std::move(items));
}

void TMsMainForm::BindMenu(QMenu& menu, std::function<TMenuItems()> items) {
    Connect(&menu, &QMenu::aboutToShow, &menu, [this, &menu, items = std::move(items)] {
        menu.clear();
        menuChoice_ = nullptr;
        FillMenu(menu, items(), menuChoice_);
    });
    // The menu hears of a choice before the item's own handler has named it: the choice is taken afterwards.
    Connect(&menu, &QMenu::triggered, &menu, [this](QAction*) {
        PostCall([self = QPointer{this}] {
            if (!self) return;
            if (std::function<void()> choice = std::exchange(self->menuChoice_, nullptr)) choice();
        });
    });
}

void TMsMainForm::ShowMenuBelow(QToolButton& button, const TMenuItems& items) {
    button.setDown(true);
    ShowPopupMenu(items, FromQt(button.mapToGlobal(QPoint{0, button.height()})));
    button.setDown(false);
}

TMenuItems TMsMainForm::HistoryMenu(int mode) const {
    const std::vector<THistoryEntry>& list = mode < 0 ? back_ : forward_;
    TMenuItems items;
    for (std::size_t index = 0; index < list.size(); ++index) {
        items.push_back({.caption = list[index].name, .onClick = [this, mode, index] {
                             const_cast<TMsMainForm*>(this)->Navigate(mode, static_cast<int>(index));
                         }});
    }
    return items;
}

TMenuItems TMsMainForm::FileMenu() {
    UpdateActions();
    const OperatorSettings& settings = Station().settings;
    TMenuItems items;
    if (!settings.noSaveImage) {
        items.push_back(Command(*saveImage_));
        items.push_back(Command(*copyImage_));
    }
    if (pageSetup_->isVisible()) {
        items.push_back(TMenuItem::Separator());
        items.push_back(Command(*pageSetup_));
        if (!settings.noPrint) items.push_back(Command(*printScheme_));
    }
    return items;
}

TMenuItem TMsMainForm::ToolBarItem() {
    return {.caption = "Панель &инструментов"_cp,
            .onClick =
                [this] {
                    showToolBar_ = !showToolBar_;
                    UpdateActions();
                },
            .kind = TMenuItem::Kind::Check,
            .checked = showToolBar_};
}

TMenuItems TMsMainForm::ViewMenu() {
    TMenuItems items;
    if (Station().settings.showToolBar) items.push_back(ToolBarItem());
    // The window options of the scheme menu: the element hints, then snapping and the fixed position.
    TMenuItems options = TMsTemplateForm::SchemeMenu();
    std::erase_if(options, [](const TMenuItem& item) { return item.kind != TMenuItem::Kind::Check; });
    for (std::size_t index = 0; index < options.size(); ++index) {
        if (index == 1) items.push_back(TMenuItem::Separator());
        items.push_back(std::move(options[index]));
    }
    if (!Station().settings.noZoom) {
        items.push_back(TMenuItem::Separator());
        for (QAction* const action : {zoomIn_, zoomOut_, zoomAll_}) items.push_back(Command(*action));
    }
    return items;
}

TMenuItems TMsMainForm::SchemeMenu() {
    TMenuItems items = TMsTemplateForm::SchemeMenu();
    if (Station().settings.showToolBar) items.insert(items.begin(), ToolBarItem());
    return items;
}

TMenuItems TMsMainForm::UserMenu() {
    const bool defined = UsersDefined();
    const bool loggedOn = CurrentUserIndex() > 0;
    return {
        {.caption = "&Войти в систему"_cp, .onClick = [] { EnsureUserLogon(true); }, .enabled = defined && !loggedOn},
        TMenuItem::Separator(),
        {.caption = "Сменить &пользователя"_cp, .onClick = [] { ChangeUser(true); }, .enabled = defined && loggedOn},
        {.caption = "В&ыйти из системы"_cp, .onClick = [] { LogoffUser(); }, .enabled = defined && loggedOn},
    };
}

void TMsMainForm::AskToStopRuntime() {
    const TModalResult answer =
        ShowMessageBox({.text = Format("Вы действительно хотите завершить работу %s?"_cp, "Велмора-САУ"_cp),
                        .icon = TMessageIcon::Question,
                        .buttons = {TModalResult::mrYes, TModalResult::mrNo},
                        .defaultButton = TModalResult::mrNo});
    if (answer == TModalResult::mrYes) StopRuntime();
}

void TMsMainForm::Navigate(int mode, int index) {
    const std::vector<THistoryEntry>& list = mode < 0 ? back_ : forward_;
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    const std::int32_t schemeId = list[index].schemeId;
    navigationMode_ = mode;
    navigationIndex_ = index;
    try {
        Station().container->GotoScheme(this, schemeId);
    } catch (...) {
        navigationMode_ = 0;
        throw;
    }
    navigationMode_ = 0;
}

void TMsMainForm::ShowFrame(TMsFrame* frame) {
    TMsFrame* const old = Frame();
    const THistoryEntry left = old != nullptr ? THistoryEntry{old->GetCaption(), old->row.schemeId} : THistoryEntry{};
    TMsTemplateForm::ShowFrame(frame);
    if (old == nullptr || frame == nullptr || old == frame) return;
    const auto move = [&](std::vector<THistoryEntry>& from, std::vector<THistoryEntry>& to) {
        to.insert(to.begin(), left);
        for (int i = 0; i < navigationIndex_ && !from.empty(); ++i) {
            to.insert(to.begin(), from.front());
            from.erase(from.begin());
        }
        if (!from.empty()) from.erase(from.begin());
    };
    if (navigationMode_ < 0) {
        move(back_, forward_);
    } else if (navigationMode_ > 0) {
        move(forward_, back_);
    } else if (frame->row.schemeId != left.schemeId) {
        forward_.clear();
        while (back_.size() > kBackLimit) back_.pop_back();
        back_.insert(back_.begin(), left);
    }
    RebuildHistory();
}

void TMsMainForm::RebuildHistory() {
    const auto update = [](QToolButton& button, const std::vector<THistoryEntry>& list, const char* word) {
        button.setEnabled(!list.empty());
        QString hint = ToQt(word);
        if (!list.empty()) hint += ToQt(Format(" на \"%s\""_cp, list.front().name));
        button.setToolTip(hint);
    };
    update(*backButton_, back_, "Назад"_cp);
    update(*forwardButton_, forward_, "Вперед"_cp);
}

void TMsMainForm::RefreshWindow() {
    TMsTemplateForm::RefreshWindow();
    for (std::vector<THistoryEntry>* const list : {&back_, &forward_}) {
        for (auto it = list->end(); it != list->begin();) {
            --it;
            TMsFrame* const frame = Station().container->FindSchemeFrame(it->schemeId);
            if (frame == nullptr) {
                it = list->erase(it);
            } else {
                it->name = frame->row.schemeName.View();
            }
        }
    }
    RebuildHistory();
    const OperatorSettings& settings = Station().settings;
    menuBar_->setVisible(settings.showMainMenu);
    for (QAction* const action : toolBar_->actions()) {
        if (qobject_cast<QToolButton*>(toolBar_->widgetForAction(action)) == schemeListButton_) {
            action->setVisible(!settings.showMainMenu);
        }
    }
    schemeListSeparator_->setVisible(!settings.showMainMenu);
    pictureSeparator_->setVisible(!(settings.noSaveImage && settings.noPrint));
    userMenu_->setVisible(!settings.noLogon);
    logonSeparator_->setVisible(!settings.noLogon);
    logonButton_->setVisible(!settings.noLogon);
    exitSeparator_->setVisible(!settings.noExit);
    exitButton_->setVisible(!settings.noExit);
    UpdateActions();
}

void TMsMainForm::UpdateActions() {
    TMsTemplateForm::UpdateActions();
    if (toolBar_ == nullptr) return;
    const OperatorSettings& settings = Station().settings;
    toolBar_->setVisible(settings.showToolBar && showToolBar_);
    saveButton_->setVisible(!settings.noSaveImage);
    printButton_->setVisible(!settings.noPrint);
    saveButton_->setEnabled(Frame() != nullptr);
    printButton_->setEnabled(Frame() != nullptr);
    logonButton_->setEnabled(UsersDefined());
}

void TMsMainForm::ShowStateChanged(bool closing) {
    TMsTemplateForm::ShowStateChanged(closing);
    TPreventOptions options = Preventer().Options();
    options.Set(TPreventOption::Close);
    Preventer().SetOptions(options);
}

void TMsMainForm::LoadSettings(TCustomIniFile& settings) {
    TMsTemplateForm::LoadSettings(settings);
    showToolBar_ = settings.ReadBool({}, "ShowToolBar", showToolBar_);
    UpdateActions();
}

void TMsMainForm::SaveSettings(TCustomIniFile& settings) {
    TMsTemplateForm::SaveSettings(settings);
    settings.WriteBool({}, "ShowToolBar", showToolBar_);
}

void TMsMainForm::closeEvent(QCloseEvent* event) {
    if (!closingAllowed) {
        event->ignore();
        return;
    }
    TMsTemplateForm::closeEvent(event);
}

}  // namespace velmora
