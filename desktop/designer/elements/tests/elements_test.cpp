// Elements on a design surface with no display: geometry, storing, hit tests and docking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/elements/design_field.h"
#include "desktop/designer/elements/docking.h"
#include "desktop/designer/model/run_mode.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/components/component_text.h"
#include "platform/components/filer.h"
#include "platform/components/reader.h"
#include "platform/components/text/parser.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// A block with a pin in the middle of its left and of its right side.
class TTestBlock : public TVelCustomDockingRect {
    VELMORA_CLASS(TTestBlock, TVelCustomDockingRect)

    TPoint GetDockPoint(int dockIndex) override {
        const TRect& orig = OrigSize().OrigRect();
        return {dockIndex == 1 ? orig.left : orig.right, orig.top + orig.Height() / 2};
    }
    void CreateDocks() override {
        ClearDocks();
        AddDock(TDockKind::Multiple);
        AddDock(TDockKind::Multiple);
    }
};

// A line whose two ends are docks that follow the pins they are linked to.
class TTestLine : public TVelCustomDockingLine {
    VELMORA_CLASS(TTestLine, TVelCustomDockingLine)

    TPoint GetDockPoint(int dockIndex) override {
        const TPoint node = dockIndex == 1 ? Points().front() : Points().back();
        return node + OrigSize().OrigRect().TopLeft();
    }
    void CreateDocks() override {
        ClearDocks();
        if (GetNodeCount() < MinNodeCount()) return;
        AddDock(TDockKind::Single);
        AddDock(TDockKind::Single);
    }
    void FollowDock(TVelCustomDock& dock) override {
        for (int position = 0; position < 2; ++position) {
            TVelCustomDock* const end = GetDock(position);
            if (end == nullptr || end->IndexOfLink(&dock.Owner(), dock.Index()) < 0) continue;
            const TPoint shift = dock.GetPosition() - end->GetPosition();
            SetNode(position == 0 ? 0 : GetNodeCount() - 1, shift.x, shift.y);
        }
    }
};

// A menu that records where it was asked to open.
class TTestMenu : public TContextMenu {
    VELMORA_CLASS(TTestMenu, TContextMenu)

    std::vector<TPoint> popups;
    std::vector<TPoint> defaults;

    bool HasDefaultItem() const override { return true; }
    void PrepareItems() override {}
    void ExecuteDefault(int x, int y) override { defaults.push_back({x, y}); }
    bool Popup(TComponent& /*sender*/, int x, int y) override {
        popups.push_back({x, y});
        return true;
    }
};

// The input virtuals, reachable from a test.
template <class Base>
class TPressed : public Base {
public:
    using Base::ContextPopup;
    using Base::MouseDown;
};

class TTestWindowed : public TCustomControlWithContextMenu, public IElementHint {
    VELMORA_CLASS(TTestWindowed, TCustomControlWithContextMenu)

    using TCustomControlWithContextMenu::ContextPopup;
    void AddHint(TStringList& lines) override {
        lines.Add("Окно"_cp);
        lines.Add("");
    }
};

VELMORA_DESCRIBE(TTestBlock) {}
VELMORA_DESCRIBE(TTestLine) {}
VELMORA_DESCRIBE(TTestMenu) {}
VELMORA_DESCRIBE(TTestWindowed) {}

class Elements : public testing::Test {
protected:
    void SetUp() override {
        RegisterClasses<TVelDesignField, TVelCustomRect, TVelCustomText, TTestBlock, TTestLine>();
        field_ = NewOwned<TVelDesignField>();
        field_->SetName("Scheme1");
        field_->SetBounds({0, 0, 800, 600});
    }

    template <class T>
    T& Add(std::string_view name, const TRect& rect) {
        T* const element = New<T>(field_.Get());
        element->SetName(name);
        element->SetParent(field_.Get());
        element->SetOrigRect(rect);
        return *element;
    }

    TTestLine& AddLine(std::string_view name, std::initializer_list<TPoint> nodes) {
        TTestLine& line = Add<TTestLine>(name, {});
        line.AssignNodes(std::vector<TPoint>{nodes}, false);
        return line;
    }

    Owned<TVelDesignField> field_;
};

