#include "codebase/ValueLists.h"

#include "codebase/ScanChars.h"

#include <cstring>

namespace tbcode {

using namespace scan;

namespace {

// Reads the value lists of the declarations: "0x" and up to a field's width
// of hex digits, an integer suffix, separated by commas, the last eight
// values in braces (a GUID structure's field list) or not (DEFINE_GUID's).
class ListReader {
public:
    explicit ListReader(std::string_view text) : FText(text) {}

    // A list starting at `start` (its first "0"); fills the hit on success.
    bool Read(std::size_t start, GuidHit& hit)
    {
        FPos = start;
        FDigits.clear();
        FExact = true;
        if (!Value(8) || !Mark(',') || !Value(4) || !Mark(',') || !Value(4) || !Mark(','))
            return false;
        const bool braced = Mark('{');
        for (int i = 0; i < 8; ++i)
            if ((i > 0 && !Mark(',')) || !Value(2))
                return false;
        const std::size_t end = FPos;
        if (braced) {
            if (!Mark('}'))
                return false;
            hit.place = StructurePlace(start);
        } else {
            hit.place = MacroPlace(start);
            // Eleven values of a longer array of numbers are no GUID.
            if (ValueFollows() || ValueBefore(start))
                return false;
            // Shortened values ("0x9, 0x17") are a GUID's only where nothing
            // else can be meant: eleven values alone in braces, or a macro's.
            if (hit.place == GuidPlace::ValueList && !FExact && !Enclosed(start, end) && !Defined(start))
                return false;
        }
        hit.offset = start;
        hit.length = end - start;
        hit.digits = FDigits;
        return true;
    }

private:
    // A blank, or a backslash that continues a macro's line.
    bool Gap(std::size_t p) const
    {
        if (IsBlank(FText[p]))
            return true;
        if (FText[p] != '\\')
            return false;
        const std::size_t q = p + 1 < FText.size() && FText[p + 1] == '\r' ? p + 2 : p + 1;
        return q < FText.size() && FText[q] == '\n';
    }

    void SkipBlanks()
    {
        while (FPos < FText.size() && Gap(FPos))
            ++FPos;
    }

    bool Enclosed(std::size_t start, std::size_t end) const
    {
        const std::size_t open = Back(start);
        std::size_t close = end;
        while (close < FText.size() && Gap(close))
            ++close;
        return open != std::string_view::npos && FText[open] == '{' && close < FText.size() && FText[close] == '}';
    }

    // "#define NAME" just before the values.
    bool Defined(std::size_t start) const
    {
        const std::size_t last = Back(start);
        if (last == std::string_view::npos || !IsWord(FText[last]))
            return false;
        const std::size_t name = NameStart(last);
        return name != std::string_view::npos && WordEndingAt(Back(name)) == "define";
    }

    bool Mark(char c)
    {
        std::size_t p = FPos;
        while (p < FText.size() && Gap(p))
            ++p;
        if (p >= FText.size() || FText[p] != c)
            return false;
        FPos = p + 1;
        SkipBlanks();
        return true;
    }

    bool Value(std::size_t width)
    {
        const std::size_t n = FText.size();
        if (FPos + 2 >= n || FText[FPos] != '0' || Lower(FText[FPos + 1]) != 'x')
            return false;
        const std::size_t d = FPos + 2;
        std::size_t k = d;
        while (k < n && IsHex(FText[k]) && k - d <= width)
            ++k;
        if (k == d || k - d > width)
            return false;
        FExact = FExact && k - d == width;
        FDigits.append(width - (k - d), '0');
        for (std::size_t i = d; i < k; ++i)
            FDigits += Lower(FText[i]);
        FPos = k;
        while (FPos < n && (FText[FPos] == 'u' || FText[FPos] == 'U' || FText[FPos] == 'l' || FText[FPos] == 'L'))
            ++FPos;
        return FPos >= n || !IsWord(FText[FPos]);
    }

    bool ValueFollows() const
    {
        std::size_t p = FPos;
        while (p < FText.size() && IsBlank(FText[p]))
            ++p;
        if (p >= FText.size() || FText[p] != ',')
            return false;
        ++p;
        while (p < FText.size() && IsBlank(FText[p]))
            ++p;
        return p + 1 < FText.size() && FText[p] == '0' && Lower(FText[p + 1]) == 'x';
    }

