// Repainting 5,000 small elements on one design surface, against a bare QPainter loop that draws the same into a
// widget. The elements are scheme rectangles with a value in them.
#include <QPainter>
#include <QWidget>

#include "bench/support/report.h"
#include "desktop/designer/elements/design_field.h"
#include "desktop/designer/elements/element.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

constexpr int kColumns = 50;
constexpr int kCount = 5000;
constexpr TSize kCell{36, 16};
constexpr TSize kSheet{kColumns * kCell.width, kCount / kColumns* kCell.height};
constexpr int kRuns = 21;
constexpr int kScatter = 2647;  // has no factor in common with the count

TRect PlaceOf(int index) {
    return TRect::At({index % kColumns * kCell.width, index / kColumns * kCell.height}, kCell).Inflated(-1);
}

TColor ColorOf(int value) {
    return value % 2 == 0 ? clLime : clYellow;
}

class Indicator : public TVelCustomRect {
public:
    static inline int paints = 0;

    int Value() const { return value_; }
    void SetValue(int value) {
        SetFillColor(ColorOf(value));
        SetAndInvalidate(value_, value);
    }

private:
    void Paint(TCanvas& canvas) override {
        ++paints;
        TVelCustomRect::Paint(canvas);
        canvas.TextOut({3, 0}, std::to_string(value_));
    }

    int value_ = 0;
};

class BareSheet : public QWidget {
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter{this};
        painter.setFont(ToQt(TFontData{}));
        const QPoint textStart{3, painter.fontMetrics().ascent()};
        for (int index = 0; index < kCount; ++index) {
            const QRect place = ToQt(PlaceOf(index));
            painter.setBrush(ToQt(ColorOf(index)));
            painter.drawRect(place.adjusted(0, 0, -1, -1));
            painter.drawText(place.topLeft() + textStart, QString::number(index));
        }
    }
};

bench::Seconds TimeFrames(const std::function<void()>& change) {
    return bench::MedianTime(kRuns, [&] {
        change();
        UiTestBed::ProcessEvents();
    });
}

int Run() {
    UiTestBed bed;
    BareSheet bare;
    bare.resize(kSheet.width, kSheet.height);
    bed.Show(bare);
    const bench::Seconds baseline = TimeFrames([&] { bare.update(); });

    const auto sheet = NewOwned<TVelDesignField>();
    sheet->SetSize(kSheet);
    sheet->SetShowGrid(false);
    sheet->SetColor(clWhite);
    sheet->SetSmoothEdges(false);
    std::vector<Indicator*> indicators;
    for (int index = 0; index < kCount; ++index) {
        Indicator* const indicator = indicators.emplace_back(New<Indicator>(sheet.Get()));
        indicator->SetParent(sheet.Get());
        indicator->SetOrigRect(PlaceOf(index));
        indicator->SetValue(index);
    }
    bed.Show(*sheet);

    int next = 0;
    const auto change = [&](int count, int step) {
        return TimeFrames([&] {
            for (int i = 0; i < count; ++i) {
                next = (next + kScatter) % kCount;
                indicators[next]->SetValue(indicators[next]->Value() + step);
            }
        });
    };
    bench::Report report;
    const bench::Seconds all = change(kCount, 1);
    report.Ratio("5,000 elements, all changed", all, "bare QPainter loop", baseline, 2);
    report.Ratio("1% changed", change(kCount / 100, 1), "all changed", all, 0.25);
    Indicator::paints = 0;
    change(kCount, 0);
    report.AtMost("none changed", Indicator::paints, 0, "paints");
    return report.ExitCode();
}

}  // namespace
}  // namespace velmora

int main() {
    return velmora::Run();
}
