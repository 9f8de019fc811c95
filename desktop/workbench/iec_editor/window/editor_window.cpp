#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/iec_editor/debug/frames/debug_code_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "core/install/folders.h"
#include "desktop/common/forms/screen_cursor.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/model/undo_journal.h"
#include "desktop/iec/compiler/compile.h"
#include "desktop/workbench/iec_editor/declarations/unit_list_actions.h"
#include "desktop/workbench/iec_editor/window/compiler_output.h"
#include "desktop/workbench/iec_editor/window/editor_pictures.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "desktop/workbench/shell/output_pane.h"
#include "platform/base/collation.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"
#include "platform/ui/qt_values.h"

namespace velmora {

// Tells the window when its program goes.
class TfmCustomIecEditor::UnitWatcher : public TComponent {
    VELMORA_CLASS(UnitWatcher, TComponent)

    std::function<void(TComponent&)> onRemove;

protected:
    void Notification(TComponent& component, TOperation operation) override {
        if (operation == TOperation::opRemove && onRemove) onRemove(component);
    }
};

VELMORA_DESCRIBE(TfmCustomIecEditor::UnitWatcher) {}

namespace {

constexpr int kPositionPanelWidth = 120;
constexpr int kModifiedPanelWidth = 100;
constexpr int kCyclePanelWidth = 200;
constexpr int kModePanelWidth = 250;

void PlainBox(std::string_view text) {
    AppMessageBox(text, {}, TMessageIcon::None, {TModalResult::mrOk});
}

std::string MarkedName(const TCustomUnitContainer& unit) {
    return unit.GetProgramName() + (unit.IsChanged() ? "*" : "");
}

TObject* DesignerOf(IIecPageView* view) {
    return view != nullptr ? view->Designer() : nullptr;
}

}  // namespace

TfmCustomIecEditor::TfmCustomIecEditor(QWidget* parent)
    : QWidget{parent},
      watcher_{NewOwned<UnitWatcher>()},
      back_{new QWidget{this}},
      tabs_{new QToolBar{back_}},
      tabGroup_{new QActionGroup{tabs_}},
      hosts_{new QStackedWidget{back_}},
      status_{new QStatusBar{back_}},
      execTimer_{new QTimer{this}},
      tabMenu_{new QMenu{this}} {
    setObjectName("fmCustomIecEditor");
    memoExecImages_.SetName("Memo_ExecImages");
    DrawStExecImages(memoExecImages_);
    memoBookmarkImages_.SetName("Memo_BookmarkImages");
    DrawStBookmarkImages(memoBookmarkImages_);
    fbdExecImages_.SetName("FBD_ExecImages");
    DrawFbdExecImages(fbdExecImages_);
    back_->setObjectName("pBack");
    tabs_->setObjectName("EditToolbar");
    status_->setObjectName("EditStatusBar");
    auto* const outer = new QVBoxLayout{this};
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(back_);
    auto* const layout = new QVBoxLayout{back_};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabs_);
    layout->addWidget(hosts_, 1);
    layout->addWidget(status_);

    tabs_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tabs_->setContextMenuPolicy(Qt::PreventContextMenu);
    tabGroup_->setExclusive(true);
    connect(tabGroup_, &QActionGroup::triggered, this, [this](QAction* tab) { PageTabClick(tab); });

    status_->setSizeGripEnabled(false);
    const int widths[] = {kPositionPanelWidth, kModifiedPanelWidth, kCyclePanelWidth, kModePanelWidth};
    for (int panel = 0; panel < 4; ++panel) {
        panels_[panel] = new QLabel{status_};
        panels_[panel]->setMinimumWidth(widths[panel]);
    }
    // The position panel shows the mouse's picture before its text on a diagram.
    auto* const position = new QWidget{status_};
    auto* const positionLayout = new QHBoxLayout{position};
    positionLayout->setContentsMargins(0, 0, 0, 0);
    positionLayout->setSpacing(2);
    positionImage_ = new QLabel{position};
    positionImage_->setObjectName("PositionImage");
    positionImage_->setPixmap(MousePositionImage().pixmap(16, 16));
    positionImage_->hide();
    panels_[0]->setParent(position);
    panels_[0]->setMinimumWidth(0);
    positionLayout->addWidget(positionImage_);
    positionLayout->addWidget(panels_[0], 1);
    position->setMinimumWidth(kPositionPanelWidth);
    status_->addWidget(position);
    for (int panel = 1; panel < 4; ++panel) status_->addWidget(panels_[panel], panel == 2 ? 1 : 0);