    // Position of the last non-blank character before `end`, or npos.
    std::size_t Back(std::size_t end) const
    {
        while (end > 0 && Gap(end - 1))
            --end;
        return end == 0 ? std::string_view::npos : end - 1;
    }

    // The start of the word (or string, or <placeholder>) that ends at `last`.
    std::size_t NameStart(std::size_t last) const
    {
        if (FText[last] == '"' || FText[last] == '>') {
            const char open = FText[last] == '"' ? '"' : '<';
            const std::size_t from = last >= 200 ? last - 200 : 0;
            for (std::size_t p = last; p-- > from;)
                if (FText[p] == open)
                    return p > 0 && FText[p - 1] == 'L' ? p - 1 : p;
            return std::string_view::npos;
        }
        std::size_t p = last + 1;
        while (p > 0 && (IsWord(FText[p - 1]) || FText[p - 1] == ':'))
            --p;
        return p == last + 1 ? std::string_view::npos : p;
    }

    bool ValueBefore(std::size_t start) const
    {
        const std::size_t comma = Back(start);
        if (comma == std::string_view::npos || FText[comma] != ',')
            return false;
        const std::size_t last = Back(comma);
        if (last == std::string_view::npos || !IsWord(FText[last]))
            return false;
        const std::size_t word = NameStart(last);
        return word != std::string_view::npos && word + 1 < FText.size() && FText[word] == '0' &&
               Lower(FText[word + 1]) == 'x';
    }

    std::string_view WordEndingAt(std::size_t last) const
    {
        if (last == std::string_view::npos || !IsWord(FText[last]))
            return {};
        std::size_t p = last + 1;
        while (p > 0 && IsWord(FText[p - 1]))
            --p;
        return FText.substr(p, last + 1 - p);
    }

    // DEFINE_GUID(name, ...), IMPLEMENT_OLECREATE(class, "name", ...), or
    // another macro with a name or two before the values.
    GuidPlace MacroPlace(std::size_t start) const
    {
        std::size_t p = Back(start);
        for (int names = 0; names < 3 && p != std::string_view::npos && FText[p] == ','; ++names) {
            const std::size_t last = Back(p);
            if (last == std::string_view::npos)
                break;
            const std::size_t name = NameStart(last);
            if (name == std::string_view::npos)
                break;
            p = Back(name);
            if (p != std::string_view::npos && FText[p] == '(') {
                const std::string_view macro = WordEndingAt(Back(p));
                if (macro == "DEFINE_GUID")
                    return GuidPlace::DefineGuid;
                if (macro == "IMPLEMENT_OLECREATE")
                    return GuidPlace::OleCreate;
                if (!macro.empty()) {
                    FExact = true; // a macro's values are a GUID's whatever their width
                    return GuidPlace::ValueList;
                }
            }
        }
        return GuidPlace::ValueList;
    }

    // "static const GUID name = {...}" (or another GUID type's name), or the
    // field list alone.
    GuidPlace StructurePlace(std::size_t start) const
    {
        std::size_t p = Back(start);
        if (p == std::string_view::npos || FText[p] != '{')
            return GuidPlace::FieldList;
        p = Back(p);
        if (p == std::string_view::npos || FText[p] != '=')
            return GuidPlace::FieldList;
        const std::size_t name = NameStart(Back(p) == std::string_view::npos ? 0 : Back(p));
        if (name == std::string_view::npos || name == 0)
            return GuidPlace::FieldList;
        const std::string_view type = WordEndingAt(Back(name));
        return type == "GUID" ? GuidPlace::StaticConst : GuidPlace::FieldList;
    }

    std::string_view FText;
    std::size_t FPos = 0;
    std::string FDigits;
    mutable bool FExact = true;
};

} // namespace

void FindValueLists(std::string_view text, std::vector<GuidHit>& hits)
{
    ListReader reader(text);
    const std::size_t n = text.size();
    for (const char x : {'x', 'X'}) {
        std::size_t pos = 1;
        while (pos < n) {
            const void* found = std::memchr(text.data() + pos, x, n - pos);
            if (!found)
                break;
            const std::size_t at = std::size_t(static_cast<const char*>(found) - text.data());
            pos = at + 1;
            if (text[at - 1] != '0' || (at >= 2 && IsWord(text[at - 2])))
                continue;
            GuidHit hit;
            if (reader.Read(at - 1, hit)) {
                pos = hit.offset + hit.length;
                hits.push_back(std::move(hit));
            }
        }
    }
}

} // namespace tbcode
