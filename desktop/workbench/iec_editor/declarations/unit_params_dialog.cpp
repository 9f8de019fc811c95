#include "desktop/workbench/iec_editor/declarations/unit_params_dialog.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "desktop/common/grid/grid_view.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/iec/model/editing/names.h"
#include "desktop/iec/model/language/identifiers.h"
#include "desktop/iec/model/types/data_type.h"
#include "desktop/iec/model/types/type_bodies.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/iec/model/values/literals.h"
#include "desktop/iec/model/values/value_text.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kInputs = 0;
constexpr int kOutputs = 1;
constexpr int kMaxVars = 32;
constexpr int kMinFaceWidth = 40;
constexpr int kFaceWidthStep = 10;
constexpr int kPinRow = 20;  // pixels a pin, the title row and the bottom row
constexpr int kPinLength = 10;
constexpr int kShadeDrop = 150;
enum Column : int { NameColumn = 0, TypeColumn = 1, ValueColumn = 2, PinColumn = 3 };
constexpr int kColumnWidths[] = {120, 120, 120, 90};

// The words of one list in the dialog's messages.
struct ListTexts {
    std::string_view ownKind;     // "входной переменной"
    std::string_view holderKind;  // "входная переменная"
    std::string_view addFailed;
    std::string_view deleteQuestion;
    std::string_view deleteFailed;
    std::string_view deleteAllQuestion;
    std::string_view deleteAllFailed;
    std::string_view moveFailed;
    std::string_view baseName;
};

const ListTexts kListTexts[] = {
    {.ownKind = "входной переменной"_cp,
     .holderKind = "входная переменная"_cp,
     .addFailed = "Не удается добавить входную переменную из-за следующей ошибки:\r\n\r\n%s"_cp,
     .deleteQuestion = "Вы действительно хотите удалить входную переменную %s?"_cp,
     .deleteFailed = "Не удается удалить входную переменную из-за следующей ошибки\r\n\r\n%s"_cp,
     .deleteAllQuestion = "Вы действительно хотите удалить все входные переменные?"_cp,
     .deleteAllFailed = "Не удается удалить все входные переменные из-за следующей ошибки\r\n\r\n%s"_cp,
     .moveFailed = "Не удается переместить входную переменную из-за следующей ошибки\r\n\r\n%s"_cp,
     .baseName = "IN"},
    {.ownKind = "выходной переменной"_cp,
     .holderKind = "выходная переменная"_cp,
     .addFailed = "Не удается добавить выходную переменную из-за следующей ошибки:\r\n\r\n%s"_cp,
     .deleteQuestion = "Вы действительно хотите удалить выходную переменную %s?"_cp,
     .deleteFailed = "Не удается удалить выходную переменную из-за следующей ошибки\r\n\r\n%s"_cp,
     .deleteAllQuestion = "Вы действительно хотите удалить все выходные переменные?"_cp,
     .deleteAllFailed = "Не удается удалить все выходные переменные из-за следующей ошибки\r\n\r\n%s"_cp,
     .moveFailed = "Не удается переместить выходную переменную из-за следующей ошибки\r\n\r\n%s"_cp,
     .baseName = "OUT"},
};

std::string_view TakenName() {
    return "Нельзя использовать имя \"%s\" для %s, так как уже существует %s с таким именем"_cp;
}

// The initial value as the variable's own type gives it; the dialog's copy has no program above it to ask.
std::string ValueTextOf(const TCustomVar& variable, const TDataType& type) {
    const TCustomInitValue& value = variable.InitValue();
    switch (type.TypeClass()) {
        case TTypeClass::tcBasic: {
            const IecTypeNo root = IsElementaryType(type.TypeNo()) ? type.TypeNo() : GetBasicTypeNo(type);
            return root == kStringType ? value.GetStringValue() : TypedValueToStr(root, value.GetValue());
        }
        case TTypeClass::tcEnum: {
            const std::vector<std::string> names = type.Container()->GetValueNames();
            const std::int32_t ordinal = value.GetOrdValue();
            return ordinal >= 0 && ordinal < static_cast<std::int32_t>(names.size()) ? names[ordinal]
                                                                                     : std::string{"(undefined)"};
        }
        case TTypeClass::tcSubrange: return std::to_string(value.GetOrdValue());
        case TTypeClass::tcArray: {
            const TArrayDataTypeContainer& array = *type.AsArray();
            return ArrayValuesToStr(array.Shape(), array.GetElementTypeNo(), value.ArrayValues());
        }
        default: return {};
    }
}

// The elementary root of a type: BOOL, DINT, INT and the others; kNoType when it has none.
IecTypeNo BasicRootOf(const TDataType* type) {
    return type != nullptr ? GetBasicTypeNo(*type) : kNoType;
}

QIcon ColorGlyph(TColor color) {
    QPixmap glyph{16, 16};
    glyph.fill(ToQt(color));
    return QIcon{glyph};
}

TArrayValuesDialog& ArrayValuesDialog() {
    static TArrayValuesDialog dialog;
    return dialog;
}

}  // namespace

