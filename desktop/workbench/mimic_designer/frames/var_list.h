// The variables of the active scheme: a two-level list, the input variables under one group row and the local ones
// under another, edited in place cell by cell. It adds, deletes, copies, pastes, moves, renames and exports
// variables and binds them to points; every change goes out as a designer event (model/scheme_var_editing.h).
#pragma once

#include <QPointer>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <optional>

#include "desktop/common/commands/common_action_target.h"
#include "desktop/designer/model/notify_center.h"
#include "desktop/workbench/mimic_designer/model/scheme_var_editing.h"
#include "desktop/workbench/mimic_designer/windows/target_interfaces.h"
#include "desktop/workbench/shell/editor_interfaces.h"
#include "desktop/workbench/shell/frames/inspector_frame.h"

namespace velmora {

class TDesignScheme;

// Says "Нет активного редактора мнемосхемы" while no scheme is shown.
class TVarTree : public TEmptyTextTree {
public:
    explicit TVarTree(QWidget* parent);
    bool IsEditing() const { return state() == EditingState; }
};

enum class TVarRowKind : std::int32_t { InGroup = 1, InVar = 2, LocalGroup = 3, LocalVar = 4 };

class TfrSchemeVarList : public QWidget,
                         public ICommonActionTarget,
                         public ISchemeObjectTarget,
                         public IVelEditorContext {
public:
    explicit TfrSchemeVarList(QWidget* parent = nullptr);
    ~TfrSchemeVarList() override;

    QTreeWidget& vtVars() { return *tree_; }
    TCustomScheme* Scheme() const { return scheme_.Get(); }
    void SetScheme(TCustomScheme* scheme, IVelDesigner* designer);
    TSchemeVar* FocusedVar() const;
    // The point chooser of the "Точка" cell: the point's name, or nothing when the user cancels. The project's own
    // chooser unless a host sets another.
    std::function<std::optional<std::string>(TCustomScheme& scheme, std::int32_t pointId)> ChoosePoint;
    // The point id that a dragged object of the project tree stands for; 0 for none. The tree's point items unless a
    // host sets another.
    std::function<std::int32_t(TComponent& dragged)> PointIdOf;

    void AddVar(TVarGroup group);
    void DeleteFocused();
    void CopyFocused();
    void CutFocused();
    void PasteIntoFocusedGroup();
    void DuplicateFocused();
    void MoveFocused(bool down);
    void ExportFocused();
    void ExportTo(const std::filesystem::path& file);
    void SaveScheme();
    // Applies a cell's text as its in-place editor does; a change shows in the row and goes to the designer, whose
    // inspectors show it too.
    void ApplyCell(TSchemeVar& var, TVarColumn column, std::string_view text);

    // ICommonActionTarget
    bool IsActive() override;
    bool CanExecuteCommand(TCommonActionType command) override;
    void ExecuteCommand(TCommonActionType command) override;
    bool HandlesCommand(TCommonActionType command) override;
    // ISchemeObjectTarget
    bool CanAddObject(std::int32_t kind) override;
    bool CanMoveObject(std::int32_t kind, bool down) override;
    void AddObject(std::int32_t kind) override;
    void MoveObject(std::int32_t kind, bool down) override;
    // IVelEditorContext: the inspector of scheme variables, the scheme palette and the scheme layout.
    std::int32_t GetInspectorKind() override { return 4; }
    std::int32_t GetPaletteKind() override { return 3; }
    std::int32_t GetDesktopKind() override { return 5; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TVarCellDelegate;
    void Rebuild();
    QTreeWidgetItem* AddVarRow(QTreeWidgetItem& group, TSchemeVar& var);
    void UpdateRow(QTreeWidgetItem& row);
    void ShowGroupImage(QTreeWidgetItem& row);
    void PutFocusedOnClipboard(TSchemeVar& var);
    QTreeWidgetItem* GroupRow(TVarGroup group) const;
    QTreeWidgetItem* RowOf(const TSchemeVar* var) const;
    void Focus(QTreeWidgetItem* row);
    TVarEditContext Context() const;
    bool Editable() const;
    TVarGroup FocusedGroup() const;
    void Notify(DesignEvent code, const TDesignNotifyRec& data);
    void FocusChanged(QTreeWidgetItem* now, QTreeWidgetItem* before);

    TVarTree* tree_;
    Ref<TCustomScheme> scheme_;
    IVelDesigner* designer_ = nullptr;
    TNotifyLink link_;
    int rememberedColumn_ = -1;
    std::optional<QPoint> dragStart_;
};

}  // namespace velmora