    execTimer_->setObjectName("ExecTimer");
    execTimer_->setInterval(kDefaultCycleSize);
    connect(execTimer_, &QTimer::timeout, this, [this] { ExecTimerTimer(); });
    debugLink_.handler = [this](int code, const std::any& argument) { DebugNotification(code, argument); };

    closeItem_ = tabMenu_->addAction(ToQt("&Закрыть страницу"_cp), this, [this] { CloseActivePage(); });
    closeItem_->setStatusTip(ToQt("Закрытие страницы активного редактора"_cp));
    closeOtherItem_ = tabMenu_->addAction(ToQt("Закрыть все &другие страницы"_cp), this, [this] { CloseOtherPages(); });
    closeOtherItem_->setStatusTip(ToQt("Закрытие всех страниц редактора кром активной"_cp));
    closeItem_->setEnabled(false);
    closeOtherItem_->setEnabled(false);
    connect(tabMenu_, &QMenu::aboutToShow, this, [this] {
        closeItem_->setEnabled(CanClosePage());
        closeOtherItem_->setEnabled(CanCloseOtherPages());
    });

    unitLink_.kind = static_cast<int>(UnitNotifyLinkKind::EditorWindow);
    unitLink_.handler = [this](TObject* sender, TObject* object, int code, const std::any& argument) {
        UnitNotification(sender, object, code, argument);
    };
    watcher_->onRemove = [this](TComponent& component) { UnitRemoved(component); };
    setFocusPolicy(Qt::StrongFocus);
    UpdateState();
}

TfmCustomIecEditor::~TfmCustomIecEditor() {
    destroying_ = true;
    for (const UnitNotifyCode code : {UnitNotifyCode::ActiveEditorChanged, UnitNotifyCode::ActivePageChanged,
                                      UnitNotifyCode::ActiveDesignerChanged}) {
        NotifyUnits(this, nullptr, code);
    }
    DetachDebugger();
    TProgram* const program = program_;
    SetUnit(nullptr);
    if (program != nullptr) program->Free();
    GetUnitNotifyCenter().RemoveLink(unitLink_);
    GetDebugNotifyCenter().RemoveLink(debugLink_);
}

void TfmCustomIecEditor::SetProgramItem(IIecProgramItem* item) {
    item_ = item;
    readOnly_ = !readOnly_;  // so that SetReadOnly passes the value on whatever it is
    SetReadOnly(false);
}

void TfmCustomIecEditor::SetUnit(TProgram* program) {
    if (program != program_.Get()) {
        CloseAllPages();
        if (TProgram* const old = program_) {
            old->OnChange = nullptr;
            old->RemoveFreeNotification(*watcher_);
        }
        program_ = program;
        if (program != nullptr) {
            program->FreeNotification(*watcher_);
            program->OnChange = [this](TObject&) { UpdateState(); };
            OpenPage(*program);
        }
    }
    UpdateState();
}

// Debugging ends with the program: nothing is left to show its positions, and the commands need its name.
void TfmCustomIecEditor::UnitRemoved(TComponent& component) {
    if (&component == static_cast<TComponent*>(program_.Get())) {
        if (debugger_ != nullptr) {
            GetDebugNotifyCenter().Notify(debugger_->NotifyId(), static_cast<int>(DebugNotifyCode::Finished), 0);
            DetachDebugger();
            NotifyUnits(this, nullptr, UnitNotifyCode::DebugModeChanged, 0);
        }
        CloseAllPages();
        program_ = nullptr;
        UpdateState();
    }
}

void TfmCustomIecEditor::FocusEditorView() {
    if (IIecPageView* const view = ActiveView()) {
        view->Widget().show();
        view->Focus();
    }
}

void TfmCustomIecEditor::FlushViews() {
    for (int index = 0; index < PageCount(); ++index) StorePage(index);
}

void TfmCustomIecEditor::ClearModified() {
    if (program_ != nullptr) {
        // Saved as the debug image was built from it, the program has not changed for the image: the counter
        // starts again, and the image's stamp with it, so that the next run asks for no rebuild.
        const bool imageCurrent = debugger_ != nullptr && debugger_->ImageStamp() == program_->ChangeCount();
        program_->SetChanged(false);
        if (imageCurrent) debugger_->SetImageStamp(program_->ChangeCount());
    }
    UpdateState();
}

bool TfmCustomIecEditor::CanSave() const {
    return program_ != nullptr && program_->IsChanged() && (item_ == nullptr || !item_->IsReadOnly());
}

void TfmCustomIecEditor::Save() {
    if (item_ != nullptr) item_->SaveProgram();
    UpdateState();
}

