// The dialogs of the run-program and open-file actions: a command line or a file with its verb and parameters, a
// working folder and the two options. Nothing is checked; the record changes only on OK.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "desktop/common/forms/base_forms.h"
#include "desktop/common/forms/text_editors.h"
#include "desktop/mimic/actions/scheme_actions.h"

namespace velmora {

class TComponent;

// The group " Дополнительно ", OK and Cancel, and the "..." of the working folder, shared by both dialogs.
class TfmActionFileDlg : public TExtendedDlgForm {
public:
    explicit TfmActionFileDlg(QWidget* parent = nullptr);

    TExEdit& edCurrentDir() { return *edCurrentDir_; }
    QCheckBox& cbDisableOwner() { return *cbDisableOwner_; }
    QCheckBox& cbStopOnError() { return *cbStopOnError_; }
    QPushButton& btOk() { return *btOk_; }
    QPushButton& btCancel() { return *btCancel_; }
    QPushButton& btCurrentDir() { return *btCurrentDir_; }

protected:
    // The group of the dialog's own fields; the working folder row is added to it by the caller.
    void Build(QWidget* group, int folderRow);
    // The path the user chose, or nothing.
    static std::optional<std::string> ChooseFile(std::string_view filter, int filterIndex);

private:
    TExEdit* edCurrentDir_;
    QPushButton* btCurrentDir_;
    QCheckBox* cbDisableOwner_;
    QCheckBox* cbStopOnError_;
    QPushButton* btOk_;
    QPushButton* btCancel_;
};

class TfmRunProgramDlg : public TfmActionFileDlg {
public:
    explicit TfmRunProgramDlg(QWidget* parent = nullptr);

    void Load(const TRunProgramParams& params);
    void Save(TRunProgramParams& params);
    TExEdit& edCommandLine() { return *edCommandLine_; }
    QPushButton& btCommandLine() { return *btCommandLine_; }

private:
    TExEdit* edCommandLine_;
    QPushButton* btCommandLine_;
};

class TfmOpenFileDlg : public TfmActionFileDlg {
public:
    explicit TfmOpenFileDlg(QWidget* parent = nullptr);

    void Load(const TOpenFileParams& params);
    void Save(TOpenFileParams& params);
    TExEdit& edFileName() { return *edFileName_; }
    QPushButton& btFileName() { return *btFileName_; }
    TExEdit& edParams() { return *edParams_; }
    QComboBox& edOperation() { return *edOperation_; }

private:
    TExEdit* edFileName_;
    QPushButton* btFileName_;
    TExEdit* edParams_;
    QComboBox* edOperation_;
};

// A chosen program path with a blank is enclosed in double quotes.
std::string ProgramPathToCommandLine(std::string_view path);

bool EditRunProgramParams(TRunProgramParams& params, TComponent* item);
bool EditOpenFileParams(TOpenFileParams& params, TComponent* item);

}  // namespace velmora