TEST_F(Elements, ZoomingOutAndBackLeavesTheStoredTextAsItWas) {
    TVelCustomRect& rect = Add<TVelCustomRect>("Rect1", {3, 3, 10, 10});
    Add<TVelCustomText>("Text1", {17, 29, 131, 55}).SetText("Ток"_cp);
    TTestBlock& block = Add<TTestBlock>("Block1", {201, 33, 263, 77});
    block.CreateDocks();
    TTestLine& line = AddLine("Line1", {{120, 55}, {161, 57}, {201, 55}});
    line.CreateDocks();
    line.SetAllDockLinks(true, nullptr);
    ASSERT_EQ(block.GetDock(0)->GetLinkCount(), 1);
    const std::string before = ComponentToText(*field_);
    field_->SetScale(0.3);
    EXPECT_EQ(rect.BoundsRect(), (TRect{1, 1, 3, 3}));
    for (const double scale : {0.7, 2.9, 0.1, 1.0}) field_->SetScale(scale);
    EXPECT_EQ(ComponentToText(*field_), before);
    EXPECT_EQ(rect.BoundsRect(), (TRect{3, 3, 10, 10}));
}

TEST_F(Elements, ElementsFollowTheSurfacesFontAndSmoothEdgesUntilTheyHaveTheirOwn) {
    TVelCustomText& follower = Add<TVelCustomText>("Text1", {0, 0, 50, 20});
    TVelCustomText& own = Add<TVelCustomText>("Text2", {0, 30, 50, 50});
    own.OrigFont().SetHeight(-20);
    EXPECT_FALSE(own.UseParentFont());
    field_->OrigFont().SetName("Arial");
    field_->SetSmoothEdges(false);
    EXPECT_EQ(follower.OrigFont().Name(), "Arial");
    EXPECT_TRUE(follower.UseParentFont());
    EXPECT_EQ(own.OrigFont().Name(), "MS Sans Serif");
    EXPECT_FALSE(follower.SmoothEdges());
    own.SetSmoothEdges(true);
    field_->SetSmoothEdges(true);
    field_->SetSmoothEdges(false);
    EXPECT_TRUE(own.SmoothEdges()) << "its own setting ended the inheritance";

    field_->SetScale(1.5);
    EXPECT_EQ(own.ScaledFont().height, -30);
    EXPECT_EQ(own.OrigFont().Height(), -20);
}

TEST(OriginalSize, SettersCountChangesAsTheyAreMeant) {
    TOriginalSize size;
    int changes = 0;
    size.OnChange = [&](TObject&) { ++changes; };
    size.SetOrigWidth(-5);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(size.OrigWidth(), 50);
    size.SetOrigWidth(50);
    EXPECT_EQ(changes, 1) << "the same width still counts";
    TOriginalSize other;
    other.SetOrigRect({1, 2, 3, 4});
    size.Assign(other);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(size.OrigRect(), (TRect{1, 2, 3, 4}));

    TElementFontParams font;
    int fontChanges = 0;
    font.OnChange = [&](TObject&) { ++fontChanges; };
    TFont same;
    font.ApplyToFont(same);
    font.AssignFromFont(&same);
    EXPECT_EQ(fontChanges, 1);
    font.SetName("MS SANS SERIF");
    EXPECT_EQ(font.Name(), "MS Sans Serif");
    EXPECT_EQ(fontChanges, 1);

    // A scale that is not a positive number is refused; a huge one leaves the font a height it can have.
    size.SetScale(1.5);
    for (const double bad : {std::nan(""), 0.0, -2.0, std::numeric_limits<double>::infinity()}) size.SetScale(bad);
    EXPECT_EQ(size.Scale(), 1.5);
    font.SetHeight(-20);
    EXPECT_EQ(font.ScaledData(1e300).height, -32767);
    EXPECT_EQ(font.ScaledData(-1e300).height, 32767);
}

TEST(OriginalSize, ScaledCoordinatesRoundOutwardAtEveryScaleAlsoAtOne) {
    constexpr int kLeast = std::numeric_limits<int>::min();
    constexpr int kMost = std::numeric_limits<int>::max();
    TOriginalSize size;
    for (const double scale : {1.0, 0.5, 1.25, 2.0}) {
        size.SetScale(scale);
        for (const int value : {kLeast, kLeast + 1, -7, -1, 0, 1, 7, kMost - 1, kMost}) {
            EXPECT_EQ(size.ScaleValue(value), RoundOutward(value * scale)) << value << " at " << scale;
        }
        const TRect rect{-3, 5, 11, kMost};
        EXPECT_EQ(size.ScaleRect(rect), (TRect{RoundOutward(-3 * scale), RoundOutward(5 * scale),
                                               RoundOutward(11 * scale), RoundOutward(kMost * scale)}));
    }
}

