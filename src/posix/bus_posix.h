// The calls on the session bus that the viewers' reuse and forward search
// make, each one platform::CallBus: the values they send, the replies they
// read, and the bus daemon's own methods.
#ifndef PDFJUMP_BUS_POSIX_H
#define PDFJUMP_BUS_POSIX_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform_posix.h"

namespace posix {

platform::BusValue BusText(const std::string& text);
platform::BusValue BusObjectPath(const std::string& path);
platform::BusValue BusFlag(bool flag);
platform::BusValue BusInt32(std::int32_t number);
platform::BusValue BusUint32(std::uint32_t number);
platform::BusValue BusTuple(std::vector<platform::BusValue> items);
// A dictionary of named values of any type, "a{sv}": the options that GLib's
// applications take.
platform::BusValue BusVardict(
    std::vector<std::pair<std::string, platform::BusValue>> entries);

// The one item of a reply of type "(b)", "(s)", "(u)" or "(as)"/"(ao)";
// none without a reply of that type.
std::optional<bool> ReplyFlag(const std::optional<platform::BusValue>& reply);
std::optional<std::string> ReplyText(
    const std::optional<platform::BusValue>& reply);
std::optional<std::uint32_t> ReplyUint32(
    const std::optional<platform::BusValue>& reply);
std::optional<std::vector<std::string>> ReplyTexts(
    const std::optional<platform::BusValue>& reply);

// The bus names that have an owner, well-known and unique.
std::optional<std::vector<std::string>> ListBusNames(
    platform::BusConnection bus, std::uint32_t timeoutMs);
// The names that the bus can start a service for.
std::optional<std::vector<std::string>> ListActivatableBusNames(
    platform::BusConnection bus, std::uint32_t timeoutMs);
// The process id of the connection that owns `name`.
std::optional<std::uint32_t> BusNameOwnerProcess(platform::BusConnection bus,
                                                 const std::string& name,
                                                 std::uint32_t timeoutMs);
// A property of type string, read through org.freedesktop.DBus.Properties.
std::optional<std::string> ReadBusTextProperty(
    platform::BusConnection bus, const platform::BusObject& object,
    const std::string& property, std::uint32_t timeoutMs);

}  // namespace posix

#endif
