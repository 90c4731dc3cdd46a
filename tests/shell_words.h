// The shell's word rules for a desktop entry's Exec line (blanks between
// words, single quotes literal, double quotes with backslash escapes, a
// backslash quoting the next character, '#' after a blank starting a
// comment), written from their documentation independently of GLib, so that
// the fake can answer with the words of a scripted Exec line.
#ifndef PDFJUMP_SHELL_WORDS_H
#define PDFJUMP_SHELL_WORDS_H

#include <string>
#include <vector>

// The words of `line`; empty when it has none or a quote is left open.
std::vector<std::string> SplitShellWords(const std::string& line);

#endif
