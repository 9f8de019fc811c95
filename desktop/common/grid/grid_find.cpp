#include "desktop/common/grid/grid_find.h"

#include <utility>

namespace velmora {
namespace {

TGridFindDialog::Runner& InstalledRunner() {
    static TGridFindDialog::Runner runner;
    return runner;
}

}  // namespace

TGridFindDialog::Runner TGridFindDialog::SetRunner(Runner runner) {
    return std::exchange(InstalledRunner(), std::move(runner));
}

void TGridFindDialog::Execute() {
    if (showing_ || !InstalledRunner()) return;
    showing_ = true;
    try {
        InstalledRunner()(*this);
    } catch (...) {
        showing_ = false;
        throw;
    }
    showing_ = false;
}

}  // namespace velmora
