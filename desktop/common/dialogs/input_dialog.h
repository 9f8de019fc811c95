// A small dialog that asks for a text or a whole number. Each function is true when the user confirmed with OK, and
// the value then holds what was entered.
#pragma once

#include <string>
#include <string_view>

#include "desktop/common/forms/base_forms.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace velmora {

enum class TInputMode { Integer = 0, Text = 1, MultiLineText = 2, IntegerRange = 3 };

class TfmInputDlg : public TExtendedDlgForm {
public:
    explicit TfmInputDlg(TInputMode mode, QWidget* parent = nullptr);

    void Fill(std::string_view caption, std::string_view prompt, std::string_view text);
    // The up-down control takes 16-bit limits.
    void SetLimits(int minimum, int maximum, int value);
    std::string Text() const;  // the edit's text, or the memo's with CR LF line ends
    QLineEdit& Edit() { return *edit_; }

private:
    void Confirm();

    TInputMode mode_;
    QLabel* prompt_;
    QLineEdit* edit_;
    QPlainTextEdit* memo_;
    QSpinBox* upDown_;
    int minimum_ = 0;
    int maximum_ = 0;
};

bool ShowInputTextDlg(std::string_view caption, std::string_view prompt, std::string& text);
bool ShowInputIntDlg(std::string_view caption, std::string_view prompt, int& value);
bool ShowInputIntRangeDlg(std::string_view caption, std::string_view prompt, int minimum, int maximum, int& value);

}  // namespace velmora
