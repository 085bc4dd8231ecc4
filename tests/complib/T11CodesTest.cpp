/*
 * Tests the two text codes: the letter code, which writes each character as two letters, and
 * standard Base64. It covers round trips, empty input, and how each one treats input it does not
 * expect.
 */
#include <gtest/gtest.h>

#include "complib/T11_Base64.h"
#include "complib/T11_LetterCode.h"

TEST(LetterCode, EncodesEachCodeUnitAsTwoLetters) {
    // Each code unit becomes its low four bits, then its high four bits, as offsets from 'A'. 'A'
    // is 65, so 65 mod 16 = 1 gives 'B' and 65 / 16 = 4 gives 'E'.
    EXPECT_EQ(EncodeLetterText("A"), "BE");
    EXPECT_EQ(DecodeLetterText("BE"), "A");
    EXPECT_EQ(EncodeLetterText(""), "");
    EXPECT_EQ(DecodeLetterText(""), "");
    EXPECT_EQ(EncodeLetterText("admin1"), "BGEGNGJGOGBD");
    EXPECT_EQ(DecodeLetterText("BGEGNGJGOGBD"), "admin1");
}

TEST(LetterCode, RoundTripsEveryKindOfText) {
    for (const char* text : {"p@ss w0rd!", "كلمة السر", "ÿÀ", "emoji 😀", "\x01\x7f"}) {
        std::string encoded = EncodeLetterText(text);
        EXPECT_EQ(DecodeLetterText(encoded), text) << text;
    }
    // Characters above code 255 give pairs outside A..P; plain Latin-1 stays within them.
    std::string latin = EncodeLetterText("ÿ");
    // ÿ is 255, so both halves are 15 and both give 'P', even though its UTF-8 form takes two
    // bytes.
    EXPECT_EQ(latin, "PP");
}

TEST(LetterCode, DecodingOddOrForeignTextDoesNotFail) {
    EXPECT_EQ(DecodeLetterText("BEB"), "A");            // a last odd letter is ignored
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character.
    EXPECT_EQ(DecodeLetterText("!!"), "\xEF\xBF\xBD");  // no valid code unit
}

TEST(Base64, StandardAlphabetAndPadding) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    const Case cases[] = {{"", ""},        {"a", "YQ=="},        {"ab", "YWI="},
                          {"abc", "YWJj"}, {"abcd", "YWJjZA=="}, {"\xfb\xff", "+/8="}};
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.plain), c.encoded);
        EXPECT_EQ(Base64Decode(c.encoded), c.plain);
    }
    EXPECT_EQ(Base64Decode(Base64Encode("رسالة")), "رسالة");
}

TEST(Base64, RefusesOnlyLengthsThatAreNotAMultipleOfFour) {
    try {
        Base64Decode("YWJjZ");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Base64: Incorrect string format");
    }
    EXPECT_NO_THROW(Base64Decode("@@@@"));  // unknown characters count as 63
    // Four 63s make 24 one bits, which are three bytes of 255.
    EXPECT_EQ(Base64Decode("@@@@"), "\xff\xff\xff");
}
