#include "cli/EntryJson.h"

#include <cstdio>

namespace tbcli {

namespace {

void AppendJsonString(std::string& out, const std::string& text)
{
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

void AppendUtf8(std::string& out, unsigned long cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// A small reader for the one shape this tool exchanges.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : FText(text) {}

    StoredEntries ReadEntries()
    {
        StoredEntries entries;
        SkipSpace();
        if (FPos + 3 <= FText.size() && FText.compare(FPos, 3, "\xEF\xBB\xBF") == 0)
            FPos += 3, SkipSpace();
        Expect('[');
        SkipSpace();
        if (Peek() == ']') {
            ++FPos;
        } else {
            for (;;) {
                entries.push_back(ReadEntry(entries.size() + 1));
                SkipSpace();
                if (Peek() == ',') { ++FPos; SkipSpace(); continue; }
                Expect(']');
                break;
            }
        }
        SkipSpace();
        if (FPos != FText.size())
            Fail("unexpected text after the array");
        return entries;
    }

private:
    StoredEntry ReadEntry(std::size_t number)
    {
        StoredEntry entry;
        bool haveId = false, haveGuid = false;
        Expect('{');
        SkipSpace();
        if (Peek() == '}') {
            ++FPos;
        } else {
            for (;;) {
                SkipSpace();
                const std::string name = ReadString();
                SkipSpace();
                Expect(':');
                SkipSpace();
                if (name == "id" || name == "guid" || name == "description") {
                    if (Peek() != '"')
                        Fail("\"" + name + "\" must be a string");
                    std::string value = ReadString();
                    if (name == "id") entry.id = value, haveId = true;
                    else if (name == "guid") entry.guid = value, haveGuid = true;
                    else entry.description = value;
                } else {
                    SkipValue();
                }
                SkipSpace();
                if (Peek() == ',') { ++FPos; continue; }
                Expect('}');
                break;
            }
        }
        if (!haveId || !haveGuid)
            Fail("entry " + std::to_string(number) + " lacks \"" + (haveId ? "guid" : "id") + "\"");
        return entry;
    }

    void SkipValue()
    {
        const char c = Peek();
        if (c == '"') { ReadString(); return; }
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++FPos;
            SkipSpace();
            if (Peek() == close) { ++FPos; return; }
            for (;;) {
                SkipSpace();
                if (close == '}') { ReadString(); SkipSpace(); Expect(':'); SkipSpace(); }
                SkipValue();
                SkipSpace();
                if (Peek() == ',') { ++FPos; continue; }
                Expect(close);
                return;
            }
        }
        // number, true, false, null
        const std::size_t start = FPos;
        while (FPos < FText.size() && std::string("+-.0123456789eEtrufalsn").find(FText[FPos]) != std::string::npos)
            ++FPos;
        if (FPos == start)
            Fail("a value is missing");
    }

    std::string ReadString()
    {
        Expect('"');
        std::string out;
        for (;;) {
            if (FPos >= FText.size())
                Fail("unterminated string");
            const unsigned char c = FText[FPos++];
            if (c == '"')
                return out;
            if (c < 0x20)
                Fail("control character in a string");
            if (c != '\\') { out += char(c); continue; }
            if (FPos >= FText.size())
                Fail("unterminated string");
            const char e = FText[FPos++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned long cp = ReadHex4();
                if (cp >= 0xD800 && cp < 0xDC00) {
                    if (FText.compare(FPos, 2, "\\u") != 0)
                        Fail("lone surrogate in a string");
                    FPos += 2;
                    const unsigned long low = ReadHex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        Fail("lone surrogate in a string");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp < 0xE000) {
                    Fail("lone surrogate in a string");
                }
                AppendUtf8(out, cp);
                break;
            }
            default:
                Fail("bad escape in a string");
            }
        }
    }

    unsigned long ReadHex4()
    {
        if (FPos + 4 > FText.size())
            Fail("bad \\u escape");
        unsigned long v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = FText[FPos++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= c - '0';
            else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
            else Fail("bad \\u escape");
        }
        return v;
    }

    char Peek() const { return FPos < FText.size() ? FText[FPos] : '\0'; }

    void Expect(char c)
    {
        if (Peek() != c)
            Fail(std::string("expected '") + c + "'");
        ++FPos;
    }

    void SkipSpace()
    {
        while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t' || FText[FPos] == '\n' || FText[FPos] == '\r'))
            ++FPos;
    }

    [[noreturn]] void Fail(const std::string& why) const
    {
        std::size_t line = 1;
        for (std::size_t i = 0; i < FPos && i < FText.size(); ++i)
            line += FText[i] == '\n';
        throw EntryFormatError{"JSON line " + std::to_string(line) + ": " + why};
    }

    const std::string& FText;
    std::size_t FPos = 0;
};

} // namespace

std::string EntriesToJson(const StoredEntries& entries)
{
    std::string out = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out += i ? ",\n  {" : "\n  {";
        out += "\"id\": ";
        AppendJsonString(out, entries[i].id);
        out += ", \"guid\": ";
        AppendJsonString(out, entries[i].guid);
        out += ", \"description\": ";
        AppendJsonString(out, entries[i].description);
        out += "}";
    }
    out += entries.empty() ? "]\n" : "\n]\n";
    return out;
}

StoredEntries EntriesFromJson(const std::string& text)
{
    return JsonReader(text).ReadEntries();
}

} // namespace tbcli
