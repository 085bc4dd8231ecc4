/*
 * Checks the picture layer end to end. Each format is built in memory by the fixtures or encoders,
 * must be recognised by its bytes, must decode to the expected size and colours, and must survive
 * stretching. Other tests cut files at every length, or feed damaged or mislabelled files, and
 * expect the layer's Error with a readable message. Further checks cover GIF transparency, icon
 * masks, the choice of icon entry, and 1-bit and 32-bit BMP round trips. Colour checks go through
 * Near, so lossy formats get a tolerance per case.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/picture/Decode.h"
#include "platform/picture/Encode.h"
#include "platform/picture/Format.h"
#include "tests/platform/picture/PictureFixtures.h"
#include "tests/support/TempDir.h"

using namespace picture;
using namespace picturetest;

namespace {

// One format under test: `format` is what FormatFromBytes must report, `make` builds a fresh file
// on every call, and `tolerance` is handed to Near.
struct FormatCase {
    const char* name;
    Format format;
    std::function<Bytes()> make;
    int tolerance;  // lossy formats may shift colours a little
};

// A tolerance of 0 means the decoded colour must match exactly, while JPEG may differ by 40 per
// channel. The two GIF cases cover plain and interlaced row order.
std::vector<FormatCase> TwoColourFiles() {
    return {
        {"png", Format::Png, [] { return EncodePng(TwoColours()); }, 0},
        {"jpeg", Format::Jpeg, [] { return Jpeg(TwoColours()); }, 40},
        {"gif", Format::Gif, [] { return Gif(TwoColours(), false, false); }, 0},
        {"gif_interlaced", Format::Gif, [] { return Gif(TwoColours(), true, false); }, 0},
        {"bmp32", Format::Bmp, [] { return EncodeBmp32(TwoColours()); }, 0},
        {"bmp24_top_down", Format::Bmp, [] { return Bmp24TopDown(TwoColours()); }, 0},
    };
}

// Prints ARGB as eight upper-case hex digits for failure messages; for example, kRed gives
// FFFF0000.
std::string Hex(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

}  // namespace

TEST(Picture, EachFormatDecodesToItsColoursAndStretches) {
    for (const auto& c : TwoColourFiles()) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.make();
        EXPECT_EQ(FormatFromBytes(bytes), c.format);
        const Image img = Decode(bytes);
        ASSERT_EQ(img.width(), 8);
        ASSERT_EQ(img.height(), 4);
        for (int y : {0, 3}) {
            EXPECT_TRUE(Near(img.PixelArgb(0, y), kRed, c.tolerance)) << Hex(img.PixelArgb(0, y));
            EXPECT_TRUE(Near(img.PixelArgb(7, y), kBlue, c.tolerance)) << Hex(img.PixelArgb(7, y));
        }
        // Stretching 8 × 4 to 80 × 20 is ten times wider and five times taller, so the red/blue
        // seam lands near x = 40. Columns 5 and 75 sit well inside each half, and 4 extra per
        // channel allows for smoothing.
        const Image big = Stretch(img, 80, 20);
        ASSERT_EQ(big.width(), 80);
        ASSERT_EQ(big.height(), 20);
        EXPECT_TRUE(Near(big.PixelArgb(5, 10), kRed, c.tolerance + 4));
        EXPECT_TRUE(Near(big.PixelArgb(75, 10), kBlue, c.tolerance + 4));
        // The edges stay opaque after smoothing.
        EXPECT_EQ(big.PixelArgb(0, 0) >> 24, 0xFFu);
    }
}

TEST(Picture, GreyJpegComesOutGrey) {
    const Image img = Decode(Jpeg(TwoColours(), true));
    EXPECT_TRUE(Near(img.PixelArgb(0, 0), 0xFF555555u, 12)) << Hex(img.PixelArgb(0, 0));
}

TEST(Picture, EveryCutOfAGoodFileFailsCleanlyOrDecodes) {
    // Uploads are untrusted: a file cut anywhere must give an error or a picture, never a
    // crash or a read past its end.
    for (const auto& c : TwoColourFiles()) {
        SCOPED_TRACE(c.name);
        const Bytes whole = c.make();
        // Tries every length from 0 up to one byte short of the whole file. A picture that decodes
        // only needs a positive width, and any exception other than Error escapes and fails the
        // test.
        for (std::size_t keep = 0; keep < whole.size(); ++keep) {
            const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(keep));
            try {
                const Image img = Decode(cut);
                EXPECT_GT(img.width(), 0);
            } catch (const Error&) {
            }
        }
    }
    const Bytes ico = Ico(true);
    // The icon with a PNG entry is cut only at every seventh length (0, 7, 14, …). Its result is
    // not inspected: only the absence of exceptions other than Error is checked.
    for (std::size_t keep = 0; keep < ico.size(); keep += 7) {
        try {
            Decode(Bytes(ico.begin(), ico.begin() + std::ptrdiff_t(keep)));
        } catch (const Error&) {
        }
    }
}

TEST(Picture, TransparencyOfGifAndIconMaskIsKept) {
    const Image gif = Decode(Gif(TwoColours(), false, true));
    EXPECT_EQ(gif.PixelArgb(0, 0), kRed);
    EXPECT_EQ(gif.PixelArgb(7, 0) >> 24, 0u);

    // The mask of the 16 × 16 BMP entry clears alpha on the top row only, so row 5 stays opaque
    // green.
    const Image ico = Decode(Ico(false));
    ASSERT_EQ(ico.width(), 16);
    ASSERT_EQ(ico.height(), 16);
    EXPECT_EQ(ico.PixelArgb(3, 0) >> 24, 0u) << "top row masked out";
    EXPECT_EQ(ico.PixelArgb(3, 5), 0xFF00FF00u);
}

TEST(Picture, IconPicksItsLargestEntryEvenWhenThatIsPng) {
    // The icon holds a 16 × 16 BMP entry and a 32 × 32 PNG entry. The decoder must take the larger
    // one, so the width is 32 and the pixels are blue.
    const Bytes bytes = Ico(true);
    EXPECT_EQ(FormatFromBytes(bytes), Format::Ico);
    const Image ico = Decode(bytes);
    EXPECT_EQ(ico.width(), 32);
    EXPECT_EQ(ico.PixelArgb(10, 10), kBlue);
}

TEST(Picture, DamagedFilesGiveAClearError) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    auto cut = [](Bytes b, std::size_t keep) {
        b.resize(keep);
        return b;
    };
    const Bytes png = EncodePng(TwoColours()), jpeg = Jpeg(TwoColours()), gif = Gif(TwoColours(), false, false);
    Bytes badBmp = EncodeBmp32(TwoColours());
    // Offset 28 is the bits-per-pixel field of a BMP: 14 bytes of file header and 14 bytes of info
    // header come before it.
    badBmp[28] = 7;  // 7 bits per pixel
    // Messages are matched as substrings, so a decoder may add detail after them. "png header
    // only" keeps just the 8-byte signature and the 4-byte length of the first chunk.
    const std::vector<Case> cases = {
        {"png cut", cut(png, png.size() / 2), "damaged PNG picture"},
        {"png header only", cut(png, 12), "damaged PNG picture"},
        {"jpeg cut", cut(jpeg, 30), "damaged JPEG picture"},
        {"gif cut", cut(gif, gif.size() - 8), "damaged GIF picture"},
        {"bmp cut", cut(EncodeBmp32(TwoColours()), 80), "damaged BMP picture"},
        {"bmp bad depth", badBmp, "damaged BMP picture: unsupported bit depth 7"},
        {"icon cut", cut(Ico(true), 30), "damaged ICO picture"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not a picture of a known format"},
        {"empty", Bytes{}, "not a picture: the file is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Decode(c.bytes);
            ADD_FAILURE() << "decoded a damaged file";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(Picture, FileWithWrongExtensionIsReadByItsBytes) {
    // A PNG saved under a .jpg name must still be sniffed and decoded as PNG. Text saved as .png
    // must fail with a message naming the file, and a missing file must also throw Error.
    testsupport::TempDir dir;
    const Bytes png = EncodePng(TwoColours());
    WriteFile(dir / "logo.jpg", png);
    EXPECT_EQ(FormatFromBytes(ReadFileBytes(dir / "logo.jpg")), Format::Png);
    EXPECT_EQ(LoadFile(dir / "logo.jpg").PixelArgb(0, 0), kRed);

    std::ofstream(dir / "fake.png") << "GIF? no, just text";
    try {
        LoadFile(dir / "fake.png");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("fake.png: not a picture"), std::string::npos) << e.what();
    }
    EXPECT_THROW(LoadFile(dir / "missing.png"), Error);
}

TEST(Picture, OneBitBmpIsBlackAndWhite) {
    // Row 0 is dark grey. Row 1 is light grey in columns 0–4 and fully transparent in 5–9, and
    // both kinds must come back white.
    Image img(10, 2);
    for (int x = 0; x < 10; ++x) {
        img.row(0)[x] = 0xFF202020u;                        // dark grey: black
        img.row(1)[x] = x < 5 ? 0xFFE0E0E0u : 0x00000000u;  // light grey, transparent: white
    }
    img.MarkDirty();
    const Bytes bmp = EncodeBmp1(img);
    EXPECT_EQ(bmp[28], 1);
    const Image back = Decode(bmp);
    EXPECT_EQ(back.PixelArgb(4, 0), 0xFF000000u);
    EXPECT_EQ(back.PixelArgb(4, 1), 0xFFFFFFFFu);
    EXPECT_EQ(back.PixelArgb(8, 1), 0xFFFFFFFFu);
}

TEST(Picture, Bmp32KeepsStraightAlpha) {
    Image img(2, 1);
    // Premultiplied red 0x40 at alpha 0x80 is straight red 64 × 255 / 128 = 127.5. The round trip
    // must therefore give about 0x80800000, within 2 per channel.
    img.row(0)[0] = 0x80400000u;  // half-transparent red, premultiplied
    img.row(0)[1] = 0xFF00FF00u;
    img.MarkDirty();
    const Image back = Decode(EncodeBmp32(img));
    EXPECT_TRUE(Near(back.PixelArgb(0, 0), 0x80800000u, 2)) << Hex(back.PixelArgb(0, 0));
    EXPECT_EQ(back.PixelArgb(1, 0), 0xFF00FF00u);
}
