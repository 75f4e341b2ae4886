#pragma once
// The layouts a GUID travels in besides the window's six forms: other byte
// orders (Windows memory order, MySQL's swapped time fields, the Windows
// Installer's packed form, the MongoDB drivers' legacy orders), Base64, the
// ITU-T X.667 OID, the 128-bit decimal, ULID's Crockford Base32, .NET's "X"
// format, the IDL attribute, Minecraft's int array and Bluetooth's short
// forms. Each is written from a GUID's 32 hex digits and read back to them.
#include "guid/GuidReading.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class GuidLayout {
    Urn,         // urn:uuid: and the dashed form
    WindowsHex,  // the 16 bytes in Windows memory order, as 32 hex digits
    Ldap,        // the same bytes, each as \xx
    ImmutableId, // Base64 of the same bytes
    Base64,      // Base64 of the bytes in RFC 9562 order
    Base64Url,   // the same, URL-safe and without padding
    MysqlSwap,   // MySQL's UUID_TO_BIN(u, 1): time-high, time-mid, time-low, the rest
    MsiPacked,   // the Windows Installer's packed GUID
    Oid,         // 2.25. and the 128-bit decimal
    Decimal,     // the 128-bit unsigned integer
    Ulid,        // the 128 bits in Crockford Base32, 26 characters
    DotnetX,     // {0x...,0x...,0x...,{0x..,...}}
    Idl,         // uuid( and the dashed form )
    Hex,         // the 16 bytes in RFC 9562 order as 32 lower-case hex digits
    JavaLegacy,  // the MongoDB Java driver's legacy order: each 8-byte half reversed
    CsharpLegacy, // the MongoDB C# driver's legacy order: .NET's Guid.ToByteArray()
    IntArray,    // [I;a,b,c,d]: four signed 32-bit integers, most significant first
    Bluetooth,   // 0x180D or 0x0000180D: a GUID on the Bluetooth base, shortened
};

struct GuidLayoutInfo {
    GuidLayout layout;
    const char* name;    // "windows-hex", as the command line names it
    const char* usedFor; // a line on where it is used
};

// Every layout, in the order of the enumeration.
std::span<const GuidLayoutInfo> GuidLayouts();
std::optional<GuidLayout> GuidLayoutFromName(std::string_view name);
const char* GuidLayoutName(GuidLayout layout);

// Appends `layout` of the GUID whose 32 hex digits are `digits`. urn and idl
// hold the dashed form in the digits' own letter case; the byte layouts are
// written in lower case, msi-packed and bluetooth in upper case as the
// Windows Installer and the Bluetooth SIG write them; `lower` makes every hex
// digit lower case. A text of other than 32 hex digits has no layout: nothing
// is appended; nor has a GUID off the Bluetooth base a bluetooth layout.
void AppendGuidLayout(std::string& out, GuidLayout layout, std::string_view digits, bool lower = false);
std::string GuidToLayout(GuidLayout layout, std::string_view digits, bool lower = false);

// Reads `text`, characters with codes up to 32 dropped from both ends, as
// `layout` alone. The digits keep the letter case of the hex digits read,
// and are lower case where the layout holds none (Base64, decimal, ULID).
// The LDAP form takes each byte escaped as \xx or, as filters may hold it,
// as the character itself.
GuidReading ReadGuidLayout(GuidLayout layout, std::string_view text);

// The layouts that a trimmed text's shape names, for the texts that
// ReadGuidText reads besides the six forms and the source-code declarations:
// urn:uuid:..., uuid(...), {0x...}, \xx..., a 2.25. OID, [I;...], a
// 26-character ULID, a decimal of 20 to 39 digits, 16 bytes of Base64 (read
// in RFC 9562 order), 0x and 4 or 8 hex digits, or 4 alone (a Bluetooth
// short form). Shorter decimals are no GUID by their shape alone: a value
// below 10^19 leaves the GUID's first eight bytes zero, and store IDs such as
// 001 are decimals too. A shape that two layouts share (32 decimal digits
// are hex digits too; 4 decimal digits are a Bluetooth short form or a
// decimal; 26 of them a decimal or a ULID) names both, and ReadGuidText
// refuses the text when they read it as different GUIDs.
std::vector<GuidLayout> LayoutsOfShape(std::string_view trimmed);
// The one layout that the shape names; nothing for none or several.
std::optional<GuidLayout> LayoutOfShape(std::string_view trimmed);

// The Bluetooth Base UUID, 00000000-0000-1000-8000-00805F9B34FB: the 16- and
// 32-bit short UUIDs stand for it with their value in the first 32 bits.
inline constexpr char kBluetoothBaseTail[] = "00001000800000805f9b34fb";
