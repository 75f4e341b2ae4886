#include "cli/EntryCsv.h"

#include "cli/TextFold.h"

#include <algorithm>

namespace tbcli {

namespace {

constexpr std::size_t kMaxColumns = 256;
constexpr std::size_t kMaxField = std::size_t(64) << 10;

void AppendField(std::string& out, const std::string& field)
{
    const bool quote = field.find_first_of(",\"\r\n") != std::string::npos ||
                       (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quote) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

using Row = std::vector<std::string>;

// Splits the text into rows of fields, handed to onRow one by one (with the
// line where each begins); quoted fields may hold line breaks. maxFields()
// says how many fields the next row may have.
void ReadRows(const std::string& text, const std::function<std::size_t()>& maxFields,
              const std::function<void(std::size_t line, Row& row)>& onRow)
{
    std::size_t pos = 0, line = 1;
    const auto tooLong = [&line](const std::string& field) {
        if (field.size() > kMaxField)
            throw EntryFormatError{"CSV line " + std::to_string(line) + ": a field is longer than " +
                                   std::to_string(kMaxField) + " bytes"};
    };
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;
    while (pos < text.size()) {
        const std::size_t rowLine = line;
        const std::size_t most = maxFields();
        Row row;
        for (;;) {
            if (row.size() == most)
                throw EntryFormatError{"CSV line " + std::to_string(rowLine) + ": more than " + std::to_string(most) +
                                       " fields" + (most == kMaxColumns ? "" : ", the number the header has")};
            std::string field;
            if (pos < text.size() && text[pos] == '"') {
                ++pos;
                for (;;) {
                    if (pos >= text.size())
                        throw EntryFormatError{"CSV line " + std::to_string(rowLine) + ": unterminated quoted field"};
                    const char c = text[pos++];
                    if (c == '"') {
                        if (pos < text.size() && text[pos] == '"') { field += '"'; ++pos; continue; }
                        break;
                    }
                    line += c == '\n';
                    field += c;
                    tooLong(field);
                }
                if (pos < text.size() && text[pos] != ',' && text[pos] != '\n' && text[pos] != '\r')
                    throw EntryFormatError{"CSV line " + std::to_string(line) + ": text after a closing quote"};
            } else {
                while (pos < text.size() && text[pos] != ',' && text[pos] != '\n' && text[pos] != '\r') {
                    if (text[pos] == '"')
                        throw EntryFormatError{"CSV line " + std::to_string(line) + ": quote inside an unquoted field"};
                    field += text[pos++];
                    tooLong(field);
                }
            }
            row.push_back(field);
            if (pos < text.size() && text[pos] == ',') { ++pos; continue; }
            break;
        }
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
        ++line;
        const bool blank = row.size() == 1 && row[0].empty();
        if (!blank)
            onRow(rowLine, row);
    }
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return s;
}

} // namespace

std::string EntriesToCsv(const StoredEntries& entries)
{
    std::string out = "id,guid,description\n";
    for (const StoredEntry& e : entries) {
        AppendField(out, e.id);
        out += ',';
        AppendField(out, e.guid);
        out += ',';
        AppendField(out, e.description);
        out += '\n';
    }
    return out;
}

StoredEntries EntriesFromCsv(const std::string& text)
{
    StoredEntries entries;
    ReadCsvEntries(text, [&entries](StoredEntry&& e) { entries.push_back(std::move(e)); });
    return entries;
}

void ReadCsvEntries(const std::string& text, const std::function<void(StoredEntry&& entry)>& visit)
{
    std::size_t columns = 0;
    int idCol = -1, guidCol = -1, descCol = -1;
    ReadRows(
        text, [&columns] { return columns == 0 ? kMaxColumns : columns; },
        [&](std::size_t line, Row& row) {
            if (columns == 0) {
                for (std::size_t i = 0; i < row.size(); ++i) {
                    const std::string name = Lower(row[i]);
                    int* col =
                        name == "id" ? &idCol : name == "guid" ? &guidCol : name == "description" ? &descCol : nullptr;
                    if (col && *col >= 0)
                        throw EntryFormatError{"CSV line 1: column \"" + name + "\" named twice"};
                    if (col)
                        *col = int(i);
                }
                if (idCol < 0 || guidCol < 0)
                    throw EntryFormatError{"CSV line 1: the header needs the columns \"id\" and \"guid\""};
                columns = row.size();
                return;
            }
            if (row.size() != columns)
                throw EntryFormatError{"CSV line " + std::to_string(line) + ": " + std::to_string(row.size()) +
                                       " fields where the header has " + std::to_string(columns)};
            visit({std::move(row[std::size_t(idCol)]), std::move(row[std::size_t(guidCol)]),
                   descCol >= 0 ? std::move(row[std::size_t(descCol)]) : std::string()});
        });
    if (columns == 0)
        throw EntryFormatError{"CSV: no header line \"id,guid,description\""};
}

} // namespace tbcli
