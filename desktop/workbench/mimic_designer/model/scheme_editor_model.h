// A scheme or template editor without its widgets: the scheme attached to a design scroll box and a designer, the
// designer's questions and events answered, the common commands and visual tools, zoom, the status texts, names kept
// unique across a template and its dependents, and the template's changes passed to its open dependents through the
// registry of open schemes. The window (scheme_window.h) shows it; tests and benchmarks drive it without a display.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "desktop/common/commands/common_action_target.h"
#include "desktop/designer/editor/designer.h"
#include "desktop/designer/elements/element_roots.h"
#include "desktop/designer/model/notify_center.h"
#include "desktop/workbench/iec_editor/window/target_interfaces.h"
#include "desktop/workbench/mimic_designer/model/scheme_editors.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"

namespace velmora {

// Rows of the status-bit table that a scheme asks for at design time.
inline constexpr std::size_t kSchemeStatusBits = 34;

struct TSchemeEditorStatus {
    std::string caption;   // of the editor tab: the unit name, "*" when modified
    std::string modified;  // panel 1
    std::string mode;      // panel 3
};

class TSchemeEditorModel : public ISchemeEditorWindow {
public:
    explicit TSchemeEditorModel(TSchemeEditorKind kind);
    ~TSchemeEditorModel() override;
    TSchemeEditorModel(const TSchemeEditorModel&) = delete;
    TSchemeEditorModel& operator=(const TSchemeEditorModel&) = delete;

    // What the window does for the model.
    std::function<void()> OnStatus;
    std::function<void(const std::string& text)> OnPointerText;
    std::function<void()> OnFocus;
    // The main window refreshes its panels; the window queues it.
    std::function<void()> OnPanelsChanged;
    // Asks for FlushTemplateChanges soon, once the editing pauses; without it the changes go out at once.
    std::function<void()> OnDeferPropagation;
    std::function<void(TVelComponentEditor* editor, TMenuItems& menu, const std::function<void(int)>& onVerb)>
        OnContextMenu;

    TDesignScrollBox& ScrollBox() { return *box_; }
    TVelDesigner& Designer() { return designer_; }
    TDesignScheme* Scheme() const { return scheme_.Get(); }
    TSchemeEditorKind Kind() const { return kind_; }
    TSchemeEditors* Registry() const { return registry_; }

    // A scheme window keeps its scheme; a template window edits the registry's template and leaves it there.
    void SetScheme(Owned<TDesignScheme> scheme);
    void SetTemplate(TDesignScheme* templateScheme);
    void DetachScheme();
    // Takes the scheme off the surface and stops listening; the window calls it before its widgets go.
    void Close();
    // After the window was shown: reports a modification again when the scheme is modified.
    void ActivateEditor();
    // Tells the palette, inspectors and variable list that this designer is now the active one.
    void ActivateDesigner();

    ISchemeTreeItem* TreeItem() const;
    std::int32_t SchemeId() const;
    std::int32_t TemplateId() const;
    std::string ProjectGuid() const;
    std::string ServerName() const;

    // The common commands.
    bool HandlesCommand(TCommonActionType command) const;
    bool CanExecuteCommand(TCommonActionType command);
    void ExecuteCommand(TCommonActionType command);
    // The scheme as one component resource entry around its text.
    void ExportTo(const std::filesystem::path& file);

    bool SupportsVisualTool(int tool) const { return tool >= 1 && tool <= 16; }
    bool CanExecuteVisualTool(int tool);
    void ExecuteVisualTool(int tool);
    bool GetSnapToGrid() const;
    bool CanFlip(TFlipType kind);
    bool CanRotate(TRotateType kind);
    void Flip(TFlipType kind);
    void Rotate(TRotateType kind);

    // +1 the next step in, -1 the next out, 0 back to 100%.
    void Zoom(int step);
    // Marks the wheel handled: Ctrl zooms, Shift scrolls sideways, else down and up by `lines` increments.
    void MouseWheel(bool down, TShiftState shift, int lines);
    // Ctrl with +, - or 0 zooms; every key then goes to the designer.
    void KeyDown(TKey key, int keyCode, TShiftState shift);

    void Save();
    void ClearModified();
    // False keeps the window: Cancel, or a save that failed.
    bool CanClose();
    TSchemeEditorStatus Status() const;
    void UpdateStatus();

    void UpdateScrollRanges();
    void WidenScrollRanges();
    void ScrollIntoView(TComponent& component) { ScrollIntoViewList({&component}); }
    void ScrollIntoViewList(const std::vector<TComponent*>& list);

    // The differences from the template as they are now; written when out of date.
    const std::string& Snapshot();
    bool SnapshotCurrent() const { return snapshotCurrent_; }

    bool RuntimeRequest(TCustomScheme& sender, TRuntimeRequest& request);
    // The names that the scheme's elements must not take.
    void CollectNames(TStringList& list);
    std::string MakeUniqueName(std::string_view base);

    // ISchemeEditorWindow
    TDesignScheme* GetScheme() override { return scheme_.Get(); }
    TSchemeEditorKind GetEditorKind() override { return kind_; }
    void TemplateUpdated(std::int32_t templateId, const TTemplateChange& change) override;
    void SettleSnapshot() override;
    void FlushTemplateChanges() override;
    void SetRegistry(TSchemeEditors* registry) override { registry_ = registry; }
    void ReleaseScheme() override { DetachScheme(); }

private:
    void Attach(TDesignScheme* scheme);
    void BindDesigner();
    void Notify(DesignEvent code, const TDesignNotifyRec& data);
    void SchemeNotify(DesignEvent code, const TDesignNotifyRec& data);
    void TemplateNotify(DesignEvent code, const TDesignNotifyRec& data);
    void DesignerModified();
    void ComponentEvent(const TStringList* names, TComponentEventCode code);
    void SelectionChanged();
    void AfterSelectionChanged();
    void AfterModified();
    void InsertPaletteElement();
    void InvalidateSnapshot();
    void InvalidateNames();
    // Template windows: the three kinds of change passed to the dependents.
    void TemplateChanged();
    void TemplateElementsDeleted(const TStringList& names);
    void TemplatePropertiesChanged();
    bool HasDependents() const;
    void DiscardTemplateEdits();
    bool CanDeleteElement(TComponent& component, std::string& message);
    void CopyToClipboard();
    void PasteFromClipboard();
    void ChooseAndExport();
    bool ModifiableSelection();
    TDesignScheme* LoadedTemplate() const;
    std::int32_t TemplateUnitId() const;
    double Scale() const;

    TSchemeEditorKind kind_;
    bool loading_ = false;
    bool closed_ = false;
    Owned<TDesignScrollBox> box_;
    TVelDesigner designer_;
    Owned<TDesignScheme> ownScheme_;
    Ref<TDesignScheme> scheme_;
    TSchemeEditors* registry_ = nullptr;
    TNotifyLink link_;
    std::string snapshot_;
    bool snapshotCurrent_ = false;
    bool propertiesPending_ = false;
    bool templateWasModified_ = false;
    std::array<StatusBitRecord, kSchemeStatusBits> statusBits_{};
};

}  // namespace velmora
