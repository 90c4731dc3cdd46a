/* The floor for Acrobat's DDE commands: `dde_floor PAGE DOC...` does what
   `pdfjump -p PAGE DOC...` does for an Acrobat: for each document the
   association lookup, the start of the viewer and the wait, the reads of the
   DDE name that the association registers, then DocOpen and DocGoTo, each in
   a conversation of its own, with the bare DDEML calls; it prints the same
   lines. It expects a server that answers at once, and no registered name. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>
/* windows.h first. */
#include <ddeml.h>
#include <shellapi.h>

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

/* A string value read as pdfjump reads it: its size, then the value. */
static void ReadText(HKEY root, const char* key, const char* value) {
  DWORD size = 0;
  char* text;
  if (RegGetValueA(root, key, value, RRF_RT_REG_SZ, NULL, NULL, &size) !=
      ERROR_SUCCESS) {
    return;
  }
  text = (char*)malloc(size ? size : 1);
  if (text == NULL) return;
  RegGetValueA(root, key, value, RRF_RT_REG_SZ, NULL, text, &size);
  free(text);
}

/* The user's choice (absent), the machine's ProgID and its DDE application
   (absent), which the bench's association lays out. */
static void ReadRegisteredName(void) {
  ReadText(HKEY_CURRENT_USER,
           "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\"
           ".pdf\\UserChoice",
           "ProgId");
  ReadText(HKEY_CLASSES_ROOT, ".pdf", NULL);
  ReadText(HKEY_CLASSES_ROOT,
           "pdfjumptest.document\\shell\\open\\ddeexec\\application", NULL);
}

static void Execute(const char* command) {
  DWORD instance = 0;
  HSZ service;
  HSZ topic;
  HCONV conversation;
  printf("cmd: %s\n", command);
  if (DdeInitializeA(&instance, Callback, CBF_FAIL_ALLSVRXACTIONS, 0) !=
      DMLERR_NO_ERROR) {
    return;
  }
  service = DdeCreateStringHandleA(instance, "acroview", CP_WINANSI);
  topic = DdeCreateStringHandleA(instance, "control", CP_WINANSI);
  conversation = DdeConnect(instance, service, topic, NULL);
  DdeFreeStringHandle(instance, service);
  DdeFreeStringHandle(instance, topic);
  if (conversation != NULL) {
    HDDEDATA data =
        DdeCreateDataHandle(instance, (LPBYTE)(char*)command,
                            (DWORD)lstrlenA(command) + 1, 0, NULL, 0, 0);
    DdeClientTransaction((LPBYTE)data, 0xFFFFFFFF, conversation, NULL, 0,
                         XTYP_EXECUTE, 10000, NULL);
    DdeDisconnect(conversation);
  }
  DdeUninitialize(instance);
}

int main(int argc, char** argv) {
  int page;
  int i;
  if (argc < 2) return 1;
  page = atoi(argv[1]);
  printf("Page: %d\n", page);
  for (i = 2; i < argc; ++i) {
    char viewer[MAX_PATH] = {0};
    char command[520];
    SHELLEXECUTEINFOA info;
    FindExecutableA(argv[i], NULL, viewer);
    if (viewer[0] == '\0') continue;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "open";
    info.lpFile = viewer;
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExA(&info) && info.hProcess != NULL) {
      WaitForSingleObject(info.hProcess, 3000);
    }
    ReadRegisteredName();
    snprintf(command, sizeof command, "[DocOpen(\"%s\")]", argv[i]);
    Execute(command);
    snprintf(command, sizeof command, "[DocGoTo(\"%s\",%d)]", argv[i],
             page - 1);
    Execute(command);
    if (info.hProcess != NULL) CloseHandle(info.hProcess);
  }
  return 0;
}
