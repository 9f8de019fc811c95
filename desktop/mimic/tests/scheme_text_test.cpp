#include "desktop/mimic/scheme/scheme_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/actions/global_actions.h"
#include "desktop/mimic/actions/scheme_actions.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

// A template with two variables and a click with one action; schemes are built on it.
class SchemeText : public testing::Test {
protected:
    SchemeText() {
        templateScheme->GetInVars();
        TSchemeVarList& vars = templateScheme->GetLocalVars();
        vars.GetVar(vars.AddVar("Level")).SetPointId(12);
        vars.GetVar(vars.AddVar("Spare")).SetDescript("reserve");
        auto& click = *New<TVelOnClickEventExecutor>(templateScheme.Get());
        click.SetName("OnClick1");
        static_cast<TVelSendValueExecItem&>(click.GetAction(click.AddAction(TActionType::atSendValue)))
            .SetDstPointId(12);
        New<TGlobalSendValueActionItem>(&templateScheme->GetGlobalActions())->SetName("GlobalSendValue1");
        previousBoxes_ = SetMessageBoxHandler([this](const TMessageBox& box) {
            boxes.push_back(box.text);
            return TModalResult::mrYes;
        });
    }
    ~SchemeText() override { SetMessageBoxHandler(previousBoxes_); }

    // What the designer does to open a scheme built on a template.
    Owned<TScheme> Open(std::string_view difference,
                        TSchemeLoadFlags flags = static_cast<unsigned>(TSchemeLoadFlag::ReportMissing)) {
        Owned<TScheme> scheme = TextToScheme(SchemeToText(*templateScheme));
        TextToScheme(*scheme, difference, flags);
        return scheme;
    }

    MimicHost host{TSchemeMode::Design};
    Owned<TScheme> templateScheme = NewOwned<TScheme>();
    std::vector<std::string> boxes;

private:
    TMessageBoxHandler previousBoxes_;
};

}  // namespace

TEST_F(SchemeText, ASchemeWithoutTemplateReadsBackAsItWasWritten) {
    templateScheme->SetSchemeWidth(800);
    templateScheme->SetUnitDescript("Насосная"_cp);
    templateScheme->SetUnitName("not stored");
    const std::string text = SchemeToText(*templateScheme);
    EXPECT_EQ(text.find("UnitName"), std::string::npos);
    EXPECT_NE(text.find("SourceVersion"), std::string::npos);
    const Owned<TScheme> copy = TextToScheme(text);
    EXPECT_EQ(SchemeToText(*copy), text);
    EXPECT_EQ(copy->GetLocalVars().GetVar(0).PointId(), 12);
    EXPECT_EQ(copy->GetGlobalActions().Count(), 1);
}

TEST_F(SchemeText, TemplateAndDifferenceGiveTheCompleteSource) {
    Owned<TScheme> scheme = TextToScheme(SchemeToText(*templateScheme));
    scheme->GetLocalVars().GetVar(0).SetPointId(13);
    TSchemeVarList& vars = scheme->GetLocalVars();
    vars.GetVar(vars.AddVar("Flow")).SetPointId(20);
    const TSchemeColumns columns = MakeSchemeColumns(*scheme, templateScheme.Get(), 7);
    EXPECT_LT(columns.src.size(), columns.completeSrc.size());
    EXPECT_EQ(columns.templateBuild, 7);

    const Owned<TScheme> reopened = Open(columns.src);
    EXPECT_EQ(SchemeToText(*reopened), columns.completeSrc);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SchemeText, AChangedTemplateReachesItsSchemes) {
    Owned<TScheme> scheme = TextToScheme(SchemeToText(*templateScheme));
    scheme->GetLocalVars().GetVar(0).SetPointId(13);
    const std::string difference = SchemeToText(*scheme, templateScheme.Get());

    templateScheme->GetLocalVars().GetVar(0).SetDescript("Уровень в баке"_cp);
    templateScheme->GetLocalVars().GetVar(1).SetPointId(30);
    const Owned<TScheme> reopened = Open(difference);
    const TSchemeVar& level = reopened->GetLocalVars().GetVar(0);
    EXPECT_EQ(level.Descript(), "Уровень в баке"_cp);  // from the template
    EXPECT_EQ(level.PointId(), 13);                    // the scheme's own
    EXPECT_EQ(reopened->GetLocalVars().GetVar(1).PointId(), 30);
}

