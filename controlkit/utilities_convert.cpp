// Number and text conversions of the controls and panes.
#include "utilities.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

namespace qz::controlkit {

namespace {

// atoi rules (leading blanks, a sign, then digits), saturating instead of overflowing.
int leadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    // Clamping inside the loop keeps the accumulator small however many digits follow. The cap is
    // one above INT_MAX so that "-2147483648" still comes out exactly; the last clamp brings a
    // positive overflow back to INT_MAX.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// atof rules in the classic locale: leading blanks, an optional "+", then a decimal number.
double leadingDouble(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // std::from_chars accepts no leading "+", so it is skipped by hand. Text without a number, or
    // with one out of range, gives 0.
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    (void)end;
    return ec == std::errc{} ? value : 0.0;
}

// Compares instead of subtracting, because a - b could overflow for values far apart.
int compareInts(int a, int b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

// Fills the buffer from its end and returns the index of the first digit, so the text starts there
// and not at index 0. With 305 and 8 bytes, the digits land at 4 to 6, the terminator at 7, and 4
// is returned. Zero and negative numbers leave just the terminator.
int itoa(int number, std::span<char> buffer) {
    if (buffer.empty())
        return 0;
    std::size_t pos = buffer.size() - 1;
    buffer[pos] = '\0';
    for (int n = number > 0 ? number : 0; n > 0 && pos > 0; n /= 10)
        buffer[--pos] = static_cast<char>('0' + n % 10);
    return static_cast<int>(pos);
}

// Turns a list of byte values such as "/72/105" into the text "Hi". Text that does not start with
// "/" within the limit, or is shorter than two bytes, is left as it is.
void numstrtochar(TextBuffer &text, std::size_t limit) {
    const std::string_view in = text.view().substr(0, std::min(limit, text.size()));
    if (in.size() < 2 || in.front() != '/')
        return;
    std::string out;
    std::size_t start = 1;
    // A start equal to the size is still allowed: after a trailing "/" it yields an empty piece,
    // which reads as 0 and ends the text.
    while (start <= in.size()) {
        std::size_t end = in.find('/', start);
        if (end == std::string_view::npos)
            end = in.size();
        const int value = leadingInteger(in.substr(start, end - start));
        const char byte = value >= 0 && value < 256 ? static_cast<char>(value) : '\0';
        if (byte == '\0')
            break; // the terminator: the text ends here
        out += byte;
        start = end + 1;
    }
    text.assign(out);
}

// Puts the point before the last digit: 254 becomes "25.4", and 7 gets a leading zero as "0.7".
void ConvertIntToFloatStr(int tenths, TextBuffer &out) {
    const std::string digits = std::to_string(tenths);
    if (digits.size() == 1) {
        out.assign("0." + digits);
        return;
    }
    out.assign(digits.substr(0, digits.size() - 1) + "." + digits.back());
}

// Gives tenths, the reverse of ConvertIntToFloatStr. "25.4" loses its point and reads as 254,
// while "25" is multiplied to 250. It relies on exactly one digit after the point.
int ConvertFloatStrToInt(std::string_view text) {
    const auto point = text.find('.');
    if (point == std::string_view::npos)
        return leadingInteger(text) * 10;
    std::string joined(text.substr(0, point));
    joined += text.substr(point + 1);
    return leadingInteger(joined);
}

int GetMillimetreFromStr(std::string_view text) {
    return ConvertFloatStrToInt(text.substr(0, 30));
}

// Tenths of a millimetre divided by 2.54 are hundredths of an inch: "210" gives 2100, then 826.77,
// rounded to 827 and printed as "8.27".
std::string TransformMillimetreToInchs(std::string_view millimetres) {
    const float tenths = static_cast<float>(leadingDouble(millimetres.substr(0, 30))) * 10.0f;
    const int rounded = static_cast<int>(std::nearbyintf(tenths / 2.54f));
    // Meant for positive values; a negative one keeps its sign in front.
    const int hundredths = rounded < 0 ? -rounded : rounded;
    return std::string(rounded < 0 ? "-" : "") + std::to_string(hundredths / 100) + "." +
           std::to_string(hundredths / 10 % 10) + std::to_string(hundredths % 10);
}

// Returns the converted length scaled by 10^decimals and, if asked, writes it as text. Type 0
// gives inches and type 1 millimetres. Another type returns -1 and leaves the output untouched.
int TransformPointByType(TextBuffer *out, double points, int decimals, int type) {
    if (type != 0 && type != 1)
        return -1;
    const double scaled = points * std::pow(10.0, decimals);
    int value = 0;
    // Millimetres are rounded to a multiple of ten in the scaled value: 72 points with one decimal
    // give 254, then 259, then 250, written as "25.0".
    if (type == 1)
        value = static_cast<int>(scaled * 25.4 / 72.0 + 5.0) / 10 * 10;
    else
        value = static_cast<int>(scaled / 72.0 + 0.5);
    if (out != nullptr) {
        const bool negative = value < 0;
        std::string digits = std::to_string(negative ? -static_cast<long long>(value) : value);
        if (decimals > 0) {
            const auto places = static_cast<std::size_t>(decimals);
            // Pads so that a digit remains before the point: 5 with two decimals becomes "005",
            // then "0.05".
            if (digits.size() <= places)
                digits.insert(0, places + 1 - digits.size(), '0');
            digits.insert(digits.size() - places, ".");
        }
        out->assign((negative ? "-" : "") + digits);
    }
    return value;
}

// "007" becomes "7", and text of zeros alone becomes empty. The rest is copied to a string first
// because the view points into the buffer being assigned.
void filterHeadZero(TextBuffer &text) {
    const std::string_view view = text.view();
    const auto first = view.find_first_not_of('0');
    text.assign(first == std::string_view::npos ? std::string() : std::string(view.substr(first)));
}

// Appends to the array without clearing it. A newline splits as well as the separator, and the
// last piece is added even when empty, so empty text adds one empty string.
void getStringBySeparator(std::vector<std::string> &array, std::string_view text, char separator) {
    std::string piece;
    for (const char c : text) {
        if (c == separator || c == '\n') {
            array.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    array.push_back(piece);
}

void AddNoRepeatStrToArray(std::vector<std::string> &array, std::string_view text) {
    if (std::find(array.begin(), array.end(), text) == array.end())
        array.emplace_back(text);
}

// Orders by leading number, so "9" comes before "10". Text without leading digits counts as 0, and
// "7a" equals "7".
int numCompare(std::string_view a, std::string_view b) {
    return compareInts(leadingInteger(a), leadingInteger(b));
}

int pageNumCompare(const std::vector<std::string> &a, const std::vector<std::string> &b) {
    return numCompare(a.empty() ? "" : a.front(), b.empty() ? "" : b.front());
}

// A missing key compares like an empty value, that is as 0. The transparent comparator lets the
// view be looked up without building a string.
int pageNumCompareDict(const std::map<std::string, std::string, std::less<>> &a,
                       const std::map<std::string, std::string, std::less<>> &b,
                       std::string_view key) {
    const auto ia = a.find(key);
    const auto ib = b.find(key);
    return numCompare(ia == a.end() ? "" : ia->second, ib == b.end() ? "" : ib->second);
}

} // namespace qz::controlkit
