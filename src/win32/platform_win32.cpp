// Every Win32 call of the program.
#include <windows.h>
// windows.h first: these need its types.
#include <ddeml.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform_win32.h"
#include "utf16_win32.h"

namespace platform {

namespace {

// A client that refuses all server transactions only ever sees the
// library's notifications; nothing needs answering.
HDDEDATA CALLBACK DdeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR,
                              ULONG_PTR) {
  return nullptr;
}

HANDLE AsHandle(ProcessHandle process) {
  return reinterpret_cast<HANDLE>(process);
}

// DdeInitializeA or DdeInitializeW: the two differ only in the text form of
// the instance's conversations.
bool InitializeClient(decltype(&DdeInitializeA) initialize,
                      DdeInstance& instance) {
  DWORD id = 0;
  const UINT status = initialize(&id, DdeCallback, CBF_FAIL_ALLSVRXACTIONS, 0);
  instance = id;
  return status == DMLERR_NO_ERROR;
}

// Writes the run's lines to the console as UTF-16, each once it is whole:
// UTF-8 bytes written to a console show as the console's code page reads
// them, not as typed.
struct ConsoleRelay {
  HANDLE pipe;
  HANDLE console;
};

void WriteToConsole(HANDLE console, const std::string& text) {
  std::wstring wide;
  // Not valid UTF-8: the bytes as the console's code page reads them.
  if (!Widen(CP_UTF8, text, wide)) Widen(GetConsoleOutputCP(), text, wide);
  for (std::size_t done = 0; done < wide.size();) {
    const DWORD chunk = static_cast<DWORD>(
        wide.size() - done < 16384 ? wide.size() - done : 16384);
    DWORD written = 0;
    if (!WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) ||
        written == 0) {
      return;
    }
    done += written;
  }
}

DWORD WINAPI RelayToConsole(void* parameter) {
  const ConsoleRelay relay = *static_cast<ConsoleRelay*>(parameter);
  delete static_cast<ConsoleRelay*>(parameter);
  std::string pending;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(relay.pipe, buffer, sizeof buffer, &got, nullptr) &&
         got > 0) {
    pending.append(buffer, got);
    const std::size_t end = pending.rfind('\n');
    if (end == std::string::npos) continue;
    // A line converts whole: its characters never straddle two writes.
    WriteToConsole(relay.console, pending.substr(0, end + 1));
    pending.erase(0, end + 1);
  }
  WriteToConsole(relay.console, pending);
  CloseHandle(relay.pipe);
  return 0;
}

// The registry's root for `root`, and the view it is read in.
struct RootKey {
  HKEY base;
  REGSAM view;
};

RootKey RootOf(RegistryRoot root) {
  switch (root) {
    case RegistryCurrentUser:
      return {HKEY_CURRENT_USER, 0};
    case RegistryMachine64:
      return {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY};
    case RegistryMachine32:
      return {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY};
    case RegistryClassesRoot:
      break;
  }
  return {HKEY_CLASSES_ROOT, 0};
}

// `key` opened with `access`; null when it cannot be.
HKEY OpenKey(RegistryRoot root, const std::string& key, REGSAM access) {
  bool ok = false;
  const std::wstring wide = Wide(key, ok);
  if (!ok) return nullptr;
  const RootKey base = RootOf(root);
  HKEY opened = nullptr;
  if (RegOpenKeyExW(base.base, wide.c_str(), 0, access | base.view, &opened) !=
      ERROR_SUCCESS) {
    return nullptr;
  }
  return opened;
}

// The length of the longest name of a value (`values`) or of a key under
// `opened`, in characters.
DWORD LongestName(HKEY opened, bool values) {
  DWORD subkey = 0;
  DWORD value = 0;
  if (RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, nullptr, &subkey,
                       nullptr, nullptr, &value, nullptr, nullptr,
                       nullptr) != ERROR_SUCCESS) {
    return 0;
  }
  return values ? value : subkey;
}

// No name in the registry is longer.
constexpr DWORD kLongestRegistryName = 16383;

