// The Windows model: the viewers the association may give, and what the
// program must print, start and send for each of them.
#ifndef PDFJUMP_FUZZ_MODEL_WIN32_H
#define PDFJUMP_FUZZ_MODEL_WIN32_H

#include <optional>
#include <string>

#include "fake_platform.h"
#include "fuzz_input.h"
#include "model.h"
#include "model_editor.h"
#include "request.h"

namespace model_win32 {

// The associations, the registry and the working directory of the input.
void SetUp(fake::Platform& platform, const fuzz::Input& input);

// A document that has its viewer and is a PDF; false when the run must have
// ended with it.
bool CheckDocument(fuzz::Check& check, const std::string& path,
                   const std::string& viewerPath, const OpenRequest& request,
                   const fuzz::Setting& setting);
// A -c value that has its viewer and is a PDF. Nothing is ever started for
// it, and Acrobat's server is tried once per command.
// The line that says why the viewer is not handed request.editor; none
// when it takes it.
std::optional<fuzz::ModelDecline> EditorLine(fuzz::Check& check,
                                             const std::string& path,
                                             const std::string& viewerPath,
                                             const OpenRequest& request,
                                             const fuzz::Setting& setting);
bool CheckClose(fuzz::Check& check, const std::string& path,
                const std::string& viewerPath, const fuzz::Setting& setting);
// Once the run is over: connects, closed processes and outcomes asked for,
// as many as the model took.
void CheckExchanges(const fuzz::Check& check);

}  // namespace model_win32

#endif
