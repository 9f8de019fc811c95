#include "desktop/workbench/mimic_designer/editors/element_context_menu_editor.h"

#include <algorithm>
#include <array>
#include <bit>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/model/notify_center.h"
#include "desktop/mimic/conditions/conditions.h"
#include "desktop/mimic/controls/scheme_action.h"
#include "desktop/mimic/controls/sound_element.h"
#include "desktop/mimic/elements/animation.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/elements/input_field.h"
#include "desktop/mimic/indicators/indicator_zones.h"
#include "desktop/mimic/shapes/group_box.h"
#include "desktop/mimic/shapes/lines.h"
#include "desktop/mimic/shapes/panel.h"
#include "desktop/mimic/shapes/tab_control.h"
#include "desktop/trends/views/trend_view.h"
#include "desktop/workbench/dialogs/choosers.h"
#include "desktop/workbench/mimic_designer/dialogs/animation_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/channel_groups_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/drawing_params_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/exec_items_editor.h"
#include "desktop/workbench/mimic_designer/dialogs/popup_menu_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/scheme_trend_channels.h"
#include "desktop/workbench/mimic_designer/dialogs/text_dialogs.h"
#include "desktop/workbench/mimic_designer/dialogs/zone_dialog.h"
#include "desktop/workbench/mimic_designer/editors/event_grid_classes.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "platform/base/format.h"
#include "platform/components/values/font.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"