std::vector<std::string> KeyNames(RegistryRoot root, const std::string& key,
                                  bool values) {
  std::vector<std::string> names;
  const HKEY opened =
      OpenKey(root, key, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS);
  if (opened == nullptr) return names;
  DWORD longest = LongestName(opened, values);
  for (DWORD index = 0;;) {
    std::wstring name(longest + 1, L'\0');
    DWORD length = longest + 1;
    const LSTATUS status =
        values ? RegEnumValueW(opened, index, &name[0], &length, nullptr,
                               nullptr, nullptr, nullptr)
               : RegEnumKeyExW(opened, index, &name[0], &length, nullptr,
                               nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA && longest < kLongestRegistryName) {
      // A longer name came in between: ask for the longest again.
      const DWORD again = LongestName(opened, values);
      longest = again > longest ? again : kLongestRegistryName;
      continue;
    }
    if (status != ERROR_SUCCESS) break;
    // The default value's name is empty.
    if (length > 0) names.push_back(Utf8(name.data(), length));
    ++index;
  }
  RegCloseKey(opened);
  return names;
}

}  // namespace

std::vector<std::string> CommandLineArguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

ProgramOutput OpenProgramOutput() {
  ProgramOutput output{stdout, 0};
  const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) {
    return output;
  }
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, nullptr, 0)) return output;
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(write), 0);
  std::FILE* stream = descriptor < 0 ? nullptr : _fdopen(descriptor, "w");
  if (stream == nullptr) {
    if (descriptor >= 0)
      _close(descriptor);
    else
      CloseHandle(write);
    CloseHandle(read);
    return output;
  }
  // Each line reaches the console as the run writes it.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  ConsoleRelay* relay = new ConsoleRelay{read, console};
  HANDLE thread = CreateThread(nullptr, 0, RelayToConsole, relay, 0, nullptr);
  if (thread == nullptr) {
    delete relay;
    std::fclose(stream);
    CloseHandle(read);
    return output;
  }
  output.stream = stream;
  output.relay = reinterpret_cast<std::uintptr_t>(thread);
  return output;
}

void CloseProgramOutput(const ProgramOutput& output) {
  std::fflush(output.stream);
  if (output.relay == 0) return;
  // The pipe's end: the relay writes what is left and ends.
  std::fclose(output.stream);
  const HANDLE thread = reinterpret_cast<HANDLE>(output.relay);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

bool ToAnsiCodePage(const std::string& utf8, std::string& ansi) {
  ansi.clear();
  std::wstring wide;
  if (!Widen(CP_UTF8, utf8, wide)) return false;
  if (wide.empty()) return true;
  const int wideLength = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  // No best fit: a look-alike character would name another file.
  const int size =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength,
                          nullptr, 0, nullptr, &lossy);
  if (size <= 0 || lossy) return false;
  ansi.assign(static_cast<std::size_t>(size), '\0');
  return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                             wideLength, &ansi[0], size, nullptr,
                             &lossy) == size &&
         !lossy;
}

std::string FindAssociatedExecutable(const char* documentPath) {
  bool ok = false;
  const std::wstring path = Wide(documentPath, ok);
  if (!ok) return std::string();
  // FindExecutableW writes at most MAX_PATH characters.
  wchar_t found[MAX_PATH + 1] = {};
  const HINSTANCE status = FindExecutableW(path.c_str(), nullptr, found);
  if (reinterpret_cast<INT_PTR>(status) <= 32) return std::string();
  found[MAX_PATH] = L'\0';
  return Utf8(found);
}

std::optional<std::string> AbsolutePath(const char* path) {
  bool ok = false;
  const std::wstring wide = Wide(path, ok);
  if (!ok || wide.empty()) return std::nullopt;
  // Asked for the size first, so that the result is never cut.
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::nullopt;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, &full[0], nullptr);
  // A length of `size` or more: the current directory changed in between.
  if (length == 0 || length >= size) return std::nullopt;
  std::string absolute = Utf8(full.data(), length);
  if (absolute.empty()) return std::nullopt;
  return absolute;
}

std::optional<std::string> EnvironmentValue(const char* name) {
  bool ok = false;
  const std::wstring wideName = Wide(name, ok);
  if (!ok) return std::nullopt;
  SetLastError(ERROR_SUCCESS);
  DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  // The value may grow between the size query and the read: ask again.
  while (size > 0) {
    std::wstring value(size, L'\0');
    const DWORD length =
        GetEnvironmentVariableW(wideName.c_str(), &value[0], size);
    if (length < size) return Utf8(value.data(), length);
    size = length;
  }
  // Set but empty, or not set at all.
  if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  return std::string();
}

