#include "desktop/workbench/iec_editor/fbd/fbd_registrations.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/properties/property_editors.h"
#include "desktop/iec/fbd/data_elements.h"
#include "desktop/iec/fbd/exec_elements.h"
#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/iec/fbd/line_elements.h"
#include "desktop/iec/fbd/unit_elements.h"
#include "desktop/workbench/iec_editor/fbd/fbd_property_editors.h"
#include "platform/base/strings.h"
#include "platform/components/class_info.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using TClassOf = const ClassInfo& (*)();
template <class T>
constexpr TClassOf C = &T::StaticClass;

using TEditorOf = const TPropertyEditorClass& (*)();
template <class T>
constexpr TEditorOf E = &EditorClassOf<T>;

// The properties a class hides, split at blanks, and the editors of its own.
struct TEditorRow {
    TClassOf componentClass;
    std::string_view property;
    TEditorOf editor;
};
struct THiddenRow {
    TClassOf componentClass;
    std::string_view properties;
};
struct TInfoRow {
    TClassOf componentClass;
    std::string_view property;
    std::string_view category;
    std::string_view alias;
    std::string_view hint;
};
struct TClassRow {
    TClassOf componentClass;
    std::string_view prefix;
    std::string_view caption;
};

const THiddenRow kHidden[] = {
    {C<TIecHintedElement>, "ContextMenu"},
    {C<TIecLineCrossElement>, "ContextMenu"},
    {C<TIecTextElement>, "ContextMenu"},
    {C<TIecLineElement>, "ContextMenu"},
    {C<TFbdContainer>, "Font Height Left ReadOnly Top Visible Width Options"},
    {C<TExecValues>, "FloatFormat"},
    {C<TIecTextElement>, "Font"},
    {C<TIecDataElement>,
     "AngleOffset Font ShowDocks BorderColor BorderStyle BorderType FillColor FillStyle TextAlignment TextLayout"},
    {C<TIecVarElement>, "VarClass VarMark"},
    {C<TIecConstElement>, "Prefix Unnamed"},
    {C<TIecNamedConstElement>, "ConstClass ConstMark FloatFormat IntCalcBase"},
    {C<TIecExecElement>, "Font ShowDocks ShowExecIndex"},
    {C<TIecLabelElement>, "FillColor ParentColor"},
    {C<TIecReturnElement>, "ParentColor"},
    {C<TIecGotoElement>, "ParentColor"},
    {C<TIecUnitElement>, "Height ParentColor PersonalTemplate ShowArgNames Untemplated Width"},
    {C<TIecFunctionElement>, "FnKind FnMark"},
    {C<TIecBlockElement>, "BlockKind BlockMark BlockVarClass BlockVarMark"},
    {C<TIecLineElement>, "Font LineStyle LineWidth"},
    {C<TIecLineCrossElement>, "Font Height Width"},
};

const TEditorRow kEditors[] = {
    {C<TFbdContainer>, "Scale", E<TVelScaleProperty>},
    {C<TExecIndexes>, "ExecKind", E<TVelExecKindProperty>},
    {C<TExecValues>, "BackColor", E<TVelColorProperty>},
    {C<TIecDataElement>, "TypeNo", E<TVelIecTypeNoViewProperty>},
    {C<TIecVarElement>, "VarName", E<TVelIecVarNameProperty>},
    {C<TIecNamedConstElement>, "ConstName", E<TVelIecConstNameProperty>},
    {C<TIecExecElement>, "ExecIndex", E<TVelIecExecIndexProperty>},
    {C<TIecLabelElement>, "LabelName", E<TVelIecLabelNameProperty>},
    {C<TIecGotoElement>, "LabelName", E<TVelIecGotoLabelNameProperty>},
    {C<TIecUnitElement>, "CompactViewSupports", E<TVelIecUnitCompactViewSupportsProperty>},
    {C<TIecUnitElement>, "InvertedInputs", E<TVelIecUnitUserInInverseProperty>},
    {C<TIecUnitElement>, "InvertedOutputs", E<TVelIecUnitUserOutInverseProperty>},
    {C<TIecFunctionElement>, "FnName", E<TVelIecFunctionNameProperty>},
    {C<TIecFunctionElement>, "InputCount", E<TVelIecFunctionInCountProperty>},
    {C<TIecBlockElement>, "BlockName", E<TVelIecBlockNameProperty>},
    {C<TIecBlockElement>, "BlockVarName", E<TVelIecBlockVarNameProperty>},
    {C<TIecLineCrossElement>, "CrossColor", E<TVelColorProperty>},
};

