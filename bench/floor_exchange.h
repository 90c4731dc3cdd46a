/* One DDE conversation for one execute, as pdfjump makes it: service
   `service`, topic control, `text` sent as its ANSI bytes or, with
   `unicode`, converted from the ANSI code page to UTF-16, the terminator
   included either way, the server's process let come forward first. 1 when
   the server accepted it; 0 when none answered or it refused. */
#include <windows.h>
/* windows.h first. */
#include <ddeml.h>

static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV conversation,
                                  HSZ topic, HSZ service, HDDEDATA data,
                                  ULONG_PTR data1, ULONG_PTR data2) {
  (void)type;
  (void)format;
  (void)conversation;
  (void)topic;
  (void)service;
  (void)data;
  (void)data1;
  (void)data2;
  return NULL;
}

static int Exchange(const char* service_name, const char* text, int unicode) {
  DWORD instance = 0;
  HSZ service;
  HSZ topic;
  HCONV conversation;
  int accepted = 0;
  const UINT status =
      unicode ? DdeInitializeW(&instance, Callback, CBF_FAIL_ALLSVRXACTIONS, 0)
              : DdeInitializeA(&instance, Callback, CBF_FAIL_ALLSVRXACTIONS, 0);
  if (status != DMLERR_NO_ERROR) return 0;
  service = DdeCreateStringHandleA(instance, service_name, CP_WINANSI);
  topic = DdeCreateStringHandleA(instance, "control", CP_WINANSI);
  conversation = DdeConnect(instance, service, topic, NULL);
  DdeFreeStringHandle(instance, service);
  DdeFreeStringHandle(instance, topic);
  if (conversation != NULL) {
    WCHAR wide[1100];
    HDDEDATA data = NULL;
    if (!unicode) {
      data = DdeCreateDataHandle(instance, (LPBYTE)(char*)text,
                                 (DWORD)lstrlenA(text) + 1, 0, NULL, 0, 0);
    } else {
      const int units = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text,
                                            -1, wide, 1100);
      if (units > 0) {
        data = DdeCreateDataHandle(instance, (LPBYTE)wide,
                                   (DWORD)units * sizeof(WCHAR), 0, NULL, 0, 0);
      }
    }
    if (data != NULL) {
      /* The server's process may come forward, as pdfjump lets it. */
      CONVINFO info;
      DWORD process = 0;
      info.cb = sizeof info;
      if (DdeQueryConvInfo(conversation, QID_SYNC, &info) != 0) {
        GetWindowThreadProcessId(info.hwndPartner, &process);
      }
      AllowSetForegroundWindow(process != 0 ? process : ASFW_ANY);
      accepted =
          DdeClientTransaction((LPBYTE)data, 0xFFFFFFFF, conversation, NULL, 0,
                               XTYP_EXECUTE, 10000, NULL) != NULL;
    }
    DdeDisconnect(conversation);
  }
  DdeUninitialize(instance);
  return accepted;
}
