#include <gtest/gtest.h>

#include <limits>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_palette.h"
#include "desktop/mimic/ranges/range_classes.h"
#include "desktop/mimic/ranges/track_bar.h"
#include "desktop/mimic/ranges/up_down.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/mimic/mimic_host.h"
#include "tests/support/mimic/placed_elements.h"

using namespace velmora;
using namespace std::chrono_literals;

namespace {

template <class Base>
class TKeyed : public Base {
public:
    void Down(TKey key, bool repeat = false) {
        TKeyEvent event{key, {}, repeat};
        this->KeyDown(event);
    }
    void Up(TKey key) {
        TKeyEvent event{key};
        this->KeyUp(event);
    }
    void Press(TKey key) {
        Down(key);
        Up(key);
    }
};

class TTestTrackBar : public TKeyed<TMsTrackBar> {
    VELMORA_CLASS(TTestTrackBar, TMsTrackBar)
};
class TTestUpDown : public TKeyed<TMsUpDown> {
    VELMORA_CLASS(TTestUpDown, TMsUpDown)
};
VELMORA_DESCRIBE(TTestTrackBar) {}
VELMORA_DESCRIBE(TTestUpDown) {}

class RangeInputs : public testing::Test, public UiTestBed {
protected:
    RangeInputs() {
        RegisterRangeClasses();
        RegisterClasses<TTestTrackBar, TTestUpDown>();
        host.AddPoint({.id = 13, .type = TBasicType::Lreal});
        host.Scheme().SetUnitName("Main");
        host.Scheme().SetBounds({0, 0, 400, 300});
    }

    template <class Element>
    Element& Make(std::string_view name, TRect bounds) {
        return PlacePositionSender<Element>(host.Scheme(), name, bounds, 13);
    }

    void Start() {
        host.Prepare();
        Show(host.Scheme());
    }

    std::vector<double> Sent() {
        std::vector<double> sent;
        for (const TSentCommand& command : host.commands) sent.push_back(command.value.AsFloat64());
        host.commands.clear();
        return sent;
    }
    std::vector<std::string> Traces() {
        std::vector<std::string> lines;
        for (const std::string& line : host.JournalAt(15)) {
            if (line.find("Main.") != std::string::npos && line.find(':') == std::string::npos) lines.push_back(line);
        }
        host.journal.clear();
        return lines;
    }
    static TBasicValue Lr(double value) { return TBasicValue::FromFloat64(value); }
    static TPoint Centre(const TRect& rect) { return {rect.left + rect.Width() / 2, rect.top + rect.Height() / 2}; }

    MimicHost host;
};

using Values = std::vector<double>;
using Lines = std::vector<std::string>;

}  // namespace

TEST_F(RangeInputs, ANewTrackBarLaysOutItsChannelThumbAndTicks) {
    auto& bar = Make<TTestTrackBar>("Flow", {10, 10, 160, 55});
    EXPECT_EQ(bar.Orient(), TOrient::oHorz);
    EXPECT_EQ(bar.TickBandB().left, 11);
    EXPECT_EQ(bar.TickBandB().right, 138);
    EXPECT_EQ(bar.ChannelArea().left, 6);
    EXPECT_EQ(bar.ChannelArea().right, 144);
    EXPECT_EQ(bar.TickValues().size(), 11u);
    // Mouse-chosen values snap to multiples of the step.
    const auto at = [&](double fraction) {
        const TRect& c = bar.ChannelArea();
        return TPoint{c.left + static_cast<int>(std::lround(fraction * c.Width())), c.top + 2};
    };
    EXPECT_EQ(bar.ValueAt(at(0.37)).AsFloat64(), 40);
    bar.SetAlignSliderByTicks(false);
    EXPECT_NEAR(bar.ValueAt(at(0.37)).AsFloat64(), 37, 0.5);
    bar.SetTickStepStr("0");
    EXPECT_TRUE(bar.TickValues().empty());
    bar.SetTickStepStr("-5");
    EXPECT_TRUE(bar.TickValues().empty());
    bar.SetThumbSize(0);
    bar.SetTickSize(-1);
    EXPECT_EQ(bar.ThumbSize(), 11);
    EXPECT_EQ(bar.TickSize(), 5);
    bar.SetOrient(TOrient::oVert);
    EXPECT_EQ(bar.OrigSize().OrigRect().Size(), (TSize{45, 150}));
}

