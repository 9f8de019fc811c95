#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/actions/global_actions.h"
#include "desktop/mimic/actions/point_commands.h"
#include "desktop/mimic/actions/scheme_actions.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/components/text/parser.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;
using Code = TRuntimeRequestCode;
using enum TSchemeDataSourceKind;

namespace {

// An element whose own value the element-value actions send: an INT position, checked as BOOL.
class TValueElement : public TComponent, public IElementValue, public IElementValueTypes {
    VELMORA_CLASS(TValueElement, TComponent)

    std::optional<TTypedValue> GetElementValue(TElementValueKind kind) override {
        if (kind == TElementValueKind::Position) return TTypedValue{TBasicType::Int, TBasicValue::FromInt16(42)};
        return TTypedValue{TBasicType::Bool, TBasicValue::FromBool(kind == TElementValueKind::Checked)};
    }
    TBasicType GetElementValueType() override { return TBasicType::Int; }
};

VELMORA_DESCRIBE(TValueElement) {}

class Actions : public testing::Test {
protected:
    Actions() {
        host.AddPoint({.id = 12, .type = TBasicType::Lreal, .value = 2.5});
        host.AddPoint({.id = 13, .type = TBasicType::Int, .statusControl = 0x10000});
        host.AddPoint({.id = 14, .type = TBasicType::Time});
        host.schemes = {5};
        element.SetName("Pump");
        executor.SetName("OnClick1");
        host.Scheme().SetUnitName("Main");
    }

    template <class T>
    T& Add(TActionType type) {
        return static_cast<T&>(executor.GetAction(executor.AddAction(type)));
    }

    void Run() {
        host.Prepare();
        executor.Execute();
    }

    MimicHost host;
    TValueElement& element = *New<TValueElement>(&host.Scheme());
    TVelOnClickEventExecutor& executor = *New<TVelOnClickEventExecutor>(&element);
};

struct ActionCase {
    std::string_view name;
    TActionType type;
    std::function<void(TVelCustomExecItem&)> setUp;
    TSentCommand expected;
};

}  // namespace

