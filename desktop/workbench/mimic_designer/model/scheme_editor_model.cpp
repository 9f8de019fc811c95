#include "desktop/workbench/mimic_designer/model/scheme_editor_model.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/install/folders.h"
#include "core/points/point_fields.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/editor/component_container.h"
#include "desktop/designer/editor/layout_commands.h"
#include "desktop/designer/model/undo_journal.h"
#include "desktop/designer/transfer/transfer_format.h"
#include "desktop/mimic/actions/global_actions.h"
#include "desktop/mimic/media/sound_store.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/base/exception.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/string_list.h"
#include "platform/components/text/binary.h"
#include "platform/components/writer.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"

namespace velmora {
namespace {

constexpr int kValueField = 44;
constexpr int kKeyPlus = 187;
constexpr int kKeyMinus = 189;
constexpr int kKeyZero = 48;
constexpr int kWheelIncrement = 8;  // pixels a wheel line
constexpr int kScrollMargin = 200;  // units beyond the scheme's size

const std::string_view kSaveSchemeQuestion = "Сохранить изменения в мнемосхеме \"%s\"?"_cp;
const std::string_view kSaveTemplateQuestion = "Сохранить изменения в шаблоне мнемосхемы \"%s\"?"_cp;
const std::string_view kInheritedDelete =
    "Невозможно удалить элемент \"%s\", поскольку он принадлежит шаблону, на основе которого создана данная "
    "мнемосхема."_cp;
const std::string_view kPasteFailed = "Не удается вставить элекменты из буфера обмена из-за следующей ошибки:\r\r%s"_cp;

// The memory flags and type of a component resource entry.
constexpr std::uint32_t kResourceTypeRcData = 10;
constexpr std::uint16_t kResourceMemoryFlags = 0x1030;

void PutU16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void PutU32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// A resource header: type 10 by number, the name in capitals as UTF-16 ending in 0, padded to four bytes.
std::string ResourceEntry(std::string_view name, std::string_view data) {
    std::string header;
    PutU16(header, 0xFFFF);
    PutU16(header, kResourceTypeRcData);
    for (const char letter : name) PutU16(header, static_cast<std::uint16_t>(std::toupper(letter)));
    PutU16(header, 0);
    while (header.size() % 4 != 0) header.push_back('\0');
    std::string entry;
    PutU32(entry, static_cast<std::uint32_t>(data.size()));
    PutU32(entry, static_cast<std::uint32_t>(header.size() + 16 + 8));
    entry += header;
    PutU32(entry, 0);  // data version
    PutU16(entry, kResourceMemoryFlags);
    PutU16(entry, 0);  // language
    PutU32(entry, 0);  // version
    PutU32(entry, 0);  // characteristics
    entry += data;
    while (entry.size() % 4 != 0) entry.push_back('\0');
    return entry;
}

// An empty entry opens every resource file.
std::string ResourceFilePrefix() {
    std::string prefix;
    PutU32(prefix, 0);
    PutU32(prefix, 32);
    PutU16(prefix, 0xFFFF);
    PutU16(prefix, 0);
    PutU16(prefix, 0xFFFF);
    PutU16(prefix, 0);
    prefix.append(16, '\0');
    return prefix;
}

}  // namespace

TSchemeEditorModel::TSchemeEditorModel(TSchemeEditorKind kind) : kind_{kind}, box_{NewOwned<TDesignScrollBox>()} {
    box_->SetBounds({0, 0, 640, 480});
    designer_.SetUndoFileName(CreateTempFileName(VelGetSpecialDir(SpecialDir::Temp), "MSD").string());
    BindDesigner();
    link_.Channel = kShellChannel;
    link_.OnNotify = [this](DesignEvent code, const TDesignNotifyRec& data) { Notify(code, data); };
    GetNotifyCenter().AddLink(link_);
}

TSchemeEditorModel::~TSchemeEditorModel() {
    Close();
    ownScheme_ = {};
    // Last: the registry frees the template once no window refers to it.
    if (registry_ != nullptr) registry_->RemoveEditor(*this);
}

void TSchemeEditorModel::Close() {
    if (std::exchange(closed_, true)) return;
    GetNotifyCenter().RemoveLink(link_);
    designer_.SelectAll(false);
    designer_.OnComponentEvent = nullptr;
    designer_.SetRoot(nullptr);
    if (TDesignScheme* const scheme = scheme_.Get()) {
        if (TSoundStore* const sounds = scheme->SoundStore()) sounds->StopSound();
        scheme->OnUniqueName = nullptr;
        scheme->OnUsedNames = nullptr;
        scheme->OnRuntimeRequest = nullptr;
        scheme->OnModified = nullptr;
        // A template stays with the registry; a scheme goes with the window, no longer shown anywhere.
        scheme->SetParent(nullptr);
    }
}

// Attaching

void TSchemeEditorModel::SetScheme(Owned<TDesignScheme> scheme) {
    if (scheme.Get() != nullptr && scheme.Get() == scheme_.Get()) {
        scheme.Detach();
        return;
    }
    DetachScheme();
    Owned<TDesignScheme> previous = std::move(ownScheme_);
    ownScheme_ = std::move(scheme);
    Attach(ownScheme_.Get());
}

void TSchemeEditorModel::SetTemplate(TDesignScheme* templateScheme) {
    if (templateScheme == scheme_.Get()) return;
    DetachScheme();
    Attach(templateScheme);
}

void TSchemeEditorModel::DetachScheme() {
    TDesignScheme* const scheme = scheme_.Get();
    if (scheme == nullptr) return;
    designer_.SelectAll(false);
    designer_.SetRoot(nullptr);
    scheme->OnUniqueName = nullptr;
    scheme->OnUsedNames = nullptr;
    scheme->OnRuntimeRequest = nullptr;
    scheme->OnModified = nullptr;
    scheme->SetParent(nullptr);
    scheme_ = nullptr;
    snapshotCurrent_ = false;
}

void TSchemeEditorModel::Attach(TDesignScheme* scheme) {
    scheme_ = scheme;
    if (scheme != nullptr) {
        loading_ = true;
        const auto done = [this] { loading_ = false; };
        try {
            scheme->SetParent(box_.Get());
            scheme->SetAlign(TAlign::alNone);
            scheme->SetDesigning(true);
            designer_.SetRoot(scheme);
            designer_.CreateComponentContainers([](TComponent& component) {
                return dynamic_cast<TVelGlobalActionList*>(&component) == nullptr &&
                       dynamic_cast<TSchemeVarList*>(&component) == nullptr;
            });
            designer_.SelectComponent(scheme);
            AfterSelectionChanged();
            UpdateScrollRanges();
            scheme->SetModified(false);
            scheme->OnUniqueName = [this](std::string_view base) { return MakeUniqueName(base); };
            scheme->OnUsedNames = [this](TStringList& names) { CollectNames(names); };
            scheme->OnRuntimeRequest = [this](TCustomScheme& sender, TRuntimeRequest& request) {
                return RuntimeRequest(sender, request);
            };
            scheme->OnModified = [this](TObject&) { UpdateStatus(); };
            scheme->FixupPendingNames();
        } catch (...) {
            done();
            throw;
        }
        done();
        InvalidateSnapshot();
        InvalidateNames();
    }
    if (OnPanelsChanged) OnPanelsChanged();
    UpdateStatus();
}

void TSchemeEditorModel::ActivateEditor() {
    if (TDesignScheme* const scheme = scheme_.Get()) {
        scheme->SetVisible(true);
        if (OnFocus) OnFocus();
        if (scheme->Modified()) designer_.Modified();
    }
    UpdateScrollRanges();
}

void TSchemeEditorModel::ActivateDesigner() {
    // A dependent takes its own edits on top of the template as the template now is.
    if (registry_ != nullptr && kind_ == TSchemeEditorKind::Scheme) registry_->FlushTemplate(TemplateUnitId());
    NotifyDesignEvent(kEveryChannel, DesignEvent::DesignerActivated, scheme_.Get(), &designer_, nullptr);
}

void TSchemeEditorModel::BindDesigner() {
    designer_.CurrentShiftState = nullptr;
    designer_.OnCanDelete = [this](TVelDesigner&, TComponent& component, std::string& text, bool& allowed) {
        allowed = CanDeleteElement(component, text);
    };
    designer_.OnCanPaste = [this](TVelDesigner&, bool& result) {
        result = scheme_ && (ClipboardHasFormat(transfer_format::kMnemoElement) ||
                             ClipboardHasObjects(transfer_format::kMnemoElement));
    };
    designer_.OnCanUndo = [this](TVelDesigner& designer, bool& result) {
        result = scheme_ && designer.UndoJournal() != nullptr && designer.UndoJournal()->CanUndo();
    };
    designer_.OnSelectionChange = [this](TVelDesigner&) { SelectionChanged(); };
    designer_.OnKeySelect = [this](TVelDesigner& designer) {
        if (designer.GetSelectionCount() != 1) return;
        SelectionChanged();
        if (!designer.IsRootSelected()) ScrollIntoView(*designer.GetSelection()->front());
    };
    designer_.OnCopy = [this](TVelDesigner&, const TComponentSelection& list, std::string& error, bool& failed) {
        try {
            const std::string header = MakeTransferHeader(ProjectGuid(), ServerName(), transfer_format::kMnemoElement,
                                                          static_cast<int>(list.size()));
            failed = !CopyObjectsToClipboard(header, transfer_format::kMnemoElement, list);
        } catch (const Exception& problem) {
            error = problem.what();
            failed = true;
        }
    };
    designer_.OnPaste = [](TVelDesigner&, TPastedComponents& pasted, std::string& error, bool& failed) {
        try {
            std::string guid;
            if (!PasteObjectsFromClipboard(pasted.components, guid, &pasted.unresolved)) {
                error = "Неверный формат данных"_cp;
                failed = true;
            }
        } catch (const Exception& problem) {
            error = problem.what();
            failed = true;
        }
    };
    designer_.IsNameTaken = [this](std::string_view name) {
        return registry_ != nullptr && scheme_ && registry_->NameInUse(*scheme_, name);
    };
    designer_.OnComponentEvent = [this](TVelDesigner&, TComponent*, const TStringList* names,
                                        TComponentEventCode code) { ComponentEvent(names, code); };
    designer_.OnContextMenu = [this](TVelDesigner&, TVelComponentEditor* editor, TMenuItems& menu,
                                     const std::function<void(int)>& onVerb) {
        if (OnContextMenu) OnContextMenu(editor, menu, onVerb);
    };
    designer_.OnModified = [this](TVelDesigner&) { DesignerModified(); };
    designer_.OnMouseMove = [this](TVelDesigner& designer, TPoint point) {
        if (!OnPointerText) return;
        if (designer.Root() == nullptr) {
            OnPointerText({});
            return;
        }
        const double scale = Scale();
        OnPointerText(Format("%d: %d", RoundOutward(point.x / scale), RoundOutward(point.y / scale)));
    };
    designer_.OnGetVisibleRect = [this](TVelDesigner&, TRect& rect) {
        if (scheme_) rect = box_->ClientRect().Moved(box_->MapTo(*scheme_, {}));
    };
    // Before the template changes, its dependents write their differences from it as it still is.
    // Undo data is made and stored before the change it undoes.
    designer_.OnUndoData = [this](TVelDesigner&, TVelDesignerUndoData&, DesignerUndoKind, bool) {
        if (kind_ == TSchemeEditorKind::Template && registry_ != nullptr && scheme_)
            registry_->SettleDependents(scheme_->UnitId());
    };
}

// Identity

ISchemeTreeItem* TSchemeEditorModel::TreeItem() const {
    return scheme_ ? scheme_->TreeItem() : nullptr;
}

std::int32_t TSchemeEditorModel::SchemeId() const {
    return scheme_ ? scheme_->UnitId() : 0;
}

std::int32_t TSchemeEditorModel::TemplateId() const {
    return scheme_ && kind_ == TSchemeEditorKind::Scheme ? scheme_->TemplateId() : 0;
}

std::int32_t TSchemeEditorModel::TemplateUnitId() const {
    return scheme_ ? scheme_->TemplateId() : 0;
}

std::string TSchemeEditorModel::ProjectGuid() const {
    ISchemeTreeItem* const item = TreeItem();
    return item != nullptr ? item->ProjectGuid() : std::string{};
}

std::string TSchemeEditorModel::ServerName() const {
    ISchemeTreeItem* const item = TreeItem();
    return item != nullptr ? item->ServerName() : std::string{};
}

double TSchemeEditorModel::Scale() const {
    return scheme_ ? scheme_->GetScale() : 1.0;
}

TDesignScheme* TSchemeEditorModel::LoadedTemplate() const {
    TDesignScheme* templateScheme = nullptr;
    if (registry_ == nullptr || !scheme_ || scheme_->TemplateId() <= 0) return nullptr;
    if (!registry_->FindScheme(scheme_->TemplateId(), templateScheme) || templateScheme == scheme_.Get())
        return nullptr;
    return templateScheme;
}

// Commands

bool TSchemeEditorModel::HandlesCommand(TCommonActionType command) const {
    using enum TCommonActionType;
    switch (command) {
        case Undo:
        case Redo:
        case Cut:
        case Copy:
        case Paste:
        case Delete:
        case SelectAll:
        case Duplicate:
        case Save:
        case Export:
        case Print:
        case PropsDlg:
        case Help: return true;
        default: return false;
    }
}

bool TSchemeEditorModel::CanExecuteCommand(TCommonActionType command) {
    if (!scheme_) return false;
    using enum TCommonActionType;
    switch (command) {
        case Undo: return designer_.CanUndo();
        case Cut: return designer_.CanCut();
        case Copy: return designer_.GetSelectionCount() > 0 && !designer_.IsRootSelected();
        case Paste: return designer_.CanPaste();
        case Delete: return designer_.CanDelete();
        case SelectAll: return true;
        case Duplicate: return designer_.CanCut();
        case Save: return scheme_->Modified() && !scheme_->ReadOnly();
        case Export: return true;
        default: return false;
    }
}

void TSchemeEditorModel::ExecuteCommand(TCommonActionType command) {
    if (!CanExecuteCommand(command)) return;
    using enum TCommonActionType;
    switch (command) {
        case Undo: designer_.Undo(); break;
        case Cut: designer_.CutSelection(); break;
        case Copy: CopyToClipboard(); break;
        case Paste: PasteFromClipboard(); break;
        case Delete: designer_.DeleteSelection(); break;
        case SelectAll: designer_.SelectAll(true); break;
        case Duplicate: designer_.DuplicateSelection(); break;
        case Save: this->Save(); break;
        case Export: ChooseAndExport(); break;
        default: break;
    }
}

// Copy is allowed in a read-only scheme, which the designer's own copy refuses.
void TSchemeEditorModel::CopyToClipboard() {
    if (designer_.CanCopy()) {
        designer_.CopySelection();
        return;
    }
    TComponentSelection list;
    for (TComponent* const component : *designer_.GetSelection()) {
        if (component != scheme_.Get()) list.push_back(component);
    }
    if (list.empty() || !designer_.OnCopy) return;
    std::string error;
    bool failed = false;
    designer_.OnCopy(designer_, list, error, failed);
    if (failed) ShowErrorFmt("Не удается скопировать в буфер обмена из-за следующей ошибки:\r\n%s"_cp, error);
}

void TSchemeEditorModel::PasteFromClipboard() {
    try {
        designer_.PasteSelection();
        designer_.UpdateDots();
    } catch (const Exception& error) {
        ShowErrorFmt(kPasteFailed, error.what());
        throw EAbort{};
    }
}

void TSchemeEditorModel::ChooseAndExport() {
    TFileDialog dialog{.kind = TFileDialog::Kind::Save,
                       .filter = "Файлы мнемосхем (*.vsf)|*.vsf|Все файлы (*.*)|*.*"_cp,
                       .defaultExt = "vsf",
                       .fileName = HomeFolder().value_or(std::filesystem::path{})};
    if (Dialogs().ChooseFile(dialog)) ExportTo(dialog.fileName);
}

void TSchemeEditorModel::ExportTo(const std::filesystem::path& file) {
    if (!scheme_) return;
    std::ofstream out{file, std::ios::binary | std::ios::trunc};
    const std::string entry =
        ResourceFilePrefix() + ResourceEntry("Scheme", ObjectToBinary(WriteRootComponent(*scheme_)));
    out.write(entry.data(), static_cast<std::streamsize>(entry.size()));
    out.close();
    if (!out) throw EInOutError{Format("Не удается записать файл \"%s\""_cp, FromUtf8(file.string()))};
}

// Visual tools

bool TSchemeEditorModel::ModifiableSelection() {
    return !designer_.IsSourceReadOnly() && designer_.GetSelectionCount() > 0 && !designer_.IsRootSelected();
}

bool TSchemeEditorModel::CanExecuteVisualTool(int tool) {
    using enum TVisualCommand;
    switch (static_cast<TVisualCommand>(tool)) {
        case AlignLeft:
        case AlignRight:
        case AlignHorzCenter:
        case AlignTop:
        case AlignBottom:
        case AlignVertCenter:
        case SameHeight:
        case SameWidth:
        case SameSize:
        case SpacingHorz:
        case SpacingVert: return ModifiableSelection() && designer_.GetSelectionCount() > 1;
        case SizeToGrid:
        case AlignToGrid: return designer_.CanAlignToGrid() && ModifiableSelection();
        case SnapToGrid: return static_cast<bool>(scheme_);
        case BringToFront: return designer_.CanBringToFront();
        case SendToBack: return designer_.CanSendToBack();
    }
    return false;
}

void TSchemeEditorModel::ExecuteVisualTool(int tool) {
    if (!scheme_ || !CanExecuteVisualTool(tool)) return;
    ExecuteLayoutCommand(designer_, tool);
}

bool TSchemeEditorModel::GetSnapToGrid() const {
    return !scheme_ || scheme_->GetSnapToGrid();
}

bool TSchemeEditorModel::CanFlip(TFlipType kind) {
    return scheme_ && designer_.CanFlip(kind);
}

bool TSchemeEditorModel::CanRotate(TRotateType kind) {
    return scheme_ && designer_.CanRotate(kind);
}

void TSchemeEditorModel::Flip(TFlipType kind) {
    if (CanFlip(kind)) designer_.FlipSelection(kind);
}

void TSchemeEditorModel::Rotate(TRotateType kind) {
    if (CanRotate(kind)) designer_.RotateSelection(kind);
}

// Zoom, wheel and keys

void TSchemeEditorModel::Zoom(int step) {
    if (!scheme_) return;
    const double current = scheme_->GetScale();
    double next = 1.0;
    if (step > 0 && !GetNextScaleStep(next, current)) return;
    if (step < 0 && !GetPrevScaleStep(next, current)) return;
    if (next == current) return;
    scheme_->SetScale(next);
    designer_.Modified();
    UpdateScrollRanges();
}

void TSchemeEditorModel::MouseWheel(bool down, TShiftState shift, int lines) {
    if (shift.Has(TShift::ssCtrl)) {
        Zoom(down ? -1 : 1);
        return;
    }
    const int distance = (down ? 1 : -1) * lines * kWheelIncrement;
    TPoint position = box_->ScrollPosition();
    (shift.Has(TShift::ssShift) ? position.x : position.y) += distance;
    box_->SetScrollPosition(position);
}

void TSchemeEditorModel::KeyDown(TKey key, int keyCode, TShiftState shift) {
    if (shift.Has(TShift::ssCtrl)) {
        if (keyCode == kKeyPlus) Zoom(1);
        if (keyCode == kKeyMinus) Zoom(-1);
        if (keyCode == kKeyZero) Zoom(0);
    }
    if (scheme_) designer_.KeyDown(key, static_cast<int>(ShiftStateToMoveMode(shift)));
}

// Saving and closing

void TSchemeEditorModel::Save() {
    if (!scheme_) return;
    // The stored differences must be taken against the template as this scheme has received it.
    FlushTemplateChanges();
    if (registry_ != nullptr && kind_ == TSchemeEditorKind::Scheme) registry_->FlushTemplate(TemplateUnitId());
    if (ISchemeTreeItem* const item = scheme_->TreeItem()) item->SaveScheme(*scheme_);
    UpdateStatus();
}

void TSchemeEditorModel::ClearModified() {
    if (scheme_) scheme_->SetModified(false);
    UpdateStatus();
}

bool TSchemeEditorModel::CanClose() {
    if (!scheme_ || !scheme_->Modified() || scheme_->ReadOnly()) return true;
    const std::string_view question =
        kind_ == TSchemeEditorKind::Template ? kSaveTemplateQuestion : kSaveSchemeQuestion;
    switch (AskYesNoCancelFmt(question, scheme_->UnitName())) {
        case TModalResult::mrYes: try { Save();
            } catch (const EAbort&) {
                return false;
            } catch (const Exception& error) {
                ShowErrorMsg(error.what());
                return false;
            }
            return true;
        case TModalResult::mrNo:
            if (kind_ == TSchemeEditorKind::Template && HasDependents()) DiscardTemplateEdits();
            return true;
        default: return false;
    }
}

bool TSchemeEditorModel::HasDependents() const {
    if (registry_ == nullptr || !scheme_) return false;
    std::vector<TDesignScheme*> dependents;
    registry_->CollectDependentSchemes(scheme_->UnitId(), dependents);
    return !dependents.empty();
}

// The dependents go back to the stored template, as after a change on the server: the new copy joins the
// registry, the discarded one loses its number and goes with this window.
void TSchemeEditorModel::DiscardTemplateEdits() {
    ISchemeTreeItem* const item = scheme_->TreeItem();
    if (item == nullptr || registry_ == nullptr) return;
    const std::int32_t templateId = scheme_->UnitId();
    Owned<TDesignScheme> stored;
    try {
        stored = item->LoadStoredTemplate(templateId);
    } catch (const Exception& error) {
        ShowErrorMsg(error.what());
        return;
    }
    if (!stored) return;
    registry_->SettleDependents(templateId);
    TStringList lacking;
    for (TComponent* const component : scheme_->Components()) {
        if (!component->Name().empty() && !stored->HasNestedComponent(component->Name()))
            lacking.Add(component->Name());
    }
    // The deletions first, while the discarded template still stands behind the snapshots they rewrite.
    if (!lacking.Empty()) {
        registry_->BroadcastTemplateChange(templateId, nullptr, &lacking, TTemplateChangeKind::ElementsDeleted);
        registry_->SettleDependents(templateId);
    }
    TDesignScheme* const fresh = stored.Get();
    scheme_->SetUnitId(-1);
    registry_->AddScheme(std::move(stored));
    registry_->BroadcastTemplateChange(templateId, fresh, nullptr, TTemplateChangeKind::Changed);
}

// Status

TSchemeEditorStatus TSchemeEditorModel::Status() const {
    TSchemeEditorStatus status;
    if (!scheme_) return status;
    status.caption = scheme_->UnitName() + (scheme_->Modified() ? "*" : "");
    status.modified = scheme_->Modified() ? "Изменено"_cp : "";
    status.mode = scheme_->ReadOnly() ? "Только чтение"_cp : "Режим редактирования"_cp;
    return status;
}

void TSchemeEditorModel::UpdateStatus() {
    if (OnStatus) OnStatus();
}

// Scrolling

void TSchemeEditorModel::UpdateScrollRanges() {
    if (!scheme_ || designer_.Root() == nullptr) return;
    const double scale = Scale();
    TSize wanted;
    if (scheme_->SchemeWidth() > 0 && scheme_->SchemeHeight() > 0) {
        wanted = {RoundOutward((scheme_->SchemeWidth() + kScrollMargin) * scale),
                  RoundOutward((scheme_->SchemeHeight() + kScrollMargin) * scale)};
    }
    const TSize reached = designer_.GetScrollRanges();
    const TSize range{std::max(wanted.width, reached.width), std::max(wanted.height, reached.height)};
    FitSurfaceToRange(*box_, *scheme_, range);
}

// A move, a size, a paste or a duplicate reaches only the selection: the ranges widen to take it in, and narrow at
// the next full count (a deletion, a zoom, a new scheme), so that a held arrow key or a large paste does not measure
// every element.
void TSchemeEditorModel::WidenScrollRanges() {
    if (!scheme_ || designer_.Root() == nullptr) return;
    const int margin = RoundOutward(kScrollMargin * Scale());
    TSize range = box_->Range();
    for (TComponent* const component : *designer_.GetSelection()) {
        auto* const control = FastCast<TControl>(component);
        if (control == nullptr || control == scheme_.Get() || control->Parent() == nullptr) continue;
        const TRect rect = control->BoundsRect().Moved(control->Parent()->MapTo(*scheme_, {}));
        range = {std::max(range.width, rect.right + margin), std::max(range.height, rect.bottom + margin)};
    }
    if (range == box_->Range()) return;
    FitSurfaceToRange(*box_, *scheme_, range);
}

void TSchemeEditorModel::ScrollIntoViewList(const std::vector<TComponent*>& list) {
    if (scheme_) velmora::ScrollIntoView(designer_, *box_, list);
}

// The snapshot

void TSchemeEditorModel::InvalidateSnapshot() {
    snapshotCurrent_ = false;
}

void TSchemeEditorModel::InvalidateNames() {
    if (registry_ != nullptr && scheme_) registry_->Names().Invalidate(*scheme_);
}

const std::string& TSchemeEditorModel::Snapshot() {
    SettleSnapshot();
    return snapshot_;
}

void TSchemeEditorModel::SettleSnapshot() {
    if (snapshotCurrent_ || !scheme_ || kind_ != TSchemeEditorKind::Scheme) return;
    snapshot_ = SchemeToText(*scheme_, LoadedTemplate());
    snapshotCurrent_ = true;
}

// Designer events

void TSchemeEditorModel::DesignerModified() {
    InvalidateSnapshot();
    InvalidateNames();
    WidenScrollRanges();
    AfterModified();
    if (!loading_ && scheme_) scheme_->SetModified(true);
    if (kind_ == TSchemeEditorKind::Template && !loading_) TemplatePropertiesChanged();
    UpdateStatus();
}

void TSchemeEditorModel::ComponentEvent(const TStringList* names, TComponentEventCode code) {
    const int number = static_cast<int>(code);
    if (number > static_cast<int>(TComponentEventCode::Deleted)) return;
    InvalidateNames();
    if (kind_ == TSchemeEditorKind::Scheme) {
        if (scheme_) scheme_->SetModified(true);
        InvalidateSnapshot();
    } else if (code == TComponentEventCode::Deleted) {
        if (names != nullptr) TemplateElementsDeleted(*names);
    } else {
        TemplateChanged();
    }
    // A paste or a duplicate leaves what it added selected, which can only widen the ranges.
    if (code == TComponentEventCode::Pasted || code == TComponentEventCode::Duplicated) {
        WidenScrollRanges();
    } else {
        UpdateScrollRanges();
    }
    AfterSelectionChanged();
}

void TSchemeEditorModel::SelectionChanged() {
    AfterSelectionChanged();
    // The selection cleared by a closing window takes the keys from nobody: a window closed because its scheme was
    // deleted from the navigator would take them from there and go with them.
    if (scheme_ && !closed_ && OnFocus) OnFocus();
}

void TSchemeEditorModel::AfterSelectionChanged() {
    NotifyDesignEvent(kEveryChannel, DesignEvent::SelectionChanged, scheme_.Get(), &designer_);
}

void TSchemeEditorModel::AfterModified() {
    NotifyDesignEvent(kEveryChannel, DesignEvent::Modified, scheme_.Get(), &designer_);
}

bool TSchemeEditorModel::CanDeleteElement(TComponent& component, std::string& message) {
    if (kind_ != TSchemeEditorKind::Scheme) return true;
    TDesignScheme* const templateScheme = LoadedTemplate();
    if (templateScheme == nullptr || !templateScheme->HasNestedComponent(component.Name())) return true;
    message = Format(kInheritedDelete, component.Name());
    return false;
}

// Names

void TSchemeEditorModel::CollectNames(TStringList& list) {
    if (!scheme_) return;
    const auto add = [&](TCustomScheme& scheme) {
        const std::function<void(TComponent&)> walk = [&](TComponent& component) {
            if (!component.Name().empty()) list.Add(component.Name());
            for (TComponent* const owned : component.Components()) walk(*owned);
        };
        walk(scheme);
    };
    add(*scheme_);
    if (kind_ == TSchemeEditorKind::Scheme) {
        if (TDesignScheme* const templateScheme = LoadedTemplate()) add(*templateScheme);
    } else if (registry_ != nullptr) {
        std::vector<TDesignScheme*> dependents;
        registry_->CollectDependentSchemes(scheme_->UnitId(), dependents);
        for (TDesignScheme* const dependent : dependents) add(*dependent);
    }
}

namespace {

// The parts that every scheme has once (its variable lists and global actions) are matched by name between a template
// and its schemes, so they are named within their own scheme alone.
bool IsSchemePartPrefix(std::string_view base) {
    for (const ClassInfo* const part : {&TSchemeInVarList::StaticClass(), &TSchemeLocalVarList::StaticClass(),
                                        &TVelGlobalActionList::StaticClass()}) {
        if (EqualsNoCase(GetClassNamePrefix(*part), base)) return true;
    }
    return false;
}

}  // namespace

std::string TSchemeEditorModel::MakeUniqueName(std::string_view base) {
    if (!scheme_) return std::string{base} + "1";
    if (registry_ != nullptr && !IsSchemePartPrefix(base)) return registry_->MakeUniqueName(*scheme_, base);
    for (int number = 1;; ++number) {
        std::string name = Format("%s%d", base, number);
        if (!scheme_->HasNestedComponent(name)) return name;
    }
}

// Template propagation

void TSchemeEditorModel::TemplateChanged() {
    if (!scheme_ || registry_ == nullptr) return;
    FlushTemplateChanges();
    scheme_->SetModified(true);
    registry_->BroadcastTemplateChange(scheme_->UnitId(), scheme_.Get(), nullptr, TTemplateChangeKind::Changed);
}

void TSchemeEditorModel::TemplateElementsDeleted(const TStringList& names) {
    if (!scheme_ || registry_ == nullptr) return;
    FlushTemplateChanges();
    registry_->BroadcastTemplateChange(scheme_->UnitId(), nullptr, &names, TTemplateChangeKind::ElementsDeleted);
    scheme_->SetModified(true);
}

// Many edits in a row (a held arrow key) reach the dependents once, after they pause.
void TSchemeEditorModel::TemplatePropertiesChanged() {
    if (!scheme_ || registry_ == nullptr || !HasDependents()) return;
    propertiesPending_ = true;
    if (OnDeferPropagation) {
        OnDeferPropagation();
    } else {
        FlushTemplateChanges();
    }
}

void TSchemeEditorModel::FlushTemplateChanges() {
    if (!std::exchange(propertiesPending_, false) || !scheme_ || registry_ == nullptr) return;
    registry_->BroadcastTemplateChange(scheme_->UnitId(), scheme_.Get(), nullptr,
                                       TTemplateChangeKind::PropertiesChanged);
}

void TSchemeEditorModel::TemplateUpdated(std::int32_t templateId, const TTemplateChange& change) {
    if (!scheme_ || kind_ != TSchemeEditorKind::Scheme || templateId != scheme_->TemplateId()) return;
    if (change.kind == TTemplateChangeKind::ElementsDeleted) {
        if (change.names != nullptr) {
            const bool readOnly = scheme_->ReadOnly();
            scheme_->SetReadOnly(false);
            designer_.SelectAll(false);
            designer_.DeleteComponentsByNames(*change.names);
            scheme_->SetReadOnly(readOnly);
        }
    } else {
        // Own differences were written against the template as it was; they go back on top of its new state.
        const std::string own = Snapshot();
        loading_ = true;
        try {
            TextToScheme(*scheme_, change.text, 0);
            TextToScheme(*scheme_, own, TSchemeLoadFlag::MarkInherited | TSchemeLoadFlag::CreateMissing);
        } catch (...) {
            loading_ = false;
            throw;
        }
        loading_ = false;
    }
    if (!scheme_->ReadOnly()) scheme_->SetModified(true);
    designer_.UpdateDots();
    InvalidateSnapshot();
    InvalidateNames();
    UpdateStatus();
}

// Notifications

void TSchemeEditorModel::Notify(DesignEvent code, const TDesignNotifyRec& data) {
    if (kind_ == TSchemeEditorKind::Template) {
        TemplateNotify(code, data);
    } else {
        SchemeNotify(code, data);
    }
}

void TSchemeEditorModel::InsertPaletteElement() {
    if (designer_.CreationItem() == nullptr) return;
    const double scale = Scale();
    const TPoint scrolled = box_->ScrollPosition();
    designer_.InsertComponentAt({RoundOutward(scrolled.x / scale), RoundOutward(scrolled.y / scale)}, false);
    AfterSelectionChanged();
}

void TSchemeEditorModel::SchemeNotify(DesignEvent code, const TDesignNotifyRec& data) {
    const bool own = scheme_ && data.component.Get() == scheme_.Get();
    switch (code) {
        case DesignEvent::ShowSelection:
            if (data.designer == &designer_ && designer_.GetSelectionCount() == 1 && !designer_.IsRootSelected())
                ScrollIntoView(*designer_.GetSelection()->front());
            break;
        case DesignEvent::VariablesChanged:
            if (!own) break;
            scheme_->SetModified(true);
            InvalidateSnapshot();
            break;
        case DesignEvent::VariablesDeleted:
            if (!own) break;
            if (auto* const names = dynamic_cast<TStringList*>(data.sender)) scheme_->NotifyVarsDeleted(*names);
            InvalidateSnapshot();
            break;
        case DesignEvent::VariableRenamed:
            if (!own) break;
            if (auto* const var = dynamic_cast<TSchemeVar*>(data.sender))
                scheme_->NotifyVarRenamed(data.value.AsString(), var->Name());
            InvalidateSnapshot();
            AfterModified();  // the inspectors show the actions and conditions under the new name
            break;
        case DesignEvent::VariablePropertiesChanged:
            if (own) InvalidateSnapshot();
            break;
        case DesignEvent::InsertPaletteItem:
            if (own && data.designer != nullptr) InsertPaletteElement();
            break;
        case DesignEvent::SchemeReloaded: UpdateScrollRanges(); break;
        default:
            // Every other notice, a rename of the scheme among them, may still change what the status shows.
            UpdateStatus();
            return;
    }
    InvalidateNames();
    UpdateStatus();
}

void TSchemeEditorModel::TemplateNotify(DesignEvent code, const TDesignNotifyRec& data) {
    if (!scheme_ || data.component.Get() != scheme_.Get()) return;
    switch (code) {
        case DesignEvent::VariablesChanged: TemplateChanged(); break;
        case DesignEvent::VariablesDeleted:
            if (auto* const names = dynamic_cast<TStringList*>(data.sender)) scheme_->NotifyVarsDeleted(*names);
            break;
        case DesignEvent::VariableRenamed:
            if (auto* const var = dynamic_cast<TSchemeVar*>(data.sender))
                scheme_->NotifyVarRenamed(data.value.AsString(), var->Name());
            TemplatePropertiesChanged();
            AfterModified();
            break;
        case DesignEvent::VariablePropertiesChanged: TemplatePropertiesChanged(); break;
        case DesignEvent::InsertPaletteItem:
            if (data.designer == nullptr) break;
            InsertPaletteElement();
            TemplateChanged();
            break;
        case DesignEvent::SchemeRenamed:
            // The tree sets the plain new name as the tab's caption: a modified template gets its mark back.
            UpdateStatus();
            return;
        default: return;
    }
    InvalidateNames();
}

// Run-time requests at design time

bool TSchemeEditorModel::RuntimeRequest(TCustomScheme&, TRuntimeRequest& request) {
    try {
        ISchemeTreeItem* const item = TreeItem();
        ISchemeServerModule* const module = item != nullptr ? item->ServerModule() : nullptr;
        using enum TRuntimeRequestCode;
        switch (request.code) {
            case RT_GET_POINT_FIELD_TYPE: {
                auto& record = request.As<RtGetPointFieldType>();
                if (record.field != kValueField) {
                    record.valueType = static_cast<TBasicType>(ShmGetPointFieldType(record.field));
                    return true;
                }
                std::int32_t dataType = 0;
                if (module == nullptr || !module->GetPointDataType(record.pointId, dataType)) return false;
                record.valueType = static_cast<TBasicType>(dataType);
                return true;
            }
            case RT_GET_STATUS_BITS: {
                if (module == nullptr) return false;
                auto& record = request.As<RtGetStatusBits>();
                statusBits_ = {};
                module->GetStatusBitTable(statusBits_);
                if (record.buffer != nullptr) std::memcpy(record.buffer, statusBits_.data(), sizeof statusBits_);
                record.table = statusBits_.data();
                return true;
            }
            case RT_GET_POINT_HINT2: {
                if (module == nullptr) return false;
                auto& record = request.As<RtGetPointHint2>();
                return module->GetPointTypeAndName(record.pointId, record.pointNumber, record.pointName);
            }
            case RT_GET_SCHEME_NAME: {
                auto& record = request.As<RtGetSchemeName>();
                return module != nullptr && module->GetSchemeName(record.schemeId, record.name);
            }
            case RT_GET_MEDIA_NAME: {
                auto& record = request.As<RtGetMediaName>();
                return module != nullptr && module->GetMediaName(record.mediaId, record.name);
            }
            default: return false;
        }
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace velmora
