/* The floor for printing the usage: the same six lines, from a program that
   does nothing else. Built twice: with BENCH_ALL_DLLS it also makes the loader
   map user32 and shell32, as pdfjump.exe does; without, it needs kernel32 and
   the C runtime alone. */
#include <stdio.h>
#include <windows.h>
/* windows.h first. */
#include <shellapi.h>

int main(int argc, char** argv) {
#if BENCH_ALL_DLLS
  /* Never called; kept, so that both DLLs are imported. */
  BOOL(WINAPI* volatile shell32_function)(SHELLEXECUTEINFOA*) = ShellExecuteExA;
  LPSTR(WINAPI* volatile user32_function)(LPSTR) = CharLowerA;
  if (shell32_function == NULL || user32_function == NULL) return 1;
#endif
  printf("usage:\t%s [options] [drive:]<pdfpath>\n",
         argc > 0 ? argv[0] : "usage");
  fputs("options:\n", stdout);
  fputs(
      "\t-d destination (go to named dest. Surround in quotes if spaces "
      "embedded)\n",
      stdout);
  fputs("\t-p page : (go to page)\n", stdout);
  fputs(
      "\t-s line:source (go to the page typeset from that line, by SyncTeX)\n",
      stdout);
  fputs(
      "\t-e command (the editor for inverse search: %f the source, %l its "
      "line, %% a %)\n",
      stdout);
  fputs(
      "\t-c pdfpath (close the document in Acrobat or Reader, to rebuild "
      "it)\n",
      stdout);
  fputs("\t-a viewer (the viewer to show them in; default $PDFJUMP_VIEWER)\n",
        stdout);
  fputs("\t-g (keep the keyboard where it is, for the documents after it)\n",
        stdout);
  fputs(
      "\t--viewers, alone: the viewers found here, and what a jump does in "
      "each\n",
      stdout);
  return 0;
}
