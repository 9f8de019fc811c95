#include "desktop/common/grid/find/grid_find_dialog.h"

#include "desktop/common/dialogs/find_dialogs.h"
#include "desktop/common/grid/grid_find.h"

namespace velmora {

TGridFindDialog::Runner InstallGridFindDialog() {
    return TGridFindDialog::SetRunner([](TGridFindDialog& grid) {
        TModalFindDialog dialog;
        dialog.FindText = grid.FindText;
        dialog.Options = grid.Options;
        dialog.OnFind = [&grid](TModalFindDialog& shown) {
            grid.FindText = shown.FindText;
            grid.Options = shown.Options;
            if (grid.OnFind) grid.OnFind();
        };
        dialog.Execute();
        grid.FindText = dialog.FindText;
        grid.Options = dialog.Options;
    });
}

}  // namespace velmora
