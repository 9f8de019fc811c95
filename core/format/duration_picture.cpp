#include "core/format/formats.h"
#include "core/format/picture.h"
#include "core/time/duration.h"

namespace velmora {
namespace {

constexpr std::string_view kRunLetters = "cdhmnstz";
constexpr std::size_t kTwoDigits = 2;
constexpr std::size_t kMillisecondDigits = 3;
constexpr int kMaxNesting = 3;

class DurationWriter {
public:
    DurationWriter(double milliseconds, const FmtLocaleInfo& settings)
        : fields_{TmDecodeTime(milliseconds)},
          total_{static_cast<std::int64_t>(TmEncodeTime(fields_) * fields_.sign)},
          settings_{settings} {}

    std::string Format(std::string_view picture) && {
        Write(picture);
        return std::move(output_);
    }

private:
    void Write(std::string_view picture) {
        while (!picture.empty()) WriteToken(TakePictureToken(picture, kRunLetters));
    }

    void WriteToken(const PictureToken& token) {
        const std::size_t length = token.text.size();
        switch (token.letter) {
            case '*': output_ += fields_.sign < 0 ? "-" : ""; return;
            case 'c': return length == 1 ? WriteCompact() : Expand(settings_.durationPicture);
            case 'd': return AppendPadded(output_, fields_.day, 1);
            case 'h': return WriteUnit(fields_.hour, kMsPerHour, length);
            case 'm':
            case 'n': return WriteUnit(fields_.minute, kMsPerMinute, length);
            case 's': return WriteUnit(fields_.second, kMsPerSecond, length);
            case 'z': return WriteMilliseconds(length);
            case 't': return Expand(length == 1 ? settings_.shortTimePicture : settings_.longTimePicture);
            case ':': return output_.push_back(settings_.timeSeparator);
            case '.': return output_.push_back(settings_.decimalSeparator);
            default: output_ += token.text;
        }
    }

    void WriteCompact() {
        Write(fields_.day != 0 ? "*d " : "*");
        Expand(settings_.longTimePicture);
    }

    // A run too long for the field asks for the whole duration in its unit.
    void WriteUnit(int field, int unitMs, std::size_t length) {
        if (length > kTwoDigits) return AppendPadded(output_, total_ / unitMs, 1);
        AppendPadded(output_, field, length);
    }

    void WriteMilliseconds(std::size_t length) {
        if (length > kMillisecondDigits) return AppendPadded(output_, total_, 1);
        AppendPadded(output_, fields_.millisecond, length == 1 ? 1 : kMillisecondDigits);
    }

    void Expand(std::string_view picture) {
        if (nesting_ == kMaxNesting) return;
        ++nesting_;
        Write(picture);
        --nesting_;
    }

    const DtRecord fields_;
    const std::int64_t total_;  // milliseconds, without the sign
    const FmtLocaleInfo& settings_;
    std::string output_;
    int nesting_ = 0;
};

}  // namespace

std::string FmtTimeToStrEx(std::string_view picture, double milliseconds, const FmtLocaleInfo& settings) {
    switch (TmValidateTime(milliseconds)) {
        case kTimeNotANumber: return "NTM";
        case kTimeBelowRange: return "-ITM";
        case kTimeAboveRange: return "ITM";
        case kTimeValid: break;
    }
    return DurationWriter{milliseconds, settings}.Format(picture.empty() ? "C" : picture);
}

}  // namespace velmora
