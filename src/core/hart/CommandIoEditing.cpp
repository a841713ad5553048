/*
 * Holds the command I/O window's rules apart from the window: which buttons a command gets, which
 * rows open for editing, how typed text is normalised, and how the data cells become a "G" write
 * frame. commitCellText and writeData share one row layout: command 18 uses row 2 for 8
 * characters, row 3 for 16 characters and row 4 for a date, so the text a commit leaves is what
 * the write later packs. Dates are "dd-mm-yyyy" text in the cells and day, month and
 * year-minus-1900 bytes in the frame.
 */
#include "hart/CommandIoEditing.h"

#include "base/Checksum.h"
#include "base/Decimal.h"
#include "base/HexByteText.h"
#include "base/PackedAscii.h"
#include "base/Prompt.h"

#include <algorithm>
#include <cstdio>

namespace korvan {
namespace {

constexpr std::uint8_t WriteLetter = 0x47; // 'G'

// resize both cuts a longer text and pads a shorter one with blanks to exactly width characters.
std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// Out-of-range input is clamped rather than refused: "20" in command 6's address row becomes "15",
// and a negative value becomes "0".
std::string limitedNumber(std::string_view text, int highest) {
    return std::to_string(std::clamp(decimalValue(text), 0, highest));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "dd-mm-yyyy" with digits where digits belong.
bool hasDateShape(std::string_view text) {
    // The length must be exactly 10, with the separators at positions 2 and 5 and digits at every
    // other position.
    if (text.size() != 10 || text[2] != '-' || text[5] != '-')
        return false;
    for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
        if (!isDigit(text[i]))
            return false;
    return true;
}

struct Date {
    int day;
    int month;
    int year;
};

// A year beyond the year byte is limited to the last year it holds, as the day and month
// are limited to 31 and 12.
Date limitedDate(std::string_view text) {
    // Day and month are only capped from above, so "00" stays 0. For example, "45-13-2300" gives
    // day 31, month 12 and year 2155.
    return {std::min(decimalValue(text.substr(0, 2)), 31), std::min(decimalValue(text.substr(3, 2)), 12),
            std::clamp(decimalValue(text.substr(6, 4)), FirstDateYear, LastDateYear)};
}

std::string dateText(const Date& date) {
    char text[16];
    // %2.2d prints at least two digits with a leading zero, so day 5 becomes "05".
    std::snprintf(text, sizeof text, "%2.2d-%2.2d-%4.4d", date.day, date.month, date.year);
    return text;
}

std::string_view cell(std::span<const std::string> cells, std::size_t row) {
    // A row beyond the given cells reads as empty text instead of indexing past the span.
    return row < cells.size() ? std::string_view(cells[row]) : std::string_view{};
}

bool appendPacked(std::vector<std::uint8_t>& data, std::string_view text, std::size_t characters,
                  Prompt& prompt) {
    // The text is upper-cased before packing. An empty result from packAsciiFixed shows the
    // message and abandons the whole write.
    const auto bytes = packAsciiFixed(upperCased(text), characters);
    if (!bytes) {
        prompt.message("Has Illegal char");
        return false;
    }
    data.insert(data.end(), bytes->begin(), bytes->end());
    return true;
}

// The data bytes of the write, taken from the cells; nothing when a cell cannot be packed.
std::optional<std::vector<std::uint8_t>> writeData(int command, std::span<const std::string> cells,
                                                   Prompt& prompt) {
    std::vector<std::uint8_t> data;
    switch (command) {
    case 6: {
        const int address = decimalValue(cell(cells, 2));
        const int mode = decimalValue(cell(cells, 3));
        // When either value is out of range, both are sent as 0 rather than each being clamped;
        // address 3 with mode 2 sends 0, 0.
        const bool valid = address >= 0 && address <= 15 && mode >= 0 && mode <= 1;
        data = {static_cast<std::uint8_t>(valid ? address : 0), static_cast<std::uint8_t>(valid ? mode : 0)};
        return data;
    }
    case 11:
        // Command 11 takes only row 11, its tag row, packed into 8 characters.
        return appendPacked(data, cell(cells, 11), 8, prompt) ? std::optional(data) : std::nullopt;
    case 17:
        return appendPacked(data, cell(cells, 2), 32, prompt) ? std::optional(data) : std::nullopt;
    case 18: {
        if (!appendPacked(data, cell(cells, 2), 8, prompt) || !appendPacked(data, cell(cells, 3), 16, prompt))
            return std::nullopt;
        const std::string_view date = cell(cells, 4);
        // A date cell that is not in the expected shape sends day 0, month 0 and year byte 0.
        const Date value = hasDateShape(date) ? limitedDate(date) : Date{0, 0, FirstDateYear};
        data.push_back(static_cast<std::uint8_t>(value.day));
        data.push_back(static_cast<std::uint8_t>(value.month));
        // The year byte counts from FirstDateYear, so 2024 is sent as 124; limitedDate keeps it
        // within 0-255.
        data.push_back(static_cast<std::uint8_t>(value.year - FirstDateYear));
        return data;
    }
    case 19: {
        // The number goes out as three bytes, most significant first: 70000 (0x011170) is sent as
        // 01 11 70.
        const int number = std::clamp(decimalValue(cell(cells, 2)), 0, 0xFFFFFF);
        data = {static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 8),
                static_cast<std::uint8_t>(number)};
        return data;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

CommandIoButtons commandIoButtons(int command) {
    // Commands 0-3 and 12-16 can only be refreshed, and 6 and 17-19 can only be edited. Every
    // other command, 11 included, keeps both buttons on.
    if ((command >= 0 && command <= 3) || (command >= 12 && command <= 16))
        return {false, true};
    if (command == 6 || (command >= 17 && command <= 19))
        return {true, false};
    return {};
}

bool isEditableRow(int command, int row, const CommandIoButtons& buttons) {
    if (!buttons.edit || row < 2)
        return false;
    // Rows 0 and 1 are the status rows. For command 11 only row 11 opens.
    return command != 11 || row == 11;
}

std::optional<std::string> commitCellText(int command, int row, std::string_view text, Prompt& prompt) {
    const std::string upper = upperCased(text);
    if (command == 6 && row == 2)
        return limitedNumber(upper, 15);
    if (command == 6 && row == 3)
        return limitedNumber(upper, 1);
    if (command == 17 && row == 2)
        return padded(upper.substr(0, 32), 32);
    if (command == 18 && row == 3)
        return padded(upper.substr(0, 16), 16);
    if (command == 18 && row == 4) {
        if (!hasDateShape(upper)) {
            prompt.message("Date format error!");
            return std::nullopt;
        }
        return dateText(limitedDate(upper));
    }
    if (command == 19 && row == 2)
        return limitedNumber(upper, 0xFFFFFF);
    // Every other row, such as command 18's row 2 or command 11's row 11, is cut and padded to 8
    // characters.
    return padded(upper.substr(0, 8), 8);
}

std::optional<CommandIoFrame> buildWriteFrame(int command, std::uint8_t channel, std::uint8_t node,
                                              std::span<const std::string> cells, Prompt& prompt) {
    const auto data = writeData(command, cells, prompt);
    if (!data)
        return std::nullopt;
    CommandIoFrame write;
    // The length byte counts the data plus the channel and node bytes that follow it; command 19's
    // three data bytes give 5.
    write.frame = {WriteLetter, static_cast<std::uint8_t>(data->size() + 2), channel, node};
    write.frame.insert(write.frame.end(), data->begin(), data->end());
    // The checksum covers every byte so far, the letter included, and is appended last.
    write.frame.push_back(linkChecksum(write.frame));
    // The gateway's answer starts with the letter, 0x01 and the channel.
    write.expectedAnswer = {WriteLetter, 0x01, channel};
    // Command 19 is acknowledged with three bytes, the others with the letter once more.
    if (command != 19)
        write.expectedAnswer.push_back(WriteLetter);
    return write;
}

} // namespace korvan
