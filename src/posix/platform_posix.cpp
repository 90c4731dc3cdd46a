// The platform on POSIX desktops: the default application's desktop entry
// from GIO, viewers started with posix_spawn or by GIO, each in a session of
// its own, and the session bus through GDBus.
#include "platform_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "run_limits.h"

extern char** environ;

#ifdef __linux__
// GIO watches the application folders with inotify once it has read the
// desktop database, and the kernel's teardown of those watches holds up the
// program's exit by a millisecond, at times by 25: much of a jump to a
// running viewer. A run never waits for the database to change, so GIO is
// told there is no inotify and watches nothing. GIO calls these, not the C
// library's, because the program defines them.
extern "C" int inotify_init1(int) {
  errno = ENOSYS;
  return -1;
}
extern "C" int inotify_init() {
  errno = ENOSYS;
  return -1;
}
#endif

namespace platform {

namespace {

// The application GIO would open a file of this type with: the default one,
// else the first recommended. Null when there is none.
GAppInfo* ApplicationForType(const char* type) {
  GAppInfo* app = g_app_info_get_default_for_type(type, FALSE);
  if (app != nullptr) return app;
  GList* recommended = g_app_info_get_recommended_for_type(type);
  if (recommended != nullptr) {
    app = G_APP_INFO(g_object_ref(recommended->data));
  }
  g_list_free_full(recommended, g_object_unref);
  return app;
}

// A full path on PATH (or the path itself when it has a slash), empty when
// no such program can be run.
std::string ResolveExecutable(const char* executable) {
  if (executable == nullptr || *executable == '\0') return std::string();
  gchar* found = g_find_program_in_path(executable);
  std::string path = found ? found : "";
  g_free(found);
  return path;
}

// The entry's Exec line in words, by the rules GIO itself splits it with.
std::vector<std::string> CommandWords(GAppInfo* app) {
  std::vector<std::string> words;
  const char* line = g_app_info_get_commandline(app);
  gint count = 0;
  gchar** argv = nullptr;
  if (line != nullptr && g_shell_parse_argv(line, &count, &argv, nullptr)) {
    for (gint i = 0; i < count; ++i) words.emplace_back(argv[i]);
    g_strfreev(argv);
  }
  return words;
}

// Runs in the started process before its program: a session of its own, so
// that it outlives the program and its terminal.
void BecomeSessionLeader(gpointer) { setsid(); }

void KeepProcessId(GDesktopAppInfo*, GPid pid, gpointer processId) {
  *static_cast<GPid*>(processId) = pid;
}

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

void Drop(GVariant* value) { g_variant_unref(g_variant_ref_sink(value)); }

GVariant* ToVariant(const BusValue& value);
GVariant* ToDictEntry(const BusValue& value);
GVariant* ToArray(const BusValue& value);

bool ToChildren(const std::vector<BusValue>& items,
                std::vector<GVariant*>& children);

// A tuple of `values`; null when one of them cannot be sent.
GVariant* ToTuple(const std::vector<BusValue>& values) {
  std::vector<GVariant*> children;
  if (!ToChildren(values, children)) return nullptr;
  return g_variant_new_tuple(children.data(), children.size());
}

// The value as GDBus sends it; null for a text that is not UTF-8, a
// malformed object path, items that do not make their type, or a type that
// no call here sends.
GVariant* ToVariant(const BusValue& value) {
  const std::string& type = value.type;
  if (type == "b") return g_variant_new_boolean(value.number != 0);
  if (type == "i") {
    return g_variant_new_int32(static_cast<gint32>(value.number));
  }
  if (type == "u") {
    return g_variant_new_uint32(static_cast<guint32>(value.number));
  }
  // D-Bus text is UTF-8 without a NUL.
  const bool text =
      g_utf8_validate(value.text.data(), static_cast<gssize>(value.text.size()),
                      nullptr) != FALSE;
  if (type == "s")
    return text ? g_variant_new_string(value.text.c_str()) : nullptr;
  if (type == "o") {
    return text && g_variant_is_object_path(value.text.c_str())
               ? g_variant_new_object_path(value.text.c_str())
               : nullptr;
  }
  if (!type.empty() && type.front() == '(') return ToTuple(value.items);
  if (type == "v") {
    GVariant* inner =
        value.items.size() == 1 ? ToVariant(value.items.front()) : nullptr;
    return inner == nullptr ? nullptr : g_variant_new_variant(inner);
  }
  if (type.size() > 1 && type.front() == '{') return ToDictEntry(value);
  if (type.size() > 1 && type.front() == 'a') return ToArray(value);
  return nullptr;
}

// Each of the items made, or none: a value that cannot be sent drops them.
bool ToChildren(const std::vector<BusValue>& items,
                std::vector<GVariant*>& children) {
  for (const BusValue& item : items) {
    GVariant* child = ToVariant(item);
    if (child == nullptr) {
      for (GVariant* made : children) Drop(made);
      children.clear();
      return false;
    }
    children.push_back(child);
  }
  return true;
}

// A key and its value, of the entry's type.
GVariant* ToDictEntry(const BusValue& value) {
  std::vector<GVariant*> children;
  if (value.items.size() != 2 || !ToChildren(value.items, children)) {
    return nullptr;
  }
  if (!g_variant_type_is_basic(g_variant_get_type(children[0]))) {
    for (GVariant* made : children) Drop(made);
    return nullptr;
  }
  GVariant* entry = g_variant_new_dict_entry(children[0], children[1]);
  if (value.type != g_variant_get_type_string(entry)) {
    Drop(entry);
    return nullptr;
  }
  return entry;
}

// An array whose items are all of its element's type, as GLib requires.
GVariant* ToArray(const BusValue& value) {
  const std::string element = value.type.substr(1);
  if (!g_variant_type_string_is_valid(element.c_str())) return nullptr;
  std::vector<GVariant*> children;
  if (!ToChildren(value.items, children)) return nullptr;
  for (GVariant* child : children) {
    if (element != g_variant_get_type_string(child)) {
      for (GVariant* made : children) Drop(made);
      return nullptr;
    }
  }
  return g_variant_new_array(G_VARIANT_TYPE(element.c_str()), children.data(),
                             children.size());
}

// A reply's value as the logic reads it.
BusValue FromVariant(GVariant* variant) {
  BusValue value;
  value.type = g_variant_get_type_string(variant);
  switch (g_variant_classify(variant)) {
    case G_VARIANT_CLASS_BOOLEAN:
      value.number = g_variant_get_boolean(variant) ? 1 : 0;
      break;
    case G_VARIANT_CLASS_INT32:
      value.number = g_variant_get_int32(variant);
      break;
    case G_VARIANT_CLASS_UINT32:
      value.number = g_variant_get_uint32(variant);
      break;
    case G_VARIANT_CLASS_STRING:
    case G_VARIANT_CLASS_OBJECT_PATH:
    case G_VARIANT_CLASS_SIGNATURE:
      value.text = g_variant_get_string(variant, nullptr);
      break;
    case G_VARIANT_CLASS_VARIANT:
    case G_VARIANT_CLASS_TUPLE:
    case G_VARIANT_CLASS_ARRAY:
    case G_VARIANT_CLASS_DICT_ENTRY:
    case G_VARIANT_CLASS_MAYBE:
      for (gsize i = 0; i < g_variant_n_children(variant); ++i) {
        GVariant* child = g_variant_get_child_value(variant, i);
        value.items.push_back(FromVariant(child));
        g_variant_unref(child);
      }
      break;
    default:  // numbers of other widths, doubles: no reply here holds them
      break;
  }
  return value;
}

long MillisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000L +
         (now.tv_nsec - start.tv_nsec) / 1000000L;
}

}  // namespace