TEST_F(Elements, OriginalValuesEqualToTheirDefaultsAreStoredOnlyAgainstAnAncestorThatDiffers) {
    TVelCustomRect& rect = Add<TVelCustomRect>("Rect1", {0, 0, 100, 100});
    rect.SetUseParentFont(false);
    rect.OrigFont().SetName("ms sans serif");
    std::string text = ComponentToText(*field_);
    EXPECT_EQ(text.find("OrigSize."), std::string::npos) << text;
    EXPECT_EQ(text.find("OrigFont.Height"), std::string::npos) << text;
    EXPECT_EQ(text.find("OrigFont.Name"), std::string::npos) << text;
    {
        const StoreAllPropertiesSection all;
        text = ComponentToText(*field_);
    }
    EXPECT_NE(text.find("OrigSize.OrigWidth = 100"), std::string::npos) << text;

    // A template whose element has another size and font: setting them back stores them.
    const auto ancestor = Owned<TComponent>{TextToComponent(ComponentToText(*field_)).Detach()};
    auto& templateRect = dynamic_cast<TVelCustomRect&>(*ancestor->FindComponent("Rect1"));
    templateRect.SetOrigRect({0, 0, 40, 100});
    templateRect.OrigFont().SetHeight(-13);
    text = ComponentToText(*field_, ancestor.Get());
    EXPECT_NE(text.find("OrigSize.OrigWidth = 100"), std::string::npos) << text;
    EXPECT_NE(text.find("OrigFont.Height = -11"), std::string::npos) << text;
}

TEST_F(Elements, AClickFallsThroughAHollowShapeToTheElementBelow) {
    TVelCustomRect& below = Add<TVelCustomRect>("Below", {40, 40, 60, 60});
    TVelCustomRect& hollow = Add<TVelCustomRect>("Hollow", {0, 0, 100, 100});
    hollow.SetFillStyle(TBrushStyle::bsClear);
    EXPECT_EQ(field_->ControlAtPos({50, 50}), &below);
    EXPECT_EQ(field_->ControlAtPos({2, 50}), &hollow);
    EXPECT_EQ(field_->ControlAtPos({20, 20}), nullptr);
    hollow.SetBorderStyle(TPenStyle::psClear);
    EXPECT_EQ(field_->ControlAtPos({2, 50}), nullptr);

    TTestLine& line = AddLine("Line1", {{200, 200}, {300, 200}});
    EXPECT_EQ(field_->ControlAtPos({250, 202}), &line);
    EXPECT_EQ(field_->ControlAtPos({250, 208}), nullptr);
    EXPECT_TRUE(line.HitTestRect({240, 190, 260, 199 + 2}));
    EXPECT_FALSE(line.HitTestRect({240, 150, 260, 190}));
}

