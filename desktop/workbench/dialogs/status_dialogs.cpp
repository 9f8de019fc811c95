// The point status bits and the event severities: each a list over a copy of its project table, a property dialog
// per row, the core library's defaults, and every row written back on OK.
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "core/points/display_defaults.h"
#include "core/records/display.h"
#include "desktop/common/dialogs/props_form.h"
#include "desktop/common/forms/base_forms.h"
#include "desktop/common/forms/control_message_box.h"
#include "desktop/common/runtime_names/runtime_names.h"
#include "desktop/workbench/dialogs/choosers.h"
#include "desktop/workbench/dialogs/settings/status_order.h"
#include "desktop/workbench/dialogs/settings_dialogs.h"
#include "desktop/workbench/dialogs/settings_grid.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/exception.h"
#include "platform/base/ident_map.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/controls/graphics/parts.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr std::int32_t kSoundMedia = 2;

QLabel* Title(std::string_view text, bool wrap = true) {
    auto* const label = new QLabel{ToQt(text)};
    label->setWordWrap(wrap);
    return label;
}

QLabel* Caption(std::string_view text, QWidget* buddy) {
    auto* const label = new QLabel{ToQt(text)};
    label->setBuddy(buddy);
    return label;
}

// A button whose picture is a rectangle of its colour; a click opens the colour dialog at it.
class ColorButton : public QPushButton {
public:
    explicit ColorButton(std::string_view name) {
        setObjectName(ToQt(name));
        setFixedSize(75, 25);
        connect(this, &QPushButton::clicked, this, [this] {
            TColor chosen = color_;
            std::vector<TColor> custom;
            if (Dialogs().ChooseColor(chosen, custom)) SetColor(chosen);
        });
    }
    TColor Color() const { return color_; }
    void SetColor(TColor color) {
        color_ = color;
        Redraw();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        Redraw();
    }

private:
    void Redraw() {
        const int inset = ThemesEnabled() ? 10 : 8;
        const QSize size{std::max(1, width() - inset), std::max(1, height() - inset)};
        QPixmap picture{size};
        picture.fill(ToQt(color_));
        setIcon(QIcon{picture});
        setIconSize(size);
    }
    TColor color_{};
};

class OkCancel : public QHBoxLayout {
public:
    OkCancel(QDialog& dialog, QPushButton* extra = nullptr) {
        if (extra != nullptr) addWidget(extra);
        addStretch(1);
        ok = new QPushButton{"OK"};
        ok->setDefault(true);
        auto* const cancel = new QPushButton{ToQt("Отмена"_cp)};
        addWidget(ok);
        addWidget(cancel);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    }
    QPushButton* ok;
};

std::string StatusBitText(PointStatusWord mask) {
    return IntToIdentDef(static_cast<std::int32_t>(mask.Bits()), std::to_string(mask.Bits()), StatusBitNames());
}

class TStatusBitPropsForm : public TThemedForm {
public:
    TStatusBitPropsForm(const StatusBitRecord& record, QWidget* parent) : TThemedForm{parent}, copy_{record} {
        setObjectName("StatusBitPropsForm");
        setWindowTitle(ToQt("Свойства бита статуса"_cp));
        auto* const layout = new QVBoxLayout{this};
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(
            Title("Переопределите приоритет и цвет отображения бита в соответствии его назначением."_cp, false));
        bit_ = new QLineEdit;
        bit_->setObjectName("StatusBitEdit");
        bit_->setReadOnly(true);
        bit_->setFocusPolicy(Qt::ClickFocus);
        priority_ = new QLineEdit;
        priority_->setObjectName("PriorityEdit");
        color_ = new ColorButton{"ColorButton"};
        message_ = new QCheckBox{ToQt("&Формировать сообщение об изменении состояния бита"_cp)};
        message_->setObjectName("MessageCheck");
        auto* const grid = new QGridLayout;
        grid->addWidget(Caption("&Бит статуса:"_cp, bit_), 0, 0);
        grid->addWidget(bit_, 0, 1);
        grid->addWidget(Caption("&Приоритет отображения:"_cp, priority_), 1, 0);
        grid->addWidget(priority_, 1, 1);
        grid->addWidget(Caption("&Цвет:"_cp, color_), 2, 0);
        grid->addWidget(color_, 2, 1, Qt::AlignLeft);
        layout->addLayout(grid);
        layout->addWidget(message_);
        auto* const reset = new QPushButton{ToQt("Восстановить &умолчания"_cp)};
        reset->setObjectName("ResetButton");
        auto* const buttons = new OkCancel{*this, reset};
        layout->addLayout(buttons);
        connect(reset, &QPushButton::clicked, this, [this] {
            StatusBitRecord defaults;
            if (ShmGetStatusBitDef(copy_.bitMask, defaults) >= 0) {
                copy_ = defaults;
                Fill();
            }
        });
        connect(buttons->ok, &QPushButton::clicked, this, [this] {
            if (!TryStrToInt(FromQt(priority_->text()))) {
                ShowControlErrorFmt(*priority_, "\"%s\" - недопустимое значение приоритета."_cp,
                                    FromQt(priority_->text()));
                return;
            }
            accept();
        });
        bit_->setText(ToQt(StatusBitText(copy_.bitMask)));
        Fill();
    }

