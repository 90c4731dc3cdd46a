// The fake POSIX desktop's bus calls as they are recorded, one line each,
// and answered; and its X display.
#ifndef PDFJUMP_FAKE_POSIX_H
#define PDFJUMP_FAKE_POSIX_H

#include <cstdint>
#include <optional>
#include <string>

#include "platform_posix.h"

namespace fake {

// Whether the bus can carry the value: its texts UTF-8 without a NUL.
bool Sendable(const platform::BusValue& value);
// A value as a recorded line shows it: 'text', a number, true or false, an
// object path as it is, a tuple in parentheses, an array in brackets, a
// variant in angle brackets, a dictionary's entry as "key: value".
std::string BusValueText(const platform::BusValue& value);
// The line a bus call is recorded as: "CallBus NAME PATH INTERFACE METHOD
// (ARGUMENTS) -> REPLYTYPE TIMEOUT", " starting" after it when the bus may
// start the peer.
std::string BusCallLine(const platform::BusCall& call, std::uint32_t timeoutMs);
// The window of the latest process started, mapped on the fake display
// once that process has run long enough: what the display calls see.
void ShowStartedWindow();
// The fake bus's answer: the daemon's methods, the peers' properties and
// what the state says each kind of call gets.
std::optional<platform::BusValue> Answer(const platform::BusCall& call,
                                         std::uint32_t timeoutMs);

}  // namespace fake

#endif