TEST_F(Elements, LinesDockedToABlockFollowItAndRelinkAfterSavingAndLoading) {
    TTestBlock& block = Add<TTestBlock>("Block1", {100, 100, 160, 140});
    TTestLine& line = AddLine("Line1", {{20, 120}, {100, 120}});
    TTestLine& other = AddLine("Line2", {{160, 121}, {240, 121}});
    for (TControl* element : std::initializer_list<TControl*>{&block, &line, &other}) {
        auto& tool = dynamic_cast<IVelDockTool&>(*element);
        tool.CreateDocks();
        tool.SetAllDockLinks(true, nullptr);
    }
    ASSERT_EQ(block.GetDock(0)->GetLinkCount(), 1);
    ASSERT_EQ(block.GetDock(1)->GetLinkCount(), 1);
    EXPECT_TRUE(line.IsNodeLocked(1));

    block.SetOrigRect({130, 150, 190, 190});
    TDockNameList moved;
    moved.Add(block.Name(), block);
    RestoreDocksOfList(moved, TRestoreDocksMode::Moved);
    EXPECT_EQ(line.GetDockPoint(2), (TPoint{130, 170}));
    EXPECT_EQ(line.GetDockPoint(1), (TPoint{20, 120}));
    EXPECT_EQ(other.GetDockPoint(1), (TPoint{190, 170}));

    const std::string text = ComponentToText(*field_);
    EXPECT_NE(text.find("Docks = (\r\n      1\r\n      'Line1'\r\n      2"), std::string::npos) << text;
    const Owned<TComponent> loaded = TextToComponent(text);
    auto& field = dynamic_cast<TVelDesignField&>(*loaded);
    auto& loadedBlock = dynamic_cast<TTestBlock&>(*field.FindComponent("Block1"));
    auto& loadedLine = dynamic_cast<TTestLine&>(*field.FindComponent("Line1"));
    EXPECT_EQ(loadedBlock.GetDockCount(), 0) << "links stay pending after loading";
    EXPECT_EQ(loadedLine.GetPendingLinks().size(), 1u);

    TDockNameList all;
    for (TControl* child : field.Controls()) all.Add(child->Name(), *child);
    RelinkDocksByName(all, all);
    ASSERT_EQ(loadedBlock.GetDockCount(), 2);
    EXPECT_EQ(loadedBlock.GetDock(0)->GetLinkCount(), 1);
    EXPECT_EQ(loadedBlock.GetDock(1)->GetLinkCount(), 1);
    EXPECT_EQ(ComponentToText(field), text);

    // Moving a line alone drops the link of the end that left its pin, and keeps the one still on it.
    loadedLine.SetNode(0, 0, 30);
    TDockNameList lineOnly;
    lineOnly.Add(loadedLine.Name(), loadedLine);
    RestoreDocksOfList(lineOnly, TRestoreDocksMode::Moved);
    EXPECT_EQ(loadedBlock.GetDock(0)->GetLinkCount(), 1);
    loadedLine.MoveBy(0, 20);
    RestoreDocksOfList(lineOnly, TRestoreDocksMode::Moved);
    EXPECT_EQ(loadedBlock.GetDock(0)->GetLinkCount(), 0);
}

// A list that also holds what does not dock restores its docking elements as a list of them alone would.
TEST_F(Elements, ALinkRestoredAfterAMoveIgnoresListedControlsThatDoNotDock) {
    TTestBlock& block = Add<TTestBlock>("Block1", {100, 100, 160, 140});
    TTestLine& line = AddLine("Line1", {{20, 120}, {100, 120}});
    TTestLine& other = AddLine("Line2", {{160, 121}, {240, 121}});
    auto* const panel = New<TTestWindowed>(field_.Get());
    panel->SetName("Panel1");
    panel->SetParent(field_.Get());
    for (IVelDockTool* tool : std::initializer_list<IVelDockTool*>{&block, &line, &other}) {
        tool->CreateDocks();
        tool->SetAllDockLinks(true, nullptr);
    }
    ASSERT_EQ(block.GetDock(0)->GetLinkCount(), 1);

    block.SetOrigRect({130, 150, 190, 190});
    TDockNameList moved;
    moved.Add(panel->Name(), *panel);
    moved.Add(block.Name(), block);
    moved.Add(line.Name(), line);
    RestoreDocksOfList(moved, TRestoreDocksMode::Moved);
    EXPECT_EQ(line.GetDockPoint(2), (TPoint{130, 170})) << "a listed line keeps its link to a listed block";
    EXPECT_EQ(other.GetDockPoint(1), (TPoint{190, 170}));
    EXPECT_EQ(block.GetDock(0)->GetLinkCount(), 1);
    EXPECT_EQ(block.GetDock(1)->GetLinkCount(), 1);
}

TEST_F(Elements, PinsTakeManyLineEndsAndLineEndsOnlyOnePin) {
    TTestBlock& first = Add<TTestBlock>("Block1", {100, 100, 160, 140});
    TTestBlock& second = Add<TTestBlock>("Block2", {100, 100, 160, 140});
    TTestLine& a = AddLine("A", {{20, 120}, {100, 120}});
    TTestLine& b = AddLine("B", {{40, 118}, {102, 122}});
    for (IVelDockTool* tool : std::initializer_list<IVelDockTool*>{&first, &second, &a, &b}) tool->CreateDocks();
    a.SetAllDockLinks(true, nullptr);
    b.SetAllDockLinks(true, nullptr);
    EXPECT_EQ(first.GetDock(0)->GetLinkCount(), 2);
    EXPECT_EQ(second.GetDock(0)->GetLinkCount(), 0) << "an end already on one pin takes no second";
    EXPECT_FALSE(a.TryLinkDock(2, *b.GetDock(1))) << "two ends never link";

    a.Free();
    EXPECT_EQ(first.GetDock(0)->GetLinkCount(), 1);
}

