#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

#include "platform/controls/graphics/mesh.h"
#include "platform/controls/graphics/text_block.h"
#include "platform/controls/stock/group_box.h"
#include "platform/controls/stock/scroll_box.h"
#include "platform/controls/stock/tab_control.h"
#include "platform/controls/stock/tool_bar.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/tests/probes.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using Painting = UiTest;
using Drawing = std::function<void(TCanvas&)>;

TBitmap Drawn(const Drawing& draw) {
    TBitmap bitmap{60, 60, clWhite};
    {
        TBitmapCanvas canvas{bitmap};
        canvas.brush.color = clRed;
        draw(canvas);
    }
    return bitmap;
}

std::array<int, 4> Inked(const TBitmap& bitmap) {
    TRect box;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            if (bitmap.ColorAt(x, y) != clWhite) box = box.Union(TRect::At({x, y}, {1, 1}));
        }
    }
    return {box.left, box.top, box.right, box.bottom};
}

TEST_F(Painting, ShapesEndAtTheRightPixels) {
    constexpr TRect kBox{10, 10, 30, 20};
    const auto framed = [](int width, TRect rect) {
        return [=](TCanvas& canvas) {
            canvas.pen.width = width;
            canvas.Rectangle(rect);
        };
    };
    const auto clipped = [&](TCanvas& canvas) {
        canvas.IntersectClip(TPath{}.AddRect(ToFloat(kBox.Shrunk({.right = -5}))));
        canvas.ExcludeClip({30, 0, 60, 60});
        canvas.Ellipse({-50, -50, 150, 150});
    };
    const std::pair<const char*, Drawing> cases[] = {
        {"rectangle", framed(1, kBox)},
        {"odd pen", framed(3, kBox.Inflated(-1))},
        {"even pen", framed(4, {12, 12, 29, 19})},
        {"ellipse", [&](TCanvas& canvas) { canvas.Ellipse(kBox); }},
        {"round", [&](TCanvas& canvas) { canvas.RoundRect(kBox, 6, 6); }},
        {"line",
         [](TCanvas& canvas) {
             canvas.Line({10, 10}, {30, 20});
         }},
        {"line backwards",
         [](TCanvas& canvas) {
             canvas.Line({29, 19}, {9, 10});
         }},
        {"polyline",
         [](TCanvas& canvas) {
             canvas.Polyline(std::vector<TPoint>{{10, 10}, {29, 10}, {29, 20}});
         }},
        {"smooth",
         [](TCanvas& canvas) {
             canvas.SmoothRectangle({10, 10, 29, 19});
         }},
        {"clipped", clipped},
    };
    for (const auto& [name, draw] : cases) {
        const std::array<int, 4> inked = Inked(Drawn(draw));
        EXPECT_THAT((std::vector{inked[0], inked[1], inked[2]}), testing::ElementsAre(10, 10, 30)) << name;
        // The last pixel of a slanting line may lie on either row.
        EXPECT_NEAR(inked[3], 20, std::string_view{name} == "line") << name;
    }
}

TEST_F(Painting, APieRunsAnticlockwiseAndAMeshCoversItsBoundsExactly) {
    const TBitmap pie = Drawn([](TCanvas& canvas) { canvas.Pie({0, 0, 41, 41}, {40, 20}, {20, 0}); });
    EXPECT_EQ(pie.ColorAt(28, 12), clRed);
    EXPECT_EQ(pie.ColorAt(12, 12), clWhite);

    const TMesh mesh{{{5, 5, clRed}, {55, 5, clBlue}, {55, 25, clBlue}, {5, 25, clRed}}, {{0, 1, 3}, {1, 2, 3}}};
    const TBitmap blend = Drawn([&](TCanvas& canvas) { canvas.GradientFill(mesh); });
    EXPECT_THAT(Inked(blend), testing::ElementsAre(5, 5, 55, 25));
    for (int y = 5; y < 25; ++y) EXPECT_EQ(blend.ColorAt(29, y), RgbColor(130, 0, 125));
}

