// The other layouts of a GUID, written and read back, against vectors from
// sources other than this code.
#include "guid/GuidLayouts.h"
#include "guid/GuidReader.h"
#include "guid/Guidformat.h"

#include <gtest/gtest.h>
#include <random>

namespace {

struct Vector {
    const char* guid;
    GuidLayout layout;
    const char* text;
};

// Sources:
// - py: Python 3.11's uuid module, computed once with
//   u = uuid.UUID(g); u.bytes_le.hex(), base64.b64encode(u.bytes_le),
//   base64.b64encode(u.bytes), base64.urlsafe_b64encode(u.bytes) (padding cut),
//   u.int, and "".join(A[(u.int >> 5 * (25 - i)) & 31] for i in range(26)) with
//   A = Crockford's alphabet "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// - X.667: ITU-T X.667's example OID of f81d4fae-7dec-11d0-a765-00a0c91e6bf6;
// - RFC 9562: its URN example (section 4) and its version 7 example (A.6);
// - MySQL: the reference manual's UUID_TO_BIN(u, 1) example;
// - .NET: the documentation of Guid.ToString("X");
// - MSI: the packed code of Office 2007's {90120000-0030-0000-0000-0000000FF1CE}
//   as the registry holds it, and f81d... packed by hand (first three fields'
//   digits reversed, then each byte's two digits swapped);
// - ULID: the ULID specification's example, its GUID computed with py.
const Vector kVectors[] = {
    {"f81d4fae-7dec-11d0-a765-00a0c91e6bf6", GuidLayout::Urn, "urn:uuid:f81d4fae-7dec-11d0-a765-00a0c91e6bf6"},
    {"f81d4fae-7dec-11d0-a765-00a0c91e6bf6", GuidLayout::WindowsHex, "ae4f1df8ec7dd011a76500a0c91e6bf6"},
    {"f81d4fae-7dec-11d0-a765-00a0c91e6bf6", GuidLayout::Ldap,
     "\\ae\\4f\\1d\\f8\\ec\\7d\\d0\\11\\a7\\65\\00\\a0\\c9\\1e\\6b\\f6"},
    {"f81d4fae-7dec-11d0-a765-00a0c91e6bf6", GuidLayout::ImmutableId, "rk8d+Ox90BGnZQCgyR5r9g=="},
    {"f81d4fae-7dec-11d0-a765-00a0c91e6bf6", GuidLayout::Base64, "+B1Prn3sEdCnZQCgyR5r9g=="},
    {"f81d4fae-7dec-11d0-a765-00a0c91e6bf6", GuidLayout::Base64Url, "-B1Prn3sEdCnZQCgyR5r9g"},
    {"f81d4fae-7dec-11d0-a765-00a0c91e6bf6", GuidLayout::MysqlSwap, "11d07decf81d4faea76500a0c91e6bf6"},
    {"f81d4fae-7dec-11d0-a765-00a0c91e6bf6", GuidLayout::MsiPacked, "EAF4D18FCED70D117A56000A9CE1B66F"},
    {"f81d4fae-7dec-11d0-a765-00a0c91e6bf6", GuidLayout::Oid, "2.25.329800735698586629295641978511506172918"},
    {"f81d4fae-7dec-11d0-a765-00a0c91e6bf6", GuidLayout::Decimal, "329800735698586629295641978511506172918"},
    {"f81d4fae-7dec-11d0-a765-00a0c91e6bf6", GuidLayout::Ulid, "7R3N7TWZFC278AES80M34HWTZP"},
    {"f81d4fae-7dec-11d0-a765-00a0c91e6bf6", GuidLayout::DotnetX,
     "{0xf81d4fae,0x7dec,0x11d0,{0xa7,0x65,0x00,0xa0,0xc9,0x1e,0x6b,0xf6}}"},
    {"f81d4fae-7dec-11d0-a765-00a0c91e6bf6", GuidLayout::Idl, "uuid(f81d4fae-7dec-11d0-a765-00a0c91e6bf6)"},
    {"017f22e2-79b0-7cc3-98c4-dc0c0c07398f", GuidLayout::WindowsHex, "e2227f01b079c37c98c4dc0c0c07398f"},
    {"017f22e2-79b0-7cc3-98c4-dc0c0c07398f", GuidLayout::ImmutableId, "4iJ/AbB5w3yYxNwMDAc5jw=="},
    {"017f22e2-79b0-7cc3-98c4-dc0c0c07398f", GuidLayout::Base64Url, "AX8i4nmwfMOYxNwMDAc5jw"},
    {"017f22e2-79b0-7cc3-98c4-dc0c0c07398f", GuidLayout::Decimal, "1989357241971137676463954034883508623"},
    {"017f22e2-79b0-7cc3-98c4-dc0c0c07398f", GuidLayout::Ulid, "01FWHE4YDGFK1SHH6W1G60EECF"},
    {"c232ab00-9414-11ec-b3c8-9f6bdeced846", GuidLayout::WindowsHex, "00ab32c21494ec11b3c89f6bdeced846"},
    {"c232ab00-9414-11ec-b3c8-9f6bdeced846", GuidLayout::Base64, "wjKrAJQUEeyzyJ9r3s7YRg=="},
    {"6ccd780c-baba-1026-9564-5b8c656024db", GuidLayout::MysqlSwap, "1026baba6ccd780c95645b8c656024db"},
    {"ca761232-ed42-11ce-bacd-00aa0057b223", GuidLayout::DotnetX,
     "{0xca761232,0xed42,0x11ce,{0xba,0xcd,0x00,0xaa,0x00,0x57,0xb2,0x23}}"},
    {"90120000-0030-0000-0000-0000000ff1ce", GuidLayout::MsiPacked, "00002109030000000000000000F01FEC"},
    {"01563e3a-b5d3-d676-4c61-efb99302bd5b", GuidLayout::Ulid, "01ARZ3NDEKTSV4RRFFQ69G5FAV"},
    {"00000000-0000-0000-0000-000000000000", GuidLayout::Decimal, "0"},
    {"00000000-0000-0000-0000-000000000000", GuidLayout::Oid, "2.25.0"},
    {"00000000-0000-0000-0000-000000000000", GuidLayout::Ulid, "00000000000000000000000000"},
    {"ffffffff-ffff-ffff-ffff-ffffffffffff", GuidLayout::Decimal, "340282366920938463463374607431768211455"},
    {"ffffffff-ffff-ffff-ffff-ffffffffffff", GuidLayout::Ulid, "7ZZZZZZZZZZZZZZZZZZZZZZZZZ"},
    {"ffffffff-ffff-ffff-ffff-ffffffffffff", GuidLayout::Base64Url, "_____________________w"},
};

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(GuidLayouts, WritesAndReadsTheIndependentVectors)
{
    for (const Vector& v : kVectors) {
        const std::string digits = GuidToHex(v.guid);
        const char* name = GuidLayoutName(v.layout);
        EXPECT_EQ(GuidToLayout(v.layout, digits), v.text) << name << " of " << v.guid;
        const GuidReading read = ReadGuidLayout(v.layout, v.text);
        ASSERT_TRUE(read.accepted) << name << " " << v.text << ": " << read.why;
        EXPECT_EQ(Lower(read.digits), digits) << name << " " << v.text;
    }
}

// Every layout of many random GUIDs, in both letter cases of their digits,
// reads back as the same GUID: with --from's reading and, for all but the
// byte orders that only --from tells apart, by its shape alone.
TEST(GuidLayouts, EveryLayoutRoundTrips)
{
    std::mt19937_64 random(19);
    const char* hex = "0123456789abcdef";
    for (int n = 0; n < 20000; ++n) {
        std::string digits(32, '0');
        for (char& c : digits)
            c = hex[random() & 15];
        if (n == 0)
            digits.assign(32, '0');
        if (n == 1)
            digits.assign(32, 'f');
        const bool upper = n % 2 == 1;
        if (upper)
            for (char& c : digits)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const GuidLayoutInfo& info : GuidLayouts()) {
            const std::string text = GuidToLayout(info.layout, digits, n % 3 == 0);
            const GuidReading read = ReadGuidLayout(info.layout, text);
            ASSERT_TRUE(read.accepted) << info.name << " " << text << ": " << read.why;
            ASSERT_EQ(Lower(read.digits), Lower(digits)) << info.name << " " << text;
            const bool byShape = info.layout != GuidLayout::WindowsHex && info.layout != GuidLayout::MysqlSwap &&
                                 info.layout != GuidLayout::MsiPacked && info.layout != GuidLayout::ImmutableId &&
                                 !(info.layout == GuidLayout::Decimal && text.size() < 20);
            if (byShape) {
                const GuidReading shaped = ReadGuidText(text);
                ASSERT_TRUE(shaped.accepted) << info.name << " " << text << ": " << shaped.why;
                ASSERT_EQ(Lower(shaped.digits), Lower(digits)) << info.name << " " << text;
            }
        }
    }
}

