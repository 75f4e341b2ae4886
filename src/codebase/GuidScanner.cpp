#include "codebase/GuidScanner.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tbcode {

namespace {

constexpr std::array<bool, 256> MakeTable(bool words)
{
    std::array<bool, 256> t{};
    for (int c = '0'; c <= '9'; ++c)
        t[c] = true;
    for (int c = 'a'; c <= 'f'; ++c)
        t[c] = t[c - 32] = true;
    if (words) {
        for (int c = 'g'; c <= 'z'; ++c)
            t[c] = t[c - 32] = true;
        t['_'] = true;
    }
    return t;
}
constexpr std::array<bool, 256> kHex = MakeTable(false);
constexpr std::array<bool, 256> kWord = MakeTable(true);

bool IsHex(char c)
{
    return kHex[static_cast<unsigned char>(c)];
}
bool IsWord(char c)
{
    return kWord[static_cast<unsigned char>(c)];
}
bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}


// 8-4-4-4-12 hex digits joined by "-" at text[s].
bool DashedAt(std::string_view text, std::size_t s)
{
    static constexpr unsigned char kDash[36] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0,
                                                1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < 36; ++i)
        if (kDash[i] ? text[s + i] != '-' : !IsHex(text[s + i]))
            return false;
    return true;
}

bool EndsWithNoCase(std::string_view text, std::size_t end, std::string_view word)
{
    if (end < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Lower(text[end - word.size() + i]) != word[i])
            return false;
    return true;
}

void FindDashed(std::string_view text, std::vector<GuidHit>& hits)
{
    const std::size_t n = text.size();
    std::size_t pos = 8;
    while (pos + 28 <= n) {
        const void* found = std::memchr(text.data() + pos, '-', n - 28 - pos + 1);
        if (!found)
            break;
        const std::size_t dash = std::size_t(static_cast<const char*>(found) - text.data());
        const std::size_t s = dash - 8;
        if (!DashedAt(text, s) || (s > 0 && IsWord(text[s - 1])) || (s + 36 < n && IsWord(text[s + 36]))) {
            pos = dash + 1;
            continue;
        }
        GuidHit hit;
        hit.offset = s;
        hit.length = 36;
        const char before = s > 0 ? text[s - 1] : '\0';
        const char after = s + 36 < n ? text[s + 36] : '\0';
        if (before == '{' && after == '}') {
            hit.place = GuidPlace::Braced;
            hit.offset = s - 1;
            hit.length = 38;
        } else if (before == '(' && after == ')') {
            const bool idl = EndsWithNoCase(text, s - 1, "uuid") && (s < 6 || !IsWord(text[s - 6]));
            hit.place = idl ? GuidPlace::IdlUuid : GuidPlace::Parenthesised;
            hit.offset = s - 1;
            hit.length = 38;
        } else if (EndsWithNoCase(text, s, "urn:uuid:")) {
            hit.place = GuidPlace::Urn;
        }
        hit.digits.reserve(32);
        for (std::size_t i = s; i < s + 36; ++i)
            if (text[i] != '-')
                hit.digits += Lower(text[i]);
        hits.push_back(std::move(hit));
        pos = s + 36 + 8;
    }
}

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
            if (hit.place == GuidPlace::ValueList && !FExact)
                return false;
        }
        hit.offset = start;
        hit.length = end - start;
        hit.digits = LowerDigits(FDigits);
        return true;
    }

private:
    void SkipBlanks()
    {
        while (FPos < FText.size() && IsBlank(FText[FPos]))
            ++FPos;
    }

    bool Mark(char c)
    {
        std::size_t p = FPos;
        while (p < FText.size() && IsBlank(FText[p]))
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
        FDigits.append(FText.substr(d, k - d));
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
        while (end > 0 && IsBlank(FText[end - 1]))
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

void FindLists(std::string_view text, std::vector<GuidHit>& hits)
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

void FindBare(std::string_view text, std::vector<GuidHit>& hits)
{
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        if (!IsHex(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && IsHex(text[j]))
            ++j;
        if (j - i == 32 && (i == 0 || !IsWord(text[i - 1])) && (j == n || !IsWord(text[j]))) {
            GuidHit hit;
            hit.offset = i;
            hit.length = 32;
            hit.place = GuidPlace::Bare;
            hit.digits = LowerDigits(std::string(text.substr(i, 32)));
            hits.push_back(std::move(hit));
        }
        while (j < n && IsWord(text[j]))
            ++j;
        i = j;
    }
}

bool UpperCaseText(std::string_view text)
{
    bool upper = false;
    for (char c : text) {
        if (c >= 'a' && c <= 'f')
            return false;
        upper = upper || (c >= 'A' && c <= 'F');
    }
    return upper;
}

std::string InCase(std::string digits, bool upper)
{
    if (upper)
        for (char& c : digits)
            if (c >= 'a' && c <= 'f')
                c = char(c - 32);
    return digits;
}

} // namespace

