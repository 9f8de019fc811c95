// A window with one grid of points, for looking at the grid by hand and under Xvfb: two header levels, a fixed
// column, every kind of editor, a refused value, tips, search and the header menu. While a file "take" lies in the
// folder named by the first argument, the screen is saved there as the next shotN.png and the file is removed.
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "desktop/common/application/desktop_application.h"
#include "desktop/common/grid/grid_edit.h"
#include "desktop/common/grid/grid_view.h"
#include "platform/base/exception.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/ui/control_host.h"

namespace velmora {
namespace {

struct Point {
    std::string name;
    std::string description;
    std::string type;
    std::string unit;
    std::string low;
    std::string high;
    bool archived = false;
};

enum Column { kNumber, kName, kDescription, kType, kUnit, kLow, kHigh, kArchive };

std::vector<Point> SamplePoints() {
    const std::array<const char*, 4> names{"TI", "PI", "FI", "LI"};
    const std::array<const char*, 4> texts{"Температура воды на входе котла"_cp, "Давление пара в барабане"_cp,
                                           "Расход газа на горелки котла номер два по основной линии"_cp,
                                           "Уровень в деаэраторе"_cp};
    const std::array<const char*, 4> units{"°C"_cp, "МПа"_cp, "м3/ч"_cp, "мм"_cp};
    std::vector<Point> points;
    for (int i = 0; i < 200; ++i) {
        points.push_back({.name = names[i % 4] + std::to_string(100 + i),
                          .description = texts[i % 4],
                          .type = i % 3 == 0 ? "BOOL" : "LREAL",
                          .unit = units[i % 4],
                          .low = std::to_string(i % 10),
                          .high = std::to_string(100 + i),
                          .archived = i % 2 == 0});
    }
    return points;
}

bool IsNumber(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

class PointGrid {
public:
    explicit PointGrid(TGridView& grid) : grid_{grid} {
        grid.Columns().BeginUpdate();
        struct Spec {
            const char* caption;
            int width;
            TGridEditStyle style;
        };
        const std::array<Spec, 8> specs{{{"№"_cp, 40, TGridEditStyle::geSimple},
                                         {"Имя"_cp, 80, TGridEditStyle::geSimple},
                                         {"Описание"_cp, 160, TGridEditStyle::geEllipsis},
                                         {"Тип"_cp, 70, TGridEditStyle::gePickList},
                                         {"Ед. изм."_cp, 70, TGridEditStyle::geDataList},
                                         {"Нижний"_cp, 70, TGridEditStyle::geSimple},
                                         {"Верхний"_cp, 70, TGridEditStyle::geSimple},
                                         {"Архив"_cp, 60, TGridEditStyle::geSimple}}};
        for (const Spec& spec : specs) {
            TCustomGridColumn& column = grid.Columns().Add();
            column.SetCaption(spec.caption);
            column.SetWidth(spec.width);
            column.SetEditStyle(spec.style);
        }
        for (const char* type : {"BOOL", "DINT", "LREAL", "INT", "REAL", "TIME", "DATE_AND_TIME"})
            grid.Columns()[kType].PickList().Add(type);
        grid.Columns()[kName].SetMaxLength(32);
        grid.Columns()[kLow].SetAlignment(TAlignment::taRightJustify);
        grid.Columns()[kHigh].SetAlignment(TAlignment::taRightJustify);
        grid.Columns()[kArchive].SetCheckKind(TGridCheckKind::gcCheckBox);
        grid.Columns()[kArchive].SetCheckAlignment(TAlignment::taCenter);
        grid.Columns()[kArchive].SetAllowEdit(false);
        grid.Columns().EndUpdate();

        TGridHeader& header = grid.Header();
        header.SetFlat(false);
        TGridHeaderSections& top = header.Sections();
        top.BeginUpdate();
        top.Clear();
        top.Add().SetCaption("№"_cp);
        TGridHeaderSection& point = top.Add();
        point.SetCaption("Точка"_cp);
        for (const char* caption : {"Имя"_cp, "Описание"_cp, "Тип"_cp, "Ед. изм."_cp})
            point.Sections().Add().SetCaption(std::string{caption});
        TGridHeaderSection& limits = top.Add();
        limits.SetCaption("Пределы"_cp);
        for (const char* caption : {"Нижний"_cp, "Верхний"_cp})
            limits.Sections().Add().SetCaption(std::string{caption});
        top.Add().SetCaption("Архив"_cp);
        top.EndUpdate();
        header.SetAutoSynchronize(false);
        header.SetSynchronized(false);
        grid.SyncHeader();

        grid.Fixed().SetCount(1);
        grid.SetCheckBoxes(true);
        grid.SetAllowEdit(true);
        grid.SetShowCellTips(true);
        grid.SetDefaultHeaderMenu(true);
        grid.SetHighlightEvenRows(true);
        grid.SetCursorKeys({TGridCursorKey::gkArrows, TGridCursorKey::gkTabs, TGridCursorKey::gkReturn,
                            TGridCursorKey::gkMouse, TGridCursorKey::gkMouseWheel});
        grid.Rows().SetCount(static_cast<int>(points_.size()));

        grid.OnGetCellText = [this](TObject&, TGridCell cell, std::string& value) { value = Text(cell); };
        grid.OnSetEditText = [this](TObject&, TGridCell cell, std::string& value) { Store(cell, value); };
        grid.OnGetCheckState = [this](TObject&, TGridCell cell, TCheckBoxState& state) {
            state = points_[cell.Row].archived ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked;
        };
        grid.OnCheckClick = [this](TObject&, TGridCell cell) {
            points_[cell.Row].archived = !points_[cell.Row].archived;
            grid_.InvalidateCell(cell);
        };
        grid.OnGetEditList = [](TObject&, TGridCell cell, TStringList& items) {
            if (cell.Col == kUnit)
                for (const char* unit : {"°C"_cp, "МПа"_cp, "кПа"_cp, "м3/ч"_cp, "мм"_cp, "%"})
                    items.Add(std::string{unit});
        };
        grid.OnEditButtonPress = [this](TObject&, TGridCell) {
            std::string text = grid_.Edit()->Text();
            if (Dialogs().InputQuery("Описание"_cp, "Текст:"_cp, text)) grid_.Edit()->SetText(text);
        };
        grid.OnGetSortDirection = [this](TObject&, TGridHeaderSection& section, TGridSortDirection& direction) {
            if (section.LeafColumn() == sortedColumn_) direction = TGridSortDirection::gsAscending;
        };
        grid.OnHeaderClick = [this](TObject&, TGridHeaderSection& section) {
            sortedColumn_ = section.LeafColumn();
            grid_.Invalidate();
        };
        grid.OnKeyDown = [this](TObject&, TKeyEvent& event) {
            if (event.key == KeyOf('F') && event.shift.Has(TShift::ssCtrl)) {
                event.handled = true;
                grid_.ShowFindDialog();
            } else if (event.key == TKey::F3) {
                event.handled = true;
                grid_.FindNext();
            }
        };
    }

private:
    std::string Text(TGridCell cell) const {
        const Point& point = points_[cell.Row];
        switch (cell.Col) {
            case kNumber: return std::to_string(cell.Row + 1);
            case kName: return point.name;
            case kDescription: return point.description;
            case kType: return point.type;
            case kUnit: return point.unit;
            case kLow: return point.low;
            case kHigh: return point.high;
            default: return {};
        }
    }

    void Store(TGridCell cell, const std::string& value) {
        Point& point = points_[cell.Row];
        if ((cell.Col == kLow || cell.Col == kHigh) && !IsNumber(value))
            throw Exception{"Значение \""_cp + value + "\" не является числом."_cp};
        switch (cell.Col) {
            case kName: point.name = value; break;
            case kDescription: point.description = value; break;
            case kType: point.type = value; break;
            case kUnit: point.unit = value; break;
            case kLow: point.low = value; break;
            case kHigh: point.high = value; break;
            default: break;
        }
    }

    TGridView& grid_;
    std::vector<Point> points_ = SamplePoints();
    int sortedColumn_ = kName;
};

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    using namespace velmora;
    DesktopApplication application{argc, argv, "Точки"_cp};
    const QString shots = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString{};
    auto* grid = New<TGridView>(nullptr);
    grid->SetSize({720, 420});
    PointGrid points{*grid};
    ControlHost window{*grid};
    window.setWindowTitle(QString::fromUtf16(u"Точки"));
    window.resize(720, 420);
    int shot = 0;
    QTimer camera;
    QObject::connect(&camera, &QTimer::timeout, [&] {
        if (shots.isEmpty() || !QFile::remove(shots + "/take")) return;
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QString{"/shot%1.png"}.arg(++shot));
    });
    camera.start(100);
    window.show();
    grid->SetFocus();
    return Application::exec();
}
