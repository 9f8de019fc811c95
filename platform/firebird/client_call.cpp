#include "platform/firebird/client_call.h"

#include <cerrno>
#include <climits>
#include <optional>

#include "platform/firebird/error.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kLongestMessageLine = 2048;

const ISC_STATUS* NextItem(const ISC_STATUS* item) {
    return item + (*item == isc_arg_cstring ? 3 : 2);
}

bool HasItem(const ISC_STATUS* vector, ISC_STATUS kind, ISC_STATUS value) {
    for (const ISC_STATUS* item = vector; *item != isc_arg_end; item = NextItem(item)) {
        if (item[0] == kind && item[1] == value) return true;
    }
    return false;
}

// A server passes on the text of a system error instead of its number.
bool IsMissingFile(const ISC_STATUS* vector, std::string_view message) {
    if (!HasItem(vector, isc_arg_gds, isc_io_open_err)) return false;
    return HasItem(vector, isc_arg_unix, ENOENT) || message.ends_with("No such file or directory");
}

// The server has gone, or has shut the database or this attachment: nothing more can be done through it.
bool IsLostConnection(const ISC_STATUS* vector) {
    constexpr ISC_STATUS kLost[] = {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                                    isc_conn_lost,     isc_shutdown,     isc_att_shutdown};
    for (const ISC_STATUS code : kLost) {
        if (HasItem(vector, isc_arg_gds, code)) return true;
    }
    return false;
}

// A raised exception arrives as its number, its name, its message and a stack trace.
std::optional<std::string> RuleMessage(const ISC_STATUS* vector) {
    if (vector[1] != isc_except) return std::nullopt;

    std::optional<std::string> message;
    for (const ISC_STATUS* item = vector; *item != isc_arg_end; item = NextItem(item)) {
        if (item[0] == isc_arg_gds && item[1] == isc_stack_trace) break;
        if (item[0] == isc_arg_string) message = reinterpret_cast<const char*>(item[1]);
    }
    return message;
}

std::string EngineMessage(const ISC_STATUS* vector) {
    std::string message;
    char line[kLongestMessageLine];
    while (fb_interpret(line, sizeof line, &vector) != 0) {
        if (!message.empty()) message += "\r\n";
        message += line;
    }
    return message;
}

// Messages come in the connection's character set, but in UTF-8 while there is no connection yet.
std::string ToCp1251(const std::string& message) {
    const std::string converted = FromUtf8(message);
    return ToUtf8(converted) == message ? converted : message;
}

}  // namespace

void CallStatus::Throw() const {
    const int sqlCode = isc_sqlcode(vector_);
    const std::string message = ToCp1251(RuleMessage(vector_).value_or(EngineMessage(vector_)));
    if (IsMissingFile(vector_, message)) throw EDatabaseMissing{sqlCode, message};
    if (IsLostConnection(vector_)) throw EConnectionLost{sqlCode, message};
    throw EIBError{sqlCode, message};
}

void ParameterBlock::AddText(int tag, std::string_view text) {
    if (text.size() > UCHAR_MAX) throw EInvalidOperation{"Database parameter is too long"};
    AddTag(tag);
    AddLittleEndian(text.size(), 1);
    bytes_ += text;
}

void ParameterBlock::AddLongText(int tag, std::string_view text) {
    if (text.size() > PATH_MAX) throw EInvalidOperation{"Database parameter is too long"};
    AddTag(tag);
    AddLittleEndian(text.size(), 2);
    bytes_ += text;
}

void ParameterBlock::AddNumber(int tag, std::uint32_t value) {
    AddTag(tag);
    AddLittleEndian(sizeof value, 1);
    AddLittleEndian(value, sizeof value);
}

void ParameterBlock::AddBareNumber(int tag, std::uint32_t value) {
    AddTag(tag);
    AddLittleEndian(value, sizeof value);
}

void ParameterBlock::AddLittleEndian(std::size_t value, int size) {
    for (int i = 0; i < size; ++i) bytes_ += static_cast<char>(value >> (CHAR_BIT * i));
}

Utf8FileNames::Utf8FileNames() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    previous_ = uselocale(utf8);
}

Utf8FileNames::~Utf8FileNames() {
    uselocale(previous_);
}

}  // namespace velmora
