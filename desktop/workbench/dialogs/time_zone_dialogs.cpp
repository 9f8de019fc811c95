// The project's time zone: the operating system's on every node, one zone of the list, or a zone of the engineer's
// own, whose offset and daylight-time rules the rules dialog edits field by field.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "desktop/common/dialogs/props_form.h"
#include "desktop/common/forms/base_forms.h"
#include "desktop/workbench/dialogs/settings_dialogs.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/format_settings.h"
#include "platform/base/number_text.h"
#include "platform/base/wait_cursor.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr std::string_view kReadFailure = "Не удается прочитать часовой пояс:\r\r%s."_cp;
constexpr std::string_view kSaveFailure = "Не удается изменить часовой пояс:\r\r%s."_cp;
constexpr std::string_view kWeeks[] = {"первый"_cp, "второй"_cp, "третий"_cp, "четвертый"_cp, "последний"_cp};

// Columns of CFG_TIME_ZONE and the parts of a zone they hold.
struct ZoneColumns {
    static void Read(const TDataSet& rows, TimeZoneDescription& zone) {
        const auto number = [&](std::string_view field) {
            const TField* found = rows.FindField(field);
            return found != nullptr && !found->IsNull() ? found->AsInteger() : 0;
        };
        const auto text = [&](std::string_view field, std::size_t length) {
            const TField* found = rows.FindField(field);
            std::string value = found != nullptr ? found->AsString() : std::string{};
            if (value.size() > length) value.resize(length);
            return value;
        };
        const auto date = [&](std::string_view prefix, ZoneDate& into) {
            const std::string p{prefix};
            into.month = static_cast<std::int16_t>(number(p + "_MONTH"));
            into.day = static_cast<std::int16_t>(number(p + "_WEEK"));
            into.dayOfWeek = static_cast<std::int16_t>(number(p + "_DAY_OF_WEEK"));
            into.hour = static_cast<std::int16_t>(number(p + "_HOUR"));
            into.minute = static_cast<std::int16_t>(number(p + "_MIN"));
            into.second = static_cast<std::int16_t>(number(p + "_SEC"));
        };
        zone.source = static_cast<ZoneSource>(number("TZ_SOURCE"));
        zone.rules.bias = number("TZ_BIAS");
        zone.displayName = text("TZ_NAME", kZoneNameLength);
        zone.standardName = text("STD_NAME", kZoneNameLength);
        zone.daylightName = text("DST_NAME", kZoneNameLength);
        zone.rules.standardBias = number("STD_BIAS");
        zone.rules.daylightBias = number("DST_BIAS");
        date("STD", zone.rules.standardDate);
        date("DST", zone.rules.daylightDate);
        zone.posixTz = text("POSIX_TZ", kZoneNameLength);
        zone.index = number("WIN_TZI");
        zone.mapId = text("WIN_MID", kZoneMapIdLength);
    }

    static void Write(const TimeZoneDescription& zone, TDataSet& rows) {
        const auto set = [&](std::string_view field, const Variant& value) { rows.FieldByName(field).SetValue(value); };
        const auto date = [&](std::string_view prefix, const ZoneDate& from) {
            const std::string p{prefix};
            set(p + "_MONTH", from.month);
            set(p + "_WEEK", from.day);
            set(p + "_DAY_OF_WEEK", from.dayOfWeek);
            set(p + "_HOUR", from.hour);
            set(p + "_MIN", from.minute);
            set(p + "_SEC", from.second);
        };
        set("TZ_SOURCE", static_cast<std::int32_t>(zone.source));
        set("TZ_BIAS", zone.rules.bias);
        set("TZ_NAME", zone.displayName);
        set("STD_NAME", zone.standardName);
        set("DST_NAME", zone.daylightName);
        set("STD_BIAS", zone.rules.standardBias);
        set("DST_BIAS", zone.rules.daylightBias);
        date("STD", zone.rules.standardDate);
        date("DST", zone.rules.daylightDate);
        set("POSIX_TZ", zone.posixTz);
        set("WIN_TZI", zone.index);
        set("WIN_MID", zone.mapId);
    }
};

// One small field of a composite box: an integer of its own whose text is drawn from it.
enum class FieldLook { Number, TwoDigits, Month, Week, DayOfWeek };

