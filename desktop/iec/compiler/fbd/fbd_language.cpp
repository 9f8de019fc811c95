#include "desktop/iec/compiler/fbd/fbd_language.h"

#include <algorithm>
#include <unordered_map>

#include "desktop/designer/elements/element_roots.h"
#include "desktop/iec/compiler/core/segments.h"
#include "desktop/iec/compiler/fbd/data_flow.h"
#include "desktop/iec/compiler/pipeline/unit_body.h"
#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/iec/fbd/unit_elements.h"
#include "desktop/iec/model/catalogue/catalogue.h"
#include "desktop/iec/model/language/messages.h"
#include "desktop/iec/model/language/tokens.h"
#include "desktop/iec/model/language/type_numbers.h"
#include "desktop/iec/model/types/data_type.h"
#include "desktop/iec/model/types/type_bodies.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/base/object.h"
#include "platform/base/scope_exit.h"

namespace velmora {
namespace {

constexpr std::size_t kTempNameLimit = 35;
constexpr int kMaxPins = 32;

bool IsComplex(TTypeClass typeClass) {
    return typeClass == tcString || typeClass == tcArray || typeClass == tcStruct || typeClass == tcBlock;
}

// A pin (1 to 32) is inverted only when its bit is set; whether it may be is asked only then, as it costs a look-up
// of its type.
bool IsInputInverted(const TIecUnitElement& element, int pin) {
    return (element.InvertedInputs() & (std::uint32_t{1} << (pin - 1))) != 0 && element.IsInputInverted(pin);
}

bool IsOutputInverted(const TIecUnitElement& element, int pin) {
    return (element.InvertedOutputs() & (std::uint32_t{1} << (pin - 1))) != 0 && element.IsOutputInverted(pin);
}

// Whether the pin's value is negated: a plain pin when it is marked so on the diagram, a NOT pin when it is not.
bool Negated(TPinParam param, bool inverted) {
    return (param == TPinParam::None && inverted) || (param == TPinParam::Not && !inverted);
}

// One diagram of one unit, from its elements to the unit's statements.
class TFbdTranslation {
public:
    TFbdTranslation(TUnitScope scope, TFbdContainer& diagram)
        : scope_{scope}, diagram_{diagram}, isProgram_{scope.unit.IsProgram()} {}

    TNodePtr Run() {
        bool ok = Collect();
        if (ok) std::ranges::stable_sort(elements_.exec, {}, &TIecExecElement::ExecIndex);
        scope_.compiler.checkCancel();
        if (scope_.unit.unitClass == ucFunction) ok &= CheckFunctionRestrictions();
        ok &= flow_.Build(elements_);
        ok &= CreateOutputTemps();
        TNodePtr root = Translate(ok);
        return ok ? std::move(root) : nullptr;
    }

private:
    struct CallRec {
        int outTempBase = 0;
        std::string instance;
    };

    TNodeSource SourceAt(const TControl& element, std::string_view token = {}) const {
        const auto* const exec = FastCast<const TIecExecElement>(&element);
        return {.kind = TMessageSourceKind::Fbd,
                .token = std::string{token},
                .line = exec != nullptr ? exec->ExecIndex() : 0,
                .elementName = element.Name()};
    }

    // Collection

    // A failure inside, as of a crossing that cannot be made, ends the collection with its message.
    bool Collect() {
        bool ok = true;
        try {
            CollectElements(ok);
        } catch (const std::exception& error) {
            FailWithFbdError(error.what(), ok);
        }
        return ok;
    }

