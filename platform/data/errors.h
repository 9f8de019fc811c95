// The exceptions of data sets and providers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/exception.h"

namespace velmora {

class EDataSetError : public Exception {
public:
    using Exception::Exception;
};

// The provider refused an apply; the text and the code are the server's.
class EDBClient : public EDataSetError {
public:
    EDBClient(const std::string& message, std::int32_t errorCode) : EDataSetError(message), errorCode_(errorCode) {}
    std::int32_t ErrorCode() const { return errorCode_; }

private:
    std::int32_t errorCode_;
};

inline constexpr char kNoRowsText[] = "The statement returns no rows";
inline constexpr char kRecordNotFoundText[] = "Record not found or changed by another user";

}  // namespace velmora
