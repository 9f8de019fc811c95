// The designer on a shown design surface: gestures through simulated pointer and keys, commands, and their undo.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <functional>
#include <random>

#include "desktop/designer/editor/designer.h"
#include "desktop/designer/elements/docking.h"
#include "desktop/designer/elements/element.h"
#include "platform/base/file_names.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/components/component_text.h"
#include "platform/components/filer.h"
#include "platform/components/writer.h"
#include "platform/controls/published.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class TTestRect : public TVelCustomRect {
    VELMORA_CLASS(TTestRect, TVelCustomRect)
};

class TTestLine : public TVelCustomLine {
    VELMORA_CLASS(TTestLine, TVelCustomLine)
};

// A closed figure whose every point lies on its closing segment.
class TTestRing : public TVelCustomLine {
    VELMORA_CLASS(TTestRing, TVelCustomLine)
    bool IsClosed() override { return true; }
    bool FindSegmentAt(TPoint /*point*/, int& first, int& second) override {
        first = GetNodeCount() - 1;
        second = 0;
        return true;
    }
};

// A block with one pin in the middle of its left side.
class TTestPinBlock : public TVelCustomDockingRect {
    VELMORA_CLASS(TTestPinBlock, TVelCustomDockingRect)

    TPoint GetDockPoint(int /*dockIndex*/) override {
        const TRect& orig = OrigSize().OrigRect();
        return {orig.left, orig.top + orig.Height() / 2};
    }
    void CreateDocks() override {
        ClearDocks();
        AddDock(TDockKind::Multiple);
    }
};

// A line whose two ends are docks.
class TTestWire : public TVelCustomDockingLine {
    VELMORA_CLASS(TTestWire, TVelCustomDockingLine)

    TPoint GetDockPoint(int dockIndex) override {
        return (dockIndex == 1 ? Points().front() : Points().back()) + OrigSize().OrigRect().TopLeft();
    }
    void CreateDocks() override {
        ClearDocks();
        if (GetNodeCount() < MinNodeCount()) return;
        AddDock(TDockKind::Single);
        AddDock(TDockKind::Single);
    }
};

// A windowed element that holds others, as a panel does; its Target names another element.
class TTestPanel : public TCustomControlWithContextMenu {
    VELMORA_CLASS(TTestPanel, TCustomControlWithContextMenu)

    TTestPanel() { SetControlOption(TControlOption::csAcceptsControls); }
    TControl* Target() const { return target_; }
    void SetTarget(TControl* target) { target_ = target; }

private:
    Ref<TControl> target_;
};

// A panel with a strip of its own: a part it makes itself and would store as a property.
class TTestStripPanel : public TTestPanel {
    VELMORA_CLASS(TTestStripPanel, TTestPanel)

    TTestStripPanel() {
        strip_ = New<TTestRect>(this);
        strip_->SetSubComponent(true);
        strip_->SetParent(this);
    }
    TTestRect& Strip() const { return *strip_; }

private:
    TTestRect* strip_;
};

// A non-visual component of a document.
class TTestSound : public TComponent {
    VELMORA_CLASS(TTestSound, TComponent)
};

VELMORA_DESCRIBE(TTestRect) {}
VELMORA_DESCRIBE(TTestLine) {}
VELMORA_DESCRIBE(TTestRing) {}
VELMORA_DESCRIBE(TTestPinBlock) {}
VELMORA_DESCRIBE(TTestWire) {}
VELMORA_DESCRIBE(TTestPanel) {
    c.Property("Target", &TTestPanel::Target, &TTestPanel::SetTarget);
    publish::TabOrder(c);
}
VELMORA_DESCRIBE(TTestStripPanel) {}
VELMORA_DESCRIBE(TTestSound) {}

class Designer : public testing::Test, public UiTestBed {
protected:
    void SetUp() override {
        RegisterClasses<TVelDesignField, TTestRect, TTestLine, TTestRing, TTestPanel, TTestStripPanel, TTestSound,
                        TTestPinBlock, TTestWire>();
        RegisterDesignClassInfo(TTestPinBlock::StaticClass(), "Block", "");
        RegisterDesignClassInfo(TTestWire::StaticClass(), "Wire", "");
        RegisterDesignClassInfo(TTestRect::StaticClass(), "Rectangle", "");
        RegisterDesignClassInfo(TTestPanel::StaticClass(), "Panel", "");
        RegisterDesignClassInfo(TTestLine::StaticClass(), "Line", "");
        field_ = NewOwned<TVelDesignField>();
        field_->SetName("Scheme1");
        field_->SetBounds({0, 0, 600, 400});
        field_->SetDesigning(true);
        window_ = &Show(*field_);
        designer_.SetRoot(field_.Get());
        undoFile_ = CreateTempFileName(std::filesystem::temp_directory_path(), "MSD");
        designer_.SetUndoFileName(undoFile_.string());
        designer_.OnSelectionChange = [this](TVelDesigner&) { ++selectionChanges_; };
        designer_.SelectComponent(field_.Get());
    }

    template <class T>
    T& Add(std::string_view name, const TRect& rect, TWinControl* parent = nullptr) {
        T* const element = New<T>(field_.Get());
        element->SetName(name);
        element->SetParent(parent != nullptr ? parent : field_.Get());
        element->SetOrigRect(rect);
        return *element;
    }

    std::string Text() { return ComponentToText(*field_); }
    void Key(TKey key, TShiftState shift = {}) {
        ProcessEvents();
        designer_.DesignKeyDown(TKeyEvent{.key = key, .shift = shift});
        ProcessEvents();
    }
    void UndoAll() {
        while (designer_.Undo() != DesignerUndoKind::None) {
        }
    }

    Owned<TVelDesignField> field_;
    QWidget* window_ = nullptr;
    TVelDesigner designer_;
    std::filesystem::path undoFile_;
    int selectionChanges_ = 0;
    std::string clipboard_;
};

constexpr TShiftState kShift{TShift::ssShift};
constexpr TShiftState kCtrl{TShift::ssCtrl};

TEST_F(Designer, ADragMovesBySnappedStepsACornerDotSizesAndEscapeOrUndoLeavesNothingChanged) {
    TTestRect& rect = Add<TTestRect>("Rectangle1", {20, 20, 60, 50});
    const std::string before = Text();

    Drag(rect, {1, 1}, {14, 1});
    EXPECT_EQ(rect.GetOrigRect(), (TRect{30, 20, 70, 50})) << "13 pixels on a grid of 10 move one step";
    ASSERT_EQ(designer_.GetSelectionCount(), 1);
    ASSERT_EQ(designer_.SelectionFrame().Count(), 1);
    const std::vector<TVelSelectionDot*>& dots = designer_.SelectionFrame().GetFrame(0).Dots();
    ASSERT_EQ(dots.size(), 8U);
    EXPECT_TRUE(dots[7]->Visible());

    TVelSelectionDot& corner = *dots[7];
    Drag(corner, {3, 3}, {23, 13});
    EXPECT_EQ(rect.GetOrigRect(), (TRect{30, 20, 90, 60}));

    MouseDown(rect, {5, 5});
    MouseMove(rect, {30, 5});
    const std::string dragging = Text();
    Key(TKey::Escape);
    MouseUp(rect, {30, 5});
    EXPECT_EQ(Text(), dragging) << "Esc ends the drag with nothing moved";

    UndoAll();
    EXPECT_EQ(Text(), before);
}

