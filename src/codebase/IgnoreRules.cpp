#include "codebase/IgnoreRules.h"

namespace tbcode {

namespace {

// A bracket expression at pattern[0] ('['); `matched` tells whether c is in
// it, the result is its length (0 when it is not closed: a plain '[').
std::size_t BracketAt(std::string_view pattern, char c, bool& matched)
{
    std::size_t i = 1;
    bool negate = false;
    if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
        negate = true;
        ++i;
    }
    bool in = false;
    bool first = true;
    while (i < pattern.size() && (first || pattern[i] != ']')) {
        first = false;
        char lo = pattern[i];
        if (lo == '\\' && i + 1 < pattern.size())
            lo = pattern[++i];
        char hi = lo;
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
            hi = pattern[i + 2];
            i += 2;
        }
        in = in || (c >= lo && c <= hi);
        ++i;
    }
    if (i >= pattern.size())
        return 0;
    matched = in != negate && c != '/';
    return i + 1;
}

} // namespace

bool GlobMatch(std::string_view pattern, std::string_view path)
{
    std::size_t p = 0, s = 0;
    // Backtracking point of the last single "*".
    std::size_t starP = std::string_view::npos, starS = 0;
    while (s < path.size() || p < pattern.size()) {
        if (p < pattern.size()) {
            const char c = pattern[p];
            if (c == '*' && p + 1 < pattern.size() && pattern[p + 1] == '*') {
                // "**": any run of characters, folders included.
                std::string_view rest = pattern.substr(p + 2);
                const bool slashAfter = !rest.empty() && rest[0] == '/';
                if (rest.empty())
                    return true;
                if (slashAfter) {
                    // "**/": zero or more whole folders.
                    rest.remove_prefix(1);
                    for (std::size_t t = s; t <= path.size(); ++t)
                        if ((t == s || path[t - 1] == '/') && GlobMatch(rest, path.substr(t)))
                            return true;
                    return false;
                }
                for (std::size_t t = s; t <= path.size(); ++t)
                    if (GlobMatch(rest, path.substr(t)))
                        return true;
                return false;
            }
            if (c == '*') {
                starP = p++;
                starS = s;
                continue;
            }
            if (s < path.size()) {
                bool ok = false;
                std::size_t step = 1;
                if (c == '?')
                    ok = path[s] != '/';
                else if (c == '[' && (step = BracketAt(pattern.substr(p), path[s], ok)) != 0) {
                } else if (c == '\\' && p + 1 < pattern.size()) {
                    ok = path[s] == pattern[p + 1];
                    step = 2;
                } else {
                    ok = path[s] == c;
                    step = 1;
                }
                if (ok) {
                    p += step;
                    ++s;
                    continue;
                }
            }
        }
        // Mismatch: let the last "*" take one more character (never a '/').
        if (starP != std::string_view::npos && starS < path.size() && path[starS] != '/') {
            p = starP + 1;
            s = ++starS;
            continue;
        }
        return false;
    }
    return true;
}

void IgnoreRules::Add(const std::string& base, std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Trailing blanks go unless escaped.
        while (!line.empty() && line.back() == ' ' && !(line.size() >= 2 && line[line.size() - 2] == '\\'))
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        Rule rule;
        rule.base = base;
        if (line[0] == '!') {
            rule.negated = true;
            line.erase(0, 1);
        } else if (line[0] == '\\' && line.size() > 1 && (line[1] == '#' || line[1] == '!')) {
            line.erase(0, 1);
        }
        if (!line.empty() && line.back() == '/') {
            rule.folderOnly = true;
            line.pop_back();
        }
        if (line.empty())
            continue;
        rule.anchored = line.find('/') != std::string::npos;
        if (line[0] == '/')
            line.erase(0, 1);
        rule.pattern = std::move(line);
        FRules.push_back(std::move(rule));
    }
}

bool IgnoreRules::Ignored(const std::string& path, bool folder) const
{
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string::npos ? std::string_view(path)
                                                             : std::string_view(path).substr(slash + 1);
    for (auto it = FRules.rbegin(); it != FRules.rend(); ++it) {
        const Rule& rule = *it;
        if (rule.folderOnly && !folder)
            continue;
        if (path.compare(0, rule.base.size(), rule.base) != 0)
            continue;
        const std::string_view below = std::string_view(path).substr(rule.base.size());
        if (rule.anchored ? GlobMatch(rule.pattern, below) : GlobMatch(rule.pattern, name))
            return !rule.negated;
    }
    return false;
}

} // namespace tbcode
