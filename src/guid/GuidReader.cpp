#include "guid/GuidReader.h"

#include "guid/GuidChars.h"
#include "guid/GuidDeclarations.h"
#include "guid/GuidLayouts.h"
#include "guid/Guidformat.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace {

using namespace guidchars;

bool SameDigits(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

GuidReading ReadSourceForm(std::string_view text)
{
    std::string comment;
    if (text.substr(0, 2) == "//") {
        const std::size_t lineEnd = text.find('\n');
        if (lineEnd == std::string_view::npos)
            return GuidReading::Refused("only a comment line: the declaration below it is missing");
        comment = std::string(Trimmed(text.substr(2, lineEnd - 2)));
        text = Trimmed(text.substr(lineEnd + 1));
    }
    GuidReading reading = ReadGuidDeclaration(text);
    if (!reading.accepted || comment.empty())
        return reading;
    // The window's comment line names the GUID in its own letter case; a
    // comment of the user's own that names no GUID is left alone.
    std::string named = comment;
    if (!AcceptGuidText(named))
        return reading;
    if (!SameDigits(named, reading.digits))
        return GuidReading::Refused("the comment line names " + GuidToPlain(named) + " but the declaration holds " +
                       GuidToPlain(reading.digits));
    return GuidReading::Accepted(named);
}

// The text read as each layout its shape names. When two read it as
// different GUIDs, nothing says which was meant: it is refused, naming them.
GuidReading ReadByShape(const std::vector<GuidLayout>& layouts, std::string_view text)
{
    GuidReading first;
    std::vector<GuidLayout> meaning;
    for (GuidLayout layout : layouts) {
        GuidReading reading = ReadGuidLayout(layout, text);
        if (!reading.accepted) {
            if (meaning.empty() && first.why.empty())
                first = std::move(reading);
            continue;
        }
        if (meaning.empty()) {
            meaning.push_back(layout);
            first = std::move(reading);
        } else if (!SameDigits(reading.digits, first.digits)) {
            meaning.push_back(layout);
        }
    }
    if (meaning.size() < 2)
        return first;
    std::string names;
    for (std::size_t i = 0; i < meaning.size(); ++i)
        names += std::string(i == 0 ? "" : i + 1 == meaning.size() ? " or " : ", ") + GuidLayoutName(meaning[i]);
    return GuidReading::Refused("it could be read as " + names + ", giving different GUIDs; say which with --from");
}

} // namespace

GuidReading ReadGuidText(std::string_view text)
{
    const std::string_view trimmed = Trimmed(text);
    if (trimmed.empty())
        return GuidReading::Refused("the text is empty");

    // The paste rule (AcceptGuidText) on the trimmed text, without copying it.
    const std::size_t size = trimmed.size();
    std::size_t hexDigits = 0;
    // 32 decimal digits are hex digits and a decimal both: the shapes below
    // tell them apart or refuse them.
    const bool decimal32 = size == 32 && std::all_of(trimmed.begin(), trimmed.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    if ((size == 32 && !decimal32) || size == 36 || size == 38) {
        char digits[38];
        for (char c : trimmed) {
            digits[hexDigits] = c;
            hexDigits += IsHex(c);
        }
        if (hexDigits == 32)
            return GuidReading::Accepted(std::string(digits, 32));
    }

    if (const std::vector<GuidLayout> layouts = LayoutsOfShape(trimmed); !layouts.empty())
        return ReadByShape(layouts, trimmed);

    if (trimmed.substr(0, 2) == "//" || GuidDeclarationAt(trimmed) != GuidDeclaration::None)
        return ReadSourceForm(trimmed);

    if (size == 32 || size == 36 || size == 38)
        return GuidReading::Refused("it holds " + std::to_string(hexDigits) + " hex digits; a GUID has 32");
    return GuidReading::Refused("it is no GUID in any form or layout read here (32 hex digits; 8-4-4-4-12, bare or in braces or "
                   "parentheses; urn:uuid:; uuid(...); a static const GUID, DEFINE_GUID or IMPLEMENT_OLECREATE "
                   "declaration; .NET's {0x...}; LDAP \\xx escapes; a 2.25. OID; a decimal of 20 to 39 digits; "
                   "16 bytes of Base64; a 26-character ULID; Minecraft's [I;...]; a Bluetooth short UUID)");
}

std::vector<std::string> SplitGuidTexts(std::string_view stream)
{
    std::vector<std::string> texts;
    ForEachGuidText(stream, [&](std::string_view text) { texts.emplace_back(text); });
    return texts;
}

void ForEachGuidText(std::string_view stream, const std::function<void(std::string_view)>& take)
{
    // The trimmed line that starts at `start`; `next` is where the one after it starts.
    auto lineAt = [&](std::size_t start, std::size_t& next) {
        std::size_t end = stream.find('\n', start);
        if (end == std::string_view::npos)
            end = stream.size();
        next = end + 1;
        return Trimmed(stream.substr(start, end - start));
    };
    // A declaration broken over lines is joined up to its ";", but never over
    // a blank line, a new comment or a new declaration, and never further
    // than a declaration can reasonably be spread.
    constexpr std::size_t kMostLines = 16;
    for (std::size_t pos = 0; pos < stream.size();) {
        std::size_t next = 0;
        const std::string_view line = lineAt(pos, next);
        if (line.empty()) {
            pos = next;
            continue;
        }
        bool declaration = GuidDeclarationAt(line) != GuidDeclaration::None;
        const bool comment = line.substr(0, 2) == "//";
        if (!declaration && !comment) {
            take(line); // a text of one line, the usual case
            pos = next;
            continue;
        }
        std::string text(line);
        std::size_t lines = 1;
        if (comment && next < stream.size()) {
            std::size_t after = 0;
            const std::string_view second = lineAt(next, after);
            if (GuidDeclarationAt(second) != GuidDeclaration::None) {
                text += '\n';
                text += second;
                next = after;
                ++lines;
                declaration = true;
            }
        }
        if (declaration) {
            std::size_t joined = next;
            std::string longer = text;
            while (longer.find(';') == std::string::npos && joined < stream.size() && lines < kMostLines) {
                std::size_t after = 0;
                const std::string_view more = lineAt(joined, after);
                if (more.empty() || more.substr(0, 2) == "//" || GuidDeclarationAt(more) != GuidDeclaration::None)
                    break;
                longer += '\n';
                longer += more;
                joined = after;
                ++lines;
            }
            if (longer.find(';') != std::string::npos) {
                text = std::move(longer);
                next = joined;
            }
        }
        take(text);
        pos = next;
    }
}