    void Take(StatusBitRecord& record) const {
        record.priority = *TryStrToInt(FromQt(priority_->text()));
        record.color = static_cast<std::int32_t>(color_->Color());
        record.flags.Set(StatusBitFlags::Message, message_->isChecked());
    }

private:
    void Fill() {
        const bool normal = copy_.bitMask.Empty();
        priority_->setText(QString::number(copy_.priority));
        priority_->setEnabled(!normal);
        message_->setChecked(!normal && copy_.flags.Has(StatusBitFlags::Message));
        message_->setEnabled(!normal);
        color_->SetColor(TColor{copy_.color});
    }

    StatusBitRecord copy_;
    QLineEdit* bit_;
    QLineEdit* priority_;
    ColorButton* color_;
    QCheckBox* message_;
};

std::string SoundText(TVelServerModule& module, std::int32_t soundNo) {
    if (soundNo == 0) return {};
    std::string name;
    return module.GetMediaName(soundNo, name) ? name : "(Звук удален)"_cp;
}

class TSeverityPropsForm : public TThemedForm {
public:
    TSeverityPropsForm(TVelServerModule& module, const SeverityRecord& record, QWidget* parent)
        : TThemedForm{parent}, module_{module}, copy_{record} {
        setObjectName("SeverityPropsForm");
        setWindowTitle(ToQt("Свойства уровня важности"_cp));
        auto* const layout = new QVBoxLayout{this};
        layout->addWidget(
            Title("Переопределите цвет отображения и звук уровня важности в соответствии его назначением."_cp, false));
        layout->setSizeConstraint(QLayout::SetFixedSize);
        name_ = new QLineEdit;
        name_->setObjectName("NameEdit");
        name_->setReadOnly(true);
        name_->setFocusPolicy(Qt::ClickFocus);
        level_ = new QLineEdit;
        level_->setObjectName("SeverityEdit");
        level_->setReadOnly(true);
        level_->setFocusPolicy(Qt::ClickFocus);
        back_ = new ColorButton{"BackColorButton"};
        text_ = new ColorButton{"TextColorButton"};
        sound_ = new QLineEdit;
        sound_->setObjectName("SoundEdit");
        auto* const browse = new QPushButton{"..."};
        browse->setObjectName("SoundButton");
        browse->setFixedWidth(24);
        auto* const grid = new QGridLayout;
        grid->addWidget(Caption("&Название:"_cp, name_), 0, 0);
        grid->addWidget(name_, 0, 1, 1, 2);
        grid->addWidget(Caption("&Уровень важности:"_cp, level_), 1, 0);
        grid->addWidget(level_, 1, 1, 1, 2);
        grid->addWidget(Caption("Цвет &фона:"_cp, back_), 2, 0);
        grid->addWidget(back_, 2, 1, Qt::AlignLeft);
        grid->addWidget(Caption("Цвет &текста:"_cp, text_), 3, 0);
        grid->addWidget(text_, 3, 1, Qt::AlignLeft);
        grid->addWidget(Caption("&Звук:"_cp, sound_), 4, 0);
        grid->addWidget(sound_, 4, 1);
        grid->addWidget(browse, 4, 2);
        layout->addLayout(grid);
        auto* const reset = new QPushButton{ToQt("&Восстановить умолчания"_cp)};
        reset->setObjectName("ResetButton");
        auto* const buttons = new OkCancel{*this, reset};
        layout->addLayout(buttons);
        connect(sound_, &QLineEdit::textEdited, this, [this] { soundId_ = 0; });
        connect(browse, &QPushButton::clicked, this, [this] {
            std::int32_t id = soundId_;
            if (BrowseSound(module_.ServerName(), module_.ProjectGUID(), module_.ProjectName, id)) {
                soundId_ = id;
                sound_->setText(ToQt(SoundText(module_, id)));
            }
        });
        connect(reset, &QPushButton::clicked, this, [this] {
            SeverityRecord defaults;
            if (ShmGetSeverityDef(copy_.severity, defaults) >= 0) {
                copy_ = defaults;
                Fill();
            }
        });
        connect(buttons->ok, &QPushButton::clicked, this, [this] {
            if (soundId_ == 0) {
                const std::string typed = FromQt(sound_->text());
                std::int32_t id = 0;
                if (!Trim(typed).empty() && !module_.FindMediaId(kSoundMedia, typed, id)) {
                    ShowControlErrorFmt(*sound_, "\"%s\" - неизвестный звук."_cp, typed);
                    return;
                }
                soundId_ = id;
            }
            accept();
        });
        Fill();
    }

