/* The floor for Acrobat's DDE commands: `dde_floor PAGE DOC...` does what
   `pdfjump -p PAGE DOC...` does for an Acrobat: for each document the
   association lookup, the start of the viewer and the wait, the reads of the
   DDE name that the association registers, then DocOpen and DocGoTo, each in
   a conversation of its own, with the bare DDEML calls; it prints the same
   lines. It expects a server that answers at once, and no registered name. */
#include <stdio.h>
#include <stdlib.h>

#include "dde_exchange.h"
/* windows.h (from there) first. */
#include <shellapi.h>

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
  printf("cmd: %s\n", command);
  Exchange("acroview", command, 0);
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
