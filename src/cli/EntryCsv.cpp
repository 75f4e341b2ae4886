#include "cli/EntryCsv.h"

#include "cli/TextFold.h"

#include <algorithm>

namespace tbcli {

namespace {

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

// Splits the text into rows of fields; quoted fields may hold line breaks.
std::vector<std::pair<std::size_t, Row>> ReadRows(std::string text)
{
    std::vector<std::pair<std::size_t, Row>> rows;
    std::size_t pos = 0, line = 1;
    DropByteOrderMark(text);
    while (pos < text.size()) {
        const std::size_t rowLine = line;
        Row row;
        for (;;) {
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
                }
                if (pos < text.size() && text[pos] != ',' && text[pos] != '\n' && text[pos] != '\r')
                    throw EntryFormatError{"CSV line " + std::to_string(line) + ": text after a closing quote"};
            } else {
                while (pos < text.size() && text[pos] != ',' && text[pos] != '\n' && text[pos] != '\r') {
                    if (text[pos] == '"')
                        throw EntryFormatError{"CSV line " + std::to_string(line) + ": quote inside an unquoted field"};
                    field += text[pos++];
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
            rows.emplace_back(rowLine, std::move(row));
    }
    return rows;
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
    const auto rows = ReadRows(text);
    if (rows.empty())
        throw EntryFormatError{"CSV: no header line \"id,guid,description\""};
    int idCol = -1, guidCol = -1, descCol = -1;
    const Row& header = rows[0].second;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string name = Lower(header[i]);
        int* col = name == "id" ? &idCol : name == "guid" ? &guidCol : name == "description" ? &descCol : nullptr;
        if (col && *col >= 0)
            throw EntryFormatError{"CSV line 1: column \"" + name + "\" named twice"};
        if (col)
            *col = int(i);
    }
    if (idCol < 0 || guidCol < 0)
        throw EntryFormatError{"CSV line 1: the header needs the columns \"id\" and \"guid\""};
    StoredEntries entries;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto& [line, row] = rows[r];
        if (row.size() != header.size())
            throw EntryFormatError{"CSV line " + std::to_string(line) + ": " + std::to_string(row.size()) +
                                   " fields where the header has " + std::to_string(header.size())};
        entries.push_back({row[idCol], row[guidCol], descCol >= 0 ? row[descCol] : std::string()});
    }
    return entries;
}

} // namespace tbcli
