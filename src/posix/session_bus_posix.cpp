// The session bus through GDBus: the connection, the one method call, the
// signal watches and the start turn's name. GDBus writes and parses every
// message.
#include <gio/gio.h>
#include <sys/stat.h>

#include <string>

#include "bus_variant_posix.h"
#include "platform_posix.h"

namespace platform {

namespace {

GDBusConnection* AsConnection(BusConnection bus) {
  return reinterpret_cast<GDBusConnection*>(bus);
}

// The session bus's address as the environment gives it, as libdbus and GIO
// look for it, but never through X11 autolaunch, which would start a bus.
std::string SessionBusAddress() {
  const char* named = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (named != nullptr && *named != '\0') return named;
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return std::string();
  const std::string socket = std::string(runtime) + "/bus";
  struct stat status;
  if (stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
    return std::string();
  }
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  const std::string address = std::string("unix:path=") + escaped;
  g_free(escaped);
  return address;
}

struct PendingConnection {
  GDBusConnection* connection = nullptr;
  bool finished = false;
};

void Connected(GObject*, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingConnection*>(data);
  pending->connection =
      g_dbus_connection_new_for_address_finish(result, nullptr);
  pending->finished = true;
}

gboolean SetFlag(gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return G_SOURCE_REMOVE;
}

void NameAcquired(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                  const gchar*, GVariant*, gpointer acquired) {
  *static_cast<bool*>(acquired) = true;
}

struct SignalWatch {
  GMainContext* context = nullptr;
  guint subscription = 0;
  bool came = false;
};

void SignalCame(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                const gchar*, GVariant*, gpointer came) {
  *static_cast<bool*>(came) = true;
}

// A method call whose reply must be of `replyType`; null when there is no
// such reply within the time. Nothing is activated for it unless
// `startPeer`. `parameters` is consumed.
GVariant* CallMethod(BusConnection bus, const char* name, const char* path,
                     const char* interface, const char* method,
                     GVariant* parameters, const char* replyType,
                     std::uint32_t timeoutMs, bool startPeer) {
  if (!g_dbus_is_name(name) || !g_variant_is_object_path(path) ||
      !g_dbus_is_interface_name(interface) || !g_dbus_is_member_name(method) ||
      !g_variant_type_string_is_valid(replyType)) {
    if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
    return nullptr;
  }
  return g_dbus_connection_call_sync(
      AsConnection(bus), name, path, interface, method, parameters,
      G_VARIANT_TYPE(replyType),
      startPeer ? G_DBUS_CALL_FLAGS_NONE : G_DBUS_CALL_FLAGS_NO_AUTO_START,
      static_cast<gint>(timeoutMs), nullptr, nullptr);
}

GVariant* CallBusDaemon(BusConnection bus, const char* method,
                        GVariant* parameters, const char* replyType,
                        std::uint32_t timeoutMs) {
  return CallMethod(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                    "org.freedesktop.DBus", method, parameters, replyType,
                    timeoutMs, false);
}

}  // namespace

BusConnection ConnectSessionBus(std::uint32_t timeoutMs) {
  const std::string address = SessionBusAddress();
  if (address.empty()) return 0;
  // A context of our own, so that only the connection's answer and the
  // timer are dispatched here.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  // Left behind when the bus does not answer in time: the connection's
  // thread may still finish into it.
  auto* pending = new PendingConnection;
  GCancellable* cancellable = g_cancellable_new();
  g_dbus_connection_new_for_address(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(
          G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancellable, Connected, pending);
  bool late = false;
  GSource* timer = g_timeout_source_new(timeoutMs);
  g_source_set_callback(timer, SetFlag, &late, nullptr);
  g_source_attach(timer, context);
  while (!pending->finished && !late) g_main_context_iteration(context, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
  GDBusConnection* connection = nullptr;
  if (pending->finished) {
    connection = pending->connection;
    delete pending;
  } else {
    g_cancellable_cancel(cancellable);
  }
  g_object_unref(cancellable);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return reinterpret_cast<BusConnection>(connection);
}

void CloseSessionBus(BusConnection bus) {
  g_dbus_connection_close_sync(AsConnection(bus), nullptr, nullptr);
  g_object_unref(AsConnection(bus));
}

std::optional<BusValue> CallBus(BusConnection bus, const BusCall& call,
                                std::uint32_t timeoutMs) {
  GVariant* parameters = BusArguments(call.arguments);
  if (parameters == nullptr) return std::nullopt;
  GVariant* reply =
      CallMethod(bus, call.object.name.c_str(), call.object.path.c_str(),
                 call.object.interface.c_str(), call.method.c_str(), parameters,
                 call.replyType.c_str(), timeoutMs, call.startPeer);
  if (reply == nullptr) return std::nullopt;
  std::optional<BusValue> value = BusReply(reply, call.replyType);
  g_variant_unref(reply);
  return value;
}

BusSignalWatch WatchBusSignal(BusConnection bus, const char* interface,
                              const char* member, const std::string& argument) {
  if (!g_dbus_is_interface_name(interface) || !g_dbus_is_member_name(member) ||
      !g_utf8_validate(argument.data(), static_cast<gssize>(argument.size()),
                       nullptr)) {
    return 0;
  }
  auto* watch = new SignalWatch;
  watch->context = g_main_context_new();
  // The signals are dispatched in the context that is the thread's default
  // when they are subscribed to: the watch's own.
  g_main_context_push_thread_default(watch->context);
  watch->subscription = g_dbus_connection_signal_subscribe(
      AsConnection(bus), nullptr, interface, member, nullptr, argument.c_str(),
      G_DBUS_SIGNAL_FLAGS_NONE, SignalCame, &watch->came, nullptr);
  g_main_context_pop_thread_default(watch->context);
  // The match rule reaches the bus before whatever is started next.
  g_dbus_connection_flush_sync(AsConnection(bus), nullptr, nullptr);
  return reinterpret_cast<BusSignalWatch>(watch);
}

bool BusSignalCame(BusConnection, BusSignalWatch handle) {
  auto* watch = reinterpret_cast<SignalWatch*>(handle);
  while (!watch->came && g_main_context_iteration(watch->context, FALSE)) {
  }
  return watch->came;
}

void StopWatchingBusSignal(BusConnection bus, BusSignalWatch handle) {
  auto* watch = reinterpret_cast<SignalWatch*>(handle);
  g_dbus_connection_signal_unsubscribe(AsConnection(bus), watch->subscription);
  // What is still queued there is dropped with the context, never run.
  g_main_context_unref(watch->context);
  delete watch;
}

bool TakeBusName(BusConnection bus, const char* name, std::uint32_t answerMs,
                 std::uint32_t waitMs) {
  const std::uint64_t start = MonotonicMs();
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  // Subscribed first, so that the signal of a turn that comes at once is
  // not missed.
  bool acquired = false;
  const guint subscription = g_dbus_connection_signal_subscribe(
      AsConnection(bus), "org.freedesktop.DBus", "org.freedesktop.DBus",
      "NameAcquired", "/org/freedesktop/DBus", name, G_DBUS_SIGNAL_FLAGS_NONE,
      NameAcquired, &acquired, nullptr);
  // No flags: queued behind the owner, and never taken from it.
  GVariant* reply = CallBusDaemon(
      bus, "RequestName", g_variant_new("(su)", name, 0u), "(u)", answerMs);
  bool queued = false;
  if (reply != nullptr) {
    guint32 code = 0;
    g_variant_get(reply, "(u)", &code);
    g_variant_unref(reply);
    // 1: the primary owner now; 2: in the queue; 4: ours already.
    acquired = code == 1 || code == 4;
    queued = code == 2;
  }
  if (queued) {
    bool late = false;
    const std::uint64_t spent = MonotonicMs() - start;
    GSource* timer = g_timeout_source_new(
        spent < waitMs ? waitMs - static_cast<std::uint32_t>(spent) : 0);
    g_source_set_callback(timer, SetFlag, &late, nullptr);
    g_source_attach(timer, context);
    while (!acquired && !late) g_main_context_iteration(context, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
    if (!acquired) {
      // Out of the queue, so that the turn is not taken after all.
      GVariant* released = CallBusDaemon(
          bus, "ReleaseName", g_variant_new("(s)", name), "(u)", answerMs);
      if (released != nullptr) g_variant_unref(released);
    }
  }
  g_dbus_connection_signal_unsubscribe(AsConnection(bus), subscription);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return acquired;
}

}  // namespace platform
