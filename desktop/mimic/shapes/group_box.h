// The group box of schemes: a framed area with a caption on its top edge that holds other elements.
#pragma once

#include "desktop/mimic/shapes/container.h"
#include "platform/controls/stock/group_box.h"

namespace velmora {

class TMsGroupBox : public TMsContainer<TCustomGroupBox> {
    VELMORA_CLASS(TMsGroupBox, TMsContainer<TCustomGroupBox>)

    void InitNewElement() override;
    std::string GetNamePath() const override;

protected:
    void Init() override;
    std::string_view HintCaption() const override;
};

}  // namespace velmora