TEST_F(Designer, ShiftKeepsAMoveOnOneAxisAltInvertsSnappingAndCtrlAtTheReleaseCopies) {
    TTestRect& rect = Add<TTestRect>("Rectangle1", {20, 20, 60, 50});
    MouseDown(rect, {5, 5});
    MouseMove(rect, {15, 8}, kShift);
    MouseMove(rect, {35, 9}, kShift);
    MouseUp(rect, {35, 9}, TMouseButton::mbLeft, kShift);
    EXPECT_EQ(rect.GetOrigRect().TopLeft(), (TPoint{50, 20}));

    Drag(rect, {5, 5}, {8, 5}, TShiftState{TShift::ssAlt});
    EXPECT_EQ(rect.GetOrigRect().TopLeft(), (TPoint{53, 20})) << "Alt moves by pixels on a snapping surface";

    MouseDown(rect, {5, 5});
    MouseMove(rect, {15, 15});
    MouseMove(rect, {25, 25}, kCtrl);
    MouseUp(rect, {25, 25}, TMouseButton::mbLeft, kCtrl);
    auto* const copy = dynamic_cast<TTestRect*>(field_->FindComponent("Rectangle2"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(rect.GetOrigRect().TopLeft(), (TPoint{53, 20})) << "the original stays";
    EXPECT_EQ(copy->GetOrigRect().TopLeft(), (TPoint{73, 40}));
    EXPECT_TRUE(designer_.IsSelected(copy));
}

TEST_F(Designer, ACtrlDragCopyOfABlockAndItsLineDocksTheCopiesToEachOtherAndLeavesTheOriginalsLinked) {
    TTestPinBlock& block = Add<TTestPinBlock>("Block1", {100, 100, 140, 140});
    TTestWire& wire = Add<TTestWire>("Wire1", {});
    wire.AssignNodes(std::vector<TPoint>{{40, 120}, {100, 120}}, false);
    for (IVelDockTool* const tool : std::initializer_list<IVelDockTool*>{&block, &wire}) tool->CreateDocks();
    wire.SetAllDockLinks(true, nullptr);
    ASSERT_EQ(block.GetDock(0)->GetLinkCount(), 1);

    Drag(*field_, {30, 90}, {150, 150});
    ASSERT_EQ(designer_.GetSelectionCount(), 2);
    MouseDown(block, {5, 5});
    MouseMove(block, {15, 15});
    MouseMove(block, {25, 85}, kCtrl);
    MouseUp(block, {25, 85}, TMouseButton::mbLeft, kCtrl);

    auto* const blockCopy = dynamic_cast<TTestPinBlock*>(field_->FindComponent("Block2"));
    auto* const wireCopy = dynamic_cast<TTestWire*>(field_->FindComponent("Wire2"));
    ASSERT_NE(blockCopy, nullptr);
    ASSERT_NE(wireCopy, nullptr);
    ASSERT_EQ(blockCopy->GetDockCount(), 1);
    ASSERT_EQ(blockCopy->GetDock(0)->GetLinkCount(), 1) << "the copy's pin keeps the copied line";
    EXPECT_EQ(blockCopy->GetDock(0)->GetLink(0).element.Get(), wireCopy);
    EXPECT_TRUE(wireCopy->IsNodeLocked(1));
    ASSERT_EQ(block.GetDock(0)->GetLinkCount(), 1);
    EXPECT_EQ(block.GetDock(0)->GetLink(0).element.Get(), &wire) << "the originals stay linked to each other";
}

TEST_F(Designer, ARubberBandSelectsShiftClickTogglesAndTabWalksAllAndWrapsToTheSurface) {
    TTestRect& a = Add<TTestRect>("A", {10, 10, 30, 30});
    TTestRect& b = Add<TTestRect>("B", {50, 10, 70, 30});
    TTestRect& c = Add<TTestRect>("C", {90, 10, 110, 30});
    Add<TTestRect>("D", {300, 300, 320, 320});
    Drag(*field_, {5, 5}, {150, 50});
    EXPECT_EQ(designer_.GetSelectionCount(), 3);
    EXPECT_TRUE(designer_.IsSelected(&a) && designer_.IsSelected(&b) && designer_.IsSelected(&c));

    Click(b, {5, 5}, TMouseButton::mbLeft, kShift);
    EXPECT_EQ(designer_.GetSelectionCount(), 2);
    EXPECT_FALSE(designer_.IsSelected(&b));

    designer_.SelectComponent(&a);
    std::vector<std::string> walked;
    for (int i = 0; i < 5; ++i) {
        Key(TKey::Tab);
        walked.push_back(designer_.GetSelection()->front()->Name());
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"B", "C", "D", "Scheme1", "A"}));
    Key(TKey::Tab, kShift);
    EXPECT_EQ(designer_.GetSelection()->front(), field_.Get());
}

TEST_F(Designer, ASelectionReplacedByAnOverlappingOneFlagsItsMembersAsOneMadeFromNothing) {
    TTestRect& a = Add<TTestRect>("A", {10, 10, 30, 30});
    TTestRect& b = Add<TTestRect>("B", {50, 10, 70, 30});
    TTestRect& c = Add<TTestRect>("C", {90, 10, 110, 30});
    const auto flags = [&] {
        std::vector<bool> flagged;
        for (TTestRect* const element : {&a, &b, &c}) flagged.push_back(ToolOf<IVelDesignTool>(element)->GetSelected());
        return flagged;
    };
    designer_.SetSelection({&a, &b});
    EXPECT_EQ(flags(), (std::vector<bool>{true, true, false}));
    designer_.SetSelection({&b, &c});
    EXPECT_EQ(flags(), (std::vector<bool>{false, true, true}));
    designer_.SetSelection({&c});
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, false})) << "one alone is shown by its dots";
    designer_.SelectAll(true);
    designer_.SelectAll(true);
    EXPECT_EQ(flags(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(designer_.GetSelectionCount(), 3);
    designer_.SetSelection({&b, &b, &a});
    EXPECT_EQ(flags(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(designer_.GetSelectionCount(), 2) << "B once";
    // The same list again keeps everything as it is; the same members in another order are a list of their own.
    const std::vector<std::pair<TComponentSelection, std::vector<bool>>> steps{
        {{&b, &a}, {true, true, false}},
        {{&a, &b}, {true, true, false}},
        {{&a, &b}, {true, true, false}},
        {{&a, &b, &c}, {true, true, true}},
        {{field_.Get(), &c}, {false, false, true}},
        {{field_.Get(), &c}, {false, false, true}},
        {{&c, &a}, {true, false, true}}};
    for (const auto& [list, flagged] : steps) {
        designer_.SetSelection(list);
        EXPECT_EQ(*designer_.GetSelection(), list);
        EXPECT_EQ(flags(), flagged);
        EXPECT_EQ(designer_.SelectionFrame().Count(), std::ssize(list));
        for (TTestRect* const element : {&a, &b, &c})
            EXPECT_EQ(designer_.IsSelected(element), std::ranges::find(list, element) != list.end());
    }
    designer_.SelectAll(false);
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, false}));
}

// A block moved with a plain element leaves the line that stays behind, and the undo links it again.
TEST_F(Designer, AMoveOfALinkedBlockBesideAPlainElementLeavesItsLineAndUndoLinksItAgain) {
    TTestPinBlock& block = Add<TTestPinBlock>("Block1", {100, 100, 140, 140});
    TTestWire& wire = Add<TTestWire>("Wire1", {});
    wire.AssignNodes(std::vector<TPoint>{{40, 120}, {100, 120}}, false);
    for (IVelDockTool* const tool : std::initializer_list<IVelDockTool*>{&block, &wire}) tool->CreateDocks();
    wire.SetAllDockLinks(true, nullptr);
    TTestRect& plain = Add<TTestRect>("Rectangle1", {200, 20, 230, 40});
    const std::string before = Text();

    designer_.SetSelection({&block, &plain});
    Key(TKey::Right);
    EXPECT_EQ(block.GetOrigRect().TopLeft(), (TPoint{110, 100}));
    EXPECT_EQ(plain.GetOrigRect().TopLeft(), (TPoint{210, 20}));
    EXPECT_EQ(block.GetDock(0)->GetLinkCount(), 0);
    EXPECT_EQ(wire.GetDock(1)->GetLinkCount(), 0);

    // As a host undoes: what came back is selected, and docks again to what it was docked to.
    ASSERT_EQ(designer_.Undo(), DesignerUndoKind::Changed);
    designer_.RestoreDocks(static_cast<int>(TRestoreDocksMode::UndoChange));
    EXPECT_EQ(Text(), before);
    ASSERT_EQ(block.GetDock(0)->GetLinkCount(), 1);
    EXPECT_EQ(block.GetDock(0)->GetLink(0).element.Get(), &wire);
}

TEST_F(Designer, ArrowsMoveByAGridStepOrAPixelAndShiftArrowsSizeDownToOneUnit) {
    TTestRect& rect = Add<TTestRect>("Rectangle1", {20, 20, 23, 40});
    designer_.SelectComponent(&rect);
    Key(TKey::Right);
    EXPECT_EQ(rect.GetOrigRect().TopLeft(), (TPoint{30, 20}));
    Key(TKey::Down, kCtrl);
    EXPECT_EQ(rect.GetOrigRect().TopLeft(), (TPoint{30, 21}));
    Key(TKey::Left, kShift);
    Key(TKey::Left, kShift);
    EXPECT_EQ(rect.GetOrigRect().Width(), 1) << "sizing stops at one unit";
    EXPECT_EQ(rect.GetOrigRect().Height(), 20);
}

