#include "codebase/NameSources.h"

#include "codebase/GuidScanner.h"
#include "codebase/ScanChars.h"
#include "guid/GuidReader.h"

#include <cctype>

namespace tbcode {

namespace {

using scan::IsBlank;
const auto IsNameChar = scan::IsWord;

class Context {
public:
    explicit Context(std::string_view text) : FText(text) {}

    // The last non-blank position before `end`, npos at the start.
    std::size_t Back(std::size_t end) const
    {
        while (end > 0 && IsBlank(FText[end - 1]))
            --end;
        return end == 0 ? npos : end - 1;
    }

    // The C name (with "::") ending at `last`; empty when there is none.
    std::string_view NameEndingAt(std::size_t last, std::size_t* start = nullptr) const
    {
        if (last == npos || !IsNameChar(FText[last]))
            return {};
        std::size_t p = last + 1;
        while (p > 0 && (IsNameChar(FText[p - 1]) || FText[p - 1] == ':'))
            --p;
        if (start)
            *start = p;
        if (std::isdigit(static_cast<unsigned char>(FText[p])))
            return {};
        return FText.substr(p, last + 1 - p);
    }

    // DEFINE_GUID(name, ...), MIDL_DEFINE_GUID(IID, name, ...),
    // IMPLEMENT_OLECREATE(class, "external", ...): the last C name among the
    // arguments before the values.
    std::string MacroName(std::size_t valuesAt) const
    {
        std::size_t p = Back(valuesAt);
        std::string found;
        for (int args = 0; args < 3 && p != npos && FText[p] == ','; ++args) {
            std::size_t last = Back(p), start = 0;
            if (last != npos && FText[last] == '"') {
                const std::size_t open = FText.rfind('"', last - 1);
                if (open == npos)
                    break;
                p = Back(open > 0 && FText[open - 1] == 'L' ? open - 1 : open);
                continue;
            }
            const std::string_view name = NameEndingAt(last, &start);
            if (name.empty())
                break;
            if (found.empty())
                found = name;
            p = Back(start);
        }
        return p != npos && FText[p] == '(' ? found : std::string();
    }

    // "name = {" before a field list.
    std::string AssignedName(std::size_t valuesAt) const
    {
        std::size_t p = Back(valuesAt);
        if (p == npos || FText[p] != '{')
            return {};
        p = Back(p);
        if (p == npos || FText[p] != '=')
            return {};
        return std::string(NameEndingAt(Back(p)));
    }

    bool EndsWith(std::size_t end, std::string_view word) const
    {
        return end >= word.size() && FText.substr(end - word.size(), word.size()) == word &&
               (end == word.size() || !IsNameChar(FText[end - word.size() - 1]));
    }

    // The name of what a GUID attribute stands before: after the closing
    // marks, keywords and blanks, the first C name that is no keyword.
    std::string NameAfter(std::size_t p) const
    {
        static const std::string_view kKeywords[] = {
            "struct",   "class",     "interface", "dispinterface", "coclass", "library", "module",  "typedef",
            "union",    "enum",      "public",    "internal",      "private", "sealed",  "partial", "abstract",
            "static",   "unsafe",    "record",    "DECLSPEC_NOVTABLE", "MIDL_INTERFACE"};
        for (int words = 0; words < 8; ++words) {
            while (p < FText.size() && (IsBlank(FText[p]) || FText[p] == '"' || FText[p] == ')' || FText[p] == ']'))
                ++p;
            std::size_t end = p;
            while (end < FText.size() && IsNameChar(FText[end]))
                ++end;
            if (end == p)
                return {};
            const std::string_view word = FText.substr(p, end - p);
            bool keyword = false;
            for (std::string_view k : kKeywords)
                keyword = keyword || word == k;
            if (!keyword)
                return std::isdigit(static_cast<unsigned char>(word[0])) ? std::string() : std::string(word);
            p = end;
        }
        return {};
    }

    // IDL: "[ ..., uuid(...), ... ] interface IName": the name after the
    // attribute list's closing bracket.
    std::string IdlName(std::size_t after) const
    {
        int depth = 0;
        for (std::size_t p = after; p < FText.size() && p < after + 4096; ++p) {
            const char c = FText[p];
            if (c == '(' || c == '[')
                ++depth;
            else if (c == ')' && depth > 0)
                --depth;
            else if (c == ']' && depth-- == 0)
                return NameAfter(p + 1);
            else if (c == '"') {
                const std::size_t close = FText.find('"', p + 1);
                if (close == npos)
                    return {};
                p = close;
            }
        }
        return {};
    }

    std::string NameOf(const GuidHit& hit) const
    {
        switch (hit.place) {
        case GuidPlace::DefineGuid:
        case GuidPlace::OleCreate:
        case GuidPlace::ValueList: return MacroName(hit.offset);
        case GuidPlace::StaticConst:
        case GuidPlace::FieldList: return AssignedName(hit.offset);
        case GuidPlace::IdlUuid: return IdlName(hit.offset + hit.length);
        case GuidPlace::Dashed:
        case GuidPlace::Braced: {
            // MIDL_INTERFACE("..."), DECLSPEC_UUID("..."), uuid("..."), Guid("...").
            std::size_t p = Back(hit.offset);
            if (p == npos || FText[p] != '"')
                return {};
            p = Back(p);
            if (p == npos || FText[p] != '(')
                return {};
            const std::size_t end = p;
            if (EndsWith(end, "MIDL_INTERFACE") || EndsWith(end, "DECLSPEC_UUID") || EndsWith(end, "uuid") ||
                EndsWith(end, "Guid") || EndsWith(end, "GuidAttribute"))
                return NameAfter(hit.offset + hit.length);
            return {};
        }
        default: return {};
        }
    }

private:
    static constexpr std::size_t npos = std::string_view::npos;
    std::string_view FText;
};

} // namespace

std::vector<FoundName> NamesInSource(std::string_view text)
{
    const Context context(text);
    std::vector<FoundName> found;
    for (const GuidHit& hit : FindGuids(text, false)) {
        std::string name = context.NameOf(hit);
        if (!name.empty())
            found.push_back({hit.digits, std::move(name), hit.line});
    }
    return found;
}

std::vector<FoundName> NamesInCsv(std::string_view text)
{
    std::vector<FoundName> found;
    std::size_t start = 0, line = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        start = 3;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view row = text.substr(start, end - start);
        start = end + 1;
        ++line;
        if (!row.empty() && row.back() == '\r')
            row.remove_suffix(1);
        const std::size_t comma = row.find(',');
        if (comma == std::string_view::npos)
            continue;
        auto unquoted = [](std::string_view s) {
            while (!s.empty() && IsBlank(s.front()))
                s.remove_prefix(1);
            while (!s.empty() && IsBlank(s.back()))
                s.remove_suffix(1);
            std::string out(s);
            if (out.size() >= 2 && out.front() == '"' && out.back() == '"') {
                out = out.substr(1, out.size() - 2);
                for (std::size_t q = out.find("\"\""); q != std::string::npos; q = out.find("\"\"", q + 1))
                    out.erase(q, 1);
            }
            return out;
        };
        const GuidReading reading = ReadGuidText(unquoted(row.substr(0, comma)));
        const std::string name = unquoted(row.substr(comma + 1));
        if (reading.accepted && !name.empty())
            found.push_back({LowerDigits(reading.digits), name, line});
    }
    return found;
}

} // namespace tbcode
