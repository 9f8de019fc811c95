#include "desktop/events/dialogs/event_filter_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "desktop/common/forms/dialog_layout.h"
#include "desktop/common/forms/text_editors.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/events/views/event_grid.h"
#include "platform/base/ini_file.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

struct SeverityBox {
    std::string_view caption;
    int first;
    int last;
};

const SeverityBox kSeverityBoxes[] = {
    {"&Сообщение"_cp, 1, 399},
    {"&Предупреждение"_cp, 400, 799},
    {"&Авария"_cp, 800, 1000},
    {"Сист&емное событие"_cp, 1001, 1001},
    {"&Действие оператора"_cp, 1002, 1002},
    {"&Изменение статуса"_cp, 1003, 1003},
};

constexpr std::string_view kFileFilter = "Файлы настроек (*.ini)|*.ini|Все файлы (*.*)|*.*"_cp;

// A user's click never greys a box: it checks it, or unchecks a checked one.
class RangeCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
};

// Key words are one line of words: Enter goes to the dialog, which takes it for OK.
class WordsMemo : public TExMemo {
public:
    using TExMemo::TExMemo;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return event->ignore();
        TExMemo::keyPressEvent(event);
    }
};

QLabel* WrappedLabel(std::string_view text) {
    auto* const label = new QLabel{ToQt(text)};
    label->setWordWrap(true);
    return label;
}

std::string WordsOfMemo(const QPlainTextEdit& memo) {
    // Line breaks separate words as blanks do.
    return FromQt(memo.toPlainText().replace('\n', ' '));
}

}  // namespace

TEventFilterDialog::TEventFilterDialog(TEventFilter& filter, QWidget* parent)
    : TExtendedForm{parent},
      filter_{filter},
      nodes_{new TExEdit},
      points_{new TExEdit},
      keyWords_{new WordsMemo},
      severities_{new TExEdit},
      actions_{new QPushButton{ToQt("Де&йствия"_cp)}} {
    setWindowTitle(ToQt("Фильтр событий"_cp));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    resize(446, 436);
    nodes_->setPlaceholderText(ToQt("<Все узлы>"_cp));
    points_->setPlaceholderText(ToQt("<Все точки>"_cp));
    keyWords_->setPlaceholderText(ToQt("Все события"_cp));
    keyWords_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    keyWords_->setTabChangesFocus(true);
    severities_->setPlaceholderText(ToQt("<Все уровни>"_cp));

    auto* const layout = new QGridLayout{this};
    int row = 0;
    layout->addWidget(WrappedLabel("Укажите одно или несколько названий узлов, точек и ключевые слова сообщения. "
                                   "Несколько названий и ключевые слова разделяйте пробелами. Словосочетания "
                                   "обрамляйте двойными кавычками. Например: \"АРМ Оператора\" АВАРИЯ."_cp),
                      row++, 0, 1, 2);
    const auto labelled = [&](std::string_view caption, QWidget* field) {
        auto* const label = new QLabel{ToQt(caption)};
        label->setBuddy(field);
        layout->addWidget(label, row, 0, Qt::AlignTop);
        layout->addWidget(field, row++, 1);
    };
    labelled("&Узлы:"_cp, nodes_);
    labelled("&Точки:"_cp, points_);
    labelled("&Ключевые слова:"_cp, keyWords_);
    layout->addWidget(WrappedLabel("Отметьте флажком или введите уровни или диапазоны уровней важности событий, "
                                   "разделяя их запятыми. Например: 1,400-500,800."_cp),
                      row++, 0, 1, 2);
    labelled("Уровни &важности:"_cp, severities_);
    auto* const boxes = new QGridLayout;
    for (std::size_t i = 0; i < std::size(kSeverityBoxes); ++i) {
        checks_[i] = new RangeCheckBox{ToQt(kSeverityBoxes[i].caption)};
        boxes->addWidget(checks_[i], static_cast<int>(i % 3), static_cast<int>(i / 3));
        connect(checks_[i], &QCheckBox::clicked, this, [this, i] { SeverityClicked(static_cast<int>(i)); });
    }
    layout->addLayout(boxes, row++, 1);

    auto* const buttons = new QHBoxLayout;
    auto* const ok = new QPushButton{"OK"};
    auto* const cancel = new QPushButton{ToQt("Отмена"_cp)};
    ConnectOkCancel(*this, *ok, *cancel, [this] { Confirm(); });
    buttons->addWidget(actions_);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, row, 0, 1, 2);
    layout->setRowStretch(3, 1);

    connect(severities_, &QLineEdit::editingFinished, this, [this] { UpdateCheckBoxes(); });
    connect(actions_, &QPushButton::clicked, this, [this] { ShowActions(); });
    FillControls(filter_);
    keyWords_->setFocus();
}

