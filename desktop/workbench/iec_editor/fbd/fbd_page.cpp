#include "desktop/workbench/iec_editor/fbd/fbd_page.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "core/install/folders.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/editor/layout_commands.h"
#include "desktop/designer/model/undo_journal.h"
#include "desktop/designer/transfer/transfer_format.h"
#include "desktop/iec/fbd/data_elements.h"
#include "desktop/iec/fbd/fbd_painting.h"
#include "desktop/iec/fbd/line_elements.h"
#include "desktop/iec/fbd/link_pins.h"
#include "desktop/iec/fbd/palette_items.h"
#include "desktop/iec/fbd/unit_elements.h"
#include "desktop/iec/fbd/user_order.h"
#include "desktop/iec/model/editing/names.h"
#include "desktop/workbench/iec_editor/declarations/unit_list_actions.h"
#include "desktop/workbench/iec_editor/fbd/fbd_verbs.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/iec_editor/window/program_item.h"
#include "desktop/workbench/iec_editor/window/st_view/text_targets.h"
#include "platform/base/exception.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/scope_exit.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/component_text.h"
#include "platform/ui/control_host.h"
#include "platform/ui/input_events.h"

namespace velmora {
namespace {

constexpr int kScrollMargin = 200;  // pixels beyond the elements
constexpr int kWheelIncrement = 8;  // pixels a wheel line
constexpr std::string_view kLabelBase = "Label";
// The component event that an undone deletion reports, beside the designer's own codes.
constexpr int kUndoDeleteEvent = 4;

// Suspends the binding of loaded references for a scope; the outermost end binds what was read meanwhile.
class RefsUpdate {
public:
    RefsUpdate() { BeginElementRefsUpdate(); }
    RefsUpdate(const RefsUpdate&) = delete;
    RefsUpdate& operator=(const RefsUpdate&) = delete;
    ~RefsUpdate() { EndElementRefsUpdate(); }
};

std::string JoinLines(const TStringList& lines) {
    std::string text;
    for (int index = 0; index < lines.Count(); ++index) text += lines[index] + "\r\n";
    return text;
}

// The surface's own width and height follow the window that shows the diagram, not the diagram: the text keeps those
// it was stored with, so that the same diagram is the same text in a window of any size. `text` takes the root's
// "Width" and "Height" lines of `stored`; where `stored` has none (a new unit's body), an unedited diagram stays as
// stored, and an edited one is written with the window's.
std::string WithStoredSurfaceSize(std::string_view text, std::string_view stored) {
    constexpr std::string_view kFirstElement = "  object ";
    constexpr std::string_view kSizeLines[] = {"  Width = ", "  Height = "};
    const auto rootLines = [&](std::string_view whole, const auto& visit) {
        while (!whole.empty()) {
            const std::size_t end = whole.find('\n');
            const std::string_view line = whole.substr(0, end == std::string_view::npos ? whole.size() : end + 1);
            whole.remove_prefix(line.size());
            if (line.starts_with(kFirstElement)) {
                visit(line, false);
                break;
            }
            visit(line, true);
        }
        visit(whole, false);
    };
    std::string_view kept[std::size(kSizeLines)];
    rootLines(stored, [&](std::string_view line, bool root) {
        for (std::size_t i = 0; root && i < std::size(kSizeLines); ++i) {
            if (line.starts_with(kSizeLines[i])) kept[i] = line;
        }
    });
    std::string result;
    std::string asStored;  // without the lines that `stored` lacks
    result.reserve(text.size());
    asStored.reserve(text.size());
    rootLines(text, [&](std::string_view line, bool root) {
        for (std::size_t i = 0; root && i < std::size(kSizeLines); ++i) {
            if (line.starts_with(kSizeLines[i])) {
                result += kept[i].empty() ? line : kept[i];
                asStored += kept[i];
                return;
            }
        }
        result += line;
        asStored += line;
    });
    return asStored == stored ? asStored : result;
}

TProgram* ProgramOf(TCustomUnitContainer& unit) {
    if (auto* const program = dynamic_cast<TProgram*>(&unit)) return program;
    return GetOwnerProgram(unit);
}

}  // namespace

// The keys and the wheel of the surface that the page takes before the designer sees them.
class TFbdPageView::InputFilter : public QObject {
public:
    explicit InputFilter(TFbdPageView& page) : page_{page} {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        try {
            if (event->type() == QEvent::Wheel) {
                page_.WheelTurned(static_cast<QWheelEvent&>(*event));
                return true;
            }
            if (event->type() == QEvent::KeyPress) return page_.FilterKey(static_cast<QKeyEvent&>(*event));
        } catch (const EAbort&) {
            return true;
        } catch (const std::exception& error) {
            ShowUnexpectedError(error);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TFbdPageView& page_;
};

TFbdPageView::TFbdPageView(QWidget& host, TCustomUnitContainer& unit, bool readOnly, TFbdViewEvents events)
    : unit_{unit}, events_{std::move(events)}, box_{NewOwned<TDesignScrollBox>()}, readOnly_{readOnly} {
    box_->SetBounds({0, 0, 640, 480});
    {
        const RefsUpdate refs;
        diagram_ = FbdContainerFromText(JoinLines(unit.SourceText()));
        diagram_->SetVisible(false);
        if (TProgram* const program = ProgramOf(unit)) diagram_->SetProgram(program);
        if (dynamic_cast<TProgram*>(&unit) == nullptr) diagram_->SetUnit(&unit);
        diagram_->SetReadOnly(readOnly);
        diagram_->SetBreakPointImages(events_.execImages);
        UpdateElementRefs();
        UpdateDiagramDocking(*diagram_);
        diagram_->UpdateExecOrder();
        diagram_->SetParent(box_.Get());
        diagram_->SetAlign(TAlign::alNone);
        diagram_->SetDesigning(true);
        if (diagram_->DeleteShortLines()) unit_.SetChanged(true);
        diagram_->SetVisible(true);
    }
    debug_ = std::make_unique<TFbdDebugDisplay>(*diagram_);
    // The surface first: the designer takes its input once it has the surface's root.
    surface_ = new ControlHost{*box_, &host};
    surface_->setObjectName("FbdDiagram");
    surface_->setFocusPolicy(Qt::StrongFocus);
    filter_ = std::make_unique<InputFilter>(*this);
    surface_->installEventFilter(filter_.get());
    auto* const layout = new QVBoxLayout{&host};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(surface_);
    diagram_->SetEditor(this);
    // The points that declarations are bound to are the project's.
    diagram_->OnGetPointName = [this](std::int32_t pointId, std::string& name, std::int32_t& number) {
        IIecProgramItem* const item = events_.programItem ? events_.programItem() : nullptr;
        const std::optional<TPointInfo> point = item != nullptr ? item->FindPoint(pointId) : std::nullopt;
        if (!point) return false;
        name = point->name;
        number = pointId;
        return true;
    };
    // Lists and trees drag what they show through this.
    diagram_->OnDraggedObject = [](TObject& dragged) -> TObject* {
        if (auto* const source = dynamic_cast<IDataTreeDragObject*>(&dragged)) return source->DraggedObject();
        return &dragged;
    };
    designer_.SetUndoFileName(CreateTempFileName(VelGetSpecialDir(SpecialDir::Temp), "FBD").string());
    BindDesigner();
    designer_.SetRoot(diagram_.Get());
    {
        const TVelDesigner::SelectionChangeLock quiet{designer_};
        designer_.SelectComponent(diagram_.Get());
    }
    diagram_->SetModified(false);

    designer_.CurrentShiftState = [] { return velmora::CurrentShiftState(); };
    box_->OnResize = [this](TObject&) { UpdateScrollRanges(); };
    UpdateScrollRanges();
}

TFbdPageView::~TFbdPageView() {
    box_->OnResize = nullptr;
    if (surface_ != nullptr) surface_->removeEventFilter(filter_.get());
    diagram_->SetEditor(nullptr);
    designer_.SelectAll(false);
    designer_.OnComponentEvent = nullptr;
    designer_.OnSelectionChange = nullptr;
    designer_.SetRoot(nullptr);
    diagram_->SetParent(nullptr);
    debug_.reset();
    diagram_ = {};
    if (surface_ != nullptr) surface_->Surface().SetDesigner(nullptr);
    // The surface shows the scroll box, which must not outlive it.
    delete std::exchange(surface_, nullptr);
}

void TFbdPageView::Notify(UnitNotifyCode code, TObject* object, const std::any& argument) {
    NotifyUnits(events_.window, object, code, argument);
}

// The designer's questions and events.

void TFbdPageView::BindDesigner() {
    designer_.OnCanPaste = [](TVelDesigner&, bool& result) {
        result = ClipboardHasFormat(transfer_format::kFbdElement) || ClipboardHasObjects(transfer_format::kFbdElement);
    };
    designer_.OnCanUndo = [](TVelDesigner& designer, bool& result) {
        result = designer.UndoJournal() != nullptr && designer.UndoJournal()->CanUndo();
    };
    designer_.OnCopy = [this](TVelDesigner&, const TComponentSelection& list, std::string& error, bool& failed) {
        Copy(list, error, failed);
    };
    designer_.OnPaste = [](TVelDesigner&, TPastedComponents& pasted, std::string& error, bool& failed) {
        try {
            std::string text;
            std::string guid;
            if (!ReadClipboardText(text) || !IsTransferText(text, transfer_format::kFbdElement) ||
                !ReadTransferText(text, pasted.components, guid, &pasted.unresolved)) {
                error = "Неверный формат данных"_cp;
                failed = true;
            }
        } catch (const std::exception& problem) {
            error = problem.what();
            failed = true;
        }
    };
    designer_.OnActivate = [this](TVelDesigner&) { Activated(); };
    designer_.OnSelectionChange = [this](TVelDesigner&) { SelectionChanged(); };
    designer_.OnKeySelect = [this](TVelDesigner&) { SelectionChanged(); };
    designer_.OnModified = [this](TVelDesigner&) { Modification(); };
    designer_.OnComponentEvent = [this](TVelDesigner&, TComponent* subject, const TStringList*,
                                        TComponentEventCode code) { ComponentEvent(subject, code); };
    designer_.OnContextMenu = [this](TVelDesigner&, TVelComponentEditor* editor, TMenuItems& menu,
                                     const std::function<void(int)>& onVerb) { ContextMenu(editor, menu, onVerb); };
    designer_.OnBatch = [](TVelDesigner&, bool begin) {
        if (begin) {
            BeginElementRefsUpdate();
        } else {
            UpdateElementRefs();
            EndElementRefsUpdate();
        }
    };
    designer_.OnMouseMove = [this](TVelDesigner& designer, TPoint point) {
        if (designer.Root() == nullptr) {
            position_.clear();
        } else {
            const TPoint unscaled = Unscaled(point);
            position_ = Format("%d: %d", unscaled.x, unscaled.y);
        }
        if (events_.onStateChange) events_.onStateChange();
    };
    designer_.OnGetVisibleRect = [this](TVelDesigner&, TRect& rect) {
        rect = box_->ClientRect().Moved(box_->MapTo(*diagram_, {}));
    };
    designer_.OnDockClick = [this](TVelDesigner&, TPoint) {
        Notify(UnitNotifyCode::ElementInserting, nullptr, kConnectionLineElementId);
    };
    designer_.OnUndoData = [this](TVelDesigner&, TVelDesignerUndoData& data, DesignerUndoKind kind, bool stored) {
        UndoData(data, kind, stored);
    };
}

void TFbdPageView::Copy(const TComponentSelection& list, std::string& error, bool& failed) {
    try {
        IIecProgramItem* const item = events_.programItem ? events_.programItem() : nullptr;
        const std::string header = MakeTransferHeader(item != nullptr ? item->GetProjectGUID() : std::string{},
                                                      item != nullptr ? item->GetServerName() : std::string{},
                                                      transfer_format::kFbdElement, static_cast<int>(list.size()));
        failed = !CopyObjectsToClipboard(header, transfer_format::kFbdElement, list);
    } catch (const std::exception& problem) {
        error = problem.what();
        failed = true;
    }
}

void TFbdPageView::Activated() {
    Notify(UnitNotifyCode::SelectionChanged);
    if (surface_ != nullptr && surface_->isVisible() && !surface_->hasFocus()) surface_->setFocus();
}

void TFbdPageView::SelectionChanged() {
    Activated();
    if (designer_.GetSelectionCount() == 1 && !designer_.IsRootSelected()) {
        ScrollIntoView({designer_.GetSelection()->front()});
    }
}

bool TFbdPageView::UserOrder() const {
    return diagram_->ExecIndexes().ExecKind() == TFbdExecKind::feUser;
}

// A modification: the unit is changed (a read-only page only repaints), the ranges follow and an automatic order
// is taken again.
void TFbdPageView::Modification() {
    if (!readOnly_ && !diagram_->ReadOnly()) unit_.SetChanged(true);
    UpdateScrollRanges();
    if (!UserOrder()) diagram_->UpdateExecOrder();
    Notify(UnitNotifyCode::DiagramChanged);
    if (events_.onStateChange) events_.onStateChange();
}

void TFbdPageView::RenumberUserOrder(const std::vector<TComponent*>& added) {
    if (!UserOrder()) return;
    std::vector<TIecExecElement*> elements;
    for (TComponent* const component : added) {
        if (auto* const element = dynamic_cast<TIecExecElement*>(component)) elements.push_back(element);
    }
    diagram_->UpdateExecOrder(elements.empty() ? nullptr : &elements);
}

void TFbdPageView::NameNewLabel(TComponent& component) {
    auto* const label = dynamic_cast<TIecLabelElement*>(&component);
    if (label == nullptr) return;
    label->SetLabelName(MakeUniqueLabelName(kLabelBase, *diagram_));
}

void TFbdPageView::ComponentEvent(TComponent* subject, TComponentEventCode code) {
    const auto selection = [this] {
        const TComponentSelection& list = *designer_.GetSelection();
        return std::vector<TComponent*>(list.begin(), list.end());
    };
    switch (code) {
        case TComponentEventCode::Pasted:
        case TComponentEventCode::Duplicated:
            Activated();
            RenumberUserOrder(selection());
            break;
        case TComponentEventCode::Created: {
            TElementItem* const item = designer_.CreationItem();
            if (subject != nullptr && item != nullptr && item->elementType == static_cast<int>(FbdItemId::Label)) {
                NameNewLabel(*subject);
            }
            Modification();
            RenumberUserOrder(subject != nullptr ? std::vector<TComponent*>{subject} : selection());
            break;
        }
        default:
            Modification();
            // Deletions, and the undoing of insertions and deletions, close the gaps of a user order.
            if ((code == TComponentEventCode::Deleted || static_cast<int>(code) == kUndoDeleteEvent) && UserOrder()) {
                diagram_->UpdateExecOrder();
            }
            break;
    }
}

// Under a user order every step that deletes or changes elements carries the order, and undoing an insertion or a
// change (which the designer reports as a deletion's and a change's inverse) brings it back.
void TFbdPageView::UndoData(TVelDesignerUndoData& data, DesignerUndoKind kind, bool stored) {
    if (!UserOrder()) return;
    const WaitCursor busy;
    if (stored && (kind == DesignerUndoKind::Deleted || kind == DesignerUndoKind::Changed)) {
        SaveUserOrder(*diagram_, data);
    } else if (!stored && (kind == DesignerUndoKind::Inserted || kind == DesignerUndoKind::Changed)) {
        RestoreUserOrder(*diagram_, data);
    }
}

// The editor's shared designer menu, with the selection's verbs first.
void TFbdPageView::ContextMenu(TVelComponentEditor* editor, TMenuItems& menu, const std::function<void(int)>& onVerb) {
    if (TdmUnitListActions* const actions = UnitListActions()) menu = actions->DesignerPopup(editor, onVerb);
}

// Geometry.

TPoint TFbdPageView::Unscaled(TPoint point) const {
    const double scale = diagram_->GetScale();
    return {RoundOutward(point.x / scale), RoundOutward(point.y / scale)};
}

void TFbdPageView::UpdateScrollRanges() {
    if (designer_.Root() == nullptr) return;
    const int margin = RoundOutward(kScrollMargin * diagram_->GetScale());
    TSize range = designer_.GetScrollRanges();
    range = {std::max(range.width, margin), std::max(range.height, margin)};
    const TPoint scrolled = box_->ScrollPosition();
    FitSurfaceToRange(*box_, *diagram_, range);
    box_->SetScrollPosition(scrolled);
}

void TFbdPageView::ScrollIntoView(const std::vector<TComponent*>& list) {
    velmora::ScrollIntoView(designer_, *box_, list);
}

void TFbdPageView::SetScale(double scale) {
    if (scale == diagram_->GetScale()) return;
    diagram_->SetScale(scale);
    debug_->Rescale();
    designer_.Modified();
    designer_.UpdateDots();
    Notify(UnitNotifyCode::DiagramChanged);
}

void TFbdPageView::Zoom(int step) {
    const double current = diagram_->GetScale();
    double next = 1.0;
    if (step > 0 && !GetNextScaleStep(next, current)) return;
    if (step < 0 && !GetPrevScaleStep(next, current)) return;
    SetScale(next);
}

// IIecPageView

QWidget& TFbdPageView::Widget() {
    return *surface_;
}

// So a flush before a compile or a debug run leaves an unchanged diagram unchanged, whatever the window's size.
void TFbdPageView::Store(TCustomUnitContainer& unit) {
    unit.SetFbdSourceText(WithStoredSurfaceSize(FbdContainerToText(*diagram_), unit.SourceText().Text()));
}

void TFbdPageView::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (diagram_->ReadOnly() == readOnly) return;
    diagram_->SetReadOnly(readOnly);
    if (readOnly) designer_.SelectComponent(diagram_.Get());
}

bool TFbdPageView::HasFocus() {
    return surface_->hasFocus();
}

void TFbdPageView::Focus() {
    surface_->show();
    surface_->setFocus();
}

bool TFbdPageView::CanUndo() {
    return designer_.CanUndo();
}

bool TFbdPageView::CanExecuteCommand(TCommonActionType command) {
    switch (command) {
        case TCommonActionType::Undo: return designer_.CanUndo();
        case TCommonActionType::Cut:
        case TCommonActionType::Delete: return designer_.CanCut();
        case TCommonActionType::Copy: return designer_.CanCopy();
        case TCommonActionType::Paste: return !diagram_->ReadOnly() && designer_.CanPaste();
        case TCommonActionType::SelectAll:
        case TCommonActionType::Print: return true;
        case TCommonActionType::Duplicate: return designer_.CanCut();
        case TCommonActionType::PropsDlg:
            return !diagram_->ReadOnly() && designer_.GetSelectionCount() == 1 && !designer_.IsRootSelected();
        default: return false;
    }
}

void TFbdPageView::ExecuteCommand(TCommonActionType command) {
    if (!CanExecuteCommand(command)) return;
    try {
        switch (command) {
            case TCommonActionType::Undo: Undo(); break;
            case TCommonActionType::Cut: designer_.CutSelection(); break;
            case TCommonActionType::Copy: designer_.CopySelection(); break;
            case TCommonActionType::Paste: Paste(); break;
            case TCommonActionType::Delete: designer_.DeleteSelection(); break;
            case TCommonActionType::SelectAll: designer_.SelectAll(true); break;
            case TCommonActionType::Duplicate: Duplicate(); break;
            case TCommonActionType::PropsDlg:
                // A call's properties are those of the unit it calls.
                FbdElementHasProperties(designer_) ? ShowFbdElementProperties(designer_) : designer_.EditSelected();
                break;
            default: break;
        }
    } catch (const EAbort&) {
    }
    if (events_.onStateChange) events_.onStateChange();
}

// The undone kind comes back as the component event of its replay: 3 to 6 for the kinds 1 to 4.
void TFbdPageView::Undo() {
    const RefsUpdate refs;
    const DesignerUndoKind kind = designer_.Undo();
    UpdateElementRefs();
    // What came back is selected; its lines dock again to what they were docked to.
    if (kind == DesignerUndoKind::Deleted || kind == DesignerUndoKind::Changed) {
        designer_.RestoreDocks(static_cast<int>(kind == DesignerUndoKind::Deleted ? TRestoreDocksMode::UndoDelete
                                                                                  : TRestoreDocksMode::UndoChange));
    }
    if (kind != DesignerUndoKind::None) {
        ComponentEvent(nullptr, static_cast<TComponentEventCode>(static_cast<int>(kind) + 2));
    }
    designer_.UpdateDots();
}

void TFbdPageView::Paste() {
    const RefsUpdate refs;
    TPastedComponents pasted;
    std::string error;
    bool failed = false;
    designer_.OnPaste(designer_, pasted, error, failed);
    if (failed) {
        ShowErrorFmt("Не удается вставить из буфера обмена из-за следующей ошибки:\r\n%s"_cp, error);
        return;
    }
    InsertCopies(pasted);
}

// Copies of the selection go in as a paste does, beside their originals.
void TFbdPageView::Duplicate() {
    const RefsUpdate refs;
    TComponentSelection sources;
    for (TComponent* const component : *designer_.GetSelection()) {
        if (component != diagram_.Get()) sources.push_back(component);
    }
    if (sources.empty()) return;
    TPastedComponents copies;
    TextToComponents(ComponentsToText(sources), 0, static_cast<int>(sources.size()), copies.components,
                     &copies.unresolved);
    InsertCopies(copies);
}

// The copies take new names; the lines among them are docked again by the names that they were copied with.
void TFbdPageView::InsertCopies(TPastedComponents& copies) {
    if (copies.components.empty()) return;
    TComponentNameMap names;
    designer_.PasteComponents(copies, &names);
    UpdateElementRefs();
    TDockNameList docking;
    for (const auto& [copiedName, component] : names) {
        if (auto* const control = dynamic_cast<TControl*>(component)) docking.Add(copiedName, *control);
    }
    RelinkDocksByName(docking, docking);
    designer_.UpdateDots();
}

void TFbdPageView::ShowMessagePlace(int /*line*/, int /*column*/, std::string_view elementPath) {
    TComponent* const element = diagram_->FindComponent(elementPath);
    if (element == nullptr) return;
    ScrollIntoView({element});
    designer_.SelectComponent(element);
}

// A palette item that the palette asks to insert lands at the top left of what is shown.
void TFbdPageView::InsertPaletteItem(const TElementItem& item) {
    if (diagram_->ReadOnly()) return;
    designer_.SetCreationItem(const_cast<TElementItem*>(&item));
    const ScopeExit done{[this] { designer_.SetCreationItem(nullptr); }};
    designer_.InsertComponentAt(Unscaled(box_->ScrollPosition()), false);
    SelectionChanged();
}

void TFbdPageView::DeclarationsChanged(const TUnitChangeRecord& record) {
    auto* const variable = dynamic_cast<TCustomVar*>(record.object);
    auto* const constant = dynamic_cast<TCustomConst*>(record.object);
    switch (record.kind) {
        case TUnitChangeKind::VarRenamed:
            if (variable != nullptr) diagram_->VarRenamed(*variable, record.oldName);
            break;
        case TUnitChangeKind::VarTypeChanged:
            if (variable != nullptr) diagram_->VarKindChanged(*variable, record.oldTypeClass, record.oldTypeNo);
            break;
        case TUnitChangeKind::VarDeleted:
            if (variable != nullptr) diagram_->VarDeleted(*variable);
            break;
        case TUnitChangeKind::ConstRenamed:
            if (constant != nullptr) diagram_->ConstRenamed(*constant, record.oldName);
            break;
        case TUnitChangeKind::ConstTypeChanged:
        case TUnitChangeKind::ConstValueChanged:
            if (constant != nullptr) diagram_->ConstChanged(*constant);
            break;
        case TUnitChangeKind::ConstDeleted:
            if (constant != nullptr) diagram_->ConstDeleted(*constant);
            break;
        case TUnitChangeKind::InterfaceChanged:
            if (TProgram* const program = diagram_->Program()) {
                for (TCustomUnitContainer* const unit : program->Units()) {
                    if (unit->Template() != nullptr) diagram_->UnitDeclarationChanged(*unit->Template());
                }
            }
            break;
        default: break;
    }
}

void TFbdPageView::UnitRemoved(TCustomUnitContainer& unit) {
    if (unit.Template() != nullptr) diagram_->UnitDeleted(*unit.Template());
}

void TFbdPageView::TypeChanged(const TypeChangeNotice& notice) {
    diagram_->TypeChanged(notice);
}

void TFbdPageView::UnitNotification(TObject* sender, TObject* object, UnitNotifyCode code, const std::any& argument) {
    switch (code) {
        case UnitNotifyCode::SelectDiagramElement:
            if (sender == diagram_.Get()) {
                auto* const element = dynamic_cast<TComponent*>(NotifyArgument<TObject*>(argument));
                if (element != nullptr) {
                    designer_.SelectComponent(element);
                    ScrollIntoView({element});
                }
            }
            break;
        case UnitNotifyCode::InspectorSelection:
            if (NotifyArgument<TObject*>(argument) == Designer() && designer_.GetSelectionCount() == 1 &&
                !designer_.IsRootSelected()) {
                ScrollIntoView({designer_.GetSelection()->front()});
            }
            break;
        case UnitNotifyCode::PaletteInsertState: {
            const int state = NotifyArgument<int>(argument);
            if (state == kPaletteInsertPending) diagram_->SetCursor(TCursor::crCross);
            if (state == kPaletteInsertNone) diagram_->SetCursor(TCursor::crDefault);
            break;
        }
        case UnitNotifyCode::CreateVarElements:
        case UnitNotifyCode::CreateConstElements:
            if (object == &unit_) {
                if (const auto* const request = NotifyArgument<const TFreePinRequest*>(argument)) {
                    LinkFreePins(*request, code == UnitNotifyCode::CreateConstElements);
                }
            }
            break;
        default: break;
    }
}

// Keys and wheel.

bool TFbdPageView::FilterKey(QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const int key = event.key();
    if (control && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
        if (events_.onSwitchView) events_.onSwitchView(key == Qt::Key_Tab && !modifiers.testFlag(Qt::ShiftModifier));
        return true;
    }
    if (control && (key == Qt::Key_Equal || key == Qt::Key_Plus)) {
        Zoom(1);
        return true;
    }
    if (control && key == Qt::Key_Minus) {
        Zoom(-1);
        return true;
    }
    if (control && key == Qt::Key_0) {
        SetScale(1.0);
        return true;
    }
    if (key == Qt::Key_F8 && control) {
        ToggleBreakPoints();
        return true;
    }
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        ShowMenuAtCentre();
        return true;
    }
    // The same keys with other modifiers do nothing.
    return key == Qt::Key_0 || key == Qt::Key_Equal || key == Qt::Key_Minus || key == Qt::Key_F8 || key == Qt::Key_F10;
}

void TFbdPageView::KeyPressed(QKeyEvent& event) {
    if (FilterKey(event)) return;
    const TKeyEvent key = FromQt(event);
    designer_.KeyDown(key.key, static_cast<int>(ShiftStateToMoveMode(key.shift)));
}

void TFbdPageView::WheelTurned(QWheelEvent& event) {
    event.accept();
    const int delta = event.angleDelta().y() != 0 ? event.angleDelta().y() : event.angleDelta().x();
    if (delta == 0) return;
    const bool down = delta < 0;
    if (event.modifiers().testFlag(Qt::ControlModifier)) {
        Zoom(down ? -1 : 1);
        return;
    }
    const int distance = (down ? 1 : -1) * QApplication::wheelScrollLines() * kWheelIncrement;
    TPoint position = box_->ScrollPosition();
    (event.modifiers().testFlag(Qt::ShiftModifier) ? position.x : position.y) += distance;
    box_->SetScrollPosition(position);
}

void TFbdPageView::ToggleBreakPoints() {
    for (TComponent* const component : *designer_.GetSelection()) {
        if (auto* const element = dynamic_cast<TIecExecElement*>(component)) element->ToggleBreakPoint();
    }
}

// At the centre of the window's back panel, which holds the tabs, the pages and the status bar.
void TFbdPageView::ShowMenuAtCentre() {
    QWidget* centreOf = surface_;
    for (QWidget* parent = surface_; parent != nullptr; parent = parent->parentWidget()) {
        if (parent->objectName() == "pBack") centreOf = parent;
    }
    const QPoint centre = centreOf->mapToGlobal(centreOf->rect().center());
    designer_.ShowContextMenu({centre.x(), centre.y()}, 0);
}

// Layout commands.

bool TFbdPageView::Arrangeable() {
    return !designer_.IsSourceReadOnly() && designer_.CanModifySelection() && designer_.GetSelectionCount() > 1;
}

bool TFbdPageView::Supports(TVisualCommand command) {
    const int number = static_cast<int>(command);
    return number >= static_cast<int>(TVisualCommand::AlignLeft) &&
           number <= static_cast<int>(TVisualCommand::SpacingVert);
}

bool TFbdPageView::CanExecute(TVisualCommand command) {
    using enum TVisualCommand;
    switch (command) {
        case SizeToGrid:
        case AlignToGrid: return designer_.CanAlignToGrid();
        case SnapToGrid: return true;
        case BringToFront: return designer_.CanBringToFront();
        case SendToBack: return designer_.CanSendToBack();
        default: return Arrangeable();
    }
}

void TFbdPageView::Execute(TVisualCommand command) {
    if (CanExecute(command)) ExecuteLayoutCommand(designer_, static_cast<int>(command));
}

// A flip or a turn is one change step of the selection.
void TFbdPageView::Flip(TFlipType flip) {
    if (!designer_.CanFlip(flip)) return;
    designer_.FlipSelection(flip);
}

void TFbdPageView::Rotate(TRotateType rotate) {
    if (!designer_.CanRotate(rotate)) return;
    designer_.RotateSelection(rotate);
}

// What the diagram and its elements ask.

void TFbdPageView::InsertDroppedElement(TFbdContainer& diagram, TPoint point, TElementItem& item) {
    if (&diagram != diagram_.Get() || diagram_->ReadOnly()) return;
    designer_.SnapScreenPoint(point);
    designer_.SetCreationItem(&item);
    const ScopeExit done{[this] { designer_.SetCreationItem(nullptr); }};
    designer_.InsertComponentAt(Unscaled(point), false);
    SelectionChanged();
}

std::unique_ptr<TVelDesignerUndoData> TFbdPageView::ElementChanging(TFbdContainer& diagram, TControl& element) {
    if (&diagram != diagram_.Get()) return nullptr;
    return designer_.MakeChangeUndoData({&element});
}

void TFbdPageView::ShowElement(TFbdContainer& diagram, TComponent& element) {
    if (&diagram == diagram_.Get()) ScrollIntoView({&element});
}

void TFbdPageView::ElementChanged(TFbdContainer& diagram, const TVelDesignerUndoData& snapshot) {
    if (&diagram == diagram_.Get()) {
        designer_.StoreUndoData(snapshot);
        designer_.Modified();
    }
    Notify(UnitNotifyCode::ElementChanged);
    Notify(UnitNotifyCode::SelectionChanged);
}

void TFbdPageView::LinkFreePins(const TFreePinRequest& request, bool constants) {
    auto* const element = dynamic_cast<TIecExecElement*>(request.element);
    if (element == nullptr || FindFbdContainer(element) != diagram_.Get() || diagram_->ReadOnly()) return;
    const QPoint local = surface_->mapFromGlobal(QPoint{request.screenPoint.x, request.screenPoint.y});
    const TPoint onDiagram = box_->MapTo(*diagram_, {local.x(), local.y()});
    const TLinkPinsRequest link{.element = element,
                                .mode = request.pinMode == 0 ? TLinkPinsMode::PinAtPoint : TLinkPinsMode::FreePins,
                                .point = onDiagram - element->BoundsRect().TopLeft(),
                                .named = request.named};
    std::vector<TControl*> made;
    const bool linked =
        constants ? LinkPinsToConstants(*diagram_, link, made) : LinkPinsToVariables(*diagram_, link, made);
    if (!linked || made.empty()) return;
    TComponentSelection list;
    for (TControl* const control : made) {
        control->SetName(designer_.UniqueName(GetClassNamePrefix(control->Class())));
        list.push_back(control);
    }
    designer_.SetSelection(list);
    UpdateScrollRanges();
    designer_.RestoreDocks(static_cast<int>(TRestoreDocksMode::Moved));
    designer_.SaveUndo(DesignerUndoKind::Inserted, list);
    // The first line goes out of the selection, so that the inspector shows the new element.
    const auto firstLine = std::ranges::find_if(
        list, [](TComponent* component) { return dynamic_cast<TIecLineElement*>(component) != nullptr; });
    if (firstLine != list.end()) list.erase(firstLine);
    designer_.SetSelection(list);
    designer_.UpdateDots();
    designer_.Modified();
    Notify(UnitNotifyCode::RepaintDeclarations, &unit_);
}

// Debugging

void TFbdPageView::SetExecInfo(TExecInfo* info) {
    const auto* const window = dynamic_cast<TfmCustomIecEditor*>(events_.window);
    debug_->SetDebugger(info != nullptr && window != nullptr ? window->Debugger() : nullptr);
    debug_->OnBreakPointChanged = events_.onBreakpointChange;
    debug_->SetExecInfo(info);
}

void TFbdPageView::SetExecPoints(int current, int /*viewed*/) {
    const TExecInfo* const info = debug_->ExecInfo();
    if (info == nullptr) return;
    const bool known = current >= 0 && current < static_cast<int>(info->entries.size());
    // Number 0 belongs to no element: nobody is current, and the no-code marks stay.
    const TIecExecElement* const shown =
        debug_->MarkCurrentByIndex(known ? info->entries[static_cast<std::size_t>(current)].sourcePos : 0);
    debug_->ShowStop();
    if (shown != nullptr) ScrollIntoView({const_cast<TIecExecElement*>(shown)});
}

void TFbdPageView::ClearExecPosition() {
    if (debug_->ExecInfo() != nullptr) debug_->MarkCurrentByIndex(-1);
    debug_->ShowGlobalOnly();
}

void TFbdPageView::RefreshExecValues() {
    debug_->Refresh();
}

void TFbdPageView::SetBreakpointMark(int key, bool on) {
    // The debugger set it already: the element only follows.
    const auto changed = std::exchange(debug_->OnBreakPointChanged, nullptr);
    debug_->SetBreakPointAt(key, on);
    debug_->OnBreakPointChanged = changed;
}

void InstallFbdPageView() {
    InstallFbdPainting();
    SetFbdViewFactory([](QWidget& host, TCustomUnitContainer& unit, bool readOnly, TFbdViewEvents events) {
        return std::make_unique<TFbdPageView>(host, unit, readOnly, std::move(events));
    });
}

}  // namespace velmora
