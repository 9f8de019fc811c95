// The coloured value zones of an indicator, drawn along its scale. With AutoFill the zones stay contiguous over the
// indicator's range: moving one boundary moves or empties its neighbours. The element owns the collection and hands it
// its range; the designer's zone editor works on a free copy.
#pragma once

#include <functional>

#include "platform/components/collection.h"
#include "platform/components/values/color.h"

namespace velmora {

class TComponent;
class TIndicatorZones;

class TIndicatorZone : public TCollectionItem {
    VELMORA_CLASS(TIndicatorZone, TCollectionItem)

    double Max() const { return max_; }
    void SetMax(double value);
    double Min() const { return min_; }
    void SetMin(double value);
    double Width() const { return max_ - min_; }
    void SetWidth(double value);
    TColor FillColor() const { return fillColor_; }
    void SetFillColor(TColor color);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);

    // Copies the bounds, the colour and the transparency.
    void Assign(const TPersistent& source) override;

private:
    friend class TIndicatorZones;
    TIndicatorZones* Zones() const;
    void Notify() { Changed(false); }

    double max_ = 0;
    double min_ = 0;
    TColor fillColor_{0xFFFFFF};
    bool transparent_ = false;
};

class TIndicatorZones : public TCollectionOf<TIndicatorZone> {
    VELMORA_CLASS(TIndicatorZones, TCollection)

    // The owner may be null: a free copy, as in the zone editor.
    explicit TIndicatorZones(TComponent* owner = nullptr);

    TComponent* Element() const { return element_; }
    // The owner's Rebuild; run for every change while the owner is not being read.
    std::function<void()> onChange;

    double RangeMax() const { return rangeMax_; }
    double RangeMin() const { return rangeMin_; }
    void SetRangeMax(double value);
    void SetRangeMin(double value);
    // Both at once, whatever the present range.
    void SetRange(double low, double high);
    bool AutoFill() const { return autoFill_; }
    void SetAutoFill(bool on);
    bool LimitedEdit() const { return limitedEdit_; }
    void SetLimitedEdit(bool on) { limitedEdit_ = on; }
    int ZoneCount() const { return Count(); }
    void SetZoneCount(int count);

    TIndicatorZone& AddZone();
    // Throw EListError "Недопустимый индекс (%d)" for an index outside the collection.
    void DeleteZone(int index);
    void MoveZone(int from, int to);
    TIndicatorZone* GetZone(int index) const { return index >= 0 && index < Count() ? &(*this)[index] : nullptr; }
    bool GetBounds(double& low, double& high) const;
    void Normalize();
    bool IsConsistent() const;
    void CheckAutoFill();
    void SpreadEvenly();

    // While the owner is read, zone bounds are kept as stored, since the range arrives after the zones. Once the
    // range is known the owner hands it over and the stored bounds go through the writers, zone by zone as a reader
    // appends them.
    bool StoresRaw() const;
    void ReplayStoredBounds(double low, double high);

    void Assign(const TPersistent& source) override;

protected:
    void Update(TCollectionItem* item) override;

private:
    friend class TIndicatorZone;
    void MoveUpper(int index, double value);
    void MoveLower(int index, double value);
    void Resize(int index, double width);
    void LayOut(const std::vector<double>& widths);
    void Check(int index) const;

    TComponent* element_ = nullptr;
    double rangeMax_ = 0;
    double rangeMin_ = 0;
    bool autoFill_ = true;
    bool limitedEdit_ = false;
    bool replaying_ = false;
};

}  // namespace velmora
