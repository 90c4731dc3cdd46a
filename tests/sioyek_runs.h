// What sioyek starts for its --inverse-search value, written from the real
// sioyek's behaviour independently of the program: %1 and %2 filled into
// the whole text first, then the words split as Qt's QProcess splits them
// (double quotes group, `"""` inside them is one quote, nothing else
// escapes). Shared by the unit tests and the fuzz model.
#ifndef PDFJUMP_SIOYEK_RUNS_H
#define PDFJUMP_SIOYEK_RUNS_H

#include <string>
#include <vector>

std::vector<std::string> SioyekRuns(const std::string& value,
                                    const std::string& file,
                                    const std::string& line);

#endif
