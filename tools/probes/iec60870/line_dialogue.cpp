#include "tools/probes/iec60870/line_dialogue.h"

namespace velmora::probe {
namespace {

int AskSize(std::string_view field, int largest, int offered) {
    const int size = Ask(StrPrintf("%s size (%s)", field, largest == 2 ? "1/2" : "1/2/3"), offered);
    if (size < 1 || size > largest) AbortCommand("%d is invalid %s size\n", size, field);
    return size;
}

}  // namespace

int AskWithin(std::string_view what, int low, int high, std::string_view complaint) {
    const int answer = Ask(StrPrintf("%s (%d..%d)", what, low, high), 1);
    if (answer < low || answer > high) AbortCommand("%d %s\n", answer, complaint);
    return answer;
}

IecLineDialogue::IecLineDialogue(const IecRole& role)
    : role_{role},
      type_{ChooseFromStartMenu("line type", {"IEC 60870-5-101", "IEC 60870-5-104"})},
      line_{role.createLine(kProbeOwner, type_, name_, options_), name_, role.deleteLine} {
    line_.Announce();
    device_ = role_.createDevice(Handle(), commonAddress_);
    if (device_ < 0) AbortCommand("Unable to create device %d. Error code %d.\n", commonAddress_, _wingeterrno());
    Print("Device %d is added\n", commonAddress_);
}

IecLineOptions IecLineDialogue::StartOptions() const {
    IecLineOptions options{.sizes = iec60870::UsualSizes(type_)};
    role_.checkOptions({}, IecLineType::Serial, options);
    role_.checkOptions({}, IecLineType::Tcp, options);
    return options;
}

std::string IecLineDialogue::AskName() {
    if (type_ == IecLineType::Serial) return AskSerialLine(options_.serial);
    const std::string name = role_.isMaster ? AskHost() : "0.0.0.0";
    options_.port = Ask("TCP port", start_.port);
    return name;
}

int IecLineDialogue::AskCommonAddress() const {
    return AskWithin("common address of ASDU", 0, role_.highestCommonAddress, "is invalid common address of ASDU");
}

void IecLineDialogue::Run(std::vector<Command> commands) {
    commands.insert(commands.begin(), {'p', "Change protocol options", [this] { ChangeProtocol(); }});
    line_.Run({[this] { ChangeOptions(); }, [this] { ChangeTimeouts(); }, std::move(commands)});
}

void IecLineDialogue::ChangeOptions() {
    if (type_ == IecLineType::Serial) {
        AskSerialFormat(options_.serial, start_.serial);
    } else {
        options_.port = Ask("TCP port", start_.port);
    }
    role_.setOptions(Handle(), options_);
}

void IecLineDialogue::ChangeTimeouts() {
    if (type_ == IecLineType::Tcp) {
        if (role_.isMaster) options_.t0 = Ask("t0 (connect) timeout", start_.t0);
        options_.t1 = Ask("t1 (test) timeout", start_.t1);
        if (role_.isMaster) options_.t2 = Ask("t2 (supervisory) timeout", start_.t2);
        options_.t3 = Ask("t3 (keep alive) timeout", start_.t3);
    } else if (role_.isMaster) {
        AskSerialTimeouts(options_.serial, start_.serial);
    } else {
        options_.serial.lastByteTimeout = Ask("COM last byte timeout", start_.serial.lastByteTimeout);
    }
    role_.setOptions(Handle(), options_);
}

void IecLineDialogue::ChangeProtocol() {
    constexpr IecFieldSizes kLargest = iec60870::UsualSizes(IecLineType::Tcp);
    const IecFieldSizes& offered = start_.sizes;
    const IecFieldSizes sizes{AskSize("common address", kLargest.commonAddress, offered.commonAddress),
                              AskSize("information object address", kLargest.objectAddress, offered.objectAddress),
                              AskSize("cause of transmission", kLargest.cause, offered.cause)};
    options_.sizes = sizes;
    role_.setOptions(Handle(), options_);
    Print("%s protocol options changed\n", name_);
}

}  // namespace velmora::probe
