// How a bus call's values become the GVariants GDBus sends, and how a reply
// comes back as the values the logic reads.
#ifndef PDFJUMP_BUS_VARIANT_POSIX_H
#define PDFJUMP_BUS_VARIANT_POSIX_H

#include <glib.h>

#include <optional>
#include <string>
#include <vector>

#include "platform_posix.h"

namespace platform {

// The arguments as one tuple, a floating reference; null when one of them
// cannot be sent: a text that is not UTF-8 (or holds a NUL), a malformed
// object path, items that do not make their type, or a type that no call
// here sends.
GVariant* BusArguments(const std::vector<BusValue>& arguments);

// The reply as a tree of values by GLib's own classification; none when it
// is not of `replyType`. The reply stays the caller's.
std::optional<BusValue> BusReply(GVariant* reply, const std::string& replyType);

}  // namespace platform

#endif