// A save that fails keeps the window: closing it then would lose the edits.
bool TfmCustomIecEditor::QuerySave() {
    if (!CanSave()) return true;
    switch (AskYesNoCancelFmt("Сохранить изменения в программе \"%s\"?"_cp, program_->GetProgramName())) {
        case TModalResult::mrYes: return item_ != nullptr && item_->SaveProgram();
        case TModalResult::mrNo: return true;
        default: return false;
    }
}

void TfmCustomIecEditor::ActivateEditorNotifyLink() {
    TUnitNotifyCenter& center = GetUnitNotifyCenter();
    center.RemoveLinksOf(static_cast<int>(UnitNotifyLinkKind::EditorWindow));
    center.AddLink(unitLink_);
}

TObject* TfmCustomIecEditor::GetEditorActiveDiagram() {
    return DesignerOf(ActiveView());
}

void TfmCustomIecEditor::SetReadOnly(bool value) {
    const bool readOnly = value || (item_ != nullptr && item_->IsReadOnly());
    if (readOnly == readOnly_) return;
    readOnly_ = readOnly;
    for (const auto& page : pages_) page->view->SetReadOnly(readOnly);
    UpdateState();
}

// Pages.

int TfmCustomIecEditor::ActivePageIndex() const {
    for (int index = 0; index < PageCount(); ++index) {
        if (pages_[index]->tab->isChecked()) return index;
    }
    return -1;
}

IIecPageView* TfmCustomIecEditor::ActiveView() const {
    const int index = ActivePageIndex();
    return index >= 0 ? pages_[index]->view.get() : nullptr;
}

int TfmCustomIecEditor::IndexOfPage(const TCustomUnitContainer* unit) const {
    for (int index = 0; index < PageCount(); ++index) {
        if (pages_[index]->unit == unit) return index;
    }
    return -1;
}

int TfmCustomIecEditor::IndexOfTab(const QAction* tab) const {
    for (int index = 0; index < PageCount(); ++index) {
        if (pages_[index]->tab == tab) return index;
    }
    return -1;
}

int TfmCustomIecEditor::OpenPage(TCustomUnitContainer& unit) {
    if (const int index = IndexOfPage(&unit); index >= 0) return index;
    auto page = std::make_unique<EditorPage>();
    page->unit = &unit;
    page->kind = unit.LangType();
    page->host = new QWidget;
    page->host->setAutoFillBackground(true);
    bool made = false;
    const ScopeExit cleanup{[&] {
        if (made) return;
        page->view.reset();
        delete page->host;
    }};
    if (page->kind == IecLangType::Fbd) {
        const TFbdViewFactory& factory = FbdViewFactory();
        if (!factory) throw Exception(Format("Редактор FBD недоступен: %s"_cp, unit.GetProgramName()));
        TFbdViewEvents events{
            .window = this,
            .programItem = [this] { return item_; },
            .onStateChange = [this] { UpdateState(); },
            .onSwitchView = [this](bool forward) { SwitchPage(forward); },
            .onBreakpointChange = [this](TExecInfo& info, int entry) { BreakPointChanged(info, entry); },
            .execImages = &fbdExecImages_,
        };
        page->view = factory(*page->host, unit, readOnly_, std::move(events));
    } else {
        page->kind = IecLangType::St;
        page->undo = std::make_unique<TBaseUndoRedo>(kMaxUndoSteps);
        // A step that cannot be stored is reported; the edit itself stays.
        page->undo->OnError = [](TObject&, const std::string& message, bool& handled) {
            handled = true;
            ShowErrorFmt("Не удается сохранить данные для отмены последнего действия:\r\r%s"_cp, message);
        };
        page->undo->SetFileName(CreateTempFileName(VelGetSpecialDir(SpecialDir::Temp), "ST_"));
        page->undo->Activate();
        EditorPage* const raw = page.get();
        TStViewEvents events{
            .onChange =
                [this, raw] {
                    raw->unit->SetChanged(true);
                    UpdateState();
                },
            .onCaretChange = [this] { UpdateState(); },
            .onSwitchView = [this](bool forward) { SwitchPage(forward); },
            .onBreakpointChange = [this](TExecInfo& info, int entry) { BreakPointChanged(info, entry); },
            .execImages = &memoExecImages_,
            .bookmarkImages = &memoBookmarkImages_,
        };
        page->view = MakeStPageView(*page->host, unit, *page->undo, readOnly_, std::move(events));
    }
    made = true;
    hosts_->addWidget(page->host);
    page->tab = tabs_->addAction(EditorTabImage(), ToQt(unit.GetProgramName()));
    page->tab->setCheckable(true);
    tabGroup_->addAction(page->tab);
    if (QWidget* const button = tabs_->widgetForAction(page->tab)) button->installEventFilter(this);
    page->tab->setChecked(true);
    hosts_->setCurrentWidget(page->host);
    pages_.push_back(std::move(page));
    return PageCount() - 1;
}

