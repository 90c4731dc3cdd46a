/*
 * Runs tables of Exec lines through the two readers of a desktop entry's command. Each line is
 * split by SplitShellWords first, with its field codes still in place, since both readers take
 * words and not a line. The first table asks which viewer family a line runs and how its words
 * divide into launcher, program and marker; the second asks whether the document itself would be
 * run. The answers are independent: "env DOC=%f mupdf" is not driven, yet does not run the
 * document either. Rows share no state, so they can be added or reordered freely.
 */
#include "desktop_exec_posix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flatpak_entries.h"
#include "shell_words.h"

namespace {

using namespace posix;

// One Exec line and the EntryViewer expected from it. In a ViewerOther row the last three columns
// are fillers that the test does not compare.
struct EntryCommandCase {
  const char* exec;
  ViewerFamily family;
  // The words to repeat, in order, before the viewer's own arguments: for env up to the last
  // assignment, for flatpak up to and including the app id.
  std::vector<std::string> launcher;
  // Written as the entry has it, path included; for flatpak it is the --command value, or the
  // program that FlatpakAppViewer gives for the app.
  const char* program;
  const char* marker;
};

// OnlyOptions decides most refusals. It allows one file code, so "%U %F" fails at the second,
// while a line with none passes. In "mupdf -r 96 %f" the 96 does not start with a dash, so an
// option with a separate value is refused, and a lone "-" is too short to be an option. After env,
// the scan stops at the first word that is not an assignment: for "env -i mupdf %f" that is "-i",
// which is then taken as the program, and mupdf after it is refused as an operand.
TEST(ReadEntryCommand, DrivesAFamilyOnlyWhenTheEntryRunsItsViewerPlainly) {
  // In "flatpak run --file-forwarding org.pwmt.zathura @@ %f @@" the app is word 3 and the marker
  // word 4, so the launcher is the first four words. The file code and the closing "@@" must
  // follow the marker directly, which is why a second %U or a missing "@@" is refused.
  const EntryCommandCase cases[] = {
      // Debian's own entries.
      {"evince %U", ViewerEvince, {}, "evince", ""},
      {"atril %U", ViewerEvince, {}, "atril", ""},
      {"okular %U", ViewerOkular, {}, "okular", ""},
      {"zathura %U", ViewerZathura, {}, "zathura", ""},
      {"mupdf %f", ViewerMuPdf, {}, "mupdf", ""},
      {"xpdf %f", ViewerXpdf, {}, "xpdf", ""},
      {"qpdfview --unique %F", ViewerQpdfview, {}, "qpdfview", ""},
      // GIO adds %f to a line without one.
      {"/usr/bin/evince", ViewerEvince, {}, "/usr/bin/evince", ""},
      {"'/opt/my viewers/okular' --caption %c %i %U",
       ViewerOkular,
       {},
       "/opt/my viewers/okular",
       ""},
      // Anything but options and one file is not the plain viewer.
      {"evince %U %F", ViewerOther, {}, "", ""},
      {"mupdf -r 96 %f", ViewerOther, {}, "", ""},
      {"evince --file=%f", ViewerOther, {}, "", ""},
      {"evince %% %U", ViewerOther, {}, "", ""},
      {"evince %d", ViewerOther, {}, "", ""},
      {"evince - %U", ViewerOther, {}, "", ""},
      {"gimp %U", ViewerOther, {}, "", ""},
      // Wrappers.
      {"sh -c 'mupdf \"$1\"' sh %f", ViewerOther, {}, "", ""},
      {"bash -c 'exec mupdf \"$0\"' %f", ViewerOther, {}, "", ""},
      {"python3 /opt/viewer.py %f", ViewerOther, {}, "", ""},
      {"env WINEPREFIX=/home/me/.wine wine start /ProgIDOpen "
       "AcroExch.Document.DC %f",
       ViewerOther,
       {},
       "",
       ""},
      // env with assignments runs the viewer; its options are not driven.
      {"env VAR=1 mupdf %f", ViewerMuPdf, {"env", "VAR=1"}, "mupdf", ""},
      {"/usr/bin/env A=1 B= zathura %U",
       ViewerZathura,
       {"/usr/bin/env", "A=1", "B="},
       "zathura",
       ""},
      // A snap's entry.
      {"env BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/"
       "okular_okular.desktop /snap/bin/okular %U",
       ViewerOkular,
       {"env",
        "BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/"
        "okular_okular.desktop"},
       "/snap/bin/okular",
       ""},
      {"env -i mupdf %f", ViewerOther, {}, "", ""},
      {"env --chdir=/tmp mupdf %f", ViewerOther, {}, "", ""},
      {"env DOC=%f mupdf", ViewerOther, {}, "", ""},
      {"env VAR=1", ViewerOther, {}, "", ""},
      // flatpak with file forwarding: by --command, else by the app.
      {kFlatpakEvince, ViewerEvince, kFlatpakEvinceRun, "evince", "@@u"},
      {kFlatpakOkular, ViewerOkular, kFlatpakOkularRun, "okular", "@@u"},
      {"flatpak run --file-forwarding org.pwmt.zathura @@ %f @@",
       ViewerZathura,
       {"flatpak", "run", "--file-forwarding", "org.pwmt.zathura"},
       "zathura",
       "@@"},
      {"flatpak run --command=/app/bin/qpdfview --file-forwarding "
       "com.example.Q --unique @@ %F @@",
       ViewerQpdfview,
       {"flatpak", "run", "--command=/app/bin/qpdfview", "--file-forwarding",
        "com.example.Q"},
       "/app/bin/qpdfview",
       "@@"},
      {"env GDK_BACKEND=x11 flatpak run --file-forwarding org.gnome.Evince @@u "
       "%U @@",
       ViewerEvince,
       {"env", "GDK_BACKEND=x11", "flatpak", "run", "--file-forwarding",
        "org.gnome.Evince"},
       "evince",
       "@@u"},
      {"flatpak run --file-forwarding org.example.Viewer @@ %f @@",
       ViewerOther,
       {},
       "",
       ""},
      // Without forwarding the markers would reach the viewer.
      {"flatpak run --command=evince org.gnome.Evince @@u %U @@",
       ViewerOther,
       {},
       "",
       ""},
      {"flatpak run --file-forwarding org.gnome.Evince %U",
       ViewerOther,
       {},
       "",
       ""},
      {"flatpak run --file-forwarding org.gnome.Evince @@u %U",
       ViewerOther,
       {},
       "",
       ""},
      {"flatpak run --file-forwarding org.gnome.Evince @@u %U %U @@",
       ViewerOther,
       {},
       "",
       ""},
      {"flatpak run --file-forwarding org.gnome.Evince @@u %U @@ x.pdf",
       ViewerOther,
       {},
       "",
       ""},
      {"flatpak run --file-forwarding org.gnome.Evince @@u %U @@ @@u %U @@",
       ViewerOther,
       {},
       "",
       ""},
      {"flatpak run --file-forwarding --command=sh org.gnome.Evince -c 'evince "
       "\"$0\"' @@u %U @@",
       ViewerOther,
       {},
       "",
       ""},
      {"flatpak run --file-forwarding --env=DOC=%f org.gnome.Evince @@u %U @@",
       ViewerOther,
       {},
       "",
       ""},
      {"flatpak install org.gnome.Evince", ViewerOther, {}, "", ""},
      {"", ViewerOther, {}, "", ""},
  };
  for (const EntryCommandCase& c : cases) {
    SCOPED_TRACE(c.exec);
    const EntryViewer viewer = ReadEntryCommand(SplitShellWords(c.exec));
    EXPECT_EQ(viewer.family, c.family);
    // An undriven result may still have its other fields filled: "gimp %U" passes OnlyOptions and
    // leaves program as "gimp" with the family ViewerOther. Comparing the filler columns would
    // fail such rows.
    if (c.family == ViewerOther) continue;
    EXPECT_EQ(viewer.launcher, c.launcher);
    EXPECT_EQ(viewer.program, c.program);
    EXPECT_EQ(viewer.marker, c.marker);
  }
}

// One Exec line and whether the document would end up as the program, script or command text.
struct RunsDocumentCase {
  const char* exec;
  // False covers both a document that is merely an argument and a line without a document.
  bool runsDocument;
};

// The rows turn on which word an option consumes. In "env -iu HOME %f" the u ends its cluster, so
// HOME is its value and %f is the program; in "env -uHOME mupdf %f" the value is in the same word
// and mupdf is the program. "sh -eo pipefail %f" skips pipefail in the same way. In "sh -c 'mupdf
// \"$1\"' sh %f" the command text is the first word that is not an option and holds no field code,
// so the search ends there, before %f.
TEST(RunsDocumentAsProgram, TheProgramEnvsProgramAShellsScriptOrFlatpaks) {
  // For flatpak the forwarding markers are dropped and the rest is read as the command's own
  // words: "--command=sh ... @@ %f @@" becomes "sh %f", which is true. With env's -S a document
  // anywhere from that word on counts, even after 'mupdf'. "./%%f" is false because "%%" is
  // consumed as a pair, leaving a plain f.
  const RunsDocumentCase cases[] = {
      {"%f", true},
      {"\"%f\" --view", true},
      {"/opt/%n", true},
      {"sh %f", true},
      {"/bin/dash -x %u", true},
      {"bash --norc -- %F", true},
      {"sh - %f", true},
      {"sh -e - %f", true},
      {"sh -c %f", true},
      {"sh -c \"mupdf %f\"", true},
      {"sh -o errexit %f", true},
      {"sh -eo pipefail %f", true},
      {"sh -o %f", true},
      {"bash --rcfile %f -i", true},
      {"zsh %U", true},
      {"env %f", true},
      {"env -i %f", true},
      {"env - %f", true},
      {"env -u HOME %f", true},
      {"env --unset HOME %f", true},
      {"env --un HOME %f", true},
      {"env -iu HOME %f", true},
      {"env -C /tmp %f", true},
      {"env VAR=1 -- %f", true},
      {"env VAR=1 sh %f", true},
      {"env -S 'mupdf' %f", true},  // the split text could name anything
      {"env --split-string=sh %f", true},
      {"env -iS sh %f", true},
      {"flatpak run --command=sh --file-forwarding org.example.App @@ %f @@",
       true},
      {"flatpak run --command=bash org.example.App -e %f", true},
      {"flatpak run --command=%f org.example.App", true},
      {"flatpak run --file-forwarding %f", true},
      // -s reads the commands from stdin, but the words are not told apart.
      {"sh -s %f", true},
      // The document is an argument.
      {"sh -c 'mupdf \"$1\"' sh %f", false},
      {"bash -c 'mupdf \"$0\"' %f", false},
      {"bash -o errexit -c 'mupdf \"$1\"' bash %f", false},
      {"sh /opt/viewer.sh %f", false},
      {"sh ./%%f", false},
      {"env VAR=1 mupdf %f", false},
      {"env DOC=%f mupdf", false},
      {"env -u HOME mupdf %f", false},
      {"env -uHOME mupdf %f", false},
      {"env --unset=HOME mupdf %f", false},
      {"env -- mupdf %f", false},
      {"env VAR=1 sh -c 'mupdf \"$1\"' sh %f", false},
      {"python3 /opt/viewer.py %f", false},
      {"env WINEPREFIX=/home/me/.wine wine start /ProgIDOpen "
       "AcroExch.Document.DC %f",
       false},
      {"evince %U", false},
      {kFlatpakEvince, false},
      {"flatpak run --file-forwarding --command=sh com.spotify.Client -c 'eval "
       "x' @@u %U @@",
       false},
      {"flatpak run --file-forwarding org.example.App @@ %f @@", false},
      {"", false},
  };
  for (const RunsDocumentCase& c : cases) {
    SCOPED_TRACE(c.exec);
    EXPECT_EQ(RunsDocumentAsProgram(SplitShellWords(c.exec)), c.runsDocument);
  }
}

}  // namespace
