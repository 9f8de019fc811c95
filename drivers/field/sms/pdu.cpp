// PDUs of SMS-SUBMIT and SMS-DELIVER in hexadecimal text, with the GSM 7-bit alphabet mapped to CP1251 and UCS-2.
// Decoding never reads past the text: every octet is taken through a reader that knows how many are left.
#include <algorithm>
#include <array>
#include <cstring>

#include "core/time/date_time.h"
#include "drivers/field/sms/sms.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::uint8_t kInternational = 0x91;
constexpr std::uint8_t kNational = 0x81;
constexpr std::uint8_t kAlphanumericNibble = 0xD;
constexpr std::uint8_t kInternationalNibble = 0x9;
constexpr std::uint8_t kFiller = 0xF;
constexpr std::uint8_t kSubmit = 0x01;
constexpr std::uint8_t kSubmitWithValidity = 0x11;
constexpr std::uint8_t kNotDeliver = 0x01;
constexpr std::uint8_t kHasHeader = 0x40;
constexpr int kDcsGsm = 0;
constexpr int kDcs8Bit = 4;
constexpr int kDcsUcs2 = 8;
constexpr int kLongestSmscPart = 11;
constexpr int kLongestAddress = 20;
constexpr int kMostUserOctets = 140;
constexpr int kMostSeptets = 160;
constexpr int kGsmLength = 160;
constexpr int kUcs2Length = 70;
constexpr int kBitsPerSeptet = 7;
constexpr int kBitsPerOctet = 8;

// The GSM 7-bit default alphabet in CP1251, as the modems of the field render it.
constexpr std::array<std::uint8_t, 128> MakeAlphabet() {
    std::array<std::uint8_t, 128> table{};
    for (int code = 0; code < 128; ++code) table[code] = static_cast<std::uint8_t>(code);
    constexpr std::uint8_t kLow[] = {64, 156, 36, 157, 138, 130, 151, 141, 149, 128};
    for (int i = 0; i < 10; ++i) table[i] = kLow[i];
    table[0x0B] = 237;
    table[0x0C] = 248;
    constexpr std::uint8_t kControls[] = {143, 134, 219, 95,  232, 226, 223, 234, 227,
                                          251, 228, 233, 240, 171, 146, 145, 225, 144};
    for (int i = 0; i < 18; ++i) table[0x0E + i] = kControls[i];
    table[0x40] = 173;
    constexpr std::uint8_t kBrackets[] = {142, 153, 165, 154, 21, 168};
    for (int i = 0; i < 6; ++i) table[0x5B + i] = kBrackets[i];
    constexpr std::uint8_t kBraces[] = {132, 148, 164, 129, 133};
    for (int i = 0; i < 5; ++i) table[0x7B + i] = kBraces[i];
    return table;
}

constexpr std::array<std::uint8_t, 128> kAlphabet = MakeAlphabet();

// A later code wins, and a character that no code gives becomes 0.
constexpr std::array<std::uint8_t, 256> MakeReverseAlphabet() {
    std::array<std::uint8_t, 256> table{};
    for (int code = 0; code < 128; ++code) table[kAlphabet[code]] = static_cast<std::uint8_t>(code);
    return table;
}

constexpr std::array<std::uint8_t, 256> kReverseAlphabet = MakeReverseAlphabet();

// The page leaves 0x98 undefined, and so does UCS-2 here.
constexpr std::uint16_t kUndefined = 0x98;

std::uint16_t Ucs2Of(char character) {
    if (static_cast<unsigned char>(character) == kUndefined) return 0;
    return static_cast<std::uint16_t>(cp1251::ToUnicode(character));
}

char FromUcs2(std::uint16_t code) {
    if (code == kUndefined) return 0;
    return cp1251::FromUnicode(code).value_or(0);
}

int HexDigit(char character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    return -1;
}

class OctetReader {
public:
    explicit OctetReader(std::string_view text) : text_{text} {}

    bool Ok() const { return ok_; }
    std::size_t Remaining() const { return text_.size() / 2; }

    std::uint8_t Next() {
        if (text_.size() < 2) return Fail();
        const int high = HexDigit(text_[0]);
        const int low = HexDigit(text_[1]);
        if (high < 0 || low < 0) return Fail();
        text_.remove_prefix(2);
        return static_cast<std::uint8_t>(high << 4 | low);
    }

    std::string Octets(std::size_t count) {
        std::string octets;
        if (count > Remaining()) {
            Fail();
            return octets;
        }
        for (std::size_t i = 0; i < count; ++i) octets += static_cast<char>(Next());
        return octets;
    }

private:
    std::uint8_t Fail() {
        ok_ = false;
        text_ = {};
        return 0;
    }

    std::string_view text_;
    bool ok_ = true;
};