void SetArrayValuesDialog(TArrayValuesDialog dialog) {
    ArrayValuesDialog() = std::move(dialog);
}

struct TfmUnitParamsDlg::ListWidgets {
    TGridView* grid = nullptr;
    ControlHost* host = nullptr;
    std::map<std::string, QAction*, std::less<>> actions;

    ~ListWidgets() {
        host->SetControl(nullptr);
        grid->Free();
    }
};

TfmUnitParamsDlg::TfmUnitParamsDlg(TCustomUnitTemplate* unitTemplate, TCustomUnitContainer* unit,
                                   TCustomUnitContainer* program, bool readOnly)
    : unit_{unit},
      program_{program},
      readOnly_{readOnly},
      name_{new QLineEdit},
      kind_{new QLineEdit},
      pages_{new QTabWidget},
      description_{new QPlainTextEdit},
      ok_{new QAction{ToQt("OK"), this}},
      cancel_{new QAction{ToQt("Отмена"_cp), this}} {
    setObjectName("fmUnitParamsDlg");
    name_->setObjectName("edName");
    kind_->setObjectName("edKind");
    description_->setObjectName("mDescript");
    pages_->setObjectName("PageControl");
    ok_->setObjectName("aCommon_Ok");
    cancel_->setObjectName("aCommon_Cancel");
    if (unitTemplate != nullptr) {
        const bool function = dynamic_cast<const TFunctionTemplate*>(unitTemplate) != nullptr;
        copy_ = function ? Owned<TCustomUnitTemplate>{NewOwned<TFunctionTemplate>()}
                         : Owned<TCustomUnitTemplate>{NewOwned<TBlockTemplate>()};
        copy_->Assign(*unitTemplate);
    }
    const std::string caption = copy_.Get() == nullptr ? std::string{"Свойства"_cp}
                                : IsFunction()         ? std::string{"Свойства функции"_cp}
                                               : std::string{"Свойства функционального блока"_cp};
    setWindowTitle(ToQt(readOnly ? caption + " (только просмотр)"_cp : caption));

    auto* const layout = new QVBoxLayout{this};
    auto* const header = new QFormLayout;
    header->addRow(ToQt("&Имя:"_cp), name_);
    header->addRow(ToQt("&Тип:"_cp), kind_);
    layout->addLayout(header);
    layout->addWidget(pages_, 1);
    // The kind, and the name of a dialog that only shows, are painted in the button face as read-only boxes.
    const auto buttonFace = [](QLineEdit& edit) {
        QPalette palette = edit.palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        edit.setPalette(palette);
    };
    kind_->setReadOnly(true);
    buttonFace(*kind_);
    if (copy_.Get() != nullptr) {
        name_->setText(ToQt(unit != nullptr ? unit->GetProgramName() : copy_->UnitName()));
        kind_->setText(ToQt(IsFunction() ? "Функция"_cp : "Функциональный блок"_cp));
    }
    name_->setReadOnly(readOnly);
    if (readOnly) buttonFace(*name_);

    BuildVarPage(kInputs);
    BuildVarPage(kOutputs);
    BuildFacePage();
    auto* const descriptionPage = new QWidget;
    descriptionPage->setObjectName("DescriptionPage");
    auto* const descriptionLayout = new QVBoxLayout{descriptionPage};
    descriptionLayout->addWidget(description_);
    QFont courier{"Courier New"};
    courier.setPixelSize(13);
    description_->setFont(courier);
    description_->setLineWrapMode(QPlainTextEdit::NoWrap);
    description_->setReadOnly(readOnly);
    if (copy_.Get() != nullptr) description_->setPlainText(ToQt(copy_->UnitDescript()));
    pages_->addTab(descriptionPage, ToQt("Описание"_cp));

    auto* const buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* const okButton = new QPushButton;
    auto* const cancelButton = new QPushButton;
    okButton->setObjectName("btOK");
    cancelButton->setObjectName("btCancel");
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    SetCancelButton(cancelButton);  // Esc cancels, also in a dialog that only shows, whose cancel button reads "OK"
    layout->addLayout(buttons);
    connect(ok_, &QAction::changed, okButton, [this, okButton] {
        okButton->setText(ok_->text());
        okButton->setEnabled(ok_->isEnabled());
        okButton->setVisible(ok_->isVisible());
    });
    connect(cancel_, &QAction::changed, cancelButton, [this, cancelButton] { cancelButton->setText(cancel_->text()); });
    connect(okButton, &QPushButton::clicked, ok_, &QAction::trigger);
    connect(cancelButton, &QPushButton::clicked, cancel_, &QAction::trigger);
    connect(ok_, &QAction::triggered, this, [this] {
        if (AcceptName()) SetModalResult(TModalResult::mrOk);
    });
    connect(cancel_, &QAction::triggered, this, [this] { SetModalResult(TModalResult::mrCancel); });
    okButton->setText(ok_->text());
    cancelButton->setText(cancel_->text());
    if (readOnly) {
        ok_->setVisible(false);
        okButton->setVisible(false);
        cancel_->setText(ToQt("OK"));
        cancelButton->setText(cancel_->text());
    }
    Recompute();
    UpdateActions();
    resize(560, 420);
}