std::string LowerDigits(std::string digits)
{
    for (char& c : digits)
        c = Lower(c);
    return digits;
}

const char* PlaceName(GuidPlace place)
{
    switch (place) {
    case GuidPlace::Dashed: return "dashed";
    case GuidPlace::Braced: return "braced";
    case GuidPlace::Parenthesised: return "parenthesised";
    case GuidPlace::Urn: return "urn";
    case GuidPlace::IdlUuid: return "uuid()";
    case GuidPlace::StaticConst: return "static const GUID";
    case GuidPlace::DefineGuid: return "DEFINE_GUID";
    case GuidPlace::OleCreate: return "IMPLEMENT_OLECREATE";
    case GuidPlace::FieldList: return "field list";
    case GuidPlace::ValueList: return "value list";
    case GuidPlace::Bare: return "bare";
    }
    return "";
}

std::vector<GuidHit> FindGuids(std::string_view text, bool bare)
{
    std::vector<GuidHit> hits;
    FindDashed(text, hits);
    FindLists(text, hits);
    if (bare)
        FindBare(text, hits);
    std::sort(hits.begin(), hits.end(), [](const GuidHit& a, const GuidHit& b) { return a.offset < b.offset; });
    std::size_t line = 1, lineStart = 0, counted = 0;
    for (GuidHit& hit : hits) {
        for (const char* p = text.data() + counted;;) {
            const void* nl = std::memchr(p, '\n', hit.offset - std::size_t(p - text.data()));
            if (!nl)
                break;
            ++line;
            p = static_cast<const char*>(nl) + 1;
            lineStart = std::size_t(p - text.data());
        }
        counted = hit.offset;
        hit.line = line;
        hit.column = hit.offset - lineStart + 1;
    }
    return hits;
}

std::string RewriteHit(std::string_view hitText, GuidPlace place, const std::string& digits)
{
    std::string out(hitText);
    const bool upper = UpperCaseText(hitText);
    const std::string wanted = InCase(digits, upper);
    const bool list = place == GuidPlace::StaticConst || place == GuidPlace::DefineGuid ||
                      place == GuidPlace::OleCreate || place == GuidPlace::FieldList ||
                      place == GuidPlace::ValueList;
    if (!list) {
        std::size_t k = 0;
        for (char& c : out)
            if (IsHex(c) && k < wanted.size())
                c = wanted[k++];
        return out;
    }
    static constexpr std::size_t kWidths[11] = {8, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2};
    std::string result;
    std::size_t field = 0, from = 0, taken = 0;
    for (std::size_t p = 0; p + 1 < hitText.size() && field < 11; ++p) {
        if (hitText[p] != '0' || Lower(hitText[p + 1]) != 'x' || (p > 0 && IsWord(hitText[p - 1])))
            continue;
        const std::size_t d = p + 2;
        std::size_t k = d;
        while (k < hitText.size() && IsHex(hitText[k]))
            ++k;
        const std::size_t width = kWidths[field];
        std::string value = wanted.substr(taken, width);
        if (k - d < width) {
            // A value written shorter than its field: as short as it fits.
            const std::size_t zeros = std::min(value.find_first_not_of('0'), width - 1);
            value.erase(0, zeros);
            if (value.size() < k - d)
                value.insert(0, k - d - value.size(), '0');
        }
        result.append(hitText.substr(from, d - from));
        result += value;
        from = k;
        taken += width;
        ++field;
        p = k - 1;
    }
    result.append(hitText.substr(from));
    return result;
}

} // namespace tbcode