void TfmCustomIecEditor::ActivatePage(int index, bool focus) {
    if (index < 0 || index >= PageCount()) return;
    EditorPage& page = *pages_[index];
    hosts_->setCurrentWidget(page.host);
    page.view->Widget().show();
    if (focus) page.view->Focus();
    page.tab->setChecked(true);
    NotifyActivePage(index);
    if (debugger_ != nullptr) BindOpenedPage(page);
    UpdateState();
}

void TfmCustomIecEditor::NotifyActivePage(int index) {
    EditorPage& page = *pages_[index];
    TObject* const unit = page.unit == program_.Get() ? nullptr : page.unit;
    TObject* const designer = DesignerOf(page.view.get());
    NotifyUnits(this, unit, UnitNotifyCode::ActivePageChanged, designer);
    NotifyUnits(this, unit, UnitNotifyCode::ActivePageUnit);
    NotifyUnits(this, nullptr, UnitNotifyCode::SelectionChanged);
    NotifyUnits(this, nullptr, UnitNotifyCode::ActivePageLanguage, static_cast<int>(page.kind));
    NotifyUnits(this, nullptr, UnitNotifyCode::ActiveDesignerChanged, designer);
}

void TfmCustomIecEditor::PageTabClick(QAction* tab) {
    ActivatePage(IndexOfTab(tab), true);
    UpdateState();
}

void TfmCustomIecEditor::ClosePage(int index) {
    NotifyUnits(this, nullptr, UnitNotifyCode::ActivePageChanged, static_cast<TObject*>(nullptr));
    NotifyUnits(this, nullptr, UnitNotifyCode::ActiveDesignerChanged, static_cast<TObject*>(nullptr));
    std::unique_ptr<EditorPage> page = std::move(pages_[index]);
    pages_.erase(pages_.begin() + index);
    tabGroup_->removeAction(page->tab);
    tabs_->removeAction(page->tab);
    delete page->tab;
    page->view.reset();
    hosts_->removeWidget(page->host);
    delete page->host;
}

void TfmCustomIecEditor::CloseAllPages() {
    while (PageCount() > 0) ClosePage(PageCount() - 1);
}

bool TfmCustomIecEditor::CloseWithQuestion(int index, bool activateNeighbour) {
    if (index < 0 || index >= PageCount()) return true;
    TCustomUnitContainer& unit = *pages_[index]->unit;
    if (unit.IsChanged()) {
        switch (AskYesNoCancelFmt("Сохранить изменения в %s?"_cp, unit.GetProgramName())) {
            case TModalResult::mrYes:
                StorePage(index);
                unit.SetChanged(false);
                break;
            case TModalResult::mrNo: break;
            default: return false;
        }
    }
    ClosePage(index);
    if (activateNeighbour && PageCount() > 0) PageTabClick(pages_[std::min(index, PageCount() - 1)]->tab);
    UpdateState();
    return true;
}

void TfmCustomIecEditor::CloseOtherPages() {
    const int active = ActivePageIndex();
    const TCustomUnitContainer* const kept = active >= 0 ? pages_[active]->unit : nullptr;
    for (int index = PageCount() - 1; index >= 1; --index) {
        if (pages_[index]->unit != kept && !CloseWithQuestion(index, false)) return;
    }
    if (PageCount() > 0) PageTabClick(pages_[std::min(1, PageCount() - 1)]->tab);
}

bool TfmCustomIecEditor::CanClosePage() const {
    return ActivePageIndex() > 0;
}

bool TfmCustomIecEditor::CanCloseOtherPages() const {
    return PageCount() > 2 || (PageCount() > 1 && ActivePageIndex() == 0);
}

void TfmCustomIecEditor::SwitchPage(bool forward) {
    if (PageCount() < 2) return;
    const int active = std::max(ActivePageIndex(), 0);
    const int next = (active + (forward ? 1 : PageCount() - 1)) % PageCount();
    PageTabClick(pages_[next]->tab);
}

void TfmCustomIecEditor::StorePage(int index) {
    EditorPage& page = *pages_[index];
    page.view->Store(*page.unit);
}

// A middle click closes a tab other than the first; a right click also opens the tab menu.
void TfmCustomIecEditor::TabsMousePress(QMouseEvent& event) {
    QAction* const tab = tabs_->actionAt(event.position().toPoint());
    const int index = IndexOfTab(tab);
    if (index < 0) return;
    if (event.button() == Qt::MiddleButton) {
        if (index > 0) CloseWithQuestion(index, true);
        return;
    }
    tab->trigger();
    if (event.button() == Qt::RightButton) tabMenu_->popup(event.globalPosition().toPoint());
}