TEST_F(Painting, TextWrapsAtBlanksAndTurnsAboutItsPoint) {
    const TFontMetrics& metrics = FontMetrics({});
    const TSize word = metrics.TextExtent("Насос"_cp);
    EXPECT_EQ(MeasureText({}, "Насос Насос"_cp, {.wordWrap = true}, 2 * word.width),
              (TSize{word.width, 2 * word.height}));

    const auto [left, top, right, bottom] = Inked(Drawn([](TCanvas& canvas) {
        canvas.font.orientation = 900;
        canvas.TextOut({10, 50}, "Насос"_cp);
    }));
    EXPECT_TRUE((TRect{10, 49 - word.width, 10 + word.height, 51}).Encloses({left, top, right, bottom}));
    EXPECT_NEAR(bottom - top, word.width, 3);
}

TEST_F(Painting, OnlyWhatChangedIsRepaintedAndAnOutlineTogglesOff) {
    auto* const near = Add<Shape>({2, 2, 20, 20});
    auto* const between = Add<Shape>({100, 100, 120, 120});
    auto* const far = Add<Shape>({250, 170, 270, 190});
    QWidget& window = Show(*root);
    const TBitmap before = Screenshot(window);
    near->paints = between->paints = 0;
    near->Invalidate();
    far->Invalidate();
    between->SetColor(between->Color());
    ProcessEvents();
    EXPECT_EQ(near->paints, 1);
    EXPECT_EQ(between->paints, 0);

    const auto band = TOverlayShape::Box(TOverlayShape::Kind::Rectangle, {50, 50, 90, 90});
    root->ToggleOverlay(band);
    EXPECT_NE(Screenshot(window).ColorAt(50, 60), before.ColorAt(50, 60));
    root->ToggleOverlay(band);
    EXPECT_TRUE(Screenshot(window) == before);
}

TEST_F(Painting, AnOutlineRepaintsNothingUnderItAndAChangeUnderItStillShows) {
    auto* const under = Add<Shape>({100, 100, 120, 120});
    TColor fill = clRed;
    under->onPaint = [&](TCanvas& canvas) { canvas.FillRect(under->ClientRect(), fill); };
    QWidget& window = Show(*root);
    const TBitmap before = Screenshot(window);
    under->paints = 0;
    constexpr TPoint kOnOutline{90, 110};
    constexpr TPoint kInside{110, 110};

    const auto band = TOverlayShape::Box(TOverlayShape::Kind::Rectangle, {90, 90, 130, 130});
    root->ToggleOverlay(band);
    const TBitmap outlined = Screenshot(window);
    EXPECT_EQ(under->paints, 0);
    EXPECT_NE(outlined.ColorAt(kOnOutline.x, kOnOutline.y), before.ColorAt(kOnOutline.x, kOnOutline.y));
    EXPECT_EQ(outlined.ColorAt(kInside.x, kInside.y), clRed);

    fill = clBlue;
    under->Invalidate();
    const TBitmap changed = Screenshot(window);
    EXPECT_EQ(under->paints, 1);
    EXPECT_EQ(changed.ColorAt(kInside.x, kInside.y), clBlue);
    EXPECT_EQ(changed.ColorAt(kOnOutline.x, kOnOutline.y), outlined.ColorAt(kOnOutline.x, kOnOutline.y));

    root->ToggleOverlay(band);
    const TBitmap after = Screenshot(window);
    EXPECT_EQ(under->paints, 1);
    EXPECT_EQ(after.ColorAt(kOnOutline.x, kOnOutline.y), before.ColorAt(kOnOutline.x, kOnOutline.y));
    EXPECT_EQ(after.ColorAt(kInside.x, kInside.y), clBlue);
}

// The selected tab joins the pane without touching the pane's far edge, wherever the tab control lies.
TEST_F(Painting, ASelectedTabLeavesThePanesLowerEdgeWhereverItLies) {
    root->SetSize({300, 700});
    for (const int top : {10, 300, 560}) {
        auto* const tabs = Add<TCustomTabControl>({10, top, 190, top + 120});
        tabs->Tabs().SetLines({"One", "Two"});
        const TBitmap picture = RenderControl(*root);
        const TRect tab = tabs->TabRect(0).Moved(tabs->BoundsRect().TopLeft());
        const int bottom = tabs->BoundsRect().bottom - 1;
        const TColor edge = picture.ColorAt(tabs->BoundsRect().right - 3, bottom);
        for (int x = tab.left; x < tab.right; ++x) EXPECT_EQ(picture.ColorAt(x, bottom), edge) << top << " " << x;
        tabs->Free();
    }
}

