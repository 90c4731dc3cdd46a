#include "bus_posix.h"

#include <utility>

namespace posix {

namespace {

platform::BusValue Value(const char* type) {
  platform::BusValue value;
  value.type = type;
  return value;
}

// The reply's one item when the reply is of `type`.
const platform::BusValue* OnlyItem(
    const std::optional<platform::BusValue>& reply, const char* type) {
  if (!reply || reply->type != type || reply->items.size() != 1) {
    return nullptr;
  }
  return &reply->items.front();
}

const platform::BusObject kBusDaemon = {
    "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus"};

std::optional<platform::BusValue> CallBusDaemon(
    platform::BusConnection bus, const char* method,
    std::vector<platform::BusValue> arguments, const char* replyType,
    std::uint32_t timeoutMs) {
  return platform::CallBus(
      bus, {kBusDaemon, method, std::move(arguments), replyType}, timeoutMs);
}

}  // namespace

platform::BusValue BusText(const std::string& text) {
  platform::BusValue value = Value("s");
  value.text = text;
  return value;
}

platform::BusValue BusObjectPath(const std::string& path) {
  platform::BusValue value = Value("o");
  value.text = path;
  return value;
}

platform::BusValue BusFlag(bool flag) {
  platform::BusValue value = Value("b");
  value.number = flag ? 1 : 0;
  return value;
}

platform::BusValue BusInt32(std::int32_t number) {
  platform::BusValue value = Value("i");
  value.number = number;
  return value;
}

platform::BusValue BusUint32(std::uint32_t number) {
  platform::BusValue value = Value("u");
  value.number = number;
  return value;
}

platform::BusValue BusTuple(std::vector<platform::BusValue> items) {
  platform::BusValue value;
  value.type = "(";
  for (const platform::BusValue& item : items) value.type += item.type;
  value.type += ")";
  value.items = std::move(items);
  return value;
}

platform::BusValue BusVardict(
    std::vector<std::pair<std::string, platform::BusValue>> entries) {
  platform::BusValue dictionary = Value("a{sv}");
  for (auto& entry : entries) {
    platform::BusValue variant = Value("v");
    variant.items.push_back(std::move(entry.second));
    platform::BusValue item = Value("{sv}");
    item.items = {BusText(entry.first), std::move(variant)};
    dictionary.items.push_back(std::move(item));
  }
  return dictionary;
}

std::optional<bool> ReplyFlag(const std::optional<platform::BusValue>& reply) {
  const platform::BusValue* item = OnlyItem(reply, "(b)");
  if (item == nullptr) return std::nullopt;
  return item->number != 0;
}

std::optional<std::string> ReplyText(
    const std::optional<platform::BusValue>& reply) {
  const platform::BusValue* item = OnlyItem(reply, "(s)");
  if (item == nullptr) return std::nullopt;
  return item->text;
}

std::optional<std::uint32_t> ReplyUint32(
    const std::optional<platform::BusValue>& reply) {
  const platform::BusValue* item = OnlyItem(reply, "(u)");
  if (item == nullptr) return std::nullopt;
  return static_cast<std::uint32_t>(item->number);
}

std::optional<std::vector<std::string>> ReplyTexts(
    const std::optional<platform::BusValue>& reply) {
  const platform::BusValue* array = OnlyItem(reply, "(as)");
  if (array == nullptr) array = OnlyItem(reply, "(ao)");
  if (array == nullptr) return std::nullopt;
  std::vector<std::string> texts;
  for (const platform::BusValue& item : array->items) {
    texts.push_back(item.text);
  }
  return texts;
}

std::optional<std::vector<std::string>> ListBusNames(
    platform::BusConnection bus, std::uint32_t timeoutMs) {
  return ReplyTexts(CallBusDaemon(bus, "ListNames", {}, "(as)", timeoutMs));
}

std::optional<std::vector<std::string>> ListActivatableBusNames(
    platform::BusConnection bus, std::uint32_t timeoutMs) {
  return ReplyTexts(
      CallBusDaemon(bus, "ListActivatableNames", {}, "(as)", timeoutMs));
}

std::optional<std::uint32_t> BusNameOwnerProcess(platform::BusConnection bus,
                                                 const std::string& name,
                                                 std::uint32_t timeoutMs) {
  return ReplyUint32(CallBusDaemon(bus, "GetConnectionUnixProcessID",
                                   {BusText(name)}, "(u)", timeoutMs));
}

std::optional<std::string> ReadBusTextProperty(
    platform::BusConnection bus, const platform::BusObject& object,
    const std::string& property, std::uint32_t timeoutMs) {
  const platform::BusObject properties = {object.name, object.path,
                                          "org.freedesktop.DBus.Properties"};
  const std::optional<platform::BusValue> reply =
      platform::CallBus(bus,
                        {properties,
                         "Get",
                         {BusText(object.interface), BusText(property)},
                         "(v)"},
                        timeoutMs);
  const platform::BusValue* variant = OnlyItem(reply, "(v)");
  if (variant == nullptr || variant->items.size() != 1 ||
      variant->items.front().type != "s") {
    return std::nullopt;
  }
  return variant->items.front().text;
}

}  // namespace posix