bool TfmCustomIecEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto& mouse = static_cast<QMouseEvent&>(*event);
        if (mouse.button() == Qt::MiddleButton || mouse.button() == Qt::RightButton) {
            auto* const button = static_cast<QWidget*>(watched);
            QMouseEvent atBar{mouse.type(),           button->mapTo(tabs_, mouse.position()),
                              mouse.globalPosition(), mouse.button(),
                              mouse.buttons(),        mouse.modifiers()};
            TabsMousePress(atBar);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfmCustomIecEditor::PostShowUnitById(std::int32_t unitId) {
    QMetaObject::invokeMethod(
        this, [this, unitId] { ShowUnitById(unitId); }, Qt::QueuedConnection);
}

void TfmCustomIecEditor::ShowUnitById(std::int32_t unitId) {
    if (program_ == nullptr) return;
    TCustomUnitContainer* unit = nullptr;
    if (const int index = program_->IndexOfFunctionId(unitId); index >= 0) {
        unit = &program_->GetFunction(index);
    } else if (const int block = program_->IndexOfBlockId(unitId); block >= 0) {
        unit = &program_->GetBlock(block);
    }
    if (unit == nullptr) return;
    NotifyUnits(nullptr, unit, UnitNotifyCode::ShowDeclarations);
    ActivatePage(OpenPage(*unit), true);
}

// Notifications.

TCustomUnitContainer* TfmCustomIecEditor::UnitOf(TObject* unitOrTemplate) const {
    if (program_ == nullptr || unitOrTemplate == nullptr) return nullptr;
    if (auto* const unit = dynamic_cast<TCustomUnitContainer*>(unitOrTemplate)) return unit;
    if (unitOrTemplate == program_->Template()) return program_;
    for (TCustomUnitContainer* const unit : program_->Units()) {
        if (unitOrTemplate == unit->Template()) return unit;
    }
    return nullptr;
}

void TfmCustomIecEditor::UnitNotification(TObject* sender, TObject* object, int code, const std::any& argument) {
    if (destroying_) return;
    switch (static_cast<UnitNotifyCode>(code)) {
        case UnitNotifyCode::UnitDeleting: {
            auto* const unit = dynamic_cast<TCustomUnitContainer*>(object);
            const int index = IndexOfPage(unit);
            if (unit == nullptr) break;
            for (int other = 0; other < PageCount(); ++other) {
                if (other != index) pages_[other]->view->UnitRemoved(*unit);
            }
            if (index < 0) break;
            const bool wasActive = index == ActivePageIndex();
            const int countBefore = PageCount();
            ClosePage(index);
            if (wasActive) ActivatePage(std::min(index, countBefore - 2), true);
            break;
        }
        case UnitNotifyCode::DeclarationsChanged:
            if (const auto* const record = NotifyArgument<const TUnitChangeRecord*>(argument)) {
                for (const auto& page : pages_) page->view->DeclarationsChanged(*record);
            }
            break;
        case UnitNotifyCode::UnitRenamed:
            if (auto* const unit = dynamic_cast<TCustomUnitContainer*>(object)) UnitsRenamed(*unit);
            break;
        case UnitNotifyCode::OpenUnitPage:
            if (TCustomUnitContainer* const unit = UnitOf(object)) ActivatePage(OpenPage(*unit), true);
            break;
        case UnitNotifyCode::InsertPaletteItem:
            if (IIecPageView* const view = ActiveView(); view != nullptr && !readOnly_) {
                const TElementItem* item = NotifyArgument<const TElementItem*>(argument);
                if (item == nullptr) item = NotifyArgument<TElementItem*>(argument);
                if (item != nullptr) view->InsertPaletteItem(*item);
            }
            break;
        case UnitNotifyCode::DataTypeChanged:
            if (const auto* const notice = NotifyArgument<const TypeChangeNotice*>(argument)) {
                if (program_ != nullptr) program_->DataTypeChanged(*notice);
                for (const auto& page : pages_) page->view->TypeChanged(*notice);
                const bool renamed =
                    notice->kind == TTypeChangeKind::Renamed ||
                    (notice->kind == TTypeChangeKind::DefinitionChanged && notice->oldType != nullptr &&
                     notice->type != nullptr && notice->oldType->TypeName() != notice->type->TypeName());
                if (renamed) NotifyUnits(this, nullptr, UnitNotifyCode::RepaintDeclarations);
                IIecPageView* const view = ActiveView();
                if (notice->kind != TTypeChangeKind::Deleted && notice->kind != TTypeChangeKind::Renamed &&
                    view != nullptr && view->Language() == IecLangType::Fbd) {
                    NotifyUnits(this, nullptr, UnitNotifyCode::DiagramChanged);
                }
            }
            break;
        case UnitNotifyCode::ActiveEditorChanged:
            if (object != nullptr && ActivePageIndex() >= 0) ActivatePage(ActivePageIndex(), true);
            break;
        case UnitNotifyCode::DebugModeChanged: SetReadOnly(NotifyArgument<int>(argument) != 0); break;
        case UnitNotifyCode::StoreUnitPage:
            if (const int index = IndexOfPage(dynamic_cast<TCustomUnitContainer*>(object)); index >= 0) {
                StorePage(index);
            }
            break;
        case UnitNotifyCode::ShowCompilerMessage:
            if (const auto* const source = dynamic_cast<const TIecMessageSource*>(sender)) ShowCompilerMessage(*source);
            break;
        case UnitNotifyCode::SelectDiagramElement:
        case UnitNotifyCode::InspectorSelection:
        case UnitNotifyCode::PaletteInsertState:
        case UnitNotifyCode::CreateVarElements:
        case UnitNotifyCode::CreateConstElements:
            for (const auto& page : pages_) {
                page->view->UnitNotification(sender, object, static_cast<UnitNotifyCode>(code), argument);
            }
            break;
        default: break;
    }
    UpdateState();
}

void TfmCustomIecEditor::UnitsRenamed(TCustomUnitContainer& unit) {
    if (const int index = IndexOfPage(&unit); index >= 0) pages_[index]->view->UnitRenamed(unit);
}

void TfmCustomIecEditor::ShowCompilerMessage(const TIecMessageSource& source) {
    if (program_ == nullptr) return;
    const TCompileMessage& message = source.Message();
    TCustomUnitContainer* unit = nullptr;
    if (EqualsNoCase(message.location, program_->GetProgramName())) {
        unit = program_;
    } else if (TFunction* const function = program_->FindFunctionByName(message.location)) {
        unit = function;
    } else {
        unit = program_->FindBlockByName(message.location);
    }
    if (unit == nullptr) return;
    const int index = OpenPage(*unit);
    ActivatePage(index, true);
    const std::string_view path = message.elementName;
    pages_[index]->view->ShowMessagePlace(message.line, message.column, path.substr(0, path.find('.')));
}

// Checking and compiling.

bool TfmCustomIecEditor::CheckSyntax() {
    if (program_ == nullptr) {
        PlainBox("Не найдена программа для проверки синтаксиса"_cp);
        return false;
    }
    if (!QueryStopDebug()) return true;
    enum class Outcome { Clean, Errors, Cancelled, Failed } outcome = Outcome::Clean;
    {
        const auto busy = SetScreenCursor(Qt::WaitCursor);
        OutputShow(true);
        OutputAddFmt("Проверка синтаксиса программы \"%s\"..."_cp, program_->GetProgramName());
        try {
            FlushViews();
            const TCompileResult result = CheckUnitSyntax(
                program_, WithCompilerDumps(item_ != nullptr ? item_->CompilerEvents() : TCompileEvents{}));
            if (result == TCompileResult::Cancelled) {
                OutputAdd("Проверка синтаксиса программы отменена пользователем"_cp);
                outcome = Outcome::Cancelled;
            } else {
                const TCompilerMessageCounts counts = WriteCompilerMessages({});
                OutputAddFmt("Проверка синтаксиса завершена: ошибок %d, предупреждений %d, подсказок %d"_cp,
                             counts.errors, counts.warnings, counts.hints);
                if (result == TCompileResult::Failure || counts.errors > 0) outcome = Outcome::Errors;
            }
        } catch (const std::exception& error) {
            OutputAddFmt("Неожиданная ошибка: %s"_cp, ReplaceLineBreaks(error.what()));
            OutputAdd("Проверка синтаксиса прервана из-за неожиданной ошибки"_cp);
            outcome = Outcome::Failed;
        }
    }
    switch (outcome) {
        case Outcome::Errors: ShowWarningMsg("Проверка синтаксиса завершена. Обнаружены ошибки"_cp); break;
        case Outcome::Cancelled: ShowInfoMsg("Проверка синтаксиса программы отменена пользователем"_cp); break;
        case Outcome::Failed: ShowErrorMsg("Проверка синтаксиса прервана из-за неожиданной ошибки"_cp); break;
        case Outcome::Clean: ShowInfoMsg("Проверка синтаксиса завершена. Ошибок не обнаружено"_cp); break;
    }
    UpdateState();
    return true;
}

bool TfmCustomIecEditor::Compile(int index, bool /*silent*/) {
    if (program_ == nullptr) {
        PlainBox("Не найдена программа компиляции"_cp);
        return false;
    }
    if (item_ == nullptr) {
        PlainBox("Не найдена ссылка на источник данных. Компиляция программы невозможна"_cp);
        return false;
    }
    const bool compiled = item_->Compile(index, false);
    UpdateState();
    return compiled;
}

// Interfaces.

bool TfmCustomIecEditor::CanFlip(TFlipType flip) {
    auto* const tool = dynamic_cast<IVelFlipTool*>(ActiveView());
    return tool != nullptr && tool->CanFlip(flip);
}

bool TfmCustomIecEditor::CanRotate(TRotateType rotate) {
    auto* const tool = dynamic_cast<IVelFlipTool*>(ActiveView());
    return tool != nullptr && tool->CanRotate(rotate);
}

void TfmCustomIecEditor::Flip(TFlipType flip) {
    if (auto* const tool = dynamic_cast<IVelFlipTool*>(ActiveView())) tool->Flip(flip);
}

void TfmCustomIecEditor::Rotate(TRotateType rotate) {
    if (auto* const tool = dynamic_cast<IVelFlipTool*>(ActiveView())) tool->Rotate(rotate);
}

TDataTreeSource* TfmCustomIecEditor::GetDataSource() {
    TDataTreeItem* const item = item_ != nullptr ? item_->TreeItem() : nullptr;
    return item != nullptr ? item->GetItemSource() : nullptr;
}

TDataTreeItem* TfmCustomIecEditor::GetSelectedItem(int flags) {
    if ((flags & IDataTreeView::kFocusedOnly) != 0 && !IsActive()) return nullptr;
    return item_ != nullptr ? item_->TreeItem() : nullptr;
}

bool TfmCustomIecEditor::CanExecute(TVisualCommand command) {
    IIecPageView* const view = ActiveView();
    IVisualToolTarget* const tools = view != nullptr ? view->VisualTools() : nullptr;
    return tools != nullptr && tools->CanExecute(command);
}

void TfmCustomIecEditor::Execute(TVisualCommand command) {
    IIecPageView* const view = ActiveView();
    if (IVisualToolTarget* const tools = view != nullptr ? view->VisualTools() : nullptr) tools->Execute(command);
}

bool TfmCustomIecEditor::GetSnapToGrid() {
    IIecPageView* const view = ActiveView();
    IVisualToolTarget* const tools = view != nullptr ? view->VisualTools() : nullptr;
    return tools == nullptr || tools->GetSnapToGrid();
}

bool TfmCustomIecEditor::Supports(TVisualCommand command) {
    const int number = static_cast<int>(command);
    return number >= static_cast<int>(TVisualCommand::AlignLeft) &&
           number <= static_cast<int>(TVisualCommand::SpacingVert);
}

std::int32_t TfmCustomIecEditor::GetEditorKind() {
    IIecPageView* const view = ActiveView();
    if (view == nullptr) return 0;
    return view->Language() == IecLangType::Fbd ? 2 : 1;
}

std::int32_t TfmCustomIecEditor::GetInspectorKind() {
    return GetEditorKind() == 2 ? 2 : 0;
}

std::int32_t TfmCustomIecEditor::GetPaletteKind() {
    return GetEditorKind() != 0 ? 1 : 0;
}

std::int32_t TfmCustomIecEditor::GetDesktopKind() {
    switch (GetEditorKind()) {
        case 1: return IsDebugging() ? 2 : 1;
        case 2: return IsDebugging() ? 4 : 3;
        default: return 0;
    }
}

QMenu* TfmCustomIecEditor::GetMainMenu(bool prepare) {
    TdmUnitListActions* const actions = UnitListActions();
    if (program_ == nullptr || actions == nullptr) return nullptr;
    return actions->ProgramMenuFor(*program_, prepare);
}

// A menu or pop-up that is open takes no focus from the window it belongs to.
bool TfmCustomIecEditor::IsActive() {
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != window()) focus = window()->focusWidget();
    return focus != nullptr && (focus == this || isAncestorOf(focus));
}

