/* The floor for opening documents: `launch_floor [-s] [-p PAGE] DOC...`
   does for each document the association lookup, the start with the
   parameters that pdfjump gives a SumatraPDF and the wait of at most
   3000 ms, with the bare Win32 calls. With -s it first offers the document
   to a running SumatraPDF by DDE, as pdfjump does, and starts the viewer
   only when none takes it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "floor_exchange.h"
/* windows.h (from there) first. */
#include <shellapi.h>

static int HandOver(const char* document, const char* page) {
  char path[MAX_PATH];
  char text[1100];
  const DWORD length = GetFullPathNameA(document, sizeof path, path, NULL);
  if (length == 0 || length >= sizeof path) return 0;
  if (page) {
    snprintf(text, sizeof text, "[Open(\"%s\",0,1,0)][GotoPage(\"%s\",%d)]",
             path, path, atoi(page));
  } else {
    snprintf(text, sizeof text, "[Open(\"%s\",0,1,0)]", path);
  }
  return Exchange("SUMATRA", text, 1);
}

int main(int argc, char** argv) {
  const char* page = NULL;
  int ask = 0;
  int i = 1;
  if (argc > i && strcmp(argv[i], "-s") == 0) {
    ask = 1;
    ++i;
  }
  if (argc > i + 1 && strcmp(argv[i], "-p") == 0) {
    page = argv[i + 1];
    i += 2;
  }
  for (; i < argc; ++i) {
    char viewer[MAX_PATH] = {0};
    char parameters[520];
    SHELLEXECUTEINFOA info;
    if (strlen(argv[i]) + (page ? strlen(page) : 0) > 480) continue;
    FindExecutableA(argv[i], NULL, viewer);
    if (viewer[0] == '\0') continue;
    if (ask && HandOver(argv[i], page)) continue;
    if (page) {
      snprintf(parameters, sizeof parameters, "-reuse-instance -page %s \"%s\"",
               page, argv[i]);
    } else {
      snprintf(parameters, sizeof parameters, "-reuse-instance  \"%s\"",
               argv[i]);
    }
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "open";
    info.lpFile = viewer;
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExA(&info) && info.hProcess != NULL) {
      WaitForSingleObject(info.hProcess, 3000);
      CloseHandle(info.hProcess);
    }
  }
  return 0;
}
