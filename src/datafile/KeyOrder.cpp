/*
 * Orders single-byte texts level by level: primary weights (class, then alphabetic weight), then
 * diacritic weights, then case weights, then the tie-break list. A 256-entry weight table is built
 * once and shared. Compare first walks the primary weights directly and builds the full lists only
 * when that cannot decide. AppendTextSortKey writes the same lists as one byte string whose plain
 * comparison follows those levels.
 */
#include "datafile/KeyOrder.h"

#include <array>
#include <cstdint>
#include <string>

// Each byte has sorting weights: a script class (SM) and alphabetic weight (AW)
// that make up its primary weight, a diacritic weight (DW) and a case weight (CW).
// Class 0 characters are ignored; class 6 characters (apostrophe, hyphen, dashes
// and most control bytes) take no part in the primary comparison and only break
// ties; a few letters expand to two letters (ae, oe, ss, th).
namespace {

constexpr uint8_t kIgnored = 0;
constexpr uint8_t kWordSort = 6;

// Defaults are class 0 (dropped) and diacritic and case weight 2. A nonzero expand1 means the byte
// is replaced by the bytes expand1 and expand2, each looked up in the same table.
struct Weight {
    uint8_t sm = 0, aw = 0, dw = 2, cw = 2;
    char expand1 = 0, expand2 = 0;
};

using Table = std::array<Weight, 256>;

Table BuildTable()
{
    // Every byte not set below keeps class 0 and is skipped; a later call for the same byte
    // replaces the earlier one.
    Table t{};
    auto set = [&t](int byte, int sm, int aw, int dw = 2, int cw = 2) {
        t[byte] = Weight{uint8_t(sm), uint8_t(aw), uint8_t(dw), uint8_t(cw), 0, 0};
    };
    auto expand = [&t](int byte, char a, char b) {
        t[byte] = Weight{};
        t[byte].expand1 = a;
        t[byte].expand2 = b;
    };
    for (int b = 0x01; b <= 0x08; ++b)
        set(b, kWordSort, b + 2);
    for (int b = 0x09; b <= 0x0D; ++b)
        set(b, 7, b - 4);
    for (int b = 0x0E; b <= 0x1F; ++b)
        set(b, kWordSort, b - 3);
    set(0x7F, kWordSort, 29);
    set(' ', 7, 2);
    const char* symbols = "!\"#$%&()*,./:;?@[\\]^_`{|}~";
    const int symbolAw[] = {28, 29, 31, 33, 35, 37, 39, 42, 45, 47, 51, 53, 55, 58,
                            60, 62, 63, 65, 66, 67, 68, 72, 74, 76, 78, 80};
    // The loop runs to the string's terminating zero, so symbols and symbolAw must keep the same
    // length, 26 entries each.
    for (int i = 0; symbols[i]; ++i)
        set(static_cast<unsigned char>(symbols[i]), 7, symbolAw[i]);
    set('+', 8, 3);
    set('<', 8, 14);
    set('=', 8, 18);
    set('>', 8, 20);
    set('\'', kWordSort, 128);
    set('-', kWordSort, 130);
    const int digitAw[] = {3, 26, 28, 30, 32, 34, 36, 38, 40, 42};
    // Class 13 is below the letters' class 14, so any digit's primary sorts before any letter's,
    // whatever the alphabetic weights.
    for (int d = 0; d < 10; ++d)
        set('0' + d, 13, digitAw[d]);
    const int letterAw[] = {2,   9,   10,  26,  33,  35,  37,  44,  50,  53,  54,  72,  81,
                            112, 124, 126, 137, 138, 145, 153, 159, 162, 164, 166, 167, 169};
    // Both cases share class, alphabetic and diacritic weights and differ only in case weight,
    // 0x12 against 0x02.
    for (int l = 0; l < 26; ++l) {
        set('A' + l, 14, letterAw[l], 2, 0x12);
        set('a' + l, 14, letterAw[l], 2, 0x02);
    }
    // Quotes and marks that are ordinary symbols.
    const int quoteBytes[] = {0x98, 0x91, 0x92, 0x82, 0x93, 0x94, 0x84, 0x8B, 0x9B};
    const int quoteAw[] = {93, 121, 122, 123, 125, 126, 127, 136, 137};
    for (int i = 0; i < 9; ++i)
        set(quoteBytes[i], 7, quoteAw[i]);
    const int markBytes[] = {0xA1, 0xA6, 0xA8, 0xAF, 0xB4, 0xB8, 0xBF};
    for (int i = 0; i < 7; ++i)
        set(markBytes[i], 7, 81 + i);
    set(0xA2, 7, 151);
    set(0xA3, 7, 152);
    set(0xA4, 7, 153);
    set(0xA5, 7, 154);
    set(0x80, 7, 169);
    set(0xB1, 8, 23);
    set(0xAB, 8, 24);
    set(0xBB, 8, 26);
    set(0xD7, 8, 28);
    set(0xF7, 8, 29);
    const int otherBytes[] = {0xA7, 0xA9, 0xAC, 0xAE, 0xB0, 0xB5, 0xB6, 0xB7, 0x85};
    const int otherAw[] = {6, 7, 8, 9, 10, 11, 12, 13, 16};
    for (int i = 0; i < 9; ++i)
        set(otherBytes[i], 10, otherAw[i]);
    set(0x86, 11, 37);
    set(0x87, 11, 38);
    set(0x95, 11, 39);
    set(0x89, 11, 44, 12);
    set(0x81, 12, 250, 30);
    set(0x8D, 12, 250, 42);
    set(0x8F, 12, 250, 44);
    set(0x90, 12, 250, 45);
    set(0x9D, 12, 250, 58);
    set(0x83, 14, 35, 67);
    set(0x88, 7, 67);
    set(0x8A, 14, 145, 20, 0x12);
    set(0x9A, 14, 145, 20, 0x02);
    set(0x8E, 14, 169, 20, 0x12);
    set(0x9E, 14, 169, 20, 0x02);
    expand(0x8C, 'O', 'E');
    expand(0x9C, 'o', 'e');
    set(0x96, kWordSort, 137);
    set(0x97, kWordSort, 144);
    set(0x99, 14, 156, 2, 0x12);
    set(0x9F, 14, 167, 19, 0x12);
    set(0xFF, 14, 167, 19, 0x02);
    set(0xA0, 7, 4);
    set(0xAA, 14, 2, 3, 0x0E);
    set(0xBA, 14, 124, 3, 0x0E);
    // All four weights are zero: the byte adds nothing to any list and Compare skips it.
    t[0xAD] = Weight{kIgnored, 0, 0, 0, 0, 0};
    set(0xB2, 13, 28, 2, 0x0E);
    set(0xB3, 13, 30, 2, 0x0E);
    set(0xB9, 13, 26, 2, 0x0E);
    set(0xBC, 13, 13);
    set(0xBD, 13, 17);
    set(0xBE, 13, 21);
    // Accented letters: (first upper-case byte, base letter, diacritic weights).
    auto accented = [&](int first, char base, std::initializer_list<int> dws) {
        // The alphabetic weight comes from the base letter, and each lower-case byte lies 0x20
        // above its upper-case one. For example, accented(0xC8, 'e', {15, 14, 18, 19}) sets 0xC8
        // to 0xCB and 0xE8 to 0xEB, all with weight 33.
        int aw = letterAw[base - 'a'];
        int i = 0;
        for (int dw : dws) {
            set(first + i, 14, aw, dw, 0x12);
            set(first + 0x20 + i, 14, aw, dw, 0x02);
            ++i;
        }
    };
    accented(0xC0, 'a', {15, 14, 18, 25, 19, 26});
    accented(0xC7, 'c', {28});
    accented(0xC8, 'e', {15, 14, 18, 19});
    accented(0xCC, 'i', {15, 14, 18, 19});
    accented(0xD0, 'd', {104});
    accented(0xD1, 'n', {25});
    accented(0xD2, 'o', {15, 14, 18, 25, 19});
    accented(0xD8, 'o', {33});
    accented(0xD9, 'u', {15, 14, 18, 19});
    accented(0xDD, 'y', {14});
    expand(0xC6, 'A', 'E');
    expand(0xE6, 'a', 'e');
    expand(0xDE, 'T', 'H');
    expand(0xFE, 't', 'h');
    expand(0xDF, 's', 's');
    return t;
}

const Table& Weights()
{
    // Built on the first call only; a function-local static is initialised once even with several
    // threads.
    static const Table table = BuildTable();
    return table;
}

// The four comparison lists of one text.
struct SortKey {
    std::string primary, diacritic, casing, special;
};

void AddElement(SortKey& key, const Weight& w, uint8_t caseMask)
{
    if (w.sm == kIgnored)
        return;
    if (w.sm == kWordSort) {
        // The position is 0xFFFF minus the number of primary elements before this byte. A
        // tie-break byte after three elements gets 0xFFFC, so one found earlier in the text gets
        // the larger value.
        unsigned pos = 0xFFFFu - unsigned(key.primary.size() / 2);
        key.special += char(pos >> 8);
        key.special += char(pos & 0xFF);
        key.special += char(w.aw);
        key.special += char((w.dw << 3) | (w.cw & caseMask));
        return;
    }
    key.primary += char(w.sm);
    key.primary += char(w.aw);
    key.diacritic += char(w.dw);
    key.casing += char(w.cw & caseMask);
}

void TrimTrailing(std::string& s)
{
    // Trailing weights of 2 or less are dropped, so lists that differ only by trailing defaults
    // compare equal: 02 0F 02 02 becomes 02 0F.
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 2)
        s.pop_back();
}

