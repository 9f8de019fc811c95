// A GSM modem in PDU mode on a pty, for the tests of the SMS driver and its tasks: it keeps a card of received
// messages, answers the driver's commands and records every PDU submitted to it. DeliverPdu builds what a network
// would deliver, by a packing of its own, and Tshark decodes a PDU with an independent dissector.
#pragma once

#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/text/printf.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_pty.h"

namespace velmora {

// An SMS-DELIVER from `sender` ("+7916...") of a GSM 7-bit text of ASCII letters, with the SMSC part.
inline std::string DeliverPdu(std::string_view sender, std::string_view text) {
    std::string pdu = "00";  // no service centre
    pdu += "04";
    const std::string digits{sender.substr(1)};
    pdu += StrPrintf("%02X91", digits.size());
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        pdu += i + 1 < digits.size() ? digits[i + 1] : 'F';
        pdu += digits[i];
    }
    pdu +=
        "0000"
        "12215101020321";
    pdu += StrPrintf("%02X", text.size());
    unsigned long long bits = 0;
    int held = 0;
    for (const char character : text) {
        bits |= static_cast<unsigned long long>(character & 0x7F) << held;
        held += 7;
        while (held >= 8) {
            pdu += StrPrintf("%02X", static_cast<unsigned>(bits & 0xFF));
            bits >>= 8;
            held -= 8;
        }
    }
    if (held > 0) pdu += StrPrintf("%02X", static_cast<unsigned>(bits & 0xFF));
    return pdu;
}

// What tshark's GSM SMS dissector makes of a TPDU (without the SMSC part); `submitted` for one sent by the modem's
// owner, else one delivered to it.
inline std::string Tshark(std::string_view tpdu, bool submitted) {
    const ScratchFolder folder;
    {
        std::ofstream text{folder / "tpdu.txt"};
        text << (submitted ? "I" : "O") << " 0000:";
        for (std::size_t i = 0; i + 1 < tpdu.size(); i += 2) text << ' ' << tpdu.substr(i, 2);
        text << '\n';
    }
    const std::string capture = (folder / "tpdu.pcapng").string();
    RunProgram({"text2pcap", "-q", "-D", "-l", "147", (folder / "tpdu.txt").string(), capture});
    return RunProgram({"tshark", "-r", capture, "-o",
                       "uat:user_dlts:\"User 0 (DLT=147)\",\"gsm_sms\",\"0\",\"\",\"0\",\"\"", "-V"})
        .output;
}

class ScriptedModem {
public:
    ScriptedModem() {
        modem_.SetResponder([this](ScriptedPty::Frame& input) { return Answer(input); });
    }

    const std::string& Path() const { return modem_.Path(); }

    // A message arrives on the card, unread.
    void Deliver(std::string_view pdu) {
        const std::scoped_lock lock{mutex_};
        card_[nextIndex_++] = {0, std::string{pdu}};
    }

    // The PDUs submitted so far, each with its SMSC part.
    std::vector<std::string> Submitted() const {
        const std::scoped_lock lock{mutex_};
        return submitted_;
    }

    std::size_t CardSize() const {
        const std::scoped_lock lock{mutex_};
        return card_.size();
    }

    // Refuses every command, as a modem without a network does.
    void Refuse(bool refuse) {
        const std::scoped_lock lock{mutex_};
        refuse_ = refuse;
    }

    // Says nothing at all.
    void Silence(bool silent) {
        const std::scoped_lock lock{mutex_};
        silent_ = silent;
    }

private:
    struct Stored {
        int status = 0;  // 0 unread, 1 read
        std::string pdu;
    };

    static ScriptedPty::Frame Bytes(std::string_view text) {
        const auto* data = reinterpret_cast<const std::byte*>(text.data());
        return {data, data + text.size()};
    }

    ScriptedPty::Frame Answer(ScriptedPty::Frame& input) {
        const std::scoped_lock lock{mutex_};
        const std::string_view arrived{reinterpret_cast<const char*>(input.data()), input.size()};
        const char end = awaitingPdu_ ? '\x1A' : '\r';
        const std::size_t found = arrived.find(end);
        if (found == std::string_view::npos) return {};
        const std::string line{arrived.substr(0, found)};
        input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(found + 1));
        if (silent_) return {};
        return Bytes(Reply(line));
    }

    std::string Reply(const std::string& line) {
        constexpr std::string_view kOk = "\r\nOK\r\n";
        if (awaitingPdu_) {
            awaitingPdu_ = false;
            submitted_.push_back(line);
            return "\r\n+CMGS: " + std::to_string(submitted_.size()) + "\r\n" + std::string{kOk};
        }
        if (refuse_) return "\r\nERROR\r\n";
        if (line.starts_with("AT+CPMS=")) return "\r\n+CPMS: 1,30,1,30,1,30\r\n" + std::string{kOk};
        if (line.starts_with("AT+CMGL=")) {
            std::string listing;
            for (auto& [index, stored] : card_) {
                const std::size_t tpdu = stored.pdu.size() / 2 - 1 - std::stoul(stored.pdu.substr(0, 2), nullptr, 16);
                listing += StrPrintf("\r\n+CMGL: %d,%d,,%d\r\n%s", index, stored.status, tpdu, stored.pdu);
                stored.status = 1;
            }
            return listing + "\r\n" + std::string{kOk};
        }
        if (line.starts_with("AT+CMGD=")) {
            card_.erase(std::stoi(line.substr(8)));
            return std::string{kOk};
        }
        if (line.starts_with("AT+CMGS=")) {
            awaitingPdu_ = true;
            return "\r\n> ";
        }
        return std::string{kOk};  // ATE0V1, AT+CMGF=0, AT^CURC=0 and whatever the user's string is
    }

    mutable std::mutex mutex_;
    std::map<int, Stored> card_;
    int nextIndex_ = 1;
    std::vector<std::string> submitted_;
    bool awaitingPdu_ = false;
    bool refuse_ = false;
    bool silent_ = false;
    ScriptedPty modem_;  // last, so that it stops answering before the rest goes
};

}  // namespace velmora
