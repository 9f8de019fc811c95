#include "desktop/mimic/indicators/indicator_zones.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/components/class_builder.h"
#include "platform/components/component.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr double kBoundTolerance = 1e-6;

bool Near(double a, double b) {
    return std::fabs(a - b) <= kBoundTolerance;
}

}  // namespace

// TIndicatorZone

VELMORA_DESCRIBE(TIndicatorZone) {
    using T = TIndicatorZone;
    c.Property("Max", &T::Max, &T::SetMax).Default(0.0);
    c.Property("Min", &T::Min, &T::SetMin).Default(0.0);
    c.Property("Width", &T::Width, &T::SetWidth).Stored(false);
    c.Property("FillColor", &T::FillColor, &T::SetFillColor).Default(TColor{0xFFFFFF});
    c.Property("Transparent", &T::Transparent, &T::SetTransparent).Default(false);
}

TIndicatorZones* TIndicatorZone::Zones() const {
    return dynamic_cast<TIndicatorZones*>(Collection());
}

void TIndicatorZone::SetMax(double value) {
    if (value == max_) return;
    TIndicatorZones* const zones = Zones();
    if (zones == nullptr || zones->StoresRaw() || !zones->AutoFill()) {
        max_ = value;
    } else if (Index() == zones->Count() - 1) {
        max_ = zones->RangeMax();
    } else {
        zones->MoveUpper(Index(), value);
    }
    Notify();
}

void TIndicatorZone::SetMin(double value) {
    if (value == min_) return;
    TIndicatorZones* const zones = Zones();
    if (zones == nullptr || zones->StoresRaw() || !zones->AutoFill()) {
        min_ = value;
    } else if (Index() == 0) {
        min_ = zones->RangeMin();
    } else {
        zones->MoveLower(Index(), value);
    }
    Notify();
}

void TIndicatorZone::SetWidth(double value) {
    if (value == Width() || value < 0) return;
    TIndicatorZones* const zones = Zones();
    if (zones != nullptr && zones->AutoFill() && !zones->StoresRaw()) {
        zones->Resize(Index(), value);
    } else {
        max_ = min_ + value;
    }
    Notify();
}

void TIndicatorZone::SetFillColor(TColor color) {
    if (color == fillColor_) return;
    fillColor_ = color;
    Notify();
}

void TIndicatorZone::SetTransparent(bool transparent) {
    if (transparent == transparent_) return;
    transparent_ = transparent;
    Notify();
}

void TIndicatorZone::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TIndicatorZone*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    min_ = other->min_;
    max_ = other->max_;
    fillColor_ = other->fillColor_;
    transparent_ = other->transparent_;
    Notify();
}

// TIndicatorZones

VELMORA_DESCRIBE(TIndicatorZones) {
    using T = TIndicatorZones;
    c.Property("AutoFill", &T::AutoFill, &T::SetAutoFill).Stored(false);
    c.Property("ZoneCount", &T::ZoneCount, &T::SetZoneCount).Stored(false);
}

TIndicatorZones::TIndicatorZones(TComponent* owner) : TCollectionOf{owner}, element_{owner} {}

bool TIndicatorZones::StoresRaw() const {
    return element_ != nullptr && element_->IsLoading() && !replaying_;
}

void TIndicatorZones::Check(int index) const {
    if (index < 0 || index >= Count()) throw EListError{Format("Недопустимый индекс (%d)"_cp, index)};
}

void TIndicatorZones::Update(TCollectionItem* /*item*/) {
    if (element_ == nullptr || element_->IsLoading() || replaying_) return;
    if (onChange) onChange();
}

void TIndicatorZones::LayOut(const std::vector<double>& widths) {
    double at = rangeMin_;
    for (int i = 0; i < Count(); ++i) {
        TIndicatorZone& zone = (*this)[i];
        zone.min_ = at;
        zone.max_ = at + widths[i];
        at = zone.max_;
    }
}

void TIndicatorZones::Normalize() {
    if (Count() == 0) return;
    std::vector<double> widths;
    double sum = 0;
    for (const TIndicatorZone& zone : Items()) {
        widths.push_back(std::fabs(zone.max_ - zone.min_));
        sum += widths.back();
    }
    double excess = sum - (rangeMax_ - rangeMin_);
    if (std::fabs(excess) > kBoundTolerance) {
        if (excess > 0) {
            for (int i = Count() - 1; i >= 0 && excess > 0; --i) {
                const double taken = std::min(widths[i], excess);
                widths[i] -= taken;
                excess -= taken;
            }
        } else {
            widths.back() -= excess;
        }
    }
    LayOut(widths);
}