TEST_F(Actions, EveryKindSendsItsCommand) {
    const ActionCase cases[] = {
        {"constant to a point",
         TActionType::atSendValue,
         [](TVelCustomExecItem& item) {
             item.SetSrcValueTypeNo(TBasicType::Dint);
             item.SetSrcValueText("5");
             item.SetDstPointId(12);
         },
         {.code = Code::RT_SEND_VALUE,
          .target = 1,
          .type = TBasicType::Lreal,
          .value = TBasicValue::FromFloat64(5),
          .kind = 1}},
        {"point to an INT point",
         TActionType::atSendValue,
         [](TVelCustomExecItem& item) {
             item.SetSrcKind(skPoint);
             item.SetSrcPointId(12);
             item.SetDstPointId(13);
         },
         {.code = Code::RT_SEND_VALUE,
          .target = 2,
          .type = TBasicType::Int,
          .value = TBasicValue::FromInt16(2),
          .kind = 1}},
        {"element position",
         TActionType::atSendPosition,
         [](TVelCustomExecItem& item) { item.SetDstPointId(12); },
         {.code = Code::RT_SEND_VALUE,
          .target = 1,
          .type = TBasicType::Lreal,
          .value = TBasicValue::FromFloat64(42),
          .kind = 1}},
        {"checked value",
         TActionType::atSendCheckValue,
         [](TVelCustomExecItem& item) { item.SetDstPointId(13); },
         {.code = Code::RT_SEND_VALUE,
          .target = 2,
          .type = TBasicType::Int,
          .value = TBasicValue::FromInt16(1),
          .kind = 1}},
        {"status bits",
         TActionType::atSendStatus,
         [](TVelCustomExecItem& item) {
             static_cast<TVelSendStatusExecItem&>(item).SetSrcStatus(0xFFFFFFFF);
             static_cast<TVelSendStatusExecItem&>(item).SetSetStatusType(TSetStatusType::stClear);
             item.SetDstPointId(12);
         },
         {.code = Code::RT_SEND_STATUS,
          .target = 1,
          .type = TBasicType::Dint,
          .value = TBasicValue::FromInt32(0x3F0000),
          .kind = 1}},
        {"go to a scheme",
         TActionType::atGotoScheme,
         [](TVelCustomExecItem& item) { static_cast<TVelSchemeExecItem&>(item).SetSrcSchemeId(5); },
         {.code = Code::RT_GOTO_SCHEME, .target = 5}},
        {"pop-up with caption",
         TActionType::atShowSchemePopup,
         [](TVelCustomExecItem& item) {
             auto& show = static_cast<TVelShowSchemeExecItem&>(item);
             show.SetSrcSchemeId(5);
             show.SetSchemeCaption("Насос"_cp);
             show.SetCustomCaption(true);
         },
         {.code = Code::RT_SHOW_SCHEME_POPUP, .target = 5, .text = "Насос"_cp}},
        {"modal without its caption",
         TActionType::atShowSchemeModal,
         [](TVelCustomExecItem& item) {
             auto& show = static_cast<TVelShowSchemeExecItem&>(item);
             show.SetSrcSchemeId(5);
             show.SetSchemeCaption("Насос"_cp);
         },
         {.code = Code::RT_SHOW_SCHEME_MODAL, .target = 5}},
        {"close", TActionType::atCloseScheme, nullptr, {.code = Code::RT_CLOSE_SCHEME, .target = 0}},
        {"logon", TActionType::atUserLogon, nullptr, {.code = Code::RT_CHANGE_USER}},
        {"logoff", TActionType::atUserLogoff, nullptr, {.code = Code::RT_LOGOFF}},
        {"password",
         TActionType::atPassword,
         [](TVelCustomExecItem& item) { static_cast<TVelPasswordExecItem&>(item).SetPrompt("Код"_cp); },
         {.code = Code::RT_PASSWORD, .text = "Код"_cp}},
        {"confirmation",
         TActionType::atConfirmation,
         [](TVelCustomExecItem& item) { static_cast<TVelConfirmExecItem&>(item).SetConfirmText("Пуск?"_cp); },
         {.code = Code::RT_MESSAGE_BOX, .kind = 2, .text = "Пуск?"_cp}},
        {"print", TActionType::atPrintScheme, nullptr, {.code = Code::RT_PRINT_SCHEME}},
        {"exit", TActionType::atExit, nullptr, {.code = Code::RT_STOP_RUNTIME}},
        {"run a program",
         TActionType::atRunProgram,
         [](TVelCustomExecItem& item) { static_cast<TVelRunProgramExecItem&>(item).SetCommandLine("report -d"); },
         {.code = Code::RT_RUN_PROGRAM, .text = "report -d"}},
        {"open a file",
         TActionType::atOpenFile,
         [](TVelCustomExecItem& item) {
             auto& open = static_cast<TVelOpenFileExecItem&>(item);
             open.SetFileName("plan.pdf");
             open.SetOperation("open");
         },
         {.code = Code::RT_OPEN_FILE, .text = "plan.pdf", .block = "open"}},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        executor.Clear();
        host.commands.clear();
        host.answers = {true};
        TVelCustomExecItem& item = Add<TVelCustomExecItem>(c.type);
        if (c.setUp) c.setUp(item);
        Run();
        ASSERT_FALSE(item.Disabled());
        ASSERT_EQ(host.commands.size(), 1u);
        const TSentCommand& sent = host.commands.front();
        EXPECT_EQ(sent.code, c.expected.code);
        EXPECT_EQ(sent.target, c.expected.target);
        EXPECT_EQ(sent.type, c.expected.type);
        EXPECT_EQ(sent.value, c.expected.value);
        EXPECT_EQ(sent.kind, c.expected.kind);
        EXPECT_EQ(sent.text, c.expected.text);
        if (!c.expected.block.empty()) {
            EXPECT_EQ(sent.block, c.expected.block);
        }
    }
}

