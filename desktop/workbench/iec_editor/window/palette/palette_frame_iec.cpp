#include "desktop/workbench/iec_editor/window/palette/palette_frame_iec.h"

#include <QApplication>
#include <QMouseEvent>

#include "desktop/designer/editor/designer.h"
#include "desktop/iec/model/catalogue/template_store.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/iec/model/units/unit.h"
#include "desktop/iec/model/units/unit_template.h"
#include "desktop/workbench/iec_editor/declarations/unit_list_actions.h"
#include "desktop/workbench/iec_editor/window/editor_pictures.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "platform/os/cp1251.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"

namespace velmora {

namespace {

constexpr int kFbdAndUnitValue = -3;
constexpr int kStandardFunctionImage = 6;
constexpr int kHostFunctionImage = 7;
constexpr int kProgramFunctionImage = 8;
constexpr int kStandardBlockImage = 10;
constexpr int kHostBlockImage = 11;
constexpr int kProgramBlockImage = 12;

template <class Item>
std::unique_ptr<TElementItem> FbdItem(std::string_view caption, int image) {
    auto item = TElementItem::CreateItem<Item>(caption, image);
    item->value = kFbdAndUnitValue;
    return item;
}

std::unique_ptr<TElementItem> UnitItem(TCustomUnitTemplate& unitTemplate, TElementItemKind kind, int image) {
    std::unique_ptr<TIecElementItem> item;
    if (unitTemplate.UnitClass() == ucFunction) {
        item = TElementItem::CreateItem<TIecFunctionElementItem>(unitTemplate.UnitName(), image);
    } else {
        item = TElementItem::CreateItem<TIecBlockElementItem>(unitTemplate.UnitName(), image);
    }
    item->kind = kind;
    item->value = kFbdAndUnitValue;
    item->SetUnitTemplate(&unitTemplate);
    return item;
}

const TCustomUnitTemplate* TemplateOf(const TElementItem* item) {
    const auto* const iecItem = dynamic_cast<const TIecElementItem*>(item);
    return iecItem != nullptr ? iecItem->UnitTemplate() : nullptr;
}

}  // namespace

TfrElementPaletteIEC::TfrElementPaletteIEC(QWidget* parent)
    : TfrElementPalette{parent}, watcher_{NewOwned<TProgramWatcher>()} {
    setObjectName("frElementPaletteIEC");
    // Items of the program's page point at its units: they go with the program.
    watcher_->onRemove = [this](TComponent& component) {
        if (&component != static_cast<TComponent*>(program_.Get())) return;
        program_ = nullptr;
        if (filled_) RebuildProgramNode();
        language_ = kPaletteNoLanguage;
    };
    btSelectNone().setIcon(PaletteSelectNoneImage());
    connect(&btSelectNone(), &QToolButton::clicked, this, [this] { ResetSelection(); });
    link_.kind = static_cast<int>(UnitNotifyLinkKind::Palette);
    link_.handler = [this](TObject* sender, TObject* object, int code, const std::any& argument) {
        Notified(sender, object, code, argument);
    };
    GetUnitNotifyCenter().AddLink(link_);
    for (int kind = static_cast<int>(TElementItemKind::Element); kind <= static_cast<int>(TElementItemKind::HostUnit);
         ++kind) {
        DraggableKinds().insert(kind);
    }
    vtPalette().viewport()->installEventFilter(this);
    vtPalette().setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&vtPalette(), &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        if (TdmUnitListActions* const actions = UnitListActions()) {
            actions->UnitPalettePopup().popup(vtPalette().viewport()->mapToGlobal(point));
        }
    });
}

TfmCustomIecEditor* TfrElementPaletteIEC::Editor() const {
    return editor_.data();
}

TDataTreeSource* TfrElementPaletteIEC::GetDataSource() {
    return editor_ != nullptr ? editor_->GetDataSource() : nullptr;
}

TDataTreeItem* TfrElementPaletteIEC::GetSelectedItem(int flags) {
    if (editor_ == nullptr) return nullptr;
    if ((flags & IDataTreeView::kFocusedOnly) != 0 && !vtPalette().hasFocus()) return nullptr;
    IIecProgramItem* const item = editor_->ProgramItem();
    return item != nullptr ? item->TreeItem() : nullptr;
}

TfrElementPaletteIEC::~TfrElementPaletteIEC() {
    GetUnitNotifyCenter().RemoveLink(link_);
    if (TProgram* const program = program_) program->RemoveFreeNotification(*watcher_);
}