// A pin's links are copied before it unlinks them: a few on the stack, more on the heap. Both must reach every peer,
// and docks made again in the room of the freed ones start without links.
TEST_F(Elements, AFreedPinLeavesNoLineEndLinkedToItHoweverManyItHeld) {
    for (const int ends : {1, 4, 5, 9}) {
        TTestBlock& block = Add<TTestBlock>("Block", {100, 100, 160, 140});
        block.CreateDocks();
        std::vector<TTestLine*> lines;
        for (int i = 0; i < ends; ++i) {
            lines.push_back(&AddLine("Line" + std::to_string(i), {{20, 100 + i}, {100, 120}}));
            lines.back()->CreateDocks();
            lines.back()->SetAllDockLinks(true, nullptr);
        }
        ASSERT_EQ(block.GetDock(0)->GetLinkCount(), ends);

        block.CreateDocks();
        ASSERT_EQ(block.GetDockCount(), 2);
        EXPECT_EQ(block.GetDock(0)->GetLinkCount(), 0) << ends;
        for (TTestLine* line : lines) EXPECT_EQ(line->GetDock(1)->GetLinkCount(), 0) << ends;
        for (TTestLine* line : lines) line->SetAllDockLinks(true, nullptr);
        ASSERT_EQ(block.GetDock(0)->GetLinkCount(), ends) << "the docks made again link as the first ones did";

        block.Free();
        for (TTestLine* line : lines) {
            EXPECT_EQ(line->GetDock(0)->GetLinkCount(), 0) << ends;
            EXPECT_EQ(line->GetDock(1)->GetLinkCount(), 0) << ends;
            line->Free();
        }
    }
}

// The links that live inside a dock, and those that moved to the heap, answer as a plain list does, through every
// order of adding, erasing and clearing, and a freed peer reads as none in both.
TEST_F(Elements, ADocksLinksAnswerAsAPlainListThroughRandomEdits) {
    std::vector<TTestBlock*> peers;
    for (int i = 0; i < 4; ++i) peers.push_back(&Add<TTestBlock>("Peer" + std::to_string(i), {0, 0, 10, 10}));
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t limit) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % limit;
    };
    TDockLinks links;
    std::vector<TDockLink> plain;
    for (int step = 0; step < 4000; ++step) {
        const std::uint32_t choice = next(10);
        if (choice < 5) {
            const TDockLink link{peers[next(4)], static_cast<int>(next(7))};
            links.push_back(link);
            plain.push_back(link);
        } else if (choice < 9 && !plain.empty()) {
            const std::size_t index = next(static_cast<std::uint32_t>(plain.size()));
            links.erase(index);
            plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(index));
        } else if (choice == 9 && next(4) == 0) {
            links.clear();
            plain.clear();
        }
        if (step == 3000) {
            peers[2]->Free();
            peers[2] = &Add<TTestBlock>("Peer2", {0, 0, 10, 10});
        }
        ASSERT_EQ(links.size(), plain.size()) << step;
        ASSERT_EQ(links.empty(), plain.empty());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            ASSERT_EQ(links[i].element.Get(), plain[i].element.Get()) << step;
            ASSERT_EQ(links.at(i).dockIndex, plain[i].dockIndex) << step;
        }
        ASSERT_EQ(static_cast<std::size_t>(links.end() - links.begin()), plain.size());
    }
    EXPECT_THROW((void)links.at(links.size()), std::out_of_range);
    TDockLinks moved = std::move(links);
    ASSERT_EQ(moved.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(moved[i].element.Get(), plain[i].element.Get());
}

// A list moved from, whether its links lived inside it or on the heap, is empty and takes new links as a fresh one
// does; the list it went to holds them all.
TEST_F(Elements, ADocksLinksMovedAwayLeaveAnEmptyListBehind) {
    TTestBlock& peer = Add<TTestBlock>("Peer", {0, 0, 10, 10});
    for (const int count : {1, 2, 3, 5}) {
        TDockLinks links;
        for (int i = 0; i < count; ++i) links.push_back({&peer, i});
        TDockLinks moved = std::move(links);
        TDockLinks assigned;
        assigned.push_back({&peer, 99});
        assigned = std::move(moved);
        for (const TDockLinks* const left : {&links, &moved}) {
            EXPECT_TRUE(left->empty()) << count;
            EXPECT_EQ(left->begin(), left->end()) << count;
        }
        ASSERT_EQ(assigned.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) EXPECT_EQ(assigned[i].dockIndex, i) << count;
        links.push_back({&peer, 7});
        ASSERT_EQ(links.size(), 1u) << count;
        EXPECT_EQ(links[0].element.Get(), &peer);
        EXPECT_EQ(links[0].dockIndex, 7);
    }
}