    void CollectElements(bool& ok) {
        for (TControl* const control : diagram_.Controls()) {
            const std::string& name = control->Name();
            switch (GetElementKind(control)) {
                case FbdElementKind::Line: elements_.lines.push_back(static_cast<TIecLineElement*>(control)); break;
                case FbdElementKind::Cross: {
                    const auto& cross = static_cast<const TIecLineCrossElement&>(*control);
                    elements_.junctions.push_back(
                        {.centre = cross.Centre(), .link = {.kind = FbdPinKind::Junction}, .element = &cross});
                    break;
                }
                case FbdElementKind::Label:
                    if (static_cast<TIecLabelElement*>(control)->LabelName().empty()) {
                        FailWithFbdErrorAt("Неизвестное имя метки"_cp, name, ok);
                    } else {
                        elements_.exec.push_back(static_cast<TIecExecElement*>(control));
                    }
                    break;
                case FbdElementKind::Var:
                    if (static_cast<TIecVarElement*>(control)->VarName().empty()) {
                        AddFbdWarningAt("Для элемента \"Переменная\" не выбрана переменная"_cp, name);
                    } else {
                        AddData(static_cast<TIecDataElement&>(*control));
                    }
                    break;
                case FbdElementKind::Const:
                case FbdElementKind::NamedConst: AddData(static_cast<TIecDataElement&>(*control)); break;
                case FbdElementKind::Goto:
                    if (static_cast<TIecGotoElement*>(control)->LabelName().empty()) {
                        FailWithFbdErrorAt("Для элемента GOTO не указана метка"_cp, name, ok);
                    } else {
                        AddExec(static_cast<TIecExecElement&>(*control));
                    }
                    break;
                case FbdElementKind::Return: AddExec(static_cast<TIecExecElement&>(*control)); break;
                case FbdElementKind::Function:
                case FbdElementKind::Block: {
                    auto& call = static_cast<TIecUnitElement&>(*control);
                    if (call.Template() != nullptr) {
                        AddExec(call);
                    } else if (call.ElementKind() == FbdElementKind::Function) {
                        FailWithFbdErrorAt("Для элемента \"Функция\" не выбрана функция"_cp, name, ok);
                    } else {
                        FailWithFbdErrorAt("Для элемента \"Блок\" не выбран блок или переменная"_cp, name, ok);
                    }
                    break;
                }
                default: break;
            }
        }
    }

    void AddExec(TIecExecElement& element) {
        elements_.exec.push_back(&element);
        AddDockCrossings(element);
    }

    void AddData(TIecDataElement& element) {
        elements_.data.push_back(&element);
        if (AddDockCrossings(element)) return;
        if (element.ElementKind() == FbdElementKind::Var) {
            AddFbdWarningAt(Format("Переменная %s не связана с источником и/или приемниками данных"_cp,
                                   static_cast<TIecVarElement&>(element).VarName()),
                            element.Name());
        } else {
            AddFbdWarningAt(Format("Константа %s не связана с приемниками данных"_cp, element.Text()), element.Name());
        }
    }

    // A connection point at every docked pin, which joins all the lines docked there.
    bool AddDockCrossings(TIecPinnedElement& element) {
        bool any = false;
        for (int position = 0; position < element.GetDockCount(); ++position) {
            const TVelCustomDock* const dock = element.GetDock(position);
            if (dock->GetLinkCount() == 0) continue;
            const TPoint centre = dock->GetPosition();
            elements_.junctions.push_back({.centre = centre, .link = ResolveLinkAt(&element, centre, false)});
            any = true;
        }
        return any;
    }

    bool CheckFunctionRestrictions() {
        const TUnitKind kind = scope_.unit.unitKind;
        if (kind != ukLib && kind != ukUser) return true;
        bool ok = true;
        for (const TIecExecElement* const element : elements_.exec) {
            if (element->ElementKind() == FbdElementKind::Block) {
                FailWithFbdErrorAt("Функции не могут вызывать функциональные блоки"_cp, element->Name(), ok);
            }
        }
        for (const TIecDataElement* const element : elements_.data) {
            const auto* const variable = FastCast<const TIecVarElement>(element);
            if (variable != nullptr && variable->VarClass() == vcGlobal) {
                FailWithFbdErrorAt("Функции не могут обращаться к глобальным переменным"_cp, element->Name(), ok);
            }
            const auto* const constant = FastCast<const TIecNamedConstElement>(element);
            if (constant == nullptr || constant->ConstClass() != ccGlobal) continue;
            const int index = scope_.compiler.globalDS.IndexOf(constant->ConstName());
            if (index >= 0 && IsBoundToPoint(scope_.compiler.globalDS[index])) {
                FailWithFbdErrorAt("Функции не могут обращаться к глобальным константам, связанным с точками"_cp,
                                   element->Name(), ok);
            }
        }
        for (const TDataSegmentVar& entry : scope_.unit.localDS) {
            // The unit's part of the name is cut to 80 characters and the whole to 115, as the longest valid names
            // make.
            const std::string path = ((scope_.unit.name + '.').substr(0, 80) + entry.name).substr(0, 115);
            if (entry.typeClass == tcBlock) {
                FailWithFbdError(Format("%s - Функции не могут иметь переменных с типом Функциональный блок"_cp, path),
                                 ok);
            }
            if (IsBoundToPoint(entry)) {
                FailWithFbdError(Format("%s - Функции не могут иметь переменных, связанных с точками"_cp, path), ok);
            }
        }
        return ok;
    }

