// Every Win32 call of the program.
#include <windows.h>
// windows.h first: these need its types.
#include <ddeml.h>
#include <shellapi.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform_win32.h"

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

// `text` in `codePage` as UTF-16, no terminator added; false when it does
// not convert whole.
bool Widen(UINT codePage, const std::string& text, std::wstring& wide) {
  wide.clear();
  if (text.size() > INT_MAX) return false;
  if (text.empty()) return true;
  const int length = static_cast<int>(text.size());
  const int wideLength = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS,
                                             text.data(), length, nullptr, 0);
  if (wideLength <= 0) return false;
  wide.assign(static_cast<std::size_t>(wideLength), L'\0');
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(),
                             length, &wide[0], wideLength) == wideLength;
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

}  // namespace

std::string AnsiToUtf8(const std::string& ansi) {
  std::wstring wide;
  if (!Widen(CP_ACP, ansi, wide) || wide.empty()) return std::string();
  const int wideLength = static_cast<int>(wide.size());
  const int utf8Length = WideCharToMultiByte(
      CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (utf8Length <= 0) return std::string();
  std::string utf8(static_cast<std::size_t>(utf8Length), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, &utf8[0],
                          utf8Length, nullptr, nullptr) != utf8Length) {
    return std::string();
  }
  return utf8;
}

void FindAssociatedExecutable(const char* documentPath, char* result,
                              std::uint32_t resultSize) {
  // FindExecutableA writes at most MAX_PATH bytes.
  if (resultSize < MAX_PATH) return;
  FindExecutableA(documentPath, nullptr, result);
}

std::string AbsolutePath(const char* path) {
  return AnsiToUtf8(FullPathName(path));
}

std::string FullPathName(const char* path) {
  // Asked for the size first, so that the result is never cut.
  const DWORD size = GetFullPathNameA(path, 0, nullptr, nullptr);
  if (size == 0) return std::string();
  std::string full(size, '\0');
  const DWORD length = GetFullPathNameA(path, size, &full[0], nullptr);
  // A length of `size` or more: the current directory changed in between.
  if (length == 0 || length >= size) return std::string();
  full.resize(length);
  return full;
}

ProcessHandle StartViewer(const char* executable, const char* parameters) {
  SHELLEXECUTEINFOA info;
  std::memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  // Without FLAG_NO_UI a failed launch waits on a modal error box.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = "open";
  info.lpFile = executable;
  info.lpParameters = parameters;
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExA(&info);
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
  const HKEY base =
      root == RegistryCurrentUser ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT;
  // An expandable string passes too, expanded, as the shell reads it; the
  // text comes terminated.
  const DWORD flags = RRF_RT_REG_SZ;
  DWORD size = 0;
  LSTATUS status = RegGetValueA(base, key.c_str(), valueName, flags, nullptr,
                                nullptr, &size);
  // The value may grow between the size query and the read: ask again.
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    std::string text(size > 0 ? size : 1, '\0');
    DWORD got = static_cast<DWORD>(text.size());
    status = RegGetValueA(base, key.c_str(), valueName, flags, nullptr,
                          &text[0], &got);
    if (status == ERROR_SUCCESS) {
      // Up to the first terminator, as every reader of the value sees it.
      text.resize(std::strlen(text.c_str()));
      return text;
    }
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
  return reinterpret_cast<DdeStringHandle>(
      DdeCreateStringHandleA(instance, text, CP_WINANSI));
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

}  // namespace platform
