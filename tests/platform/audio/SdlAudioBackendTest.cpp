// The SDL audio device backend: block filling in both sample formats, and opening on a machine
// with no sound card (the dummy driver) without failing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/audio/Audio.h"
#include "platform/audio/SdlAudioBackend.h"

using namespace engine;

namespace {

/// A mixer playing one looping mono clip of constant level, flat on both channels.
struct ToneMixer {
    SoftwareMixer mixer{48000};
    ToneMixer() {
        auto data = std::make_shared<AudioClipData>();
        data->frequency = 48000;
        data->channels = 1;
        data->frames = 4800;
        data->samples.assign(4800, 0.5f);
        std::vector<MixVoice> voices(1);
        voices[0].id = 1;
        voices[0].data = data;
        voices[0].loop = true;
        voices[0].gainLeft = voices[0].gainRight = 1;
        mixer.Submit(voices);
        std::vector<float> warmup(2 * 1024);
        mixer.Render(warmup.data(), 1024);  // past the first block's gain ramp
    }
};

TEST(SdlAudioBlocks, FloatAndSixteenBitBlocksCarryTheMixersSamples) {
    ToneMixer t;
    std::vector<std::uint8_t> block(256 * 2 * sizeof(float), 0xAB);
    SdlAudioBackend::FillBlock(&t.mixer, SampleFormat::Float32, block.data(), static_cast<int>(block.size()));
    float first = 0, last = 0;
    std::memcpy(&first, block.data(), sizeof first);
    std::memcpy(&last, block.data() + block.size() - sizeof last, sizeof last);
    EXPECT_FLOAT_EQ(first, 0.5f);
    EXPECT_FLOAT_EQ(last, 0.5f);

    std::vector<std::uint8_t> block16(256 * 2 * sizeof(std::int16_t), 0xAB);
    SdlAudioBackend::FillBlock(&t.mixer, SampleFormat::Int16, block16.data(),
                               static_cast<int>(block16.size()));
    std::int16_t s = 0;
    std::memcpy(&s, block16.data() + 2, sizeof s);  // the first frame's right channel
    EXPECT_NEAR(s, 16384, 2);
}

TEST(SdlAudioBlocks, WithoutAMixerOrAWholeFrameTheBlockIsSilence) {
    std::vector<std::uint8_t> block(64, 0xAB);
    SdlAudioBackend::FillBlock(nullptr, SampleFormat::Float32, block.data(), static_cast<int>(block.size()));
    for (std::uint8_t b : block) EXPECT_EQ(b, 0);

    ToneMixer t;
    std::vector<std::uint8_t> tiny(6, 0xAB);  // less than one stereo float frame
    SdlAudioBackend::FillBlock(&t.mixer, SampleFormat::Float32, tiny.data(), static_cast<int>(tiny.size()));
    for (std::uint8_t b : tiny) EXPECT_EQ(b, 0);
}

TEST(SdlAudioDevice, TheDummyDriverOpensAndTheSystemTakesItWithNoSoundCard) {
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto backend = SdlAudioBackend::Open(error);
    if (previous)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(backend) << error;
    EXPECT_EQ(backend->DriverName(), "dummy");
    EXPECT_GT(backend->SampleRate(), 0);

    // Attached through the audio system and detached again when the system goes.
    Engine engine(EngineConfig{1.0f / 60.0f, 1, true});
    AudioSystem& audio = engine.Module<AudioSystem>();
    const int rate = backend->SampleRate();
    audio.SetBackend(std::move(backend));
    EXPECT_EQ(audio.Mixer().SampleRate(), rate);
    engine.RunFrames(2);
    audio.SetBackend(nullptr);  // detaches: no callback may run against the mixer after this
}

}  // namespace
