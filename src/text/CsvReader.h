#pragma once
// The one reader of comma-separated values: the entries that import reads
// (as export writes them, RFC 4180) and the lists of names that names import
// reads (as other tools write them), one row at a time from a stream, so
// that a large file costs no more than its longest row.
#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace tbcsv {

// How fields are read. Strict is RFC 4180: a field is quoted from its first
// character to a closing quote that ends it, and any other quote is an
// error. Lenient takes files as they are found: a quote after the start of
// a field is kept as a character, text after a closing quote joins the
// field, and an open quote at the end of the text ends its field. Either
// way a quoted field may hold commas, quotes ("") and line breaks.
struct CsvDialect {
    bool strict = true;
    // Blanks (spaces, tabs, line feeds, ...) dropped from both ends of every
    // field; a quote after leading blanks still opens a quoted field.
    bool trimBlanks = false;
    // A longer field is an error: hostile input costs no memory beyond it.
    std::size_t mostFieldBytes = SIZE_MAX;
};

enum class CsvFault { FieldTooLong, TooManyFields, UnterminatedQuote, TextAfterQuote, QuoteInField };

// Why the text is no CSV of the dialect; `what` reads "CSV line N: ...".
struct CsvError {
    CsvFault fault;
    std::size_t line;
    std::string what;
};

struct CsvRow {
    std::size_t line = 0; // the line the row begins on, counted from 1
    std::vector<std::string> fields;
};

class CsvReader {
public:
    // Reads `in` from its current position (past a byte order mark: the
    // stream buffers of files of entries and CsvText pass it by).
    explicit CsvReader(std::streambuf& in, CsvDialect dialect = {});

    // The next row that is not blank (a line with nothing on it, or in a
    // lenient dialect with blanks only); false at the end of the text.
    // Throws CsvError, also for a row of more than `mostFields` fields.
    bool Next(CsvRow& row, std::size_t mostFields = SIZE_MAX);

private:
    std::string ReadField(std::size_t rowLine);

    std::streambuf& FIn;
    CsvDialect FDialect;
    std::size_t FLine = 1;
};

// A text held whole as a stream buffer, for CsvReader; a leading UTF-8 byte
// order mark is passed by.
class CsvText : public std::streambuf {
public:
    explicit CsvText(std::string_view text);
};

} // namespace tbcsv