TfmUnitParamsDlg::~TfmUnitParamsDlg() = default;

bool TfmUnitParamsDlg::IsFunction() const {
    return dynamic_cast<const TFunctionTemplate*>(copy_.Get()) != nullptr;
}

TGridView& TfmUnitParamsDlg::Grid(int list) const {
    return *lists_[list]->grid;
}

QAction& TfmUnitParamsDlg::ListAction(int list, std::string_view command) const {
    return *lists_[list]->actions.find(command)->second;
}

void TfmUnitParamsDlg::BuildVarPage(int list) {
    lists_[list] = std::make_unique<ListWidgets>();
    ListWidgets& widgets = *lists_[list];
    auto* const page = new QWidget;
    page->setObjectName(list == kInputs ? "InVarsPage" : "PageOutVars");
    widgets.grid = New<TGridView>(nullptr);
    widgets.host = new ControlHost{*widgets.grid};
    TGridView& grid = *widgets.grid;
    grid.SetName(list == kInputs ? "gvInVars" : "gvOutVars");
    grid.Header().SetFullSynchronizing(true);  // the captions come from the columns
    const std::string_view captions[] = {"Имя"_cp, "Тип данных"_cp, "Значение по умолчанию"_cp, "Доп. обработка"_cp};
    for (int column = 0; column < 4; ++column) {
        TCustomGridColumn& added = grid.Columns().Add();
        added.SetCaption(std::string{captions[column]});
        added.SetWidth(kColumnWidths[column]);
    }
    grid.SetAllowEdit(!readOnly_);
    grid.OnGetCellText = [this, list](TObject&, TGridCell cell, std::string& text) {
        text = CellText(list, cell.Col, cell.Row);
    };
    grid.OnGetEditStyle = [this, list](TObject&, TGridCell cell, TGridEditStyle& style) {
        style = TGridEditStyle::geSimple;
        if (copy_.Get() == nullptr || cell.Row < 0 || cell.Row >= List(list).GetCount()) return;
        const TCustomVar& variable = List(list).GetItem(cell.Row);
        const TDataType* const type = FindTypeByNo(variable.TypeNo(), program_);
        if (cell.Col == TypeColumn) style = TGridEditStyle::gePickList;
        if (cell.Col == PinColumn && PinProcessingAllowed(list, cell.Row)) style = TGridEditStyle::gePickList;
        if (cell.Col == ValueColumn && type != nullptr) {
            const bool choice = type->TypeClass() == TTypeClass::tcEnum ||
                                (type->TypeClass() == TTypeClass::tcBasic && BasicRootOf(type) == kBoolType);
            if (choice) style = TGridEditStyle::gePickList;
            if (type->TypeClass() == TTypeClass::tcArray || type->TypeClass() == TTypeClass::tcStruct) {
                style = TGridEditStyle::geEllipsis;
            }
        }
    };
    grid.OnGetEditList = [this, list](TObject&, TGridCell cell, TStringList& items) {
        items.Clear();
        for (const std::string& item : PickList(list, cell.Col, cell.Row)) items.Add(item);
    };
    grid.OnEditCanModify = [this](TObject&, TGridCell cell, bool& canModify) {
        canModify = Editable() && cell.Col != PinColumn;
    };
    grid.OnSetEditText = [this, list](TObject&, TGridCell cell, std::string& text) {
        SetCellText(list, cell.Col, cell.Row, text);
    };
    grid.OnEditCloseUpEx = [this, list](TObject&, TGridCell cell, const TStringList&, int index, std::string& text,
                                        bool& accept) {
        if (accept && index >= 0 && cell.Col == PinColumn) SetCellText(list, cell.Col, cell.Row, text);
    };
    grid.OnGetCellColors = [this, list](TObject&, TGridCell cell, TCanvas& canvas) {
        if (cell.Col == PinColumn && !PinProcessingAllowed(list, cell.Row)) canvas.font.color = clGrayText;
    };
    grid.OnChange = [this](TObject&, TGridCell, bool) { UpdateActions(); };
    grid.OnEditButtonPress = [this, list](TObject&, TGridCell cell) {
        if (!Editable() || cell.Col != ValueColumn || cell.Row < 0 || cell.Row >= List(list).GetCount()) return;
        TCustomVar& variable = List(list).GetItem(cell.Row);
        const TDataType* const type = FindTypeByNo(variable.TypeNo(), program_);
        if (type == nullptr || type->TypeClass() != TTypeClass::tcArray || !ArrayValuesDialog()) return;
        if (ArrayValuesDialog()(variable, *type)) Grid(list).ReloadEditor(false);
    };
    grid.OnKeyDown = [this, list](TObject&, TKeyEvent& event) {
        if (Grid(list).GetEditing()) return;
        const bool control = event.shift == TShiftState{TShift::ssCtrl};
        const bool plain = event.shift == TShiftState{};
        if (control && (event.key == TKey::Up || event.key == TKey::Down)) {
            MoveVar(list, event.key == TKey::Down);
        } else if (plain && event.key == TKey::Insert) {
            AddVar(list);
        } else if ((plain || control) && event.key == TKey::Delete) {
            control ? DeleteAllVars(list) : DeleteVar(list);
        } else {
            return;
        }
        event.handled = true;
    };

    auto* const side = new QVBoxLayout;
    auto* const popup = new QMenu{this};
    const std::string prefix = list == kInputs ? "InVar" : "OutVar";
    struct Command {
        std::string_view name;
        std::string_view caption;
        std::function<void()> run;
        bool button;
    };
    const Command commands[] = {
        {"Add", "&Добавить"_cp, [this, list] { AddVar(list); }, true},
        {"Delete", "&Удалить"_cp, [this, list] { DeleteVar(list); }, true},
        {"DeleteAll", "Удалить вс&е"_cp, [this, list] { DeleteAllVars(list); }, false},
        {"Up", "В&верх"_cp, [this, list] { MoveVar(list, false); }, true},
        {"Down", "В&низ"_cp, [this, list] { MoveVar(list, true); }, true},
    };
    for (const Command& command : commands) {
        auto* const action = new QAction{ToQt(command.caption), this};
        action->setObjectName(ToQt(Format("a%s_%s", prefix, command.name)));
        connect(action, &QAction::triggered, this, [run = command.run, this] {
            run();
            UpdateActions();
        });
        widgets.actions.emplace(std::string{command.name}, action);
        if (command.name == "Up") popup->addSeparator();
        popup->addAction(action);
        if (!command.button) continue;
        auto* const button = new QToolButton;
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setObjectName(ToQt(Format("bt%s_%s", prefix, command.name)));
        side->addWidget(button);
    }
    side->addStretch();
    grid.OnContextPopup = [popup = popup](TObject&, std::optional<TPoint>) {
        popup->popup(QCursor::pos());
        return true;
    };
    auto* const row = new QHBoxLayout{page};
    row->addWidget(widgets.host, 1);
    row->addLayout(side);
    pages_->addTab(page, ToQt(list == kInputs ? "Входные переменные"_cp : "Выходные переменные"_cp));
    grid.Rows().SetCount(copy_.Get() != nullptr ? List(list).GetCount() : 0);
}