// A printout of a window shows what it shows, without the scroll bars it has on the screen.
TEST_F(Painting, APictureLeavesTheScrollBarsOut) {
    auto* const box = Add<TScrollBox>({0, 0, 100, 100});
    Add<Window>({0, 0, 400, 400}, box)->SetColor(clLime);
    ASSERT_TRUE(box->VertBar().Visible());
    const auto painted = [&](bool scrollBars) {
        TBitmap bitmap{100, 100, clWhite};
        {
            TBitmapCanvas canvas{bitmap};
            canvas.scrollBars = scrollBars;
            box->PaintTo(canvas);
        }
        return bitmap;
    };
    const TBitmap screen = painted(true);
    const TBitmap page = painted(false);
    const int barX = (box->ClientRect().right + box->Width()) / 2;
    EXPECT_NE(screen.ColorAt(barX, 30), clWhite);
    EXPECT_EQ(page.ColorAt(barX, 30), clWhite);
    EXPECT_EQ(page.ColorAt(10, 10), clLime);
}

TEST_F(Painting, AHiddenTreePaintsToAnImageAndToPdfAtAnyScale) {
    auto* const bar = Add<TToolBar>({});
    bar->Add({.state = {.caption = "Zoom", .checked = true}});
    bar->AddSeparator();
    bar->Add({.state = {.caption = "Scale"}, .dropDown = [] { return TMenuItems{}; }});
    bar->Add({.kind = TToolItem::Kind::Edit, .state = {.caption = "12.5"}});
    auto* const tabs = Add<TCustomTabControl>({5, 35, 150, 195});
    tabs->SetMultiLine(true);
    tabs->Tabs().SetLines({"Насосы"_cp, "&Задвижки"_cp, "Резервуары"_cp, "Log"});
    Add<TCustomGroupBox>({8, 50, 135, 150}, tabs)->SetText("Группа"_cp);
    auto* const box = Add<TScrollBox>({160, 40, 290, 190});
    Add<Window>({10, 10, 400, 400}, box)->SetColor(clLime);
    root->Hide();
    EXPECT_EQ(tabs->RowCount(), 2);

    // The box's content begins at (172, 52) of the tree, whatever the scale.
    const auto expectContentAt = [](const TBitmap& picture, int scale) {
        EXPECT_EQ(picture.ColorAt(scale * 172, scale * 52), clLime) << scale;
        EXPECT_NE(picture.ColorAt(scale * 172 - 1, scale * 52), clLime) << scale;
        EXPECT_NE(picture.ColorAt(scale * 295, scale * 100), clLime) << scale;
    };
    for (const int scale : {1, 3}) {
        const TBitmap picture = RenderControl(*root, scale);
        SavePicture(picture, "stock_controls_" + std::to_string(scale));
        expectContentAt(picture, scale);
    }
    EXPECT_TRUE(tabs->HandleAllocated());

    // At 144 dots per inch a point is two pixels.
    const ScratchFolder folder;
    for (const int scale : {1, 3}) {
        const QString path = QString::fromStdString(folder / ("tree" + std::to_string(scale) + ".pdf"));
        {
            QPdfWriter pdf{path};
            pdf.setResolution(72);
            pdf.setPageMargins({});
            QPainter painter{&pdf};
            painter.scale(scale / 2.0, scale / 2.0);
            PaintControl(painter, *root);
        }
        ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "144", "-png", "-singlefile", path, path}), 0);
        const TBitmap page = FromQt(QImage{path + ".png"});
        SavePicture(page.Copy({0, 0, scale * 300, scale * 200}), "stock_controls_pdf_" + std::to_string(scale));
        EXPECT_EQ(page.ColorAt(scale * 174, scale * 54), clLime) << scale;
        EXPECT_NE(page.ColorAt(scale * 295, scale * 100), clLime) << scale;
    }
}

}  // namespace
}  // namespace velmora
