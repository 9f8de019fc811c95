// The dialog that edits an event filter: node and point words, key words of the message and the admitted severity
// levels, with a check box per built-in severity range; filters can be saved to and loaded from settings files.
// The edited filter changes only on OK.
#pragma once

#include <array>

#include "desktop/common/forms/base_forms.h"
#include "desktop/events/list/event_filter.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

class TEventFilterDialog : public TExtendedForm {
public:
    explicit TEventFilterDialog(TEventFilter& filter, QWidget* parent = nullptr);
    ~TEventFilterDialog() override;

    void FillControls(const TEventFilter& filter);
    void ReadControls(TEventFilter& filter) const;
    void ClearFilter();
    // Through the settings file, section [Filter].
    void SaveFilter(const std::filesystem::path& file) const;
    void LoadFilter(const std::filesystem::path& file);

    QLineEdit& NodesEdit() { return *nodes_; }
    QLineEdit& PointsEdit() { return *points_; }
    QPlainTextEdit& KeyWordsMemo() { return *keyWords_; }
    QLineEdit& SeveritiesEdit() { return *severities_; }
    QCheckBox& SeverityCheckBox(int index) { return *checks_[static_cast<std::size_t>(index)]; }
    void Confirm();

private:
    void UpdateCheckBoxes();
    void SeverityClicked(int index);
    void ShowActions();

    TEventFilter& filter_;
    QLineEdit* nodes_;
    QLineEdit* points_;
    QPlainTextEdit* keyWords_;
    QLineEdit* severities_;
    std::array<QCheckBox*, 6> checks_{};
    QPushButton* actions_;
    bool settingChecks_ = false;
};

// True when closed with OK.
bool EditEventFilter(TEventFilter& filter);

// Lets event grids open this dialog; a program that shows them calls it once.
void InstallEventFilterDialog();

}  // namespace velmora
