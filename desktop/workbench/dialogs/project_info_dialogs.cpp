// The project's entry in the server's list (name, database, times, attributes), and its resource limits: the use
// of each limit as a grid of bars, the limits' own dialog, and the memory that a node would need for them.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/time/time_zone.h"
#include "desktop/common/client/client_data_module.h"
#include "desktop/common/dialogs/props_form.h"
#include "desktop/common/forms/base_forms.h"
#include "desktop/common/forms/control_message_box.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/workbench/dialogs/settings_dialogs.h"
#include "desktop/workbench/dialogs/settings_grid.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/date_time.h"
#include "platform/base/exception.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/string_list.h"
#include "platform/base/wait_cursor.h"
#include "platform/controls/graphics/parts.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/os/process.h"
#include "platform/remote/net/hosts.h"
#include "platform/ui/qt_values.h"
#include "server/interfaces/constants.h"
#include "server/interfaces/project_list.h"

namespace velmora {
namespace {

constexpr std::string_view kReadLimits = "Не удается прочитать лимит ресурсов проекта:\r\r%s."_cp;
constexpr std::string_view kSaveLimits = "Не удается изменить лимит ресурсов проекта:\r\r%s."_cp;
constexpr std::string_view kShowProps = "Не удается отобразить свойства проекта:\r\r%s."_cp;
constexpr std::string_view kSaveProps = "Не удается изменить свойства проекта:\r\r%s."_cp;
constexpr ListColumn kResourceColumns[] = {
    {"Ресурс"_cp, 145}, {"Исп. / Лимит"_cp, 85}, {"% использования"_cp, 100, TAlignment::taCenter}};

QLabel* Text(std::string_view text, QWidget* buddy = nullptr) {
    auto* const label = new QLabel{ToQt(text)};
    label->setWordWrap(buddy == nullptr);
    label->setBuddy(buddy);
    return label;
}

// The limits' boxes in the order of the dialog, by table number.
struct LimitBox {
    std::string_view label;
    std::int32_t table;
};
constexpr LimitBox kLimitBoxes[] = {
    {"Количество точек:"_cp, 2},
    {"Количество узлов:"_cp, 3},
    {"Количество устройств:"_cp, 4},
    {"Количество задач:"_cp, 5},
    {"Количество программ:"_cp, 8},
    {"Количество мнемосхем:"_cp, 9},
    {"Количество изображений и звуков:"_cp, 10},
    {"Количество папок:"_cp, 11},
    {"Количество архивов:"_cp, 12},
    {"Количество пользователей:"_cp, 13},
    {"Код программ, КБ:"_cp, 208},
    {"Код мнемосхем, КБ:"_cp, 209},
    {"Файлы изображений и звуков, КБ:"_cp, 210},
    {"Количество событий:"_cp, 17},
    {"Количество условий событий:"_cp, 18},
};

class TProjectLimitsForm : public TThemedForm {
public:
    TProjectLimitsForm(const LimitArray& maxRows, QWidget* parent) : TThemedForm{parent}, maxRows_{maxRows} {
        setObjectName("ProjectLimitsForm");
        setWindowTitle(ToQt("Лимит ресурсов проекта"_cp));
        auto* const layout = new QVBoxLayout{this};
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto* const grid = new QGridLayout;
        int row = 0;
        for (const LimitBox& box : kLimitBoxes) {
            auto* const edit = new QLineEdit{ToQt(LimitBoxText(maxRows_, box.table))};
            edit->setObjectName(QString{"Edit%1"}.arg(box.table));
            edit->setEnabled(maxRows_[box.table] != 0);
            grid->addWidget(Text(box.label, edit), row, 0);
            grid->addWidget(edit, row++, 1);
            edits_.push_back(edit);
        }
        layout->addLayout(grid);
        auto* const buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* const ok = new QPushButton{"OK"};
        ok->setDefault(true);
        auto* const cancel = new QPushButton{ToQt("Отмена"_cp)};
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    }
    const LimitArray& MaxRows() const { return maxRows_; }

private:
    void Confirm() {
        LimitArray edited = maxRows_;
        for (std::size_t i = 0; i < edits_.size(); ++i) {
            const std::string text = FromQt(edits_[i]->text());
            const auto value = ParseLimitBox(text, kLimitBoxes[i].table);
            if (!value) return ShowControlError(*edits_[i], LimitBoxError(text));
            edited[kLimitBoxes[i].table] = *value;
        }
        maxRows_ = edited;
        accept();
    }

