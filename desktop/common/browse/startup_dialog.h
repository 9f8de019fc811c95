// The dialog in which a user picks the project nodes that this computer starts at login, with the start delay.
#pragma once

#include <QCheckBox>
#include <QSpinBox>
#include <QTreeWidget>
#include <filesystem>
#include <functional>

#include "desktop/common/browse/browse_dialogs.h"
#include "desktop/common/dialogs/props_form.h"
#include "runtime/admin/startup/startup_ini_file.h"

namespace velmora {

class TStartupDialog : public TCustomPropsForm {
public:
    // The list in `fileName`, by default the user's project.cfg.
    explicit TStartupDialog(const std::filesystem::path& fileName = {}, QWidget* parent = nullptr);

    TStartupIniFile& List() { return list_; }
    QTreeWidget& Grid() { return *grid_; }
    QCheckBox& AutoRunBox() { return *autoRun_; }
    QSpinBox& Delay() { return *delay_; }
    // What "Добавить" asks; the node browser unless a test answers.
    std::function<bool(TChosenNode& node)> AskNode;

    void AddNode();
    void DeleteSelected();
    void DeleteAll();
    void MoveSelected(int by);
    // The OK button's work: false keeps the dialog open.
    bool Store();

private:
    void Fill(int selected);
    void UpdateActions();
    int SelectedRow() const;

    TStartupIniFile list_;
    QCheckBox* autoRun_;
    QLabel* listLabel_;
    QTreeWidget* grid_;
    QSpinBox* delay_;
    QPushButton* add_;
    QPushButton* delete_;
    std::vector<QAction*> menu_;
};

// True when the dialog ended with OK.
bool ShowStartupDialog(QWidget* parent = nullptr);

}  // namespace velmora