TEST(GuidLayouts, LetterCase)
{
    const std::string upper = "F81D4FAE7DEC11D0A76500A0C91E6BF6";
    // The dashed form keeps the GUID's case; byte layouts are lower case,
    // the packed form upper case; --lower lowers every hex digit.
    EXPECT_EQ(GuidToLayout(GuidLayout::Urn, upper), "urn:uuid:F81D4FAE-7DEC-11D0-A765-00A0C91E6BF6");
    EXPECT_EQ(GuidToLayout(GuidLayout::Idl, upper, true), "uuid(f81d4fae-7dec-11d0-a765-00a0c91e6bf6)");
    EXPECT_EQ(GuidToLayout(GuidLayout::WindowsHex, upper), "ae4f1df8ec7dd011a76500a0c91e6bf6");
    EXPECT_EQ(GuidToLayout(GuidLayout::MsiPacked, Lower(upper)), "EAF4D18FCED70D117A56000A9CE1B66F");
    EXPECT_EQ(GuidToLayout(GuidLayout::MsiPacked, upper, true), "eaf4d18fced70d117a56000a9ce1b66f");
    EXPECT_EQ(GuidToLayout(GuidLayout::Ulid, upper, true), "7R3N7TWZFC278AES80M34HWTZP"); // no hex digits
    // Reading keeps each hex digit's case.
    EXPECT_EQ(ReadGuidLayout(GuidLayout::WindowsHex, "AE4F1DF8EC7DD011A76500A0C91E6BF6").digits, upper);
    EXPECT_EQ(ReadGuidLayout(GuidLayout::Ulid, "7r3n7twzfc278aes80m34hwtzp").digits, Lower(upper));
}

