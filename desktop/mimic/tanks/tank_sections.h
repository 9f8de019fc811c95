// The sections of a tank's body: cylinders, cones and sphere pieces laid end to end along one axis. Each keeps its
// length and end radii, the sphere through its rims and its outline at every pixel along it at the tank's scale.
// Linked neighbours share the radius at their joint: a change travels along the chain until a value is already equal.
// Every change ends, at the end of the outermost update of the collection, in one rebuild of the tank's picture.
#pragma once

#include <functional>
#include <vector>

#include "desktop/designer/base/element_painting.h"
#include "platform/components/collection.h"

namespace velmora {

class TTankSections;

// Round-away to whole pixels of a value first held within what any coordinate can be, so that nothing overflows.
int RoundPixels(double value);
// a + b, held within the range of int.
int AddHeld(int a, int b);

class TTankSection : public TCollectionItem {
    VELMORA_CLASS(TTankSection, TCollectionItem)

    static constexpr int kDefaultSize = 49;

    TTankSectionKind Kind() const { return kind_; }
    void SetKind(TTankSectionKind kind);
    TOrient Orient() const { return orient_; }
    void SetOrient(TOrient orient);
    int Length() const { return length_; }
    void SetLength(int length);
    int TopLeftRadius() const { return topLeft_; }
    void SetTopLeftRadius(int radius);
    int BottomRightRadius() const { return bottomRight_; }
    void SetBottomRightRadius(int radius);
    bool PrevLinked() const { return prevLinked_; }
    void SetPrevLinked(bool linked);
    bool NextLinked() const { return nextLinked_; }
    void SetNextLinked(bool linked);
    double Scale() const { return scale_; }
    void SetScale(double scale);

    void Assign(const TPersistent& source) override;

    TTankSection* Previous() const;
    TTankSection* Next() const;

    // In section units: the sphere through both rims, with its centre along the axis and across it.
    float SphereRadius() const { return sphereRadius_; }
    float SphereCentreAlong() const { return centreAlong_; }
    float SphereCentreAcross() const { return centreAcross_; }
    float ScaledLength() const { return scaledLength_; }
    float ScaledSphereRadius() const { return sphereRadius_ * static_cast<float>(scale_); }
    float ScaledCentreAlong() const { return centreAlong_ * static_cast<float>(scale_); }
    float ScaledCentreAcross() const { return centreAcross_ * static_cast<float>(scale_); }
    // The width of the body across the axis, unscaled and scaled.
    int AcrossSize() const;
    double ScaledAcrossSize() const { return AcrossSize() * scale_; }
    // The outline on the top (left) side at each whole scaled pixel along, with the axis at the larger scaled radius.
    const std::vector<float>& Profile() const { return profile_; }

    // Without pushing to the neighbours or opening an update: for the collection's own bookkeeping.
    void StoreTopLeftRadius(int radius);
    void StorePrevLinked(bool linked) { prevLinked_ = linked; }
    void StoreNextLinked(bool linked) { nextLinked_ = linked; }
    void StoreOrient(TOrient orient) { orient_ = orient; }
    void Recalculate();

private:
    TTankSections* Sections() const;
    // The change inside one update of the collection, then the sphere, the profile and the pushes to the neighbours.
    template <class Change>
    void Edit(Change change);
    void RefreshGeometry();
    void RecalcSphere();
    void RecalcProfile();

    TTankSectionKind kind_ = TTankSectionKind::tsCylinder;
    TOrient orient_ = TOrient::oVert;
    int length_ = kDefaultSize;
    int topLeft_ = kDefaultSize;
    int bottomRight_ = kDefaultSize;
    bool prevLinked_ = true;
    bool nextLinked_ = true;
    double scale_ = 1;
    float scaledLength_ = kDefaultSize;
    float sphereRadius_ = 0;
    float centreAlong_ = 0;
    float centreAcross_ = 0;
    std::vector<float> profile_;
};

class TTankSections : public TCollectionOf<TTankSection> {
    VELMORA_CLASS(TTankSections, TCollection)

    explicit TTankSections(TPersistent* owner = nullptr);

    // The owning tank's rebuild, at the end of the outermost update.
    std::function<void()> onUpdate;

    TOrient Orient() const { return orient_; }
    void SetOrient(TOrient orient);
    // Only the collection's own orientation, for a tank that is being read.
    void StoreOrient(TOrient orient) { orient_ = orient; }
    double Scale() const { return scale_; }
    void SetScale(double scale);
    int SectionCount() const { return Count(); }
    void SetSectionCount(int count);
    int CylinderCount() const;

    void Assign(const TPersistent& source) override;

protected:
    void Added(TCollectionItem& item) override;
    void Deleting(TCollectionItem& item) override;
    void Update(TCollectionItem* item) override;

private:
    TOrient orient_ = TOrient::oVert;
    double scale_ = 0;
};

}  // namespace velmora
