/* The floor for opening documents: for each argument, the association
   lookup, the start with the parameters that pdfjump gives a SumatraPDF and
   the wait of at most 3000 ms, with the bare Win32 calls. */
#include <string.h>
#include <windows.h>
/* windows.h first. */
#include <shellapi.h>

int main(int argc, char** argv) {
  int i;
  for (i = 1; i < argc; ++i) {
    static const char kSwitch[] = "-reuse-instance  \"";
    char viewer[MAX_PATH] = {0};
    char parameters[520];
    const size_t length = strlen(argv[i]);
    SHELLEXECUTEINFOA info;
    if (length + sizeof kSwitch + 1 > sizeof parameters) continue;
    FindExecutableA(argv[i], NULL, viewer);
    if (viewer[0] == '\0') continue;
    memcpy(parameters, kSwitch, sizeof kSwitch - 1);
    memcpy(parameters + sizeof kSwitch - 1, argv[i], length);
    memcpy(parameters + sizeof kSwitch - 1 + length, "\"", 2);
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
