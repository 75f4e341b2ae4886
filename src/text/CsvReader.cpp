/*
 * Reads comma-separated rows from a stream buffer, peeking with sgetc and consuming with sbumpc.
 * Next collects fields until no comma follows, then consumes one CR, LF or CRLF and advances the
 * line count, skipping rows that are a single empty field. ReadField handles quoted fields with
 * doubled quotes and embedded newlines. In strict mode it throws CsvError on an unterminated
 * quote, text after a closing quote or a quote inside an unquoted field. In any mode it throws
 * when a field passes mostFieldBytes. CsvText serves an in-memory string as such a buffer.
 */
#include "text/CsvReader.h"

namespace tbcsv {

namespace {

using Traits = std::streambuf::traits_type;

bool IsCsvBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

void TrimBlanks(std::string& field)
{
    std::size_t end = field.size();
    while (end > 0 && IsCsvBlank(field[end - 1]))
        --end;
    std::size_t start = 0;
    while (start < end && IsCsvBlank(field[start]))
        ++start;
    field = field.substr(start, end - start);
}

[[noreturn]] void Fail(CsvFault fault, std::size_t line, const std::string& why)
{
    throw CsvError{fault, line, "CSV line " + std::to_string(line) + ": " + why};
}

} // namespace

CsvText::CsvText(std::string_view text)
{
    // A leading UTF-8 byte order mark is dropped so that it does not join the first field.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    char* begin = const_cast<char*>(text.data()); // only ever read
    setg(begin, begin, begin + text.size());
}

CsvReader::CsvReader(std::streambuf& in, CsvDialect dialect) : FIn(in), FDialect(dialect) {}

std::string CsvReader::ReadField(std::size_t rowLine)
{
    const auto at = [this](char c) { return FIn.sgetc() == Traits::to_int_type(c); };
    const auto atEnd = [this] { return FIn.sgetc() == Traits::eof(); };
    const auto endsField = [&] { return atEnd() || at(',') || at('\n') || at('\r'); };
    std::string field;
    const auto take = [&](char c) {
        field += c;
        if (field.size() > FDialect.mostFieldBytes)
            Fail(CsvFault::FieldTooLong, FLine,
                 "a field is longer than " + std::to_string(FDialect.mostFieldBytes) + " bytes");
    };
    if (FDialect.trimBlanks)
        while (!endsField() && IsCsvBlank(Traits::to_char_type(FIn.sgetc())))
            take(Traits::to_char_type(FIn.sbumpc()));
    if (at('"')) {
        // A quoted field starts at its quote, so blanks consumed by the trim loop are thrown away.
        field.clear(); // the blanks before the quote
        FIn.sbumpc();
        for (;;) {
            if (atEnd()) {
                if (FDialect.strict)
                    Fail(CsvFault::UnterminatedQuote, rowLine, "unterminated quoted field");
                break;
            }
            const char c = Traits::to_char_type(FIn.sbumpc());
            if (c == '"') {
                if (at('"')) {
                    take('"');
                    FIn.sbumpc();
                    continue;
                }
                break;
            }
            // Newlines inside quotes advance FLine, so later rows and errors report the line they
            // are really on.
            FLine += c == '\n';
            take(c);
        }
        if (!endsField() && FDialect.strict)
            Fail(CsvFault::TextAfterQuote, FLine, "text after a closing quote");
    }
    while (!endsField()) {
        if (at('"') && FDialect.strict)
            Fail(CsvFault::QuoteInField, FLine, "quote inside an unquoted field");
        take(Traits::to_char_type(FIn.sbumpc()));
    }
    if (FDialect.trimBlanks)
        TrimBlanks(field);
    return field;
}

bool CsvReader::Next(CsvRow& row, std::size_t mostFields)
{
    const auto at = [this](char c) { return FIn.sgetc() == Traits::to_int_type(c); };
    while (FIn.sgetc() != Traits::eof()) {
        row.line = FLine;
        row.fields.clear();
        for (;;) {
            // This is checked before each field, so mostFields fields are allowed and one more
            // throws.
            if (row.fields.size() == mostFields)
                Fail(CsvFault::TooManyFields, row.line, "more than " + std::to_string(mostFields) + " fields");
            row.fields.push_back(ReadField(row.line));
            if (!at(','))
                break;
            FIn.sbumpc();
        }
        if (at('\r'))
            FIn.sbumpc();
        if (at('\n'))
            FIn.sbumpc();
        ++FLine;
        // A blank line reads as one empty field and is skipped; a line holding only "," gives two
        // empty fields and is returned.
        if (row.fields.size() > 1 || !row.fields[0].empty())
            return true;
    }
    return false;
}

} // namespace tbcsv
