/*
 * Checks the WAV loader on images built in memory, and the clip class that holds the result. A
 * WavSpec describes the header and the sample bytes, MakeWav turns it into a complete image, and
 * LoadWav returns either a clip or an error text. The failure tests cut such an image short or
 * change one header field, then look for the matching reason. One test goes through a real file to
 * check how clips and errors are named.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"

using namespace engine;

namespace {

// Writes the low 16 bits with the low byte first, as WAV requires; higher bits of v are dropped.
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The low half goes first, so 0x12345678 becomes 78 56 34 12.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
// Copies exactly four characters without the terminator, so the tag must have at least four.
void PutTag(std::vector<std::uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// The values go into the header unchecked, which lets a test describe a format the loader must
// refuse. The data must already be encoded to match bits.
struct WavSpec {
    std::uint16_t encoding = 1;  // 1 PCM, 3 float
    std::uint16_t channels = 1;
    std::uint32_t rate = 48000;
    std::uint16_t bits = 16;
    std::vector<std::uint8_t> data;
    bool extraChunk = false;  // an odd-sized chunk before "fmt " (padding must be skipped)
};

// Without the extra chunk the sample data begins at byte 44: 12 bytes of RIFF header, 8 + 16 for
// the format chunk and 8 for the data chunk's own header. The truncation tests rely on these
// offsets.
std::vector<std::uint8_t> MakeWav(const WavSpec& s) {
    std::vector<std::uint8_t> b;
    PutTag(b, "RIFF");
    Put32(b, 0);  // patched below
    PutTag(b, "WAVE");
    if (s.extraChunk) {
        PutTag(b, "LIST");
        Put32(b, 3);
        b.insert(b.end(), {'a', 'b', 'c', 0});  // 3 bytes + 1 pad byte
    }
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, s.encoding);
    Put16(b, s.channels);
    Put32(b, s.rate);
    // Bytes per second, for example 48000 * 1 * 16 / 8 = 96000, followed by the bytes per frame.
    Put32(b, s.rate * s.channels * s.bits / 8);
    Put16(b, s.channels * s.bits / 8);
    Put16(b, s.bits);
    PutTag(b, "data");
    Put32(b, static_cast<std::uint32_t>(s.data.size()));
    b.insert(b.end(), s.data.begin(), s.data.end());
    // The RIFF size leaves out the tag and the size field itself, hence the 8. It is known only
    // once the whole image has been built.
    std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
    std::memcpy(&b[4], &riff, 4);
    return b;
}

std::vector<std::uint8_t> Pcm16(std::initializer_list<std::int16_t> values) {
    std::vector<std::uint8_t> b;
    for (auto v : values) Put16(b, static_cast<std::uint16_t>(v));
    return b;
}

}  // namespace

TEST(WavLoader, ReadsSixteenBitMonoWithLengthAndScaledSamples) {
    WavSpec spec;
    spec.rate = 8000;
    // Samples are divided by 32768, so 16384 gives 0.5 and -32768 gives exactly -1. The largest
    // value, 32767, falls just short of 1, which is why it is compared with a tolerance.
    spec.data = Pcm16({0, 16384, -32768, 32767});
    WavLoadResult r = LoadWav(MakeWav(spec), "blip");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.clip->GetName(), "blip");
    EXPECT_EQ(r.clip->Frequency(), 8000);
    EXPECT_EQ(r.clip->Channels(), 1);
    EXPECT_EQ(r.clip->Frames(), 4u);
    EXPECT_FLOAT_EQ(r.clip->Length(), 4.0f / 8000.0f);
    auto s = r.clip->Samples();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_FLOAT_EQ(s[0], 0.0f);
    EXPECT_FLOAT_EQ(s[1], 0.5f);
    EXPECT_FLOAT_EQ(s[2], -1.0f);
    EXPECT_NEAR(s[3], 1.0f, 1e-4);
}

TEST(WavLoader, ReadsStereoAsInterleavedFramesAndSkipsPaddedChunks) {
    WavSpec spec;
    spec.channels = 2;
    spec.rate = 44100;
    spec.extraChunk = true;
    // Six samples over two channels make three frames. If the loader ignored the pad byte, it
    // would look for the "fmt " tag one byte too early.
    spec.data = Pcm16({16384, -16384, 8192, -8192, 0, 0});
    WavLoadResult r = LoadWav(MakeWav(spec), "st");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.clip->Channels(), 2);
    EXPECT_EQ(r.clip->Frames(), 3u);
    EXPECT_FLOAT_EQ(r.clip->Length(), 3.0f / 44100.0f);
    auto s = r.clip->Samples();
    EXPECT_FLOAT_EQ(s[0], 0.5f);
    EXPECT_FLOAT_EQ(s[1], -0.5f);
    EXPECT_FLOAT_EQ(s[2], 0.25f);
}

TEST(WavLoader, ReadsEightBitUnsignedAndThirtyTwoBitFloat) {
    WavSpec eight;
    eight.bits = 8;
    // Eight-bit samples are unsigned with silence at 128: (192 - 128) / 128 = 0.5, and 0 maps to
    // -1.
    eight.data = {128, 192, 0};
    WavLoadResult a = LoadWav(MakeWav(eight), "u8");
    ASSERT_TRUE(a) << a.error;
    EXPECT_FLOAT_EQ(a.clip->Samples()[0], 0.0f);
    EXPECT_FLOAT_EQ(a.clip->Samples()[1], 0.5f);
    EXPECT_FLOAT_EQ(a.clip->Samples()[2], -1.0f);

    WavSpec flt;
    flt.encoding = 3;
    flt.bits = 32;
    for (float v : {0.25f, -0.75f}) {
        // Copies the bit pattern of the float, since a plain conversion to an integer would lose
        // the fraction.
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        Put32(flt.data, u);
    }
    WavLoadResult b = LoadWav(MakeWav(flt), "f32");
    ASSERT_TRUE(b) << b.error;
    EXPECT_FLOAT_EQ(b.clip->Samples()[0], 0.25f);
    EXPECT_FLOAT_EQ(b.clip->Samples()[1], -0.75f);
}

TEST(WavLoader, DropsATrailingPartialFrame) {
    WavSpec spec;
    spec.channels = 2;
    // Six bytes at four bytes per frame give one whole frame, and the two bytes left over are
    // ignored.
    spec.data = Pcm16({1, 2, 3});  // one and a half stereo frames
    WavLoadResult r = LoadWav(MakeWav(spec), "odd");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.clip->Frames(), 1u);
}

TEST(WavLoader, BrokenImagesGiveAReasonAndNoClip) {
    WavSpec good;
    good.data = Pcm16({1, 2, 3, 4});
    const std::vector<std::uint8_t> wav = MakeWav(good);

    // The full image is 44 + 8 = 52 bytes, so cutting 3 leaves 5 of the 8 declared data bytes.
    std::vector<std::uint8_t> truncatedData(wav.begin(), wav.end() - 3);
    std::vector<std::uint8_t> truncatedHeader(wav.begin(), wav.begin() + 30);  // inside "fmt "
    // 36 bytes is 12 + 8 + 16, so the image ends right after a complete format chunk.
    std::vector<std::uint8_t> noData(wav.begin(), wav.begin() + 36);
    std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'};
    WavSpec adpcm = good;
    adpcm.encoding = 2;
    WavSpec surround = good;
    surround.channels = 6;
    WavSpec twelveBit = good;
    twelveBit.bits = 12;
    WavSpec noRate = good;
    noRate.rate = 0;

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"empty", {}, "not a WAV file"},
        {"text", text, "not a WAV file"},
        {"data cut short", truncatedData, "truncated 'data' chunk (8 bytes declared, 5 present)"},
        {"header cut short", truncatedHeader, "truncated 'fmt ' chunk"},
        {"no data chunk", noData, "no 'data' chunk"},
        {"compressed", MakeWav(adpcm), "unsupported sample encoding 2"},
        {"six channels", MakeWav(surround), "6 channels"},
        {"twelve bits", MakeWav(twelveBit), "unsupported PCM sample size of 12 bits"},
        {"zero rate", MakeWav(noRate), "sample rate 0 Hz out of range"},
    };
    for (const Case& c : cases) {
        WavLoadResult r = LoadWav(c.bytes, "x");
        EXPECT_FALSE(r) << c.what;
        // Looks for the reason inside the message, so the loader is free to put other text around
        // it.
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.what << ": " << r.error;
    }
}

TEST(WavLoader, DataChunkBeforeFormatIsRejected) {
    std::vector<std::uint8_t> b;
    PutTag(b, "RIFF");
    Put32(b, 20);
    PutTag(b, "WAVE");
    // The data chunk directly follows the RIFF header, so the loader meets samples before it knows
    // their format.
    PutTag(b, "data");
    Put32(b, 2);
    Put16(b, 7);
    WavLoadResult r = LoadWav(b, "x");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("before the 'fmt ' chunk"), std::string::npos) << r.error;
}

TEST(WavLoader, FileLoaderNamesTheClipAfterTheFileAndErrorsAfterThePath) {
    const auto dir = std::filesystem::temp_directory_path() / "tollkeep_wav_test";
    std::filesystem::create_directories(dir);
    const std::string good = (dir / "coin_drop.wav").string();
    WavSpec spec;
    spec.data = Pcm16({1, 2});
    auto bytes = MakeWav(spec);
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before the loader opens it.
    std::ofstream(good, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    WavLoadResult ok = LoadWavFile(good);
    ASSERT_TRUE(ok) << ok.error;
    EXPECT_EQ(ok.clip->GetName(), "coin_drop");

    const std::string missing = (dir / "missing.wav").string();
    WavLoadResult bad = LoadWavFile(missing);
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.error, missing + ": cannot be opened");
    std::filesystem::remove_all(dir);
}

TEST(AudioClipCreation, CreateRejectsBadFormatsAndKeepsOldSamplesOnFailedReplace) {
    EXPECT_EQ(AudioClip::Create("a", 0, 1, {0.1f}), nullptr);
    EXPECT_EQ(AudioClip::Create("a", 48000, 3, {0.1f}), nullptr);
    auto clip = AudioClip::Create("a", 100, 1, std::vector<float>(50, 0.1f));
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
    auto before = clip->Data();
    // Five channels are refused, and the clip must go on holding the data it had before the call.
    EXPECT_FALSE(clip->SetData(100, 5, {1, 2, 3}));
    EXPECT_EQ(clip->Data(), before);
    EXPECT_FLOAT_EQ(AudioClip().Length(), 0.0f);
}