namespace velmora {

enum class TVerbAction {
    Text,
    TextPlace,
    Image,
    PressedImage,
    Line,
    Fill,
    Tube,
    Font,
    Zones,
    Sound,  // a value applied to every element
    Animation,
    Channels,
    ChannelGroups,
    Menu,  // a dialog on the first element
    InsertNode,
    ContinueLine,
    ContinueTube,  // the designer's polyline editing
    Play,
    Stop,
    AddPage,
    NextPage,
    PreviousPage,  // the element does it
    Condition,     // the condition items of every element
};

struct TElementVerbRow {
    std::string_view caption;
    std::string_view hint;
    TElementParamKinds test;
    TElementParamKinds id;
    TVerbAction action;
    std::string_view subject;  // of the failure message
};

namespace {

namespace pk = param_kind;

using TVerbRow = TElementVerbRow;

constexpr TElementParamKinds kStartCondition = TElementParamKinds{1} << 58;

// In the order the menu lists them. The separator before the condition verbs comes where the list says.
const TVerbRow kVerbs[] = {
    {"Анимация..."_cp, "Выбор изображения"_cp, pk::kAnimation, pk::kAnimation, TVerbAction::Animation, {}},
    {"Изменить текст..."_cp, "Ввод текста"_cp, pk::kText, pk::kText, TVerbAction::Text, "текст"_cp},
    {"Выравнивание текста..."_cp, "Выбор выранивания текста"_cp, pk::kTextAlignment, pk::kTextAlignment,
     TVerbAction::TextPlace, "положение текста"_cp},
    {"Изображение..."_cp, "Выбор изображения"_cp, pk::kImage, pk::kImage, TVerbAction::Image,
     "ссылку на изображение"_cp},
    {"Изображение в нажатом состоянии..."_cp, "Выбор изображения для нажатого состояния"_cp, pk::kPressedImage,
     pk::kPressedImage, TVerbAction::PressedImage, "ссылку на изображение"_cp},
    {"Линия..."_cp, "Настройка параметров линии и обрамления"_cp, pk::kLine, pk::kLine, TVerbAction::Line,
     "параметры обрамления"_cp},
    {"Заливка..."_cp, "Настройка параметров заливки фона"_cp, pk::kFill, pk::kFill, TVerbAction::Fill,
     "параметры заливки фона"_cp},
    {"Шрифт..."_cp, "Выбор шрифта"_cp, pk::kFont, pk::kFont, TVerbAction::Font, "шрифт"_cp},
    {"Вставить узел"_cp,
     "Вставка узла в указанную позицию"_cp,
     pk::kInsertNode,
     pk::kInsertNode,
     TVerbAction::InsertNode,
     {}},
    {"Продолжить линию"_cp,
     "Продолжение линии с ближайшего конца"_cp,
     pk::kContinueLine,
     pk::kContinueLine,
     TVerbAction::ContinueLine,
     {}},
    {"Продолжить трубу"_cp,
     "Продолжение трубы с ближайшего конца"_cp,
     pk::kContinueTube,
     pk::kContinueTube,
     TVerbAction::ContinueTube,
     {}},
    {"Цветовые зоны..."_cp, "Настройка параметров цветовых зон"_cp, pk::kColorZones, pk::kColorZones,
     TVerbAction::Zones, "параметры заливки фона"_cp},
    {"Каналы..."_cp, "Настройка списка каналов тренда"_cp, pk::kTrendChannels, pk::kTrendChannels,
     TVerbAction::Channels, "настройка каналов тренда"_cp},
    {"Группировка каналов..."_cp, "Настройка группировки каналов тренда"_cp, pk::kChannelGrouping, pk::kChannelGrouping,
     TVerbAction::ChannelGroups, "настройка групп каналов тренда"_cp},
    {"Параметры трубы..."_cp, "Настройка параметров трубы"_cp, pk::kTubeParams, pk::kTubeParams, TVerbAction::Tube,
     "параметры трубы"_cp},
    {"Редактор меню..."_cp, "Настройка параметров меню"_cp, pk::kMenuEditor, pk::kMenuEditor, TVerbAction::Menu, {}},
    {"Звук..."_cp, "Выбор звукового сообщения"_cp, pk::kSound, pk::kSound, TVerbAction::Sound, "ссылку на звук"_cp},
    {"Воспроизвести"_cp,
     "Воспроизведение звукового сообщения"_cp,
     pk::kPlayAndStop,
     pk::kPlayAndStop,
     TVerbAction::Play,
     {}},
    {"Остановить"_cp,
     "Остановить воспроизведение звукового сообщения"_cp,
     TElementParamKinds{1} << 25,
     pk::kPlayAndStop,
     TVerbAction::Stop,
     {}},
    {"Добавить закладку"_cp, "Добавление новой закладки"_cp, pk::kAddPage, pk::kImage, TVerbAction::AddPage, {}},
    {"Следующая закладка"_cp,
     "Переключение на следующую закладку"_cp,
     pk::kNextPage,
     pk::kImage,
     TVerbAction::NextPage,
     {}},
    {"Предыдущая закладка"_cp,
     "Переключение на предыдущую закладку"_cp,
     pk::kPreviousPage,
     pk::kImage,
     TVerbAction::PreviousPage,
     {}},
};
const TVerbRow kConditionVerbs[] = {
    {"Текущее значение..."_cp, "Настройка источника данных значения для отображения"_cp, pk::kCurrentValue,
     pk::kCurrentValue, TVerbAction::Condition, "параметры источника данных (текущего значения)"_cp},
    {"Условие нажатого состояния..."_cp, "Настройка условия нажатого состояния"_cp, pk::kPressedCondition,
     pk::kPressedCondition, TVerbAction::Condition, "параметры получения нажатого состояния"_cp},
    {"Минимальное значение..."_cp, "Настройка источника данных для минимального значения"_cp, pk::kMinimumValue,
     pk::kMinimumValue, TVerbAction::Condition, "параметры получения минимального значения"_cp},
    {"Максимальное значение..."_cp, "Настройка источника данных для максимального значения"_cp, pk::kMaximumValue,
     pk::kMaximumValue, TVerbAction::Condition, "параметры получения максимального значения"_cp},
    {"Условие отмеченного состояния..."_cp, "Настройка условия отмеченного состояния"_cp, pk::kCheckedCondition,
     pk::kCheckedCondition, TVerbAction::Condition, "параметры получения отмеченного состояния"_cp},
    {"Условие доступности..."_cp, "Настройка условия доступности элемента"_cp, pk::kEnabledCondition,
     pk::kEnabledCondition, TVerbAction::Condition, "условия доступности"_cp},
    {"Условие воспроизведения..."_cp, "Настройка условия воспроизведения звукового сообщения"_cp,
     pk::kPlaybackCondition, pk::kPlaybackCondition, TVerbAction::Condition, "условия воспроизведения"_cp},
    {"Условие запуска..."_cp, "Настройка условия запуска действия"_cp, kStartCondition, kStartCondition,
     TVerbAction::Condition, "условия запуска"_cp},
};

void ShowVerbError(std::string_view subject, const std::exception& error) {
    ShowErrorMsg(Format("Не удается изменить %s для всех выделенных элементов из-за следующей ошибки:\r\r%s"_cp,
                        std::string{subject}, error.what()));
}

void ShowFailure(std::string_view format, const std::exception& error) {
    ShowErrorMsg(Format(format, error.what()));
}

// A line hands over its own record: besides the frame's fields, the end cap, the arrows and the rounding that the
// dialog offers for lines. Its transparency is kept as it is.
TLineStyleParams ToLineParams(const TMsLineParams& line) {
    TLineStyleParams params = ToLineParams(static_cast<const TElementLineParams&>(line));
    params.mask = static_cast<std::uint8_t>(line.variant & ~TLineStyleParams::kTransparency);
    params.endCap = static_cast<std::uint8_t>(line.endCap);
    params.arrowBegin = static_cast<std::uint8_t>(line.beginTip);
    params.arrowEnd = static_cast<std::uint8_t>(line.endTip);
    params.couplingRadius = line.couplingRadius;
    params.transparency = line.transparency;
    return params;
}

TMsLineParams FromLineParams(const TLineStyleParams& params, const TMsLineParams& line) {
    TMsLineParams result = line;
    static_cast<TElementLineParams&>(result) = FromLineParams(params, static_cast<const TElementLineParams&>(line));
    result.endCap = static_cast<TLineEndCap>(std::min<int>(params.endCap, 2));
    result.beginTip = static_cast<TLineTip>(std::min<int>(params.arrowBegin, 4));
    result.endTip = static_cast<TLineTip>(std::min<int>(params.arrowEnd, 4));
    result.couplingRadius = params.couplingRadius;
    return result;
}

std::vector<TElementVerbExtension>& ExtensionVerbs() {
    static std::vector<TElementVerbExtension> verbs;
    return verbs;
}

std::vector<TElementEditHandler>& EditHandlers() {
    static std::vector<TElementEditHandler> handlers;
    return handlers;
}

std::vector<TElementLineToolSelector>& LineToolSelectors() {
    static std::vector<TElementLineToolSelector> selectors;
    return selectors;
}

const TElementVerbExtension* FindExtension(TElementParamKinds kind) {
    const auto found = std::ranges::find(ExtensionVerbs(), kind, &TElementVerbExtension::kind);
    return found != ExtensionVerbs().end() ? &*found : nullptr;
}

ISchemeTreeItem* DesignerTreeItem(IVelDesigner* designer) {
    TDesignScheme* scheme = nullptr;
    return DesignerDesignScheme(designer, scheme) ? scheme->TreeItem() : nullptr;
}

}  // namespace

TElementContextMenuEditor::TElementContextMenuEditor(TComponent* component, IVelDesigner* designer)
    : TVelComponentEditor{component, designer} {}

void TElementContextMenuEditor::InitVerbs() {
    auto* const params = ToolOf<IVelParamsTool>(GetComponent());
    if (params == nullptr) return;
    const TElementParamKinds kinds = params->GetParamKinds();
    const TElementParamKinds defaultKind = params->GetParamKinds2();
    ClearVerbs();
    const auto add = [&](const TVerbRow& row) {
        if ((kinds & row.test) == 0) return;
        AddVerb(row.caption, row.hint, row.id, [this, &row] { Execute(row); });
    };
    // Adds the extension verbs of one place; true when one was added.
    const auto addExtensions = [&](TElementVerbPlace place) {
        bool added = false;
        for (const TElementVerbExtension& verb : ExtensionVerbs()) {
            if (verb.place != place || (kinds & verb.kind) == 0) continue;
            added = AddVerb(verb.caption, verb.hint, verb.kind,
                            [this, verb] {
                                try {
                                    verb.run(*this);
                                } catch (const Exception& error) {
                                    ShowVerbError(verb.subject, error);
                                }
                            }) >= 0 ||
                    added;
        }
        return added;
    };
    for (const TVerbRow& row : kVerbs) add(row);
    addExtensions(TElementVerbPlace::Named);
    if (GetVerbCount() > 0) AddVerb("-", {}, 0, {}, kSeparatorState);
    if (addExtensions(TElementVerbPlace::Breakpoint) && GetVerbCount() > 1) AddVerb("-", {}, 0, {}, kSeparatorState);
    for (const TVerbRow& row : kConditionVerbs) add(row);
    addExtensions(TElementVerbPlace::Last);
    for (int i = 0; i < GetVerbCount(); ++i) {
        const TElementParamKinds id = GetVerbInfo(i).kind;
        if (id != 0 && id == defaultKind) SetDefaultVerb(i);
    }
}

void TElementContextMenuEditor::Edit() {
    for (const TElementEditHandler handler : EditHandlers()) {
        if (handler(*this)) return;
    }
    if (DefaultVerb() >= 0) ExecuteVerb(DefaultVerb());
}

void TElementContextMenuEditor::PrepareItem(int index, TMenuItem& item) {
    TVelComponentEditor::PrepareItem(index, item);
    IVelDesigner* const designer = GetDesigner();
    const TElementParamKinds id = GetVerbInfo(index).kind;
    if (item.enabled && designer != nullptr) {
        if (id == pk::kInsertNode) item.enabled = designer->IsContextElementSelected();
        if (id == pk::kContinueLine || id == pk::kContinueTube) item.enabled = designer->CanContinueLine();
    }
    if (const TElementVerbExtension* const verb = FindExtension(id); verb != nullptr && verb->prepare != nullptr) {
        verb->prepare(*this, item);
    }
    item.isDefault = index == DefaultVerb();
}

// Every element takes the value inside one undo step. When one fails the step is still stored, so that Ctrl+Z takes
// back the elements already written, and then the error is shown.
template <class Value>
bool TElementContextMenuEditor::ApplyToAll(std::string_view subject, const Value& value, TElementParamKinds kind) {
    IVelDesigner* const designer = GetDesigner();
    const std::unique_ptr<TVelDesignerUndoData> undo =
        designer != nullptr ? designer->MakeChangeUndoData(Components()) : nullptr;
    const std::any param{value};
    try {
        for (TComponent* const component : Components()) {
            if (auto* const params = ToolOf<IVelParamsTool>(component)) params->SetParam(param, kind);
        }
    } catch (const Exception& error) {
        if (undo) designer->StoreUndoData(*undo);
        Modified();
        ShowVerbError(subject, error);
        return false;
    }
    if (undo) designer->StoreUndoData(*undo);
    Modified();
    return true;
}

void TElementContextMenuEditor::Execute(const TVerbRow& row) {
    auto* const params = ToolOf<IVelParamsTool>(GetComponent());
    if (params == nullptr) return;
    switch (row.action) {
        case TVerbAction::Text: {
            std::any value = std::string{};
            if (!params->GetParam(value, row.id)) return;
            std::string text = std::any_cast<std::string>(value);
            if (InputTextDlg("Изменить текст"_cp, "Введите текст:"_cp, text)) ApplyToAll(row.subject, text, row.id);
            return;
        }
        case TVerbAction::TextPlace: {
            std::any value = TPlace{};
            if (!params->GetParam(value, row.id)) return;
            TPlace place = std::any_cast<TPlace>(value);
            if (TextPlaceDlg("Выберите параметры положения текста для элемента"_cp, place)) {
                ApplyToAll(row.subject, place, row.id);
            }
            return;
        }
        case TVerbAction::Image:
        case TVerbAction::PressedImage:
        case TVerbAction::Sound: {
            ISchemeTreeItem* const item = DesignerTreeItem(GetDesigner());
            if (item == nullptr) return;
            std::any value = std::int32_t{0};
            params->GetParam(value, row.id);
            const auto* const current = std::any_cast<std::int32_t>(&value);
            std::int32_t id = current != nullptr ? *current : 0;
            const bool chosen = row.action == TVerbAction::Sound
                                    ? BrowseSound(item->ServerName(), item->ProjectGuid(), item->ProjectName(), id)
                                    : BrowseImage(item->ServerName(), item->ProjectGuid(), item->ProjectName(), id);
            if (chosen) ApplyToAll(row.subject, id, row.id);
            return;
        }
        case TVerbAction::Line: {
            std::any value;
            if (!params->GetParam(value, row.id)) return;
            if (const auto* const polyline = std::any_cast<TMsLineParams>(&value)) {
                TLineStyleParams line = ToLineParams(*polyline);
                if (EditLineParams(line)) ApplyToAll(row.subject, FromLineParams(line, *polyline), row.id);
                return;
            }
            const auto* const element = std::any_cast<TElementLineParams>(&value);
            if (element == nullptr) return;
            TLineStyleParams line = ToLineParams(*element);
            if (EditLineParams(line)) ApplyToAll(row.subject, FromLineParams(line, *element), row.id);
            return;
        }
        case TVerbAction::Fill: {
            std::any value;
            if (!params->GetParam(value, row.id)) return;
            const auto* const element = std::any_cast<TElementFillParams>(&value);
            if (element == nullptr) return;
            TFillParams fill = ToFillParams(*element);
            if (EditFillParams(fill)) ApplyToAll(row.subject, FromFillParams(fill, *element), row.id);
            return;
        }
        case TVerbAction::Tube: {
            std::any value;
            if (!params->GetParam(value, row.id)) return;
            const auto* const element = std::any_cast<TTubeParams>(&value);
            if (element == nullptr) return;
            TTubeParams tube = *element;
            if (EditTubeParams(tube)) ApplyToAll(row.subject, tube, row.id);
            return;
        }
        case TVerbAction::Font: {
            TFont font;
            std::any value = &font;
            if (!params->GetParam(value, row.id)) return;
            TFontData data = font.Data();
            if (!Dialogs().ChooseFont(data)) return;
            font.SetData(data);
            ApplyToAll(row.subject, &font, row.id);
            return;
        }
        case TVerbAction::Zones: {
            TIndicatorZones zones;
            std::any value = &zones;
            if (!params->GetParam(value, row.id)) return;
            if (EditIndicatorZones(zones)) ApplyToAll(row.subject, static_cast<const TIndicatorZones*>(&zones), row.id);
            return;
        }
        case TVerbAction::Animation:
        case TVerbAction::Channels:
        case TVerbAction::ChannelGroups:
        case TVerbAction::Menu: RunOnFirst(row); return;
        case TVerbAction::InsertNode:
            if (GetDesigner() != nullptr) GetDesigner()->InsertNodeAtContextPoint();
            return;
        case TVerbAction::ContinueLine:
        case TVerbAction::ContinueTube:
            if (IVelDesigner* const designer = GetDesigner()) {
                const bool own = std::ranges::any_of(LineToolSelectors(), [&](auto select) { return select(*this); });
                if (!own) {
                    NotifyDesignEvent(kEveryChannel, DesignEvent::SelectPaletteItem, nullptr, designer, nullptr,
                                      Variant{row.action == TVerbAction::ContinueLine ? 30 : 40});
                }
                designer->ContinueLine();
            }
            return;
        case TVerbAction::Play:
        case TVerbAction::Stop:
            if (auto* const sound = dynamic_cast<TMsSound*>(GetComponent())) {
                try {
                    row.action == TVerbAction::Play ? sound->Play() : sound->StopSound();
                } catch (const Exception& error) {
                    ShowFailure(row.action == TVerbAction::Play
                                    ? "Не удается воспроизвести звуковое сообщение из-за следующей ошибки:\r\r%s"_cp
                                    : "Не удается остановить звуковое сообщение из-за следующей ошибки:\r\r%s"_cp,
                                error);
                }
            }
            return;
        case TVerbAction::AddPage:
        case TVerbAction::NextPage:
        case TVerbAction::PreviousPage: RunTabVerb(row); return;
        case TVerbAction::Condition: RunConditions(row); return;
    }
}

void TElementContextMenuEditor::RunOnFirst(const TVerbRow& row) {
    IVelDesigner* const designer = GetDesigner();
    TComponent* const first = GetComponent();
    const std::unique_ptr<TVelDesignerUndoData> undo =
        designer != nullptr ? designer->MakeSelectionUndoData() : nullptr;
    bool done = false;
    try {
        switch (row.action) {
            case TVerbAction::Animation: {
                auto* const animation = dynamic_cast<TMsCustomAnimation*>(first);
                TDesignScheme* scheme = nullptr;
                if (animation == nullptr || !FindDesignSchemeOf(animation, scheme)) return;
                std::array<StatusBitRecord, 34> bits{};
                ISchemeServerModule* const module =
                    scheme->TreeItem() != nullptr ? scheme->TreeItem()->ServerModule() : nullptr;
                const int count = module != nullptr ? module->GetStatusBitTable(bits) : 0;
                done = ExecuteAnimationDlg(*animation, std::span{bits}.first(static_cast<std::size_t>(count)));
                if (done) {
                    for (TComponent* const other : Components()) {
                        auto* const each = dynamic_cast<TMsCustomAnimation*>(other);
                        if (each != nullptr && each != animation) each->AniItems().Assign(animation->AniItems());
                    }
                }
                break;
            }
            case TVerbAction::Channels:
            case TVerbAction::ChannelGroups: {
                auto* const view = dynamic_cast<TCustomTrendView*>(first);
                if (view == nullptr) return;
                done = row.action == TVerbAction::Channels ? EditTrendViewChannels(*view, -1)
                                                           : ExecuteTrendChannelGroupsDlg(*view);
                break;
            }
            case TVerbAction::Menu: {
                std::any value;
                auto* const params = ToolOf<IVelParamsTool>(first);
                if (params == nullptr || !params->GetParam(value, row.id)) return;
                auto* const menu = std::any_cast<TMsCustomPopupMenu*>(&value);
                if (menu == nullptr || *menu == nullptr) return;
                done = ExecuteElementPopupDlg(**menu, -1, -1);
                break;
            }
            default: return;
        }
    } catch (const Exception& error) {
        if (!row.subject.empty()) {
            ShowVerbError(row.subject, error);
            return;
        }
        throw;
    }
    if (!done) return;
    TDesignScheme* scheme = nullptr;
    if (designer != nullptr && DesignerDesignScheme(designer, scheme)) {
        NotifyDesignEvent(kEveryChannel, DesignEvent::ElementEdited, scheme, designer, first);
    }
    if (undo) designer->StoreUndoData(*undo);
    Modified();
}

void TElementContextMenuEditor::RunTabVerb(const TVerbRow& row) {
    auto* const tabs = dynamic_cast<TMsTabControl*>(GetComponent());
    IVelDesigner* const designer = GetDesigner();
    if (tabs == nullptr) return;
    if (row.action == TVerbAction::AddPage) {
        TMsTabPage* page = nullptr;
        try {
            page = &tabs->AddPage();
            if (designer != nullptr) {
                if (const std::unique_ptr<TVelDesignerUndoData> undo = designer->MakeInsertUndoData(*page)) {
                    designer->StoreUndoData(*undo);
                }
            }
            Modified();
            if (designer != nullptr) designer->SelectComponent(page);
        } catch (const Exception& error) {
            // Freed as a component, so that the tab control and the scheme let go of it too.
            if (page != nullptr) page->Free();
            ShowFailure("Не удается добавить закладку из-за следующей ошибки:\r\r%s"_cp, error);
        }
        return;
    }
    const std::unique_ptr<TVelDesignerUndoData> undo =
        designer != nullptr ? designer->MakeSelectionUndoData() : nullptr;
    try {
        row.action == TVerbAction::NextPage ? tabs->NextPage() : tabs->PreviousPage();
        if (undo) designer->StoreUndoData(*undo);
        Modified();
    } catch (const Exception& error) {
        ShowFailure(row.action == TVerbAction::NextPage
                        ? "Не удается переключиться на следующую закладку из-за следующей ошибки:\r\r%s"_cp
                        : "Не удается переключиться на предыдущую закладку из-за следующей ошибки:\r\r%s"_cp,
                    error);
    }
}

// The condition of the verb's kind in every selected element, edited as one list and one undo step.
void TElementContextMenuEditor::RunConditions(const TVerbRow& row) {
    std::vector<TObject*> items;
    for (TComponent* const component : Components()) {
        auto* const params = ToolOf<IVelParamsTool>(component);
        std::any value;
        if (params == nullptr || !params->GetParam(value, row.id)) continue;
        if (const auto* const item = std::any_cast<TVelCustomGetStateExecItem*>(&value); item != nullptr && *item) {
            items.push_back(*item);
        } else if (const auto* const action = std::any_cast<TVelCustomExecItem*>(&value); action && *action) {
            items.push_back(*action);
        }
    }
    if (items.empty()) return;
    IVelDesigner* const designer = GetDesigner();
    const std::unique_ptr<TVelDesignerUndoData> undo =
        designer != nullptr ? designer->MakeSelectionUndoData() : nullptr;
    try {
        if (!EditExecItems(items, GetComponent())) return;
    } catch (const Exception& error) {
        // What was written stays; the step lets Ctrl+Z take it back.
        if (undo) designer->StoreUndoData(*undo);
        ShowVerbError(row.subject, error);
        return;
    }
    if (undo) designer->StoreUndoData(*undo);
    Modified();
}

void RegisterElementContextMenuEditor() {
    const TComponentEditorFactory factory = [](TComponent& component, IVelDesigner* designer) {
        return MakeComponentEditor<TElementContextMenuEditor>(component, designer);
    };
    for (const ClassInfo* cls :
         {&TGraphicControlWithContextMenu::StaticClass(), &TCustomControlWithContextMenu::StaticClass(),
          &TMsEdit::StaticClass(), &TMsContextMenu::StaticClass(), &TMsGroupBox::StaticClass(),
          &TMsPanel::StaticClass(), &MsEventGridClass(), &TMsSound::StaticClass(), &TMsAction::StaticClass(),
          &TMsTabControl::StaticClass()}) {
        RegisterComponentEditorClass(*cls, factory);
    }
}

void RegisterElementContextMenuClasses(std::span<const ClassInfo* const> classes,
                                       std::span<const TElementVerbExtension> verbs, TElementEditHandler edit,
                                       TElementLineToolSelector lineTool) {
    for (const TElementVerbExtension& verb : verbs) {
        if (FindExtension(verb.kind) == nullptr) ExtensionVerbs().push_back(verb);
    }
    if (edit != nullptr && std::ranges::find(EditHandlers(), edit) == EditHandlers().end()) {
        EditHandlers().push_back(edit);
    }
    if (lineTool != nullptr && std::ranges::find(LineToolSelectors(), lineTool) == LineToolSelectors().end()) {
        LineToolSelectors().push_back(lineTool);
    }
    const TComponentEditorFactory factory = [](TComponent& component, IVelDesigner* designer) {
        return MakeComponentEditor<TElementContextMenuEditor>(component, designer);
    };
    for (const ClassInfo* const cls : classes) RegisterComponentEditorClass(*cls, factory);
}

}  // namespace velmora
