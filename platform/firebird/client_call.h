// Private to this folder: the status vector and the parameter blocks that calls of the client library take.
#pragma once

#include <ibase.h>

#include <clocale>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Passed as the first argument of a call:  status.Check(isc_commit_transaction(status, &handle));
class CallStatus {
public:
    operator ISC_STATUS*() { return vector_; }

    // Throws EIBError unless the call's result is 0.
    void Check(ISC_STATUS result) const {
        if (result != 0) Throw();
    }

private:
    [[noreturn]] void Throw() const;

    ISC_STATUS_ARRAY vector_{};
};

// Tagged values, as attachments and services take them.
class ParameterBlock {
public:
    void AddTag(int tag) { bytes_ += static_cast<char>(tag); }
    void AddText(int tag, std::string_view text);      // with a length of one byte
    void AddLongText(int tag, std::string_view text);  // with a length of two bytes
    void AddNumber(int tag, std::uint32_t value);      // with a length of one byte
    void AddBareNumber(int tag, std::uint32_t value);  // with no length

    const char* Data() const { return bytes_.data(); }
    short Size() const { return static_cast<short>(bytes_.size()); }

private:
    void AddLittleEndian(std::size_t value, int size);

    std::string bytes_;
};

// The library converts file names through the character set of the locale, and refuses Cyrillic in the C locale.
// This gives the calling thread a UTF-8 one for a scope.
class Utf8FileNames {
public:
    Utf8FileNames();
    Utf8FileNames(const Utf8FileNames&) = delete;
    Utf8FileNames& operator=(const Utf8FileNames&) = delete;
    ~Utf8FileNames();

private:
    locale_t previous_;
};

// Called after each attachment of a database or a service. After the first that loaded the engine, and the first that
// loaded it afresh after it was unloaded while idle, it has the engine shut down at exit before the handlers that the
// client library and the engine's modules registered meanwhile, which unload the engine. Attachments to servers alone
// load none of it.
void EndEngineAtExit();

}  // namespace velmora