SortKey MakeSortKey(const unsigned char* s, uint8_t caseMask)
{
    const Table& t = Weights();
    SortKey key;
    // Reads to the terminating zero with no length limit; an expanded byte adds the elements of
    // its two letters, with their own case weights.
    for (; *s; ++s) {
        const Weight& w = t[*s];
        if (w.expand1) {
            AddElement(key, t[static_cast<unsigned char>(w.expand1)], caseMask);
            AddElement(key, t[static_cast<unsigned char>(w.expand2)], caseMask);
        } else {
            AddElement(key, w, caseMask);
        }
    }
    TrimTrailing(key.diacritic);
    TrimTrailing(key.casing);
    return key;
}

int CompareBytes(const std::string& a, const std::string& b)
{
    int c = a.compare(b);  // char_traits<char> compares as unsigned char
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareFull(const unsigned char* a, const unsigned char* b, uint8_t caseMask)
{
    // Each list is consulted only when all before it are equal, so the special list decides only
    // ties the other three leave.
    SortKey ka = MakeSortKey(a, caseMask), kb = MakeSortKey(b, caseMask);
    if (int c = CompareBytes(ka.primary, kb.primary))
        return c;
    if (int c = CompareBytes(ka.diacritic, kb.diacritic))
        return c;
    if (int c = CompareBytes(ka.casing, kb.casing))
        return c;
    return CompareBytes(ka.special, kb.special);
}

bool NoPrimary(const Weight& w)
{
    return !w.expand1 && (w.sm == kIgnored || w.sm == kWordSort);
}

// Walks the primary weights of both texts while they stay simple (no
// expansions); the first differing primary decides. Anything else, including
// equal primaries, is left to the full comparison.
int Compare(const char* a, const char* b, uint8_t caseMask)
{
    static const unsigned char kEmpty[1] = {0};
    auto pa = a ? reinterpret_cast<const unsigned char*>(a) : kEmpty;
    auto pb = b ? reinterpret_cast<const unsigned char*>(b) : kEmpty;
    const Table& t = Weights();
    const unsigned char* x = pa;
    const unsigned char* y = pb;
    for (;;) {
        while (*x && NoPrimary(t[*x]))
            ++x;
        while (*y && NoPrimary(t[*y]))
            ++y;
        // The text whose primaries end first is less: "a" against "ab" gives -1.
        if (!*x || !*y) {
            if (!*x && !*y)
                break;  // equal primaries: the later lists decide
            return *x ? 1 : -1;
        }
        const Weight& wx = t[*x];
        const Weight& wy = t[*y];
        // One expanding byte stands for two primary elements, so from here the bytes of the two
        // texts no longer pair up one to one.
        if (wx.expand1 || wy.expand1)
            break;
        if (wx.sm != wy.sm)
            return wx.sm < wy.sm ? -1 : 1;
        if (wx.aw != wy.aw)
            return wx.aw < wy.aw ? -1 : 1;
        ++x;
        ++y;
    }
    return CompareFull(pa, pb, caseMask);
}

}  // namespace

