// The element palette of the program editor: the FBD elements, the Structured Text statements, the functions and
// blocks of the standard and host libraries and those of the edited program. It follows the active editor window
// through unit notifications and shows the FBD page or the ST page as the language of the active page asks.
#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "desktop/common/datatree/data_tree.h"
#include "desktop/iec/fbd/palette_items.h"
#include "desktop/iec/model/editing/notifications.h"
#include "desktop/workbench/iec_editor/declarations/program_watcher.h"
#include "desktop/workbench/iec_editor/window/target_interfaces.h"
#include "desktop/workbench/shell/frames/palette_frame.h"
#include "platform/components/component.h"

namespace velmora {

class TfmCustomIecEditor;
class TProgram;

// The page numbers of the palette.
enum class IecPalettePage : int { Fbd = 1, St = 2, Library = 3, Program = 4 };

// The current language of the palette: none, Structured Text or FBD.
inline constexpr int kPaletteNoLanguage = 0;
inline constexpr int kPaletteSt = 3;
inline constexpr int kPaletteFbd = 5;

class TfrElementPaletteIEC : public TfrElementPalette, public TObject, public IIecUnitListTarget, public IDataTreeView {
public:
    explicit TfrElementPaletteIEC(QWidget* parent = nullptr);
    ~TfrElementPaletteIEC() override;

    bool CanInsert() override;
    void InsertSelected() override;
    void FillPalette() override;
    bool SelectById(int elementId);

    void SetProgram(TProgram* program);
    TProgram* Program() const { return program_.Get(); }
    TfmCustomIecEditor* Editor() const;
    void SetLanguage(int language);
    int Language() const { return language_; }

    QTreeWidgetItem* FbdRoot() const { return fbdRoot_; }
    QTreeWidgetItem* StRoot() const { return stRoot_; }
    QTreeWidgetItem* ProgramRoot() const { return programRoot_; }

    // IIecUnitListTarget
    bool CanInsertUnit() override { return CanInsert(); }
    bool CanShowUnitSource() override;
    void InsertUnit() override { InsertSelected(); }
    void ShowUnitSource() override;

    // IDataTreeView: the program item of the attached window, so that the program's tree commands serve here too.
    TDataTreeSource* GetDataSource() override;
    TDataTreeItem* GetSelectedItem(int flags) override;
    bool SelectItem(TDataTreeItem* /*item*/) override { return false; }
    int GetItemsCount() override { return 0; }
    int GetSelCount() override { return 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Notified(TObject* sender, TObject* object, int code, const std::any& argument);
    bool BelongsToProgram(const TCustomUnitTemplate& unitTemplate) const;
    void BuildFbdPage();
    void BuildStPage();
    void BuildLibraryPages();
    void BuildProgramPage();
    void RebuildProgramNode();
    void ShowLanguageRoots();
    void RemoveUnitItem(const TCustomUnitTemplate& unitTemplate);
    QTreeWidgetItem& AddRoot(TElementPage& page);
    TElementPage* PageOfNumber(IecPalettePage number) const;

    TUnitNotifyLink link_;
    QPointer<TfmCustomIecEditor> editor_;
    Ref<TProgram> program_;
    Owned<TProgramWatcher> watcher_;
    QTreeWidgetItem* fbdRoot_ = nullptr;
    QTreeWidgetItem* stRoot_ = nullptr;
    QTreeWidgetItem* programRoot_ = nullptr;
    int language_ = kPaletteNoLanguage;
    bool filled_ = false;
    QPoint pressedAt_;
    TElementItem* pressedItem_ = nullptr;
};

}  // namespace velmora
