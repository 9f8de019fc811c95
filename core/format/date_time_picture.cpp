#include <utility>

#include "core/format/formats.h"
#include "core/format/picture.h"
#include "core/time/date_time.h"

namespace velmora {
namespace {

constexpr std::string_view kRunLetters = "cdhmnstyz";
constexpr std::size_t kTwoDigits = 2;
constexpr std::size_t kMillisecondDigits = 3;
constexpr std::size_t kYearDigits = 4;
constexpr int kNoon = 12;

bool StartsWith(std::string_view picture, std::string_view field) {
    return EqualsNoCaseAscii(picture.substr(0, field.size()), field);
}

bool MeridiemFollows(std::string_view picture) {
    while (!picture.empty()) {
        if (StartsWith(picture, "am/pm") || StartsWith(picture, "a/p") || StartsWith(picture, "ampm")) return true;
        const char letter = TakePictureToken(picture).letter;
        if (letter == 'a' || letter == 'h') return false;
    }
    return false;
}

class DateTimeWriter {
public:
    DateTimeWriter(double dateTime, const FmtLocaleInfo& settings)
        : fields_{DtDecodeDateTime(dateTime)}, settings_{settings} {}

    std::string Format(std::string_view picture) && {
        Write(picture);
        return std::move(output_);
    }

private:
    void Write(std::string_view picture) {
        char lastLetter = '\0';
        while (!picture.empty()) {
            if (WriteWordField(picture)) {
                lastLetter = 'a';
                continue;
            }
            const PictureToken token = TakePictureToken(picture, kRunLetters);
            WriteToken(token, lastLetter == 'h', picture);
            if (token.letter >= 'a' && token.letter <= 'z') lastLetter = token.letter;
        }
    }

    // The fields that start with an 'a' are words, not runs.
    bool WriteWordField(std::string_view& picture) {
        const std::string_view written = picture;
        const auto take = [&](std::string_view field) {
            if (!StartsWith(picture, field)) return false;
            picture.remove_prefix(field.size());
            return true;
        };
        if (take("am/pm")) {
            WriteMeridiem(written.substr(0, 2), written.substr(3, 2));
        } else if (take("a/p")) {
            WriteMeridiem(written.substr(0, 1), written.substr(2, 1));
        } else if (take("ampm")) {
            WriteMeridiem(settings_.amText, settings_.pmText);
        } else if (take("aaaa")) {
            output_ += settings_.longDayNames[fields_.dayOfWeek - 1];
        } else if (take("aaa")) {
            output_ += settings_.shortDayNames[fields_.dayOfWeek - 1];
        }
        return picture.size() != written.size();
    }

    void WriteToken(const PictureToken& token, bool afterHour, std::string_view rest) {
        const std::size_t length = token.text.size();
        switch (token.letter) {
            case 'c': return WriteDateAndTime(length);
            case 'd': return WriteDay(length);
            case 'm':
                return afterHour && length <= kTwoDigits ? WriteTwoDigits(fields_.minute, length) : WriteMonth(length);
            case 'y': return WriteYear(length);
            case 'h': return WriteHour(length, meridiemWritten_ || MeridiemFollows(rest));
            case 'n': return WriteTwoDigits(fields_.minute, length);
            case 's': return WriteTwoDigits(fields_.second, length);
            case 'z': return AppendPadded(output_, fields_.millisecond, std::min(length, kMillisecondDigits));
            case 't': return Expand(length == 1 ? settings_.shortTimePicture : settings_.longTimePicture);
            case '/': return output_.push_back(settings_.dateSeparator);
            case ':': return output_.push_back(settings_.timeSeparator);
            case '.': return output_.push_back(settings_.decimalSeparator);
            default: output_ += token.text;
        }
    }

    void WriteDateAndTime(std::size_t length) {
        if (expanding_) return;
        Expand(settings_.shortDatePicture);
        const bool isMidnight = fields_.hour == 0 && fields_.minute == 0 && fields_.second == 0;
        if (length == 1 && isMidnight) return;
        output_ += ' ';
        Expand(settings_.longTimePicture);
    }

    void WriteDay(std::size_t length) {
        switch (length) {
            case 1:
            case 2: return WriteTwoDigits(fields_.day, length);
            case 3: output_ += settings_.shortDayNames[fields_.dayOfWeek - 1]; return;
            case 4: output_ += settings_.longDayNames[fields_.dayOfWeek - 1]; return;
            case 5: return Expand(settings_.shortDatePicture);
            default: return Expand(settings_.longDatePicture);
        }
    }

    void WriteMonth(std::size_t length) {
        if (length <= kTwoDigits) return WriteTwoDigits(fields_.month, length);
        output_ += (length == 3 ? settings_.shortMonthNames : settings_.longMonthNames)[fields_.month - 1];
    }

    void WriteYear(std::size_t length) {
        if (length <= kTwoDigits) return WriteTwoDigits(fields_.year % 100, kTwoDigits);
        AppendPadded(output_, fields_.year, kYearDigits);
    }

    void WriteHour(std::size_t length, bool twelveHourClock) {
        WriteTwoDigits(twelveHourClock ? (fields_.hour + kNoon - 1) % kNoon + 1 : fields_.hour, length);
    }

    void WriteMeridiem(std::string_view am, std::string_view pm) {
        output_ += fields_.hour < kNoon ? am : pm;
        meridiemWritten_ = true;
    }

    void WriteTwoDigits(int number, std::size_t length) { AppendPadded(output_, number, std::min(length, kTwoDigits)); }

    // One level only, so that a picture of the settings cannot expand itself.
    void Expand(std::string_view picture) {
        if (std::exchange(expanding_, true)) return;
        Write(picture);
        expanding_ = false;
    }

    const DtRecord fields_;
    const FmtLocaleInfo& settings_;
    std::string output_;
    bool expanding_ = false;
    bool meridiemWritten_ = false;
};

}  // namespace

std::string FmtDateTimeToStrEx(std::string_view picture, double dateTime, const FmtLocaleInfo& settings) {
    switch (DtValidateDateTime(dateTime)) {
        case kTimeNotANumber: return "NDT";
        case kTimeBelowRange: return "-IDT";
        case kTimeAboveRange: return "IDT";
        case kTimeValid: break;
    }
    return DateTimeWriter{dateTime, settings}.Format(picture.empty() ? "C" : picture);
}

}  // namespace velmora