bool TfmCustomIecEditor::HandlesCommand(TCommonActionType command) {
    switch (command) {
        case TCommonActionType::Undo:
        case TCommonActionType::Redo:
        case TCommonActionType::Cut:
        case TCommonActionType::Copy:
        case TCommonActionType::Paste:
        case TCommonActionType::Delete:
        case TCommonActionType::SelectAll:
        case TCommonActionType::Duplicate:
        case TCommonActionType::Save:
        case TCommonActionType::Print:
        case TCommonActionType::PropsDlg:
        case TCommonActionType::Help: return true;
        default: return false;
    }
}

bool TfmCustomIecEditor::CanExecuteCommand(TCommonActionType command) {
    IIecPageView* const view = ActiveView();
    switch (command) {
        case TCommonActionType::Redo:
        case TCommonActionType::Help: return false;
        case TCommonActionType::Save: return CanSave();
        case TCommonActionType::SelectAll:
        case TCommonActionType::Print: return view != nullptr;
        default: return view != nullptr && view->CanExecuteCommand(command);
    }
}

void TfmCustomIecEditor::ExecuteCommand(TCommonActionType command) {
    IIecPageView* const view = ActiveView();
    switch (command) {
        case TCommonActionType::Redo:
        case TCommonActionType::Help:
        case TCommonActionType::Print: return;
        case TCommonActionType::Save: Save(); return;
        default:
            if (view != nullptr) view->ExecuteCommand(command);
            if (command == TCommonActionType::PropsDlg) NotifyUnits(this, nullptr, UnitNotifyCode::DiagramChanged);
            UpdateState();
            return;
    }
}