    void Take(SeverityRecord& record) const {
        record.backColor = static_cast<std::int32_t>(back_->Color());
        record.textColor = static_cast<std::int32_t>(text_->Color());
        record.soundNo = soundId_;
    }

private:
    void Fill() {
        name_->setText(ToQt(copy_.severityName.Str()));
        level_->setText(QString::number(copy_.severity));
        back_->SetColor(TColor{copy_.backColor});
        text_->SetColor(TColor{copy_.textColor});
        soundId_ = copy_.soundNo;
        sound_->setText(ToQt(SoundText(module_, soundId_)));
    }

    TVelServerModule& module_;
    SeverityRecord copy_;
    QLineEdit* name_;
    QLineEdit* level_;
    ColorButton* back_;
    ColorButton* text_;
    QLineEdit* sound_;
    std::int32_t soundId_ = 0;
};

// What differs between the two list dialogs.
template <class Record>
struct ListKind;

template <>
struct ListKind<StatusBitRecord> {
    static constexpr std::string_view kName = "StatusBitsForm";
    static constexpr std::string_view kCaption = "Биты статуса точки"_cp;
    static constexpr std::string_view kTitle =
        "Биты статуса характеризуют качество значения точки и режимы обработки его в программах технологических "
        "алгоритмов."_cp;
    static constexpr std::string_view kLabel = "&Биты статуса:"_cp;
    static constexpr std::string_view kReset = "Восстановить &умолчания"_cp;
    static constexpr std::string_view kReadFailure = "Не удается прочитать таблицу битов статуса:\r\r%s."_cp;
    static constexpr std::string_view kSaveFailure = "Не удается изменить таблицу битов статуса:\r\r%s."_cp;
    static constexpr std::string_view kTable = "CFG_STATUS_BITS";
    static constexpr std::string_view kKeyField = "BIT_MASK";
    static constexpr bool kLowestFirst = false;
    static constexpr ListColumn kColumns[] = {{"Бит"_cp, 160}, {"Сокращение"_cp, 75}, {"Приоритет отображения"_cp, 65}};
    static int Read(TVelServerModule& module, std::span<StatusBitRecord, kStatusTableSize> table) {
        return module.GetStatusBitTable(table);
    }
    static std::int64_t Key(const StatusBitRecord& record) { return record.bitMask.Bits(); }
    static std::int64_t Rank(const StatusBitRecord& record) { return record.priority; }
    static std::string Text(TVelServerModule&, const StatusBitRecord& record, int column) {
        switch (column) {
            case 0: return record.bitName.Str();
            case 1: return record.shortName.Str();
            default: return std::to_string(record.priority);
        }
    }
    static void Colors(const StatusBitRecord& record, TCanvas& canvas) { canvas.brush.color = TColor{record.color}; }
    static bool Default(const StatusBitRecord& record, StatusBitRecord& defaults) {
        return ShmGetStatusBitDef(record.bitMask, defaults) >= 0;
    }
    static bool Edit(TVelServerModule&, StatusBitRecord& record, QWidget* parent) {
        return EditStatusBit(record, parent);
    }
    static void Write(const StatusBitRecord& record, TDataSet& rows) {
        rows.FieldByName("BIT_NAME").SetValue(record.bitName.Str());
        rows.FieldByName("SHORT_NAME").SetValue(record.shortName.Str());
        rows.FieldByName("COLOR").SetValue(record.color);
        rows.FieldByName("PRIORITY").SetValue(record.priority);
        rows.FieldByName("F_MESSAGE").SetValue(record.flags.Has(StatusBitFlags::Message) ? 1 : 0);
    }
};