TEST_F(Actions, NothingIsSentAfterNo) {
    Add<TVelConfirmExecItem>(TActionType::atConfirmation).SetConfirmText("Пуск?"_cp);
    Add<TVelSendValueExecItem>(TActionType::atSendValue).SetDstPointId(12);
    host.answers = {false};
    Run();
    EXPECT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].code, Code::RT_MESSAGE_BOX);
    EXPECT_TRUE(host.Journalled("исполнено 1 из 2 действий"_cp));

    host.commands.clear();
    host.requests.clear();
    host.answers = {true};
    executor.Execute();
    EXPECT_EQ(host.requests,
              (std::vector{Code::RT_BEGIN_ACTIONS, Code::RT_MESSAGE_BOX, Code::RT_SEND_VALUE, Code::RT_END_ACTIONS}));
}

TEST_F(Actions, AMissingPointIsJournalledAtPreparation) {
    auto& send = Add<TVelSendValueExecItem>(TActionType::atSendValue);
    send.SetDstPointId(99);
    Add<TVelPrintSchemeExecItem>(TActionType::atPrintScheme);
    Run();
    EXPECT_TRUE(send.Disabled());
    EXPECT_TRUE(host.Journalled("Действие \"Main.Pump.OnClick1."_cp));
    EXPECT_TRUE(host.Journalled("ОТКЛЮЧЕНО. Точка приемника данных не существует (99)"_cp));
    EXPECT_FALSE(executor.Disabled());
    EXPECT_TRUE(host.Journalled("(1) Установить значение: отключено"_cp));
    EXPECT_TRUE(host.Journalled("исполнено 1 из 2 действий"_cp));
    ASSERT_EQ(host.commands.size(), 1u);

    send.SetDisableOwnerOnConfigError(true);
    host.Prepare();
    EXPECT_TRUE(executor.Disabled());
    EXPECT_TRUE(executor.DisabledByConfig());
    EXPECT_TRUE(host.Journalled("Событие \"Main.Pump.OnClick1\" ОТКЛЮЧЕНО. Ошибка в конфигурации действий"_cp));
}

TEST_F(Actions, PreparationNamesEachConfigurationFault) {
    struct Case {
        std::function<void(TVelSendValueExecItem&)> setUp;
        std::string_view journalled;
    };
    const Case cases[] = {
        {[](auto& item) { item.SetDstKind(skEmpty); }, "Приемник данных отключен"_cp},
        {[](auto& item) { item.SetDstPointId(0); }, "Не указана точка приемника данных"_cp},
        {[](auto& item) { item.SetDstKind(skVar); }, "Не указана переменная приемника данных"_cp},
        {[](auto& item) {
             item.SetDstKind(skVar);
             item.SetDstVarName("Z");
         },
         "Переменная приемника данных не существует (Z)"_cp},
        {[](auto& item) {
             item.SetDstPointId(12);
             item.SetSrcKind(skEdit);
         },
         "Не указана строка ввода источника данных"_cp},
        {[](auto& item) {
             item.SetDstPointId(12);
             item.SetSrcKind(skPoint);
             item.SetSrcPointId(12);
             item.SetSrcPointField(99);
         },
         "Неизвестное поле точки источника данных (Id поля точки 99)"_cp},
        {[](auto& item) {
             item.SetDstPointId(13);
             item.SetSrcValueTypeNo(TBasicType::Time);
         },
         ""},
        {[](auto& item) {
             item.SetDstPointId(14);
             item.SetSrcValueTypeNo(TBasicType::DateAndTime);
         },
         "Несовместимые типы данных источника и приемника (DATE_AND_TIME и TIME)"_cp},
    };
    for (const Case& c : cases) {
        executor.Clear();
        host.journal.clear();
        auto& item = Add<TVelSendValueExecItem>(TActionType::atSendValue);
        c.setUp(item);
        host.Prepare();
        EXPECT_EQ(item.Disabled(), !c.journalled.empty()) << c.journalled;
        if (!c.journalled.empty()) {
            EXPECT_TRUE(host.Journalled(c.journalled)) << c.journalled;
        }
    }
}