// Keys that reach the window: page switching; the rest is the diagram's.
void TfmCustomIecEditor::keyPressEvent(QKeyEvent* event) {
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    if (control && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        SwitchPage(event->key() == Qt::Key_Tab && !event->modifiers().testFlag(Qt::ShiftModifier));
        return;
    }
    IIecPageView* const view = ActiveView();
    if (view != nullptr && view->Language() == IecLangType::Fbd) {
        view->KeyPressed(*event);
        return;
    }
    QWidget::keyPressEvent(event);
}

// On a diagram the wheel zooms with Ctrl and scrolls without; the event never goes further.
void TfmCustomIecEditor::wheelEvent(QWheelEvent* event) {
    IIecPageView* const view = ActiveView();
    if (view == nullptr || view->Language() != IecLangType::Fbd) return QWidget::wheelEvent(event);
    view->WheelTurned(*event);
    event->accept();
}

// The window state.

std::string TfmCustomIecEditor::StatusText(int panel) const {
    return panel >= 0 && panel < 4 ? FromQt(panels_[panel]->text()) : std::string{};
}

void TfmCustomIecEditor::SetPositionPanel(const IIecPageView* view) {
    QLabel& panel = *panels_[0];
    if (view == nullptr) {
        panel.clear();
        positionImage_->hide();
        return;
    }
    auto* const page = const_cast<IIecPageView*>(view);
    if (!page->PositionImage()) {
        panel.setIndent(2);
        panel.setText(ToQt(page->PositionText()));
        positionImage_->hide();
        return;
    }
    // A diagram keeps the text of the last mouse position; coming from a text page it starts empty.
    if (positionImage_->isHidden()) panel.clear();
    positionImage_->show();
    panel.setIndent(0);
    if (const std::string text = page->PositionText(); !text.empty()) panel.setText(ToQt(text));
}