TEST_F(Designer, DeleteAsksNothingKeepsWhatTheHostRefusesAndUndoBringsTheRestBackSelected) {
    TTestRect& a = Add<TTestRect>("A", {10, 10, 30, 30});
    TTestRect& b = Add<TTestRect>("B", {50, 10, 70, 30});
    Add<TTestRect>("Keep", {90, 10, 110, 30});
    const std::string before = Text();
    designer_.OnCanDelete = [](TVelDesigner&, TComponent& component, std::string& text, bool& allowed) {
        if (component.Name() == "Keep") {
            text = "Нельзя"_cp;
            allowed = false;
        }
    };
    designer_.SelectAll(true);
    Key(TKey::Delete);
    EXPECT_EQ(field_->FindComponent("A"), nullptr);
    ASSERT_NE(field_->FindComponent("Keep"), nullptr);
    ASSERT_EQ(messageBoxes.size(), 1U) << "only the refusal's warning";

    EXPECT_EQ(designer_.Undo(), DesignerUndoKind::Deleted);
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(designer_.GetSelectionCount(), 2);
    static_cast<void>(a);
    static_cast<void>(b);
}

TEST_F(Designer, PastedPanelsKeepTheirChildrenAndTheReferencesOutOfTheCopyAndUndoOfADeleteKeepsThemStored) {
    TTestRect& outside = Add<TTestRect>("Outside", {300, 10, 340, 40});
    TTestPanel& panel = Add<TTestPanel>("Panel1", {10, 10, 110, 60});
    Add<TTestRect>("Rectangle1", {5, 5, 25, 25}, &panel);
    panel.SetTarget(&outside);
    designer_.OnPaste = [this](TVelDesigner&, TPastedComponents& pasted, std::string&, bool&) {
        TextToComponents(clipboard_, 0, 1, pasted.components, &pasted.unresolved);
    };
    designer_.OnCanPaste = [](TVelDesigner&, bool& result) { result = true; };
    clipboard_ = ComponentsToText(std::vector<TComponent*>{&panel});

    designer_.SelectComponent(field_.Get());
    designer_.PasteSelection();
    designer_.SelectComponent(field_.Get());
    designer_.PasteSelection();
    auto* const panel2 = dynamic_cast<TTestPanel*>(field_->FindComponent("Panel2"));
    auto* const panel3 = dynamic_cast<TTestPanel*>(field_->FindComponent("Panel3"));
    ASSERT_NE(panel2, nullptr);
    ASSERT_NE(panel3, nullptr);
    EXPECT_EQ(panel2->GetOrigRect().TopLeft(), (TPoint{20, 20}));
    EXPECT_EQ(panel3->GetOrigRect().TopLeft(), (TPoint{30, 30}));
    EXPECT_EQ(panel2->Target(), &outside);
    ASSERT_EQ(panel2->ControlCount(), 1);
    EXPECT_EQ(panel2->Controls()[0]->Owner(), field_.Get()) << "the scheme owns and stores the child";
    EXPECT_EQ(panel2->TabOrder(), 1) << "a copy is the last in the tab order, whatever its text says";
    EXPECT_EQ(panel3->TabOrder(), 2);

    const std::string before = Text();
    designer_.SelectComponent(&panel);
    designer_.DeleteSelection(false);
    designer_.Undo();
    EXPECT_EQ(Text(), before);
    auto* const restored = dynamic_cast<TTestPanel*>(field_->FindComponent("Panel1"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->TabOrder(), 0) << "back at its place in the tab order";
    EXPECT_EQ(restored->Target(), &outside);
    EXPECT_EQ(field_->FindComponent("Rectangle1")->Owner(), field_.Get());
}

// The copy of an element keeps the parts it makes itself, so that the surface stores them only inside it and a
// reading of the surface's text makes them once.
TEST_F(Designer, APastedElementKeepsItsOwnPartsAndTheSurfaceReadsBackWithThemOnce) {
    TTestStripPanel& panel = Add<TTestStripPanel>("Panel1", {10, 10, 110, 60});
    Add<TTestRect>("Rectangle1", {5, 5, 25, 25}, &panel);
    TPastedComponents pasted;
    TextToComponents(ComponentsToText(std::vector<TComponent*>{&panel}), 0, 1, pasted.components, &pasted.unresolved);
    designer_.SelectComponent(field_.Get());
    designer_.PasteComponents(pasted);
    TTestStripPanel* copy = nullptr;
    for (TControl* const control : field_->Controls()) {
        if (auto* const strip = dynamic_cast<TTestStripPanel*>(control); strip != nullptr && strip != &panel)
            copy = strip;
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Strip().Owner(), copy);
    EXPECT_EQ(copy->Controls().size(), 2U);
    EXPECT_EQ(copy->Controls().back()->Owner(), field_.Get()) << "a child read with it is the surface's";

    const Owned<TVelDesignField> read = NewOwned<TVelDesignField>();
    TextToComponent(Text(), *read);
    auto* const readCopy = dynamic_cast<TTestStripPanel*>(read->FindComponent(copy->Name()));
    ASSERT_NE(readCopy, nullptr);
    EXPECT_EQ(readCopy->Controls().size(), 2U);
    EXPECT_EQ(ComponentToText(*read), Text());
}

// Each copy takes the first number that no name holds, counted from one; a long run of taken names is where the
// count learns the numbers under the surface at once, and it must answer as asking name by name does.
TEST_F(Designer, CopiesWithTakenNamesTakeTheFirstFreeNumbersPastLongRunsAndUndoAndAPasteAgainGiveTheSame) {
    TTestPanel& panel = Add<TTestPanel>("Panel1", {500, 300, 590, 390});
    for (int number = 1; number <= 60; ++number) {
        if (number == 7 || number == 30 || number == 45 || number == 55) continue;
        Add<TTestRect>(Format("Rectangle%d", number), TRect::At({number % 10 * 40, number / 10 * 40}, {30, 30}));
    }
    New<TTestRect>(&panel)->SetName("Rectangle55");  // owned below the surface, not by it
    Add<TTestRect>("RECTANGLE61", {0, 300, 30, 330});
    Add<TTestRect>("Rectangle062", {40, 300, 70, 330});
    designer_.IsNameTaken = [](std::string_view name) { return EqualsNoCase(name, "Rectangle30"); };
    designer_.OnCanPaste = [](TVelDesigner&, bool& result) { result = true; };
    designer_.OnPaste = [this](TVelDesigner&, TPastedComponents& pasted, std::string&, bool&) {
        TextToComponents(clipboard_, 0, 4, pasted.components, &pasted.unresolved);
    };
    std::vector<TComponent*> sources;
    for (const char* const name : {"Rectangle1", "Rectangle2", "Rectangle3", "Rectangle4"})
        sources.push_back(field_->FindComponent(name));
    clipboard_ = ComponentsToText(sources);
    const std::string before = Text();
    const auto pastedNames = [&] {
        designer_.SelectComponent(field_.Get());
        designer_.PasteSelection();
        std::vector<std::string> names;
        for (TComponent* const component : *designer_.GetSelection()) names.push_back(component->Name());
        return names;
    };
    const std::vector<std::string> expected{"Rectangle7", "Rectangle45", "Rectangle62", "Rectangle63"};

    EXPECT_EQ(pastedNames(), expected);
    const std::string pasted = Text();
    designer_.Undo();
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(pastedNames(), expected) << "the names that the undo gave back are free again";
    EXPECT_EQ(Text(), pasted);
    designer_.Undo();
    EXPECT_EQ(Text(), before);
}

// Pasted copies are named by the rule itself, worked out here over every name under the surface, its own name and
// the names taken elsewhere, whether or not the count climbs far enough to learn the numbers the surface holds.
TEST_F(Designer, PastedNamesFollowTheRuleOverEveryNameInUseInRandomScenes) {
    std::mt19937 random{7};
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Mostly the class's prefix, in either case, now and then with a leading zero that makes another name.
    const auto rectangleName = [&](int number) {
        return std::string{pick(4) == 0 ? "rectangle" : "Rectangle"} + (pick(10) == 0 ? "0" : "") +
               std::to_string(number);
    };
    int copies = 0;
    designer_.OnCanPaste = [](TVelDesigner&, bool& result) { result = true; };
    designer_.OnPaste = [&](TVelDesigner&, TPastedComponents& pasted, std::string&, bool&) {
        TextToComponents(clipboard_, 0, copies, pasted.components, &pasted.unresolved);
    };
    CaselessSet elsewhere;
    designer_.IsNameTaken = [&](std::string_view name) { return elsewhere.contains(name); };
    for (int scene = 0; scene < 300; ++scene) {
        designer_.SelectComponent(field_.Get());
        field_->DestroyComponents();
        field_->SetName(pick(3) == 0 ? Format("Rectangle%d", 1 + pick(40)) : "Scheme1");

        copies = 1 + pick(6);
        std::vector<TComponent*> sources;
        CaselessSet copiedNames;
        for (int i = 0; i < copies; ++i) {
            std::string name = pick(5) == 0 ? Format("Other%d", pick(3)) : rectangleName(1 + pick(50));
            if (!copiedNames.insert(name).second) name = Format("Single%d", i);
            copiedNames.insert(name);
            sources.push_back(&Add<TTestRect>(name, TRect::At({i * 10, 0}, {5, 5})));
        }
        clipboard_ = ComponentsToText(sources);
        std::vector<std::string> pastedOrder;
        for (TComponent* const source : sources) {
            pastedOrder.push_back(source->Name());
            source->Free();
        }

        TTestPanel& panel = Add<TTestPanel>("Panel1", {500, 300, 590, 390});
        CaselessSet inUse{"Panel1", field_->Name()};
        const int density = 60 + pick(40);
        for (int number = 1; number <= 60; ++number) {
            const std::string name = rectangleName(number);
            if (pick(100) >= density || !inUse.insert(name).second) continue;
            if (pick(6) == 0) {
                New<TTestRect>(&panel)->SetName(name);  // owned below the surface
            } else {
                Add<TTestRect>(name, TRect::At({number % 10 * 40, number / 10 * 40}, {30, 30}));
            }
        }
        elsewhere.clear();
        for (int i = 0; i < 3; ++i) elsewhere.insert(rectangleName(1 + pick(70)));

        // A free name stays; a taken one gives way to the first number free of every name in use and every pasted
        // name not reached yet.
        inUse.insert(elsewhere.begin(), elsewhere.end());
        CaselessSet waiting(pastedOrder.begin(), pastedOrder.end());
        std::vector<std::string> expected;
        for (const std::string& name : pastedOrder) {
            waiting.erase(name);
            std::string given = name;
            for (int number = 1; inUse.contains(given); ++number) {
                given = Format("Rectangle%d", number);
                if (waiting.contains(given)) given = name;
            }
            inUse.insert(given);
            expected.push_back(given);
        }

        designer_.SelectComponent(field_.Get());
        designer_.PasteSelection();
        std::vector<std::string> names;
        for (TComponent* const component : *designer_.GetSelection()) names.push_back(component->Name());
        ASSERT_EQ(names, expected) << "scene " << scene;
    }
}

// Selecting the same members again, by hand or by the undo of their change, remakes their marks as a new selection
// would: node selections are cleared, a lone line shows a dot for each node, and each frame stands for its member.
TEST_F(Designer, ASelectionMadeAgainAsItWasShowsItsMarksAsANewOne) {
    TTestLine& first = Add<TTestLine>("Line1", {20, 20, 240, 140});
    TTestLine& second = Add<TTestLine>("Line2", {20, 200, 240, 300});
    TTestRect& rect = Add<TTestRect>("Rect1", {300, 20, 340, 60});
    const TPoint nodes[] = {{10, 10}, {100, 10}, {100, 100}};
    first.AssignNodes(nodes, false);
    second.AssignNodes(nodes, false);
    TVelSelectionFrame& frame = designer_.SelectionFrame();
    const auto visibleDots = [&] {
        const std::vector<TVelSelectionDot*>& dots = frame.GetFrame(0).Dots();
        return std::ranges::count_if(dots, [](const TVelSelectionDot* dot) { return dot->Visible(); });
    };

    designer_.SetSelection({&first});
    first.SetNodeSelected(1, true, true);
    frame.UpdateDotStatesOf(first);
    ASSERT_EQ(visibleDots(), 1);
    designer_.SetSelection({&first});
    EXPECT_EQ(first.GetSelectedNodeCount(), 0);
    EXPECT_EQ(visibleDots(), 3);

    const TComponentSelection all{&first, &second, &rect};
    designer_.SetSelection(all);
    first.SetNodeSelected(0, true, true);
    second.SetNodeSelected(2, true, true);
    const std::unique_ptr<TVelDesignerUndoData> data = designer_.MakeSelectionUndoData();
    ASSERT_NE(data, nullptr);
    designer_.StoreUndoData(*data);
    const std::string before = Text();
    first.SetOrigRect({400, 20, 500, 120});
    rect.SetOrigRect({400, 200, 440, 240});
    ASSERT_EQ(designer_.Undo(), DesignerUndoKind::Changed);
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(*designer_.GetSelection(), all);
    EXPECT_EQ(first.GetSelectedNodeCount() + second.GetSelectedNodeCount(), 0);
    ASSERT_EQ(frame.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        TComponent* const member = all[static_cast<std::size_t>(i)];
        EXPECT_EQ(frame.GetFrame(i).Element(), member);
        EXPECT_EQ(frame.FindFrame(*member), &frame.GetFrame(i));
        EXPECT_TRUE(frame.GetFrame(i).Multi());
        EXPECT_TRUE(frame.GetFrame(i).Dots().empty()) << "several selected show no dots";
        EXPECT_TRUE(ToolOf<IVelDesignTool>(member)->GetSelected()) << member->Name();
    }
    EXPECT_EQ(frame.GetFrame(2).DesignOptions(), ToolOf<IVelDesignTool>(&rect)->GetSizeableSides());

    // One of two deleted meanwhile, as by the undo of its paste: the one left is selected alone, with its dots and
    // without the flag of several.
    designer_.StoreUndoData(*designer_.MakeInsertUndoData(second));
    designer_.SetSelection({&first, &second});
    ASSERT_TRUE(ToolOf<IVelDesignTool>(&first)->GetSelected());
    ASSERT_EQ(designer_.Undo(), DesignerUndoKind::Inserted);
    EXPECT_EQ(*designer_.GetSelection(), TComponentSelection{&first});
    EXPECT_FALSE(ToolOf<IVelDesignTool>(&first)->GetSelected());
    ASSERT_EQ(frame.Count(), 1);
    EXPECT_FALSE(frame.GetFrame(0).Multi());
    EXPECT_EQ(visibleDots(), 3);
}

// Made again in place or made anew, a selection ends the same: its frames and their dots, every flag and the node
// selection, for members of each kind, inside a panel, out of their order, with the surface, alone or with others.
TEST_F(Designer, ASelectionMadeAgainEndsAsTheSameSelectionMadeAnew) {
    TTestLine& line = Add<TTestLine>("Line1", {20, 20, 240, 140});
    const TPoint nodes[] = {{10, 10}, {100, 10}, {100, 100}};
    line.AssignNodes(nodes, false);
    TTestRect& rect = Add<TTestRect>("Rect1", {300, 20, 340, 60});
    TTestPanel& panel = Add<TTestPanel>("Panel1", {300, 200, 500, 300});
    TTestRect& inner = Add<TTestRect>("Inner", {5, 5, 40, 30}, &panel);
    TTestSound& sound = *New<TTestSound>(field_.Get());
    sound.SetName("Sound1");
    sound.SetDesignPosition({400, 20});
    designer_.CreateComponentContainers();
    TComponent* const surface = field_.Get();
    TVelSelectionFrame& frame = designer_.SelectionFrame();
    const auto state = [&] {
        std::string text = Format("nodes %d;", line.GetSelectedNodeCount());
        for (TComponent* const member : TComponentSelection{&line, &rect, &panel, &inner})
            text += Format(" %s %d", member->Name(), ToolOf<IVelDesignTool>(member)->GetSelected());
        text += Format(" Sound1 %d\n", designer_.GetContainer(sound, false)->Selected());
        for (int i = 0; i < frame.Count(); ++i) {
            const TVelElementSelectionFrame& member = frame.GetFrame(i);
            text += Format("%s multi %d sides %d:", member.Element()->Name(), member.Multi(), member.DesignOptions());
            for (const TVelSelectionDot* const dot : member.Dots()) {
                text += Format(" %d,%d %d %d", dot->Left(), dot->Top(), dot->Visible(), static_cast<int>(dot->Color()));
            }
            text += '\n';
        }
        return text;
    };
    const std::vector<TComponentSelection> selections{{&line},
                                                      {&rect},
                                                      {&sound},
                                                      {&inner},
                                                      {surface},
                                                      {&line, &rect},
                                                      {&inner, &line, &sound},
                                                      {&sound, &panel, &inner, &rect, &line}};
    for (const TComponentSelection& selection : selections) {
        const auto made = [&](bool anew) {
            designer_.SetSelection(selection);
            line.SetNodeSelected(1, true, true);
            frame.UpdateDotStatesOf(line);
            if (anew) designer_.SetSelection({});
            designer_.SetSelection(selection);
            return state();
        };
        const std::string again = made(false);
        EXPECT_EQ(again, made(true)) << again;
    }
}

TEST_F(Designer, UndoingAPasteKeepsTheOtherSelectedElementsInTheirOrderWithTheirFramesAndFlags) {
    std::vector<TComponent*> sources;
    for (int number = 1; number <= 6; ++number)
        sources.push_back(&Add<TTestRect>(Format("Rectangle%d", number), TRect::At({number * 40, 0}, {30, 30})));
    clipboard_ = ComponentsToText(sources);
    designer_.OnCanPaste = [](TVelDesigner&, bool& result) { result = true; };
    designer_.OnPaste = [this](TVelDesigner&, TPastedComponents& pasted, std::string&, bool&) {
        TextToComponents(clipboard_, 0, 6, pasted.components, &pasted.unresolved);
    };
    designer_.SelectComponent(field_.Get());
    designer_.PasteSelection();
    const TComponentSelection copies = *designer_.GetSelection();
    ASSERT_EQ(copies.size(), 6u);
    // Originals between and after the copies, out of their own order.
    designer_.SetSelection(
        {copies[0], sources[4], copies[1], copies[2], sources[1], copies[3], copies[4], sources[2], copies[5]});
    selectionChanges_ = 0;

    EXPECT_EQ(designer_.Undo(), DesignerUndoKind::Inserted);
    const TComponentSelection expected{sources[4], sources[1], sources[2]};
    EXPECT_EQ(*designer_.GetSelection(), expected);
    TVelSelectionFrame& frame = designer_.SelectionFrame();
    ASSERT_EQ(frame.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frame.GetFrame(i).Element(), expected[i]);
        EXPECT_EQ(frame.FindFrame(*expected[i]), &frame.GetFrame(i));
    }
    for (TComponent* const source : sources) {
        const bool kept = std::ranges::find(expected, source) != expected.end();
        EXPECT_EQ(ToolOf<IVelDesignTool>(source)->GetSelected(), kept) << source->Name();
    }
    EXPECT_EQ(field_->ComponentCount(), 6);
    EXPECT_GE(selectionChanges_, 1);

    // Undoing the paste of copies that are alone in the selection leaves the surface selected.
    designer_.SelectComponent(field_.Get());
    designer_.PasteSelection();
    designer_.Undo();
    EXPECT_TRUE(designer_.IsRootSelected());
    EXPECT_EQ(designer_.SelectionFrame().Count(), 1);
    EXPECT_EQ(field_->ComponentCount(), 6);
}

