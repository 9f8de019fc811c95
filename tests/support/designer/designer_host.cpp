#include "tests/support/designer/designer_host.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/model/undo_journal.h"
#include "desktop/designer/properties/property_editors.h"
#include "desktop/designer/transfer/transfer_format.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/controls/scheme_action.h"
#include "desktop/mimic/controls/sound_element.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/lines.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"
#include "platform/ui/control_host.h"
#include "platform/ui/input_events.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kInspectorWidth = 260;

// The verbs of a line: a node where the right click was, and the line drawn on from its nearer end.
class LineEditor : public TVelComponentEditor {
public:
    using TVelComponentEditor::TVelComponentEditor;
    // Picks the palette's line before a line is drawn on.
    std::function<void()> pickLine;

    void PrepareItem(int index, TMenuItem& item) override {
        TVelComponentEditor::PrepareItem(index, item);
        if (!item.enabled || GetDesigner() == nullptr) return;
        if (GetVerbInfo(index).kind == param_kind::kInsertNode)
            item.enabled = GetDesigner()->IsContextElementSelected();
        if (GetVerbInfo(index).kind == param_kind::kContinueLine) item.enabled = GetDesigner()->CanContinueLine();
    }

protected:
    void InitVerbs() override {
        AddVerb("Вставить узел"_cp, "Вставка узла в указанную позицию"_cp, param_kind::kInsertNode,
                [this] { GetDesigner()->InsertNodeAtContextPoint(); });
        AddVerb("Продолжить линию"_cp, "Продолжение линии с ближайшего конца"_cp, param_kind::kContinueLine, [this] {
            if (pickLine) pickLine();
            GetDesigner()->ContinueLine();
        });
    }
};

// A palette button: a click picks the element, a double click inserts it at the visible top left corner.
class PaletteButton : public QToolButton {
public:
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (onDoubleClick) onDoubleClick();
        event->accept();
    }
};

void Guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        ShowErrorMsg(error.what(), false);
    }
}

}  // namespace

DesignerHost::DesignerHost(QWidget* parent) : QWidget{parent} {
    RegisterShapeClasses();
    RegisterControlClasses();
    RegisterStandardPropertyEditors();
    RegisterComponentEditorClass(TMsLine::StaticClass(), [this](TComponent& component, IVelDesigner* designer) {
        auto editor = std::make_unique<LineEditor>(&component, designer);
        editor->pickLine = [this] { Pick(PaletteItem("TMsLine")); };
        editor->Init();
        return std::unique_ptr<TVelComponentEditor>{std::move(editor)};
    });
    RegisterComponentImage(TMsContextMenu::StaticClass(), "MS_CONTEXT_MENU");
    RegisterComponentImage(TMsSound::StaticClass(), "MS_SOUND");
    RegisterComponentImage(TMsAction::StaticClass(), "MS_ACTION");
    AddShapePaletteItems(palette_);
    AddControlPaletteItems(palette_);

    box_ = NewOwned<TDesignScrollBox>();
    box_->SetBounds({0, 0, 640, 480});
    surfaceHost_ = new ControlHost{*box_, this};
    inspector_ = new TVelObjectInspector{this};
    inspector_->setFixedWidth(kInspectorWidth);
    paletteRow_ = new QToolBar{this};
    BuildPalette();

    auto* const body = new QHBoxLayout;
    body->addWidget(surfaceHost_, 1);
    body->addWidget(inspector_);
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(paletteRow_);
    layout->addLayout(body, 1);

    const std::pair<QKeySequence, std::function<void()>> shortcuts[] = {
        {QKeySequence{Qt::CTRL | Qt::Key_Z}, [this] { Guarded([this] { designer_.Undo(); }); }},
        {QKeySequence{Qt::CTRL | Qt::Key_C}, [this] { designer_.CopySelection(); }},
        {QKeySequence{Qt::CTRL | Qt::Key_X}, [this] { designer_.CutSelection(); }},
        {QKeySequence{Qt::CTRL | Qt::Key_V}, [this] { designer_.PasteSelection(); }},
        {QKeySequence{Qt::CTRL | Qt::Key_Equal}, [this] { Zoom(1); }},
        {QKeySequence{Qt::CTRL | Qt::Key_Minus}, [this] { Zoom(-1); }},
        {QKeySequence{Qt::CTRL | Qt::Key_0}, [this] { Zoom(0); }},
    };
    for (const auto& [keys, action] : shortcuts) {
        auto* const shortcut = new QShortcut{keys, this};
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    }
    SetDesignerSettingsFolder(UserSettingsFolder() / "designer");
    undoFile_ = CreateTempFileName(std::filesystem::temp_directory_path(), "MSD");
    designer_.SetUndoFileName(undoFile_.string());
    Connect();
    Load({});
    resize(960, 600);
}

DesignerHost::~DesignerHost() {
    inspector_->SetDesigner(nullptr);
    surfaceHost_->Surface().SetDesigner(nullptr);
}

QWidget& DesignerHost::PaletteRow() {
    return *paletteRow_;
}

void DesignerHost::BuildPalette() {
    for (int page = 0; page < palette_.GetCount(); ++page) {
        TElementPage& items = palette_.GetPage(page);
        for (int i = 0; i < items.GetCount(); ++i) {
            TElementItem& item = items.GetItem(i);
            auto* const button = new PaletteButton;
            button->setText(ToQt(item.Caption()));
            button->setCheckable(true);
            button->setAutoRaise(true);
            button->setObjectName(item.elementClass != nullptr ? QString::fromLatin1(item.elementClass->Name()) : "");
            connect(button, &QToolButton::clicked, this, [this, &item, button](bool checked) {
                Pick(checked ? &item : nullptr);
                button->setChecked(checked);
            });
            button->onDoubleClick = [this, &item] { Guarded([&] { InsertAtVisibleTopLeft(item); }); };
            paletteRow_->addWidget(button);
            buttons_.push_back(button);
        }
    }
}