constexpr std::string_view kLook = "Внешний вид"_cp;
constexpr std::string_view kGrid = "Сетка"_cp;
constexpr std::string_view kParentSmooth = "Сглаживание краев как у родителя"_cp;
constexpr std::string_view kParentSmoothHint = "Использовать сглаживание краев родительского элемента"_cp;
constexpr std::string_view kParentFont = "Шрифт как у родителя"_cp;
constexpr std::string_view kParentFontHint = "Использовать шрифт родительского элемента"_cp;
constexpr std::string_view kOrder = "Очередность исполения"_cp;

const TInfoRow kInfo[] = {
    {C<TFbdContainer>, "Scale", kLook, "Масштаб"_cp, "Масштаб программы"_cp},
    {C<TFbdContainer>, "Color", kLook, "Цвет фона"_cp, {}},
    {C<TFbdContainer>, "SmoothEdges", kLook, "Сглаживание краев"_cp, "Сглаживание краев"_cp},
    {C<TFbdContainer>, "ShowGrid", kGrid, "Показывать сетку"_cp, "Показывать сетку"_cp},
    {C<TFbdContainer>, "SnapToGrid", kGrid, "Выравнивать по сетке"_cp, "Выравнивать по сетке"_cp},
    {C<TFbdContainer>, "GridStepX", kGrid, "Шаг сетки по X"_cp, "Шаг сетки по X"_cp},
    {C<TFbdContainer>, "GridStepY", kGrid, "Шаг сетки по Y"_cp, "Шаг сетки по Y"_cp},
    {C<TFbdContainer>, "ShowTypeName", kLook, "Отображать типы данных"_cp,
     "Отображать типы данных блоков/функций/переменных/констант"_cp},
    {C<TFbdContainer>, "ExecIndexes", "Программа"_cp, "Порядок исполнения"_cp, "Выбор порядка исполнения"_cp},
    {C<TExecIndexes>, "ExecKind", {}, "Порядок исполнения"_cp, "Выбор порядка исполнения"_cp},
    {C<TExecIndexes>, "Visible", {}, "Отображать индексы исполнения"_cp, "Видимость очередности выполнения"_cp},
    {C<TFbdContainer>, "ExecValues", "Программа"_cp, "Отладочные значения"_cp, "Отладочные значения"_cp},
    {C<TExecValues>, "BackColor", {}, "Цвет фона"_cp, "Цвет фона поля отладочных значений"_cp},
    {C<TExecValues>, "OnTop", {}, "Всегда сверху"_cp, "Отображать поле отладочных значений сверху"_cp},
    {C<TExecValues>,
     "Visible",
     {},
     "Отображать отладочные значения"_cp,
     "Показывать значения выходов, переменных и констант во время отладки"_cp},
    {C<TIecTextElement>, "UseParentFont", kLook, kParentFont, kParentFontHint},
    {C<TIecDataElement>, "ParentSmoothEdges", kLook, kParentSmooth, kParentSmoothHint},
    {C<TIecDataElement>, "UseParentFont", kLook, kParentFont, kParentFontHint},
    {C<TIecVarElement>, "VarName", "Переменная"_cp, "Имя переменной"_cp, "Имя переменной"_cp},
    {C<TIecVarElement>, "TypeNo", "Переменная"_cp, "Тип данных"_cp, "Тип данных переменной"_cp},
    {C<TIecConstElement>, "Value", "Константа"_cp, "Значение константы"_cp, "Значение константы"_cp},
    {C<TIecConstElement>, "TypeNo", "Константа"_cp, "Тип данных"_cp, "Тип данных константы"_cp},
    {C<TIecNamedConstElement>, "ConstName", "Константа"_cp, "Имя константы"_cp, "Имя константы"_cp},
    {C<TIecExecElement>, "BreakPoint", "Исполнение"_cp, "Точка останова"_cp,
     "Использовать точку останова в данном блоке"_cp},
    {C<TIecExecElement>, "ExecIndex", "Исполнение"_cp, kOrder, kOrder},
    {C<TIecExecElement>, "ParentSmoothEdges", kLook, kParentSmooth, kParentSmoothHint},
    {C<TIecExecElement>, "UseParentFont", kLook, kParentFont, kParentFontHint},
    {C<TIecLabelElement>, "LabelName", "Метка"_cp, "Имя метки"_cp, "Имя метки"_cp},
    {C<TIecGotoElement>, "LabelName", "Переход на метку"_cp, "Имя метки"_cp,
     "Имя метки на которую необходимо выполнить переход"_cp},
    {C<TIecUnitElement>, "CompactViewSupports", kLook, "Поддержка компактного вида"_cp,
     "Наличие поддержки компактного вида"_cp},
    {C<TIecFunctionElement>, "CompactView", kLook, "Компактный вид"_cp, "Компактный вид функции"_cp},
    {C<TIecFunctionElement>, "FnName", "Функция"_cp, "Имя функции"_cp, "Имя функции"_cp},
    {C<TIecFunctionElement>, "InputCount", "Функция"_cp, "Количество входов"_cp, "Количество входов функции"_cp},
    {C<TIecFunctionElement>, "InvertedInputs", "Функция"_cp, "Инверсия входов"_cp, "Инвертировать значения входов"_cp},
    {C<TIecFunctionElement>, "InvertedOutputs", "Функция"_cp, "Инверсия выходов"_cp,
     "Инвертировать значения выходов"_cp},
    {C<TIecBlockElement>, "CompactView", kLook, "Компактный вид"_cp, "Компактный вид блока"_cp},
    {C<TIecBlockElement>, "ShowBlockVarName", kLook, "Отображать переменную блока"_cp,
     "Отображать имя переменной назначенной блоку"_cp},
    {C<TIecBlockElement>, "BlockName", "Блок"_cp, "Имя блока"_cp, "Имя блока"_cp},
    {C<TIecBlockElement>, "BlockVarName", "Блок"_cp, "Переменная блока"_cp, "Переменная назначенная блоку"_cp},
    {C<TIecBlockElement>, "InvertedInputs", "Блок"_cp, "Инверсия входов"_cp, "Инвертировать значения входов"_cp},
    {C<TIecBlockElement>, "InvertedOutputs", "Блок"_cp, "Инверсия выходов"_cp, "Инвертировать значения выходов"_cp},
    {C<TIecLineElement>, "ParentSmoothEdges", kLook, kParentSmooth, kParentSmoothHint},
    {C<TIecLineCrossElement>, "CrossColor", kLook, "Цвет"_cp, "Цвет точки пересечения"_cp},
    {C<TIecLineCrossElement>, "ParentSmoothEdges", kLook, kParentSmooth, kParentSmoothHint},
};