void AppendTextSortKey(std::string& out, const char* text, size_t maxLength)
{
    // The four lists of MakeSortKey joined by a byte below every weight they
    // hold (primary and diacritic weights are at least 2, case weights 2 or
    // more, trailing 2s are trimmed), so that comparing the joined bytes
    // compares the lists one after the other.
    const Table& t = Weights();
    // At most 4096 bytes are read, so texts equal in their first 4096 bytes get the same key.
    constexpr size_t kMax = 4096;
    // Sized for every byte expanding to two elements: per input byte four primary, two diacritic,
    // two case and eight special bytes.
    unsigned char primary[4 * kMax], diacritic[2 * kMax], casing[2 * kMax], special[8 * kMax];
    size_t np = 0, nd = 0, nc = 0, ns = 0;
    auto add = [&](const Weight& w) {
        if (w.sm == kIgnored)
            return;
        if (w.sm == kWordSort) {
            unsigned pos = 0xFFFFu - unsigned(np / 2);
            special[ns++] = uint8_t(pos >> 8);
            special[ns++] = uint8_t(pos & 0xFF);
            special[ns++] = w.aw;
            // The case mask is fixed at 0x27, the one CompareTextKeys uses, so keys treat case as
            // that comparison does.
            special[ns++] = uint8_t((w.dw << 3) | (w.cw & 0x27));
            return;
        }
        primary[np++] = w.sm;
        primary[np++] = w.aw;
        diacritic[nd++] = w.dw;
        casing[nc++] = uint8_t(w.cw & 0x27);
    };
    // A null text is read as empty, and so is any text when maxLength is 0; the key is then three
    // 0x01 separators alone.
    auto s = reinterpret_cast<const unsigned char*>(text ? text : "");
    for (size_t i = 0; i < maxLength && i < kMax && s[i]; ++i) {
        const Weight& w = t[s[i]];
        if (w.expand1) {
            add(t[static_cast<unsigned char>(w.expand1)]);
            add(t[static_cast<unsigned char>(w.expand2)]);
        } else {
            add(w);
        }
    }
    while (nd > 0 && diacritic[nd - 1] <= 2)
        --nd;
    while (nc > 0 && casing[nc - 1] <= 2)
        --nc;
    out.append(reinterpret_cast<const char*>(primary), np);
    out += '\1';
    out.append(reinterpret_cast<const char*>(diacritic), nd);
    out += '\1';
    out.append(reinterpret_cast<const char*>(casing), nc);
    out += '\1';
    out.append(reinterpret_cast<const char*>(special), ns);
}

int CompareTextKeys(const char* a, const char* b)
{
    // 0x27 turns both case weights 0x12 and 0x02 into 0x02, so an upper-case letter and its
    // lower-case partner weigh the same.
    return Compare(a, b, 0x27);
}

int CompareTextCase(const char* a, const char* b)
{
    // With all bits kept, 0x12 stays above 0x02, so an upper-case letter sorts after its
    // lower-case partner when all else is equal.
    return Compare(a, b, 0xFF);
}
