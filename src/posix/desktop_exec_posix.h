// Reading a desktop entry's Exec words (GLib has split them by the shell's
// rules, field codes still in them): whether they run a viewer of the table
// plainly, through env, or in flatpak, and whether they would run the
// document itself as a program.
#ifndef PDFJUMP_DESKTOP_EXEC_POSIX_H
#define PDFJUMP_DESKTOP_EXEC_POSIX_H

#include <string>
#include <vector>

#include "family_posix.h"

namespace posix {

// How a desktop entry's command line runs a viewer of a family.
struct EntryViewer {
  ViewerFamily family = ViewerOther;  // not driven: the entry opens it
  // The words before the viewer's own arguments: nothing; env and its
  // assignments; or flatpak run, its options and the app id.
  std::vector<std::string> launcher;
  // The viewer's program as the entry names it (in flatpak, its command).
  std::string program;
  // In flatpak: "@@" or "@@u", the marker that the document is forwarded
  // after (up to "@@"); empty otherwise.
  std::string marker;
};

// What a desktop entry's Exec words run: a family's program directly, through
// env, or in flatpak, with nothing but that viewer's own options and one
// file field code; anything else is not driven.
EntryViewer ReadEntryCommand(const std::vector<std::string>& command);
// True when the words would make the document the program that runs: as
// the program, env's program, a shell's script or command text, or flatpak's
// command.
bool RunsDocumentAsProgram(const std::vector<std::string>& command);

}  // namespace posix

#endif