    // Temporaries and hidden instances

    bool CreateOutputTemps() {
        bool ok = true;
        const TVarClass varClass = isProgram_ ? vcGlobal : vcLocal;
        TDataSegment& segment = scope_.OwnSegment();
        std::vector<TIecUnitElement*> withOutputs;
        for (TIecExecElement* const element : elements_.exec) {
            auto* const call = FastCast<TIecUnitElement>(element);
            if (call == nullptr) continue;
            const TCustomUnitTemplate& callee = *call->Template();
            CallRec& rec = calls_[call];
            if (callee.Outputs().GetCount() > 0) withOutputs.push_back(call);
            const auto* const block = FastCast<TIecBlockElement>(call);
            if (block == nullptr) continue;
            rec.instance = block->BlockVarName();
            if (!rec.instance.empty()) continue;
            // Kept whole: the compiler tells long names apart, and the element is the instance's identity.
            rec.instance = Format("%s%s%d", "%UNIT_", callee.UnitName(), NextAutoVarNo());
            segment.Add(NewSegmentVar(varClass, rec.instance, static_cast<IecTypeNo>(callee.UnitId()), tcBlock));
            AddFbdHintAt(Format("Для блока %s автоматически создана переменная"_cp, callee.UnitName()), block->Name());
        }
        for (TIecUnitElement* const call : withOutputs) {
            const TCustomUnitTemplate& callee = *call->Template();
            calls_[call].outTempBase = segment.Count();
            for (int output = 1; output <= callee.Outputs().GetCount(); ++output) {
                const TCustomVar& parameter = callee.Outputs().GetItem(output - 1);
                TDataSegmentVar entry = NewSegmentVar(varClass, {}, parameter.TypeNo(), parameter.TypeClass());
                try {
                    entry = OutputTemp(parameter, varClass);
                } catch (const std::exception&) {
                    const std::string_view text = call->ElementKind() == FbdElementKind::Block
                                                      ? "Выход %s блока %s - неизвестный тип данных"_cp
                                                      : "Выход %s функции %s - неизвестный тип данных"_cp;
                    FailWithFbdErrorAt(Format(text, parameter.VarName(), callee.UnitName()), call->Name(), ok);
                }
                entry.name = Format("%s%d_OUT_%d", "%FBD_", call->ExecIndex(), output).substr(0, kTempNameLimit);
                segment.Add(std::move(entry));
            }
        }
        return ok;
    }

    // An array output gets an array of this unit's own: the parameter's pool ID numbers an array of the callee.
    TDataSegmentVar OutputTemp(const TCustomVar& parameter, TVarClass varClass) const {
        TDataSegmentVar entry = DeclaredSegmentVar(parameter, varClass, scope_.Types());
        entry.pointId = 0;
        entry.pointField = 0;
        entry.pointAccess = 0;
        if (entry.typeClass != tcArray) return entry;
        const TCompileType* const type = scope_.Types().FindType(entry.typeNo);
        const int id = type != nullptr && type->root != nullptr
                           ? scope_.unit.arrayPool->AddArray(*type->root, &parameter.InitValue())
                           : -1;
        if (id < 0) ThrowUnknownTypeNo(entry.typeNo);
        entry.value = TIecValue::Of(VmAddress{.segment = scope_.OwnSelector(), .index = id});
        return entry;
    }

    // Statements

