#include "desktop/mimic/indicators/indicator_styles.h"

#include <map>
#include <memory>

#include "desktop/mimic/indicators/arrow_indicator.h"
#include "desktop/mimic/indicators/line_indicator.h"
#include "platform/os/cp1251.h"

namespace velmora {

int TIndicatorStyleList::IndexOfId(int id) const {
    for (int i = 0; i < Count(); ++i) {
        if (items_[i].id == id) return i;
    }
    return -1;
}

int TIndicatorStyleList::Detect(const TMsCustomIndicatorElement& element) const {
    for (const TIndicatorStyle& style : items_) {
        if (style.matches(element)) return style.id;
    }
    return 0;
}

void TIndicatorStyleList::Add(TIndicatorStyle style) {
    if (!FindById(style.id)) items_.push_back(std::move(style));
}

namespace {

using E = TMsCustomIndicatorElement;
using TickKind = E::TickKind;
using enum TIndicatorBorder;
using enum TIndicatorTickPlace;

using Apply = std::function<void(E&)>;
using Matches = std::function<bool(const E&)>;

struct Names {
    std::map<int, std::string> byId;
};

// Frame styles: (type, width, curvature).
struct FrameRow {
    int id;
    std::string_view name;
    TIndicatorBorder type;
    int width;
    int curvature;
};

bool IsRound(const E& e) {
    return e.Kind() == TIndicatorKind::RoundArrow;
}

void AddFrameStyles(TIndicatorStyleList& list, std::span<const FrameRow> rows, bool round) {
    for (const FrameRow& row : rows) {
        list.Add({row.id, std::string{row.name},
                  [row, round](E& e) {
                      if (IsRound(e) != round || e.Kind() == TIndicatorKind::None) return;
                      e.SetFrameType(row.type);
                      e.SetFrameWidth(row.width);
                      if (!round && row.curvature != 0) e.SetFrameCurvature(row.curvature);
                  },
                  [row, round](const E& e) {
                      if (IsRound(e) != round || e.Kind() == TIndicatorKind::None) return false;
                      if (e.GetFrameType() != row.type) return false;
                      if (row.type == ibNone) return true;
                      if (e.FrameWidth() != row.width) return false;
                      return row.type != ibFlatRound || (round ? 0 : e.FrameCurvature()) == row.curvature;
                  }});
    }
}

void BuildFrames(TIndicatorStyleList& list) {
    static const FrameRow kRows[] = {
        {1, "Нет рамки"_cp, ibNone, 0, 0},
        {2, "1 пикс. прямоугольная рамка"_cp, ibFlat, 1, 0},
        {3, "2 пикс. прямоугольная рамка"_cp, ibFlat, 2, 0},
        {4, "3 пикс. прямоугольная рамка"_cp, ibFlat, 3, 0},
        {5, "5 пикс. прямоугольная рамка"_cp, ibFlat, 5, 0},
        {6, "8 пикс. прямоугольная рамка"_cp, ibFlat, 8, 0},
        {7, "1 пикс. закругленная рамка"_cp, ibFlatRound, 1, 10},
        {8, "2 пикс. закругленная рамка"_cp, ibFlatRound, 2, 10},
        {9, "3 пикс. закругленная рамка"_cp, ibFlatRound, 3, 20},
        {10, "5 пикс. закругленная рамка"_cp, ibFlatRound, 5, 20},
        {11, "8 пикс. закругленная рамка"_cp, ibFlatRound, 8, 30},
    };
    AddFrameStyles(list, kRows, false);
}

void BuildRoundFrames(TIndicatorStyleList& list) {
    static const FrameRow kRows[] = {
        {1, "Нет рамки"_cp, ibNone, 0, 0},      {12, "1 пикс. рамка"_cp, ibFlat, 1, 0},
        {13, "2 пикс. рамка"_cp, ibFlat, 2, 0}, {14, "3 пикс. рамка"_cp, ibFlat, 3, 0},
        {15, "5 пикс. рамка"_cp, ibFlat, 5, 0}, {16, "8 пикс. рамка"_cp, ibFlat, 8, 0},
    };
    AddFrameStyles(list, kRows, true);
}

void BuildAxes(TIndicatorStyleList& list) {
    const struct {
        int id;
        std::string_view name;
        bool show;
        int width;
    } kRows[] = {{1, "Нет линии"_cp, false, 0},
                 {2, "Линия 1 пикс."_cp, true, 1},
                 {3, "Линия 2 пикс."_cp, true, 2},
                 {4, "Линия 3 пикс."_cp, true, 3}};
    for (const auto& row : kRows) {
        list.Add({row.id, std::string{row.name},
                  [row](E& e) {
                      e.SetShowAxis(row.show);
                      if (row.show) e.SetAxisWidth(row.width);
                  },
                  [row](const E& e) { return e.ShowAxis() == row.show && (!row.show || e.AxisWidth() == row.width); }});
    }
}

void BuildValues(TIndicatorStyleList& list) {
    const struct {
        int id;
        std::string_view name;
        int size;
        bool bold;
    } kRows[] = {{1, "Мелкий шрифт"_cp, 8, false},         {2, "Средний шрифт"_cp, 14, false},
                 {3, "Крупный шрифт"_cp, 18, false},       {4, "Мелкий жирный шрифт"_cp, 8, true},
                 {5, "Средний жирный шрифт"_cp, 14, true}, {6, "Крупный жирный шрифт"_cp, 18, true}};
    for (const auto& row : kRows) {
        const TFontStyles style = row.bold ? TFontStyles{TFontStyle::fsBold} : TFontStyles{};
        list.Add(
            {row.id, std::string{row.name},
             [row, style](E& e) {
                 e.OrigFont().SetSize(row.size);
                 e.OrigFont().SetStyle(style);
             },
             [row, style](const E& e) { return e.OrigFont().Size() == row.size && e.OrigFont().Style() == style; }});
    }
}

void BuildTicks(TIndicatorStyleList& list) {
    struct Kind {
        int length, width;
        bool visible;
    };
    const auto add = [&list](int id, std::string name, std::array<Kind, 3> kinds) {
        list.Add({id, std::move(name),
                  [kinds](E& e) {
                      for (int k = 0; k < 3; ++k) {
                          e.SetTickLength(static_cast<TickKind>(k), kinds[k].length);
                          e.SetTickWidth(static_cast<TickKind>(k), kinds[k].width);
                          e.SetTickVisible(static_cast<TickKind>(k), kinds[k].visible);
                      }
                  },
                  [kinds](const E& e) {
                      bool anyShown = false;
                      for (int k = 0; k < 3; ++k) anyShown = anyShown || e.Ticks(static_cast<TickKind>(k)).visible;
                      for (int k = 0; k < 3; ++k) {
                          const auto& tick = e.Ticks(static_cast<TickKind>(k));
                          if (tick.visible != kinds[k].visible) return false;
                          if (anyShown && (tick.length != kinds[k].length || tick.width != kinds[k].width)) {
                              return false;
                          }
                      }
                      return true;
                  }});
    };
    const struct {
        std::string_view name;
        int lengths[3];
    } kGroups[] = {
        {"Малый размер"_cp, {5, 10, 15}}, {"Средний размер"_cp, {10, 15, 20}}, {"Большой размер"_cp, {15, 20, 25}}};
    const struct {
        std::string_view suffix;
        bool visible[3];
    } kColumns[] = {{" (все засечки)"_cp, {true, true, true}},
                    {" (большие и средние)"_cp, {false, true, true}},
                    {" (малые и большие)"_cp, {true, false, true}},
                    {" (только большие)"_cp, {false, false, true}}};
    const int kWidths[] = {1, 1, 2};
    int id = 1;
    for (const auto& group : kGroups) {
        for (const auto& column : kColumns) {
            std::array<Kind, 3> kinds{};
            for (int k = 0; k < 3; ++k) kinds[k] = {group.lengths[k], kWidths[k], column.visible[k]};
            add(id++, std::string{group.name} + std::string{column.suffix}, kinds);
        }
    }
    add(13, "Нет засечек"_cp, {{{-1, -1, false}, {-1, -1, false}, {-1, -1, false}}});
}

void BuildLineDevices(TIndicatorStyleList& list) {
    const struct {
        std::string_view name;
        TIndicatorTickPlace place;
    } kPlaces[] = {{"Шкала слева/сверху"_cp, tplTopLeft},
                   {"Шкала справа/снизу"_cp, tplBottomRight},
                   {"Шкала с обеих сторон"_cp, tplBoth},
                   {"Нет шкалы"_cp, tplNone}};
    const struct {
        std::string_view suffix;
        int size;  // 0: not set
    } kSizes[] = {{"", 0}, {", узкая линия"_cp, 10}, {", средняя линия"_cp, 20}, {", широкая линия"_cp, 30}};
    int id = 1;
    for (const auto& place : kPlaces) {
        for (const auto& size : kSizes) {
            const TIndicatorTickPlace tick = place.place;
            const int lineSize = size.size;
            list.Add({id++, std::string{place.name} + std::string{size.suffix},
                      [tick, lineSize](E& e) {
                          auto* const line = dynamic_cast<TMsLineIndicator*>(&e);
                          if (line == nullptr) return;
                          line->SetTickPlace(tick);
                          if (lineSize != 0) {
                              line->SetFixedLineSize(true);
                              line->SetLineSize(lineSize);
                          }
                      },
                      [tick, lineSize](const E& e) {
                          const auto* const line = dynamic_cast<const TMsLineIndicator*>(&e);
                          if (line == nullptr || line->TickPlace() != tick) return false;
                          if (line->FixedLineSize()) return lineSize != 0 && line->LineSize() == lineSize;
                          return lineSize == 0;
                      }});
        }
    }
}

void BuildLineColors(TIndicatorStyleList& list) {
    const struct {
        int id;
        std::string_view name;
        TColor face, value, ink;
    } kRows[] = {{1, "Черная тема"_cp, TColor{0x000000}, TColor{0xFFFFFF}, TColor{0xFFFFFF}},
                 {2, "Белая тема"_cp, TColor{0xFFFFFF}, TColor{0x000000}, TColor{0x000000}},
                 {3, "Бежевая тема"_cp, TColor{0xF0FBFF}, TColor{0x000000}, TColor{0x000000}},
                 {4, "Серая тема"_cp, TColor{0x252525}, TColor{0xFFFFFF}, TColor{0xFFFFFF}}};
    for (const auto& row : kRows) {
        list.Add({row.id, std::string{row.name},
                  [row](E& e) {
                      auto* const line = dynamic_cast<TMsLineIndicator*>(&e);
                      if (line == nullptr) return;
                      line->SetFillColor(row.face);
                      line->SetAxisColor(row.ink);
                      line->OrigFont().SetColor(row.ink);
                      line->SetLineValueColor(row.value);
                      line->SetLineBackColorKind(TColorKind::ckNone);
                      line->SetLineFrameType(ibNone);
                      line->SetLineFrameColorKind(TColorKind::ckCustom);
                      line->SetLineFrameColor(clNone);
                  },
                  [row](const E& e) {
                      const auto* const line = dynamic_cast<const TMsLineIndicator*>(&e);
                      return line != nullptr && line->FillColor() == row.face && line->AxisColor() == row.ink &&
                             line->OrigFont().Color() == row.ink && line->LineValueColor() == row.value &&
                             line->LineBackColorKind() == TColorKind::ckNone && line->LineFrameType() == ibNone &&
                             line->LineFrameColorKind() == TColorKind::ckCustom && line->LineFrameColor() == clNone;
                  }});
    }
}

struct Lists {
    std::map<int, std::unique_ptr<TIndicatorStyleList>> byId;
    std::map<int, std::string> arrowDeviceNames;

