// The model's reading of a -e value and of what each viewer makes of the
// form it is handed, written apart from the program.
#ifndef PDFJUMP_FUZZ_MODEL_EDITOR_H
#define PDFJUMP_FUZZ_MODEL_EDITOR_H

#include <optional>
#include <string>
#include <vector>

#include "model.h"
#include "request.h"

namespace fuzz {

// The words of a -e value (POSIX shell quoting, or the Windows rules), none
// when the program must refuse it.
std::optional<std::vector<EditorWord>> ModelEditorWords(
    const std::string& value, bool posix);

// The source and line the read-backs fill in: blanks, quotes, a %, a $ and
// the placeholders' own names.
extern const char kPosixSource[];
extern const char kWindowsSource[];
// sioyek fills its placeholders in before it splits the words, so a quote
// in the file's name would end its word: a source without one.
extern const char kSioyekSource[];
constexpr char kLine[] = "7";

// What the editor is started with once a viewer fills in `source`.
std::vector<std::string> FilledEditor(const std::vector<EditorWord>& words,
                                      const std::string& source);
// What zathura (-x), okular (--editor-cmd) and SumatraPDF (-inverse-search)
// start for their value, with kLine and the platform's source.
std::vector<std::string> AsZathuraRuns(const std::string& value);
std::vector<std::string> AsOkularRuns(const std::string& value);
std::vector<std::string> AsSumatraRuns(const std::string& value);
// What sioyek (--inverse-search) starts: %1 and %2 filled in first, then
// the words split as Qt's QProcess splits them.
std::vector<std::string> AsSioyekRuns(const std::string& value);

// What a viewer does not take: a viewer that takes none says so once a
// run, a command it cannot carry for each document.
struct ModelDecline {
  std::string line;
  bool once;
};

// What sioyek cannot be handed unchanged, as its line; none when it can.
std::optional<ModelDecline> SioyekDecline(const std::vector<EditorWord>& words);

// Prints `line` unless the run said it already.
void SayOnce(Check& check, const std::string& line);
std::string TakesNone(const std::string& viewer);
std::string NotCarried(const std::string& viewer, const std::string& why);
std::string Keeps(const std::string& viewer);

}  // namespace fuzz

#endif