    LimitArray maxRows_;
    std::vector<QLineEdit*> edits_;
};

class TProjectInfoForm : public TCustomPropsForm {
public:
    TProjectInfoForm(const SettingsTarget& target, const ProjectLimits& limits)
        : TCustomPropsForm{target.parent}, target_{target}, limits_{limits}, grid_{"GridView1", kResourceColumns} {
        setObjectName("ProjectInfoForm");
        setWindowTitle(ToQt("Лимит ресурсов: "_cp) + ToQt(target.itemText));
        ApplyButton().hide();
        auto* const general = new QVBoxLayout{&GeneralPage()};
        general->addWidget(Text("Ресурсы проекта разделяются между всеми узлам системы."_cp));
        general->addWidget(Text("&Ресурсы проекта:"_cp, grid_.Widget()));
        general->addWidget(grid_.Widget(), 1);
        auto* const change = new QPushButton{ToQt("&Изменить лимиты..."_cp)};
        change->setObjectName("Button1");
        auto* const row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(change);
        general->addLayout(row);
        auto* const memoryPage = new QWidget;
        auto* const memoryLayout = new QVBoxLayout{memoryPage};
        auto* const group = new QGroupBox{ToQt(" Используемая память "_cp)};
        auto* const groupLayout = new QVBoxLayout{group};
        groupLayout->addWidget(
            Text("Ресурсы проекта должны занимать не более 3/4 объема оперативной памяти самого "
                 "слабого контроллера проекта."_cp));
        auto* const valueRow = new QHBoxLayout;
        valueRow->addWidget(new QLabel{ToQt("Ресурсы этого проекта занимают:"_cp)});
        memory_ = new QLabel{ToQt("0 МБ"_cp)};
        memory_->setObjectName("MemoryLabel");
        valueRow->addWidget(memory_);
        valueRow->addStretch(1);
        groupLayout->addLayout(valueRow);
        memoryLayout->addWidget(group);
        memoryLayout->addStretch(1);
        Pages().addTab(memoryPage, ToQt("Используемая память"_cp));

        TGridView& grid = grid_.Grid();
        grid.Rows().SetCount(std::ssize(kResourceTables));
        grid_.text = [this](int column, int row) { return ResourceCellText(limits_, kResourceTables[row], column); };
        grid.OnGetCellColors = [this](TObject&, TGridCell cell, TCanvas& canvas) {
            if (limits_.maxRows[kResourceTables[cell.Row]] == 0) canvas.font.color = clGrayText;
        };
        grid.OnDrawCell = [this](TObject&, TCanvas& canvas, TGridCell cell, TRect& rect, bool& defaultDrawing) {
            if (cell.Col != 2) return;
            defaultDrawing = false;
            DrawBar(canvas, cell, rect);
        };
        connect(change, &QPushButton::clicked, this, [this] { ChangeLimits(); });
        OnApply = [this] {
            if (!Save()) Abort();
        };
        UpdateMemoryEstimate();
        resize(420, 480);
    }

