// The questions that both IEC 60870-5 probes ask about their line, and the commands that change it.
// Every question offers the value that the probe started with.
#pragma once

#include "drivers/field/iec60870/records.h"
#include "tools/probes/frame/line.h"

namespace velmora::probe {

inline constexpr int kHighestObjectAddress = 65535;

// The driver, and what differs between the two roles.
struct IecRole {
    bool isMaster;
    int highestCommonAddress;
    int (*checkOptions)(std::string_view, IecLineType, IecLineOptions&);
    int (*createLine)(int, IecLineType, std::string_view, const IecLineOptions&);
    int (*deleteLine)(int);
    int (*setOptions)(int, const IecLineOptions&);
    int (*createDevice)(int, int);
};

// Asks for the line and the common address, and opens both.
class IecLineDialogue {
public:
    explicit IecLineDialogue(const IecRole& role);

    int Handle() const { return line_.Handle(); }
    int Device() const { return device_; }
    int CommonAddress() const { return commonAddress_; }
    const IecLineOptions& Options() const { return options_; }

    // The command loop, with the probe's own commands after those for the line.
    void Run(std::vector<Command> commands);

private:
    IecLineOptions StartOptions() const;
    std::string AskName();
    int AskCommonAddress() const;
    void ChangeOptions();
    void ChangeTimeouts();
    void ChangeProtocol();

    // In the order of the dialogue.
    const IecRole role_;
    const IecLineType type_;
    const IecLineOptions start_ = StartOptions();
    IecLineOptions options_ = start_;
    const std::string name_ = AskName();
    const int commonAddress_ = AskCommonAddress();
    Line line_;
    int device_ = 0;
};

// "Enter <what> (<low>..<high>) [1]: ". Any other answer ends the command with "<answer> <complaint>".
int AskWithin(std::string_view what, int low, int high, std::string_view complaint);

}  // namespace velmora::probe