    TNodePtr Translate(bool& ok) {
        TNodePtr root = NewNode(TNodeClass::StatementList, 0, {.kind = TMessageSourceKind::Fbd});
        std::vector<TNodePtr> slots(elements_.exec.size());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            auto* const label = FastCast<TIecLabelElement>(elements_.exec[i]);
            if (label == nullptr) continue;
            if (labels_.contains(label->LabelName())) {
                FailWithFbdErrorAt(Format("Повторное использование метки %s"_cp, label->LabelName()), label->Name(),
                                   ok);
                continue;
            }
            slots[i] = NewNode(TNodeClass::GotoLabel, 0, SourceAt(*label, label->LabelName()));
            slots[i]->labelNo = labels_[label->LabelName()] = scope_.compiler.NewLabel();
        }
        for (std::size_t i = 0; i < slots.size(); ++i) {
            TIecExecElement& element = *elements_.exec[i];
            switch (element.ElementKind()) {
                case FbdElementKind::Label: break;
                case FbdElementKind::Goto: slots[i] = TranslateGoto(static_cast<TIecGotoElement&>(element), ok); break;
                case FbdElementKind::Return: slots[i] = TranslateReturn(element, ok); break;
                case FbdElementKind::Function:
                case FbdElementKind::Block: slots[i] = TranslateCall(static_cast<TIecUnitElement&>(element), ok); break;
                default: FailWithFbdError("Неизвестный тип исполняемого элемента"_cp, ok);
            }
        }
        for (TNodePtr& slot : slots) {
            if (slot) root->body.push_back(std::move(slot));
        }
        return root;
    }

    // Null without a wired input: the jump or return is unconditional.
    TNodePtr TransitionCondition(TIecExecElement& element, bool& ok) {
        const std::span<const TFbdDataFlow::RecordOf> records = flow_.ByReceiver(&element);
        if (records.empty()) return nullptr;
        return PinSourceNode(records.front().record->source, element, ok);
    }

    TNodePtr TranslateGoto(TIecGotoElement& element, bool& ok) {
        const auto label = labels_.find(element.LabelName());
        if (label == labels_.end()) {
            FailWithFbdErrorAt(Format("Элемент GOTO ссылается на неизвестную метку %s"_cp, element.LabelName()),
                               element.Name(), ok);
            return nullptr;
        }
        TNodePtr node = NewNode(TNodeClass::Goto, 0, SourceAt(element, "GOTO"));
        node->labelNo = label->second;
        node->condition = TransitionCondition(element, ok);
        return node;
    }

    TNodePtr TranslateReturn(TIecExecElement& element, bool& ok) {
        TNodePtr node = NewNode(TNodeClass::Return, 0, SourceAt(element, "RETURN"));
        node->condition = TransitionCondition(element, ok);
        return node;
    }

    static int CallCode(const TCustomUnitTemplate& callee, bool isBlock) {
        switch (callee.UnitKind()) {
            case ukStd: return isBlock ? T_STD_PROCEDURE : T_STD_FUNCTION;
            case ukUser: return isBlock ? 0 : T_USR_FUNCTION;
            case ukVelLib: return isBlock ? 0 : T_VEL_LIB_FUNCTION;
            case ukLib: throw Exception{isBlock ? "Unsupported: UserLib Block" : "Unsupported: UserLib Function"};
            case ukExtLib: throw Exception{isBlock ? "Unsupported: ExtLib Block" : "Unsupported: ExtLib Function"};
            default: return 0;
        }
    }

    TNodePtr TranslateCall(TIecUnitElement& element, bool& ok) {
        const TCustomUnitTemplate& callee = *element.Template();
        const bool isBlock = element.ElementKind() == FbdElementKind::Block;
        const CallRec& rec = calls_[&element];
        int code = 0;
        try {
            code = CallCode(callee, isBlock);
        } catch (const std::exception& error) {
            FailWithFbdError(error.what(), ok);
            return nullptr;
        }
        TNodePtr node = NewNode(TNodeClass::Unit, code, SourceAt(element, isBlock ? rec.instance : callee.UnitName()));
        TCallPart& call = node->call;
        call.callee = &callee;
        call.resultAsOutput = true;
        call.instanceName = rec.instance;
        if (!isBlock) {
            node->typeNo = scope_.Types().GetRootTypeNo(callee.FnDataTypeNo());
            node->typeClass = callee.FnDataTypeClass();
        }
        if (callee.UnitKind() == ukNone) return node;
        const std::string_view role = isBlock ? "блока"_cp : "функции"_cp;
        // The outputs wait for this call's inputs only: a fault elsewhere must not hide their messages.
        bool bound = true;
        if (callee.Inputs().GetCount() > 0) BindInputs(element, *node, role, bound);
        if (bound && callee.Outputs().GetCount() > 0) BindOutputs(element, *node, role, bound);
        ok &= bound;
        return node;
    }

