// The source-code declarations and their value lists, read part by part so
// that a refusal says what was expected where.
#include "guid/GuidDeclarations.h"

#include "guid/GuidChars.h"

#include <cctype>
#include <string>

namespace {

using namespace guidchars;

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

} // namespace

// Judges only the first word, at the very start of the text, and that word must end there:
// "statics" or "DEFINE_GUIDS" give None.
GuidDeclaration GuidDeclarationAt(std::string_view text)
{
    auto word = [&](std::string_view w) {
        return text.substr(0, w.size()) == w && (text.size() == w.size() || !IsNameChar(text[w.size()]));
    };
    if (word("static"))
        return GuidDeclaration::StaticConst;
    if (word("DEFINE_GUID"))
        return GuidDeclaration::DefineGuid;
    if (word("IMPLEMENT_OLECREATE"))
        return GuidDeclaration::OleCreate;
    return GuidDeclaration::None;
}

namespace {

// Reads one source-code declaration, blanks and line breaks allowed between
// its parts, and collects the hex digits of its eleven values.
class DeclarationReader {
public:
    explicit DeclarationReader(std::string_view text) : FText(text) {}

    // Each part skips blanks and fails with a message at the first mismatch, and && stops at that
    // failure, so FWhy holds only the first refusal. One ';' may follow the declaration, then only
    // blanks.
    GuidReading Read()
    {
        const GuidDeclaration kind = GuidDeclarationAt(FText);
        const char* what = kind == GuidDeclaration::StaticConst ? "static const GUID" :
                           kind == GuidDeclaration::DefineGuid  ? "DEFINE_GUID" : "IMPLEMENT_OLECREATE";
        FWhat = what;
        bool ok = true;
        if (kind == GuidDeclaration::StaticConst) {
            ok = Word("static") && Word("const") && Word("GUID") && Name() && Mark('=') && Initializer();
        } else {
            // DEFINE_GUID takes one name before the values and IMPLEMENT_OLECREATE takes two, the
            // second often a string.
            ok = Word(what) && Mark('(') && Name() && Mark(',') &&
                 (kind == GuidDeclaration::DefineGuid || (Name() && Mark(','))) && Value(8) && Mark(',') && Value(4) &&
                 Mark(',') && Value(4) && Mark(',') && Bytes() && Mark(')');
        }
        if (!ok)
            return GuidReading::Refused(FWhy);
        SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == ';')
            ++FPos;
        SkipBlanks();
        if (FPos != FText.size())
            return GuidReading::Refused(Expected("nothing more"));
        // The digits are 32 in all: 8, 4 and 4, then eight bytes of 2, each value zero-padded to
        // its width.
        return GuidReading::Accepted(FDigits);
    }

    // The initializer alone, as .NET's "X" format writes it.
    GuidReading ReadInitializer()
    {
        FWhat = ".NET \"X\"";
        if (!Initializer())
            return GuidReading::Refused(FWhy);
        SkipBlanks();
        if (FPos != FText.size())
            return GuidReading::Refused(Expected("nothing more"));
        return GuidReading::Accepted(FDigits);
    }

private:
    // The form is {0x..., 0x..., 0x..., {eight bytes}}, with the bytes in an inner pair of braces.
    bool Initializer()
    {
        return Mark('{') && Value(8) && Mark(',') && Value(4) && Mark(',') && Value(4) && Mark(',') && Mark('{') &&
               Bytes() && Mark('}') && Mark('}');
    }

    void SkipBlanks()
    {
        while (FPos < FText.size() && IsBlank(FText[FPos]))
            ++FPos;
    }

    // Keeps the refusal in FWhy. It shows the place by up to 16 characters of what follows, with
    // "..." when more remains, or says "at the end".
    std::string Expected(const std::string& what)
    {
        std::string where = "at the end";
        if (FPos < FText.size()) {
            const std::string_view rest = FText.substr(FPos, 16);
            where = "at \"" + std::string(rest) + (FText.size() - FPos > 16 ? "...\"" : "\"");
        }
        FWhy = "the " + FWhat + " declaration is cut short or altered: " + what + " was expected " + where;
        return FWhy;
    }

    bool Fail(const std::string& what)
    {
        Expected(what);
        return false;
    }

    bool Word(std::string_view word)
    {
        SkipBlanks();
        const std::string_view rest = FText.substr(FPos);
        // A word may not run on into a name character: "constant" does not match "const".
        if (rest.substr(0, word.size()) != word || (rest.size() > word.size() && IsNameChar(rest[word.size()])))
            return Fail("\"" + std::string(word) + "\"");
        FPos += word.size();
        return true;
    }

