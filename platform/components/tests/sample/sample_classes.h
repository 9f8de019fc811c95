// A small family of components that uses every kind of property: a sheet of shapes, which nest by parent and are
// all owned by the sheet. The tests, the fuzz target and the benchmark share it.
#pragma once

#include <functional>

#include "platform/base/string_list.h"
#include "platform/components/collection.h"
#include "platform/components/component.h"
#include "platform/components/values/font.h"
#include "platform/os/bytes.h"

namespace velmora::sample {

VELMORA_ENUM(TForm, fmBox, fmDisc, fmStar = 4);

class TShape;

class TZone : public TCollectionItem {
    VELMORA_CLASS(TZone, TCollectionItem)

    int limit = 0;
    Ref<TShape> lamp;
};

// A sub-component.
class TLegend : public TComponent {
    VELMORA_CLASS(TLegend, TComponent)

    int rows = 0;
    int loadedCount = 0;

protected:
    void Loaded() override;
};

class TShape : public TComponent {
    VELMORA_CLASS(TShape, TComponent)

    static constexpr int kDefaultWidth = 10;

    int Width() const { return width_; }
    void SetWidth(int width);  // refuses a negative one

    std::string caption;
    double scale = 0;
    TColor color = clBlack;
    bool visible = true;
    TForm form = TForm::fmBox;
    Ref<TShape> buddy;
    TFont font;
    bool ownFont = false;
    std::function<void(TShape&)> widthSet;  // called after each SetWidth

    void GetChildren(TComponentList& children, const TComponent* root) override;
    void SetChildOrder(TComponent& child, int order) override;
    TComponent* GetParentComponent() const override { return parent_; }
    void SetParentComponent(TComponent* parent) override;

protected:
    void Done() override { SetParentComponent(nullptr); }

private:
    int width_ = kDefaultWidth;
    Ref<TShape> parent_;
    TComponentList children_;
};

class TSheet : public TShape {
    VELMORA_CLASS(TSheet, TShape)

    std::uint32_t mask = 0;
    std::uint64_t serial = 0;
    float ratio = 0;
    double stamp = 0;
    EnumSet<TForm> forms;
    TStringList lines;
    TCollectionOf<TZone> zones{this};
    Ref<TLegend> legend;
    Bytes picture;
    std::vector<int> points;

    void DefineProperties(TFiler& filer) override;

protected:
    void Init() override;
};

void RegisterSampleClasses();

TShape& AddShape(TSheet& sheet, std::string_view name, TShape* parent = nullptr);

}  // namespace velmora::sample
