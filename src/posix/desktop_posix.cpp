// Desktop entries through GIO: the entry that opens a document, its Exec
// words, the entries installed, a launch by the entry itself, a program on PATH
// and a file named on a command line as GLib makes it whole.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>

#include "bus_limits_posix.h"
#include "platform_posix.h"
#include "run_limits.h"

namespace platform {

namespace {

// An address that fails at once: GIO's launch asks for the session bus and
// would wait without end on one that does not answer.
constexpr char kNoBusAddress[] = "unix:path=/dev/null/no-bus";
constexpr char kBusAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";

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

// The id of `app`, which is given up here, when its program is there and
// both are held to a path's length, as the viewer is on Windows; empty
// otherwise, and for no application.
std::string UsableEntryId(GAppInfo* app) {
  if (app == nullptr) return std::string();
  const char* id = g_app_info_get_id(app);
  const std::string entry = id ? id : "";
  const std::vector<std::string> command = CommandWords(app);
  g_object_unref(app);
  // An entry whose program is not there opens nothing.
  const std::string program =
      command.empty() ? std::string() : ResolveExecutable(command[0].c_str());
  if (program.empty() || program.size() > kMaxPathLength ||
      entry.size() > kMaxPathLength) {
    return std::string();
  }
  return entry;
}

// Runs in the started process before its program: a session of its own, so
// that it outlives the program and its terminal.
void BecomeSessionLeader(gpointer) { setsid(); }

void KeepProcessId(GDesktopAppInfo*, GPid pid, gpointer processId) {
  *static_cast<GPid*>(processId) = pid;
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
  return UsableEntryId(app);
}

std::string DefaultDesktopEntry(const char* type) {
  return UsableEntryId(ApplicationForType(type));
}

std::vector<InstalledEntry> InstalledDesktopEntries(const char* type) {
  // GIO's list for the type comes from the desktop database's cache, which
  // not every system has made; the entries' own MimeType says it too.
  GList* recommended = g_app_info_get_recommended_for_type(type);
  GList* all = g_app_info_get_all();
  std::vector<InstalledEntry> entries;
  std::set<std::string> seen;
  std::map<std::string, GAppInfo*> forType, others;
  for (GList* item = all; item != nullptr; item = item->next) {
    GAppInfo* app = G_APP_INFO(item->data);
    const char* id = g_app_info_get_id(app);
    if (id == nullptr) continue;
    const char* const* types = g_app_info_get_supported_types(app);
    const bool opens = types != nullptr && g_strv_contains(types, type);
    (opens ? forType : others)[id] = app;
  }
  auto add = [&entries, &seen](GAppInfo* app) {
    const char* id = g_app_info_get_id(app);
    if (id == nullptr || !seen.insert(id).second) return;
    const char* name = g_app_info_get_name(app);
    entries.push_back({id, {name ? name : "", CommandWords(app)}});
  };
  for (GList* item = recommended; item != nullptr; item = item->next) {
    add(G_APP_INFO(item->data));
  }
  for (const auto& entry : forType) add(entry.second);
  for (const auto& entry : others) add(entry.second);
  g_list_free_full(recommended, g_object_unref);
  g_list_free_full(all, g_object_unref);
  return entries;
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
  // A session bus that does not answer within the program's own time is
  // kept from GIO, and the entry's program is given the address as it was.
  const BusConnection probe = ConnectSessionBus(posix::kBusAnswerMs);
  const bool answers = probe != 0;
  if (answers) CloseSessionBus(probe);
  GAppLaunchContext* context = g_app_launch_context_new();
  const gchar* address = g_getenv(kBusAddressVariable);
  const std::string given = address != nullptr ? address : "";
  if (!answers) {
    if (address != nullptr) {
      g_app_launch_context_setenv(context, kBusAddressVariable, given.c_str());
    } else {
      g_app_launch_context_unsetenv(context, kBusAddressVariable);
    }
    g_setenv(kBusAddressVariable, kNoBusAddress, TRUE);
  }
  // GIO sends a D-Bus-activatable entry its document over the session bus
  // without waiting; holding the bus here lets the message be written out
  // before the program ends.
  GDBusConnection* bus =
      answers ? g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr) : nullptr;
  // Not reaped by GIO, so that the wait can reap it; the standard streams on
  // /dev/null, as for every viewer.
  const GSpawnFlags flags = static_cast<GSpawnFlags>(
      G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
      G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
  GPid pid = 0;
  // A failure is silent, as every launch's is.
  g_desktop_app_info_launch_uris_as_manager(app, uris, context, flags,
                                            BecomeSessionLeader, nullptr,
                                            KeepProcessId, &pid, nullptr);
  if (!answers) {
    if (address != nullptr) {
      g_setenv(kBusAddressVariable, given.c_str(), TRUE);
    } else {
      g_unsetenv(kBusAddressVariable);
    }
  }
  g_object_unref(context);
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

}  // namespace platform
