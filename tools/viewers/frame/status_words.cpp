#include "tools/viewers/frame/status_words.h"

#include "core/text/numbers.h"

namespace velmora {
namespace {

constexpr std::uint32_t kImpulseBit = 0x40000000;

constexpr CodeName kStatusAliasTable[] = {
    {PointStatus::LL, "LL"},
    {PointStatus::L, "L"},
    {PointStatus::H, "H"},
    {PointStatus::HH, "HH"},
    {PointStatus::Gradient, "GR"},
    {PointStatus::ShortCircuit, "KZ"},
    {PointStatus::SensorBreak, "OB"},
    {PointStatus::IoError, "IO"},
    {PointStatus::NL, "NL"},
    {PointStatus::NH, "NH"},
    {PointStatus::HHH, "HHH"},
    {PointStatus::LLL, "LLL"},
    {PointStatus::ConfigError, "CFG"},
    {PointStatus::IoDisabled, "OFF"},
    {PointStatus::Init, "INIT"},
    {PointStatus::NetError, "NET"},
    {PointStatus::Masked, "MASK"},
    {PointStatus::Invalid, "FALSE"},
    {PointStatus::Simulated, "EMUL"},
    {PointStatus::Test, "TEST"},
    {PointStatus::Write, "WRITE"},
    {PointStatus::Archive, "ARCH"},
    {PointStatus::Mono, "MONO"},
    {PointStatus::IntegerType, "INT"},
    {PointStatus::BoolType, "BOOL"},
    {PointStatus::BoolValue, "VALUE"},
    {kImpulseBit, "IMP"},
    {PointStatus::Calibration, "CLB"},
};

}  // namespace

std::string StatusText(PointStatusWord status, const Style& style) {
    if (style.raw) return HexText(status);
    std::string text;
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((status.Bits() & bit) == 0) continue;
        const std::optional<std::string_view> alias = FindName(bit, kStatusAliasTable);
        text += alias ? std::string{*alias} : HexText(bit);
        text += ' ';
    }
    return text;
}

PointStatusWord StatusChange::AppliedTo(PointStatusWord status) const {
    if (kind == Kind::Set) return status | bits;
    return kind == Kind::Clear ? status.Without(bits) : bits;
}

std::optional<StatusChange> ParseStatusChange(std::string_view text) {
    using enum StatusChange::Kind;
    const StatusChange::Kind kind = text.starts_with('+') ? Set : text.starts_with('-') ? Clear : Replace;
    if (kind != Replace) text.remove_prefix(1);

    std::optional<std::uint32_t> bits = FindCode(text, kStatusAliasTable);
    if (!bits) bits = ParseWord(text);
    if (!bits) return std::nullopt;
    return StatusChange{kind, PointStatusWord{*bits}};
}

void PointWrite::TakeValueAndStatus(const ToolOptions& line) {
    const std::string argument = line.Argument();
    const std::size_t colon = argument.find(':');
    const std::string valueText = argument.substr(0, colon);
    const std::string statusText = colon == std::string::npos ? "" : argument.substr(colon + 1);
    if (!valueText.empty()) value = line.Require(ParseCFloat(valueText));
    if (!statusText.empty()) status = line.Require(ParseStatusChange(statusText));
}

void PointWrite::TakeStatus(const ToolOptions& line) {
    if (!line.Argument().empty()) status = line.Require(ParseStatusChange(line.Argument()));
}

}  // namespace velmora