TEST_F(Actions, ExecutorTracesEachStep) {
    Add<TVelPrintSchemeExecItem>(TActionType::atPrintScheme);
    Add<TVelGotoSchemeExecItem>(TActionType::atGotoScheme);  // no scheme: disabled
    Add<TVelExitExecItem>(TActionType::atExit);
    Run();
    const std::vector<std::string> expected{
        "Pump.OnClick1: исполнение действий (ожидается 3 действий)"_cp,
        "(1) Печать текущей мнемосхемы: исполняется"_cp,
        "(1) Печать текущей мнемосхемы: исполнено"_cp,
        "(2) Перейти на мнемосхему: отключено"_cp,
        "(3) Завершить работу: исполняется"_cp,
        "(3) Завершить работу: исполнено"_cp,
        "Pump.OnClick1: исполнено 2 из 3 действий"_cp,
    };
    EXPECT_EQ(host.JournalAt(kLogTrace), expected);
}

TEST_F(Actions, StatusControlDisablesTheOwner) {
    auto& status = Add<TVelSendStatusExecItem>(TActionType::atSendStatus);
    status.SetSrcStatus(0x30000);
    status.SetDstPointId(13);
    host.Prepare();
    EXPECT_TRUE(status.StatControlViolated());
    EXPECT_TRUE(executor.DisablesOwner());
    host.FindPoint(13)->statusControl = 0x30000;
    EXPECT_FALSE(executor.DisablesOwner());
}

TEST_F(Actions, MenuCommandsAllowTheirKindsOnly) {
    TVelOnMenuItemClickEventExecutor menu;
    EXPECT_FALSE(menu.AllowsActionType(TActionType::atUserLogon));
    EXPECT_FALSE(menu.AllowsActionType(TActionType::atUserLogoff));
    EXPECT_TRUE(menu.AllowsActionType(TActionType::atPassword));
}

TEST_F(Actions, DescriptionsNameSourceAndDestination) {
    auto& send = Add<TVelSendValueExecItem>(TActionType::atSendValue);
    send.SetSrcValueTypeNo(TBasicType::Dint);
    send.SetSrcValueText("5");
    send.SetDstPointId(12);
    EXPECT_EQ(GetActionItemText(&send, false), "5 (DINT) в Точка P12 (номер 1); Уровень"_cp);
    TStringList lines;
    AddEventExecutorHint(lines, &executor, true);
    EXPECT_EQ(lines[0], "Щелчок, действие 1: Установить значение: 5 (DINT) в Точка P12 (номер 1); Уровень"_cp);
    executor.Clear();
    lines.Clear();
    AddEventExecutorHint(lines, &executor, true);
    EXPECT_EQ(lines[0], "Щелчок: (Нет действий)"_cp);
}

TEST_F(Actions, KindSetsAndTypesGuardTheSetters) {
    auto& status = Add<TVelSendStatusExecItem>(TActionType::atSendStatus);
    status.SetSrcKind(skEdit);
    EXPECT_EQ(status.SrcKind(), skConst);
    auto& send = Add<TVelSendValueExecItem>(TActionType::atSendValue);
    send.SetSrcKind(skEdit);
    EXPECT_EQ(send.SrcKind(), skEdit);
    send.SetSrcValueText("7.5");
    const int changes = send.ChangeCount();
    send.SetSrcValueTypeNo(TBasicType::Dint);
    EXPECT_EQ(send.SrcValue().AsInt32(), 0);
    send.SetSrcValueTypeNo(TBasicType::Dint);
    EXPECT_EQ(send.ChangeCount(), changes + 1);
    EXPECT_THROW(send.SetSrcValueText("x"), EConvertError);
    status.Assign(send);
    EXPECT_EQ(status.SrcKind(), skConst);
}

TEST_F(Actions, LinksFollowTheirGlobalItem) {
    auto& global = *New<TGlobalSendValueActionItem>(&host.Scheme().GetGlobalActions());
    global.SetDstPointId(12);
    global.SetStopOnError(true);
    auto& local = Add<TVelSendValueExecItem>(TActionType::atSendValue);
    local.Link()->Bind(&global);
    local.Link()->ApplyGlobal(false);
    EXPECT_EQ(local.DstPointId(), 12);
    EXPECT_TRUE(local.StopOnError());
    local.SetDstPointId(13);
    EXPECT_FALSE(local.Link()->IsLinked(link_bits::DstPointId));
    global.SetStopOnError(false);
    global.SetDstPointId(14);
    EXPECT_FALSE(local.StopOnError());
    EXPECT_EQ(local.DstPointId(), 13);
    global.Free();
    EXPECT_EQ(local.Link()->global.Get(), nullptr);
}

