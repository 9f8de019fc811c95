#include "desktop/common/dialogs/find_dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "desktop/common/forms/form_preventer.h"
#include "desktop/common/forms/text_editors.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

// The other windows take no input while the dialog is open; the one that was active gets the focus back.
void RunModal(TFindForm& form, bool& shown) {
    QPointer<QWidget> active = QApplication::activeWindow();
    shown = true;
    form.ShowModal();
    shown = false;
    if (active) active->activateWindow();
}

}  // namespace

TFindForm::TFindForm(bool replacing, bool byNumber)
    : byNumber_{byNumber},
      find_{new TExEdit},
      replace_{new TExEdit},
      matchCase_{new QCheckBox{ToQt("С &учетом регистра"_cp)}},
      wholeWord_{new QCheckBox{ToQt("Только &слово целиком"_cp)}},
      up_{new QRadioButton{ToQt("Вв&ерх"_cp)}},
      down_{new QRadioButton{ToQt("Вн&из"_cp)}},
      findNext_{new QPushButton{ToQt("&Найти далее"_cp)}},
      replaceOne_{new QPushButton{ToQt("&Заменить"_cp)}},
      replaceAll_{new QPushButton{ToQt("Заменить &все"_cp)}},
      cancel_{new QPushButton{ToQt("Отмена"_cp)}} {
    Preventer().SetOptions({});
    setWindowTitle(ToQt(byNumber ? "Найти по номеру"_cp : replacing ? "Заменить"_cp : "Найти"_cp));
    auto* const fields = new QGridLayout;
    auto* const what = new QLabel{ToQt(byNumber ? "&Номер:"_cp : "&Что:"_cp)};
    what->setBuddy(find_);
    fields->addWidget(what, 0, 0);
    fields->addWidget(find_, 0, 1);
    auto* const with = new QLabel{ToQt("Чем:"_cp)};
    with->setBuddy(replace_);
    fields->addWidget(with, 1, 0);
    fields->addWidget(replace_, 1, 1);
    with->setVisible(replacing);
    replace_->setVisible(replacing);
    find_->setMinimumWidth(220);

    auto* const direction = new QGroupBox{ToQt("Направление"_cp)};
    auto* const directionLayout = new QHBoxLayout{direction};
    directionLayout->addWidget(up_);
    directionLayout->addWidget(down_);
    direction->setVisible(!replacing);

    auto* const choices = new QHBoxLayout;
    auto* const checks = new QVBoxLayout;
    checks->addWidget(wholeWord_);
    checks->addWidget(matchCase_);
    choices->addLayout(checks);
    choices->addWidget(direction);
    wholeWord_->setVisible(!byNumber);
    matchCase_->setVisible(!byNumber);

    auto* const left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(choices);
    left->addStretch();
    auto* const buttons = new QVBoxLayout;
    buttons->addWidget(findNext_);
    buttons->addWidget(replaceOne_);
    buttons->addWidget(replaceAll_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    replaceOne_->setVisible(replacing);
    replaceAll_->setVisible(replacing);
    auto* const layout = new QHBoxLayout{this};
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    findNext_->setDefault(true);
    SetCancelButton(cancel_);
    connect(cancel_, &QPushButton::clicked, this, [this] { SetModalResult(TModalResult::mrCancel); });
    const auto enable = [this] {
        const bool any = !find_->text().isEmpty();
        for (QPushButton* const button : {findNext_, replaceOne_, replaceAll_}) button->setEnabled(any);
    };
    connect(find_, &QLineEdit::textChanged, this, enable);
    enable();
}

void TFindForm::SetOptions(const TFindOptions& options) {
    offered_ = options & kOfferOptions;
    matchCase_->setVisible(!byNumber_ && !options.Has(TFindOption::frHideMatchCase));
    wholeWord_->setVisible(!byNumber_ && !options.Has(TFindOption::frHideWholeWord));
    matchCase_->setEnabled(!options.Has(TFindOption::frDisableMatchCase));
    wholeWord_->setEnabled(!options.Has(TFindOption::frDisableWholeWord));
    matchCase_->setChecked(options.Has(TFindOption::frMatchCase));
    wholeWord_->setChecked(options.Has(TFindOption::frWholeWord));
    (options.Has(TFindOption::frDown) ? down_ : up_)->setChecked(true);
}

TFindOptions TFindForm::Options() const {
    TFindOptions options = offered_;
    options.Set(TFindOption::frMatchCase,
                !matchCase_->isHidden() && matchCase_->isEnabled() && matchCase_->isChecked());
    options.Set(TFindOption::frWholeWord,
                !wholeWord_->isHidden() && wholeWord_->isEnabled() && wholeWord_->isChecked());
    options.Set(TFindOption::frDown, down_->isChecked());
    return options;
}

void TModalFindDialog::Execute(bool findByNumber) {
    findByNumber_ = findByNumber;
    // A search by number has no letters to match: both choices go; a search by text offers them again.
    Options.Set(TFindOption::frHideMatchCase, findByNumber);
    Options.Set(TFindOption::frHideWholeWord, findByNumber);
    TFindForm form{false, findByNumber};
    form_ = &form;
    form.FindEdit().setText(ToQt(FindText));
    form.FindEdit().selectAll();
    form.SetOptions(Options);
    QObject::connect(&form.FindNextButton(), &QPushButton::clicked, &form, [this, &form] {
        FindText = static_cast<TExEdit&>(form.FindEdit()).Text();
        Options = form.Options();
        Options.Include(TFindOption::frFindNext);
        if (OnFind) OnFind(*this);
    });
    RunModal(form, shown_);
    form_ = nullptr;
}

void TModalReplaceDialog::Execute() {
    TFindForm form{true, false};
    form_ = &form;
    form.FindEdit().setText(ToQt(FindText));
    static_cast<TExEdit&>(form.ReplaceEdit()).SetText(ReplaceText);
    form.SetOptions(Options);
    const auto take = [this, &form](TFindOption what) {
        FindText = static_cast<TExEdit&>(form.FindEdit()).Text();
        ReplaceText = static_cast<TExEdit&>(form.ReplaceEdit()).Text();
        Options = form.Options();
        Options.Include(what);
    };
    QObject::connect(&form.FindNextButton(), &QPushButton::clicked, &form, [this, take] {
        take(TFindOption::frFindNext);
        if (OnFind) OnFind(*this);
    });
    QObject::connect(&form.ReplaceButton(), &QPushButton::clicked, &form, [this, take] {
        take(TFindOption::frReplace);
        if (OnReplace) OnReplace(*this);
    });
    QObject::connect(&form.ReplaceAllButton(), &QPushButton::clicked, &form, [this, take] {
        take(TFindOption::frReplaceAll);
        if (OnReplace) OnReplace(*this);
    });
    RunModal(form, shown_);
    form_ = nullptr;
}

}  // namespace velmora
