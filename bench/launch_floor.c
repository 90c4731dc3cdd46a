/* The floor for opening documents: `launch_floor [-p PAGE] DOC...` does for
   each document the association lookup, the start with the parameters that
   pdfjump gives a SumatraPDF and the wait of at most 3000 ms, with the bare
   Win32 calls. */
#include <stdio.h>
#include <string.h>
#include <windows.h>
/* windows.h first. */
#include <shellapi.h>

int main(int argc, char** argv) {
  const char* page = NULL;
  int i = 1;
  if (argc > 2 && strcmp(argv[1], "-p") == 0) {
    page = argv[2];
    i = 3;
  }
  for (; i < argc; ++i) {
    char viewer[MAX_PATH] = {0};
    char parameters[520];
    SHELLEXECUTEINFOA info;
    if (strlen(argv[i]) + (page ? strlen(page) : 0) > 480) continue;
    FindExecutableA(argv[i], NULL, viewer);
    if (viewer[0] == '\0') continue;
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
