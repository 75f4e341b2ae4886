// The streaming JSON writer. Each call hands its text to the sink in one
// piece, so a sink that buffers never sees a UTF-8 sequence cut in two.
#include "json/JsonStream.h"

#include "guid/GuidChars.h"

#include <stdexcept>

namespace tbjson {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The bytes that may follow the lead byte of a UTF-8 sequence: the second
// byte's range (narrower after E0, ED, F0 and F4, which rules out overlong
// forms, surrogates and code points past U+10FFFF) and how many follow.
struct Lead {
    unsigned char low, high;
    int following;
};

bool ReadLead(unsigned char byte, Lead& lead)
{
    if (byte >= 0xC2 && byte <= 0xDF)
        lead = {0x80, 0xBF, 1};
    else if (byte == 0xE0)
        lead = {0xA0, 0xBF, 2};
    else if (byte == 0xED)
        lead = {0x80, 0x9F, 2};
    else if (byte >= 0xE1 && byte <= 0xEF)
        lead = {0x80, 0xBF, 2};
    else if (byte == 0xF0)
        lead = {0x90, 0xBF, 3};
    else if (byte >= 0xF1 && byte <= 0xF3)
        lead = {0x80, 0xBF, 3};
    else if (byte == 0xF4)
        lead = {0x80, 0x8F, 3};
    else
        return false;
    return true;
}

void AppendEscaped(std::string& out, unsigned char c)
{
    switch (c) {
    case '\b': out += "\\b"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\f': out += "\\f"; break;
    case '\r': out += "\\r"; break;
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    default:
        if (c < 0x20) {
            out += "\\u00";
            guidchars::AppendHex(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
}

// A sequence cut short by a byte that cannot continue it is replaced as one
// character, and that byte is then read afresh; a byte that can begin
// nothing is replaced alone.
void AppendUtf8(std::string& out, std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            AppendEscaped(out, c);
            ++i;
            continue;
        }
        Lead lead;
        if (!ReadLead(c, lead)) {
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        bool whole = true;
        for (int k = 0; k < lead.following; ++k, ++end) {
            const unsigned char low = k == 0 ? lead.low : 0x80;
            const unsigned char high = k == 0 ? lead.high : 0xBF;
            if (end >= text.size() || static_cast<unsigned char>(text[end]) < low ||
                static_cast<unsigned char>(text[end]) > high) {
                whole = false;
                break;
            }
        }
        if (whole)
            out.append(text.substr(i, end - i));
        else
            out += kReplacement;
        i = end;
    }
}

[[noreturn]] void Misuse(const char* what)
{
    throw std::logic_error(std::string("JsonStream: ") + what);
}

} // namespace

std::string Quoted(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    AppendUtf8(out, utf8);
    out += '"';
    return out;
}

JsonStream::JsonStream(Sink sink, int indent) : JsonStream(std::move(sink), JsonLayout{indent}) {}

JsonStream::JsonStream(Sink sink, JsonLayout layout) : FSink(std::move(sink)), FLayout(layout) {}

void JsonStream::LineBreak(std::size_t depth)
{
    FPiece += '\n';
    FPiece.append(depth * static_cast<std::size_t>(FLayout.indent), ' ');
}

void JsonStream::Separate()
{
    Open& open = FOpen.back();
    if (open.members)
        FPiece += ',';
    if (!open.oneLine)
        LineBreak(FOpen.size());
    else if (open.members && FLayout.spaced)
        FPiece += ' ';
    ++open.members;
}

void JsonStream::BeforeValue()
{
    if (FOpen.empty())
        return;
    if (FOpen.back().object) {
        if (!FKeyWritten)
            Misuse("a value in an object needs a key first");
        FKeyWritten = false;
        return;
    }
    Separate();
}

void JsonStream::Begin(bool object, char bracket)
{
    BeforeValue();
    const std::size_t depth = FOpen.size();
    const bool oneLine = FLayout.indent <= 0 || (!FOpen.empty() && FOpen.back().oneLine) ||
                         (FLayout.oneLineFrom >= 0 && depth >= static_cast<std::size_t>(FLayout.oneLineFrom));
    FOpen.push_back({object, oneLine});
    FPiece += bracket;
    Flush();
}

void JsonStream::End(bool object, char bracket)
{
    if (FOpen.empty() || FOpen.back().object != object)
        Misuse(object ? "EndObject without an open object" : "EndArray without an open array");
    if (FKeyWritten)
        Misuse("a key without its value");
    const Open open = FOpen.back();
    FOpen.pop_back();
    if (open.members && !open.oneLine)
        LineBreak(FOpen.size());
    FPiece += bracket;
    Flush();
}

void JsonStream::BeginObject() { Begin(true, '{'); }
void JsonStream::EndObject() { End(true, '}'); }
void JsonStream::BeginArray() { Begin(false, '['); }
void JsonStream::EndArray() { End(false, ']'); }

void JsonStream::Key(std::string_view key)
{
    if (FOpen.empty() || !FOpen.back().object || FKeyWritten)
        Misuse("a key outside an object, or two keys in a row");
    Separate();
    AppendQuoted(key);
    FPiece += ':';
    if (FLayout.spaced || !FOpen.back().oneLine)
        FPiece += ' ';
    FKeyWritten = true;
    Flush();
}

void JsonStream::AppendQuoted(std::string_view text)
{
    FPiece += '"';
    AppendUtf8(FPiece, text);
    FPiece += '"';
}

void JsonStream::String(std::string_view utf8)
{
    BeforeValue();
    AppendQuoted(utf8);
    Flush();
}

void JsonStream::Number(std::int64_t value)
{
    BeforeValue();
    FPiece += std::to_string(value);
    Flush();
}

void JsonStream::Number(std::uint64_t value)
{
    BeforeValue();
    FPiece += std::to_string(value);
    Flush();
}

void JsonStream::Bool(bool value)
{
    BeforeValue();
    FPiece += value ? "true" : "false";
    Flush();
}

void JsonStream::Null()
{
    BeforeValue();
    FPiece += "null";
    Flush();
}

void JsonStream::Flush()
{
    // Cleared before the sink runs: a sink that throws leaves no stale text
    // to be written twice by a later call.
    std::string piece;
    piece.swap(FPiece);
    FSink(piece);
    piece.clear();
    FPiece.swap(piece); // keeps the capacity for the next call
}

} // namespace tbjson
