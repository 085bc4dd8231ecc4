// Pictures come from users (uploaded logos) and from old databases: a truncated or damaged
// file of any format is refused with the layer's own error, never crashes, hangs or yields a
// picture of an impossible size. A fixed seed and a bounded count keep the run short and the
// same every time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

#include "platform/picture/Decode.h"
#include "platform/picture/Encode.h"
#include "tests/platform/picture/PictureFixtures.h"

using namespace picture;
using namespace picturetest;

namespace {

// One damaged copy of `good`: cut short, bytes changed, a run removed or repeated, or a
// field of the header set to an extreme.
Bytes Mutate(const Bytes& good, std::mt19937& rng) {
    Bytes b = good;
    auto pick = [&](size_t n) { return n == 0 ? 0 : size_t(rng() % n); };
    switch (rng() % 6) {
        case 0: b.resize(pick(b.size())); break;
        case 1:
            for (int i = 0, n = 1 + int(rng() % 8); i < n && !b.empty(); ++i) b[pick(b.size())] = std::uint8_t(rng());
            break;
        case 2: {  // a header field (sizes, offsets, counts) set to an extreme
            size_t at = pick(std::min<size_t>(b.size(), 64));
            const std::uint8_t extreme[] = {0x00, 0x7f, 0x80, 0xff};
            for (size_t i = at; i < std::min(b.size(), at + 1 + rng() % 4); ++i) b[i] = extreme[rng() % 4];
            break;
        }
        case 3: {
            size_t at = pick(b.size()), n = pick(b.size() - at + 1);
            b.erase(b.begin() + long(at), b.begin() + long(at + n));
            break;
        }
        case 4: {
            size_t at = pick(b.size()), n = pick(std::min<size_t>(b.size() - at, 256) + 1);
            Bytes run(b.begin() + long(at), b.begin() + long(at + n));
            b.insert(b.begin() + long(pick(b.size())), run.begin(), run.end());
            break;
        }
        case 5: b.resize(pick(b.size())), b.resize(b.size() + pick(64), std::uint8_t(rng())); break;
    }
    return b;
}

TEST(PictureFuzz, DamagedFilesOfEveryFormatAreRefusedCleanly) {
    const struct {
        const char* name;
        std::function<Bytes()> make;
    } seeds[] = {
        {"png", [] { return EncodePng(TwoColours()); }},
        {"jpeg", [] { return Jpeg(TwoColours()); }},
        {"grey jpeg", [] { return Jpeg(TwoColours(), true); }},
        {"gif", [] { return Gif(TwoColours(), false, true); }},
        {"interlaced gif", [] { return Gif(TwoColours(), true, false); }},
        {"bmp32", [] { return EncodeBmp32(TwoColours()); }},
        {"bmp1", [] { return EncodeBmp1(TwoColours()); }},
        {"bmp24 top-down", [] { return Bmp24TopDown(TwoColours()); }},
        {"ico", [] { return Ico(false); }},
        {"ico with png", [] { return Ico(true); }},
    };
    constexpr int kPerSeed = 4000;
    std::mt19937 rng(20240611);
    for (const auto& seed : seeds) {
        const Bytes good = seed.make();
        ASSERT_FALSE(Decode(good).empty()) << seed.name;
        int decoded = 0, refused = 0;
        for (int i = 0; i < kPerSeed; ++i) {
            const Bytes bad = Mutate(good, rng);
            auto start = std::chrono::steady_clock::now();
            try {
                Image image = Decode(bad);
                ASSERT_FALSE(image.empty()) << seed.name << " #" << i;
                EXPECT_GT(image.width(), 0);
                EXPECT_LE(image.width(), kMaxSide);
                EXPECT_GT(image.height(), 0);
                EXPECT_LE(image.height(), kMaxSide);
                ++decoded;
            } catch (const Error&) {
                ++refused;
            } catch (const std::exception& e) {
                ADD_FAILURE() << seed.name << " #" << i << ": not the layer's error: " << e.what();
            }
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << seed.name << " #" << i;
        }
        EXPECT_GT(refused, 0) << seed.name;
        EXPECT_EQ(decoded + refused, kPerSeed) << seed.name;
    }
}

}  // namespace