    void UpdateMemoryEstimate() { memory_->setText(ToQt(MemoryEstimateText(limits_.maxRows))); }

private:
    void DrawBar(TCanvas& canvas, TGridCell cell, const TRect& rect) {
        const std::int32_t table = kResourceTables[cell.Row];
        const bool selected = grid_.Grid().CursorSelected() && grid_.Grid().CursorCell().Row == cell.Row;
        TColor frame = clHighlight, used = clHighlight, rest = clWindow;
        if (ThemesEnabled()) {
            frame = clBtnShadow, used = clMenuHighlight, rest = clBtnFace;
        } else if (selected) {
            frame = clWindow, used = clHighlight, rest = clWindow;
        }
        canvas.FillRect(rect, clWindow);
        const TRect box = rect.Inflated(-2);
        canvas.FrameRect(box, frame);
        const TRect inner = box.Inflated(-1);
        const int part = UsedBarWidth(limits_, table, inner.Width());
        const TRect left{inner.left, inner.top, inner.left + part, inner.bottom};
        const TRect right{left.right, inner.top, inner.right, inner.bottom};
        if (part > 0) canvas.FillRect(left, used);
        canvas.FillRect(right, rest);
        canvas.font.color = limits_.maxRows[table] == 0 ? clGrayText : clWindowText;
        const std::string text = ResourceCellText(limits_, table, 2);
        const TSize extent = canvas.TextExtent(text);
        canvas.TextRect(rect,
                        {rect.left + (rect.Width() - extent.width) / 2, rect.top + (rect.Height() - extent.height) / 2},
                        text);
    }

    void ChangeLimits() {
        const std::string question =
            "Внимание! После изменения лимитов потребуется перезапуск всех работающих узлов проекта, включая "
            "контроллеры, АРМ оператора и серверы.\r\rПродолжить?"_cp;
        if (AppMessageBox(question, FromQt(windowTitle()), TMessageIcon::Warning,
                          {TModalResult::mrYes, TModalResult::mrNo}) != TModalResult::mrYes) {
            return;
        }
        LimitArray edited = limits_.maxRows;
        if (!ExecuteProjectLimits(edited, this)) return;
        RaiseLimits(limits_, edited);
        grid_.Repaint();
        UpdateMemoryEstimate();
    }

    bool Save() {
        WaitCursor wait;
        TClientDataSet2* rows = nullptr;
        try {
            target_.module->OpenProject();
            rows = &target_.module->DataSet("SYS_MAX_ROWS");
            if (rows->FindField("MAX_ROWS") == nullptr) return true;
            for (rows->First(); !rows->Eof(); rows->Next()) {
                const std::int32_t table = rows->FieldByName("TABLE_ID").AsInteger();
                if (table < 0 || table >= kLimitSlots) continue;
                rows->Edit();
                rows->FieldByName("MAX_ROWS").SetValue(limits_.maxRows[table]);
                rows->Post();
            }
            rows->ApplyUpdates();
            return true;
        } catch (const std::exception& error) {
            if (rows != nullptr) {
                if (rows->IsEditing()) rows->Cancel();
                rows->CancelUpdates();
            }
            if (target_.report) target_.report(kSaveLimits, error);
            return false;
        }
    }

    const SettingsTarget& target_;
    ProjectLimits limits_;
    SettingsGrid grid_;
    QLabel* memory_;
};

// A label that looks like a link while it is one.
class LinkLabel : public QLabel {
public:
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && clicked) clicked();
    }
};