TEST_F(RangeInputs, EmptyReversedAndHugeRangesNeitherHangNorCrash) {
    auto& bar = Make<TTestTrackBar>("Flow", {10, 10, 160, 55});
    bar.SetTickStepStr("5");
    bar.SetRange(Lr(0), Lr(1e9));
    EXPECT_EQ(bar.TickValues(), (Values{0, 1e9}));  // too many: only the ends
    bar.SetRange(Lr(1e9), Lr(-1e9));
    EXPECT_EQ(bar.Minimum().AsFloat64(), -1e9);
    const double most = std::numeric_limits<double>::max();
    bar.SetRange(Lr(-most), Lr(most));
    EXPECT_EQ(bar.TickValues().size(), 2u);
    EXPECT_TRUE(std::isfinite(bar.ValueAt({100, 20}).AsFloat64()));
    bar.SetRange(Lr(1e15), Lr(1e15 + 100));
    bar.SetTickStepStr("1e-3");  // lost in the minimum
    EXPECT_LE(bar.TickValues().size(), 2u + TMsTrackBar::kMaxTicks);
    bar.SetRange(Lr(7), Lr(7));
    EXPECT_EQ(bar.ValueAt({100, 20}).AsFloat64(), 7);
    bar.SetPositionValue(Lr(std::numeric_limits<double>::quiet_NaN()));
    bar.SetTickStepStr("NaN");
    bar.SetScale(std::numeric_limits<double>::quiet_NaN());
    bar.SetScale(0);
    EXPECT_EQ(bar.OrigSize().Scale(), 1);
    bar.OrigSize().SetOrigRect({0, 0, 0, 0});
    bar.UpdateScale();
    EXPECT_NO_THROW(RenderControl(bar));
    bar.SetThumbSize(std::numeric_limits<int>::max());
    bar.SetTickSize(std::numeric_limits<int>::max());
    bar.SetTickSide(TTickSide::tsBoth);
    bar.OrigSize().SetOrigRect({0, 0, std::numeric_limits<int>::max(), 45});
    bar.UpdateScale();
    EXPECT_EQ(bar.ValueAt({10, 10}).AsFloat64(), 7);

    auto& spin = Make<TTestUpDown>("Spin", {0, 0, 0, 0});
    spin.SetRange(Lr(5), Lr(5));
    spin.SetPositionValue(Lr(5));
    Start();
    spin.Press(TKey::Up);
    spin.Press(TKey::End);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(RangeInputs, AKeyStepsOnceAPressAndOnceAPeriodWhileHeld) {
    auto& bar = Make<TTestTrackBar>("Flow", {10, 10, 160, 55});
    Start();
    bar.SetFocus();
    bar.Press(TKey::Right);
    EXPECT_EQ(Sent(), (Values{1}));
    EXPECT_EQ(Traces(), (Lines{"Ползунок \"Main.Flow\" УВЕЛИЧЕНИЕ текущего значения"_cp}));
    bar.Down(TKey::Right);
    for (int i = 0; i < 3; ++i) {
        AdvanceTime(500ms);
        bar.Down(TKey::Right, true);  // the keyboard's own repeats add nothing
    }
    bar.Up(TKey::Right);
    EXPECT_EQ(Sent(), (Values{2, 3, 4}));
    EXPECT_EQ(Traces().size(), 3u);
    bar.Press(TKey::PageDown);
    EXPECT_EQ(Sent(), (Values{0}));
    EXPECT_EQ(Traces(), (Lines{"Ползунок \"Main.Flow\" УМЕНЬШЕНИЕ текущегозначения"_cp}));
    bar.Press(TKey::End);
    bar.Press(TKey::End);
    bar.Press(TKey::Home);
    EXPECT_EQ(Sent(), (Values{100, 0}));
    EXPECT_EQ(Traces(), (Lines{"Ползунок \"Main.Flow\" установка значения в МАКСИМУМ"_cp,
                               "Ползунок \"Main.Flow\" установка значения в МИНИМУМ"_cp}));
}

TEST_F(RangeInputs, ARepeatEndsWhenTheFocusOrTheCaptureGoes) {
    auto& bar = Make<TTestTrackBar>("Flow", {10, 10, 160, 55});
    auto& other = Make<TTestUpDown>("Spin", {200, 10, 217, 35});
    Start();
    bar.SetFocus();
    bar.Down(TKey::Right);
    AdvanceTime(500ms);
    EXPECT_EQ(Sent(), (Values{1}));
    other.SetFocus();  // the release goes to another control
    AdvanceTime(5s);
    bar.Up(TKey::Right);
    EXPECT_TRUE(Sent().empty());

    // Held on the channel right of the thumb, it pages until it is hidden.
    MouseDown(bar, {120, bar.Track().top + 1});
    AdvanceTime(500ms);
    EXPECT_EQ(Sent(), (Values{6}));
    bar.SetVisible(false);
    AdvanceTime(5s);
    EXPECT_TRUE(Sent().empty());
    bar.SetVisible(true);
    MouseUp(bar, {120, bar.Track().top + 1});
    EXPECT_TRUE(Sent().empty());

    // The same for the up-down when it is disabled under a held button.
    MouseDown(other, Centre(other.IncreaseRect()));
    AdvanceTime(500ms);
    other.SetEnabled(false);
    AdvanceTime(5s);
    EXPECT_EQ(Sent(), (Values{1}));
    EXPECT_EQ(other.IncreaseState(), TMsUpDown::ButtonState::Disabled);
}

TEST_F(RangeInputs, ADragSendsAtMostOnceAPeriodAndTheRestOnRelease) {
    auto& bar = Make<TTestTrackBar>("Flow", {10, 10, 160, 55});
    bar.SetPositionValue(Lr(20));
    Start();
    const int y = Centre(bar.Thumb()).y;
    const auto xOf = [&](double value) {
        return bar.TickBandB().left + static_cast<int>(value / 100 * bar.TickBandB().Width());
    };
    bar.SetPositionToolTip(TToolTipPlace::ttpTop);
    bar.SetToolTipFormat("0.0 '%'");
    MouseDown(bar, Centre(bar.Thumb()));
    MouseMove(bar, {xOf(70), y});
    // The tool tip follows the dragged value, above the ticks.
    ASSERT_NE(bar.ToolTipWindow(), nullptr);
    EXPECT_EQ(bar.ToolTipWindow()->Text(), "70.0 %");
    EXPECT_LE(bar.ToolTipWindow()->BoundsRect().bottom, bar.Top() + bar.TickBandA().top - 6);
    MouseUp(bar, {xOf(70), y});
    EXPECT_EQ(bar.ToolTipWindow(), nullptr);
    EXPECT_EQ(Sent(), (Values{70}));
    EXPECT_EQ(Traces(), (Lines{"Ползунок \"Main.Flow\" УВЕЛИЧЕНИЕ текущего значения"_cp}));

    MouseDown(bar, Centre(bar.Thumb()));
    MouseMove(bar, {xOf(50), y});
    MouseMove(bar, {xOf(40), y});
    AdvanceTime(500ms);
    MouseMove(bar, {xOf(30), y});
    AdvanceTime(500ms);
    AdvanceTime(500ms);
    MouseUp(bar, {xOf(30), y});
    EXPECT_EQ(Sent(), (Values{40, 30}));
    EXPECT_TRUE(Traces().empty());

    // A click on the channel pages once towards it; held, it pages until it passes the point.
    Click(bar, {xOf(90), bar.Track().top + 1});
    EXPECT_EQ(Sent(), (Values{35}));
    MouseDown(bar, {xOf(50), bar.Track().top + 1});
    AdvanceTime(5s);
    MouseUp(bar, {xOf(50), bar.Track().top + 1});
    EXPECT_EQ(Sent(), (Values{40, 45, 50}));
}

TEST_F(RangeInputs, TheUpDownStepsOnceAClickAndOnceAPeriodWhileHeld) {
    auto& spin = Make<TTestUpDown>("Spin", {10, 10, 27, 35});
    EXPECT_EQ(spin.IncreaseRect(), (TRect{0, 0, 17, 12}));
    EXPECT_EQ(spin.DecreaseRect(), (TRect{0, 13, 17, 25}));
    spin.Class().FindProperty("LineIncrementStr")->SetText(spin, "5");
    spin.SetPositionValue(Lr(99));
    Start();
    Click(spin, {8, 5});
    Click(spin, {8, 5});
    EXPECT_EQ(Sent(), (Values{100}));
    EXPECT_TRUE(Traces().empty());  // a click writes no journal line
    // The clicked button shows pressed until the pointer moves, then hot.
    EXPECT_EQ(spin.IncreaseState(), TMsUpDown::ButtonState::Pressed);
    MouseMove(spin, {8, 6});
    EXPECT_EQ(spin.IncreaseState(), TMsUpDown::ButtonState::Hot);
    // A key of the other button waits while one shows pressed; End and Home wait for their own.
    Click(spin, {8, 20});
    spin.Press(TKey::Up);
    spin.Press(TKey::Home);
    spin.Press(TKey::End);
    EXPECT_EQ(Sent(), (Values{95, 100}));
    Traces();
    MouseDown(spin, {8, 20});
    AdvanceTime(1000ms);
    MouseUp(spin, {8, 20});
    MouseMove(spin, {8, 21});  // until then the released button still shows pressed and holds off the keys
    EXPECT_EQ(Sent(), (Values{95, 90}));
    EXPECT_EQ(Traces(), (Lines(2, "Больше-меньше \"Main.Spin\" aвтоматическое УМЕНЬШЕНИЕ текущего значения"_cp)));
    spin.Press(TKey::PageUp);
    spin.Press(TKey::Down);
    spin.Press(TKey::Home);
    spin.Press(TKey::End);
    EXPECT_EQ(Sent(), (Values{95, 90, 0, 100}));
    EXPECT_EQ(Traces(), (Lines{"Больше-меньше \"Main.Spin\" УВЕЛИЧЕНИЕ текущего значения"_cp,
                               "Больше-меньше \"Main.Spin\" УМЕНЬШЕНИЕ текущего значения"_cp,
                               "Больше-меньше \"Main.Spin\" установка значения в МИНИМУМ"_cp}));
}

TEST_F(RangeInputs, ABlockedInputSendsNothing) {
    auto& bar = Make<TTestTrackBar>("Flow", {10, 10, 160, 55});
    auto& spin = Make<TTestUpDown>("Spin", {200, 10, 217, 35});
    for (TMsRangeInput* input : std::initializer_list<TMsRangeInput*>{&bar, &spin}) {
        input->CurrentValConditions().SetSrcPointId(99);
        input->CurrentValConditions().SetDisableOwnerOnConfigError(true);
    }
    Start();
    EXPECT_TRUE(bar.Blocked());
    EXPECT_TRUE(host.Journalled("Ползунок \"Main.Flow\" БЛОКИРОВАН"_cp));
    EXPECT_TRUE(host.Journalled("Больше-меньше \"Main.Spin\" БЛОКИРОВАН"_cp));
    bar.Press(TKey::Right);
    spin.Press(TKey::Up);
    Click(bar, {120, bar.Track().top + 1});
    Click(spin, {8, 5});
    AdvanceTime(2s);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(RangeInputs, BothAreStoredAndReadBackUnchanged) {
    auto& bar = Make<TTestTrackBar>("Flow", {10, 10, 160, 55});
    bar.SetTickSide(TTickSide::tsBoth);
    bar.SetTickStepStr("25");
    bar.SetDiapasonTypeNo(TBasicType::Dint);
    auto& spin = Make<TMsUpDown>("Spin", {200, 10, 217, 35});
    spin.Rotate(TRotateType::rClockWise);
    const std::string text = SchemeToText(host.Scheme());
    EXPECT_NE(text.find("TickStepStr = '25'"), std::string::npos);
    EXPECT_NE(text.find("TickSide = tsBoth"), std::string::npos);
    const Owned<TScheme> read = TextToScheme(text);
    EXPECT_EQ(SchemeToText(*read), text);
    auto* const copy = dynamic_cast<TMsUpDown*>(read->FindComponent("Spin"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Orient(), TOrient::oHorz);
    EXPECT_EQ(copy->OrigSize().OrigRect().Size(), (TSize{25, 17}));
}

TEST_F(RangeInputs, TheUpDownAndThenTheTrackBarAreOfferedWithTheControls) {
    TElements palette;
    AddRangePaletteItems(palette);
    TElementPage& page = palette.GetPageByName("Элементы управления"_cp, 1);
    ASSERT_EQ(page.GetCount(), 2);
    EXPECT_EQ(page.GetItem(0).elementType, 9);
    EXPECT_EQ(page.GetItem(0).imageIndex, 10);
    EXPECT_EQ(page.GetItem(1).elementClass, &TMsTrackBar::StaticClass());
    EXPECT_EQ(page.GetItem(1).Caption(), "Ползунок"_cp);
    EXPECT_EQ(GetClassNamePrefix(TMsUpDown::StaticClass()), "UpDown");
}
