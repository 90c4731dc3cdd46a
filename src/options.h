// The rules by which option values and path arguments are read.
#ifndef PDFJUMP_OPTIONS_H
#define PDFJUMP_OPTIONS_H

#include <cstdint>
#include <string>

#include "request.h"

// The -p value rule: true when the value starts with an ASCII digit, and then
// `page` gets the leading digits read as a wrapping 32-bit number.
bool ParsePageValue(const char* value, std::int32_t& page);

// The -s value rule: LINE:SOURCE or LINE:COLUMN:SOURCE, LINE and COLUMN
// decimal digits, LINE from 1 to INT32_MAX, SOURCE not empty. The column is
// read and dropped.
bool ParseSourceLine(const std::string& value, SourceLine& sourceLine);

// The -e value rule: the words of `value` by `syntax`, each made of text,
// %f (the source's path) and %l (its line); %% is a literal %. On POSIX no
// shell runs the command, so what only a shell would read (unquoted
// | & ; < > ( ) $ ` * ? [, or # and ~ starting a word; $ and ` inside
// double quotes) is refused, as are unbalanced quotes, any other % and a
// command of no words. False, with `why` saying so, when it is refused.
bool ParseEditorCommand(const std::string& value, EditorSyntax syntax,
                        EditorCommand& command, std::string& why);

bool HasPdfExtension(const std::string& documentPath);

#endif
