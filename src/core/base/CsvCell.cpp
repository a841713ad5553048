/*
 * Turns texts into CSV cells that a spreadsheet will not take for formulas, and turns them back.
 * csvCell tests isNumberCell first, so a number such as -1.5 keeps its leading minus without a
 * guard. Otherwise startsLikeFormula decides on the apostrophe. The quoting check runs only after
 * that, so the apostrophe ends up inside any quotes. csvCellValue removes exactly that apostrophe,
 * using the same two tests.
 */
#include "base/CsvCell.h"

#include <cctype>

namespace korvan {
namespace {

bool isDigit(char ch) {
    return std::isdigit(static_cast<unsigned char>(ch)) != 0;
}

// Skips the digits at `at`; answers how many there were.
std::size_t skipDigits(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at - start;
}

} // namespace

// Traced: "-.5" is a number (minus, no whole digits, a point, one fraction digit). "." and "-" are
// not, since digits stays 0. "1e" is not either, because the exponent has no digits.
bool isNumberCell(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && text[at] == '-')
        ++at;
    std::size_t digits = skipDigits(text, at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        digits += skipDigits(text, at);
    }
    if (digits == 0)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (skipDigits(text, at) == 0)
            return false;
    }
    return at == text.size();
}

bool startsLikeFormula(std::string_view text) {
    return !text.empty() && (text.front() == '=' || text.front() == '+' || text.front() == '-' ||
                             text.front() == '@' || text.front() == '\t' || text.front() == '\r');
}

std::string_view csvCellValue(std::string_view cell) {
    // The apostrophe goes only when csvCell would have added it: "'=A1" gives "=A1". "'-3" stays
    // as it is, because csvCell never guards a number.
    if (cell.size() >= 2 && cell.front() == '\'' && startsLikeFormula(cell.substr(1)) &&
        !isNumberCell(cell.substr(1)))
        cell.remove_prefix(1);
    return cell;
}

std::string csvCell(std::string_view text, char separator) {
    if (isNumberCell(text))
        return std::string(text);
    std::string cell;
    cell.reserve(text.size() + 3);
    if (startsLikeFormula(text))
        cell += '\'';
    cell += text;
    if (cell.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos)
        return cell;
    std::string quoted = "\"";
    for (const char ch : cell) {
        if (ch == '"')
            quoted += '"';
        quoted += ch;
    }
    return quoted + '"';
}

} // namespace korvan