class TProjectPropsForm : public TCustomPropsForm {
public:
    TProjectPropsForm(const ProjectPropsTarget& target, const std::string& info)
        : TCustomPropsForm{target.project.parent}, target_{target} {
        setObjectName("ProjectPropsForm");
        TStringList values;
        values.SetCommaText(info);
        databaseName_ = values.Value("DatabaseName");
        params_.SetCommaText(values.Value("Params"));
        SetObjectName(values.Value("ProjectName"));

        auto* const grid = new QGridLayout{&GeneralPage()};
        int row = 0;
        const auto line = [&](std::string_view caption, std::string_view name, QLabel* value = nullptr) {
            if (value == nullptr) value = new QLabel;
            value->setObjectName(ToQt(name));
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid->addWidget(new QLabel{ToQt(caption)}, row, 0);
            grid->addWidget(value, row++, 1);
            return value;
        };
        line("Проект:"_cp, "ProjectLabel")->setText(ToQt(values.Value("ProjectName")));
        line("GUID:", "GUIDLabel")->setText(ToQt(target.project.projectGuid));
        line("Сервер:"_cp, "ServerLabel")->setText(ToQt(target.serverDisplayName));
        location_ = new LinkLabel;
        line("Расположение:"_cp, "LocationLabel", location_)->setText(ToQt(ShortenPath(databaseName_, 40)));
        location_->setToolTip(ToQt(databaseName_));
        line("Драйвер:"_cp, "DriverNameLabel")->setText(ToQt(values.Value("DriverName")));
        line("Создан:"_cp, "CreatedLabel")->setText(ToQt(FormatProjectTime(values.Value("CreationTime"))));
        line("Открыт:"_cp, "AccessedLabel")->setText(ToQt(FormatProjectTime(values.Value("LastAccessTime"))));
        const std::int32_t attributes = TryStrToInt(values.Value("Attributes")).value_or(0);
        readOnly_ = new QCheckBox{ToQt("Только &чтение"_cp)};
        readOnly_->setObjectName("ReadOnlyCheck");
        readOnly_->setChecked((attributes & DB_ATTRIBUTE_READONLY) != 0);
        hidden_ = new QCheckBox{ToQt("&Скрытый"_cp)};
        hidden_->setObjectName("HiddenCheck");
        hidden_->setChecked((attributes & DB_ATTRIBUTE_HIDDEN) != 0);
        grid->addWidget(readOnly_, row++, 0, 1, 2);
        grid->addWidget(hidden_, row++, 0, 1, 2);
        // The driver parameters are sent back as received; their button stays hidden.
        auto* const params = new QPushButton;
        params->setObjectName("ParamsButton");
        params->hide();
        grid->addWidget(params, row++, 0);
        grid->setRowStretch(row, 1);

        shared_ = new QCheckBox{ToQt("&Разрешить общий доступ к этому проекту"_cp)};
        shared_->setObjectName("SharedCheck");
        shared_->setChecked((attributes & DB_ATTRIBUTE_SHARED) != 0);
        const bool localServer = IsLocalHostName(target.project.serverName);
        if (localServer) {
            auto* const access = new QWidget;
            access->setObjectName("TabSheet1");
            auto* const accessLayout = new QVBoxLayout{access};
            auto* const group = new QGroupBox{ToQt(" Общий доступ к сетевым проектам "_cp)};
            auto* const groupLayout = new QVBoxLayout{group};
            groupLayout->addWidget(
                Text("Чтобы разрешить доступ к этому проекту с другх компьютеров в сети установите "
                     "флажок ниже."_cp));
            groupLayout->addWidget(shared_);
            accessLayout->addWidget(group);
            accessLayout->addStretch(1);
            Pages().addTab(access, ToQt("Доступ"_cp));
        }
        for (QCheckBox* check : {readOnly_, hidden_, shared_}) {
            connect(check, &QCheckBox::toggled, this, [this] { EnableApply(); });
        }

        isLink_ = localServer && IsLocalHostName(ExtractComputerNameDef(databaseName_, "127.0.0.1"));
        location_->setContextMenuPolicy(Qt::CustomContextMenu);
        if (isLink_) {
            location_->setStyleSheet("color: palette(highlight); text-decoration: underline;");
            location_->setCursor(Qt::PointingHandCursor);
            location_->clicked = [this] { ShowInFolder(); };
        }
        connect(location_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            QMenu menu;
            QAction* const show = menu.addAction(ToQt("&Показать в папке"_cp), [this] { ShowInFolder(); });
            show->setEnabled(isLink_);
            menu.addAction(ToQt("&Копировать путь к проекту"_cp), [this] {
                const bool local = SplitComputerPath(databaseName_).computer.empty();
                Clipboard().SetText(local ? target_.project.serverName + ":" + databaseName_ : databaseName_);
            });
            menu.addAction(ToQt("К&опировать GUID проекта"_cp),
                           [this] { Clipboard().SetText(target_.project.projectGuid); });
            menu.exec(location_->mapToGlobal(at));
        });
        OnApply = [this] {
            if (ApplyButton().isEnabled() && !Apply()) Abort();
        };
        resize(400, 380);
    }