TEST_F(Elements, StoredTextAsksForNoMoreNodesThanItMayHave) {
    std::vector<std::string> errors;
    for (const char* count : {"-1", "65536"}) {
        const std::string text = std::string{"object L: TTestLine\r\n  NodeCount = "} + count +
                                 "\r\n  Nodes = (\r\n    1\r\n    2)\r\nend\r\n";
        TReader reader;
        reader.OnError = [&](const std::string& message) { errors.push_back(message); };
        const Owned<TComponent> line = reader.ReadRootComponent(ParseObjectText(text));
        EXPECT_EQ(dynamic_cast<TTestLine&>(*line).GetNodeCount(), 0);
    }
    EXPECT_EQ(errors.size(), 2u);
}

// At a scale of 1 a node's pixel is found without rounding; it must be what rounding gives, also for nodes read
// beyond what their bounds may hold (one node, fewer than a line's bounds follow) and for bounds that follow them.
TEST_F(Elements, NodesReadAtAScaleOfOneLieWhereRoundingPutsThem) {
    constexpr int kLeast = std::numeric_limits<int>::min();
    constexpr int kMost = std::numeric_limits<int>::max();
    const auto rounded = [](int node, int origin) {
        const std::int64_t offset =
            std::int64_t{RoundOutward(static_cast<double>(node) + origin)} - RoundOutward(static_cast<double>(origin));
        return static_cast<int>(std::clamp<std::int64_t>(offset, -kCoordinateLimit, kCoordinateLimit));
    };
    for (const int origin : {kLeast, -5000, -1, 0, 7, 1 << 24, kMost}) {
        for (const int nodes : {1, 3}) {
            std::string text = "object L: TTestLine\r\n  OrigSize.OrigLeft = " + std::to_string(origin) +
                               "\r\n  OrigSize.OrigTop = " + std::to_string(-origin / 2) +
                               "\r\n  NodeCount = " + std::to_string(nodes) + "\r\n  Nodes = (";
            const int values[] = {kMost, kLeast, -3, 12, kMost - 1, 1 << 25};
            for (int i = 0; i < 2 * nodes; ++i) text += "\r\n    " + std::to_string(values[i]);
            text += ")\r\nend\r\n";
            TReader reader;
            const Owned<TComponent> read = reader.ReadRootComponent(ParseObjectText(text));
            const auto& line = dynamic_cast<TTestLine&>(*read);
            ASSERT_EQ(line.ScaledPoints().size(), static_cast<std::size_t>(nodes));
            const TPoint at = line.OrigSize().OrigRect().TopLeft();
            for (int i = 0; i < nodes; ++i) {
                const TPoint node = line.Points()[i];
                EXPECT_EQ(line.ScaledPoints()[i], (TPoint{rounded(node.x, at.x), rounded(node.y, at.y)}))
                    << origin << " node " << i << " of " << nodes;
            }
        }
    }
}

TEST_F(Elements, NodesKeepTheirRectangleAndRefuseBadEdits) {
    TTestLine& line = AddLine("Line1", {{50, 40}, {90, 40}, {90, 80}});
    EXPECT_EQ(line.GetNode(0), (TPoint{3, 3}));
    EXPECT_EQ(line.OrigSize().OrigRect(), (TRect{47, 37, 93, 83}));
    EXPECT_THROW(line.InsertNode(3, 0, 0), EListError);
    line.DeleteNode(1);
    EXPECT_EQ(line.GetNodeCount(), 2);
    EXPECT_THROW(line.DeleteNode(0), EListError);
    EXPECT_EQ(line.GetNodeCount(), 2);
    int index = -1;
    EXPECT_TRUE(line.FindNodeAt({6, 6}, index));
    EXPECT_FALSE(line.FindNodeAt({7, 3}, index));
    EXPECT_FALSE(line.SelectNodesInRect({100, 100, 110, 110}, 1));

    const std::vector<TPoint> before = line.Points();
    line.Flip(TFlipType::fHorz);
    EXPECT_NE(line.Points(), before);
    line.Flip(TFlipType::fHorz);
    EXPECT_EQ(line.Points(), before);

    line.FitNodesToRect({10, 10, 20, 60});
    EXPECT_EQ(line.GetNodesBounds().Size(), (TSize{10, 50}));
}

