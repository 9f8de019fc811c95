// How a console tool finds the runtime that it is to work on.
// Why there is none, or which of several was taken, goes to the log at level 1.
#pragma once

#include <optional>

namespace velmora {

constexpr int kAnyAdministrator = 0;

enum class AdministratorStage {
    Running,
    Ready,  // its work segment is complete
};

// The ID of the wanted administrator, or of the first one, if it has come that far.
std::optional<int> FindAdministrator(int wanted, AdministratorStage stage);

}  // namespace velmora
