// The CSV reader: the same texts read in the strict dialect of import and the
// lenient one of the name lists, row by row with the line each begins on.
#include "text/CsvReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tbcsv::CsvDialect;
using tbcsv::CsvError;
using tbcsv::CsvReader;
using tbcsv::CsvRow;
using tbcsv::CsvText;

const CsvDialect kStrict{};
const CsvDialect kLenient{.strict = false, .trimBlanks = true};

// Each row as "line:field|field|...", or the error's text.
std::vector<std::string> Rows(std::string_view text, const CsvDialect& dialect, std::size_t mostFields = SIZE_MAX)
{
    CsvText in(text);
    CsvReader reader(in, dialect);
    std::vector<std::string> rows;
    try {
        for (CsvRow row; reader.Next(row, mostFields);) {
            std::string shown = std::to_string(row.line) + ":";
            for (std::size_t i = 0; i < row.fields.size(); ++i)
                shown += (i ? "|" : "") + row.fields[i];
            rows.push_back(shown);
        }
    } catch (const CsvError& e) {
        rows.push_back(e.what);
    }
    return rows;
}

using ShownRows = std::vector<std::string>;

TEST(CsvReader, BothDialectsReadRfc4180)
{
    // Quoted commas, quotes and line breaks; CR LF and bare LF; blank lines
    // passed by but counted; a byte order mark passed by.
    const std::string text = "\xEF\xBB\xBF" "id,guid\r\n\"a,b\",\"say \"\"hi\"\"\"\n\n\"two\nlines\",x\r\nlast,";
    const ShownRows expected = {"1:id|guid", "2:a,b|say \"hi\"", "4:two\nlines|x", "6:last|"};
    EXPECT_EQ(Rows(text, kStrict), expected);
    EXPECT_EQ(Rows(text, kLenient), expected);
}

TEST(CsvReader, StrictRefusesWhatLenientTakes)
{
    struct Case {
        const char* text;
        ShownRows strict;
        ShownRows lenient;
    };
    const Case cases[] = {
        {"a,b\"c\n", {"CSV line 1: quote inside an unquoted field"}, {"1:a|b\"c"}},
        {"x\n\"ab\"cd,e\n", {"1:x", "CSV line 2: text after a closing quote"}, {"1:x", "2:abcd|e"}},
        {"x\n\"open,\nmore", {"1:x", "CSV line 2: unterminated quoted field"}, {"1:x", "2:open,\nmore"}},
        // Blanks are data to import; round a field of a list they are not.
        {" a , \"b\" \n", {"CSV line 1: quote inside an unquoted field"}, {"1:a|b"}},
        {"  \n a,b\n", {"1:  ", "2: a|b"}, {"2:a|b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rows(c.text, kStrict), c.strict) << c.text;
        EXPECT_EQ(Rows(c.text, kLenient), c.lenient) << c.text;
    }
}

TEST(CsvReader, LimitsAreErrorsOnTheirLine)
{
    EXPECT_EQ(Rows("a,b\nc,d,e\n", kStrict, 2), (ShownRows{"1:a|b", "CSV line 2: more than 2 fields"}));
    const CsvDialect small{.mostFieldBytes = 4};
    EXPECT_EQ(Rows("abcd\n\"ab\ncde\"\n", small), (ShownRows{"1:abcd", "CSV line 3: a field is longer than 4 bytes"}));
}

} // namespace
