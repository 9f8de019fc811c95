// Modal find and replace dialogs; the find dialog doubles as the find-by-number dialog. The dialog stays open while
// the user searches: each "find next" or "replace" goes to the handler, and Execute returns when it is closed.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <string>

#include "desktop/common/commands/find_options.h"
#include "desktop/common/forms/base_forms.h"

namespace velmora {

class TFindForm;

class TModalFindDialog {
public:
    std::string FindText;
    TFindOptions Options{TFindOption::frDown};
    std::function<void(TModalFindDialog& dialog)> OnFind;

    // With FindByNumber the title is "Найти по номеру" and the case and whole-word choices are hidden.
    void Execute(bool findByNumber = false);
    bool Shown() const { return shown_; }
    bool FindByNumber() const { return findByNumber_; }
    // The open form, for tests and for the handler.
    TFindForm* Form() const { return form_; }

private:
    bool shown_ = false;
    bool findByNumber_ = false;
    TFindForm* form_ = nullptr;
};

class TModalReplaceDialog {
public:
    std::string FindText;
    std::string ReplaceText;
    TFindOptions Options{TFindOption::frDown};
    std::function<void(TModalReplaceDialog& dialog)> OnFind;
    // With frReplace or frReplaceAll in the options.
    std::function<void(TModalReplaceDialog& dialog)> OnReplace;

    void Execute();
    bool Shown() const { return shown_; }
    TFindForm* Form() const { return form_; }

private:
    bool shown_ = false;
    TFindForm* form_ = nullptr;
};

// The form of both dialogs.
class TFindForm : public TExtendedDlgForm {
public:
    TFindForm(bool replacing, bool byNumber);

    QLineEdit& FindEdit() { return *find_; }
    QLineEdit& ReplaceEdit() { return *replace_; }
    QCheckBox& MatchCase() { return *matchCase_; }
    QCheckBox& WholeWord() { return *wholeWord_; }
    QRadioButton& Down() { return *down_; }
    QPushButton& FindNextButton() { return *findNext_; }
    QPushButton& ReplaceButton() { return *replaceOne_; }
    QPushButton& ReplaceAllButton() { return *replaceAll_; }

    void SetOptions(const TFindOptions& options);
    TFindOptions Options() const;

private:
    static constexpr TFindOptions kOfferOptions{TFindOption::frHideMatchCase, TFindOption::frHideWholeWord,
                                                TFindOption::frDisableMatchCase, TFindOption::frDisableWholeWord};

    bool byNumber_;
    TFindOptions offered_;
    QLineEdit* find_;
    QLineEdit* replace_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QRadioButton* up_;
    QRadioButton* down_;
    QPushButton* findNext_;
    QPushButton* replaceOne_;
    QPushButton* replaceAll_;
    QPushButton* cancel_;
};

}  // namespace velmora
