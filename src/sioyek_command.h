// The editor command in the form sioyek's --inverse-search takes, on every
// platform: sioyek puts the file for %1 and the line for %2 (and the
// column for the next %N) into the whole text, then splits it into words
// as Qt's QProcess does (double quotes group, `"""` inside them is one
// quote, nothing else escapes).
#ifndef PDFJUMP_SIOYEK_COMMAND_H
#define PDFJUMP_SIOYEK_COMMAND_H

#include <optional>
#include <string>

#include "request.h"

struct SioyekCommand {
  // Why the command cannot be carried unchanged; none when `text` holds it.
  std::optional<std::string> refusal;
  std::string text;
};

// Every word double-quoted, so that the file's blanks stay in its word.
SioyekCommand SioyekInverseSearch(const EditorCommand& command);

#endif
