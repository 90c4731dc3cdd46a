/* The exchange that hands a document to a running SumatraPDF: one Unicode
   DDE conversation on service SUMATRA, topic control, for one execute of
   `text` (in the ANSI code page, converted to UTF-16 with its terminator).
   1 when the viewer accepted it; 0 when none answered or it refused. */
#include <windows.h>
/* windows.h first. */
#include <ddeml.h>

static HDDEDATA CALLBACK SumatraCallback(UINT type, UINT format,
                                         HCONV conversation, HSZ topic,
                                         HSZ service, HDDEDATA data,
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

static int SumatraExchange(const char* text) {
  DWORD instance = 0;
  HSZ service;
  HSZ topic;
  HCONV conversation;
  int accepted = 0;
  if (DdeInitializeW(&instance, SumatraCallback, CBF_FAIL_ALLSVRXACTIONS, 0) !=
      DMLERR_NO_ERROR) {
    return 0;
  }
  service = DdeCreateStringHandleA(instance, "SUMATRA", CP_WINANSI);
  topic = DdeCreateStringHandleA(instance, "control", CP_WINANSI);
  conversation = DdeConnect(instance, service, topic, NULL);
  DdeFreeStringHandle(instance, service);
  DdeFreeStringHandle(instance, topic);
  if (conversation != NULL) {
    WCHAR wide[1100];
    const int units = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text,
                                          -1, wide, 1100);
    if (units > 0) {
      HDDEDATA data = DdeCreateDataHandle(
          instance, (LPBYTE)wide, (DWORD)units * sizeof(WCHAR), 0, NULL, 0, 0);
      accepted = DdeClientTransaction((LPBYTE)data, 0xFFFFFFFF, conversation,
                                      NULL, 0, XTYP_EXECUTE, 10000,
                                      NULL) != NULL;
    }
    DdeDisconnect(conversation);
  }
  DdeUninitialize(instance);
  return accepted;
}
