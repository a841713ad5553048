#pragma once

namespace korvan::hart_timing {

// The physical floor of one HART transaction between the gateway (the master) and a field
// device. Every figure is the least the wire allows, so a time built from them is a floor:
// a real device is never faster.

// Bell 202 frequency shift keying at 1200 bit/s: the HART FSK physical layer.
inline constexpr int BitsPerSecond = 1200;
// Each character is sent as 1 start bit, 8 data bits, 1 odd parity bit and 1 stop bit: the
// HART data link layer's character format.
inline constexpr int BitsPerCharacter = 11;
// A master sends 5 to 20 preamble characters (0xFF) and a device answers with as many as it
// is set to (5 to 20, HART command 59). The project does not say how many the gateway or
// its devices use, so the least, 5, is taken on both sides.
inline constexpr int Preambles = 5;
// The address field: 1 byte in a short frame (the polling address), 5 bytes in a long frame
// (the unique identifier). The gateway addresses its nodes by polling address, so it asks
// with command 0 in a short frame and, as HART 5 and later require of every other command,
// uses long frames after that.
inline constexpr int ShortAddressBytes = 1;
inline constexpr int LongAddressBytes = 5;
// Delimiter, command number, byte count and checksum; no expansion bytes are assumed.
inline constexpr int FramingBytes = 4;
// A reply starts its data with the response code and the field device status.
inline constexpr int ReplyStatusBytes = 2;
// After a transaction a master keeps the line quiet for RT2, 8 character times, so that the
// other master can take its turn, before it sends again.
inline constexpr int QuietCharacters = 8;

// 11 bits at 1200 bit/s: 9.17 ms.
[[nodiscard]] double characterMs();
[[nodiscard]] int addressBytes(int command);
[[nodiscard]] int requestCharacters(int command, int requestDataBytes);
[[nodiscard]] int replyCharacters(int command, int replyDataBytes);
// Request, reply sent at once (the device answers the moment the request ends) and the
// quiet time after it.
[[nodiscard]] double transactionMs(int command, int requestDataBytes, int replyDataBytes);
// The request on its own: what a device that never answers costs before the time-out runs.
[[nodiscard]] double requestMs(int command, int requestDataBytes);

} // namespace korvan::hart_timing