class HexWriter {
public:
    explicit HexWriter(std::string& out) : out_{out} {}

    void Octet(std::uint8_t octet) {
        constexpr char kDigits[] = "0123456789ABCDEF";
        out_ += kDigits[octet >> 4];
        out_ += kDigits[octet & 0xF];
    }

    // Two digits an octet, the first in the low nibble, an odd count completed with F.
    void Digits(std::string_view digits) {
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            const auto low = static_cast<std::uint8_t>(digits[i] & 0xF);
            const auto high = i + 1 < digits.size() ? static_cast<std::uint8_t>(digits[i + 1] & 0xF) : kFiller;
            Octet(static_cast<std::uint8_t>(high << 4 | low));
        }
    }

private:
    std::string& out_;
};

// The septets of `octets` from `first` on, least significant bit first, through the alphabet.
std::string Unpack(std::string_view octets, std::size_t first, std::size_t count) {
    std::string text;
    for (std::size_t septet = first; septet < first + count; ++septet) {
        unsigned code = 0;
        for (int bit = 0; bit < kBitsPerSeptet; ++bit) {
            const std::size_t position = septet * kBitsPerSeptet + bit;
            const auto octet = static_cast<unsigned char>(octets[position / kBitsPerOctet]);
            code |= ((octet >> (position % kBitsPerOctet)) & 1U) << bit;
        }
        text += static_cast<char>(kAlphabet[code]);
    }
    return text;
}

std::string Pack(std::string_view text) {
    std::string octets((text.size() * kBitsPerSeptet + kBitsPerOctet - 1) / kBitsPerOctet, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned code = kReverseAlphabet[static_cast<unsigned char>(text[i])];
        for (int bit = 0; bit < kBitsPerSeptet; ++bit) {
            const std::size_t position = i * kBitsPerSeptet + bit;
            if ((code >> bit & 1U) != 0)
                octets[position / kBitsPerOctet] |= static_cast<char>(1U << (position % kBitsPerOctet));
        }
    }
    return octets;
}

std::string NumberText(std::uint8_t type, std::string_view octets, std::size_t digits) {
    std::string text(1, type >> 4 == kInternationalNibble ? '+' : ' ');
    for (std::size_t i = 0; i < digits; ++i) {
        const auto octet = static_cast<unsigned char>(octets[i / 2]);
        const unsigned nibble = i % 2 == 0 ? octet & 0xF : octet >> 4;
        if (nibble == kFiller && i + 1 == digits) break;
        text += static_cast<char>('0' + nibble);
    }
    return text;
}

template <std::size_t Size>
void Store(char (&field)[Size], std::string_view text) {
    const std::size_t length = std::min(text.size(), Size - 1);
    text.copy(field, length);
    field[length] = '\0';
}

// An address: the type 0x91 for a "+" in front, else 0x81; a blank in front of a national number is left out.
void WriteAddress(HexWriter& out, std::string_view number, bool countsDigits) {
    const bool international = !number.empty() && number.front() == '+';
    if (!number.empty() && (number.front() == '+' || number.front() == ' ')) number.remove_prefix(1);
    const std::size_t octets = (number.size() + 1) / 2;
    out.Octet(static_cast<std::uint8_t>(countsDigits ? number.size() : octets + 1));
    out.Octet(international ? kInternational : kNational);
    out.Digits(number);
}

double TimeStamp(std::string_view octets) {
    const auto pair = [&](int index) {
        const auto octet = static_cast<unsigned char>(octets[static_cast<std::size_t>(index)]);
        return (octet & 0xF) * 10 + (octet >> 4);
    };
    constexpr int kCentury = 2000;
    const DtRecord fields{.year = kCentury + pair(0),
                          .month = pair(1),
                          .day = pair(2),
                          .hour = pair(3),
                          .minute = pair(4),
                          .second = pair(5)};
    return DtEncodeDateTime(fields);
}

}  // namespace

int SmsGetDCS(std::string_view text, int& maxLength) {
    const bool wide = std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    maxLength = wide ? kUcs2Length : kGsmLength;
    return wide ? kDcsUcs2 : kDcsGsm;
}

