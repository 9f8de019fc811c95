// What a failed call of the database throws.
// When a rule of the database refuses a statement, the message is that rule's own text and nothing else.
#pragma once

#include <string>

#include "platform/base/exception.h"

namespace velmora {

class EIBError : public Exception {
public:
    EIBError(int sqlCode, const std::string& message) : Exception{message}, sqlCode_{sqlCode} {}

    int SqlCode() const { return sqlCode_; }

private:
    int sqlCode_;
};

// The database file does not exist.
class EDatabaseMissing : public EIBError {
public:
    using EIBError::EIBError;
};

// The connection to the database is gone: the server went away or shut the database.
class EConnectionLost : public EIBError {
public:
    using EIBError::EIBError;
};

}  // namespace velmora