TEST_F(Designer, CopiesPastLongRunsLeaveTheSurfacesOwnNameToItAndKeepOnlyFreeNames) {
    field_->SetName("Rectangle20");
    for (int number = 1; number <= 19; ++number)
        Add<TTestRect>(Format("Rectangle%d", number), TRect::At({number * 40, 0}, {30, 30}));
    designer_.OnCanPaste = [](TVelDesigner&, bool& result) { result = true; };
    designer_.OnPaste = [this](TVelDesigner&, TPastedComponents& pasted, std::string&, bool&) {
        TextToComponents(clipboard_, 0, 5, pasted.components, &pasted.unresolved);
    };
    std::vector<TComponent*> sources;
    for (const char* const name : {"Rectangle1", "Rectangle2", "Rectangle3", "Rectangle4", "Rectangle6"})
        sources.push_back(field_->FindComponent(name));
    clipboard_ = ComponentsToText(sources);
    for (const auto& [from, to] : {std::pair{"Rectangle2:", "rectangle5:"}, std::pair{"Rectangle3:", "Rectangle20:"},
                                   std::pair{"Rectangle4:", "Rectangle40:"}, std::pair{"Rectangle6:", "Rectangle05:"}})
        clipboard_.replace(clipboard_.find(from), std::string_view{from}.size(), to);
    designer_.SelectComponent(field_.Get());
    designer_.PasteSelection();
    std::vector<std::string> names;
    for (TComponent* const component : *designer_.GetSelection()) names.push_back(component->Name());
    // The first copy climbs past the run of taken numbers; the others are asked once the run is known.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Rectangle21", "Rectangle22", "Rectangle23", "Rectangle40", "Rectangle05"}));
}