std::string FindAssociatedExecutable(const char* documentPath) {
  // The type is guessed from the name alone, so a missing file (or a
  // directory, or a device) would still find a viewer; the Windows lookup
  // gives nothing for them.
  if (!g_file_test(documentPath, G_FILE_TEST_IS_REGULAR)) return std::string();
  gchar* type = g_content_type_guess(documentPath, nullptr, 0, nullptr);
  GAppInfo* app = type ? ApplicationForType(type) : nullptr;
  g_free(type);
  if (app == nullptr) return std::string();
  const char* id = g_app_info_get_id(app);
  const std::string entry = id ? id : "";
  const std::vector<std::string> command = CommandWords(app);
  g_object_unref(app);
  // An entry whose program is not there opens nothing.
  const std::string program =
      command.empty() ? std::string() : ResolveExecutable(command[0].c_str());
  // The program and the id are held to a path's length, as the viewer is on
  // Windows: past it, nothing is found.
  if (program.empty() || program.size() > kMaxPathLength ||
      entry.size() > kMaxPathLength) {
    return std::string();
  }
  return entry;
}

DesktopEntry ReadDesktopEntry(const char* desktopId) {
  DesktopEntry entry;
  GDesktopAppInfo* app = g_desktop_app_info_new(desktopId);
  if (app == nullptr) return entry;
  const char* name = g_app_info_get_name(G_APP_INFO(app));
  entry.name = name ? name : "";
  entry.command = CommandWords(G_APP_INFO(app));
  g_object_unref(app);
  return entry;
}