// What a scheme commands is read from its stored text: values and statuses sent to a point, by the element whose event
// sends them or by a global action; a send to a variable, a read of a point and a send without a point command none.
TEST(SchemePointCommands, AreTheSendsOfItsElementsAndGlobalActionsToPoints) {
    constexpr std::string_view kText = R"(object Plant: TScheme
  object GlobalActions1: TVelGlobalActionList
    object GlobalSendValue1: TGlobalSendValueActionItem
      DstPointId = 14
    end
  end
  object Slider: TMsTrackBar
    CurrentValConditions.SrcPointId = 15
    object OnChangedPosition1: TOnChangedPosEvent
      object SendSlider: TVelSendElementPositionExecItem
        DstPointId = 12
      end
    end
  end
  object Panel1: TMsPanel
    object Reset: TMsButton
      object OnButtonClick1: TMsButtonClickEvent
        object SendStatus: TVelSendStatusExecItem
          DstPointId = 13
        end
        object ToVariable: TVelSendValueExecItem
          DstKind = skVar
          DstPointId = 14
        end
        object FromPoint: TVelSendValueExecItem
          SrcPointId = 14
        end
      end
    end
  end
end
)";
    std::vector<std::tuple<std::string, std::int32_t, std::int32_t>> seen;
    for (const TSchemePointCommand& command : SchemePointCommands(kText)) {
        seen.emplace_back(command.sender, command.pointId, command.field);
    }
    EXPECT_THAT(seen,
                testing::ElementsAre(std::tuple{"GlobalSendValue1", 14, kFieldValue},
                                     std::tuple{"Slider", 12, kFieldValue}, std::tuple{"Reset", 13, kFieldStatus}));
    EXPECT_TRUE(SchemePointCommands("").empty());
    EXPECT_THROW(SchemePointCommands("object Plant: TScheme\n  object"), EParserError);
}

// Constants are stored in one form whatever the desktop's decimal separator; the user sees and types his own.
TEST_F(Actions, StoredConstantsKeepTheirFractions) {
    const DecimalComma comma;
    Owned<TScheme> scheme = NewOwned<TScheme>();
    auto& click = *New<TVelOnClickEventExecutor>(scheme.Get());
    click.SetName("OnClick1");
    const auto add = [&](TBasicType type, std::string_view text) {
        auto& send = static_cast<TVelSendValueExecItem&>(click.GetAction(click.AddAction(TActionType::atSendValue)));
        send.SetSrcKind(skConst);
        send.SetSrcValueTypeNo(type);
        send.SetSrcValueText(text);
    };
    add(TBasicType::Lreal, "1,5");
    add(TBasicType::Time, "1s500ms");
    const std::string text = SchemeToText(*scheme);
    EXPECT_NE(text.find("SrcValue = '1.5'"), std::string::npos) << text;
    EXPECT_NE(text.find("SrcValue = '1S500MS'"), std::string::npos) << text;

    const Owned<TScheme> read = TextToScheme(text);
    const auto& readClick = *dynamic_cast<TVelOnClickEventExecutor*>(read->FindComponent("OnClick1"));
    ASSERT_EQ(readClick.GetActionCount(), 2);
    EXPECT_EQ(readClick.GetAction(0).SrcValue().AsFloat64(), 1.5);
    EXPECT_EQ(readClick.GetAction(0).GetSrcValueText(), "1,5");
    EXPECT_EQ(readClick.GetAction(1).SrcValue().AsFloat64(), 1500);
    // Older texts hold the display form, under either separator.
    std::string older = text;
    older.replace(older.find("'1.5'"), 5, "'1,5'");
    const Owned<TScheme> old = TextToScheme(older);
    EXPECT_EQ(
        dynamic_cast<TVelOnClickEventExecutor*>(old->FindComponent("OnClick1"))->GetAction(0).SrcValue().AsFloat64(),
        1.5);
}