// A left press on an item and a move beyond the drag distance drag the item onto a diagram or a text page.
bool TfrElementPaletteIEC::eventFilter(QObject* watched, QEvent* event) {
    if (watched != vtPalette().viewport()) return TfrElementPalette::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const auto& press = static_cast<const QMouseEvent&>(*event);
        pressedAt_ = press.position().toPoint();
        pressedItem_ = press.button() == Qt::LeftButton ? ElementOf(vtPalette().itemAt(pressedAt_)) : nullptr;
    } else if (event->type() == QEvent::MouseMove) {
        const auto& move = static_cast<const QMouseEvent&>(*event);
        TElementItem* const item = DraggedElement();
        if ((move.buttons() & Qt::LeftButton) != 0 && item != nullptr && item == pressedItem_ &&
            (move.position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
            pressedItem_ = nullptr;
            TPaletteItemObject dragged{*item};
            DragObject(vtPalette(), dragged);
            EndDrag();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        pressedItem_ = nullptr;
    }
    return TfrElementPalette::eventFilter(watched, event);
}

TElementPage* TfrElementPaletteIEC::PageOfNumber(IecPalettePage number) const {
    TElements& elements = const_cast<TfrElementPaletteIEC*>(this)->Elements();
    for (int i = 0; i < elements.GetCount(); ++i) {
        if (elements.GetPage(i).Kind() == static_cast<int>(number)) return &elements.GetPage(i);
    }
    return nullptr;
}

void TfrElementPaletteIEC::BuildFbdPage() {
    TElementPage& page = Elements().GetPageByName("FBD", static_cast<int>(IecPalettePage::Fbd));
    page.AddItem(FbdItem<TIecTextElementItem>("Текст"_cp, 30));
    page.AddItem(FbdItem<TIecVarElementItem>("Переменная"_cp, 22));
    page.AddItem(FbdItem<TIecNamedConstElementItem>("Константа"_cp, 24));
    page.AddItem(FbdItem<TIecFunctionElementItem>("Функция"_cp, 20));
    page.AddItem(FbdItem<TIecBlockElementItem>("Блок"_cp, 21));
    page.AddItem(FbdItem<TIecReturnElementItem>("Выход из подпрограммы"_cp, 27));
    page.AddItem(FbdItem<TIecGotoElementItem>("Переход на метку"_cp, 26));
    page.AddItem(FbdItem<TIecLabelElementItem>("Метка"_cp, 25));
    page.AddItem(FbdItem<TIecLineElementItem>("Линия соединения"_cp, 28));
    page.AddItem(FbdItem<TIecLineCrossElementItem>("Пересечение линий"_cp, 29));
    page.Sort();
}

void TfrElementPaletteIEC::BuildStPage() {
    TElementPage& page = Elements().GetPageByName("ST", static_cast<int>(IecPalettePage::St));
    for (auto& item : MakeStTemplateItems()) page.AddItem(std::move(item));
    page.Sort();
}

void TfrElementPaletteIEC::BuildLibraryPages() {
    TTemplateStore& store = GetTemplateStore();
    for (int i = 0; i < store.GetPageCount(); ++i) {
        TTemplatePage& source = store.GetPage(i);
        if (source.Kind() != TemplatePageKind::Standard && source.Kind() != TemplatePageKind::Host) continue;
        TElementPage& page = Elements().GetPageByName(source.Caption(), static_cast<int>(IecPalettePage::Library));
        for (int t = 0; t < source.GetCount(); ++t) {
            TCustomUnitTemplate& unitTemplate = source.GetTemplate(t);
            const bool function = unitTemplate.UnitClass() == ucFunction;
            if (unitTemplate.UnitKind() == ukStd) {
                page.AddItem(UnitItem(unitTemplate, TElementItemKind::StandardUnit,
                                      function ? kStandardFunctionImage : kStandardBlockImage));
            } else if (unitTemplate.UnitKind() == ukVelLib) {
                page.AddItem(UnitItem(unitTemplate, TElementItemKind::HostUnit,
                                      function ? kHostFunctionImage : kHostBlockImage));
            }
        }
    }
    // Every page after the first two is sorted, or goes when it has nothing to offer.
    TElements& elements = Elements();
    for (int i = elements.GetCount() - 1; i >= 1; --i) {
        TElementPage& page = elements.GetPage(i);
        if (page.Kind() != static_cast<int>(IecPalettePage::Library)) continue;
        if (page.GetCount() > 0) {
            page.Sort();
        } else {
            elements.DeletePage(&page);
        }
    }
}

void TfrElementPaletteIEC::BuildProgramPage() {
    if (TElementPage* const old = PageOfNumber(IecPalettePage::Program)) Elements().DeletePage(old);
    TProgram* const program = program_.Get();
    if (program == nullptr || program->Template() == nullptr) return;
    TElementPage& page =
        Elements().GetPageByName(program->Template()->UnitName(), static_cast<int>(IecPalettePage::Program));
    for (int i = 0; i < program->GetFunctionCount(); ++i) {
        if (TCustomUnitTemplate* const unitTemplate = program->GetFunction(i).Template()) {
            page.AddItem(UnitItem(*unitTemplate, TElementItemKind::Element, kProgramFunctionImage));
        }
    }
    for (int i = 0; i < program->GetBlockCount(); ++i) {
        if (TCustomUnitTemplate* const unitTemplate = program->GetBlock(i).Template()) {
            page.AddItem(UnitItem(*unitTemplate, TElementItemKind::Element, kProgramBlockImage));
        }
    }
}

QTreeWidgetItem& TfrElementPaletteIEC::AddRoot(TElementPage& page) {
    QTreeWidgetItem& root = AddGroup(page.caption);
    root.setIcon(0, PaletteImage(kPalettePageImage, kPaletteOpenPageImage));
    for (int i = 0; i < page.GetCount(); ++i) {
        TElementItem& item = page.GetItem(i);
        AddElement(root, item).setIcon(0, PaletteImage(item.imageIndex, item.selectedIndex));
    }
    return root;
}

void TfrElementPaletteIEC::FillPalette() {
    if (filled_) return;
    filled_ = true;
    BuildFbdPage();
    BuildStPage();
    BuildLibraryPages();
    BuildProgramPage();
    TElements& elements = Elements();
    for (int i = 0; i < elements.GetCount(); ++i) {
        TElementPage& page = elements.GetPage(i);
        if (page.Kind() == static_cast<int>(IecPalettePage::Program)) continue;
        page.visible = true;
        QTreeWidgetItem& root = AddRoot(page);
        if (page.Kind() == static_cast<int>(IecPalettePage::Fbd)) fbdRoot_ = &root;
        if (page.Kind() == static_cast<int>(IecPalettePage::St)) stRoot_ = &root;
    }
    if (TElementPage* const page = PageOfNumber(IecPalettePage::Program)) programRoot_ = &AddRoot(*page);
    ShowLanguageRoots();
}

void TfrElementPaletteIEC::RebuildProgramNode() {
    QTreeWidgetItem* const focused = vtPalette().currentItem();
    const bool hadFocus =
        programRoot_ != nullptr && focused != nullptr && (focused == programRoot_ || focused->parent() == programRoot_);
    const bool expanded = hadFocus && programRoot_->isExpanded();
    delete programRoot_;
    programRoot_ = nullptr;
    BuildProgramPage();
    if (TElementPage* const page = PageOfNumber(IecPalettePage::Program)) programRoot_ = &AddRoot(*page);
    if (hadFocus && programRoot_ != nullptr) {
        vtPalette().setCurrentItem(programRoot_);
        programRoot_->setExpanded(expanded);
    }
}

void TfrElementPaletteIEC::SetProgram(TProgram* program) {
    if (program == program_.Get() && filled_) return;
    if (TProgram* const old = program_) old->RemoveFreeNotification(*watcher_);
    program_ = program;
    if (program != nullptr) program->FreeNotification(*watcher_);
    if (filled_) RebuildProgramNode();
    if (program == nullptr) language_ = kPaletteNoLanguage;
}

void TfrElementPaletteIEC::SetLanguage(int language) {
    if (language == language_) return;
    language_ = language;
    ShowLanguageRoots();
}

// The library and program roots are always shown.
void TfrElementPaletteIEC::ShowLanguageRoots() {
    if (fbdRoot_ != nullptr) fbdRoot_->setHidden(language_ != kPaletteFbd);
    if (stRoot_ != nullptr) stRoot_->setHidden(language_ != kPaletteSt);
}

bool TfrElementPaletteIEC::CanInsert() {
    const TElementItem* const item = FocusedElement();
    if (item == nullptr || program_.Get() == nullptr) return false;
    const int kind = static_cast<int>(item->kind);
    const int fromUnits = static_cast<int>(TElementItemKind::UserUnit);
    const int last = static_cast<int>(TElementItemKind::HostUnit) + 1;  // kinds to 6 reach the editor
    if (language_ == kPaletteSt) return kind >= static_cast<int>(TElementItemKind::CodeTemplate) && kind <= last;
    if (language_ == kPaletteFbd) {
        const bool fbdKind = kind == static_cast<int>(TElementItemKind::Element) || (kind >= fromUnits && kind <= last);
        return fbdKind && item->creationKind == TCreationKind::ClickRect;
    }
    return false;
}

void TfrElementPaletteIEC::InsertSelected() {
    TElementItem* const item = FocusedElement();
    if (item == nullptr || !CanInsert()) return;
    NotifyUnits(this, nullptr, UnitNotifyCode::InsertPaletteItem, static_cast<const TElementItem*>(item));
    ResetSelection();
}

bool TfrElementPaletteIEC::SelectById(int elementId) {
    TElementPage* const page = Elements().FindPage("FBD");
    if (page == nullptr) return false;
    for (int i = 0; i < page->GetCount(); ++i) {
        TElementItem& item = page->GetItem(i);
        if (item.elementType != elementId) continue;
        SetDesignerElement(&item);
        return true;
    }
    return false;
}

// No item of this palette is of the user library's kind, so the source text stays out of reach from here.
bool TfrElementPaletteIEC::CanShowUnitSource() {
    const TElementItem* const item = FocusedElement();
    return item != nullptr && item->kind == TElementItemKind::UserUnit;
}

void TfrElementPaletteIEC::ShowUnitSource() {
    if (!CanShowUnitSource()) return;
    const TCustomUnitTemplate* const unitTemplate = TemplateOf(FocusedElement());
    NotifyUnits(this, const_cast<TCustomUnitTemplate*>(unitTemplate), UnitNotifyCode::OpenUnitPage, 0);
}

bool TfrElementPaletteIEC::BelongsToProgram(const TCustomUnitTemplate& unitTemplate) const {
    const TProgram* const program = program_.Get();
    if (program == nullptr) return false;
    if (unitTemplate.UnitClass() == ucBlock) return program->IndexOfBlockId(unitTemplate.UnitId()) >= 0;
    if (unitTemplate.UnitClass() == ucFunction) return program->IndexOfFunctionId(unitTemplate.UnitId()) >= 0;
    return false;
}

void TfrElementPaletteIEC::RemoveUnitItem(const TCustomUnitTemplate& unitTemplate) {
    TElementPage* const page = PageOfNumber(IecPalettePage::Program);
    if (page == nullptr || programRoot_ == nullptr) return;
    for (int i = 0; i < page->GetCount(); ++i) {
        TElementItem& item = page->GetItem(i);
        if (TemplateOf(&item) != &unitTemplate) continue;
        for (int n = 0; n < programRoot_->childCount(); ++n) {
            if (ElementOf(programRoot_->child(n)) == &item) delete programRoot_->child(n);
        }
        page->DeleteItem(i);
        return;
    }
}

void TfrElementPaletteIEC::Notified(TObject* /*sender*/, TObject* object, int code, const std::any& argument) {
    switch (static_cast<UnitNotifyCode>(code)) {
        case UnitNotifyCode::UnitAdded:
        case UnitNotifyCode::DeclarationsChanged:
            if (const auto* const unitTemplate = dynamic_cast<const TCustomUnitTemplate*>(object);
                unitTemplate != nullptr && BelongsToProgram(*unitTemplate)) {
                RebuildProgramNode();
            }
            break;
        case UnitNotifyCode::UnitDeleting:
            if (const auto* const unit = dynamic_cast<const TCustomUnitContainer*>(object);
                unit != nullptr && unit->Template() != nullptr && BelongsToProgram(*unit->Template())) {
                RemoveUnitItem(*unit->Template());
            }
            break;
        case UnitNotifyCode::UnitRenamed:
            // The program's page is captioned with its name, which a rename in the project tree changes.
            if (object != nullptr && object == static_cast<TObject*>(program_.Get())) RebuildProgramNode();
            break;
        case UnitNotifyCode::ElementInserting: SelectById(NotifyArgument<int>(argument)); break;
        case UnitNotifyCode::ActivePageLanguage: SetLanguage(NotifyArgument<int>(argument)); break;
        case UnitNotifyCode::ActiveDesignerChanged:
            SetDesigner(dynamic_cast<TVelDesigner*>(NotifyArgument<TObject*>(argument)));
            break;
        case UnitNotifyCode::ElementChanged: ResetSelection(); break;
        case UnitNotifyCode::ActiveEditorChanged:
            if (auto* const window = dynamic_cast<TfmCustomIecEditor*>(object)) {
                editor_ = window;
                SetProgram(window->Unit());
            } else {
                editor_ = nullptr;
                SetProgram(nullptr);
            }
            break;
        default: break;
    }
}

}  // namespace velmora