const TClassRow kClasses[] = {
    {C<TFbdContainer>, "Fbd", "Программа FBD"_cp},
    {C<TIecLineElement>, "FbdLine", "Линия соединения"_cp},
    {C<TIecLineCrossElement>, "FbdLineCross", "Пересечение линий"_cp},
    {C<TIecTextElement>, "FbdText", "Текст"_cp},
    {C<TIecLabelElement>, "FbdLabel", "Метка"_cp},
    {C<TIecVarElement>, "FbdVar", "Переменная"_cp},
    {C<TIecConstElement>, "FbdConst", "Константа"_cp},
    {C<TIecNamedConstElement>, "FbdNamedConst", "Константа"_cp},
    {C<TIecGotoElement>, "FbdGoto", "Переход на метку"_cp},
    {C<TIecReturnElement>, "FbdReturn", "Выход из подпрограммы"_cp},
    {C<TIecFunctionElement>, "FbdFunction", "Функция"_cp},
    {C<TIecBlockElement>, "FbdBlock", "Блок"_cp},
};

// A row names the class that introduces a property, which it may publish only in its subclasses: the row then
// holds for each registered subclass that publishes it.
template <class Register>
void ForEachPublisher(const ClassInfo& owner, std::string_view property, Register registerFor) {
    if (const PropertyInfo* const info = owner.FindProperty(property)) return registerFor(owner, *info);
    for (const TClassRow& row : kClasses) {
        const ClassInfo& cls = row.componentClass();
        if (!cls.InheritsFrom(owner)) continue;
        if (const PropertyInfo* const info = cls.FindProperty(property)) registerFor(cls, *info);
    }
}

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

std::function<void()>& DragOutlineRegistration() {
    static std::function<void()> registration;
    return registration;
}

}  // namespace

void SetFbdDragOutlineRegistration(std::function<void()> registration) {
    DragOutlineRegistration() = std::move(registration);
}

void RegisterFbdDesignTime() {
    RegisterStandardPropertyEditors();
    for (const THiddenRow& row : kHidden) {
        for (const std::string_view name : Words(row.properties)) {
            ForEachPublisher(row.componentClass(), name, [&](const ClassInfo& cls, const PropertyInfo& info) {
                RegisterPropertyEditorClass(info.Type(), &cls, info.Name(), nullptr);
            });
        }
    }
    for (const TEditorRow& row : kEditors) {
        ForEachPublisher(row.componentClass(), row.property, [&](const ClassInfo& cls, const PropertyInfo& info) {
            RegisterPropertyEditorClass(info.Type(), &cls, info.Name(), &row.editor());
        });
    }
    for (const TInfoRow& row : kInfo) {
        ForEachPublisher(row.componentClass(), row.property, [&](const ClassInfo& cls, const PropertyInfo& info) {
            RegisterPropertyInfo(cls, info.Name(), info.Type(), row.category, row.alias, row.hint);
        });
    }
    RegisterFbdClasses();
    for (const TClassRow& row : kClasses) RegisterElementClass(row.componentClass(), row.prefix, row.caption);
    if (DragOutlineRegistration()) DragOutlineRegistration()();
}

}  // namespace velmora
