// A procedure that a task installs in a driver, together with its user value.
// The two change as one, so it may be replaced while the driver's threads are calling it.
#pragma once

#include <mutex>

namespace velmora {

template <class Procedure>
class Callback {
public:
    struct Bound {
        Procedure procedure = nullptr;
        void* user = nullptr;

        explicit operator bool() const { return procedure != nullptr; }

        // The user value goes last.
        template <class... Args>
        auto operator()(Args... args) const {
            return procedure(args..., user);
        }
    };

    Procedure Set(Procedure procedure, void* user) {
        const std::scoped_lock lock{mutex_};
        bound_ = {procedure, user};
        return procedure;
    }

    Bound Get() const {
        const std::scoped_lock lock{mutex_};
        return bound_;
    }

private:
    mutable std::mutex mutex_;
    Bound bound_;
};

}  // namespace velmora
