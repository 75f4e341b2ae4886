#include "codebase/ValueLists.h"

#include "codebase/ScanChars.h"

#include <cstring>

namespace tbcode {

using namespace scan;

namespace {

// Reads a C declaration backwards from the first value of its list: past
// blanks and the backslashes that continue a macro's lines, over the names,
// strings and <placeholders> among a macro's arguments.
class ListDeclarationReader {
public:
    explicit ListDeclarationReader(std::string_view text) : FText(text) {}

    ListDeclaration Read(std::size_t valuesAt, bool braced) const
    {
        return braced ? Structure(valuesAt) : Macro(valuesAt);
    }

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

    std::string_view WordEndingAt(std::size_t last) const
    {
        if (last == std::string_view::npos || !IsWord(FText[last]))
            return {};
        std::size_t p = last + 1;
        while (p > 0 && IsWord(FText[p - 1]))
            --p;
        return FText.substr(p, last + 1 - p);
    }

private:
    // The C name (with "::") that ends at `last`; "" when the word there is
    // none or starts with a digit.
    std::string_view CNameEndingAt(std::size_t last) const
    {
        if (last == std::string_view::npos || !IsWord(FText[last]))
            return {};
        const std::size_t start = NameStart(last);
        if (start == std::string_view::npos || (FText[start] >= '0' && FText[start] <= '9'))
            return {};
        return FText.substr(start, last + 1 - start);
    }

    // DEFINE_GUID(name, ...), IMPLEMENT_OLECREATE(class, "name", ...), or
    // another macro with a name or two before the values: the name is the
    // C name nearest the values, when every argument before them is a name
    // or a string.
    ListDeclaration Macro(std::size_t start) const
    {
        std::string_view name;
        bool names = true;
        std::size_t p = Back(start);
        for (int args = 0; args < 3 && p != std::string_view::npos && FText[p] == ','; ++args) {
            const std::size_t last = Back(p);
            if (last == std::string_view::npos)
                break;
            const std::size_t word = NameStart(last);
            if (word == std::string_view::npos)
                break;
            if (FText[last] != '"') {
                const std::string_view c = CNameEndingAt(last);
                names = names && !c.empty();
                if (name.empty())
                    name = c;
            }
            p = Back(word);
            if (p != std::string_view::npos && FText[p] == '(') {
                const std::string_view macro = WordEndingAt(Back(p));
                const GuidPlace place = macro == "DEFINE_GUID"           ? GuidPlace::DefineGuid
                                        : macro == "IMPLEMENT_OLECREATE" ? GuidPlace::OleCreate
                                                                         : GuidPlace::ValueList;
                return {place, names ? name : std::string_view(), !macro.empty()};
            }
        }
        return {};
    }

    // "static const GUID name = {...}" (or another GUID type's name), "name =
    // {...}", "#define NAME {...}", or the field list alone.
    ListDeclaration Structure(std::size_t start) const
    {
        ListDeclaration found{GuidPlace::FieldList, {}, false};
        const std::size_t brace = Back(start);
        if (brace == std::string_view::npos || FText[brace] != '{')
            return found;
        const std::size_t p = Back(brace);
        if (p == std::string_view::npos || FText[p] != '=')
            return {GuidPlace::FieldList, DefinedName(p), false};
        const std::size_t last = Back(p);
        found.name = CNameEndingAt(last);
        const std::size_t name = NameStart(last == std::string_view::npos ? 0 : last);
        if (name == std::string_view::npos || name == 0)
            return found;
        if (WordEndingAt(Back(name)) == "GUID")
            found.place = GuidPlace::StaticConst;
        return found;
    }

public:
    // The NAME of "#define NAME" that ends at `last`; "" when it is none.
    std::string_view DefinedName(std::size_t last) const
    {
        const std::string_view name = CNameEndingAt(last);
        if (name.empty() || name.find(':') != std::string_view::npos)
            return {};
        const std::size_t define = Back(last + 1 - name.size());
        if (WordEndingAt(define) != "define")
            return {};
        const std::size_t hash = Back(define + 1 - 6);
        return hash != std::string_view::npos && FText[hash] == '#' ? name : std::string_view();
    }

    std::string_view FText;
};

// Reads the value lists of the declarations: "0x" and up to a field's width
// of hex digits, an integer suffix, separated by commas, the last eight
// values in braces (a GUID structure's field list) or not (DEFINE_GUID's).
class ListReader {
public:
    explicit ListReader(std::string_view text) : FText(text), FBack(text) {}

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
            hit.place = FBack.Read(start, true).place;
        } else {
            const ListDeclaration declaration = FBack.Read(start, false);
            hit.place = declaration.place;
            FExact = FExact || declaration.macro; // a macro's values are a GUID's whatever their width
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

    bool Gap(std::size_t p) const { return FBack.Gap(p); }
    std::size_t Back(std::size_t end) const { return FBack.Back(end); }
    std::size_t NameStart(std::size_t last) const { return FBack.NameStart(last); }
    std::string_view WordEndingAt(std::size_t last) const { return FBack.WordEndingAt(last); }

    std::string_view FText;
    ListDeclarationReader FBack;
    std::size_t FPos = 0;
    std::string FDigits;
    bool FExact = true;
};

} // namespace

ListDeclaration DeclarationBefore(std::string_view text, std::size_t valuesAt, bool braced)
{
    return ListDeclarationReader(text).Read(valuesAt, braced);
}

std::string_view DefinedNameAt(std::string_view text, std::size_t last)
{
    return ListDeclarationReader(text).DefinedName(last);
}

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