void TfmCustomIecEditor::UpdateState() {
    if (destroying_) return;
    for (QWidget* parent = parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (auto* const tab = dynamic_cast<IVelEditorTab*>(parent)) {
            tab->SetCaption(program_ != nullptr ? MarkedName(*program_) : std::string{});
            break;
        }
    }
    for (const auto& page : pages_) page->tab->setText(ToQt(MarkedName(*page->unit)));
    const int active = ActivePageIndex();
    const EditorPage* const page = active >= 0 ? pages_[active].get() : nullptr;
    panels_[1]->setText(page != nullptr && page->unit->IsChanged() ? ToQt("Изменено"_cp) : QString{});
    SetPositionPanel(page != nullptr ? page->view.get() : nullptr);
    if (debugger_ != nullptr) {
        const std::int32_t cycle = debugger_->GetRunCount();
        const std::int32_t limit = debugger_->CycleLimit();
        panels_[2]->setText(ToQt(limit <= 0 ? Format("Текущий цикл: %d"_cp, cycle)
                                            : Format("Текущий цикл: %d из %d"_cp, cycle, limit)));
        panels_[3]->setText(ToQt(debugger_->State() == TDebuggerState::Running ? "Режим отладки: Исполнение"_cp
                                                                               : "Режим отладки: Пауза"_cp));
    } else {
        panels_[2]->clear();
        panels_[3]->setText(ToQt(readOnly_ ? "Только чтение"_cp : "Режим редактирования"_cp));
    }
}

}  // namespace velmora
