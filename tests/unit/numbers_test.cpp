// The number rules: whole decimal numbers, and the settings file's integer and boolean forms.
#include "schedule/Numbers.h"

#include <gtest/gtest.h>

namespace {

// Both parameterised suites below take this struct and call their function with the fallback -99.
// A row that expects -99 therefore means the text is refused, and no row may use a text that
// really reads as -99, since the two outcomes would look alike.
struct IntCase {
    const char* text;
    int expected; // with fallback -99
};

// GoogleTest finds this printer through the namespace of IntCase, so it has to stay in the same
// namespace as the struct.
void PrintTo(const IntCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" -> " << c.expected;
}

class ToIntDef : public testing::TestWithParam<IntCase> {};

TEST_P(ToIntDef, ReadsWholeDecimalNumbersOnly) {
    EXPECT_EQ(Numbers::toIntDef(QByteArray(GetParam().text), -99), GetParam().expected) << GetParam().text;
}

// Leading blanks and one sign are accepted, while anything after the digits gives the fallback.
// The limits come in pairs: 2147483647 reads, and 2147483648 falls back instead of wrapping. The
// lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an int
// before the minus is applied.
INSTANTIATE_TEST_SUITE_P(Cases, ToIntDef,
                         testing::Values(IntCase{"0", 0}, IntCase{"05", 5}, IntCase{"-7", -7},
                                         IntCase{"+7", 7}, IntCase{"  12", 12}, IntCase{"\t3", 3},
                                         IntCase{"2147483647", 2147483647},
                                         IntCase{"-2147483648", -2147483647 - 1}, IntCase{"2147483648", -99},
                                         IntCase{"-2147483649", -99}, IntCase{"99999999999999999999", -99},
                                         IntCase{"", -99}, IntCase{"  ", -99}, IntCase{"-", -99},
                                         IntCase{"+-1", -99}, IntCase{"- 1", -99}, IntCase{"12 ", -99},
                                         IntCase{"1a", -99}, IntCase{"1.5", -99}, IntCase{"0x10", -99},
                                         IntCase{"\xEF\xBC\x91", -99} /* full-width 1 */));

class ProfileInt : public testing::TestWithParam<IntCase> {};

TEST_P(ProfileInt, ReadsHexadecimalAfter0xAndDecimalOtherwise) {
    EXPECT_EQ(Numbers::profileInt(QByteArray(GetParam().text), -99), GetParam().expected) << GetParam().text;
}

// Hexadecimal digits fill a 32-bit pattern that is then taken as signed, so 0xFFFFFFFF gives -1.
// Leading zeros do not count towards the width, but 0x100000000 needs 33 bits and falls back.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileInt,
                         testing::Values(IntCase{"0x40", 64}, IntCase{"0X1f", 31}, IntCase{"0xFFFFFFFF", -1},
                                         IntCase{"0x7fffffff", 2147483647}, IntCase{"0x00000000000010", 16},
                                         IntCase{"0x100000000", -99}, IntCase{"0x", -99}, IntCase{"0X", -99},
                                         IntCase{"0xG1", -99}, IntCase{"0x1 ", -99}, IntCase{"0x-1", -99},
                                         IntCase{"abc", -99}, IntCase{"", -99}, IntCase{"30", 30},
                                         IntCase{"-30", -30}, IntCase{"0", 0}, IntCase{"x40", -99}));

TEST(ProfileBool, TrueWhenTheNumberIsNotZeroAndTheFallbackOtherwise) {
    struct Case {
        const char* text;
        bool fallback;
        bool expected;
    };
    // Texts that read as numbers get the opposite of the expected value as fallback, so returning
    // the fallback by mistake fails.
    const Case cases[] = {{"1", false, true},    {"2", false, true}, {"-1", false, true},
                          {"0x10", false, true}, {"0", true, false}, {"0x0", true, false},
                          {"", true, true},      {"", false, false}, {"yes", true, true},
                          {"yes", false, false}, {"0x", true, true}};
    for (const Case& c : cases)
        EXPECT_EQ(Numbers::profileBool(QByteArray(c.text), c.fallback), c.expected)
            << '"' << c.text << "\" fallback " << c.fallback;
}

} // namespace