bool IsRegularFile(const char* path) {
  bool ok = false;
  const std::wstring wide = Wide(path, ok);
  if (!ok || wide.empty()) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

ProcessHandle StartViewer(const char* executable, const char* parameters) {
  bool ok = false;
  const std::wstring file = Wide(executable, ok);
  if (!ok) return 0;
  const std::wstring text = Wide(parameters ? parameters : "", ok);
  if (!ok) return 0;
  SHELLEXECUTEINFOW info;
  std::memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  // Without FLAG_NO_UI a failed launch waits on a modal error box.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.lpParameters = parameters ? text.c_str() : nullptr;
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExW(&info);
  return reinterpret_cast<ProcessHandle>(info.hProcess);
}

void WaitForProcess(ProcessHandle process, std::uint32_t timeoutMs) {
  WaitForSingleObject(AsHandle(process), timeoutMs);
}

void CloseProcess(ProcessHandle process) { CloseHandle(AsHandle(process)); }

bool IsProcessRunning(ProcessHandle process) {
  return WaitForSingleObject(AsHandle(process), 0) == WAIT_TIMEOUT;
}

std::string ReadRegistryText(RegistryRoot root, const std::string& key,
                             const char* valueName) {
  bool ok = false;
  const std::wstring wideName = Wide(valueName ? valueName : "", ok);
  if (!ok) return std::string();
  const HKEY opened = OpenKey(root, key, KEY_QUERY_VALUE);
  if (opened == nullptr) return std::string();
  const wchar_t* name = valueName ? wideName.c_str() : nullptr;
  // An expandable string passes too, expanded, as the shell reads it; the
  // text comes terminated.
  const DWORD flags = RRF_RT_REG_SZ;
  DWORD size = 0;
  LSTATUS status =
      RegGetValueW(opened, nullptr, name, flags, nullptr, nullptr, &size);
  std::string text;
  // The value may grow between the size query and the read: ask again.
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    std::wstring wide(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
    status =
        RegGetValueW(opened, nullptr, name, flags, nullptr, &wide[0], &got);
    if (status == ERROR_SUCCESS) {
      // Up to the first terminator, as every reader of the value sees it.
      text = Utf8(wide.c_str());
      break;
    }
    size = got;
  }
  RegCloseKey(opened);
  return text;
}

std::vector<std::string> RegistryValueNames(RegistryRoot root,
                                            const std::string& key) {
  return KeyNames(root, key, true);
}

std::vector<std::string> RegistrySubkeyNames(RegistryRoot root,
                                             const std::string& key) {
  return KeyNames(root, key, false);
}

std::string CommandLineProgram(const std::string& commandLine) {
  bool ok = false;
  const std::wstring wide = Wide(commandLine, ok);
  // An empty line would give this program's own name.
  if (!ok || wide.empty()) return std::string();
  int count = 0;
  wchar_t** words = CommandLineToArgvW(wide.c_str(), &count);
  if (words == nullptr) return std::string();
  std::string program = count > 0 ? Utf8(words[0]) : std::string();
  LocalFree(words);
  return program;
}

std::string UnquotedPath(const std::string& path) {
  bool ok = false;
  std::wstring wide = Wide(path, ok);
  if (!ok) return std::string();
  // It only ever shortens the text, in place.
  wide.push_back(L'\0');
  PathUnquoteSpacesW(&wide[0]);
  return Utf8(wide.c_str());
}

bool IsFullPath(const std::string& path) {
  bool ok = false;
  const std::wstring wide = Wide(path, ok);
  return ok && !wide.empty() && !PathIsRelativeW(wide.c_str());
}

bool PathExists(const char* path) {
  bool ok = false;
  const std::wstring wide = Wide(path, ok);
  return ok && !wide.empty() &&
         GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string AssociatedProgram(const char* extension) {
  bool ok = false;
  const std::wstring wide = Wide(extension, ok);
  if (!ok) return std::string();
  // No "Open with" fallback for an extension that nothing opens; a buffer
  // too small is an error, not a cut path.
  const ASSOCF flags = ASSOCF_INIT_IGNOREUNKNOWN | ASSOCF_NOTRUNCATE;
  DWORD size = 0;
  HRESULT status = AssocQueryStringW(flags, ASSOCSTR_EXECUTABLE, wide.c_str(),
                                     nullptr, nullptr, &size);
  // Asked for the size first; the association may change in between.
  while ((status == S_FALSE || status == E_POINTER) && size > 0) {
    std::wstring program(size, L'\0');
    DWORD got = size;
    status = AssocQueryStringW(flags, ASSOCSTR_EXECUTABLE, wide.c_str(),
                               nullptr, &program[0], &got);
    if (status == S_OK) return Utf8(program.c_str());
    if (got <= size) break;
    size = got;
  }
  return std::string();
}

std::uint64_t MonotonicMs() { return GetTickCount64(); }

void Pause(std::uint32_t ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  for (;;) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageA(&message);
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now),
                              QS_ALLINPUT);
  }
}