TEST_F(Designer, RandomCommandsUndoneToTheLastGiveTheStartingTextByteForByte) {
    for (int i = 0; i < 6; ++i) Add<TTestRect>(Format("R%d", i), TRect::At({20 + i * 40, 30 + i * 20}, {30, 20}));
    TTestPanel& panel = Add<TTestPanel>("P", {300, 200, 400, 300});
    Add<TTestRect>("Inner", {5, 5, 20, 20}, &panel);
    TTestLine& line = Add<TTestLine>("L", {});
    line.AssignNodes(std::vector<TPoint>{{10, 300}, {100, 320}, {150, 250}}, false);
    designer_.OnCanPaste = [](TVelDesigner&, bool& result) { result = true; };
    designer_.OnPaste = [this](TVelDesigner&, TPastedComponents& pasted, std::string&, bool&) {
        TextToComponents(clipboard_, 0, 1, pasted.components, &pasted.unresolved);
    };
    const std::string before = Text();
    // The surface's name indexes, kept as components come, go and are renamed, answer as a walk of what it owns.
    const auto indexAnswersAsAWalk = [&](int step) {
        std::vector<std::string> names{"R0", "P", "Inner", "L", "Rectangle1", "Rectangle9", "Line1", "Panel1", "r3"};
        std::vector<TComponent*> all;
        const std::function<void(TComponent&)> walk = [&](TComponent& owner) {
            for (TComponent* const owned : owner.Components()) {
                all.push_back(owned);
                names.push_back(owned->Name());
                walk(*owned);
            }
        };
        walk(*field_);
        for (const std::string& name : names) {
            if (name.empty()) continue;
            TComponent* owned = nullptr;
            for (TComponent* const each : field_->Components()) {
                if (EqualsNoCase(each->Name(), name)) owned = each;
            }
            const bool nested =
                std::ranges::any_of(all, [&](TComponent* each) { return EqualsNoCase(each->Name(), name); });
            ASSERT_EQ(field_->FindComponent(name), owned) << step << " " << name;
            ASSERT_EQ(field_->HasNestedComponent(name), nested || EqualsNoCase(field_->Name(), name))
                << step << " " << name;
        }
    };
    std::mt19937 random{33};
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 200; ++step) {
        std::vector<TComponent*> elements;
        for (TControl* const control : field_->Controls()) {
            if (!IsDesignHelperControl(*control)) elements.push_back(control);
        }
        TComponentSelection chosen;
        for (TComponent* const element : elements) {
            if (pick(3) == 0) chosen.push_back(element);
        }
        if (chosen.empty())
            chosen.push_back(elements[static_cast<std::size_t>(pick(static_cast<int>(elements.size())))]);
        designer_.SetSelection(chosen);
        switch (pick(10)) {
            case 0: designer_.KeyDown(TKey::Right, 2 + pick(2)); break;
            case 1: designer_.KeyDown(TKey::Down, 4 + pick(2)); break;
            case 2: designer_.AlignSelection(pick(6)); break;
            case 3: designer_.SpaceEqually(1 + pick(2)); break;
            case 4: designer_.ChangeZOrder(pick(2) == 0); break;
            case 5: designer_.MakeSameSize(pick(3)); break;
            case 6:
                clipboard_ = ComponentsToText(std::vector<TComponent*>{chosen.front()});
                designer_.PasteSelection();
                break;
            case 7: designer_.DuplicateSelection(); break;
            case 8: designer_.DeleteSelection(false); break;
            default:
                if (auto* const nodes = dynamic_cast<TTestLine*>(field_->FindComponent("L"))) {
                    designer_.SelectComponent(nodes);
                    nodes->SetNodeSelected(0, true, true);
                    designer_.KeyDown(TKey::Left, 2);
                }
        }
        indexAnswersAsAWalk(step);
    }
    while (designer_.Undo() != DesignerUndoKind::None) indexAnswersAsAWalk(-1);
    EXPECT_EQ(Text(), before);
}