void TfmUnitParamsDlg::BuildFacePage() {
    auto* const page = new QWidget;
    page->setObjectName("FacePage");
    auto* const layout = new QHBoxLayout{page};
    class SampleBox : public QWidget {
    public:
        std::function<void(QWidget&)> paint;

    protected:
        void paintEvent(QPaintEvent*) override { paint(*this); }
    };
    auto* const sample = new SampleBox;
    sample->setObjectName("pbSample");
    sample->paint = [this](QWidget& box) { PaintSample(box); };
    sample->setMinimumSize(200, 200);
    sample_ = sample;
    layout->addWidget(sample, 1);
    auto* const side = new QVBoxLayout;
    auto* const colorLabel = new QLabel{ToQt("Цвет &фона:"_cp)};
    side->addWidget(colorLabel);
    const auto command = [this](std::string_view name, std::string_view caption) {
        auto* const action = new QAction{ToQt(caption), this};
        action->setObjectName(ToQt(name));
        return action;
    };
    auto* const colorSelect = command("aFace_BackColorSelect", {});
    auto* const color = new QToolButton;
    color->setObjectName("btBackColorSelect");
    color->setDefaultAction(colorSelect);
    colorLabel->setBuddy(color);
    side->addWidget(color);
    widthDec_ = command("aFace_WidthDec", "Ширина &-"_cp);
    auto* const widthInc = command("aFace_WidthInc", "Ширина &+"_cp);
    for (const auto& [action, name] : {std::pair{widthDec_, "btWidthDec"}, std::pair{widthInc, "btWidthInc"}}) {
        auto* const button = new QToolButton;
        button->setObjectName(name);
        button->setDefaultAction(action);
        side->addWidget(button);
    }
    connect(widthDec_, &QAction::triggered, this, [this] { ChangeFaceWidth(-kFaceWidthStep); });
    connect(widthInc, &QAction::triggered, this, [this] { ChangeFaceWidth(kFaceWidthStep); });
    auto* const argNames = command("aFace_ArgNamesShow", "Показывать &параметры"_cp);
    argNames->setCheckable(true);
    showNames_ = new QCheckBox{ToQt("Имена &входов и выходов"_cp)};
    showNames_->setObjectName("cbShowArgNames");
    side->addWidget(showNames_);
    auto* const fontSelect = command("aFace_FontSelect", "&Шрифт..."_cp);
    fontSelect->setIconText(fontSelect->text());  // a tool button would drop the "..."
    auto* const font = new QToolButton;
    font->setObjectName("btFontSelect");
    font->setDefaultAction(fontSelect);
    font->setToolButtonStyle(Qt::ToolButtonTextOnly);
    side->addWidget(font);
    side->addStretch();
    layout->addLayout(side);
    pages_->addTab(page, ToQt("Внешний вид в FBD"_cp));
    faceActions_ = {widthInc, colorSelect, argNames, fontSelect};
    connect(argNames, &QAction::changed, showNames_, [this, argNames] {
        showNames_->setEnabled(argNames->isEnabled());
        showNames_->setChecked(argNames->isChecked());
    });
    connect(showNames_, &QCheckBox::clicked, argNames, &QAction::trigger);
    if (copy_.Get() == nullptr) return;
    colorSelect->setIcon(ColorGlyph(copy_->Color()));
    argNames->setChecked(copy_->ShowVarNames());
    connect(colorSelect, &QAction::triggered, this, [this, colorSelect] {
        if (!Editable()) return;
        TColor chosen = copy_->Color();
        std::vector<TColor> custom;
        if (!Dialogs().ChooseColor(chosen, custom)) return;
        copy_->SetColor(chosen);
        colorSelect->setIcon(ColorGlyph(chosen));
        Recompute();
    });
    connect(argNames, &QAction::toggled, this, [this](bool on) {
        if (Editable()) copy_->SetShowVarNames(on);
        Recompute();
    });
    connect(fontSelect, &QAction::triggered, this, [this] {
        if (!Editable()) return;
        TFontData chosen = copy_->Font().Data();
        if (!Dialogs().ChooseFont(chosen)) return;
        copy_->Font().SetData(chosen);
        Recompute();
    });
}

