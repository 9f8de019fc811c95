// The services that Qt-free controls ask for, on Qt. They are installed for as long as this object lives;
// the Application has one.
#pragma once

#include <memory>

namespace velmora {

class IClipboard;
class IGraphicsService;
class TDialogService;

class QtServices {
public:
    QtServices();
    ~QtServices();

private:
    std::unique_ptr<IGraphicsService> graphics_;
    std::unique_ptr<IClipboard> clipboard_;
    std::unique_ptr<TDialogService> dialogs_;
};

}  // namespace velmora