bool DdeInitializeClient(DdeInstance& instance) {
  return InitializeClient(DdeInitializeA, instance);
}

bool DdeInitializeUnicodeClient(DdeInstance& instance) {
  return InitializeClient(DdeInitializeW, instance);
}

DdeStringHandle DdeCreateString(DdeInstance instance, const char* text) {
  bool ok = false;
  const std::wstring wide = Wide(text, ok);
  if (!ok) return 0;
  return reinterpret_cast<DdeStringHandle>(
      DdeCreateStringHandleW(instance, wide.c_str(), CP_WINUNICODE));
}

DdeConversation DdeConnectTo(DdeInstance instance, DdeStringHandle service,
                             DdeStringHandle topic) {
  return reinterpret_cast<DdeConversation>(
      DdeConnect(instance, reinterpret_cast<HSZ>(service),
                 reinterpret_cast<HSZ>(topic), nullptr));
}

void DdeFreeString(DdeInstance instance, DdeStringHandle text) {
  DdeFreeStringHandle(instance, reinterpret_cast<HSZ>(text));
}

DdeData DdeCreateData(DdeInstance instance, const char* bytes,
                      std::uint32_t size) {
  // The library only reads the bytes; its prototype lacks the const.
  return reinterpret_cast<DdeData>(DdeCreateDataHandle(
      instance, reinterpret_cast<LPBYTE>(const_cast<char*>(bytes)), size, 0,
      nullptr, 0, 0));
}

DdeData DdeCreateUnicodeData(DdeInstance instance, const char* utf8Text) {
  std::wstring wide;
  if (!Widen(CP_UTF8, utf8Text, wide)) return 0;
  // The terminator goes too: the server reads the text up to it.
  const DWORD size = static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t));
  return reinterpret_cast<DdeData>(DdeCreateDataHandle(
      instance, reinterpret_cast<LPBYTE>(&wide[0]), size, 0, nullptr, 0, 0));
}

bool DdeExecute(DdeConversation conversation, DdeData data,
                std::uint32_t timeoutMs) {
  return DdeClientTransaction(reinterpret_cast<LPBYTE>(data), 0xFFFFFFFF,
                              reinterpret_cast<HCONV>(conversation), nullptr, 0,
                              XTYP_EXECUTE, timeoutMs, nullptr) != nullptr;
}

void DdeDisconnectFrom(DdeConversation conversation) {
  DdeDisconnect(reinterpret_cast<HCONV>(conversation));
}

void DdeUninitializeClient(DdeInstance instance) { DdeUninitialize(instance); }

std::uint32_t DdeServerProcess(DdeConversation conversation) {
  CONVINFO info;
  std::memset(&info, 0, sizeof info);
  info.cb = sizeof info;
  if (DdeQueryConvInfo(reinterpret_cast<HCONV>(conversation), QID_SYNC,
                       &info) == 0 ||
      info.hwndPartner == nullptr) {
    return 0;
  }
  DWORD process = 0;
  GetWindowThreadProcessId(info.hwndPartner, &process);
  return process;
}

bool AllowForeground(std::uint32_t processId) {
  return AllowSetForegroundWindow(processId == 0 ? ASFW_ANY : processId) != 0;
}

WindowHandle ForegroundWindow() {
  return reinterpret_cast<WindowHandle>(GetForegroundWindow());
}

bool SetForeground(WindowHandle window) {
  return SetForegroundWindow(reinterpret_cast<HWND>(window)) != 0;
}

}  // namespace platform