int SmsEncodePDU(std::string& pdu, const SmsMessage& message) {
    pdu.clear();
    HexWriter out{pdu};
    const std::string_view smsc{message.smsc, strnlen(message.smsc, sizeof message.smsc)};
    if (smsc.empty()) {
        out.Octet(0);
    } else {
        WriteAddress(out, smsc, false);
    }
    const std::size_t start = pdu.size();
    out.Octet(message.validity != 0 ? kSubmitWithValidity : kSubmit);
    out.Octet(static_cast<std::uint8_t>(message.id));
    WriteAddress(out, {message.number, strnlen(message.number, sizeof message.number)}, true);
    out.Octet(0);  // protocol identifier
    out.Octet(static_cast<std::uint8_t>(message.dcs));
    if (message.validity != 0) out.Octet(static_cast<std::uint8_t>(message.validity));

    const std::string_view text{message.text, strnlen(message.text, sizeof message.text)};
    if (message.dcs == kDcsUcs2) {
        out.Octet(static_cast<std::uint8_t>(2 * text.size()));
        for (const char character : text) {
            const std::uint16_t code = Ucs2Of(character);
            out.Octet(static_cast<std::uint8_t>(code >> 8));
            out.Octet(static_cast<std::uint8_t>(code));
        }
    } else {
        out.Octet(static_cast<std::uint8_t>(text.size()));
        const std::string octets = message.dcs == kDcs8Bit ? std::string{text} : Pack(text);
        for (const char octet : octets) out.Octet(static_cast<std::uint8_t>(octet));
    }
    return static_cast<int>((pdu.size() - start) / 2);
}

int SmsDecodePDU(std::string_view pdu, SmsMessage& message) {
    if (pdu.size() < 3) return -1;
    OctetReader in{pdu};
    const int smscLength = in.Next();
    if (smscLength > kLongestSmscPart || pdu.size() < static_cast<std::size_t>(2 + 2 * smscLength)) return -1;
    if (smscLength > 0) {
        const std::uint8_t type = in.Next();
        const std::string digits = in.Octets(static_cast<std::size_t>(smscLength - 1));
        if (!in.Ok()) return -1;
        const std::size_t count = static_cast<std::size_t>(smscLength - 1) * 2;
        Store(message.smsc, type >> 4 == kAlphanumericNibble ? Unpack(digits, 0, 4 * count / kBitsPerSeptet)
                                                             : NumberText(type, digits, count));
    }
    const int result = static_cast<int>((pdu.size() - 2 * static_cast<std::size_t>(smscLength) - 2) / 2);

    const std::uint8_t first = in.Next();
    if (!in.Ok()) return -1;
    message.kind = first;
    if ((first & kNotDeliver) != 0) return result;

    const std::size_t digits = in.Next();
    if (digits > kLongestAddress) return -1;
    const std::uint8_t type = in.Next();
    const std::string address = in.Octets((digits + 1) / 2);
    if (!in.Ok()) return -1;
    Store(message.sender, type >> 4 == kAlphanumericNibble ? Unpack(address, 0, 4 * digits / kBitsPerSeptet)
                                                           : NumberText(type, address, digits));
    in.Next();  // protocol identifier
    message.dcs = in.Next();
    const std::string stamp = in.Octets(7);
    if (!in.Ok()) return -1;
    message.timestamp = TimeStamp(stamp);

    int length = in.Next();
    if (!in.Ok()) return -1;
    std::memset(message.text, 0, sizeof message.text);
    if (length == 0) return result;

    std::size_t firstSeptet = 0;
    std::string header;
    if ((first & kHasHeader) != 0) {
        const int headerLength = in.Next();
        header = in.Octets(static_cast<std::size_t>(headerLength));
        if (!in.Ok()) return -1;
        if (message.dcs == kDcsGsm) {
            firstSeptet =
                static_cast<std::size_t>(((headerLength + 1) * kBitsPerOctet + kBitsPerSeptet - 1) / kBitsPerSeptet);
            length -= static_cast<int>(firstSeptet);
        } else {
            length -= headerLength + 1;
        }
    }
    const std::size_t available = in.Remaining();
    if (length < 0 || available > kMostUserOctets || length > kMostSeptets) return -1;

    std::string text;
    if (message.dcs == kDcsGsm) {
        // The septets are counted from the start of the user data, header included.
        const std::string data = std::string(header.size() + (header.empty() ? 0 : 1), '\0') + in.Octets(available);
        const std::size_t needed =
            ((firstSeptet + static_cast<std::size_t>(length)) * kBitsPerSeptet + kBitsPerOctet - 1) / kBitsPerOctet;
        if (needed > data.size()) return -1;
        text = Unpack(data, firstSeptet, static_cast<std::size_t>(length));
    } else if (message.dcs == kDcs8Bit) {
        if (static_cast<std::size_t>(length) > available) return -1;
        text = in.Octets(static_cast<std::size_t>(length));
    } else if (message.dcs == kDcsUcs2) {
        if (static_cast<std::size_t>(length) > available) return -1;
        for (int i = 0; i + 1 < length; i += 2) {
            const std::uint8_t high = in.Next();
            const std::uint8_t low = in.Next();
            const char character = FromUcs2(static_cast<std::uint16_t>(high << 8 | low));
            if (character == 0) break;
            text += character;
        }
    }
    Store(message.text, text);
    return result;
}

}  // namespace velmora