TEST_F(SchemeText, AShrunkenTemplateListsWhatIsGone) {
    Owned<TScheme> scheme = TextToScheme(SchemeToText(*templateScheme));
    scheme->GetLocalVars().GetVar(1).SetPointId(31);
    TSchemeVarList& vars = scheme->GetLocalVars();
    vars.GetVar(vars.AddVar("Flow")).SetPointId(20);
    const std::string difference = SchemeToText(*scheme, templateScheme.Get());

    templateScheme->GetLocalVars().Delete(1);
    const Owned<TScheme> reopened = Open(difference);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].find("Spare: TSchemeVar"), std::string::npos);
    EXPECT_EQ(reopened->FindVar("Spare"), nullptr);
    ASSERT_NE(reopened->FindVar("Flow"), nullptr);
    EXPECT_EQ(reopened->FindVar("Flow")->PointId(), 20);

    // The designer re-reads a kept difference over a new template and recreates what it still refers to.
    boxes.clear();
    const Owned<TScheme> recreated = Open(difference, TSchemeLoadFlag::MarkInherited | TSchemeLoadFlag::CreateMissing);
    ASSERT_NE(recreated->FindVar("Spare"), nullptr);
    EXPECT_EQ(recreated->FindVar("Spare")->PointId(), 31);
    EXPECT_TRUE(boxes.empty());
}

// Constants of variables and call parameters are stored in one form whatever the decimal separator.
TEST_F(SchemeText, ConstantsKeepTheirFractionsUnderAnotherSeparator) {
    const DecimalComma comma;
    TSchemeVarList& vars = templateScheme->GetLocalVars();
    TSchemeVar& gain = vars.GetVar(vars.AddVar("Gain"));
    gain.SetValueStr("1,5");
    TSchemeVar& delay = vars.GetVar(vars.AddVar("Delay"));
    delay.SetValueType(TBasicType::Time);
    delay.SetValueStr("1s500ms");
    TSchemeVar& moment = vars.GetVar(vars.AddVar("Moment"));
    moment.SetValueType(TBasicType::DateAndTime);
    moment.SetValue(TBasicValue::FromFloat64(kDefaultDateTime + 0.5));
    auto& click = *dynamic_cast<TVelOnClickEventExecutor*>(templateScheme->FindComponent("OnClick1"));
    auto& show = static_cast<TVelShowSchemeExecItem&>(click.GetAction(click.AddAction(TActionType::atShowSchemePopup)));
    TShowSchemeParameter& parameter = show.ShowParams().Add();
    parameter.SetKind(TCallParamKind::skConst);
    parameter.SetValueStr("2,25");

    const std::string text = SchemeToText(*templateScheme);
    for (const char* stored :
         {"ValueStr = '1.5'", "ValueStr = '1S500MS'", "ValueStr = '01.01.2000 12:00:00'", "ValueStr = '2.25'"}) {
        EXPECT_NE(text.find(stored), std::string::npos) << stored << "\n" << text;
    }
    const Owned<TScheme> read = TextToScheme(text);
    EXPECT_EQ(read->FindVar("Gain")->Value().AsFloat64(), 1.5);
    EXPECT_EQ(read->FindVar("Gain")->GetValueStr(), "1,5");
    EXPECT_EQ(read->FindVar("Delay")->Value().AsFloat64(), 1500);
    EXPECT_EQ(read->FindVar("Moment")->Value().AsFloat64(), kDefaultDateTime + 0.5);
    const auto& readClick = *dynamic_cast<TVelOnClickEventExecutor*>(read->FindComponent("OnClick1"));
    auto& readShow = dynamic_cast<TVelShowSchemeExecItem&>(readClick.GetAction(1));
    EXPECT_EQ(readShow.ShowParams()[0].Value().AsFloat64(), 2.25);
}

TEST_F(SchemeText, UnknownPropertiesAreSkipped) {
    const Owned<TScheme> scheme = TextToScheme(
        "object Scheme: TScheme\r\n  SchemeWidth = 640\r\n  FutureSetting = 'x'\r\n  SourceVersion = 3\r\nend\r\n");
    EXPECT_EQ(scheme->SchemeWidth(), 640);
    EXPECT_EQ(scheme->SourceVersion(), 3);
}

TEST_F(SchemeText, DamagedTextFailsWithAnError) {
    const std::string text = SchemeToText(*templateScheme);
    for (std::size_t length = 0; length < text.size(); length += 7) {
        try {
            TextToScheme(text.substr(0, length));
        } catch (const Exception&) {
        }
    }
    EXPECT_THROW(TextToScheme("object X: TSchemeVar\r\nend\r\n"), EInvalidCast);
    EXPECT_THROW(TextToScheme("object Scheme: TScheme\r\n  SchemeWidth = \r\n"), Exception);
    EXPECT_THROW(TextToScheme("object Scheme: TNoSuchClass\r\nend\r\n"), Exception);
}

TEST_F(SchemeText, TheNextVariableIdLiesAboveEveryStoredOne) {
    std::string text = SchemeToText(*templateScheme);
    const std::size_t at = text.find("MaxVarId = 2");
    ASSERT_NE(at, std::string::npos);
    for (const auto& [stored, next] :
         {std::pair{"", 3}, std::pair{"MaxVarId = 1", 3}, std::pair{"MaxVarId = 40", 41}}) {
        std::string variant = text;
        variant.replace(at, std::strlen("MaxVarId = 2"), stored);
        const Owned<TScheme> scheme = TextToScheme(variant);
        TSchemeVarList& vars = scheme->GetInVars();
        EXPECT_EQ(vars.GetVar(vars.AddVar("Added")).VarId(), next) << stored;
    }
}
