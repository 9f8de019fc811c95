// Tanks of schemes: vessels, pipe pieces and fittings drawn as shaded bodies of revolution made of sections. A tank
// carries no value; its look follows from its sections, orientation, material colour and contour switch. After every
// change the whole body is shaded once into a picture with its outline edges; painting copies the picture and draws
// the edges and the joints between sections over it, smoothed.
#pragma once

#include <vector>

#include "desktop/designer/base/element_palette.h"
#include "desktop/designer/elements/element.h"
#include "desktop/designer/graphics/tank_shading.h"
#include "desktop/mimic/scheme/interfaces.h"
#include "desktop/mimic/tanks/tank_sections.h"

namespace velmora {

// The lines drawn across the body at its ends and between sections.
class TSectionBoundLines {
public:
    struct Line {
        TPointF begin;
        TPointF end;
    };

    // Of two lines given, the longer; of equal ones (within 0.1) the second. A missing one is skipped.
    void Add(const Line* first, const Line* second);
    void Clear() { lines_.clear(); }
    int Count() const { return static_cast<int>(lines_.size()); }
    const Line& Item(int index) const { return lines_.at(index); }

private:
    std::vector<Line> lines_;
};

class TMsCustomTank : public TVelCustomRect, public IElementHint {
    VELMORA_CLASS(TMsCustomTank, TVelCustomRect)

    static constexpr int kMinSide = 30;

    TMsCustomTank();

    TTankSections& Sections() { return sections_; }
    const TTankSections& Sections() const { return sections_; }
    // The collection is edited in place: the stream fills the one that exists.
    void SetSections(const TTankSections& /*sections*/) {}
    TOrient Orient() const { return orient_; }
    void SetOrient(TOrient orient);
    bool DrawContour() const { return drawContour_; }
    void SetDrawContour(bool draw);
    bool ProportionalResize() const { return proportionalResize_; }
    void SetProportionalResize(bool on) { proportionalResize_ = on; }
    bool ResizeZeroRadiuses() const { return resizeZeroRadiuses_; }
    void SetResizeZeroRadiuses(bool on) { resizeZeroRadiuses_ = on; }
    TColor MaterialColor() const { return FillColor(); }
    void SetMaterialColor(TColor color) { SetFillColor(color); }
    std::uint8_t ShapeCode() const { return shapeCode_; }
    virtual void SetShapeCode(std::uint8_t code) { shapeCode_ = code; }

    const TBitmap& BodyImage() const { return image_; }
    const std::vector<ShadingBufferRec>& Edges() const { return edges_; }
    // Shades the body anew from the sections, and sizes the element after them.
    void RebuildImage();

    // The section that holds a named part of a standard shape, and its index; null here.
    virtual TTankSection* GetPartSection(int /*part*/, int* /*index*/ = nullptr) { return nullptr; }
    virtual void AddToRadii(int delta);
    virtual void AddToLength(int delta);
    virtual void ScaleSections(double factor);
    void ResizeSections(int radiusDelta, int lengthDelta);
    // The least size that resizing leaves.
    virtual int GetMinWidth() const { return kMinSide; }
    virtual int GetMinHeight() const { return kMinSide; }
    // Reverses the order of the sections, exchanging the ends of each. At most four sections.
    void ReverseSections();
    // Runs after a designer's flip or rotation has reversed the sections.
    virtual void SectionsFlipped() {}

    void SetOrigRect(const TRect& rect) override;
    // A scale that is not a positive number is ignored.
    void SetScale(double value) override;
    void SetBorderWidth(int width) override;
    bool ContainsPoint(TPoint point) override { return sections_.Count() > 0 && ClientRect().Contains(point); }
    bool CanFlip(TFlipType /*flip*/) override { return true; }
    bool CanRotate(TRotateType /*rotate*/) override { return true; }
    void Flip(TFlipType flip) override;
    void Rotate(TRotateType rotate) override;

    // IElementHint
    void AddHint(TStringList& lines) override;

protected:
    void Init() override;
    void Loaded() override;
    void Paint(TCanvas& canvas) override;
    void ScaleChanged() override;
    void OrigRectChanged() override;
    void ColorChanged() override;
    // The sections' update brackets, seen from a standard shape's writers.
    template <class Work>
    void InUpdate(Work work);

private:
    void PaintEdges(TCanvas& canvas, TColor contour);
    void PaintJoints(TCanvas& canvas);
    bool Ready() const { return constructed_ && !IsLoading(); }

    std::uint8_t shapeCode_ = 0;
    TOrient orient_ = TOrient::oVert;
    bool resizeZeroRadiuses_ = false;
    bool proportionalResize_ = false;
    TTankSections sections_{this};
    TBitmap image_;
    std::vector<ShadingBufferRec> edges_;
    TSectionBoundLines joints_;
    bool drawContour_ = true;
    bool constructed_ = false;
};

template <class Work>
void TMsCustomTank::InUpdate(Work work) {
    sections_.BeginUpdate();
    try {
        work();
    } catch (...) {
        sections_.EndUpdate();
        throw;
    }
    sections_.EndUpdate();
}

// A body of revolution whose sections the engineer edits freely.
class TMsChangebleTank : public TMsCustomTank {
    VELMORA_CLASS(TMsChangebleTank, TMsCustomTank)

    TMsChangebleTank();
};

// The base of the standard shapes: it makes the shape's sections when its shape code is set.
class TMsStdTank : public TMsCustomTank {
    VELMORA_CLASS(TMsStdTank, TMsCustomTank)

    TMsStdTank();

    void SetShapeCode(std::uint8_t code) override;
    // A part named by an end flag went to the other end with the sections: the flag follows it.
    void SectionsFlipped() override;

protected:
    struct SectionShape {
        TTankSectionKind kind = TTankSectionKind::tsCylinder;
        int topLeft = 0;
        int bottomRight = 0;
        int length = 0;
        bool linkedAfter = true;
        bool linkedBefore = true;
    };

    virtual void CreateDefaultSections() {}
    void MakeSections(std::initializer_list<SectionShape> shapes);
    // Sections numbered from 1, the first at the top or left. A scheme may have stored fewer than the shape makes:
    // one that is missing reads as a default section, and what is written to it is lost.
    TTankSection& Section(int number);
    const TTankSection& Section(int number) const { return const_cast<TMsStdTank*>(this)->Section(number); }
    int Count() const { return Sections().Count(); }
    // Both radii of a section in one update.
    void SetRadii(TTankSection& section, int radius);
    // A flag that names the end where a part lies: stored, then the sections are reversed.
    void SetEndFlag(bool& flag, bool value);
    // The shape's end flag; null for a shape without one.
    virtual bool* EndFlag() { return nullptr; }
    // A change that only takes effect once the scheme has been read.
    bool Reading() const { return IsLoading(); }
};

}  // namespace velmora
