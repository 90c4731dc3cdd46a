/*
 * Checks which desktop entry or program a requested viewer resolves to, and what the list of
 * installed viewers holds, against a faked desktop. The fixture fills one global fake state with
 * entries, their order for PDF files, the default, and the programs and files that exist. The
 * tests alter that state, call ChooseViewer or ListViewers or run the whole program, and compare
 * the outcome. As the state outlives a single case, loops over cases call SetUp again first, and a
 * case's own changes must come after that call.
 */
#include "viewer_choice_posix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "flatpak_entries.h"
#include "opening_posix.h"
#include "viewers_posix.h"

namespace {

using namespace posix;

// The key under which the fake holds the entries and the default; it has to equal the type that
// the lookup asks for, or neither would be found.
constexpr char kPdf[] = "application/pdf";
// The names in the order of the KnownViewers table, joined as the unknown-viewer message joins
// them. A viewer added to the table, or moved in it, changes this text too.
constexpr char kKnown[] =
    "evince, atril, xreader, okular, zathura, mupdf, xpdf, qpdfview, papers, "
    "sioyek, firefox, chromium, chrome, edge, brave";

// A desktop with evince the default for PDF files, zathura's entries for
// them and not, okular through env, Papers in flatpak, sioyek only behind a
// wrapper, and mupdf-gl alone on PATH; every other program of the table is
// missing.
class ViewerChoiceTest : public testing::Test {
 protected:
  // Also called from inside the tests, so it must rebuild everything from the reset and rely on
  // nothing left by an earlier case.
  void SetUp() override {
    fake::Reset();
    fake::PosixPlatform& posix = fake::State().posix;
    Entry("org.gnome.Evince.desktop", "Document Viewer", "evince %U");
    // Before the one for PDF files by its id.
    Entry("org.pwmt.zathura.desktop", "Zathura", "zathura --fork %U");
    Entry("zathura-pdf.desktop", "Zathura", "zathura %U");
    Entry("gone.desktop", "Gone", "/opt/gone/zathura %f");
    Entry("okular-env.desktop", "Okular", "env QT_SCALE_FACTOR=2 okular %U");
    // Found although no papers program is on PATH: for a flatpak entry only the launcher has to be
    // there, since the program is the app's own.
    Entry("org.gnome.Papers.desktop", "Papers", kFlatpakPapers);
    Entry("sioyek-wrapped.desktop", "Sioyek", "sh -c 'sioyek \"$1\"' sh %f");
    Entry("runs-zathura.desktop", "Runs", "zathura %f %f");
    Entry("gimp.desktop", "GNU Image Manipulation Program", "gimp-2.10 %U");
    // The empty name makes the list fall back to the entry's id.
    Entry("nameless.desktop", "", "someviewer %f");
    // Two files in one run are not a form that is driven.
    posix.entriesForType[kPdf] = {"gone.desktop", "runs-zathura.desktop",
                                  "zathura-pdf.desktop",
                                  "org.gnome.Evince.desktop", "gimp.desktop"};
    // Fourth in the list above, yet tried first: the default is moved to the front and the others
    // keep their order, so gone.desktop and runs-zathura.desktop are still tried, and passed over,
    // before zathura-pdf.desktop.
    posix.defaultForType[kPdf] = "org.gnome.Evince.desktop";
    // Programs count as found unless they are named here, which is why gimp-2.10 needs no line of
    // its own. Marking the whole table first keeps a viewer added to it later from turning up as
    // installed.
    for (const std::string& program : TableProgramNames()) {
      posix.missingPrograms.insert(program);
    }
    for (const char* installed :
         {"evince", "zathura", "okular", "sioyek", "mupdf-gl"}) {
      posix.missingPrograms.erase(installed);
    }
    // A full path, so the loop over the table's names does not cover it. Its base name is zathura,
    // so without this line gone.desktop would be the entry chosen for zathura.
    posix.missingPrograms.insert("/opt/gone/zathura");
    // These three lines give the outcomes for a path: a program that can be run, something that
    // exists but is no program (a plain file or a folder), and nothing there at all.
    posix.executables = {"/opt/sioyek/sioyek", "bin/myviewer"};
    posix.otherFiles = {"/etc/passwd", "/opt/sioyek"};
    fake::State().missingFiles = {"/opt/none/sioyek", "./zathura"};
  }
  static void Entry(const std::string& id, const std::string& name,
                    const std::string& exec) {
    fake::State().posix.entries[id] = {name, exec};
  }
  // Whether a recorded call begins with the prefix; rfind from position 0 can match only at the
  // start, so a name further along in a call does not count.
  static bool Called(const std::string& prefix) {
    for (const std::string& call : fake::State().calls) {
      if (call.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
};

// The form of the value picks the branch: a slash means a path, a .desktop ending means an entry,
// anything else must be a known name. So org.pwmt.zathura, without its ending, is an unknown
// viewer. A case expects either a viewerPath or a line, the other being empty.
TEST_F(ViewerChoiceTest, EachValueFindsItsViewerOrSaysWhyNot) {
  const struct {
    const char* name;
    const char* defaultEntry;  // empty: the fixture's
    const char* viewerPath;
    std::string line;
  } cases[] = {
      // The entries for PDF files first, the default first of all; one
      // whose program is missing is passed over.
      {"zathura", "", "zathura-pdf.desktop", ""},
      {"ZaThUrA", "", "zathura-pdf.desktop", ""},
      {"zathura", "org.pwmt.zathura.desktop", "org.pwmt.zathura.desktop", ""},
      {"evince", "", "org.gnome.Evince.desktop", ""},
      {"EVINCE", "gimp.desktop", "org.gnome.Evince.desktop", ""},
      // Through env and in flatpak, as the association's entry is read.
      {"okular", "", "okular-env.desktop", ""},
      {"Papers", "", "org.gnome.Papers.desktop", ""},
      // A wrapper runs a shell, not the viewer: the program on PATH.
      {"sioyek", "", "/usr/bin/sioyek", ""},
      {"mupdf", "", "/usr/bin/mupdf-gl", ""},
      {"xpdf", "", "", "xpdf is not installed here\n"},
      {"brave", "", "", "brave is not installed here\n"},
      // Windows' names are no viewer here.
      {"sumatrapdf", "", "",
       std::string("Unknown viewer 'sumatrapdf' (known: ") + kKnown + ")\n"},
      {"zathura; rm -rf ~", "", "",
       std::string("Unknown viewer 'zathura; rm -rf ~' (known: ") + kKnown +
           ")\n"},
      {"org.pwmt.zathura", "", "",
       std::string("Unknown viewer 'org.pwmt.zathura' (known: ") + kKnown +
           ")\n"},
      // A desktop id is that entry, whatever it runs.
      {"gimp.desktop", "", "gimp.desktop", ""},
      {"sioyek-wrapped.desktop", "", "sioyek-wrapped.desktop", ""},
      {"nothing.desktop", "", "",
       "Desktop entry 'nothing.desktop' is not installed here, or its program "
       "is missing\n"},
      {"gone.desktop", "", "",
       "Desktop entry 'gone.desktop' is not installed here, or its program is "
       "missing\n"},
      // A path is run as it is, made absolute, never looked for elsewhere.
      {"/opt/sioyek/sioyek", "", "/opt/sioyek/sioyek", ""},
      {"bin/myviewer", "", "/home/me/docs/bin/myviewer", ""},
      {"/opt/none/sioyek", "", "", "Viewer '/opt/none/sioyek' not found\n"},
      {"./zathura", "", "", "Viewer './zathura' not found\n"},
      {"/etc/passwd", "", "", "Viewer '/etc/passwd' is not a program\n"},
      {"/opt/sioyek", "", "", "Viewer '/opt/sioyek' is not a program\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the default set by the case before and empties the record of calls, so that the
    // checks on Called below see this case alone.
    SetUp();
    if (*c.defaultEntry != '\0') {
      fake::State().posix.defaultForType[kPdf] = c.defaultEntry;
    }
    const ViewerChoice choice = ChooseViewer(c.name);
    EXPECT_EQ(choice.viewerPath, c.viewerPath);
    EXPECT_EQ(choice.line, c.line);
    const std::string name = c.name;
    // A path must be settled by file checks alone; a search of PATH or of the entries could end up
    // running a different program of the same name.
    if (name.find('/') != std::string::npos) {
      EXPECT_FALSE(Called("FindProgram"));
      EXPECT_FALSE(Called("InstalledDesktopEntries"));
    }
  }
}

TEST_F(ViewerChoiceTest, AViewerMissingEverywhereIsNotInstalled) {
  // One missing program rules out both ways of being found: each zathura entry fails its program
  // check, and the fallback to PATH finds nothing either.
  fake::State().posix.missingPrograms.insert("zathura");
  EXPECT_EQ(ChooseViewer("zathura").line, "zathura is not installed here\n");
  // Its flatpak needs flatpak.
  fake::State().posix.missingPrograms.insert("/usr/bin/flatpak");
  EXPECT_EQ(ChooseViewer("papers").line, "papers is not installed here\n");
}

// The rows come in the order of the known viewers' table, not in that of the entries. Mupdf and
// sioyek have no entry that runs them plainly, so they are listed by their program's path.
TEST_F(ViewerChoiceTest, TheListHoldsEachViewerFoundAndMarksTheDefault) {
  const std::vector<ListedViewer> expected = {
      {"evince", AbilitiesOf(ViewerEvince), "org.gnome.Evince.desktop", true},
      {"okular", AbilitiesOf(ViewerOkular), "okular-env.desktop", false},
      {"zathura", AbilitiesOf(ViewerZathura), "zathura-pdf.desktop", false},
      {"mupdf", AbilitiesOf(ViewerMuPdf), "/usr/bin/mupdf-gl", false},
      {"papers", AbilitiesOf(ViewerPapers), "org.gnome.Papers.desktop", false},
      {"sioyek", AbilitiesOf(ViewerSioyek), "/usr/bin/sioyek", false},
  };
  const std::vector<ListedViewer> listed = ListViewers();
  // Stops the test on a different size, since the loop below indexes both vectors by the same i.
  ASSERT_EQ(listed.size(), expected.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(listed[i].name, expected[i].name);
    EXPECT_EQ(listed[i].can, expected[i].can);
    EXPECT_EQ(listed[i].foundAs, expected[i].foundAs);
    EXPECT_EQ(listed[i].isDefault, expected[i].isDefault);
  }
}

// The entry's own name is shown, or its id when the name is empty.
TEST_F(ViewerChoiceTest, ADefaultOfNoKnownViewerIsListedLastByItsName) {
  const struct {
    const char* defaultEntry;
    const char* name;
  } cases[] = {
      {"gimp.desktop", "GNU Image Manipulation Program"},
      {"nameless.desktop", "nameless.desktop"},
      // Run through a shell, it is opened as any other entry.
      {"sioyek-wrapped.desktop", "Sioyek"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.defaultEntry);
    SetUp();
    fake::State().posix.defaultForType[kPdf] = c.defaultEntry;
    const std::vector<ListedViewer> listed = ListViewers();
    // The six known viewers of the fixture and the default after them. With sioyek-wrapped.desktop
    // there are seven as well: sioyek itself is found as /usr/bin/sioyek, which is not the
    // default's id, so the wrapper gets a row of its own.
    ASSERT_EQ(listed.size(), 7u);
    // Written as i + 1 < size because size() - 1 would wrap around on an empty list.
    for (std::size_t i = 0; i + 1 < listed.size(); ++i) {
      EXPECT_FALSE(listed[i].isDefault) << listed[i].name;
    }
    EXPECT_EQ(listed.back().name, c.name);
    EXPECT_EQ(listed.back().can, AbilitiesOf(ViewerOther));
    EXPECT_EQ(listed.back().foundAs, c.defaultEntry);
    EXPECT_TRUE(listed.back().isDefault);
  }
  // Nothing is the default, and nothing is installed.
  SetUp();
  fake::State().posix.defaultForType.clear();
  for (const ListedViewer& viewer : ListViewers()) {
    EXPECT_FALSE(viewer.isDefault) << viewer.name;
  }
  // Dropping the entries is not enough, as evince and the others would still be found on PATH;
  // papers goes with its entry.
  fake::State().posix.entries.clear();
  for (const char* program :
       {"evince", "zathura", "okular", "sioyek", "mupdf-gl"}) {
    fake::State().posix.missingPrograms.insert(program);
  }
  EXPECT_TRUE(ListViewers().empty());
}

TEST_F(ViewerChoiceTest, TheListAsTheProgramPrintsIt) {
  const fake::RunResult result = fake::Run(kHost, {"pdfjump", "--viewers"});
  EXPECT_EQ(result.status, 0);
  // Each column is as wide as its longest cell plus two spaces, so a longer name or cell shifts
  // all the rows. Most rows are split over two literals in the middle of the padding.
  EXPECT_EQ(
      result.output,
      "   viewer   page  destination  line                  reused  -e   "
      "window per call  forward  -g   found as\n"
      "*  evince   yes   yes          marked by the viewer  yes     no   no  "
      "             yes      yes  org.gnome.Evince.desktop\n"
      "   okular   yes   yes          marked by the viewer  yes     yes  no  "
      "             yes      yes  okular-env.desktop\n"
      "   zathura  yes   no           marked by the viewer  yes     yes  no  "
      "             yes      yes  zathura-pdf.desktop\n"
      "   mupdf    yes   yes          page only             no      no   yes "
      "             yes      yes  /usr/bin/mupdf-gl\n"
      "   papers   yes   yes          page only             no      no   yes "
      "             yes      yes  org.gnome.Papers.desktop\n"
      "   sioyek   yes   no           marked by the viewer  yes     yes  no  "
      "             yes      yes  /usr/bin/sioyek\n"
      "* the system's default for PDF files\n");
  // Listing only looks things up: no viewer may be started and no entry opened by it.
  EXPECT_TRUE(fake::State().posix.startedArguments.empty());
  EXPECT_TRUE(fake::State().posix.entryOpens.empty());
}

}  // namespace