    void BindInputs(TIecUnitElement& element, TSyntaxNode& node, std::string_view role, bool& ok) {
        const TCustomUnitTemplate& callee = *node.call.callee;
        const int count = callee.Inputs().GetCount();
        node.call.inArgs.resize(count);
        std::vector<const FbdPinRec*> slots(count);
        bool bound = true;
        for (const auto& [receiving, record] : flow_.ByReceiver(&element)) {
            for (const FbdLinkRec& receiver : record->receivers) {
                if (receiver.element != &element || receiver.pin < 1 || receiver.pin > count) continue;
                if (slots[receiver.pin - 1] == nullptr) {
                    slots[receiver.pin - 1] = record;
                    continue;
                }
                FailWithFbdErrorAt(Format("Вход %s %s %s связан больше чем с одним источником данных"_cp,
                                          callee.Inputs().GetItem(receiver.pin - 1).VarName(), role, callee.UnitName()),
                                   element.Name(), bound);
            }
        }
        if (!bound) {
            ok = false;
            return;
        }
        for (int input = 1; input <= count; ++input) {
            const TCustomVar& parameter = callee.Inputs().GetItem(input - 1);
            TNodePtr& slot = node.call.inArgs[input - 1];
            if (slots[input - 1] != nullptr) {
                slot = PinSourceNode(slots[input - 1]->source, element, bound);
                if (slot && input == 1 && IsArrayAccessFnId(callee.UnitId())) {
                    ReportArrayIndexUse(element, *slot, slots);
                }
                if (!slot) {
                    FailWithFbdErrorAt(Format("Для входа %s %s %s не удается получить фактический параметр"_cp,
                                              parameter.VarName(), role, callee.UnitName()),
                                       element.Name(), bound);
                }
            } else if (!scope_.compiler.params.Has(cpInDisconnect)) {
                FailWithFbdErrorAt(
                    Format("Вход %d %s %s не имеет фактического параметра"_cp, input, role, callee.UnitName()),
                    element.Name(), bound);
            } else if (IsGenericType(parameter.TypeNo())) {
                FailWithFbdErrorAt(Format("Вход %s %s %s имеет обобщенный тип данных и обязательно должен быть "
                                          "связан с фактическим параметром"_cp,
                                          parameter.VarName(), role, callee.UnitName()),
                                   element.Name(), bound);
            } else if (IsComplex(parameter.TypeClass())) {
                FailWithFbdErrorAt(Format("Вход %s %s %s имеет сложный тип данных и обязательно должен быть "
                                          "связан с фактическим параметром"_cp,
                                          parameter.VarName(), role, callee.UnitName()),
                                   element.Name(), bound);
            } else if (IsLibOrUserBlock(callee) && parameter.HasPointAccess(kPointAccessRead)) {
                slot = NewNode(TNodeClass::Unconnected, 0, node.source);
            } else {
                slot = DefaultInArgument(node, input - 1);
                if (!slot) bound = false;
            }
            if (bound && slot && input <= kMaxPins && Negated(parameter.PinParam(), IsInputInverted(element, input))) {
                slot = NewNotNode(std::move(slot));
                slot->source = node.source;
            }
        }
        ok &= bound;
    }

    // An array access takes as many indexes as its array has dimensions; 0 stands for one that is not wired.
    void ReportArrayIndexUse(const TIecUnitElement& element, const TSyntaxNode& array,
                             const std::vector<const FbdPinRec*>& slots) const {
        const TCompileType* const type = scope_.Types().FindType(array.typeNo);
        if (type == nullptr || type->typeClass != tcArray || type->root == nullptr) return;
        const TArrayDataTypeContainer* const shape = type->root->AsArray();
        if (shape == nullptr) return;
        const int dims = shape->DimCount();
        const std::string& name = element.Template()->UnitName();
        const auto wired = [&](std::size_t slot) { return slot < slots.size() && slots[slot] != nullptr; };
        constexpr std::string_view kAxes[] = {"X", "Y", "Z"};
        for (int axis = 0; axis < std::ssize(kAxes); ++axis) {
            const bool isWired = wired(axis + 1);
            if (axis < dims && !isWired) {
                AddFbdHintAt(Format("Для %s не задан индекс по %s. Будет использован индекс 0"_cp, name, kAxes[axis]),
                             element.Name());
            } else if (axis >= dims && isWired) {
                AddFbdHintAt(Format("Для %s задан, но не будет использоваться индекс по %s"_cp, name, kAxes[axis]),
                             element.Name());
            }
        }
    }

