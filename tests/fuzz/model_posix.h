// The POSIX model: the desktop entries the association may give, and which
// of them are driven, refused or opened through GIO, with what arguments.
#ifndef PDFJUMP_FUZZ_MODEL_POSIX_H
#define PDFJUMP_FUZZ_MODEL_POSIX_H

#include <optional>
#include <string>

#include "fake_platform.h"
#include "fuzz_input.h"
#include "model.h"
#include "model_editor.h"
#include "request.h"

namespace model_posix {

// The associations, the entries, the programs on PATH and the working
// directory of the input.
void SetUp(fake::Platform& platform, const fuzz::Input& input);
// Once the run is through: the bus asked for the reused families alone,
// once a document, let go each time, and nothing asked of one that does
// not answer.
void CheckBus(const fuzz::Check& check, const fuzz::Setting& setting);

// A document that has its entry and is a PDF; false when the run must have
// ended with it.
bool CheckDocument(fuzz::Check& check, const std::string& path,
                   const std::string& desktopId, const OpenRequest& request,
                   const fuzz::Setting& setting);
// A -c value that has its entry and is a PDF: no POSIX viewer locks it.
// The line that says why the viewer is not handed request.editor; none
// when it takes it.
std::optional<fuzz::ModelDecline> EditorLine(fuzz::Check& check,
                                             const std::string& path,
                                             const std::string& desktopId,
                                             const OpenRequest& request,
                                             const fuzz::Setting& setting);
bool CheckClose(fuzz::Check& check, const std::string& path,
                const std::string& desktopId, const fuzz::Setting& setting);

}  // namespace model_posix

#endif
