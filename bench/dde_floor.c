/* The floor for Acrobat's DDE commands: `dde_floor PAGE DOC...` does what
   `pdfjump -p PAGE DOC...` does for an Acrobat that is already running and
   whose ProgID registers its DDE name: for each document the association
   lookup, the reads of that name (user's choice, machine's ProgID, its
   ddeexec application and topic), then DocOpen and DocGoTo, each in a
   conversation of its own, with the bare DDEML calls; nothing is started. It
   prints the same lines (a running Acrobat is not brought forward), and
   expects a server that answers at once. */
#include <stdio.h>
#include <stdlib.h>

#include "floor_exchange.h"
/* windows.h (from there) first. */
#include <shellapi.h>

/* A string value read as pdfjump reads it: its size, then the value. */
static void ReadText(HKEY root, const char* key, const char* value, char* text,
                     DWORD capacity) {
  DWORD size = 0;
  text[0] = '\0';
  if (RegGetValueA(root, key, value, RRF_RT_REG_SZ, NULL, NULL, &size) !=
          ERROR_SUCCESS ||
      size > capacity) {
    return;
  }
  RegGetValueA(root, key, value, RRF_RT_REG_SZ, NULL, text, &size);
}

/* The user's choice (absent), the machine's ProgID and its DDE application
   and topic, as the bench's association lays them out. */
static void ReadRegisteredName(char* service) {
  char text[256];
  char key[600];
  ReadText(HKEY_CURRENT_USER,
           "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\"
           ".pdf\\UserChoice",
           "ProgId", text, sizeof text);
  ReadText(HKEY_CLASSES_ROOT, ".pdf", NULL, text, sizeof text);
  snprintf(key, sizeof key, "%s\\shell\\open\\ddeexec\\application", text);
  ReadText(HKEY_CLASSES_ROOT, key, NULL, service, 256);
  snprintf(key, sizeof key, "%s\\shell\\open\\ddeexec\\topic", text);
  ReadText(HKEY_CLASSES_ROOT, key, NULL, text, sizeof text);
}

static void Execute(const char* service, const char* command) {
  printf("cmd: %s\n", command);
  Exchange(service, command, 0);
}

int main(int argc, char** argv) {
  int page;
  int i;
  if (argc < 2) return 1;
  page = atoi(argv[1]);
  printf("Page: %d\n", page);
  for (i = 2; i < argc; ++i) {
    char viewer[MAX_PATH] = {0};
    char service[256];
    char command[520];
    FindExecutableA(argv[i], NULL, viewer);
    if (viewer[0] == '\0') continue;
    ReadRegisteredName(service);
    snprintf(command, sizeof command, "[DocOpen(\"%s\")]", argv[i]);
    Execute(service, command);
    snprintf(command, sizeof command, "[DocGoTo(\"%s\",%d)]", argv[i],
             page - 1);
    Execute(service, command);
    puts(
        "Focus: Acrobat or Reader cannot be brought forward; its window may "
        "stay behind");
  }
  return 0;
}