    void BindOutputs(TIecUnitElement& element, TSyntaxNode& node, std::string_view role, bool& ok) {
        const TCustomUnitTemplate& callee = *node.call.callee;
        const int count = callee.Outputs().GetCount();
        std::vector<std::vector<FbdLinkRec>> targets(count);
        for (const auto& [source, record] : flow_.BySource(&element)) {
            if (record->source.pin < 1 || record->source.pin > count) continue;
            std::vector<FbdLinkRec>& list = targets[record->source.pin - 1];
            for (const FbdLinkRec& receiver : record->receivers) {
                if (receiver.kind == FbdPinKind::VarInput && std::ranges::find(list, receiver) == list.end()) {
                    list.push_back(receiver);
                }
            }
        }
        const int base = calls_[&element].outTempBase;
        const int own = scope_.OwnSelector();
        node.call.outArgs.resize(count);
        bool bound = true;
        for (int output = 0; output < count; ++output) {
            const auto fail = [&] {
                FailWithFbdErrorAt(Format("Выход %s %s %s не удается связать с переменной-приемником"_cp,
                                          callee.Outputs().GetItem(output).VarName(), role, callee.UnitName()),
                                   element.Name(), bound);
            };
            TNodePtr temp = VarNode(own, base + output, element, bound);
            if (!temp) {
                fail();
                continue;
            }
            if (targets[output].empty()) {
                node.call.outArgs[output] = std::move(temp);
                continue;
            }
            TNodePtr list = NewNode(TNodeClass::OutList, 0, node.source);
            list->body.push_back(std::move(temp));
            for (const FbdLinkRec& target : targets[output]) {
                TNodePtr variable = PinSourceNode(target, element, bound);
                if (!variable) {
                    fail();
                    continue;
                }
                list->body.push_back(std::move(variable));
            }
            node.call.outArgs[output] = std::move(list);
        }
        if (bound) {
            for (int output = 0; output < std::min(count, kMaxPins); ++output) {
                const TPinParam param = callee.Outputs().GetItem(output).PinParam();
                if (Negated(param, IsOutputInverted(element, output + 1))) node.call.outPinMask |= 1U << output;
            }
        }
        ok &= bound;
    }

    // Values

    TNodePtr PinSourceNode(const FbdLinkRec& link, const TControl& consumer, bool& ok) {
        switch (link.kind) {
            case FbdPinKind::VarInput:
            case FbdPinKind::VarOutput: {
                const auto& variable = static_cast<const TIecVarElement&>(*link.element);
                const std::string name = NameAfterDot(variable.VarName());
                int selector = -1;
                if (variable.VarClass() == vcGlobal) {
                    selector = kVmGlobalSegment;
                } else if (variable.VarClass() == vcLocal || variable.VarClass() == vcIn ||
                           variable.VarClass() == vcOut) {
                    selector = isProgram_ ? -1 : kVmLocalSegment;
                }
                const int index = selector >= 0 ? scope_.Segment(selector).IndexOf(name) : -1;
                if (index < 0) {
                    FailWithFbdErrorAt(
                        Format("Элемент \"Переменная\" ссылается на неизвестную переменную %s"_cp, variable.VarName()),
                        consumer.Name(), ok);
                    return nullptr;
                }
                return VarNode(selector, index, consumer, ok);
            }
            case FbdPinKind::ConstOutput: return ConstNode(static_cast<const TIecConstElement&>(*link.element), ok);
            case FbdPinKind::UnitOutput:
                return VarNode(scope_.OwnSelector(), calls_[link.element].outTempBase + link.pin - 1, consumer, ok);
            default:
                FailWithFbdErrorAt(Format("Invalid Data Flow for %s", consumer.Name()), consumer.Name(), ok);
                return nullptr;
        }
    }