    TIndicatorStyleList& Make(int id) { return *(byId[id] = std::make_unique<TIndicatorStyleList>(id)); }
};

const Lists& AllLists() {
    static const Lists lists = [] {
        Lists made;
        BuildFrames(made.Make(style_list::kFrame));
        BuildRoundFrames(made.Make(style_list::kRoundFrame));
        BuildAxes(made.Make(style_list::kAxis));
        BuildValues(made.Make(style_list::kValue));
        BuildTicks(made.Make(style_list::kTicks));
        BuildLineDevices(made.Make(style_list::kLineDevice));
        BuildLineColors(made.Make(style_list::kLineColor));
        BuildArrowStyles(made.Make(style_list::kRoundDevice), made.Make(style_list::kCornerDevice),
                         made.Make(style_list::kRectDevice), made.Make(style_list::kArrowColor), made.arrowDeviceNames);
        return made;
    }();
    return lists;
}

bool IsArrowDeviceList(int listId) {
    return listId == style_list::kRoundDevice || listId == style_list::kCornerDevice ||
           listId == style_list::kRectDevice;
}

}  // namespace

const TIndicatorStyleList* IndicatorStyleList(int listId) {
    const Lists& lists = AllLists();
    const auto found = lists.byId.find(listId);
    return found != lists.byId.end() ? found->second.get() : nullptr;
}

std::string IndicatorStyleName(int listId, int styleId) {
    const Lists& lists = AllLists();
    if (IsArrowDeviceList(listId)) {
        const auto found = lists.arrowDeviceNames.find(styleId);
        if (found != lists.arrowDeviceNames.end()) return found->second;
    } else if (const TIndicatorStyleList* const list = IndicatorStyleList(listId)) {
        const int at = list->IndexOfId(styleId);
        if (at >= 0) return list->GetItem(at).name;
    }
    return "Пользовательский"_cp;
}

int IndicatorStyleIdByName(int listId, std::string_view name) {
    const Lists& lists = AllLists();
    if (IsArrowDeviceList(listId)) {
        for (const auto& [id, known] : lists.arrowDeviceNames) {
            if (known == name) return id;
        }
        return 0;
    }
    const TIndicatorStyleList* const list = IndicatorStyleList(listId);
    if (list == nullptr) return 0;
    for (int i = 0; i < list->Count(); ++i) {
        if (list->GetItem(i).name == name) return list->GetItem(i).id;
    }
    return 0;
}

}  // namespace velmora