private:
    void ShowInFolder() {
        if (!isLink_) return;
        WaitCursor wait;
        const std::filesystem::path file{ExtractLocalPath(databaseName_)};
        Process::Spawn({"xdg-open", file.parent_path().string()}, {.ownSession = true});
    }

    bool Apply() {
        WaitCursor wait;
        const std::int32_t attributes = (readOnly_->isChecked() ? DB_ATTRIBUTE_READONLY : 0) |
                                        (hidden_->isChecked() ? DB_ATTRIBUTE_HIDDEN : 0) |
                                        (shared_->isChecked() ? DB_ATTRIBUTE_SHARED : 0);
        TStringList items;
        items.Add("Attributes=" + std::to_string(attributes));
        items.Add("Params=" + params_.CommaText());
        try {
            TVelServerModule& module = *target_.project.module;
            module.ConnectServer();
            module.GetProjectListIntf()->SetProjectInfo(target_.project.projectGuid, items.CommaText());
        } catch (const std::exception& error) {
            if (target_.project.report) target_.project.report(kSaveProps, error);
            return false;
        }
        if (target_.setAttributes) target_.setAttributes(attributes);
        DisableApply();
        return true;
    }

    const ProjectPropsTarget& target_;
    std::string databaseName_;
    TStringList params_;
    LinkLabel* location_;
    QCheckBox* readOnly_;
    QCheckBox* hidden_;
    QCheckBox* shared_;
    bool isLink_ = false;
};

// "dd.mm.yyyy hh:nn:ss", as the project list gives its times.
double ParseListTime(std::string_view text) {
    TDateTimeFields at;
    char rest = 0;
    const std::string copy{text};
    const int count = std::sscanf(copy.c_str(), "%2d.%2d.%4d %2d:%2d:%2d%c", &at.day, &at.month, &at.year, &at.hour,
                                  &at.minute, &at.second, &rest);
    if (count < 3 || count == 7) return 0;
    return EncodeDateTime(at).value_or(0);
}

}  // namespace

std::string FormatProjectTime(std::string_view text) {
    const double utc = ParseListTime(text);
    if (utc <= 1.0) return "(неизвестно)"_cp;
    return FormatDateTime("dddddd tt", DtUtcTimeToLocalTime(utc));
}

bool ExecuteProjectLimits(LimitArray& maxRows, QWidget* parent) {
    TProjectLimitsForm form{maxRows, parent};
    if (form.exec() != QDialog::Accepted) return false;
    maxRows = form.MaxRows();
    return true;
}

bool ExecuteProjectInfo(const SettingsTarget& target) {
    ProjectLimits limits;
    {
        WaitCursor wait;
        try {
            TVelServerModule& module = *target.module;
            module.OpenProject("4.0.39", "4.0.10.415");
            TClientDataSet2& maxRows = module.DataSet("SYS_MAX_ROWS");
            TClientDataSet2& numbers = module.DataSet("SYS_IDNO_MAX");
            module.RefreshDataSet(maxRows, true);
            module.RefreshDataSet(numbers, true);
            const auto fill = [](TClientDataSet2& rows, std::string_view field, LimitArray& into) {
                if (rows.FindField(field) == nullptr || rows.FindField("TABLE_ID") == nullptr) return;
                for (rows.First(); !rows.Eof(); rows.Next()) {
                    const std::int32_t table = rows.FieldByName("TABLE_ID").AsInteger();
                    if (table >= 0 && table < kLimitSlots) into[table] = rows.FieldByName(field).AsInteger();
                }
            };
            fill(maxRows, "MAX_ROWS", limits.maxRows);
            fill(numbers, "RECORD_COUNT", limits.recordCount);
            fill(numbers, "RECORD_NO", limits.recordNo);
        } catch (const std::exception& error) {
            if (target.report) target.report(kReadLimits, error);
            return false;
        }
    }
    TProjectInfoForm form{target, limits};
    return form.ShowModal() == TModalResult::mrOk;
}

bool ExecuteProjectProps(const ProjectPropsTarget& target) {
    std::string info;
    {
        WaitCursor wait;
        try {
            TVelServerModule& module = *target.project.module;
            module.ConnectServer("4.0.2");
            info = module.GetProjectListIntf()->GetProjectInfo(target.project.projectGuid);
        } catch (const std::exception& error) {
            if (target.project.report) target.project.report(kShowProps, error);
            return false;
        }
    }
    TProjectPropsForm form{target, info};
    return form.ShowModal() == TModalResult::mrOk;
}

}  // namespace velmora