bool TIndicatorZones::IsConsistent() const {
    if (!autoFill_ || Count() == 0) return true;
    if (!Near((*this)[0].min_, rangeMin_) || !Near((*this)[Count() - 1].max_, rangeMax_)) return false;
    for (int i = 1; i < Count(); ++i) {
        const TIndicatorZone& zone = (*this)[i];
        if (zone.min_ > zone.max_ || !Near(zone.min_, (*this)[i - 1].max_)) return false;
    }
    return true;
}

void TIndicatorZones::CheckAutoFill() {
    if (autoFill_ && !IsConsistent()) Normalize();
}

TIndicatorZone& TIndicatorZones::AddZone() {
    BeginUpdate();
    const int before = Count();
    TIndicatorZone& zone = Add();
    if (autoFill_) {
        if (before > 0) {
            TIndicatorZone& last = (*this)[before - 1];
            zone.min_ = last.min_ + (last.max_ - last.min_) / 2;
            zone.max_ = rangeMax_;
            last.max_ = zone.min_;
        }
        if (!IsConsistent()) Normalize();
    }
    EndUpdate();
    return zone;
}

void TIndicatorZones::DeleteZone(int index) {
    Check(index);
    BeginUpdate();
    const bool hasBefore = index > 0;
    const bool hasAfter = index < Count() - 1;
    Delete(index);
    if (autoFill_ && Count() > 0) {
        if (hasBefore && hasAfter) {
            (*this)[index].SetMin((*this)[index - 1].max_);
        } else if (hasBefore) {
            (*this)[index - 1].SetMax(rangeMax_);
        } else if (hasAfter) {
            (*this)[0].SetMin(rangeMin_);
        }
    }
    EndUpdate();
}

void TIndicatorZones::MoveZone(int from, int to) {
    if (Count() == 0 || from == to) return;
    Check(from);
    Check(to);
    BeginUpdate();
    (*this)[from].SetIndex(to);
    std::vector<double> widths;
    for (const TIndicatorZone& zone : Items()) widths.push_back(zone.Width());
    LayOut(widths);
    EndUpdate();
}

bool TIndicatorZones::GetBounds(double& low, double& high) const {
    if (Count() == 0) return false;
    low = std::min((*this)[0].min_, (*this)[0].max_);
    high = std::max((*this)[0].min_, (*this)[0].max_);
    for (const TIndicatorZone& zone : Items()) {
        low = std::min({low, zone.min_, zone.max_});
        high = std::max({high, zone.min_, zone.max_});
    }
    return true;
}

void TIndicatorZones::SpreadEvenly() {
    if (Count() == 0) return;
    BeginUpdate();
    const double width = std::fabs(rangeMax_ - rangeMin_) / Count();
    for (TIndicatorZone& zone : Items()) zone.max_ = zone.min_ + width;
    if (autoFill_) Normalize();
    Changed();
    EndUpdate();
}

void TIndicatorZones::SetRangeMax(double value) {
    if (value == rangeMax_) return;
    rangeMax_ = value > rangeMin_ ? value : rangeMin_;
    if (autoFill_) Normalize();
    Changed();
}

void TIndicatorZones::SetRangeMin(double value) {
    if (value == rangeMin_) return;
    rangeMin_ = value >= rangeMax_ ? rangeMax_ : value;
    if (autoFill_) Normalize();
    Changed();
}

void TIndicatorZones::SetRange(double low, double high) {
    rangeMin_ = low;
    rangeMax_ = high > low ? high : low;
    if (autoFill_) Normalize();
    Changed();
}

void TIndicatorZones::SetAutoFill(bool on) {
    if (on == autoFill_) return;
    autoFill_ = on;
    if (on && element_ != nullptr && !element_->IsLoading() && !IsConsistent()) {
        Normalize();
        Changed();
    }
}

void TIndicatorZones::SetZoneCount(int count) {
    if (count < 0 || count == Count()) return;
    BeginUpdate();
    const bool wasEmpty = Count() == 0;
    while (Count() > count) DeleteZone(Count() - 1);
    if (Count() < count) {
        while (Count() < count) AddZone();
        if (wasEmpty) SpreadEvenly();
    }
    EndUpdate();
}

