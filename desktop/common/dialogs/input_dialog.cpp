#include "desktop/common/dialogs/input_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <algorithm>
#include <limits>

#include "desktop/common/forms/text_editors.h"
#include "desktop/common/messages/message_boxes.h"
#include "platform/base/exception.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

std::optional<int> ParseInteger(std::string_view text) {
    const std::string trimmed{Trim(text)};
    if (trimmed.empty()) return std::nullopt;
    std::size_t used = 0;
    try {
        const long long value = std::stoll(trimmed, &used, 10);
        if (used != trimmed.size() || value < std::numeric_limits<int>::min() ||
            value > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return static_cast<int>(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

template <class Fill>
bool Run(TInputMode mode, std::string_view caption, Fill fill) {
    try {
        TfmInputDlg dialog{mode};
        return fill(dialog);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        // The dialog's name is not known here, so the quotes stay empty as they always have.
        (void)caption;
        ShowErrorMsg(Format("Не удается выполнить диалог \"%s\" из-за следующей ошибки:\r\r%s"_cp, "", error.what()));
        return false;
    }
}

// The arrows beside the edit, without a number of their own: the edit shows it.
class UpDown : public QSpinBox {
public:
    UpDown() {
        lineEdit()->hide();
        setFixedWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * kFrame);
    }

private:
    static constexpr int kFrame = 2;
};

}  // namespace

TfmInputDlg::TfmInputDlg(TInputMode mode, QWidget* parent)
    : TExtendedDlgForm{parent},
      mode_{mode},
      prompt_{new QLabel},
      edit_{new TExEdit},
      memo_{new TExMemo},
      upDown_{new UpDown} {
    auto* const buttons = new QDialogButtonBox;
    QPushButton* const ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    QPushButton* const cancel = buttons->addButton(ToQt("Отмена"_cp), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    SetCancelButton(cancel);
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(TModalResult::mrCancel); });

    auto* const layout = new QGridLayout{this};
    const bool multiLine = mode == TInputMode::MultiLineText;
    layout->addWidget(prompt_, 0, 0, multiLine ? Qt::AlignLeft : Qt::AlignVCenter);
    layout->addWidget(edit_, 0, 1);
    layout->addWidget(upDown_, 0, 2);
    layout->addWidget(memo_, 1, 0, 1, 3);
    layout->addWidget(buttons, 2, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    layout->setHorizontalSpacing(8);
    edit_->setMinimumWidth(200);
    edit_->setVisible(!multiLine);
    memo_->setVisible(multiLine);
    upDown_->setVisible(mode == TInputMode::IntegerRange);
    connect(upDown_, &QSpinBox::valueChanged, this, [this](int value) { edit_->setText(QString::number(value)); });
    // The arrows step from the number the user typed.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (const std::optional<int> value = ParseInteger(FromQt(text))) {
            const QSignalBlocker quiet{upDown_};
            upDown_->setValue(*value);
        }
    });
}

void TfmInputDlg::Fill(std::string_view caption, std::string_view prompt, std::string_view text) {
    setWindowTitle(ToQt(caption));
    prompt_->setText(ToQt(prompt));
    if (mode_ == TInputMode::MultiLineText) {
        static_cast<TExMemo*>(memo_)->SetText(text);
    } else {
        static_cast<TExEdit*>(edit_)->SetText(text);
        edit_->selectAll();
    }
}

void TfmInputDlg::SetLimits(int minimum, int maximum, int value) {
    constexpr int kLow = std::numeric_limits<std::int16_t>::min();
    constexpr int kHigh = std::numeric_limits<std::int16_t>::max();
    minimum_ = minimum;
    maximum_ = maximum;
    const QSignalBlocker quiet{upDown_};
    upDown_->setRange(std::clamp(minimum, kLow, kHigh), std::clamp(maximum, kLow, kHigh));
    upDown_->setValue(value);
    static_cast<TExEdit*>(edit_)->SetText(std::to_string(value));
}

std::string TfmInputDlg::Text() const {
    if (mode_ == TInputMode::MultiLineText) return static_cast<const TExMemo*>(memo_)->Text();
    return static_cast<const TExEdit*>(edit_)->Text();
}

void TfmInputDlg::Confirm() {
    if (mode_ == TInputMode::Integer || mode_ == TInputMode::IntegerRange) {
        const std::optional<int> value = ParseInteger(Text());
        if (!value) {
            ShowErrorMsg(Format("\"%s\" не является правильным целым числом"_cp, Trim(Text())));
            edit_->setFocus();
            return;
        }
        if (mode_ == TInputMode::IntegerRange) {
            static_cast<TExEdit*>(edit_)->SetText(std::to_string(std::clamp(*value, minimum_, maximum_)));
        }
    }
    SetModalResult(TModalResult::mrOk);
}

bool ShowInputTextDlg(std::string_view caption, std::string_view prompt, std::string& text) {
    return Run(TInputMode::Text, caption, [&](TfmInputDlg& dialog) {
        dialog.Fill(caption, prompt, text);
        if (dialog.ShowModal() != TModalResult::mrOk) return false;
        text = dialog.Text();
        return true;
    });
}

bool ShowInputIntDlg(std::string_view caption, std::string_view prompt, int& value) {
    return Run(TInputMode::Integer, caption, [&](TfmInputDlg& dialog) {
        dialog.Fill(caption, prompt, std::to_string(value));
        if (dialog.ShowModal() != TModalResult::mrOk) return false;
        value = ParseInteger(dialog.Text()).value_or(value);
        return true;
    });
}

bool ShowInputIntRangeDlg(std::string_view caption, std::string_view prompt, int minimum, int maximum, int& value) {
    return Run(TInputMode::IntegerRange, caption, [&](TfmInputDlg& dialog) {
        dialog.Fill(caption, prompt, {});
        dialog.SetLimits(minimum, maximum, value);
        if (dialog.ShowModal() != TModalResult::mrOk) return false;
        value = ParseInteger(dialog.Text()).value_or(value);
        return true;
    });
}

}  // namespace velmora
