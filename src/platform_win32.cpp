// Every Win32 call of the program.
#include <windows.h>
// windows.h first: these need its types.
#include <ddeml.h>
#include <shellapi.h>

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

}  // namespace

void FindAssociatedExecutable(const char* documentPath, char* result,
                              std::uint32_t resultSize) {
  // FindExecutableA writes at most MAX_PATH bytes.
  if (resultSize < MAX_PATH) return;
  FindExecutableA(documentPath, nullptr, result);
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

bool GetAbsolutePath(const char* path, std::string& absolute) {
  // Its size first, so that no result is ever cut to a buffer.
  const DWORD size = GetFullPathNameA(path, 0, nullptr, nullptr);
  if (size == 0) return false;
  std::string buffer(size, '\0');
  const DWORD length = GetFullPathNameA(path, size, &buffer[0], nullptr);
  if (length == 0 || length >= size) return false;
  buffer.resize(length);
  absolute = std::move(buffer);
  return true;
}

bool DdeInitializeClient(DdeInstance& instance) {
  DWORD id = 0;
  const UINT status =
      DdeInitializeA(&id, DdeCallback, CBF_FAIL_ALLSVRXACTIONS, 0);
  instance = id;
  return status == DMLERR_NO_ERROR;
}

bool DdeInitializeUnicodeClient(DdeInstance& instance) {
  DWORD id = 0;
  const UINT status =
      DdeInitializeW(&id, DdeCallback, CBF_FAIL_ALLSVRXACTIONS, 0);
  instance = id;
  return status == DMLERR_NO_ERROR;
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

DdeData DdeCreateUnicodeData(DdeInstance instance, const char* text) {
  // The program's text is what the C runtime and the A functions give and
  // take: the process's ANSI code page.
  const int units =
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (units <= 0) return 0;
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, &wide[0],
                          units) != units) {
    return 0;
  }
  // The count of a NUL-ended conversion holds the terminator, which the
  // server reads the text up to.
  const DWORD size = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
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
