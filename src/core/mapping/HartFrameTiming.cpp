/*
 * Computes floor times for HART transactions by counting the characters of request, reply and
 * quiet time and multiplying by one character's time.
 */
#include "mapping/HartFrameTiming.h"

#include <algorithm>

namespace korvan::hart_timing {

double characterMs() {
    return BitsPerCharacter * 1000.0 / BitsPerSecond;
}

int addressBytes(int command) {
    // Only command 0 uses the short address; every other number, including negative ones, takes
    // the long one.
    return command == 0 ? ShortAddressBytes : LongAddressBytes;
}

int requestCharacters(int command, int requestDataBytes) {
    // Negative data counts are treated as zero.
    return Preambles + FramingBytes + addressBytes(command) + std::max(requestDataBytes, 0);
}

int replyCharacters(int command, int replyDataBytes) {
    return Preambles + FramingBytes + addressBytes(command) + ReplyStatusBytes + std::max(replyDataBytes, 0);
}

double transactionMs(int command, int requestDataBytes, int replyDataBytes) {
    // Command 0 with no data gives 10 request + 12 reply + 8 quiet = 30 characters, about 275 ms.
    return (requestCharacters(command, requestDataBytes) + replyCharacters(command, replyDataBytes) +
            QuietCharacters) *
           characterMs();
}

double requestMs(int command, int requestDataBytes) {
    return requestCharacters(command, requestDataBytes) * characterMs();
}

} // namespace korvan::hart_timing