    bool Mark(char c)
    {
        SkipBlanks();
        if (FPos >= FText.size() || FText[FPos] != c)
            return Fail(std::string("\"") + c + "\"");
        ++FPos;
        return true;
    }

    // A name: the placeholder in angle brackets, a C name (with "::"), or a
    // string, as the external name of IMPLEMENT_OLECREATE often is.
    bool Name()
    {
        SkipBlanks();
        const std::size_t start = FPos;
        // A placeholder such as <name> needs at least one character between its brackets, and all
        // of them must be name characters.
        if (FPos < FText.size() && FText[FPos] == '<') {
            const std::size_t close = FText.find('>', FPos);
            if (close != std::string_view::npos && close > FPos + 1) {
                bool plain = true;
                for (std::size_t i = FPos + 1; i < close; ++i)
                    plain = plain && IsNameChar(FText[i]);
                if (plain) {
                    FPos = close + 1;
                    return true;
                }
            }
            return Fail("a name");
        }
        // An L before the quote marks a wide string literal and is skipped.
        if (FPos + 1 < FText.size() && FText[FPos] == 'L' && FText[FPos + 1] == '"')
            ++FPos;
        if (FPos < FText.size() && FText[FPos] == '"') {
            // The string must close on the same line; a backslash skips the next character, so \"
            // does not end it.
            for (std::size_t i = FPos + 1; i < FText.size() && FText[i] != '\n'; ++i) {
                if (FText[i] == '\\')
                    ++i;
                else if (FText[i] == '"') {
                    FPos = i + 1;
                    return true;
                }
            }
            FPos = start;
            return Fail("a name");
        }
        while (FPos < FText.size() && (IsNameChar(FText[FPos]) || FText[FPos] == ':'))
            ++FPos;
        // A name may not start with a digit. On failure the position goes back, so the message
        // quotes the text from the name's start.
        if (FPos == start || std::isdigit(static_cast<unsigned char>(FText[start])))
            return FPos = start, Fail("a name");
        return true;
    }

    // "0x" and up to `width` hex digits (shorter values are zero-padded),
    // then an optional integer suffix such as L or UL.
    bool Value(std::size_t width)
    {
        SkipBlanks();
        const std::size_t start = FPos;
        // The prefix is required; a value with no digits, or with more than width of them, fails.
        if (FText.substr(FPos, 2) != "0x" && FText.substr(FPos, 2) != "0X")
            return Fail("a hex value such as 0x" + std::string(width, '0'));
        FPos += 2;
        std::size_t n = 0;
        while (FPos + n < FText.size() && IsHex(FText[FPos + n]))
            ++n;
        if (n == 0 || n > width) {
            FPos = start;
            return Fail("a hex value of at most " + std::to_string(width) + " digits");
        }
        // Width 8 and 0x1A give "0000001A".
        FDigits += std::string(width - n, '0');
        FDigits += FText.substr(FPos, n);
        FPos += n;
        // Any run of u, U, l and L is taken as the suffix, whatever its order.
        while (FPos < FText.size() && (FText[FPos] == 'u' || FText[FPos] == 'U' || FText[FPos] == 'l' || FText[FPos] == 'L'))
            ++FPos;
        // A value that runs on into other name characters, such as 0x12G, is refused from its
        // start.
        if (FPos < FText.size() && IsNameChar(FText[FPos])) {
            FPos = start;
            return Fail("a hex value of at most " + std::to_string(width) + " digits");
        }
        return true;
    }

    // Eight byte values separated by commas.
    bool Bytes()
    {
        // Commas come only between the bytes, not before the first or after the last.
        for (int i = 0; i < 8; ++i)
            if ((i > 0 && !Mark(',')) || !Value(2))
                return false;
        return true;
    }

    // FPos moves past each part as it is read, and FDigits gathers the padded digits of the values
    // in order.
    std::string_view FText;
    std::size_t FPos = 0;
    std::string FDigits;
    std::string FWhat;
    std::string FWhy;
};

} // namespace

GuidReading ReadGuidDeclaration(std::string_view text)
{
    return DeclarationReader(text).Read();
}

GuidReading ReadGuidValues(std::string_view text)
{
    // Blanks around the values are trimmed here, while ReadGuidDeclaration passes its text as it
    // is.
    return DeclarationReader(Trimmed(text)).ReadInitializer();
}
