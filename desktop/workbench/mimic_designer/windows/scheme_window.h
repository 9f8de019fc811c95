// The scheme and template designer windows: the editor model on the screen. The design surface fills the window
// above a status bar of four panels (pointer position, modified mark, -, mode); the window answers the common
// commands, the visual tools and the main window's questions about its panels and menu, and lives in an editor tab.
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>

#include "desktop/common/commands/common_action_target.h"
#include "desktop/common/datatree/data_tree.h"
#include "desktop/designer/base/element_tools.h"
#include "desktop/workbench/iec_editor/window/target_interfaces.h"
#include "desktop/workbench/mimic_designer/model/scheme_editor_model.h"
#include "desktop/workbench/shell/editor_interfaces.h"

class QLabel;
class QMenu;

namespace velmora {

class ControlHost;

// The main window's panel kinds of a scheme window: the scheme inspector, the scheme palette and the scheme layout.
inline constexpr std::int32_t kSchemeInspectorKind = 3;
inline constexpr std::int32_t kSchemePaletteKind = 3;
inline constexpr std::int32_t kSchemeDesktopKind = 5;

class TfmCustomSchemeDesigner : public QWidget,
                                public ICommonActionTarget,
                                public IDataTreeView,
                                public IVelEditorContext,
                                public IVelEditorCloseQuery,
                                public IVelMenuProvider,
                                public IVisualToolTarget,
                                public IVelFlipTool {
public:
    TfmCustomSchemeDesigner(TSchemeEditorKind kind, QWidget* parent);
    ~TfmCustomSchemeDesigner() override;

    TSchemeEditorModel& Model() { return model_; }
    TVelDesigner& Designer() { return model_.Designer(); }
    TDesignScheme* Scheme() const { return model_.Scheme(); }
    ControlHost& Surface() { return *surface_; }
    QLabel& StatusPanel(int index) { return *panels_.at(static_cast<std::size_t>(index)); }

    // The open window of that designer; null when none has it.
    static TfmCustomSchemeDesigner* OfDesigner(const IVelDesigner* designer);

    // Shows the scheme and tells the tool windows that this designer is the active one.
    void ActivateEditor();
    void ActivateDesigner();

    // ICommonActionTarget
    bool IsActive() override;
    bool CanExecuteCommand(TCommonActionType command) override { return model_.CanExecuteCommand(command); }
    void ExecuteCommand(TCommonActionType command) override;
    bool HandlesCommand(TCommonActionType command) override { return model_.HandlesCommand(command); }

    // IDataTreeView: the scheme's item in the project tree, as the tree's commands ask for it; the counts of the
    // main window's status bar are the scheme's elements and the selected ones, none while the scheme is selected.
    TDataTreeSource* GetDataSource() override;
    TDataTreeItem* GetSelectedItem(int flags) override;
    bool SelectItem(TDataTreeItem* /*item*/) override { return false; }
    int GetItemsCount() override { return Scheme() != nullptr ? Scheme()->ComponentCount() : 0; }
    int GetSelCount() override { return Designer().IsRootSelected() ? 0 : Designer().GetSelectionCount(); }

    // IVelEditorContext
    std::int32_t GetInspectorKind() override { return Scheme() != nullptr ? kSchemeInspectorKind : 0; }
    std::int32_t GetPaletteKind() override { return Scheme() != nullptr ? kSchemePaletteKind : 0; }
    std::int32_t GetDesktopKind() override { return Scheme() != nullptr ? kSchemeDesktopKind : 0; }
    // IVelEditorCloseQuery
    bool CanClose() override { return model_.CanClose(); }
    // IVelMenuProvider
    QMenu* GetMainMenu(bool prepare) override;
    // IVisualToolTarget
    bool CanExecute(TVisualCommand command) override { return model_.CanExecuteVisualTool(static_cast<int>(command)); }
    void Execute(TVisualCommand command) override;
    bool GetSnapToGrid() override { return model_.GetSnapToGrid(); }
    bool Supports(TVisualCommand command) override { return model_.SupportsVisualTool(static_cast<int>(command)); }
    // IVelFlipTool
    bool CanFlip(TFlipType flip) override { return model_.CanFlip(flip); }
    bool CanRotate(TRotateType rotate) override { return model_.CanRotate(rotate); }
    void Flip(TFlipType flip) override { model_.Flip(flip); }
    void Rotate(TRotateType rotate) override { model_.Rotate(rotate); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowStatus();
    void ShowContextMenu(TVelComponentEditor* editor, TMenuItems& menu, const std::function<void(int)>& onVerb);

    TSchemeEditorModel model_;
    ControlHost* surface_;
    std::array<QLabel*, 4> panels_{};
    QTimer propagation_;
    bool heldByMenuBar_ = false;  // a menu bar has the keyboard, taken from this window
};

class TfmSchemeDesigner : public TfmCustomSchemeDesigner {
public:
    explicit TfmSchemeDesigner(QWidget* parent = nullptr)
        : TfmCustomSchemeDesigner{TSchemeEditorKind::Scheme, parent} {}
};

class TfmSchemeTemplateDesigner : public TfmCustomSchemeDesigner {
public:
    explicit TfmSchemeTemplateDesigner(QWidget* parent = nullptr)
        : TfmCustomSchemeDesigner{TSchemeEditorKind::Template, parent} {}
    QMenu* GetMainMenu(bool) override { return nullptr; }
};

}  // namespace velmora
