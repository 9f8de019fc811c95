// One Optilogic module: the image of what it last reported, and the mirror of what it is to be told.
// It is configured anew after every rebuild and every loss of contact. `line` is always the driver's handle.
#pragma once

#include "runtime/io/frame/io_line.h"
#include "runtime/io/frame/point_link.h"
#include "runtime/io/optilogicio/module_registers.h"

namespace velmora::optilogic {

class OptModule : public LineDevice {
public:
    // Starts every channel in the first mode of its bank, with default parameters.
    void Configure(const Model& model, DeviceOptions options);
    void ConfigureChannel(const Channel& channel, DeviceOptions options);

    // False too for a channel of a bank that the model lacks.
    bool HasRoomFor(const Channel& channel) const;

    void OptSetupModule(int line, std::string_view lineName);

    // True when the driver gave its copy, valid or not.
    bool OptReadModule(int line);
    void Note(Validity verdict);

    bool IsInMode(const Channel& channel) const;
    bool ReportsValidData() const { return imageValid_; }
    Reading OptDecodeInput(const Channel& channel) const;

    bool WritesAll() const { return writesAll_; }
    void OptPutOutputValue(const Channel& channel, double value);

    // Sends the configuration or the outputs if they are due, and waits. A failed write of the outputs is not repeated.
    void OptWriteModule(int line);
    bool OutputsFailed() const { return outputsFailed_; }

    void Dump() const;

private:
    const ModuleMap& Map() const { return model_->map; }
    void PresetPwm();
    void PutDiscreteOutput(const Channel& channel, int value);
    void PutPwmSetting(const Channel& channel, int value);
    void SendConfiguration(int line);
    bool SendBlock(int line, Block block);

    void DumpChannel(Bank bank, int number) const;
    void DumpDiscreteInput(int number, std::string_view mode) const;
    void DumpAnalogInput(int number, std::string_view mode) const;
    void DumpDiscreteOutput(int number, std::string_view mode) const;
    void DumpPwm(int number) const;
    void DumpAnalogOutput(int number, std::string_view mode) const;

    const Model* model_ = nullptr;
    ModuleRegisters image_;
    ModuleRegisters mirror_;
    bool imageValid_ = false;
    bool configurationDue_ = true;
    bool outputsChanged_ = false;
    bool outputsFailed_ = false;
    bool writesAll_ = false;
};

}  // namespace velmora::optilogic
