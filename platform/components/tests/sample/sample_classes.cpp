#include "platform/components/tests/sample/sample_classes.h"

#include "platform/base/sequence.h"
#include "platform/components/class_builder.h"
#include "platform/components/filer.h"

namespace velmora::sample {

VELMORA_DESCRIBE(TZone) {
    c.Field("Limit", &TZone::limit);
    c.Field("Lamp", &TZone::lamp);
}

VELMORA_DESCRIBE(TLegend) {
    c.Field("Rows", &TLegend::rows).Default(0);
}

void TLegend::Loaded() {
    Inherited::Loaded();
    ++loadedCount;
}

VELMORA_DESCRIBE(TShape) {
    c.Property("Width", &TShape::Width, &TShape::SetWidth).Default(kDefaultWidth);
    c.Field("Caption", &TShape::caption);
    c.Field("Scale", &TShape::scale);
    c.Field("Color", &TShape::color).Default(clBlack);
    c.Field("Visible", &TShape::visible).Default(true);
    c.Field("Form", &TShape::form).Default(TForm::fmBox);
    c.Field("Buddy", &TShape::buddy);
    c.Field("OwnFont", &TShape::ownFont).Default(false);
    c.Object("Font", &TShape::font).StoredIf(&TShape::ownFont);
}

void TShape::SetWidth(int width) {
    if (width < 0) throw Exception{"Negative width"};
    width_ = width;
    if (widthSet) widthSet(*this);
}

void TShape::GetChildren(TComponentList& children, const TComponent*) {
    children.insert(children.end(), children_.begin(), children_.end());
}

void TShape::SetChildOrder(TComponent& child, int order) {
    MoveElement(children_, IndexOfElement(children_, &child), order);
}

void TShape::SetParentComponent(TComponent* parent) {
    if (parent_) {
        TComponentList& siblings = parent_->children_;
        siblings.erase(std::find(siblings.rbegin(), siblings.rend(), this).base() - 1);
    }
    parent_ = dynamic_cast<TShape*>(parent);
    if (parent_) parent_->children_.push_back(this);
}

VELMORA_DESCRIBE(TSheet) {
    c.Redeclare("Width").NoDefault();
    c.Field("Mask", &TSheet::mask).Default(0);
    c.Field("Serial", &TSheet::serial).DefaultFrom(&TSheet::mask);
    c.Field("Ratio", &TSheet::ratio);
    c.Field("Stamp", &TSheet::stamp).Type(DateTimeType());
    c.Field("Forms", &TSheet::forms).Default(EnumSet<TForm>{});
    c.Object("Lines", &TSheet::lines);
    c.Object("Zones", &TSheet::zones);
    c.Object("Legend", &TSheet::legend);
}

void TSheet::Init() {
    legend = New<TLegend>(this);
    legend->SetSubComponent(true);
    zones.Add();
}

void TSheet::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    const auto* const ancestor = filer.AncestorAs<TSheet>();
    const auto readPoints = [&](const TValueNode& list) {
        points.clear();
        for (const TValueNode& point : list.AsList()) points.push_back(point.AsInt());
    };
    const auto writePoints = [&] {
        TValueNode list = TValueNode::List({});
        for (const int point : points) list.elements.push_back(TValueNode::Integer(point));
        return list;
    };
    filer.DefineProperty("Points", readPoints, writePoints, ancestor ? points != ancestor->points : !points.empty());
    filer.DefineBinaryProperty(
        "Font.Picture", [&](ByteView bytes) { picture.assign(bytes.begin(), bytes.end()); }, [&] { return picture; },
        ancestor ? picture != ancestor->picture : !picture.empty());
}

void RegisterSampleClasses() {
    RegisterClasses<TShape, TSheet>();
}

TShape& AddShape(TSheet& sheet, std::string_view name, TShape* parent) {
    TShape& shape = *New<TShape>(&sheet);
    shape.SetName(name);
    shape.SetParentComponent(parent != nullptr ? parent : &sheet);
    return shape;
}

}  // namespace velmora::sample