ProcessHandle OpenWithDesktopEntry(const char* desktopId,
                                   const char* documentPath) {
  GDesktopAppInfo* app = g_desktop_app_info_new(desktopId);
  if (app == nullptr) return 0;
  GFile* file = g_file_new_for_path(documentPath);
  GList* uris = g_list_append(nullptr, g_file_get_uri(file));
  g_object_unref(file);
  // GIO sends a D-Bus-activatable entry its document over the session bus
  // without waiting; holding the bus here lets the message be written out
  // before the program ends.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  // Not reaped by GIO, so that the wait can reap it; the standard streams on
  // /dev/null, as for every viewer.
  const GSpawnFlags flags = static_cast<GSpawnFlags>(
      G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
      G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
  GPid pid = 0;
  // A failure is silent, as every launch's is.
  g_desktop_app_info_launch_uris_as_manager(app, uris, nullptr, flags,
                                            BecomeSessionLeader, nullptr,
                                            KeepProcessId, &pid, nullptr);
  if (bus != nullptr) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
  g_list_free_full(uris, g_free);
  g_object_unref(app);
  // An entry started over D-Bus gives no process: the bus starts it, and
  // there is nothing of ours to wait for.
  return pid > 0 ? static_cast<ProcessHandle>(pid) : 0;
}

std::string FindProgram(const char* name) { return ResolveExecutable(name); }

std::optional<std::string> AbsolutePath(const char* path) {
  // The folder is resolved as the system resolves it (a ".." after a link
  // leaves the link's target, which lexical clean-up gets wrong); the name
  // stays, since a browser tells a PDF file by its extension.
  const std::string whole = path;
  if (whole.empty()) return std::nullopt;
  const std::size_t slash = whole.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                          : whole.substr(0, slash);
  const std::string name =
      slash == std::string::npos ? whole : whole.substr(slash + 1);
  char* resolved = realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string absolute = resolved;
  std::free(resolved);
  if (name.empty()) return absolute;
  if (absolute.back() != '/') absolute += '/';
  return absolute + name;
}

ProcessHandle StartViewerWithArguments(const char* const* argv) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own session: the viewer outlives the program and its terminal.
  posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSID));
  // Nor does it hold on to our terminal or to a pipe reading our output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // The vector is only read; the prototype lacks the const.
  const int failed = posix_spawn(&pid, argv[0], &actions, &attributes,
                                 const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return failed ? 0 : static_cast<ProcessHandle>(pid);
}