template <>
struct ListKind<SeverityRecord> {
    static constexpr std::string_view kName = "SeverityForm";
    static constexpr std::string_view kCaption = "Уровни важности событий"_cp;
    static constexpr std::string_view kTitle =
        "Уровень важности указывает степень влияния событя на объект или систему управления."_cp;
    static constexpr std::string_view kLabel = "&Уровни важности:"_cp;
    static constexpr std::string_view kReset = "&Восстановить умолчания"_cp;
    static constexpr std::string_view kReadFailure = "Не удается прочитать таблицу уровней важности:\r\r%s."_cp;
    static constexpr std::string_view kSaveFailure = "Не удается изменить таблицу уровней важности:\r\r%s."_cp;
    static constexpr std::string_view kTable = "CFG_SEVERITY";
    static constexpr std::string_view kKeyField = "SEVERITY";
    static constexpr bool kLowestFirst = true;
    static constexpr ListColumn kColumns[] = {{"Уровень"_cp, 75}, {"Название"_cp, 150}, {"Звук"_cp, 75}};
    static int Read(TVelServerModule& module, std::span<SeverityRecord, kStatusTableSize> table) {
        return module.GetSeverityTable(table);
    }
    static std::int64_t Key(const SeverityRecord& record) { return record.severity; }
    static std::int64_t Rank(const SeverityRecord& record) { return record.severity; }
    static std::string Text(TVelServerModule& module, const SeverityRecord& record, int column) {
        switch (column) {
            case 0: return std::to_string(record.severity);
            case 1: return record.severityName.Str();
            default: return SoundText(module, record.soundNo);
        }
    }
    static void Colors(const SeverityRecord& record, TCanvas& canvas) {
        canvas.brush.color = TColor{record.backColor};
        canvas.font.color = TColor{record.textColor};
    }
    static bool Default(const SeverityRecord& record, SeverityRecord& defaults) {
        return ShmGetSeverityDef(record.severity, defaults) >= 0;
    }
    static bool Edit(TVelServerModule& module, SeverityRecord& record, QWidget* parent) {
        return EditSeverity(module, record, parent);
    }
    static void Write(const SeverityRecord& record, TDataSet& rows) {
        rows.FieldByName("SEVERITY_NAME").SetValue(record.severityName.Str());
        rows.FieldByName("BACK_COLOR").SetValue(record.backColor);
        rows.FieldByName("TEXT_COLOR").SetValue(record.textColor);
        rows.FieldByName("SOUND_ID").SetValue(record.soundNo);
    }
};

template <class Record>
class TStatusListForm : public TCustomPropsForm {
    using Kind = ListKind<Record>;

public:
    TStatusListForm(const SettingsTarget& target, std::span<const Record> records)
        : TCustomPropsForm{target.parent},
          target_{target},
          records_{records.begin(), records.end()},
          grid_{"GridView1", Kind::kColumns} {
        setObjectName(ToQt(Kind::kName));
        setWindowTitle(ToQt(Kind::kCaption));
        ApplyButton().hide();
        auto* const layout = new QVBoxLayout{&GeneralPage()};
        layout->addWidget(Title(Kind::kTitle));
        layout->addWidget(Caption(Kind::kLabel, grid_.Widget()));
        layout->addWidget(grid_.Widget(), 1);
        properties_ = new QAction{ToQt("Сво&йства..."_cp), this};
        reset_ = new QAction{ToQt(Kind::kReset), this};
        auto* const resetAll = new QAction{ToQt("Восстановить вс&е"_cp), this};
        grid_.SetMenu({reset_, resetAll, nullptr, properties_});
        button_ = new QPushButton{properties_->text()};
        button_->setObjectName("Button1");
        auto* const row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(button_);
        layout->addLayout(row);
        grid_.Grid().SetGridLines(false);
        grid_.text = [this](int column, int row) {
            return row < static_cast<int>(order_.size()) ? Kind::Text(*target_.module, records_[order_[row]], column)
                                                         : std::string{};
        };
        grid_.colors = [this](int row, TCanvas& canvas) {
            if (row < static_cast<int>(order_.size())) Kind::Colors(records_[order_[row]], canvas);
        };
        grid_.open = [this] { Properties(); };
        grid_.changed = [this] { UpdateCommands(); };
        connect(properties_, &QAction::triggered, this, [this] { Properties(); });
        connect(button_, &QPushButton::clicked, this, [this] { Properties(); });
        connect(reset_, &QAction::triggered, this, [this] {
            const int row = grid_.Row();
            if (row < 0) return;
            Record defaults;
            if (!Kind::Default(records_[order_[row]], defaults)) return;
            const std::int64_t key = Kind::Key(records_[order_[row]]);
            records_[order_[row]] = defaults;
            Rebuild(key);
        });
        connect(resetAll, &QAction::triggered, this, [this] {
            for (Record& record : records_) {
                Record defaults;
                if (Kind::Default(record, defaults)) record = defaults;
            }
            Rebuild(std::nullopt);
        });
        OnApply = [this] {
            if (!Save()) Abort();
        };
        Rebuild(std::nullopt);
        resize(420, 460);
    }

private:
    void UpdateCommands() {
        const bool selected = grid_.Row() >= 0;
        properties_->setEnabled(selected);
        reset_->setEnabled(selected);
        button_->setEnabled(selected);
    }