// The edit that has the keyboard finishes its editing when the form's widgets go, after this part of the form is
// gone: it must not reach the check boxes then.
TEventFilterDialog::~TEventFilterDialog() {
    disconnect(severities_, nullptr, this, nullptr);
}

void TEventFilterDialog::FillControls(const TEventFilter& filter) {
    severities_->setText(ToQt(filter.Severities()));
    nodes_->setText(ToQt(filter.Nodes()));
    points_->setText(ToQt(filter.Points()));
    keyWords_->setPlainText(ToQt(filter.KeyWords()));
    UpdateCheckBoxes();
}

void TEventFilterDialog::ReadControls(TEventFilter& filter) const {
    filter.SetSeverities(FromQt(severities_->text()));
    filter.SetNodes(FromQt(nodes_->text()));
    filter.SetPoints(FromQt(points_->text()));
    filter.SetKeyWords(WordsOfMemo(*keyWords_));
}

void TEventFilterDialog::UpdateCheckBoxes() {
    TSeverityList levels;
    levels.SetAsText(FromQt(severities_->text()));
    settingChecks_ = true;
    for (std::size_t i = 0; i < std::size(kSeverityBoxes); ++i) {
        const SeverityBox& box = kSeverityBoxes[i];
        int held = 0;
        for (int level = box.first; level <= box.last; ++level) held += levels.Contains(level) ? 1 : 0;
        const int size = box.last - box.first + 1;
        checks_[i]->setCheckState(held == 0 ? Qt::Unchecked : held == size ? Qt::Checked : Qt::PartiallyChecked);
    }
    settingChecks_ = false;
}

void TEventFilterDialog::SeverityClicked(int index) {
    if (settingChecks_) return;
    QCheckBox& check = *checks_[static_cast<std::size_t>(index)];
    const SeverityBox& box = kSeverityBoxes[static_cast<std::size_t>(index)];
    TSeverityList levels;
    levels.SetAsText(FromQt(severities_->text()));
    levels.IncludeRange(box.first, box.last, check.checkState() == Qt::Checked);
    severities_->setText(ToQt(levels.AsText()));
}

// A mistyped level would vanish from the set, and a set left empty admits every level: it is refused instead.
void TEventFilterDialog::Confirm() {
    if (const auto wrong = TSeverityList::FirstInvalidItem(FromQt(severities_->text()))) {
        ShowErrorFmt(
            "\"%s\" - недопустимый уровень важности. Укажите уровни от 0 до 1023 или их диапазоны, "
            "разделяя их запятыми"_cp,
            *wrong);
        severities_->setFocus();
        return;
    }
    ReadControls(filter_);
    SetModalResult(TModalResult::mrOk);
}

void TEventFilterDialog::ClearFilter() {
    const TEventFilter empty;
    FillControls(empty);
}

void TEventFilterDialog::SaveFilter(const std::filesystem::path& file) const {
    TEventFilter filter;
    ReadControls(filter);
    TIniFile{file}.Update([&](TMemIniFile& ini) { SaveFilterFile(filter, ini); });
}

void TEventFilterDialog::LoadFilter(const std::filesystem::path& file) {
    TEventFilter filter;
    LoadFilterFile(filter, TIniFile{file}.Load());
    FillControls(filter);
}

void TEventFilterDialog::ShowActions() {
    const auto chooseFile = [](TFileDialog::Kind kind) -> std::optional<std::filesystem::path> {
        TFileDialog dialog{.kind = kind, .filter = std::string{kFileFilter}, .defaultExt = "ini"};
        if (!Dialogs().ChooseFile(dialog)) return std::nullopt;
        return dialog.fileName;
    };
    const std::vector<TMenuItem> items = {
        {.caption = "О&чистить фильтр"_cp, .onClick = [this] { ClearFilter(); }},
        {.kind = TMenuItem::Kind::Separator},
        {.caption = "&Сохранить фильтр..."_cp,
         .onClick =
             [this, chooseFile] {
                 if (const auto file = chooseFile(TFileDialog::Kind::Save)) SaveFilter(*file);
             }},
        {.caption = "&Загрузить фильтр..."_cp,
         .onClick =
             [this, chooseFile] {
                 if (const auto file = chooseFile(TFileDialog::Kind::Open)) LoadFilter(*file);
             }},
    };
    const QPoint below = actions_->mapToGlobal(QPoint{0, actions_->height()});
    if (const auto chosen = Dialogs().ChooseFromMenu(items, FromQt(below))) chosen();
}

bool EditEventFilter(TEventFilter& filter) {
    TEventFilterDialog dialog{filter};
    return ShowModalForm(dialog) == TModalResult::mrOk;
}

void InstallEventFilterDialog() {
    TEventGrid::InstallFilterEditor(EditEventFilter);
}

}  // namespace velmora
