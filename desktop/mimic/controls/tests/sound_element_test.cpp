#include "desktop/mimic/controls/sound_element.h"

#include <gtest/gtest.h>

#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/media/sound_store.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

// Counts what the elements asked for.
class TCountingStore : public TSoundStore {
    VELMORA_CLASS(TCountingStore, TSoundStore)

    std::vector<std::int32_t> sounds;
    std::vector<std::string> files;

    std::vector<int> priorities;
    int stops = 0;

    void StopSound() override { ++stops; }

    void PlaySounds(std::int32_t a, std::int32_t /*b*/, int priority) override {
        sounds.push_back(a);
        priorities.push_back(priority);
    }
    void PlayFiles(const std::filesystem::path& a, const std::filesystem::path& /*b*/, int priority) override {
        files.push_back(a.string());
        priorities.push_back(priority);
    }
};
VELMORA_DESCRIBE(TCountingStore) {}

class SoundElement : public testing::Test, public UiTestBed {
protected:
    SoundElement() {
        RegisterControlClasses();
        host.AddPoint({.id = 12, .type = TBasicType::Bool, .value = 1});
        host.Scheme().SetSoundStore(&store);
        sound.SetName("Horn");
        TMsPlayConditions& condition = sound.PlayConditions();
        condition.SetSrcPointId(12);
        condition.SetValueTypeNo(TBasicType::Bool);
        condition.SetValueCompareType(TValueCompareType::vctEqual);
        condition.SetValue1Text("TRUE");
        sound.Sound().SetSoundId(7);
    }
    ~SoundElement() override { host.Scheme().SetSoundStore(nullptr); }

    MimicHost host;
    TCountingStore& store = *New<TCountingStore>(nullptr);
    Owned<TCountingStore> ownedStore{&store};
    TMsSound& sound = *New<TMsSound>(&host.Scheme());
};

}  // namespace

TEST_F(SoundElement, AsksForItsSoundEveryCycleWhileTheConditionHoldsAndTheSchemeShows) {
    host.Prepare();
    ASSERT_TRUE(sound.WantsRefresh());
    host.Scheme().Refresh();
    EXPECT_TRUE(store.sounds.empty());  // a hidden scheme asks for nothing
    host.Scheme().SetBounds({0, 0, 200, 100});
    Show(host.Scheme());
    for (int cycle = 0; cycle < 10; ++cycle) host.Scheme().Refresh();
    EXPECT_EQ(store.sounds, std::vector<std::int32_t>(10, 7));
    host.FindPoint(12)->value = 0;
    host.Scheme().Refresh();
    EXPECT_EQ(store.sounds.size(), 10u);
    sound.Sound().SetFileName("horn.wav");
    host.FindPoint(12)->value = 1;
    host.Scheme().Refresh();
    EXPECT_EQ(store.files, std::vector<std::string>{"horn.wav"});
}

TEST_F(SoundElement, TheSourceFollowsWhatWasEnteredButNotWhatWasRead) {
    sound.Sound().SetFileName("horn.wav");
    EXPECT_EQ(sound.Sound().Source(), TMsSoundSource::ssFile);
    sound.Sound().SetSoundId(9);
    EXPECT_EQ(sound.Sound().Source(), TMsSoundSource::ssResource);
    sound.Sound().SetSource(TMsSoundSource::ssFile);
    sound.SetPriority(5);
    const std::string text = SchemeToText(host.Scheme());
    const Owned<TScheme> read = TextToScheme(text);
    EXPECT_EQ(SchemeToText(*read), text);
    auto* const copy = dynamic_cast<TMsSound*>(read->FindComponent("Horn"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Sound().Source(), TMsSoundSource::ssFile);
    EXPECT_EQ(copy->Sound().SoundId(), 9);
    EXPECT_EQ(copy->Priority(), 5);

    TStringList map;
    map.Add("3=4");
    host.Scheme().RemapMediaIds(TMediaKind::Sound, map);
    EXPECT_EQ(sound.Sound().SoundId(), -9);
    EXPECT_EQ(sound.Sound().Source(), TMsSoundSource::ssFile);
}

TEST_F(SoundElement, ABrokenConditionBlocksItOnlyWhenAskedTo) {
    sound.PlayConditions().SetSrcPointId(99);
    host.Prepare();
    EXPECT_FALSE(sound.Blocked());
    sound.Refresh();
    EXPECT_TRUE(store.sounds.empty());
    sound.PlayConditions().SetDisableOwnerOnConfigError(true);
    host.Prepare();
    EXPECT_TRUE(sound.Blocked());
    EXPECT_FALSE(sound.WantsRefresh());
}

TEST_F(SoundElement, EveryRequestCarriesThePriorityAndTheDesignerCanTryTheSound) {
    sound.SetPriority(5);
    host.Scheme().SetBounds({0, 0, 200, 100});
    Show(host.Scheme());
    host.Prepare();
    host.Scheme().Refresh();
    EXPECT_EQ(store.priorities, std::vector<int>{5});

    const TElementParamKinds kinds = sound.GetParamKinds();
    ASSERT_EQ(SoundDesignCommands().size(), 2u);
    for (const TMsSoundDesignCommand& command : SoundDesignCommands()) EXPECT_NE(kinds & command.kind, 0);
    EXPECT_TRUE(RunSoundDesignCommand(sound, 0x1000000));
    EXPECT_EQ(store.sounds, (std::vector<std::int32_t>{7, 7}));
    EXPECT_TRUE(RunSoundDesignCommand(sound, 0x2000000));
    EXPECT_EQ(store.stops, 1);
    EXPECT_FALSE(RunSoundDesignCommand(sound, param_kind::kSound));
}
