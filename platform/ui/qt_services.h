// The services that Qt-free controls ask for, on Qt. They are installed for as long as this object lives;
// the Application has one.
#pragma once

#include <memory>

class QFileDialog;
class QString;

namespace velmora {

class IClipboard;
class IGraphicsService;
class TDialogService;

// A file dialog given a bare file name, or none, opens in the folder of the last file this program's file dialogs
// took, else in the user's home folder: never in the program's working folder.
void SelectStartFile(QFileDialog& dialog, const QString& fileName);
// Kept as the start of the next dialog: the folder of the file an accepted dialog took.
void KeepStartFolder(const QFileDialog& dialog);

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