// Cells.

std::string TfmUnitParamsDlg::CellText(int list, int column, int row) const {
    if (copy_.Get() == nullptr || row < 0 || row >= List(list).GetCount()) return {};
    const TCustomVar& variable = List(list).GetItem(row);
    const TDataType* const type = FindTypeByNo(variable.TypeNo(), program_);
    switch (column) {
        case NameColumn: return variable.VarName();
        case TypeColumn: return type != nullptr ? type->TypeName() : std::to_string(variable.TypeNo());
        case ValueColumn:
            if (type == nullptr) return "(unknown)";
            if (type->TypeClass() == TTypeClass::tcBasic && IsGenericType(type->TypeNo())) return {};
            return ValueTextOf(variable, *type);
        case PinColumn: return PinNegationToStr(variable.PinParam());
        default: return {};
    }
}

bool TfmUnitParamsDlg::PinProcessingAllowed(int list, int row) const {
    if (copy_.Get() == nullptr || row < 0 || row >= List(list).GetCount()) return false;
    return IsNegatableType(List(list).GetItem(row).TypeNo(), program_);
}

std::vector<std::string> TfmUnitParamsDlg::PickList(int list, int column, int row) const {
    std::vector<std::string> items;
    if (copy_.Get() == nullptr || row < 0 || row >= List(list).GetCount()) return items;
    const TCustomVar& variable = List(list).GetItem(row);
    const TDataType* const type = FindTypeByNo(variable.TypeNo(), program_);
    switch (column) {
        case TypeColumn: {
            // The basic list holds the library's unit types too: only the value and generic types are offered.
            const TTypeList& basic = GetTypeList();
            for (int index = 0; index < basic.GetCount(); ++index) {
                const TDataType& type = basic.GetItem(index);
                if (IsSupportedType(type.TypeNo()) && type.TypeNo() != kAnyNumType) items.push_back(type.TypeName());
            }
            if (const auto* const program = dynamic_cast<const TProgram*>(program_)) {
                for (const TDataType* const own : program->Types().Items()) {
                    if (own->Visible() && own->TypeClass() != TTypeClass::tcBlock && own->AsUnit() == nullptr) {
                        items.push_back(own->TypeName());
                    }
                }
            }
            break;
        }
        case ValueColumn:
            if (type != nullptr && type->Container() != nullptr) items = type->Container()->GetValueNames();
            break;
        case PinColumn: {
            if (!PinProcessingAllowed(list, row)) break;
            items = {PinNegationToStr(TPinParam::None), PinNegationToStr(TPinParam::Not)};
            if (BasicRootOf(type) == kBoolType && !IsFunction() && list == kInputs) {
                items.push_back(PinNegationToStr(TPinParam::RisingEdge));
                items.push_back(PinNegationToStr(TPinParam::FallingEdge));
            }
            break;
        }
        default: break;
    }
    return items;
}

TNameFault TfmUnitParamsDlg::CheckVarNameAt(int list, int row, const std::string& name) const {
    if (TNameFault fault = CheckVarName(name)) return fault;
    const ListTexts& own = kListTexts[list];
    if (GetEmbeddedNameKind(name)) {
        return Format("Нельзя использовать имя \"%s\" для %s, так как \"%s\" является зарезервированным словом."_cp,
                      name, own.ownKind, name);
    }
    for (const int other : {list, 1 - list}) {
        const TVarList& vars = List(other);
        for (int index = 0; index < vars.GetCount(); ++index) {
            if ((other == list && index == row) || !EqualsNoCase(vars.GetItem(index).VarName(), name)) continue;
            return Format(TakenName(), name, own.ownKind, kListTexts[other].holderKind);
        }
    }
    if (copy_->Locals().IndexOfName(name) >= 0)
        return Format(TakenName(), name, own.ownKind, "локальная переменная"_cp);
    if (copy_->Consts().IndexOfName(name) >= 0) return Format(TakenName(), name, own.ownKind, "локальная константа"_cp);
    if (const auto* const program = dynamic_cast<const TProgram*>(program_);
        program != nullptr && program->Types().FindByName(name) != nullptr) {
        return Format(TakenName(), name, own.ownKind, "тип данных"_cp);
    }
    return std::nullopt;
}