TEST_F(Elements, RectanglesAnswerTheirParametersAndIgnoreABorderBelowOne) {
    TVelCustomRect& rect = Add<TVelCustomRect>("Rect1", {0, 0, 50, 50});
    TVelCustomText& text = Add<TVelCustomText>("Text1", {0, 0, 50, 50});
    rect.SetBorderWidth(0);
    text.SetBorderWidth(0);
    EXPECT_EQ(rect.BorderWidth(), 1);
    EXPECT_EQ(text.BorderWidth(), 0);

    std::any value;
    ASSERT_TRUE(rect.GetParam(value, param_kind::kFill));
    auto fill = std::any_cast<TElementFillParams>(value);
    fill.gradientKind = TGradientKind::gkDiagRT_LB;
    ASSERT_TRUE(rect.SetParam(fill, param_kind::kFill));
    const TMesh& mesh = rect.Gradient();
    ASSERT_EQ(mesh.Vertices().size(), 4u);
    EXPECT_EQ(mesh.Vertices()[2], (TMeshVertex{50, 50, clWhite}));
    EXPECT_EQ(mesh.Triangles()[1], (TMeshTriangle{0, 2, 3}));

    value = TPlace::pBottomRight;
    ASSERT_TRUE(text.SetParam(value, param_kind::kTextAlignment));
    EXPECT_EQ(text.TextAlignment(), TAlignment::taRightJustify);
    EXPECT_EQ(text.TextLayout(), TTextLayout::tlBottom);
    EXPECT_FALSE(rect.SetParam(std::string{"x"}, param_kind::kText));
}

// The mesh is made when asked for; it must be the one that the last size and colours give, as if made at once.
TEST_F(Elements, TheGradientFollowsTheLastSizeAndColoursBeforeItIsAskedFor) {
    TVelCustomRect& rect = Add<TVelCustomRect>("Rect1", {0, 0, 50, 50});
    const auto expect = [&](std::string_view when) {
        const TMesh made = BuildGradientMesh(rect.GradientKind(), TRect::At({}, rect.BoundsRect().Size()),
                                             rect.GradientColor1(), rect.GradientColor2());
        EXPECT_EQ(rect.Gradient().Vertices(), made.Vertices()) << when;
        EXPECT_EQ(rect.Gradient().Triangles(), made.Triangles()) << when;
    };
    expect("without a gradient");
    rect.SetOrigRect({0, 0, 60, 40});
    expect("without a gradient, sized");
    rect.SetGradientKind(TGradientKind::gkVert);
    expect("as set");
    rect.SetGradientColor1(clRed);
    rect.SetOrigRect({10, 10, 90, 40});
    rect.SetGradientColor2(clBlue);
    expect("after a colour, a size and a colour again");
    rect.SetOrigRect({0, 0, 30, 30});
    expect("after it was asked for and then sized again");
    rect.SetGradientKind(TGradientKind::gkNone);
    expect("taken away");
    rect.SetOrigRect({0, 0, 20, 20});
    rect.SetGradientKind(TGradientKind::gkHorzTube);
    expect("set again after a size without one");
}

TEST_F(Elements, TheSurfaceClampsItsScaleSnapsToTheGridAndCountsModifications) {
    field_->SetScale(0.05);
    EXPECT_DOUBLE_EQ(field_->GetScale(), 0.1);
    field_->SetScale(7);
    EXPECT_DOUBLE_EQ(field_->GetScale(), 4.0);
    field_->SetGridStepX(1);
    EXPECT_EQ(field_->GridStepX(), 10);
    const struct {
        int value;
        int snapped;
    } snaps[] = {{14, 10}, {15, 10}, {16, 20}, {-16, -10}, {-13, -10}, {-7, 0}};
    for (const auto& snap : snaps) EXPECT_EQ(field_->SnapX(snap.value), snap.snapped) << snap.value;
    EXPECT_EQ(field_->SnapRectSize({3, 4, 27, 18}, true), (TRect{3, 4, 24, 15}));
    EXPECT_EQ(field_->SnapRectSize({3, 4, 27, 18}, false), (TRect{3, 4, 23, 14}));

    int fired = 0;
    field_->OnModified = [&](TObject&) { ++fired; };
    field_->BeginUpdate();
    field_->SetModified(true);
    EXPECT_EQ(fired, 0);
    field_->EndUpdate();
    EXPECT_EQ(fired, 1);
    field_->SetReadOnly(true);
    field_->SetModified(true);
    EXPECT_FALSE(field_->Modified());
    EXPECT_EQ(fired, 1);

    EXPECT_EQ(GridLineColor(clWhite), RgbColor(240, 240, 240));
    EXPECT_EQ(GridLineColor(clBlack), RgbColor(16, 16, 16));
}