void TIndicatorZones::MoveUpper(int i, double v) {
    TIndicatorZone& zone = (*this)[i];
    TIndicatorZone& next = (*this)[i + 1];
    const int last = Count() - 1;
    if ((v > zone.max_ && v <= next.max_) || (v < zone.max_ && v >= zone.min_)) {
        zone.max_ = next.min_ = v;
    } else if (v > next.max_) {
        int k = i + 1;
        while (k <= last && !((*this)[k].min_ < v && v <= (*this)[k].max_)) ++k;
        if (k > last) {
            k = last;
            v = rangeMax_;
        }
        zone.max_ = v;
        for (int j = i + 1; j < k; ++j) (*this)[j].min_ = (*this)[j].max_ = v;
        (*this)[k].min_ = v;
    } else if (v < zone.min_) {
        int j = 0;
        while (j <= last && !((*this)[j].min_ <= v && v < (*this)[j].max_)) ++j;
        if (j > last || j > i) {
            j = 0;
            v = rangeMin_;
        }
        (*this)[j].max_ = v;
        for (int n = j + 1; n <= i; ++n) (*this)[n].min_ = (*this)[n].max_ = v;
        next.min_ = v;
    }
}

void TIndicatorZones::MoveLower(int i, double v) {
    TIndicatorZone& zone = (*this)[i];
    TIndicatorZone& previous = (*this)[i - 1];
    const int last = Count() - 1;
    if ((v < zone.min_ && v >= previous.min_) || (v > zone.min_ && v <= zone.max_)) {
        zone.min_ = previous.max_ = v;
    } else if (v < previous.min_) {
        int j = 0;
        while (j < i && !((*this)[j].min_ <= v && v < (*this)[j].max_)) ++j;
        if (j >= i) {
            j = 0;
            v = rangeMin_;
        }
        (*this)[j].max_ = v;
        for (int n = j + 1; n < i; ++n) (*this)[n].min_ = (*this)[n].max_ = v;
        zone.min_ = v;
    } else if (v > zone.max_) {
        int l = i;
        while (l <= last && !((*this)[l].min_ <= v && v < (*this)[l].max_)) ++l;
        if (l > last) {
            l = last;
            v = rangeMax_;
        }
        (*this)[l].min_ = v;
        for (int n = i; n < l; ++n) (*this)[n].min_ = (*this)[n].max_ = v;
        previous.max_ = v;
    }
}

void TIndicatorZones::Resize(int i, double width) {
    std::vector<double> widths;
    for (const TIndicatorZone& zone : Items()) widths.push_back(std::max(zone.Width(), 0.0));
    double d = width - widths[i];
    if (d > 0) {
        // Taken from the following zones, nearest first, then from the preceding ones.
        double need = d;
        for (int n = i + 1; n < Count() && need > 0; ++n) {
            const double taken = std::min(widths[n], need);
            widths[n] -= taken;
            need -= taken;
        }
        for (int n = i - 1; n >= 0 && need > 0; --n) {
            const double taken = std::min(widths[n], need);
            widths[n] -= taken;
            need -= taken;
        }
        widths[i] += d - need;
    } else if (d < 0) {
        widths[i] += d;
        const int receiver = i < Count() - 1 ? i + 1 : i - 1;
        if (receiver >= 0) widths[receiver] -= d;
    }
    LayOut(widths);
}

void TIndicatorZones::ReplayStoredBounds(double low, double high) {
    struct Stored {
        double min, max;
        TColor color;
        bool transparent;
    };
    std::vector<Stored> stored;
    for (const TIndicatorZone& zone : Items()) {
        stored.push_back({zone.min_, zone.max_, zone.fillColor_, zone.transparent_});
    }
    // The range is taken as it is: laying the stored zones out over it first would move the bounds being replayed.
    rangeMin_ = low;
    rangeMax_ = high > low ? high : low;
    replaying_ = true;
    BeginUpdate();
    Clear();
    for (const Stored& s : stored) {
        TIndicatorZone& zone = Add();
        zone.fillColor_ = s.color;
        zone.transparent_ = s.transparent;
        zone.SetMax(s.max);
        zone.SetMin(s.min);
    }
    EndUpdate();
    replaying_ = false;
}

void TIndicatorZones::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TIndicatorZones*>(&source);
    if (other == nullptr || other == this) return;
    BeginUpdate();
    Clear();
    for (const TIndicatorZone& zone : other->Items()) {
        TIndicatorZone& copy = Add();
        copy.min_ = zone.min_;
        copy.max_ = zone.max_;
        copy.fillColor_ = zone.fillColor_;
        copy.transparent_ = zone.transparent_;
    }
    rangeMin_ = other->rangeMin_;
    rangeMax_ = other->rangeMax_;
    SetAutoFill(other->autoFill_);
    limitedEdit_ = other->limitedEdit_;
    EndUpdate();
}

}  // namespace velmora
