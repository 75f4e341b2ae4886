#pragma once
#include <string>

// Text forms of a GUID. Every function takes a text of 8-bit characters and returns
// a new one; none of them inspects more than it needs, reports an error or throws.

// The hex digits (0-9, A-F, a-f) of the text, in their order and letter case.
std::string GuidToHex(const std::string& text);

// The dashed 8-4-4-4-12 form when the text holds exactly 32 hex digits, else its
// bare hex digits (possibly empty). Letter case is kept.
std::string GuidToPlain(const std::string& text);

// The text in braces.
std::string GuidToRegistry(const std::string& text);

// Two lines joined by CR LF: "// " and the text, then a source-code declaration whose
// eleven values are cut from fixed positions of the text and lower-cased.
std::string GuidToStaticConst(const std::string& text);
std::string GuidToDefineGuid(const std::string& text);
std::string GuidToOleCreate(const std::string& text);

// Number of display formats and the rendering of a plain GUID text in format `index`
// (0 None, 1 Plain, 2 Registry, 3 static const GUID, 4 DEFINE_GUID,
// 5 IMPLEMENT_OLECREATE); empty for an empty text or an index outside 0..5.
constexpr int GuidFormatCount = 6;
std::string GuidToFormat(int index, const std::string& plain);

// Decides whether pasted text is a GUID. Trims characters with codes up to 32 from
// both ends; a text of other than 32, 36 or 38 characters is refused and stays trimmed.
// Otherwise the text is replaced by its hex digits and accepted when there are 32.
bool AcceptGuidText(std::string& text);

// The warning for a refused paste: the message, a blank line, then the excerpt
// (what AcceptGuidText left of the text) in double quotes, cut to its first 40
// characters and " ..." when longer.
std::string RefusedGuidMessage(const std::string& excerpt);
