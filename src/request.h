// Where a document is to be shown, as the options ask for it.
#ifndef PDFJUMP_REQUEST_H
#define PDFJUMP_REQUEST_H

#include <cstdint>
#include <string>
#include <vector>

// A source line whose page SyncTeX gives, as -s asks for it.
struct SourceLine {
  std::int32_t line = 0;  // > 0: a line is asked for
  std::string source;     // the source file as typed
};

// The SyncTeX record that a -s line's page was found from, for a viewer
// that finds and marks the line itself.
struct FoundLine {
  std::int32_t line = 0;  // > 0: the line whose record gave the page
  std::string input;      // its Input: name exactly as the file records it
};

// Where on its page the line found for -s stands, for a viewer that is put
// at the line rather than finding it: the top left corner of the line's
// box, in PDF points from the page's top left corner.
struct LinePlace {
  bool known = false;
  double left = 0;
  double top = 0;
  // For a viewer that measures from the page's bottom: the page's top in
  // the document's own space.
  bool fromBottom = false;
  double pageTop = 0;
};

// How a -e value is split into words: by the POSIX shell's quoting (no
// expansion), or by the Windows command-line rules.
enum EditorSyntax {
  EditorSyntaxPosix,
  EditorSyntaxWindows,
};

// A piece of one word of the editor command: text as it is, or where the
// viewer puts the source's path or its line.
enum EditorPieceKind {
  EditorText,
  EditorSourcePath,  // %f
  EditorSourceLine,  // %l
};

struct EditorPiece {
  EditorPieceKind kind = EditorText;
  std::string text;  // EditorText's
};

using EditorWord = std::vector<EditorPiece>;

// The editor command for inverse search, as -e gives it. The viewer is
// handed it in its own form; pdfjump never runs it.
struct EditorCommand {
  std::string text;               // as typed
  std::vector<EditorWord> words;  // empty: none asked for
};

struct OpenRequest {
  std::string destination;      // empty: none asked for
  std::int32_t pageNumber = 0;  // > 0: a page is asked for
  std::string pageText;         // the accepted -p value exactly as typed
  SourceLine sourceLine;        // the page from SyncTeX, instead of -p
  // Set with the page found, and only when the viewer searches itself.
  FoundLine foundLine;
  // Set with the page found, and only when the viewer is put at the line.
  LinePlace linePlace;
  EditorCommand editor;
  // -g: the window that is active before the jump stays active after it,
  // instead of the viewer's coming forward.
  bool background = false;
};

#endif