    void Rebuild(std::optional<std::int64_t> key) {
        order_ = DisplayOrder(std::span<const Record>{records_}, &Kind::Rank, Kind::kLowestFirst);
        grid_.SetRowCount(static_cast<int>(order_.size()));
        if (key) {
            for (std::size_t row = 0; row < order_.size(); ++row) {
                if (Kind::Key(records_[order_[row]]) == *key) grid_.SelectRow(static_cast<int>(row));
            }
        }
        grid_.Repaint();
        UpdateCommands();
    }

    void Properties() {
        const int row = grid_.Row();
        if (row < 0) return;
        Record& record = records_[order_[row]];
        const std::int64_t key = Kind::Key(record);
        if (Kind::Edit(*target_.module, record, this)) Rebuild(key);
    }

    bool Save() {
        WaitCursor wait;
        TClientDataSet2* rows = nullptr;
        try {
            target_.module->OpenProject();
            rows = &target_.module->DataSet(Kind::kTable);
            for (const Record& record : records_) {
                if (!rows->Locate(Kind::kKeyField, static_cast<std::int32_t>(Kind::Key(record)))) continue;
                rows->Edit();
                Kind::Write(record, *rows);
                rows->Post();
            }
            rows->ApplyUpdates();
            return true;
        } catch (const std::exception& error) {
            if (rows != nullptr) {
                if (rows->IsEditing()) rows->Cancel();
                rows->CancelUpdates();
            }
            if (target_.report) target_.report(Kind::kSaveFailure, error);
            return false;
        }
    }

    const SettingsTarget& target_;
    std::vector<Record> records_;
    std::vector<int> order_;
    SettingsGrid grid_;
    QAction* properties_;
    QAction* reset_;
    QPushButton* button_;
};

template <class Record>
bool ShowStatusList(const SettingsTarget& target) {
    std::array<Record, kStatusTableSize> records{};
    int count = 0;
    {
        WaitCursor wait;
        try {
            count = ListKind<Record>::Read(*target.module, records);
        } catch (const std::exception& error) {
            if (target.report) target.report(ListKind<Record>::kReadFailure, error);
            return false;
        }
    }
    TStatusListForm<Record> form{target, std::span<const Record>{records.data(), static_cast<std::size_t>(count)}};
    return form.ShowModal() == TModalResult::mrOk;
}

}  // namespace

bool EditStatusBit(StatusBitRecord& record, QWidget* parent) {
    TStatusBitPropsForm form{record, parent};
    if (form.exec() != QDialog::Accepted) return false;
    form.Take(record);
    return true;
}

bool EditSeverity(TVelServerModule& module, SeverityRecord& record, QWidget* parent) {
    TSeverityPropsForm form{module, record, parent};
    if (form.exec() != QDialog::Accepted) return false;
    form.Take(record);
    return true;
}

bool ShowStatusBitsDialog(const SettingsTarget& target) {
    return ShowStatusList<StatusBitRecord>(target);
}

bool ShowSeverityDialog(const SettingsTarget& target) {
    return ShowStatusList<SeverityRecord>(target);
}

}  // namespace velmora