// Other ways the layouts are found written, and the shapes read by default.
TEST(GuidLayouts, ReadsVariantsAndShapes)
{
    const std::string digits = "f81d4fae7dec11d0a76500a0c91e6bf6";
    const struct {
        const char* text;
        std::optional<GuidLayout> from; // nothing: by its shape (ReadGuidText)
    } cases[] = {
        {"urn:uuid:f81d4fae-7dec-11d0-a765-00a0c91e6bf6", {}},
        {"uuid(f81d4fae-7dec-11d0-a765-00a0c91e6bf6)", {}},
        {"uuid( \"f81d4fae-7dec-11d0-a765-00a0c91e6bf6\" )", {}},
        {"{ 0xf81d4fae, 0x7dec, 0x11d0, { 0xa7, 0x65, 0x0, 0xa0, 0xc9, 0x1e, 0x6b, 0xf6 } }", {}},
        {"\\AE\\4F\\1D\\F8\\EC\\7D\\D0\\11\\A7\\65\\00\\A0\\C9\\1E\\6B\\F6", {}},
        {"\\aeO\\1d\\f8\\ec}\\d0\\11\\a7e\\00\\a0\\c9\\1ek\\f6", {}}, // printable bytes unescaped
        {"2.25.329800735698586629295641978511506172918", {}},
        {"urn:oid:2.25.329800735698586629295641978511506172918", {}},
        {"329800735698586629295641978511506172918", {}},
        {"7r3n7twzfc278aes80m34hwtzp", {}},
        {"+B1Prn3sEdCnZQCgyR5r9g==", {}},
        {"-B1Prn3sEdCnZQCgyR5r9g", {}},
        {"+B1Prn3sEdCnZQCgyR5r9g", {}},
        {"rk8d+Ox90BGnZQCgyR5r9g==", GuidLayout::ImmutableId},
        {"rk8d-Ox90BGnZQCgyR5r9g", GuidLayout::ImmutableId},
        {"  ae4f1df8ec7dd011a76500a0c91e6bf6\r\n", GuidLayout::WindowsHex},
        {"00329800735698586629295641978511506172918", GuidLayout::Decimal},
    };
    for (const auto& c : cases) {
        const GuidReading r = c.from ? ReadGuidLayout(*c.from, c.text) : ReadGuidText(c.text);
        ASSERT_TRUE(r.accepted) << c.text << ": " << r.why;
        EXPECT_EQ(Lower(r.digits), digits) << c.text;
    }
    // Ambiguous shapes are read in RFC 9562 order unless --from says otherwise.
    EXPECT_EQ(ReadGuidText("ae4f1df8ec7dd011a76500a0c91e6bf6").digits, "ae4f1df8ec7dd011a76500a0c91e6bf6");
    EXPECT_EQ(Lower(ReadGuidText("rk8d+Ox90BGnZQCgyR5r9g==").digits), "ae4f1df8ec7dd011a76500a0c91e6bf6");
    // A 32-digit decimal is 32 hex digits; short decimals (store IDs) are no GUID.
    EXPECT_EQ(ReadGuidText("12345678901234567890123456789012").digits, "12345678901234567890123456789012");
    EXPECT_FALSE(ReadGuidText("001").accepted);
    EXPECT_FALSE(ReadGuidText("1234567890123456789").accepted);
    EXPECT_TRUE(ReadGuidLayout(GuidLayout::Decimal, "1").accepted);
}

