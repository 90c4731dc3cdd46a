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

bool HasPdfExtension(const std::string& documentPath);

#endif