TEST_F(Elements, AMenuIsBoundByNameAfterLoadingAndOpensOncePerRequest) {
    RegisterClasses<TTestMenu>();
    auto* const menu = New<TTestMenu>(field_.Get());
    menu->SetName("Menu1");
    auto& rect = Add<TPressed<TVelCustomRect>>("Rect1", {10, 20, 60, 60});
    rect.SetContextMenuName("Menu1");
    EXPECT_EQ(rect.ContextMenuName(), "") << "taken only while loading";

    rect.MouseDown({.position = {5, 5}, .button = TMouseButton::mbRight});
    EXPECT_FALSE(rect.TakePopupShown()) << "no menu, nothing opens";

    rect.SetContextMenu(menu);
    const std::string text = ComponentToText(*field_);
    EXPECT_NE(text.find("ContextMenuName = 'Menu1'"), std::string::npos) << text;
    const Owned<TComponent> loaded = TextToComponent(text);
    auto& loadedRect = dynamic_cast<TVelCustomRect&>(*loaded->FindComponent("Rect1"));
    TStringList names;
    ASSERT_TRUE(loadedRect.GetContextMenuNames(names));
    loadedRect.ResolveContextMenu(names[0], loaded->FindComponent("menu1"));
    EXPECT_EQ(loadedRect.ContextMenu(), loaded->FindComponent("Menu1"));
    EXPECT_FALSE(loadedRect.GetContextMenuNames(names));

    rect.MouseDown({.position = {5, 5}, .button = TMouseButton::mbRight});
    EXPECT_TRUE(rect.TakePopupShown());
    EXPECT_TRUE(rect.ContextPopup(TPoint{5, 5})) << "the press opened it already";
    rect.MouseDown({.position = {5, 5}, .shift = {TShift::ssDouble}});
    ASSERT_EQ(menu->popups.size(), 1u);
    EXPECT_EQ(menu->popups[0], (TPoint{15, 25}));
    EXPECT_EQ(menu->defaults.size(), 1u);
    rect.SetContextMenu(nullptr);
    EXPECT_EQ(rect.ContextMenuName(), "");
    rect.MouseDown({.position = {5, 5}, .button = TMouseButton::mbRight});
    EXPECT_FALSE(rect.TakePopupShown()) << "the menu taken away, nothing opens";
    EXPECT_FALSE(rect.ContextPopup(std::nullopt));

    auto* const windowed = New<TTestWindowed>(field_.Get());
    windowed->SetParent(field_.Get());
    windowed->SetOrigRect({100, 100, 150, 130});
    windowed->SetContextMenu(menu);
    EXPECT_TRUE(windowed->ContextPopup(std::nullopt));
    EXPECT_EQ(menu->popups.back(), (TPoint{110, 110})) << "the keyboard's menu opens at (10, 10)";
    menu->Free();
    EXPECT_EQ(windowed->ContextMenu(), nullptr);
}

TEST_F(Elements, TheSurfaceGivesTheHintOfTheElementUnderTheMouse) {
    auto* const windowed = New<TTestWindowed>(field_.Get());
    windowed->SetParent(field_.Get());
    windowed->SetOrigRect({100, 100, 150, 130});
    TTestLine& line = AddLine("Line1", {{200, 200}, {300, 200}});
    THintInfo info{.position = {120, 110}};
    ASSERT_TRUE(field_->GetHint(info));
    EXPECT_EQ(info.text, "Окно"_cp);
    EXPECT_EQ(info.cursorRect, (TRect{100, 100, 150, 130}));
    info = {.position = {250, 201}};
    ASSERT_TRUE(field_->GetHint(info));
    EXPECT_EQ(info.cursorRect, (TRect{248, 199, 252, 203})) << "a hint over a line follows the mouse";
    EXPECT_TRUE(line.GetHint(info) == false) << "in design mode the surface answers";
    info = {.position = {20, 20}};
    ASSERT_TRUE(field_->GetHint(info));
    EXPECT_EQ(info.text, "");
}

}  // namespace
}  // namespace velmora
