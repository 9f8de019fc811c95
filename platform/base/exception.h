// The exceptions of the server and desktop code. A message is CP1251 text that is fit to be shown to the user.
#pragma once

#include <stdexcept>
#include <string>

namespace velmora {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error{message} {}

    std::string Message() const { return what(); }
};

// Ends a command silently: whoever catches it at the top shows nothing.
class EAbort : public Exception {
public:
    EAbort() : Exception{"Operation aborted"} {}
};

// A text or value that cannot be turned into the type asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EInvalidCast : public Exception {
public:
    EInvalidCast() : Exception{"Invalid class typecast"} {}
};

// A call that the object's present state does not allow.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

class EListError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be opened, read or written.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

[[noreturn]] inline void Abort() {
    throw EAbort{};
}

// Throws EListError unless 0 <= index < count.
inline void CheckIndex(int index, int count) {
    if (index < 0 || index >= count) throw EListError{"List index out of bounds (" + std::to_string(index) + ")"};
}

}  // namespace velmora
