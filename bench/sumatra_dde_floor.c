/* The floor for a request to a running SumatraPDF: `sumatra_dde_floor PAGE
   PATH` makes only the DDE exchange that pdfjump makes for `-p PAGE`, with
   PATH already absolute, and prints the same line. Exits 1 when the viewer
   did not take the document. */
#include <stdio.h>
#include <stdlib.h>

#include "floor_exchange.h"

int main(int argc, char** argv) {
  char text[1100];
  int page;
  if (argc != 3) return 1;
  page = atoi(argv[1]);
  printf("Page: %d\n", page);
  fflush(stdout);
  if (snprintf(text, sizeof text, "[Open(\"%s\",0,1,0)][GotoPage(\"%s\",%d)]",
               argv[2], argv[2], page) >= (int)sizeof text) {
    return 1;
  }
  return Exchange("SUMATRA", text, 1) ? 0 : 1;
}