// Every property of each element as an undo step writes it, defaults too.
std::string EveryProperty(TComponent& component) {
    const StoreAllPropertiesSection storeAll;
    return WriteComponentText(component, true);
}

// Random values for the properties of an object and of the objects stored inside it; some are set back to their
// defaults. A value that the object refuses is left out.
void SetRandomProperties(TPersistent& object, std::mt19937& random, int depth = 0) {
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (const PropertyInfo& property : object.Class().Properties()) {
        if (property.Name() == "Name" || pick(3) == 0) continue;
        const TypeInfo& type = property.Type();
        try {
            if (property.IsStoredInPlace()) {
                auto* const inner = dynamic_cast<TPersistent*>(property.GetObject(object));
                if (inner != nullptr && depth == 0 && type.kind == TypeKind::Object) {
                    SetRandomProperties(*inner, random, depth + 1);
                }
                continue;
            }
            if (!property.HasSetter() || type.kind == TypeKind::Reference || type.IsUnsigned64()) continue;
            if (pick(4) == 0) {
                if (const auto fallback = property.DefaultValue(object)) property.SetValue(object, *fallback);
                continue;
            }
            switch (type.kind) {
                case TypeKind::Boolean: property.SetOrdinal(object, pick(2)); break;
                case TypeKind::Enumeration: property.SetText(object, type.names[pick(type.names.size())].name); break;
                case TypeKind::Set:
                    property.SetOrdinal(object, pick(std::size_t{1} << std::min<std::size_t>(type.names.size(), 8)));
                    break;
                case TypeKind::Integer:
                    if (!type.names.empty() && pick(2) == 0) {
                        property.SetText(object, type.names[pick(type.names.size())].name);
                    } else {
                        property.SetOrdinal(object, std::clamp<std::int64_t>(static_cast<std::int64_t>(pick(60)) - 5,
                                                                             type.min, type.max));
                    }
                    break;
                case TypeKind::Float: property.SetFloat(object, 0.25 * static_cast<double>(pick(9))); break;
                case TypeKind::String: {
                    const char* const texts[] = {"", "a", "it's", "two\r\nlines",
                                                 "a text longer than a line of the stored text, so that it is cut"};
                    property.SetText(object, texts[pick(std::size(texts))]);
                    break;
                }
                default: break;
            }
        } catch (const Exception&) {
        }
    }
}

TEST_F(Designer, UndoingChangesOfRandomPropertiesGivesEveryPropertyOfEveryElementBackAsItWas) {
    std::mt19937 random{63};
    std::vector<TComponent*> elements;
    for (int i = 0; i < 16; ++i) {
        elements.push_back(&Add<TTestRect>(Format("R%d", i), TRect::At({10 + i % 4 * 60, 10 + i / 4 * 50}, {40, 30})));
    }
    TTestPanel& panel = Add<TTestPanel>("P", {300, 200, 400, 300});
    elements.push_back(&panel);
    elements.push_back(&Add<TTestRect>("Inner", {5, 5, 20, 20}, &panel));
    for (TComponent* const element : elements) SetRandomProperties(*element, random);
    const auto snapshot = [&] {
        std::vector<std::string> texts;
        for (TComponent* const element : elements) texts.push_back(EveryProperty(*element));
        return texts;
    };
    std::vector<std::vector<std::string>> before;
    for (int step = 0; step < 30; ++step) {
        TComponentSelection chosen;
        for (TComponent* const element : elements) {
            if (random() % 2 == 0) chosen.push_back(element);
        }
        if (chosen.empty()) chosen.push_back(elements[step % elements.size()]);
        before.push_back(snapshot());
        designer_.StoreUndoData(*designer_.MakeChangeUndoData(chosen));
        for (TComponent* const element : chosen) SetRandomProperties(*element, random);
    }
    while (!before.empty()) {
        ASSERT_EQ(designer_.Undo(), DesignerUndoKind::Changed);
        EXPECT_EQ(snapshot(), before.back()) << before.size();
        before.pop_back();
    }
}

TEST_F(Designer, UndoingAChangeFindsEachElementWhateverTheOrderOfItsSelection) {
    std::mt19937 random{7};
    std::vector<TComponent*> elements;
    for (int i = 0; i < 6; ++i)
        elements.push_back(&Add<TTestRect>(Format("R%d", i), TRect::At({i * 50, 10}, {40, 30})));
    TTestPanel& panel = Add<TTestPanel>("P", {300, 200, 400, 300});
    elements.push_back(&Add<TTestRect>("Inner", {5, 5, 20, 20}, &panel));
    elements.push_back(&panel);
    const auto pick = [&](std::initializer_list<int> places) {
        TComponentSelection chosen;
        for (const int place : places) chosen.push_back(elements[static_cast<std::size_t>(place)]);
        return chosen;
    };
    // In their order, backwards, with gaps, and out of order.
    for (const TComponentSelection& chosen : {pick({0, 1, 2, 3, 4, 5, 6, 7}), pick({7, 6, 5, 4, 3, 2, 1, 0}),
                                              pick({1, 3, 5, 6}), pick({4, 0, 6, 2, 7, 1})}) {
        for (TComponent* const element : elements) SetRandomProperties(*element, random);
        std::vector<std::string> before;
        for (TComponent* const element : elements) before.push_back(EveryProperty(*element));
        designer_.StoreUndoData(*designer_.MakeChangeUndoData(chosen));
        for (TComponent* const element : chosen) SetRandomProperties(*element, random);
        ASSERT_EQ(designer_.Undo(), DesignerUndoKind::Changed);
        for (std::size_t i = 0; i < elements.size(); ++i)
            EXPECT_EQ(EveryProperty(*elements[i]), before[i]) << elements[i]->Name();
    }
}

// A record names its element; one without a name names none, and its undo touches no other unnamed element.
TEST_F(Designer, UndoingAChangeOfAnUnnamedElementLeavesTheOtherUnnamedOnesAlone) {
    std::mt19937 random{11};
    TTestRect& first = Add<TTestRect>("", {10, 10, 50, 40});
    TTestRect& second = Add<TTestRect>("", {100, 10, 140, 40});
    SetRandomProperties(second, random);
    const std::string firstBefore = EveryProperty(first);
    designer_.StoreUndoData(*designer_.MakeChangeUndoData({&second}));
    SetRandomProperties(second, random);
    const std::string secondChanged = EveryProperty(second);
    ASSERT_EQ(designer_.Undo(), DesignerUndoKind::Changed);
    EXPECT_EQ(EveryProperty(first), firstBefore);
    EXPECT_EQ(EveryProperty(second), secondChanged) << "no element of that name to read it into";
}

TEST_F(Designer, AMoveStopsAtTheVisibleEdgeOfTheParentAlsoWhenTheSurfaceIsScrolled) {
    field_->SetLeft(-50);
    TTestRect& rect = Add<TTestRect>("Rectangle1", {60, 20, 90, 40});
    designer_.SelectComponent(&rect);
    field_->SetSnapToGrid(false);
    Drag(rect, {5, 5}, {-95, 5});
    EXPECT_EQ(rect.GetOrigRect().left, 0);
}