class ZoneField : public QLineEdit {
public:
    ZoneField(FieldLook look, int minimum, int maximum)
        : look_{look}, minimum_{minimum}, maximum_{maximum}, value_{minimum} {
        setFrame(false);
        setAlignment(Qt::AlignCenter);
        setReadOnly(IsList());
        setFixedWidth(IsList() ? 80 : 28);
        connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
            const std::string typed = FromQt(text);
            if (typed.empty() || typed == "-" || typed == "+") return SetValueQuietly(0);
            if (const auto number = TryStrToInt(typed)) SetValueQuietly(std::clamp(*number, minimum_, maximum_));
        });
    }

    int Value() const { return value_; }
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    void SetValue(int value) {
        value_ = std::clamp(value, minimum_, maximum_);
        Redraw();
        if (Changed) Changed();
    }
    void Step(int delta) {
        SetValue(StepField(value_, delta, minimum_, maximum_));
        selectAll();
    }
    void Redraw() { setText(ToQt(Text())); }

    std::function<void()> Changed;
    std::function<void(ZoneField&)> Entered;

protected:
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        if (Entered) Entered(*this);
        QMetaObject::invokeMethod(this, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    void focusOutEvent(QFocusEvent* event) override {
        Redraw();
        QLineEdit::focusOutEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override {
        Step(event->angleDelta().y() > 0 ? 1 : -1);
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) return Step(key == Qt::Key_Up ? 1 : -1);
        if (key == Qt::Key_Left && cursorPosition() == 0 && !hasSelectedText()) {
            return void(focusNextPrevChild(false));
        }
        if (key == Qt::Key_Right && cursorPosition() == text().size() && !hasSelectedText()) {
            return void(focusNextPrevChild(true));
        }
        const QString typed = event->text();
        if (typed.size() == 1 && typed[0].isPrint()) {
            const QChar c = typed[0];
            if (c.isDigit()) {
                if (IsList()) return SetDigit(c.digitValue());
            } else if (c == '+' || c == '-') {
                const bool atStart = cursorPosition() == 0 || (hasSelectedText() && selectionStart() == 0);
                if (IsList() || !atStart || minimum_ >= 0 || text().contains(c)) return;
            } else {
                return;  // only digits and signs
            }
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    bool IsList() const {
        return look_ == FieldLook::Month || look_ == FieldLook::Week || look_ == FieldLook::DayOfWeek;
    }
    void SetDigit(int digit) {
        SetValue(TypeDigit(value_, digit, minimum_, maximum_));
        selectAll();
    }
    void SetValueQuietly(int value) {
        value_ = value;
        if (Changed) Changed();
    }
    std::string Text() const {
        switch (look_) {
            case FieldLook::Number: return std::to_string(value_);
            case FieldLook::TwoDigits: return Format("%0.2d", value_);
            case FieldLook::Month: return FormatSettings().longMonthNames[std::clamp(value_, 1, 12) - 1];
            case FieldLook::Week: return std::string{kWeeks[std::clamp(value_, 1, 5) - 1]};
            case FieldLook::DayOfWeek: return FormatSettings().shortDayNames[(std::clamp(value_, 0, 6) + 6) % 7];
        }
        return {};
    }

    FieldLook look_;
    int minimum_, maximum_, value_;
};

// A bordered row of fields with separators and one up-down control for the field last entered.
class ZonePanel : public QFrame {
public:
    explicit ZonePanel(std::string_view name) {
        setObjectName(ToQt(name));
        setFrameShape(QFrame::StyledPanel);
        layout_ = new QHBoxLayout{this};
        layout_->setContentsMargins(2, 1, 1, 1);
        layout_->setSpacing(0);
    }
    ZoneField& Add(FieldLook look, int minimum, int maximum) {
        auto* const field = new ZoneField{look, minimum, maximum};
        field->Entered = [this](ZoneField& entered) { current_ = &entered; };
        if (current_ == nullptr) current_ = field;
        layout_->addWidget(field);
        fields_.push_back(field);
        return *field;
    }
    void Separator(std::string_view text) { layout_->addWidget(new QLabel{ToQt(text)}); }
    void Finish() {
        layout_->addStretch(1);
        auto* const buttons = new QVBoxLayout;
        buttons->setSpacing(0);
        for (const bool up : {true, false}) {
            auto* const button = new QToolButton;
            button->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
            button->setFixedSize(16, 10);
            button->setFocusPolicy(Qt::NoFocus);
            connect(button, &QToolButton::clicked, this, [this, up] {
                if (current_ == nullptr) return;
                current_->setFocus();
                current_->Step(up ? 1 : -1);
            });
            buttons->addWidget(button);
        }
        layout_->addLayout(buttons);
    }
    ZoneField& Field(int index) const { return *fields_[index]; }

private:
    QHBoxLayout* layout_;
    std::vector<ZoneField*> fields_;
    ZoneField* current_ = nullptr;
};

QLabel* Title(std::string_view text) {
    auto* const label = new QLabel{ToQt(text)};
    label->setWordWrap(true);
    return label;
}

class TTimeZonePropsForm : public TThemedForm {
public:
    explicit TTimeZonePropsForm(QWidget* parent) : TThemedForm{parent} {
        setObjectName("TimeZonePropsForm");
        setWindowTitle(ToQt("Параметры часового пояса"_cp));
        auto* const layout = new QVBoxLayout{this};
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(Title("Укажите смещение от GMT, начало и окончание летнего времени."_cp));
        auto* const grid = new QGridLayout;
        display_ = new QLineEdit;
        display_->setObjectName("DisplayEdit");
        display_->setReadOnly(true);
        display_->setFocusPolicy(Qt::ClickFocus);
        const auto row = [&](int at, std::string_view label, QWidget* widget) {
            auto* const caption = new QLabel{ToQt(label)};
            caption->setBuddy(widget);
            grid->addWidget(caption, at, 0);
            grid->addWidget(widget, at, 1);
        };
        row(0, "Часовой пояс:"_cp, display_);
        bias_ = new ZonePanel{"BiasPanel"};
        bias_->Add(FieldLook::Number, -23, 23);
        bias_->Separator(" ч "_cp);
        bias_->Add(FieldLook::TwoDigits, 0, 59);
        bias_->Separator(" мин"_cp);
        bias_->Finish();
        row(1, "&Смещение от GMT:"_cp, bias_);
        daylight_ = new QCheckBox{ToQt("&Автоматический переход на летнее время и обратно"_cp)};
        daylight_->setObjectName("DaylightCheckBox");
        grid->addWidget(daylight_, 2, 0, 1, 2);
        const auto changePanel = [](std::string_view name) {
            auto* const panel = new ZonePanel{name};
            panel->Add(FieldLook::Month, 1, 12);
            panel->Separator(", ");
            panel->Add(FieldLook::Week, 1, 5);
            panel->Separator(" ");
            panel->Add(FieldLook::DayOfWeek, 0, 6);
            panel->Separator(", ");
            panel->Add(FieldLook::TwoDigits, 0, 23);
            panel->Separator(":");
            panel->Add(FieldLook::TwoDigits, 0, 59);
            panel->Finish();
            return panel;
        };
        start_ = changePanel("DSTPanel");
        end_ = changePanel("STDPanel");
        shift_ = new ZonePanel{"DSTBiasPanel"};
        shift_->Add(FieldLook::Number, -23, 23);
        shift_->Separator(" ч "_cp);
        shift_->Add(FieldLook::TwoDigits, 0, 59);
        shift_->Separator("мин"_cp);
        shift_->Finish();
        row(3, "&Начало:"_cp, start_);
        row(4, "&Окончание:"_cp, end_);
        row(5, "&Перевод на:"_cp, shift_);
        layout->addLayout(grid);
        auto* const buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* const ok = new QPushButton{"OK"};
        ok->setDefault(true);
        auto* const cancel = new QPushButton{ToQt("Отмена"_cp)};
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(daylight_, &QCheckBox::toggled, this, [this](bool on) { EnableRules(on); });
        for (int i = 0; i < 2; ++i) bias_->Field(i).Changed = [this] { ShowDisplay(); };
    }

    void Show(const ZoneRules& rules) {
        const ZoneRuleFields fields = RuleFieldsOf(rules);
        bias_->Field(0).SetValue(fields.bias.hours);
        bias_->Field(1).SetValue(fields.bias.minutes);
        daylight_->setChecked(fields.daylight);
        const auto change = [](ZonePanel& panel, const ZoneRuleFields::Change& c) {
            const int values[] = {c.month, c.week, c.dayOfWeek, c.hour, c.minute};
            for (int i = 0; i < 5; ++i) panel.Field(i).SetValue(values[i]);
        };
        change(*start_, fields.start);
        change(*end_, fields.end);
        shift_->Field(0).SetValue(fields.shift.hours);
        shift_->Field(1).SetValue(fields.shift.minutes);
        EnableRules(fields.daylight);
        ShowDisplay();
    }

    void Take(TimeZoneDescription& zone) const {
        ZoneRuleFields fields;
        fields.bias = {bias_->Field(0).Value(), bias_->Field(1).Value()};
        fields.daylight = daylight_->isChecked();
        const auto change = [](const ZonePanel& panel) {
            return ZoneRuleFields::Change{panel.Field(0).Value(), panel.Field(1).Value(), panel.Field(2).Value(),
                                          panel.Field(3).Value(), panel.Field(4).Value()};
        };
        fields.start = change(*start_);
        fields.end = change(*end_);
        fields.shift = {shift_->Field(0).Value(), shift_->Field(1).Value()};
        ApplyRuleFields(fields, zone.rules);
        zone.displayName = FromQt(display_->text());
    }

private:
    void ShowDisplay() {
        display_->setText(ToQt(FormatZoneDisplay(BiasOfFields(bias_->Field(0).Value(), bias_->Field(1).Value()), {})));
    }
    void EnableRules(bool on) {
        for (QWidget* panel :
             {static_cast<QWidget*>(start_), static_cast<QWidget*>(end_), static_cast<QWidget*>(shift_)}) {
            panel->setEnabled(on);
        }
        for (QLabel* label : findChildren<QLabel*>()) {
            if (label->buddy() == start_ || label->buddy() == end_ || label->buddy() == shift_) label->setEnabled(on);
        }
    }

    QLineEdit* display_;
    ZonePanel* bias_;
    QCheckBox* daylight_;
    ZonePanel* start_;
    ZonePanel* end_;
    ZonePanel* shift_;
};

class TTimeZoneForm : public TCustomPropsForm {
public:
    TTimeZoneForm(const SettingsTarget& target, const TimeZoneDescription& zone)
        : TCustomPropsForm{target.parent}, target_{target}, zone_{zone}, zones_{LoadZoneList()} {
        setObjectName("TimeZoneForm");
        setWindowTitle(ToQt("Часовой пояс"_cp));
        ApplyButton().hide();
        auto* const layout = new QVBoxLayout{&GeneralPage()};
        layout->addWidget(Title("Часовой пояс определяет правила работы с локальным временем на узлах проекта."_cp));
        system_ = new QRadioButton{ToQt("Использовать на узлах часовой пояс &операционной системы"_cp)};
        system_->setObjectName("RadioButton1");
        system_->setChecked(true);
        list_ = new QRadioButton{ToQt("&Единый для всех узлов часовой пояс из списка"_cp)};
        list_->setObjectName("RadioButton2");
        user_ = new QRadioButton{ToQt("Единый для всех узлов &пользовательский часовой пояс"_cp)};
        user_->setObjectName("RadioButton3");
        zoneEdit_ = new QComboBox;
        zoneEdit_->setObjectName("TimeZoneEdit");
        for (const TimeZoneDescription& entry : zones_) zoneEdit_->addItem(ToQt(entry.displayName));
        offset_ = new QLineEdit;
        offset_->setObjectName("Edit1");
        offset_->setReadOnly(true);
        rulesButton_ = new QPushButton{ToQt("&Настройка..."_cp)};
        rulesButton_->setObjectName("Button1");
        layout->addWidget(system_);
        layout->addWidget(list_);
        auto* const listRow = new QHBoxLayout;
        listRow->addSpacing(18);
        listRow->addWidget(zoneEdit_, 1);
        layout->addLayout(listRow);
        layout->addWidget(user_);
        auto* const userRow = new QHBoxLayout;
        userRow->addSpacing(18);
        userRow->addWidget(offset_, 1);
        userRow->addWidget(rulesButton_);
        layout->addLayout(userRow);
        layout->addStretch(1);
        for (QRadioButton* radio : {system_, list_, user_}) {
            connect(radio, &QRadioButton::clicked, this, [this, radio] {
                EnableControls();
                if (radio == list_) ListChange();
            });
        }
        connect(zoneEdit_, &QComboBox::currentIndexChanged, this, [this] { ListChange(); });
        connect(rulesButton_, &QPushButton::clicked, this, [this] {
            if (EditTimeZoneRules(zone_, this)) ShowOffset();
        });
        OnApply = [this] { Save(); };
        ShowZone();
    }

private:
    void ShowZone() {
        const int match = FindBestMatch(zones_, zone_);
        const QSignalBlocker quiet{zoneEdit_};
        zoneEdit_->setCurrentIndex(match);
        if (zone_.source == ZoneSource::System) {
            system_->setChecked(true);
            system_->setFocus();
            // Nothing stored that the list knows: this computer's zone, which a zone of the list then replaces.
            if (match < 0) {
                if (const auto own = SystemTimeZone()) {
                    zone_ = *own;
                    zoneEdit_->setCurrentIndex(FindBestMatch(zones_, zone_));
                    ListChange();
                }
            }
        } else if (zone_.source == ZoneSource::List && match >= 0) {
            list_->setChecked(true);
            zoneEdit_->setFocus();
        } else {
            user_->setChecked(true);
            rulesButton_->setFocus();
        }
        EnableControls();
        ShowOffset();
    }

    void EnableControls() {
        zoneEdit_->setEnabled(list_->isChecked());
        offset_->setEnabled(user_->isChecked());
        rulesButton_->setEnabled(user_->isChecked());
    }

    void ListChange() {
        const int index = zoneEdit_->currentIndex();
        if (index < 0 || index >= static_cast<int>(zones_.size())) return;
        zone_ = zones_[index];
        ShowOffset();
    }

    void ShowOffset() { offset_->setText(ToQt(FormatZoneDisplay(zone_.rules.bias, {}))); }

    void Save() {
        if (user_->isChecked()) NameUserZone(zone_);
        if (system_->isChecked()) {
            zone_.posixTz.clear();
            zone_.source = ZoneSource::System;
        } else {
            zone_.posixTz = BuildPosixTz(zone_);
            zone_.source = list_->isChecked() ? ZoneSource::List : ZoneSource::User;
        }
        WaitCursor wait;
        TClientDataSet2& rows = target_.module->DataSet("CFG_TIME_ZONE");
        try {
            if (rows.IsEmpty()) {
                rows.Append();
                rows.FieldByName("CONFIG_ID").SetValue(1);
            } else {
                rows.Edit();
            }
            ZoneColumns::Write(zone_, rows);
            rows.Post();
            rows.ApplyUpdates();
        } catch (const std::exception& error) {
            if (rows.IsEditing()) rows.Cancel();
            rows.CancelUpdates();
            if (target_.report) target_.report(kSaveFailure, error);
            Abort();
        }
    }

    const SettingsTarget& target_;
    TimeZoneDescription zone_;
    std::vector<TimeZoneDescription> zones_;
    QRadioButton* system_;
    QRadioButton* list_;
    QRadioButton* user_;
    QComboBox* zoneEdit_;
    QLineEdit* offset_;
    QPushButton* rulesButton_;
};

}  // namespace

bool EditTimeZoneRules(TimeZoneDescription& zone, QWidget* parent) {
    TTimeZonePropsForm form{parent};
    form.Show(zone.rules);
    if (form.exec() != QDialog::Accepted) return false;
    form.Take(zone);
    return true;
}

bool ShowTimeZoneDialog(const SettingsTarget& target) {
    TimeZoneDescription zone;
    {
        WaitCursor wait;
        try {
            target.module->OpenProject();
            TClientDataSet2& rows = target.module->DataSet("CFG_TIME_ZONE");
            target.module->RefreshDataSet(rows, true);
            if (!rows.IsEmpty()) ZoneColumns::Read(rows, zone);
        } catch (const std::exception& error) {
            if (target.report) target.report(kReadFailure, error);
            return false;
        }
    }
    TTimeZoneForm form{target, zone};
    return form.ShowModal() == TModalResult::mrOk;
}

}  // namespace velmora