bool TfmUnitParamsDlg::SetInitValue(TCustomVar& variable, const std::string& text) {
    const TDataType* const type = FindTypeByNo(variable.TypeNo(), program_);
    const TTypeClass typeClass = variable.TypeClass();
    if (typeClass == TTypeClass::tcBasic) {
        TIecValue value{};
        std::string error;
        if (!TryStrToTypedValue(text, variable.TypeNo(), value, error)) {
            ShowErrorMsg(error);
            return false;
        }
        variable.InitValue().SetValue(value);
        return true;
    }
    if (typeClass == TTypeClass::tcEnum) {
        const TEnumDataTypeContainer* const values = type != nullptr ? type->AsEnum() : nullptr;
        if (values == nullptr) {
            ShowErrorFmt("Неизвестный номер типа данных (%d)"_cp, variable.TypeNo());
            return false;
        }
        const int index = values->IndexOfEnum(Trim(text));
        if (index < 0) {
            ShowErrorFmt("%s - неизвестный элемент перечисления."_cp, text);
            return false;
        }
        variable.InitValue().SetOrdValue(index);
        return true;
    }
    if (typeClass == TTypeClass::tcSubrange) {
        const TSubrangeDataTypeContainer* const range = type != nullptr ? type->AsSubrange() : nullptr;
        if (range == nullptr) {
            ShowErrorFmt("Неизвестный номер типа данных (%d)"_cp, variable.TypeNo());
            return false;
        }
        const std::optional<std::int32_t> number = TryStrToInt(Trim(text));
        if (!number) {
            ShowErrorFmt("Недопустимое представление DINT-значения (%s)"_cp, text);
            return false;
        }
        if (!range->InRange(*number)) {
            ShowErrorFmt("Значение %d выходит за границы диапазона %d..%d."_cp, *number, range->Min(), range->Max());
            return false;
        }
        variable.InitValue().SetOrdValue(*number);
        return true;
    }
    return false;
}

bool TfmUnitParamsDlg::SetCellText(int list, int column, int row, const std::string& text) {
    if (!Editable() || row < 0 || row >= List(list).GetCount()) return false;
    TCustomVar& variable = List(list).GetItem(row);
    const std::string trimmed{Trim(text)};
    bool stored = false;
    switch (column) {
        case NameColumn:
            if (const TNameFault fault = CheckVarNameAt(list, row, trimmed)) {
                ShowErrorMsg(*fault);
                return false;
            }
            variable.SetVarName(trimmed);
            stored = true;
            break;
        case TypeColumn: {
            const TDataType* const type = FindTypeByName(trimmed, program_);
            if (type == nullptr) {
                ShowErrorFmt("%s - неизвестный тип данных."_cp, text);
                return false;
            }
            if (type->TypeClass() == TTypeClass::tcBlock) {
                ShowErrorMsg(list == kInputs ? "Входная переменная не может иметь тип \"Функциональный блок\"."_cp
                                             : "Выходная переменная не может иметь тип \"Функциональный блок\"."_cp);
                return false;
            }
            variable.AssignType(type);
            const IecTypeNo root = BasicRootOf(type);
            const bool edge =
                variable.PinParam() == TPinParam::RisingEdge || variable.PinParam() == TPinParam::FallingEdge;
            if (!IsNegatableDataType(type) || (list == kInputs && edge && root != kBoolType)) {
                variable.SetPinParam(TPinParam::None);
            }
            stored = true;
            break;
        }
        case ValueColumn: stored = SetInitValue(variable, text); break;
        case PinColumn: {
            const std::optional<TPinParam> pin = StrToPinNegation(trimmed);
            if (!pin) {
                ShowErrorFmt("%s - неизвестный тип дополнительной обработки."_cp, text);
                return false;
            }
            variable.SetPinParam(*pin);
            stored = true;
            break;
        }
        default: break;
    }
    RefreshGrid(list);
    Recompute();
    return stored;
}

void TfmUnitParamsDlg::RefreshGrid(int list) {
    Grid(list).Rows().SetCount(copy_.Get() != nullptr ? List(list).GetCount() : 0);
    Grid(list).Invalidate();
}

// The list commands.

