#include "desktop/mimic/sound_output/qt_sound_player.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include "platform/base/exception.h"

namespace velmora {
namespace {

// How long a player that reports its end waits before it may start the next sound, and how long a length may take.
constexpr int kSettleMilliseconds = 20;
constexpr int kMeasureMilliseconds = 3000;

QUrl FileUrl(const std::filesystem::path& file) {
    return QUrl::fromLocalFile(QString::fromStdString(file.string()));
}

class QtSoundPlayer : public ISoundPlayer {
public:
    QtSoundPlayer() {
        player_.setAudioOutput(&output_);
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia) Finish();
        });
        QObject::connect(&player_, &QMediaPlayer::errorOccurred, [this] { Finish(); });
    }

    void Open(const std::filesystem::path& file) override {
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error)) throw EInOutError{"Cannot open " + file.string()};
        player_.setSource(FileUrl(file));
    }

    void Play(std::function<void()> finished) override {
        finished_ = std::move(finished);
        player_.setPosition(0);
        player_.play();
    }

    void Stop() override {
        finished_ = nullptr;
        player_.stop();
    }

    bool Stopped() const override { return player_.playbackState() == QMediaPlayer::StoppedState; }

    std::optional<double> Length(const std::filesystem::path& file) override {
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
        QMediaPlayer probe;
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        const auto settled = [&] {
            const auto status = probe.mediaStatus();
            return probe.error() != QMediaPlayer::NoError || status == QMediaPlayer::InvalidMedia ||
                   (status != QMediaPlayer::LoadingMedia && probe.duration() > 0);
        };
        const auto check = [&] {
            if (settled()) loop.quit();
        };
        QObject::connect(&probe, &QMediaPlayer::mediaStatusChanged, check);
        QObject::connect(&probe, &QMediaPlayer::durationChanged, check);
        QObject::connect(&probe, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
        probe.setSource(FileUrl(file));
        if (!settled()) {
            deadline.start(kMeasureMilliseconds);
            loop.exec();
        }
        if (probe.error() != QMediaPlayer::NoError || probe.duration() <= 0) return std::nullopt;
        return static_cast<double>(probe.duration());
    }

private:
    // The end is told a moment later, from the event loop, never from inside Play.
    void Finish() {
        auto finished = std::exchange(finished_, nullptr);
        if (finished) QTimer::singleShot(kSettleMilliseconds, [finished] { finished(); });
    }

    QMediaPlayer player_;
    QAudioOutput output_;
    std::function<void()> finished_;
};

}  // namespace

QtSoundPlayerInstallation::QtSoundPlayerInstallation()
    : player_{std::make_unique<QtSoundPlayer>()}, previous_{InstallSoundPlayer(player_.get())} {}

QtSoundPlayerInstallation::~QtSoundPlayerInstallation() {
    InstallSoundPlayer(previous_);
}

}  // namespace velmora