TElementItem* DesignerHost::PaletteItem(std::string_view className) {
    for (int page = 0; page < palette_.GetCount(); ++page) {
        TElementPage& items = palette_.GetPage(page);
        for (int i = 0; i < items.GetCount(); ++i) {
            TElementItem& item = items.GetItem(i);
            if (item.elementClass != nullptr && item.elementClass->Name() == className) return &item;
        }
    }
    return nullptr;
}

void DesignerHost::Pick(TElementItem* item) {
    designer_.SetCreationItem(item);
    for (QToolButton* const button : buttons_) {
        const bool chosen = item != nullptr && item->elementClass != nullptr &&
                            button->objectName() == QString::fromLatin1(item->elementClass->Name());
        button->setChecked(chosen);
    }
}

void DesignerHost::InsertAtVisibleTopLeft(TElementItem& item) {
    const double scale = scheme_->GetScale();
    const TPoint scrolled = box_->ScrollPosition();
    designer_.SetCreationItem(&item);
    designer_.InsertComponentAt({RoundOutward(scrolled.x / scale), RoundOutward(scrolled.y / scale)}, false);
    Pick(nullptr);
}

void DesignerHost::Zoom(int step) {
    const double current = scheme_->GetScale();
    double next = 1;
    if (step > 0 && !GetNextScaleStep(next, current)) return;
    if (step < 0 && !GetPrevScaleStep(next, current)) return;
    if (next == current) return;
    scheme_->SetScale(next);
    designer_.UpdateDots();
    designer_.Modified();
}

void DesignerHost::Load(std::string_view text) {
    inspector_->UpdateComponents({});
    designer_.SetRoot(nullptr);
    Owned<TScheme> scheme = text.empty() ? NewOwned<TScheme>() : TextToScheme(text);
    if (text.empty()) {
        scheme->SetName("Scheme1");
        scheme->SetBounds({0, 0, 1200, 900});
    }
    scheme->SetDesigning(true);
    scheme->SetParent(box_.Get());
    scheme_ = std::move(scheme);
    Attach();
}

void DesignerHost::Attach() {
    designer_.SetRoot(scheme_.Get());
    surfaceHost_->Surface().SetDesigner(&designer_);
    inspector_->SetDesigner(&designer_);
    designer_.CreateComponentContainers();
    designer_.SelectComponent(scheme_.Get());
}

std::string DesignerHost::Text() {
    return SchemeToText(*scheme_);
}

void DesignerHost::SetReadOnly(bool readOnly) {
    scheme_->SetReadOnly(readOnly);
    inspector_->Rebuild();
}

void DesignerHost::Connect() {
    const auto selectionChanged = [this](TVelDesigner& designer) {
        inspector_->UpdateComponents(*designer.GetSelection());
    };
    designer_.OnSelectionChange = selectionChanged;
    designer_.CurrentShiftState = [] { return velmora::CurrentShiftState(); };
    designer_.OnKeySelect = selectionChanged;
    designer_.OnModified = [this](TVelDesigner&) {
        scheme_->SetModified(true);
        inspector_->RefreshValues();
    };
    designer_.OnEndCreate = [this](TVelDesigner&) { Pick(nullptr); };
    designer_.OnCanUndo = [this](TVelDesigner& designer, bool& result) {
        result = designer.UndoJournal() != nullptr && designer.UndoJournal()->CanUndo();
    };
    designer_.OnCanPaste = [](TVelDesigner&, bool& result) {
        result = ClipboardHasObjects(transfer_format::kMnemoElement);
    };
    designer_.OnCopy = [](TVelDesigner&, const TComponentSelection& list, std::string& error, bool& failed) {
        try {
            const std::string header =
                MakeTransferHeader("", "", transfer_format::kMnemoElement, static_cast<int>(list.size()));
            failed = !CopyObjectsToClipboard(header, transfer_format::kMnemoElement, list);
        } catch (const std::exception& problem) {
            error = problem.what();
            failed = true;
        }
    };
    designer_.OnPaste = [](TVelDesigner&, TPastedComponents& pasted, std::string& error, bool& failed) {
        std::string guid;
        if (!PasteObjectsFromClipboard(pasted.components, guid, &pasted.unresolved)) {
            error = "Неверный формат данных"_cp;
            failed = true;
        }
    };
    designer_.OnCanDelete = [this](TVelDesigner&, TComponent& component, std::string& text, bool& allowed) {
        if (!templateNames.contains(component.Name())) return;
        text = Format(
            "Невозможно удалить элемент \"%s\", поскольку он принадлежит шаблону, на основе которого "
            "создана данная мнемосхема."_cp,
            component.Name());
        allowed = false;
    };
    designer_.OnContextMenu = [](TVelDesigner&, TVelComponentEditor* editor, TMenuItems& menu,
                                 const std::function<void(int)>& onVerb) {
        if (editor != nullptr) menu = editor->MakeMenuItems(onVerb);
    };
    designer_.OnGetVisibleRect = [this](TVelDesigner&, TRect& rect) {
        rect = box_->ClientRect().Moved(box_->MapTo(*scheme_, {}));
    };
}

}  // namespace velmora