void TfmUnitParamsDlg::AddVar(int list) {
    if (!Editable() || List(list).GetCount() >= kMaxVars) return;
    try {
        int number = 1;
        while (copy_->NameInUse(Format("%s%d", kListTexts[list].baseName, number))) ++number;
        const int index = List(list).AddVar(Format("%s%d", kListTexts[list].baseName, number),
                                            list == kInputs ? vcIn : vcOut, kLrealType);
        RefreshGrid(list);
        Grid(list).SetRow(index);
    } catch (const std::exception& error) {
        ShowErrorMsg(Format(kListTexts[list].addFailed, error.what()));
    }
    Recompute();
    UpdateActions();
}

void TfmUnitParamsDlg::DeleteVar(int list, bool ask) {
    const int row = Grid(list).Row();
    if (!Editable() || row < 0 || row >= List(list).GetCount()) return;
    if (IsFunction() && list == kOutputs && row == 0) return;
    if (ask && !ConfirmWarningFmt(kListTexts[list].deleteQuestion, List(list).GetItem(row).VarName())) return;
    try {
        Grid(list).LockUpdate();
        List(list).Delete(row);
        Grid(list).UnLockUpdate(false);
    } catch (const std::exception& error) {
        Grid(list).UnLockUpdate(false);
        ShowErrorMsg(Format(kListTexts[list].deleteFailed, error.what()));
    }
    RefreshGrid(list);
    Recompute();
    UpdateActions();
}

// A function keeps its first output, its result.
void TfmUnitParamsDlg::DeleteAllVars(int list, bool ask) {
    if (!Editable() || List(list).GetCount() == 0) return;
    const bool keepFirst = IsFunction() && list == kOutputs;
    if (keepFirst && List(list).GetCount() < 2) return;
    if (ask && !ConfirmWarningMsg(kListTexts[list].deleteAllQuestion)) return;
    try {
        Grid(list).LockUpdate();
        if (keepFirst) {
            for (int index = List(list).GetCount() - 1; index >= 1; --index) List(list).Delete(index);
        } else {
            while (List(list).GetCount() > 0) List(list).Delete(List(list).GetCount() - 1);
        }
        Grid(list).UnLockUpdate(false);
    } catch (const std::exception& error) {
        Grid(list).UnLockUpdate(false);
        ShowErrorMsg(Format(kListTexts[list].deleteAllFailed, error.what()));
    }
    RefreshGrid(list);
    Recompute();
    UpdateActions();
}

// A function's result stays first: no move takes it away, nor puts another output above it.
void TfmUnitParamsDlg::MoveVar(int list, bool down) {
    const int row = Grid(list).Row();
    const int to = down ? row + 1 : row - 1;
    if (!Editable() || row < 0 || to < 0 || to >= List(list).GetCount()) return;
    if (IsFunction() && list == kOutputs && (row == 0 || to == 0)) return;
    try {
        List(list).Move(row, to);
        RefreshGrid(list);
        Grid(list).SetRow(to);
    } catch (const std::exception& error) {
        ShowErrorMsg(Format(kListTexts[list].moveFailed, error.what()));
    }
    Recompute();
    UpdateActions();
}

void TfmUnitParamsDlg::UpdateActions() {
    if (!lists_[kInputs] || !lists_[kOutputs] || widthDec_ == nullptr) return;  // still being built
    const bool editable = Editable();
    ok_->setEnabled(editable);
    for (const int list : {kInputs, kOutputs}) {
        const int count = copy_.Get() != nullptr ? List(list).GetCount() : 0;
        const int row = Grid(list).Row();
        const bool focused = row >= 0 && row < count;
        const bool result = IsFunction() && list == kOutputs;
        ListAction(list, "Add").setEnabled(editable && count < kMaxVars);
        ListAction(list, "Delete").setEnabled(editable && focused && !(result && row == 0));
        ListAction(list, "DeleteAll").setEnabled(editable && count > 0 && !(result && count < 2));
        ListAction(list, "Up").setEnabled(editable && focused && row > 0 && !(result && row <= 1));
        ListAction(list, "Down").setEnabled(editable && focused && row < count - 1 && !(result && row == 0));
    }
    widthDec_->setEnabled(editable && FaceWidth() > kMinFaceWidth);
    for (QAction* const action : faceActions_) action->setEnabled(editable);
}

int TfmUnitParamsDlg::FaceWidth() const {
    return copy_.Get() != nullptr ? copy_->UnitWidth() : 0;
}

void TfmUnitParamsDlg::ChangeFaceWidth(int delta) {
    if (!Editable()) return;
    copy_->SetUnitWidth(std::max(FaceWidth() + delta, kMinFaceWidth));
    Recompute();
    UpdateActions();
}

// OK.