    TNodePtr ConstNode(const TIecConstElement& element, bool& ok) {
        const auto* const named = FastCast<const TIecNamedConstElement>(&element);
        const auto literal = [&] { return NewConstNode(element.TypeNo(), element.Value(), SourceAt(element)); };
        if (named == nullptr || named->ConstName().empty()) return literal();
        // One that was not found on loading is reported, never taken for its last value.
        if (named->ConstClass() == ccEmbedded && !named->Unresolved()) return literal();
        const bool global = named->ConstClass() == ccGlobal;
        const TCustomUnitTemplate* const holder =
            global ? scope_.compiler.program.Template() : scope_.unit.unitTemplate;
        const TCustomConst* const constant =
            holder != nullptr && !named->Unresolved() ? FindUnitConst(*holder, named->ConstName()) : nullptr;
        if (constant == nullptr) {
            FailWithFbdErrorAt(
                Format("Элемент \"Константа\" ссылается на неизвестную константу %s"_cp, named->ConstName()),
                element.Name(), ok);
            return nullptr;
        }
        if (!constant->IsPointLinkComplete()) return literal();
        const int selector = global ? kVmGlobalSegment : scope_.OwnSelector();
        TDataSegment& segment = scope_.Segment(selector);
        int index = segment.IndexOf(constant->ConstName());
        if (index < 0) {
            TDataSegmentVar entry = DeclaredSegmentVar(*constant, global ? vcGlobal : vcLocal, scope_.Types());
            entry.isPointConst = true;
            index = segment.Add(std::move(entry));
        }
        return VarNode(selector, index, element, ok);
    }

    TNodePtr VarNode(int selector, int index, const TControl& at, bool& ok) {
        const TDataSegmentVar& entry = scope_.Segment(selector)[index];
        TNodePtr node = NewVarNode(selector, index, entry.typeNo);
        node->typeClass = entry.typeClass;
        node->var.shape = VarShapeOf(entry.typeClass);
        node->source = SourceAt(at, entry.name);
        if (IsComplex(entry.typeClass) && entry.typeClass != tcBlock && !scope_.SetVarArrayInfo(*node)) {
            FailWithFbdError(Format("Не удается получить параметры типа данных для %s"_cp, entry.name), ok);
            return nullptr;
        }
        return node;
    }

    TUnitScope scope_;
    TFbdContainer& diagram_;
    const bool isProgram_;
    TFbdElements elements_;
    TFbdDataFlow flow_;
    std::unordered_map<const TControl*, CallRec> calls_;
    CaselessMap<std::int32_t> labels_;
};

TCustomUnitContainer* BodyUnit(TCustomUnitContainer& unit) {
    return FastCast<TProgram>(&unit) != nullptr ? nullptr : &unit;
}

}  // namespace

void RegisterFbdLanguage() {
    RegisterFbdClasses();
    DiagramTranslator() = TranslateDiagram;
    DiagramUpgrader() = UpgradeDiagramText;
}

// The compilation reads a copy of its own, which lives as long as the unit's code: a call may name a template that
// only the copy's element owns. Nobody shows the copy, so its elements are read without their places on a screen.
TNodePtr TranslateDiagram(TUnitScope scope) {
    TCustomUnitContainer& unit = *scope.unit.container;
    BeginElementRefsUpdate();
    const ScopeExit endUpdate{[] { EndElementRefsUpdate(); }};
    Owned<TFbdContainer> loaded = [&] {
        const TOffscreenLoad offscreen;
        return LoadFbdDiagram(unit.SourceText().Text(), scope.compiler.program, BodyUnit(unit));
    }();
    const std::shared_ptr<TFbdContainer> diagram{loaded.Detach(), [](TFbdContainer* d) { d->Free(); }};
    scope.unit.treeSource = diagram;
    return TFbdTranslation{scope, *diagram}.Run();
}

std::string UpgradeDiagramText(TCustomUnitContainer& unit) {
    TProgram* const program =
        FastCast<TProgram>(&unit) != nullptr ? static_cast<TProgram*>(&unit) : GetOwnerProgram(unit);
    if (program == nullptr) throw Exception{Format("Диаграмма %s не принадлежит программе"_cp, unit.GetNamePath())};
    const Owned<TFbdContainer> diagram = LoadFbdDiagram(unit.SourceText().Text(), *program, BodyUnit(unit));
    return FbdContainerToText(*diagram);
}

}  // namespace velmora
