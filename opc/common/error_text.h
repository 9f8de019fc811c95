// Texts of OPC result codes, in English or Russian, and the check that turns a failed result into an exception.
// A server's own texts come first when a server is at hand.
#pragma once

#include <cstdint>
#include <string>

#include "opc/interfaces/server.h"
#include "platform/base/exception.h"

namespace velmora {

inline constexpr std::uint32_t kLocaleRussian = 0x419;
inline constexpr std::uint32_t kLocaleEnglish = 0x409;
inline constexpr std::uint32_t kLocaleNeutral = 0;
inline constexpr std::uint32_t kLocaleSystemDefault = 0x800;

constexpr bool IsRussianLocale(std::uint32_t locale) {
    constexpr std::uint32_t kPrimaryLanguageMask = 0x3FF;
    constexpr std::uint32_t kRussian = 0x19;
    return (locale & kPrimaryLanguageMask) == kRussian;
}

// The thread's locale: the user's language from the environment, Russian unless it names another.
std::uint32_t ThreadLocale();

// A failed OPC call, with its code.
class EOpcError : public Exception {
public:
    EOpcError(const std::string& message, HRESULT code) : Exception(message), code_(code) {}
    HRESULT Code() const { return code_; }

private:
    HRESULT code_;
};

// CP1251 texts without a trailing full stop. A server is asked in the locale given, then in the neutral one; a program
// whose own texts are in one language passes that language's locale.
std::string OpcErrorText(HRESULT code, std::uint32_t locale);
std::string OpcServerErrorText(HRESULT code, IOPCServer* server, std::uint32_t locale = ThreadLocale());
[[noreturn]] void RaiseOpcError(HRESULT code, IOPCServer* server, std::uint32_t locale = ThreadLocale());
inline void OpcCheck(HRESULT code, IOPCServer* server = nullptr, std::uint32_t locale = ThreadLocale()) {
    if (Failed(code)) RaiseOpcError(code, server, locale);
}

}  // namespace velmora
