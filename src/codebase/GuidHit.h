#pragma once
// One GUID as a reader found it in a text: where it stands, the form it is
// written in and its digits. The readers of each form (GuidScanner, and
// ValueLists for the C declarations' value lists) fill these in.
#include <cstddef>
#include <string>

namespace tbcode {

enum class GuidPlace {
    Dashed,        // 8-4-4-4-12, in quotes or anywhere else
    Braced,        // {8-4-4-4-12}
    Parenthesised, // (8-4-4-4-12)
    Urn,           // urn:uuid:8-4-4-4-12
    IdlUuid,       // uuid(8-4-4-4-12)
    StaticConst,   // static const GUID name = {0x..., 0x..., 0x..., {0x.., ...}};
    DefineGuid,    // DEFINE_GUID(name, 0x..., ...);
    OleCreate,     // IMPLEMENT_OLECREATE(class, "name", 0x..., ...)
    FieldList,     // {0x..., 0x..., 0x..., {0x.., ...}} alone
    ValueList,     // 0x..., 0x..., 0x..., 0x.., ... (eleven values) alone
    Bare,          // 32 hex digits, only when asked for
    YamlGuid,      // guid: 32 hex digits (Unity's assets and references), GUID:32 hex digits
};

struct GuidHit {
    std::size_t offset = 0; // the text whose hex digits are the GUID's
    std::size_t length = 0;
    std::size_t line = 0;   // of the offset, from 1
    std::size_t column = 0; // bytes into the line, from 1
    GuidPlace place = GuidPlace::Dashed;
    std::string digits;     // the GUID's 32 hex digits, lower case
};

} // namespace tbcode
