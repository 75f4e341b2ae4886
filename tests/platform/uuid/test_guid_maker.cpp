#include "platform/uuid/GuidMaker.h"

#include <cstring>
#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace {

const std::regex kUpperPlain("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");

TEST(RandomGuid, IsUpperCaseVersion4WithRfcVariant)
{
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string text = tb::NewRandomGuidText();
        ASSERT_TRUE(std::regex_match(text, kUpperPlain)) << text;
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

// The bulk source runs through several refills of its buffer.
TEST(RandomGuidSource, MakesDistinctVersion4GuidsAcrossRefills)
{
    tb::RandomGuidSource source;
    std::set<std::string> seen;
    for (int i = 0; i < 10000; ++i) {
        tb::GuidBytes bytes;
        source.Next(bytes);
        char text[36];
        tb::GuidBytesToText(bytes, text);
        const std::string t(text, 36);
        ASSERT_EQ(t[14], '4') << t;
        ASSERT_NE(std::string("89AB").find(t[19]), std::string::npos) << t;
        seen.insert(t);
    }
    EXPECT_EQ(seen.size(), 10000u);
}

TEST(GuidBytesToText, WritesGroupsInByteOrder)
{
    const unsigned char bytes[16] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71,
                                     0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9};
    char text[36];
    tb::GuidBytesToText(bytes, text);
    EXPECT_EQ(std::string(text, 36), "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
}

std::uint64_t gFakeMs = 0;
std::uint64_t FakeClock() { return gFakeMs; }

std::uint64_t TimestampOf(const std::string& text)
{
    std::string hex = text.substr(0, 8) + text.substr(9, 4);
    return std::stoull(hex, nullptr, 16);
}

TEST(TimeOrderedGuid, CarriesTimestampVersionAndVariant)
{
    gFakeMs = 0x0123456789ABull;
    tb::TimeOrderedGuidMaker maker(&FakeClock);
    const std::string text = maker.NextText();
    ASSERT_TRUE(std::regex_match(text, kUpperPlain)) << text;
    EXPECT_EQ(text.substr(0, 13), "01234567-89AB");
    EXPECT_EQ(text[14], '7');
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
}

// A frozen clock forces every GUID into the same millisecond: the counter has
// to run through its overflow, and the clock going back must not break order.
TEST(TimeOrderedGuid, StrictlyIncreasesOnFrozenAndBackwardClock)
{
    gFakeMs = 1700000000000ull;
    tb::TimeOrderedGuidMaker maker(&FakeClock);
    std::string previous = maker.NextText();
    for (int i = 0; i < 20000; ++i) {
        if (i == 10000)
            gFakeMs -= 5000; // clock stepped back
        const std::string next = maker.NextText();
        ASSERT_LT(previous, next) << "at " << i;
        previous = next;
    }
    // 20000 GUIDs cannot fit into one millisecond's 4096 counter values.
    EXPECT_GT(TimestampOf(previous), 1700000000000ull);
}

TEST(TimeOrderedGuid, FollowsTheClockWhenItMovesOn)
{
    gFakeMs = 1700000000000ull;
    tb::TimeOrderedGuidMaker maker(&FakeClock);
    maker.NextText();
    gFakeMs += 1000;
    EXPECT_EQ(TimestampOf(maker.NextText()), 1700000001000ull);
}

} // namespace

// RFC 9562's name-based examples (appendix A.2 and A.4): "www.example.com"
// in the DNS namespace.
TEST(NameBasedGuid, MatchesTheRfcExamples)
{
    const tb::GuidBytes dns = {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1,
                               0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
    const struct {
        int version;
        const char* expected;
    } cases[] = {{3, "5DF41881-3AED-3515-88A7-2F4A814CF09E"}, {5, "2ED6657D-E927-568B-95E1-2665A8AEA6A2"}};
    for (const auto& c : cases) {
        tb::GuidBytes out;
        tb::NameBasedGuidBytes(c.version, dns, "www.example.com", out);
        char text[36];
        tb::GuidBytesToText(out, text);
        EXPECT_EQ(std::string(text, 36), c.expected) << "version " << c.version;
    }
}