TEST_F(Designer, AContainerStandsForANonVisualComponentAtItsDesignPositionAndScale) {
    TTestSound* const sound = New<TTestSound>(field_.Get());
    sound->SetName("Sound1");
    sound->SetDesignPosition({10, 20});
    designer_.CreateComponentContainers();
    TComponentContainer* const container = designer_.GetContainer(*sound, false);
    ASSERT_NE(container, nullptr);
    field_->SetScale(2);
    designer_.Modified();
    EXPECT_EQ(container->BoundsRect(), (TRect{20, 40, 68, 88})) << "a zoom reaches it too";
    EXPECT_EQ(container->ImageIndex(), -1) << "an unregistered class draws the default picture";
    RegisterComponentImage(TTestSound::StaticClass(), "MS_SOUND");
    RegisterComponentImage(TTestSound::StaticClass(), "MS_ACTION");
    EXPECT_GT(IndexOfComponentImage(TTestSound::StaticClass()), 0);
    EXPECT_EQ(ComponentToText(*field_).find("TComponentContainer"), std::string::npos) << "never stored";

    designer_.SelectComponent(sound);
    designer_.KeyDown(TKey::Right, 2);
    EXPECT_EQ(sound->DesignPosition(), (TDesignPosition{15, 20})) << "ten pixels at 200% are five units";
    container->SetOrigRect({70000, -3, 0, 0});
    EXPECT_EQ(sound->DesignPosition(), (TDesignPosition{65535, 0}));
}

TEST_F(Designer, ArrowNavigationPrefersASiblingThatOverlapsAndSnappingWorksInOriginalUnits) {
    TTestRect& me = Add<TTestRect>("Me", {200, 100, 240, 140});
    Add<TTestRect>("Near", {150, 20, 190, 50});
    TTestRect& level = Add<TTestRect>("Level", {20, 110, 60, 130});
    designer_.SelectComponent(&me);
    designer_.KeyDown(TKey::Left, 1);
    EXPECT_EQ(designer_.GetSelection()->front(), &level);

    field_->SetScale(2);
    TPoint point{13, 27};
    designer_.SnapScreenPoint(point);
    EXPECT_EQ(point, (TPoint{20, 20}));
}

// The first release on the pin ends the line; the second press of the double click is no new line from that pin.
TEST_F(Designer, ADoubleClickThatEndsALineOnAPinStartsNoSecondLine) {
    TTestPinBlock& block = Add<TTestPinBlock>("Block1", {100, 100, 140, 140});
    block.CreateDocks();
    TElementItem item;
    item.elementClass = &TTestWire::StaticClass();
    item.creationKind = TCreationKind::Nodes;
    designer_.OnDockClick = [&item](TVelDesigner& designer, TPoint) { designer.SetCreationItem(&item); };
    designer_.OnEndCreate = [](TVelDesigner& designer) { designer.SetCreationItem(nullptr); };
    designer_.SetCreationItem(&item);
    Click(*field_, {20, 120});
    MouseMove(*field_, {60, 120});
    MouseMove(*field_, {100, 120});
    DoubleClick(*field_, {100, 120});
    auto* const wire = dynamic_cast<TTestWire*>(field_->FindComponent("Wire1"));
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->GetNodeCount(), 2);
    EXPECT_EQ(block.GetDock(0)->GetLinkCount(), 1);
    EXPECT_EQ(designer_.CreationItem(), nullptr) << "the line tool is put away";
    MouseMove(*field_, {200, 200});
    Click(*field_, {200, 200});
    EXPECT_EQ(field_->FindComponent("Wire2"), nullptr);
}

// A new element is selected, and its side dots lie over the pins in the middle of its sides: the first press on such
// a pin draws a line from it, where it used to size the element.
TEST_F(Designer, APressOnAPinUnderASelectionDotDrawsALine) {
    TTestPinBlock& block = Add<TTestPinBlock>("Block1", {100, 100, 140, 140});
    block.CreateDocks();
    TElementItem item;
    item.elementClass = &TTestWire::StaticClass();
    item.creationKind = TCreationKind::Nodes;
    designer_.OnDockClick = [&item](TVelDesigner& designer, TPoint) { designer.SetCreationItem(&item); };
    designer_.OnEndCreate = [](TVelDesigner& designer) { designer.SetCreationItem(nullptr); };
    designer_.SelectComponent(&block);
    const TPoint pin{100, 120};
    TVelSelectionDot* onPin = nullptr;
    for (TVelSelectionDot* const dot : designer_.SelectionFrame().GetFrame(0).Dots()) {
        if (dot->ClientRect().Contains(field_->MapTo(*dot, pin))) onPin = dot;
    }
    ASSERT_NE(onPin, nullptr) << "the left side's dot covers the pin";
    EXPECT_EQ(designer_.DesignCursor(*onPin, field_->MapTo(*onPin, pin)), TCursor::crCross) << "as over any pin";
    MouseDown(*onPin, field_->MapTo(*onPin, pin));
    MouseMove(*field_, {60, 120});
    MouseUp(*field_, {60, 120});
    DoubleClick(*field_, {40, 120});
    auto* const wire = dynamic_cast<TTestWire*>(field_->FindComponent("Wire1"));
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(block.GetOrigRect(), (TRect{100, 100, 140, 140})) << "not sized";
    EXPECT_EQ(block.GetDock(0)->GetLinkCount(), 1);

    designer_.SelectComponent(&block);
    TVelSelectionDot& corner = *designer_.SelectionFrame().GetFrame(0).Dots()[7];
    EXPECT_EQ(designer_.DesignCursor(corner, {3, 3}), corner.KindCursor());
    Drag(corner, {3, 3}, {23, 3});
    EXPECT_EQ(block.GetOrigRect().Width(), 60) << "a dot away from the pins still sizes";
}

TEST_F(Designer, ALineDrawnByClicksHasThoseNodesAndANodeDotMovesOneNode) {
    TElementItem item;
    item.elementClass = &TTestLine::StaticClass();
    item.creationKind = TCreationKind::Nodes;
    designer_.SetCreationItem(&item);
    designer_.OnEndCreate = [](TVelDesigner& designer) { designer.SetCreationItem(nullptr); };
    Click(*field_, {20, 20});
    MouseMove(*field_, {100, 20});
    Click(*field_, {100, 20});
    MouseMove(*field_, {100, 80});
    DoubleClick(*field_, {100, 80});
    auto* const line = dynamic_cast<TTestLine*>(field_->FindComponent("Line1"));
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetNodeCount(), 3);
    EXPECT_EQ(line->GetNode(2) + line->GetOrigRect().TopLeft() - line->GetNode(0) - line->GetOrigRect().TopLeft(),
              (TPoint{80, 60}));
    designer_.SelectComponent(line);
    const auto placed = [&](int node) { return line->GetNode(node) + line->GetOrigRect().TopLeft(); };
    const std::vector<TPoint> before{placed(0), placed(1), placed(2)};
    TVelSelectionDot& dot = *designer_.SelectionFrame().GetFrame(0).Dots()[1];
    Drag(dot, {3, 3}, {3, 23});
    ASSERT_EQ(line->GetNodeCount(), 3);
    EXPECT_EQ(placed(0), before[0]);
    EXPECT_EQ(placed(1), (before[1] + TPoint{0, 20}));
    EXPECT_EQ(placed(2), before[2]);
}

TEST_F(Designer, APressOnALineAwayFromItsSelectedNodesShowsAllItsDotsAgain) {
    TTestLine& line = Add<TTestLine>("Line1", {20, 20, 240, 140});
    const TPoint nodes[] = {{10, 10}, {100, 10}, {100, 100}, {200, 100}};
    line.AssignNodes(nodes, false);
    designer_.SelectComponent(&line);
    line.SetNodeSelected(0, true, true);
    designer_.SelectionFrame().UpdateDotStatesOf(line);
    const auto visibleDots = [&] {
        const std::vector<TVelSelectionDot*>& dots = designer_.SelectionFrame().GetFrame(0).Dots();
        return std::ranges::count_if(dots, [](const TVelSelectionDot* dot) { return dot->Visible(); });
    };
    ASSERT_EQ(visibleDots(), 1) << "only the selected node's dot";

    const TPoint between = TPoint{(line.GetNode(2).x + line.GetNode(3).x) / 2, line.GetNode(2).y};
    Click(line, between);
    EXPECT_EQ(line.GetSelectedNodeCount(), 0);
    EXPECT_EQ(visibleDots(), 4) << "no node is selected now, so every node shows its dot";
}

