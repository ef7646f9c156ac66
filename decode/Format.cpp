#include "disklens/Format.h"

#include <bit>
#include <charconv>
#include <cstdarg>
#include <cstdio>

namespace DatabaseEngine {

size_t FormatDecimalTo(char (&out)[32], uint64_t value, bool isSigned) {
    size_t n = 0;
    if (isSigned && static_cast<int64_t>(value) < 0) {
        out[n++] = '-';
        value = 0 - value;
    }
    char digits[20];
    const auto* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto count = static_cast<size_t>(end - digits);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0)
            out[n++] = ',';
        out[n++] = digits[i];
    }
    return n;
}

size_t FormatHexTo(char (&out)[16], uint64_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char reversed[16];
    size_t n = 0;
    do {
        reversed[n++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (size_t i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    return n;
}

std::string FormatDecimal(uint32_t value, bool isSigned) {
    std::string out;
    AppendDecimal(out,
                  isSigned ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(value))) : value,
                  isSigned);
    return out;
}

std::string FormatDecimal64(uint64_t value, bool isSigned) {
    std::string out;
    AppendDecimal(out, value, isSigned);
    return out;
}

std::string HexDigits(uint64_t value, int digits) {
    std::string out;
    AppendHexDigits(out, value, digits);
    return out;
}

std::string HexText(uint64_t value, int digits) {
    std::string out = HexDigits(value, digits);
    out.push_back('h');
    return out;
}

std::string StringPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    if (needed < 0) {
        va_end(copy);
        return out;
    }
    if (static_cast<size_t>(needed) < sizeof small) {
        out.assign(small, static_cast<size_t>(needed));
    } else {
        out.resize(static_cast<size_t>(needed));
        std::vsnprintf(out.data(), out.size() + 1, format, copy);
    }
    va_end(copy);
    return out;
}

std::string FormatDuration(uint32_t seconds) {
    const long total = static_cast<int32_t>(seconds);
    return StringPrintf("Days: %ld, Hours: %02ld, Mins: %02ld, Secs: %02ld", total / 86400,
                        total % 86400 / 3600, total % 3600 / 60, total % 60);
}

double Log10(double x) {
    // x = m * 2^e with m in [0.5, 1); ln m = 2 atanh(z), z = (m - 1) / (m + 1) in [-1/3, 0), whose
    // odd power series has shrunk below double precision by its 16th term.
    // (The exponent is taken from the bits: frexp would bind to libm as well.)
    int adjust = 0;
    if (x < 0x1p-1022) { // subnormal: scale into the normal range first
        x *= 0x1p54;
        adjust = -54;
    }
    const auto bits = std::bit_cast<uint64_t>(x);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1022 + adjust;
    const double m = std::bit_cast<double>((bits & ~(uint64_t{0x7FF} << 52)) | (uint64_t{1022} << 52));
    const double z = (m - 1.0) / (m + 1.0);
    const double z2 = z * z;
    double term = z;
    double sum = 0.0;
    for (int k = 1; k < 40; k += 2) {
        sum += term / k;
        term *= z2;
    }
    constexpr double kLn2 = 0.6931471805599453094;
    constexpr double kLn10 = 2.3025850929940456840;
    return (2.0 * sum + exponent * kLn2) / kLn10;
}

uint32_t ReadBE32(const uint8_t* p) {
    if (p == nullptr)
        return 0;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool AsciiConvert(const uint8_t* bytes, int32_t count, std::string& text) {
    text.clear();
    if (bytes == nullptr || count <= 0)
        return true;
    int32_t n = count;
    for (const uint8_t trailing : {uint8_t{0x00}, uint8_t{0x0A}, uint8_t{0x0D}}) {
        while (n > 0 && bytes[n - 1] == trailing)
            --n;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (!IsPrintableAscii(bytes[i]) && bytes[i] != 0)
            return false;
    }
    text.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        text.push_back(bytes[i] == 0 ? ' ' : static_cast<char>(bytes[i]));
    text = TrimRight(text);
    return true;
}

size_t Utf8SequenceLength(const uint8_t* bytes, size_t count) {
    if (bytes == nullptr || count == 0)
        return 0;
    const uint8_t lead = bytes[0];
    size_t extra = 0;
    uint8_t low = 0x80; // range of the second byte
    uint8_t high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (extra >= count)
        return 0;
    for (size_t k = 1; k <= extra; ++k) {
        if (k == 1 ? (bytes[k] < low || bytes[k] > high) : (bytes[k] & 0xC0) != 0x80)
            return 0;
    }
    return extra + 1;
}

namespace {
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

std::string Trim(const std::string& text) {
    size_t first = 0;
    while (first < text.size() && IsSpace(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && IsSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string TrimRight(const std::string& text) {
    size_t last = text.size();
    while (last > 0 && IsSpace(text[last - 1]))
        --last;
    return text.substr(0, last);
}

namespace {

// The bracket expression that starts at pattern[open]: whether it holds `c`, and the index after
// its closing "]"; npos when it is never closed.
size_t MatchBracket(std::string_view pattern, size_t open, unsigned char c, bool& matched) {
    size_t i = open + 1;
    const bool negate = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
    if (negate)
        ++i;
    const auto next = [&]() -> unsigned char {
        if (pattern[i] == '\\' && i + 1 < pattern.size())
            ++i;
        return static_cast<unsigned char>(pattern[i++]);
    };
    bool found = false;
    for (bool first = true; i < pattern.size() && (first || pattern[i] != ']'); first = false) {
        const unsigned char low = next();
        unsigned char high = low;
        if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
            ++i;
            high = next();
        }
        found = found || (low <= c && c <= high);
    }
    if (i >= pattern.size())
        return std::string_view::npos;
    matched = found != negate;
    return i + 1;
}

} // namespace

bool GlobMatch(std::string_view pattern, std::string_view text) {
    constexpr size_t kNone = std::string_view::npos;
    size_t p = 0;
    size_t t = 0;
    // Where the last "*" left off: a mismatch retries with that star taking one character more.
    size_t starP = kNone;
    size_t starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const char c = pattern[p];
            if (c == '*') {
                starP = ++p;
                starT = t;
                continue;
            }
            if (c == '?') {
                ++p;
                ++t;
                continue;
            }
            bool matched = false;
            const size_t after =
                c == '[' ? MatchBracket(pattern, p, static_cast<unsigned char>(text[t]), matched) : kNone;
            if (after != kNone) {
                if (matched) {
                    p = after;
                    ++t;
                    continue;
                }
            } else {
                const size_t literal = c == '\\' && p + 1 < pattern.size() ? p + 1 : p;
                if (pattern[literal] == text[t]) {
                    p = literal + 1;
                    ++t;
                    continue;
                }
            }
        }
        if (starP == kNone)
            return false;
        p = starP;
        t = ++starT;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace DatabaseEngine
