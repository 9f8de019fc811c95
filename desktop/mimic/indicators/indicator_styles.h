// Named presets of indicator properties. Applying one sets a group of properties at once; after every change the
// element finds, for each of its six slots, the first preset that its properties match. The device and colour slots
// are published as StdDeviceStyle and StdColorStyle. The lists are built once and shared by every indicator.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TMsCustomIndicatorElement;

namespace style_list {
inline constexpr int kFrame = 1;       // line and rectangular dials
inline constexpr int kRoundFrame = 2;  // round dials
inline constexpr int kAxis = 10;
inline constexpr int kValue = 20;
inline constexpr int kTicks = 30;
inline constexpr int kLineDevice = 40;
inline constexpr int kRoundDevice = 41;
inline constexpr int kCornerDevice = 42;
inline constexpr int kRectDevice = 43;
inline constexpr int kLineColor = 60;
inline constexpr int kArrowColor = 61;
}  // namespace style_list

struct TIndicatorStyle {
    int id = 0;
    std::string name;
    std::function<void(TMsCustomIndicatorElement&)> apply;
    std::function<bool(const TMsCustomIndicatorElement&)> matches;
};

class TIndicatorStyleList {
public:
    explicit TIndicatorStyleList(int id) : id_{id} {}

    int Id() const { return id_; }
    int Count() const { return static_cast<int>(items_.size()); }
    const TIndicatorStyle& GetItem(int index) const { return items_.at(index); }
    // -1 when absent.
    int IndexOfId(int id) const;
    bool FindById(int id) const { return IndexOfId(id) >= 0; }
    // The id of the first style that the element matches, 0 for none.
    int Detect(const TMsCustomIndicatorElement& element) const;
    // An id already present keeps its style.
    void Add(TIndicatorStyle style);

private:
    int id_;
    std::vector<TIndicatorStyle> items_;
};

// The process-wide list, built on first use; nullptr for an unknown list.
const TIndicatorStyleList* IndicatorStyleList(int listId);
// The display name of a style, "Пользовательский" for an id without one.
std::string IndicatorStyleName(int listId, int styleId);
// The id of a name in the device and colour lists, 0 when unknown.
int IndicatorStyleIdByName(int listId, std::string_view name);

}  // namespace velmora