TEST(GuidLayouts, RefusesWithAReason)
{
    const struct {
        std::optional<GuidLayout> from;
        const char* text;
        const char* why;
    } refused[] = {
        {{}, "340282366920938463463374607431768211456", "larger than 128 bits"},
        {{}, "2.25.340282366920938463463374607431768211456", "larger than 128 bits"},
        {{}, "2.25.12x", "decimal digits only"},
        {{}, "8ZZZZZZZZZZZZZZZZZZZZZZZZZ", "first character is 0 to 7"},
        {{}, "+B1Prn3sEdCnZQCgyR5r9h==", "bits beyond the 16 bytes"},
        {{}, "\\ae\\4f\\1d", "16 bytes"},
        {{}, "\\ae\\4f\\1d\\f8\\ec\\7d\\d0\\11\\a7\\65\\00\\a0\\c9\\1e\\6b\\f", "two hex digits"},
        {{}, "uuid(f81d4fae7dec11d0a76500a0c91e6bf6)", "uuid( and the 8-4-4-4-12 form"},
        {{}, "{0xf81d4fae,0x7dec,0x11d0,{0xa7,0x65,0x00,0xa0,0xc9,0x1e,0x6b}}", "\",\" was expected"},
        {{}, "not a guid", "ULID"}, // the refusal names the layouts tried
        {GuidLayout::WindowsHex, "ae4f1df8-ec7d-d011-a765-00a0c91e6bf6", "32 hex digits"},
        {GuidLayout::MsiPacked, "EAF4D18FCED70D117A56000A9CE1B66G", "\"G\" is no hex digit"},
        {GuidLayout::Ulid, "f81d4fae-7dec-11d0-a765-00a0c91e6b", "26 characters"},
    };
    for (const auto& c : refused) {
        const GuidReading r = c.from ? ReadGuidLayout(*c.from, c.text) : ReadGuidText(c.text);
        EXPECT_FALSE(r.accepted) << c.text;
        EXPECT_NE(r.why.find(c.why), std::string::npos) << c.text << "\n" << r.why;
    }
}

TEST(GuidLayouts, NamesAreTheCommandLinesOwn)
{
    ASSERT_EQ(GuidLayouts().size(), 13u);
    for (const GuidLayoutInfo& info : GuidLayouts()) {
        EXPECT_EQ(GuidLayoutFromName(info.name), info.layout);
        EXPECT_STREQ(GuidLayoutName(info.layout), info.name);
        EXPECT_GT(std::string(info.usedFor).size(), 10u);
    }
    EXPECT_FALSE(GuidLayoutFromName("plain"));
    // What a store file holds in place of a GUID has no layout.
    for (const GuidLayoutInfo& info : GuidLayouts())
        for (const char* notAGuid : {"", "0a1b2c3d", "0a1b2c3d4e5f60718293a4b5c6d7e8fx", "0a1b2c3d4e5f60718293a4b5c6d7e8f9a"})
            EXPECT_EQ(GuidToLayout(info.layout, notAGuid), "") << info.name << " " << notAGuid;
}

} // namespace