bool IsExecutableFile(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISREG(status.st_mode) &&
         access(path, X_OK) == 0;
}

bool LocalServerAnswers(const char* name) {
  // Where Qt's QLocalServer puts its socket: QDir::tempPath().
  const char* folder = std::getenv("TMPDIR");
  const std::string path =
      std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
      "/" + name;
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // Never blocked by a server whose queue is full: that one is busy.
  const int socket =
      ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket < 0) return false;
  // A file left by a server that ended refuses the connection.
  const bool answers =
      connect(socket, reinterpret_cast<const sockaddr*>(&address),
              sizeof address) == 0;
  close(socket);
  return answers;
}

bool ProcessHoldsFile(ProcessHandle process, const char* path) {
  struct stat file;
  if (stat(path, &file) != 0) return false;
  const std::string folder = "/proc/" + std::to_string(process) + "/fd";
  DIR* descriptors = opendir(folder.c_str());
  if (descriptors == nullptr) return false;
  bool holds = false;
  while (const dirent* entry = readdir(descriptors)) {
    struct stat open;
    // Each entry leads to the open file itself, whatever its name was.
    if (fstatat(dirfd(descriptors), entry->d_name, &open, 0) == 0 &&
        open.st_dev == file.st_dev && open.st_ino == file.st_ino) {
      holds = true;
      break;
    }
  }
  closedir(descriptors);
  return holds;
}

std::optional<std::uint64_t> ProcessCpuNs(ProcessHandle process) {
  clockid_t clock;
  timespec used;
  if (clock_getcpuclockid(static_cast<pid_t>(process), &clock) != 0 ||
      clock_gettime(clock, &used) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(used.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(used.tv_nsec);
}

void WaitForProcess(ProcessHandle process, std::uint32_t timeoutMs) {
  const pid_t pid = static_cast<pid_t>(process);
  // A process descriptor becomes readable when the process ends: one
  // blocking poll, no periodic checks.
  const long descriptor = syscall(SYS_pidfd_open, pid, 0);
  if (descriptor < 0) return;
  pollfd entry = {static_cast<int>(descriptor), POLLIN, 0};
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  int ready = 0;
  for (;;) {
    const long left = static_cast<long>(timeoutMs) - MillisecondsSince(start);
    if (left <= 0) break;
    ready = poll(&entry, 1, static_cast<int>(left));
    if (ready >= 0 || errno != EINTR) break;
  }
  // Reaped only when it ended within the wait; otherwise it is left alone.
  if (ready > 0) {
    int status = 0;
    waitpid(pid, &status, WNOHANG);
  }
  close(static_cast<int>(descriptor));
}

bool IsProcessRunning(ProcessHandle process) {
  int status = 0;
  // Reaps it once it has ended; one that is not our child counts as ended.
  return waitpid(static_cast<pid_t>(process), &status, WNOHANG) == 0;
}

std::uint64_t MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

std::optional<CommandLineFile> ResolveCommandLineFile(const char* path) {
  GFile* file = g_file_new_for_commandline_arg(path);
  gchar* whole = g_file_get_path(file);
  gchar* uri = g_file_get_uri(file);
  g_object_unref(file);
  std::optional<CommandLineFile> resolved;
  if (whole != nullptr && uri != nullptr)
    resolved = CommandLineFile{whole, uri};
  g_free(whole);
  g_free(uri);
  return resolved;
}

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
  GVariant* parameters = ToTuple(call.arguments);
  if (parameters == nullptr) return std::nullopt;
  GVariant* reply =
      CallMethod(bus, call.object.name.c_str(), call.object.path.c_str(),
                 call.object.interface.c_str(), call.method.c_str(), parameters,
                 call.replyType.c_str(), timeoutMs, call.startPeer);
  if (reply == nullptr) return std::nullopt;
  BusValue value = FromVariant(reply);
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

void Pause(std::uint32_t ms) { g_usleep(static_cast<gulong>(ms) * 1000u); }

}  // namespace platform