bool TfmUnitParamsDlg::AcceptName() {
    if (!Editable()) return true;
    const std::string name{Trim(FromQt(name_->text()))};
    const auto refuse = [this](const std::string& message) {
        ShowErrorMsg(message);
        name_->selectAll();
        name_->setFocus();
        return false;
    };
    if (const TNameFault fault = IsFunction() ? CheckFunctionName(name) : CheckBlockName(name)) return refuse(*fault);
    const std::string current = unit_ != nullptr ? unit_->GetProgramName() : copy_->UnitName();
    if (!EqualsNoCase(name, current)) {
        std::optional<IecNameKind> kind = GetEmbeddedNameKind(name);
        if (!kind) kind = GetLibraryNameKind(name);
        auto* const program = dynamic_cast<TProgram*>(program_);
        if (!kind && program != nullptr) kind = GetUnitNameKind(name, *program);
        if (!kind && program != nullptr) {
            if (const TCustomUnitContainer* const own = program->FindUnitByName(current)) {
                kind = IsFunction() ? GetFunctionNameKind(name, *own) : GetBlockNameKind(name, *own);
            }
        }
        if (kind) {
            const std::string kindText = IdentKindToStr(*kind);
            if (kindText.empty()) return refuse("Program Error!");
            return refuse(
                Format(TakenName(), name, IsFunction() ? "функции"_cp : "функционального блока"_cp, kindText));
        }
    }
    copy_->SetUnitName(name);
    copy_->SetUnitDescript(FromQt(description_->toPlainText()));
    return true;
}

// The preview.

void TfmUnitParamsDlg::Recompute() {
    if (copy_.Get() != nullptr) {
        const int rows = std::max({1, copy_->Inputs().GetCount(), copy_->Outputs().GetCount()});
        block_ = QRect{kPinLength, kPinLength, copy_->UnitWidth(), kPinRow * rows + 2 * kPinRow};
    }
    if (sample_ != nullptr) sample_->update();
}

void TfmUnitParamsDlg::PaintSample(QWidget& box) {
    QPainter painter{&box};
    painter.fillRect(box.rect(), Qt::white);
    painter.setPen(QColor{0x80, 0x80, 0x80});
    painter.drawRect(box.rect().adjusted(0, 0, -1, -1));
    if (copy_.Get() == nullptr) {
        painter.drawText(box.rect(), Qt::AlignCenter, ToQt("Нет данных для отображения"_cp));
        return;
    }
    const QRect body = block_.adjusted(kPinLength, 0, -kPinLength, 0);
    const QColor face = ToQt(copy_->Color());
    const QColor line{std::max(face.red() - kShadeDrop, 0), std::max(face.green() - kShadeDrop, 0),
                      std::max(face.blue() - kShadeDrop, 0)};
    painter.fillRect(body, face);
    painter.setPen(line);
    painter.drawRect(body.adjusted(0, 0, -1, -1));
    const int titleLine = body.top() + kPinRow;
    const int bottomLine = body.bottom() - kPinRow;
    painter.drawLine(body.left(), titleLine, body.right(), titleLine);
    painter.drawLine(body.left(), bottomLine, body.right(), bottomLine);
    painter.drawLine(body.left() + kPinRow, bottomLine, body.left() + kPinRow, body.bottom());
    painter.setPen(QPen{line, 1, Qt::DotLine});
    painter.drawLine(body.center().x(), titleLine, body.center().x(), bottomLine);
    painter.setFont(ToQt(copy_->Font().Data()));
    painter.setPen(line);
    painter.drawText(QRect{body.left(), body.top(), body.width(), kPinRow}, Qt::AlignCenter, ToQt(copy_->UnitName()));
    for (const int list : {kInputs, kOutputs}) {
        const TVarList& vars = List(list);
        for (int index = 0; index < vars.GetCount(); ++index) {
            const TCustomVar& variable = vars.GetItem(index);
            const int y = titleLine + kPinLength + kPinRow * index;
            const int outer = list == kInputs ? block_.left() : block_.right();
            const int inner = list == kInputs ? body.left() : body.right();
            painter.setPen(line);
            painter.drawLine(outer, y, inner, y);
            if (variable.PinParam() == TPinParam::Not) {
                painter.drawEllipse(QPoint{inner + (list == kInputs ? -3 : 3), y}, 3, 3);
            } else if (variable.PinParam() != TPinParam::None) {
                const int tip = list == kInputs ? inner + 5 : inner - 5;
                painter.drawLine(inner, y - 4, tip, y);
                painter.drawLine(tip, y, inner, y + 4);
            }
            if (!copy_->ShowVarNames()) continue;
            const QRect rowRect{list == kInputs ? body.left() + 5 : body.center().x() + 5, y - kPinLength + 3,
                                body.width() / 2 - 10, kPinRow - 6};
            painter.drawText(rowRect, (list == kInputs ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                             ToQt(variable.VarName()));
        }
    }
}

bool ShowUnitParamsDlg(TCustomUnitTemplate* unitTemplate, TCustomUnitContainer* unit, TCustomUnitContainer* program,
                       bool descriptionPage, bool readOnly) {
    TfmUnitParamsDlg dialog{unitTemplate, unit, program, readOnly};
    dialog.Pages().setCurrentIndex(descriptionPage ? dialog.Pages().count() - 1 : 0);
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    if (readOnly || unitTemplate == nullptr) return true;
    unitTemplate->Assign(*dialog.Copy());
    // The result's type is that of the first output, which Assign does not carry.
    if (auto* const function = dynamic_cast<TFunction*>(unit)) function->UpdateResultType();
    return true;
}

}  // namespace velmora
