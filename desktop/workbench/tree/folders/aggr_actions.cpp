// The command that makes a folder: on a folder or on the root of the folders, a subfolder of the default name.
#include "desktop/workbench/tree/commands/project_actions.h"
#include "desktop/workbench/tree/folders/aggr_items.h"

namespace velmora {
namespace {

class TNewAggr : public TTreeAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override { return Folder(target) != nullptr; }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        if (TAggrItem* const folder = Folder(target)->NewFolder({})) target.SelectItem(*folder);
    }

private:
    static TCustomAggrItem* Folder(ITreeCommandTarget& target) {
        return dynamic_cast<TCustomAggrItem*>(target.CurrentItem(kCurrentItemFlags));
    }
};

}  // namespace

void RegisterAggrActions() {
    RegisterTreeActionClass("TNewAggr", [] { return std::make_unique<TNewAggr>(); });
}

}  // namespace velmora