TEST_F(Designer, TheMoveOutlineOfALineShowsASegmentWhoseEndsAreBothOutOfView) {
    TTestLine& line = Add<TTestLine>("Line1", {100, 100, 620, 420});
    const TPoint nodes[] = {{510, 0}, {0, 310}};  // right of and below the 600 x 400 surface, crossing it
    line.AssignNodes(nodes, false);
    designer_.SelectComponent(&line);
    const auto pixelAt = [&](TPoint surfacePoint) {
        ProcessEvents();
        const QPoint at = window_->mapFromGlobal(ToQt(field_->ClientToScreen(surfacePoint)));
        return Screenshot(*window_).Pixel(at.x(), at.y());
    };
    const TPoint a = line.MapTo(*field_, line.GetNode(0));
    const TPoint b = line.MapTo(*field_, line.GetNode(1));
    const TPoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const TPixel before = pixelAt(middle + TPoint{0, 30});
    const TPoint pressed = field_->MapTo(line, middle);
    MouseDown(line, pressed);
    MouseMove(line, pressed + TPoint{0, 15});
    MouseMove(line, pressed + TPoint{0, 30});
    EXPECT_NE(pixelAt(middle + TPoint{0, 30}), before) << "the outline where the line will stand";
    MouseUp(line, pressed + TPoint{0, 30});
}

TEST_F(Designer, AlignmentKeepsANodeMarginSpacingNeedsThreeAndPastesStepAsideAndStayOnTheSurface) {
    TTestLine& line = Add<TTestLine>("L", {});
    line.AssignNodes(std::vector<TPoint>{{60, 40}, {120, 90}}, false);
    ASSERT_GT(line.GetNodeMargin(), 0);
    TTestRect& rect = Add<TTestRect>("R", {20, 100, 50, 120});
    designer_.SetSelection({&line, &rect});
    designer_.AlignSelection(0);
    EXPECT_EQ(rect.GetOrigRect().left, line.GetOrigRect().left + line.GetNodeMargin())
        << "the line's nodes are the edge";

    TTestRect& a = Add<TTestRect>("A", {40, 200, 60, 220});
    TTestRect& b = Add<TTestRect>("B", {60, 200, 80, 220});
    TTestRect& c = Add<TTestRect>("C", {140, 200, 160, 220});
    const int steps = designer_.UndoJournal()->Count();
    designer_.SetSelection({&a, &c});
    designer_.SpaceEqually(1);
    EXPECT_EQ(designer_.UndoJournal()->Count(), steps) << "two are no spacing: no step";
    designer_.SetSelection({&a, &b, &c});
    designer_.SpaceEqually(1);
    EXPECT_EQ(b.GetOrigRect().left + b.GetOrigRect().Width() / 2, 100) << "the middle one between the others";

    designer_.OnCanPaste = [](TVelDesigner&, bool& result) { result = true; };
    designer_.OnPaste = [this](TVelDesigner&, TPastedComponents& pasted, std::string&, bool&) {
        TextToComponents(clipboard_, 0, 1, pasted.components, &pasted.unresolved);
    };
    const TPoint step{field_->GridStepX(), field_->GridStepY()};
    clipboard_ = ComponentsToText(std::vector<TComponent*>{&a});
    for (int copy = 1; copy <= 2; ++copy) {
        designer_.SelectComponent(field_.Get());
        designer_.PasteSelection();
        ASSERT_EQ(designer_.GetSelectionCount(), 1);
        auto* const pasted = dynamic_cast<TTestRect*>(designer_.GetSelection()->front());
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(pasted->GetOrigRect().TopLeft(), (a.GetOrigRect().TopLeft() + TPoint{step.x * copy, step.y * copy}));
        EXPECT_NE(pasted->Name(), "A") << "a taken name is not kept";
    }
    TTestRect& outside = Add<TTestRect>("Outside", {-15, 300, 5, 320});
    clipboard_ = ComponentsToText(std::vector<TComponent*>{&outside});
    outside.Free();
    designer_.SelectComponent(field_.Get());
    designer_.PasteSelection();
    EXPECT_EQ(field_->FindComponent("Outside"), designer_.GetSelection()->front()) << "a free name is kept";
    EXPECT_EQ(dynamic_cast<TTestRect*>(designer_.GetSelection()->front())->GetOrigRect().left, 0);
}

TEST_F(Designer, ARubberBandWithCtrlOverALineTakesTheLineAndTheNodesInside) {
    TTestLine& line = Add<TTestLine>("Line1", {});
    line.AssignNodes(std::vector<TPoint>{{20, 20}, {80, 20}, {200, 150}}, false);
    const TPoint first = line.MapTo(*field_, line.GetNode(0));
    const TPoint second = line.MapTo(*field_, line.GetNode(1));
    Drag(*field_, first - TPoint{10, 10}, second + TPoint{10, 10}, kCtrl);
    ASSERT_EQ(designer_.GetSelectionCount(), 1);
    EXPECT_EQ(designer_.GetSelection()->front(), &line);
    EXPECT_TRUE(line.IsNodeSelected(0));
    EXPECT_TRUE(line.IsNodeSelected(1));
    EXPECT_FALSE(line.IsNodeSelected(2)) << "outside the band";
}

TEST_F(Designer, ANodeInsertedOnTheClosingSegmentBecomesTheLastNode) {
    field_->SetSnapToGrid(false);
    TTestRing& ring = Add<TTestRing>("Ring1", {});
    ring.AssignNodes(std::vector<TPoint>{{10, 10}, {100, 10}, {100, 100}, {10, 100}}, false);
    designer_.SelectComponent(&ring);
    const TPoint at = ring.GetNode(2) + TPoint{-45, 0};  // a press on the figure, which finds its closing segment
    MouseDown(ring, at, TMouseButton::mbRight);
    MouseUp(ring, at, TMouseButton::mbRight);
    ASSERT_TRUE(designer_.IsContextElementSelected());
    designer_.InsertNodeAtContextPoint();
    ASSERT_EQ(ring.GetNodeCount(), 5);
    EXPECT_EQ(ring.GetNode(4), at);
    EXPECT_FALSE(designer_.IsContextElementSelected()) << "used once";
}

TEST_F(Designer, TheScrollRangeRunsFromTheOriginOverTheElementsAnd200UnitsMore) {
    EXPECT_EQ(designer_.GetScrollRanges(), (TSize{200, 200})) << "an empty surface";
    Add<TTestRect>("Rectangle1", {-50, 10, 30, 40});
    EXPECT_EQ(designer_.GetScrollRanges(), (TSize{280, 240})) << "an element left of the origin widens the range";
    field_->SetScale(2);
    EXPECT_EQ(designer_.GetScrollRanges(), (TSize{160 + 400, 80 + 400})) << "pixels: the margin scales too";
}

TEST_F(Designer, AnotherSurfaceLeavesNothingOfTheOldSelectionBehind) {
    TTestRect& rect = Add<TTestRect>("Rectangle1", {20, 20, 60, 50});
    designer_.SelectComponent(&rect);
    auto other = NewOwned<TVelDesignField>();
    designer_.SetRoot(other.Get());
    field_.Reset();
    EXPECT_EQ(designer_.GetSelectionCount(), 0);
    designer_.SelectComponent(other.Get());
    EXPECT_TRUE(designer_.IsRootSelected());
    designer_.SetRoot(nullptr);
}

TEST(ComponentEditor, VerbsGrowKeepTheirCaptionsShortAndRefuseBadIndexes) {
    TVelComponentEditor editor{nullptr, nullptr};
    EXPECT_EQ(editor.GetComponentCount(), 0);
    int runs = 0;
    EXPECT_EQ(editor.AddVerb(std::string(300, 'x'), "", 0, [&] { ++runs; }), 0);
    EXPECT_EQ(editor.GetVerb(0).size(), 255U);
    editor.Edit();
    EXPECT_EQ(runs, 0) << "no default verb";
    editor.SetDefaultVerb(0);
    editor.Edit();
    EXPECT_EQ(runs, 1);
    editor.ExecuteVerb(5);
    EXPECT_EQ(editor.GetVerb(5), "");
    EXPECT_THROW(editor.GetVerbInfo(5), EListError);
    EXPECT_THROW(editor.GetComponents(0), EListError);
}

}  // namespace
}  // namespace velmora
