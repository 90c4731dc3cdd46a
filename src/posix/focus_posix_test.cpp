/*
 * Checks how the viewer's window is recognised and who holds the keyboard after a jump, against a
 * fake display with a fake clock. The first tests call FindViewerWindow, SignOfViewerWindow and
 * SettleFocus directly; the later ones go through whole runs and compare the printed lines, the
 * activations asked for and the programs started. Everything is read from and written to the one
 * state behind fake::State(), so each case resets it and sets it up before it acts. The expected
 * times are exact and depend on the polling step and on the wait constants in the header.
 */
#include "focus_posix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "opening_posix.h"

namespace {

using namespace posix;
using Window = fake::PosixPlatform::Window;

// Window ids must not be 0, which stands for no window in both FocusBefore and FoundWindow.
constexpr std::uint32_t kEditor = 0x100;
constexpr std::uint32_t kViewer = 0x200;
constexpr std::uint32_t kOther = 0x300;

// A display whose manager keeps the active window: the editor has the
// keyboard, and zathura's processes 51 and 52 run beside it.
void EditorDisplay() {
  // The reset comes first: it drops the activations, calls and clock of the case before, which the
  // expectations would otherwise count.
  fake::Reset();
  fake::PosixPlatform& posix = fake::State().posix;
  posix.display = true;
  // Process ids to program paths. Likeness compares only the base name, so 51 and 52 match a sign
  // that says "zathura", and 50 and 53 do not.
  posix.programs = {{50, "/usr/bin/xterm"},
                    {51, "/usr/bin/zathura"},
                    {52, "/usr/bin/zathura"},
                    {53, "/usr/bin/evince"}};
  posix.windows = {{kEditor, 50, "vim alpha.tex"}};
  posix.activeWindow = kEditor;
}

// The editor's title, "vim alpha.tex", contains "alpha" too, so only its process keeps it from
// passing for the viewer's window.
const ViewerWindowSign kZathura = {{"zathura"}, "alpha"};

// The viewer's window is told by the program of its process and by the
// document in its title; neither alone from a window that says otherwise.
TEST(FindViewerWindow, ByItsProgramAndTheDocumentsName) {
  // Likeness gives 2 for the program and 1 for the title. In the first case the windows score 0, 3
  // and 2, so the middle one wins though another lies above it. Two windows of score 2 go to the
  // later one, and `titled` is false because 2 is even. A window without a process can reach only
  // 1, and gets 0 when it is the window of before.
  const struct {
    const char* what;
    std::vector<Window> windows;  // the lowest first
    std::uint32_t found;
    bool titled;
  } cases[] = {
      {"the window titled with the document, over a higher one",
       {{kEditor, 50, "vim alpha.tex"},
        {kViewer, 51, "/home/me/alpha.pdf"},
        {kOther, 52, "/home/me/beta.pdf"}},
       kViewer,
       true},
      {"of two alike, the higher",
       {{kViewer, 51, "/home/me/beta.pdf"}, {kOther, 52, "/home/me/gamma.pdf"}},
       kOther,
       false},
      {"a window that names no process, by its title",
       {{kViewer, 0, "alpha.pdf - 2/6 (100 dpi)"}},
       kViewer,
       true},
      {"no window that names no process without the title",
       {{kViewer, 0, "beta.pdf - 2/6 (100 dpi)"}},
       0,
       false},
      {"never a window of another program, whatever its title",
       {{kViewer, 53, "alpha.pdf"}, {kOther, 50, "alpha.pdf"}},
       0,
       false},
      {"never the editor's window by its title",
       {{kEditor, 0, "alpha.pdf"}},
       0,
       false},
  };
  // No display is set up: FindViewerWindow works on the list it is given and asks the platform
  // only for the program of a process.
  fake::Reset();
  fake::State().posix.programs = {{50, "/usr/bin/xterm"},
                                  {51, "/usr/bin/zathura"},
                                  {52, "/usr/bin/zathura"},
                                  {53, "/usr/bin/evince"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<platform::ManagedWindow> windows;
    for (const Window& w : c.windows) {
      windows.push_back({w.id, w.process, w.title});
    }
    // The editor is passed as the window of before, which is what the last case depends on: its
    // title matches and it names no process.
    const FoundWindow found = FindViewerWindow(windows, kZathura, kEditor);
    EXPECT_EQ(found.window, c.found);
    EXPECT_EQ(found.titled, c.titled);
  }
}

TEST(SignOfViewerWindow, TheDocumentsNameWithoutItsExtension) {
  EXPECT_EQ(SignOfViewerWindow({"okular"}, "../docs/alpha.pdf").documentName,
            "alpha");
  // Only the last extension is cut off.
  EXPECT_EQ(SignOfViewerWindow({"okular"}, "a.b.pdf").documentName, "a.b");
  // A dot at the very start is kept, since cutting there would leave an empty name, and an empty
  // name matches no title.
  EXPECT_EQ(SignOfViewerWindow({"okular"}, ".pdf").documentName, ".pdf");
}

// One call of SettleFocus: the display it meets, then the outcome, the windows it asked to
// activate in order, the time spent and the window left active. `grants` says whether the manager
// carries out an activation.
struct SettleCase {
  const char* what;
  bool background;
  std::vector<Window> windows;  // the lowest first
  std::uint32_t active;         // 0: the editor's
  bool grants;
  FocusOutcome outcome;
  std::vector<std::uint32_t> activations;
  std::uint64_t takesMs;  // of the fake clock
  std::uint32_t activeAfter;
};

// By default the viewer's window is brought forward; with -g the editor
// gets the keyboard back, and what the manager did is told apart.
TEST(SettleFocus, TheViewerForwardOrTheEditorKept) {
  const Window editor = {kEditor, 50, "vim alpha.tex"};
  const Window viewer = {kViewer, 51, "/home/me/alpha.pdf"};
  // Same process as `viewer` but without the document's name, so it scores 2 and is held back
  // until kFocusWaitMs has passed.
  const Window untitled = {kViewer, 51, "My Thesis"};
  // Asked again every kFocusRetryMs until the wait and its answer time are
  // over.
  const std::vector<std::uint32_t> sixTimes(6, kViewer);
  // Requests go out at 0, 100, 200, 300, 400 and 500 ms. At 600 ms the loop finds its time ended
  // before it asks again, so there is no seventh.
  const std::vector<std::uint32_t> editorSixTimes(6, kEditor);
  // The times follow from polls 20 ms apart. A granted request is seen at the next poll, hence 20.
  // An untitled window is accepted at 500 and seen active at 520. With -g the 150 ms hold is first
  // met at the poll at 160, counted from the last poll that saw another window active. In the
  // handed-back case the editor starts lowest, so FocusKeptBack also needs the granted activation
  // to raise it above the viewer.
  const SettleCase cases[] = {
      {"forward: asked once, granted",
       false,
       {editor, viewer},
       0,
       true,
       FocusForward,
       {kViewer},
       20,
       kViewer},
      {"forward already: nothing asked",
       false,
       {editor, viewer},
       kViewer,
       true,
       FocusForward,
       {},
       0,
       kViewer},
      {"refused",
       false,
       {viewer, editor},
       0,
       false,
       FocusNotForward,
       sixTimes,
       600,
       kEditor},
      {"a window not titled with the document: only once the wait is over",
       false,
       {editor, untitled},
       0,
       true,
       FocusForward,
       {kViewer},
       520,
       kViewer},
      {"no window of the viewer's: nothing asked",
       false,
       {editor},
       0,
       true,
       FocusUnknown,
       {},
       600,
       kEditor},
      {"-g, the viewer took it: handed back",
       true,
       {editor, viewer},
       kViewer,
       true,
       FocusKeptBack,
       {kEditor},
       160,
       kEditor},
      {"-g, left where it was: nothing asked",
       true,
       {viewer, editor},
       0,
       true,
       FocusKeptBack,
       {},
       160,
       kEditor},
      {"-g, the viewer's window raised over the editor's",
       true,
       {editor, viewer},
       0,
       true,
       FocusRaisedWithoutKeyboard,
       {},
       160,
       kEditor},
      {"-g, not handed back",
       true,
       {editor, viewer},
       kViewer,
       false,
       FocusTaken,
       editorSixTimes,
       600,
       kViewer},
  };
  for (const SettleCase& c : cases) {
    SCOPED_TRACE(c.what);
    EditorDisplay();
    fake::PosixPlatform& posix = fake::State().posix;
    posix.windows = c.windows;
    if (c.active != 0) posix.activeWindow = c.active;
    posix.grantsActivation = c.grants;
    // The window of before is the editor even where the case starts with the viewer active, as
    // when the viewer took the keyboard during the jump.
    const FocusBefore before = {7, kEditor};
    const std::uint64_t start = fake::State().nowMs;
    EXPECT_EQ(SettleFocus(before, kZathura, c.background), c.outcome);
    EXPECT_EQ(posix.activations, c.activations);
    EXPECT_EQ(fake::State().nowMs - start, c.takesMs);
    EXPECT_EQ(posix.activeWindow, c.activeAfter);
  }
}

// Without a display, or with -g and nothing active before, nothing is
// asked and no time is spent.
TEST(SettleFocus, NothingWithoutADisplayOrAWindowToKeep) {
  EditorDisplay();
  // A matching window is there to be found, so the empty list of activations comes from the early
  // returns and not from a failed search.
  fake::State().posix.windows.push_back({kViewer, 51, "alpha.pdf"});
  EXPECT_EQ(SettleFocus({0, 0}, kZathura, false), FocusUnknown);
  EXPECT_EQ(SettleFocus({7, 0}, kZathura, true), FocusUnknown);
  // Without program names SettleFocus gives up at once, even though the title would match.
  EXPECT_EQ(SettleFocus({7, kEditor}, {{}, "alpha"}, false), FocusUnknown);
  EXPECT_TRUE(fake::State().posix.activations.empty());
  // The clock still shows its value from the reset, so no poll was waited for.
  EXPECT_EQ(fake::State().nowMs, 1000u);
  // The reset takes the display away again. NoteFocus must then stop after the failed connection
  // and not ask for an active window.
  fake::Reset();
  EXPECT_EQ(NoteFocus().display, 0u);
  EXPECT_EQ(fake::State().calls, std::vector<std::string>{"ConnectDisplay"});
}

// The whole run: the active window read before the start, the viewer's
// window that the start maps brought forward or the editor's given back,
// and the line for what the manager did not do.
TEST(SettleFocus, ARunSaysWhatTheDisplayDid) {
  // `takesKeyboard` makes the new window active as it appears; `grants` is the manager's answer to
  // requests. Lines are expected only where the result differs from what was wanted, so success
  // adds no Focus line.
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    bool takesKeyboard;
    bool grants;
    std::string lines;
    std::vector<std::uint32_t> activations;
  } cases[] = {
      {"forward", {"z.pdf"}, false, true, "", {kViewer}},
      {"forward by itself", {"z.pdf"}, true, true, "", {}},
      {"refused",
       {"z.pdf"},
       false,
       false,
       "Focus: zathura cannot be brought forward; its window may stay "
       "behind\n",
       std::vector<std::uint32_t>(6, kViewer)},
      {"-g: handed back",
       {"-g", "z.pdf"},
       true,
       true,
       "Background: on\n",
       {kEditor}},
      {"-g: raised, the keyboard left",
       {"-g", "z.pdf"},
       false,
       true,
       "Background: on\nFocus: the desktop raised zathura without the "
       "keyboard, which stays where it was (-g)\n",
       {}},
      {"-g: not handed back",
       {"-g", "z.pdf"},
       true,
       false,
       "Background: on\nFocus: zathura cannot be kept back; it may take the "
       "keyboard (-g)\n",
       std::vector<std::uint32_t>(6, kEditor)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditorDisplay();
    fake::State().associations["z.pdf"] = "zathura.desktop";
    fake::State().posix.entries["zathura.desktop"] = {"Zathura", "zathura %U"};
    // The started process gets id 51, which EditorDisplay lists as zathura and which owns the
    // window below. With another id the window would not count as the viewer's.
    fake::State().nextProcess = 51;
    fake::State().posix.startedWindow = {kViewer, 51, "/home/me/docs/z.pdf"};
    fake::State().posix.startedTakesKeyboard = c.takesKeyboard;
    fake::State().posix.grantsActivation = c.grants;
    std::vector<std::string> arguments = {"pdfjump"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const fake::RunResult result = fake::Run(kHost, arguments);
    EXPECT_EQ(result.output, c.lines);
    EXPECT_EQ(fake::State().posix.activations, c.activations);
    // The display is read before the start and let go after the focus.
    const std::vector<std::string>& calls = fake::State().calls;
    const auto connect =
        std::find(calls.begin(), calls.end(), "ConnectDisplay");
    // The fake records a start under -g with a different text, so the text to look for depends on
    // the first argument.
    const auto start =
        std::find(calls.begin(), calls.end(),
                  c.arguments.front() == "-g"
                      ? "StartViewerWithArguments /usr/bin/zathura without "
                        "activation"
                      : "StartViewerWithArguments /usr/bin/zathura");
    EXPECT_LT(connect, start);
    // Being the last call of the run, the close shows that nothing was asked of the display after
    // it was let go.
    EXPECT_EQ(calls.back(), "CloseDisplay 7");
  }
}

// With -g each viewer's own switch keeps it back, in every start, and no
// start is handed the activation token; a viewer that only its entry opens
// is said not to be kept back.
TEST(SettleFocus, BackgroundSwitchesAndTokens) {
  // Okular gets --unique only when the bus answers, while --noraise is there either way. Sioyek is
  // started twice, to open the document and then to go to the page, and both starts need
  // --nofocus. Zathura's command has no such switch, and no Focus line is expected for it.
  const struct {
    const char* exec;
    std::vector<std::string> arguments;
    bool bus;
    std::vector<std::vector<std::string>> started;
    std::string lines;
  } cases[] = {
      {"okular %U",
       {"-g", "-p", "3", "o.pdf"},
       true,
       {{"/usr/bin/okular", "--noraise", "--unique", "-p", "3", "o.pdf"}},
       "Background: on\nPage: 3\n"},
      {"okular %U",
       {"-g", "-p", "3", "o.pdf"},
       false,
       {{"/usr/bin/okular", "--noraise", "-p", "3", "o.pdf"}},
       "Background: on\nPage: 3\n"},
      {"sioyek %f",
       {"-g", "-p", "7", "o.pdf"},
       false,
       {{"/usr/bin/sioyek", "--nofocus", "--reuse-window", "--page", "7",
         "o.pdf"},
        {"/usr/bin/sioyek", "--nofocus", "--execute-command",
         "goto_page_with_page_number", "--execute-command-data", "7"}},
       "Background: on\nPage: 7\n"},
      {"zathura %U",
       {"-g", "-p", "2", "o.pdf"},
       false,
       {{"/usr/bin/zathura", "-P", "2", "o.pdf"}},
       "Background: on\nPage: 2\n"},
      {"gimp-2.10 %U",
       {"-g", "o.pdf"},
       false,
       {},
       "Background: on\nFocus: Image Viewer cannot be kept back; it may take "
       "the keyboard (-g)\n"},
      // By default: as before, no line.
      {"gimp-2.10 %U", {"o.pdf"}, false, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exec + testing::PrintToString(c.arguments));
    // The reset leaves no display, so SettleFocus returns FocusUnknown here and the expected Focus
    // line cannot come from watching windows.
    fake::Reset();
    fake::State().associations["o.pdf"] = "viewer.desktop";
    fake::State().posix.entries["viewer.desktop"] = {"Image Viewer", c.exec};
    if (c.bus) fake::State().posix.bus = fake::PosixPlatform::BusAnswers;
    // Each viewer started shows it is ready at once.
    fake::State().posix.startedBusPeers["org.kde.okular"].process = 100;
    fake::State().posix.startedLocalServers = {"sioyek"};
    std::vector<std::string> arguments = {"pdfjump"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const fake::RunResult result = fake::Run(kHost, arguments);
    EXPECT_EQ(result.output, c.lines);
    // Whole argument lists are compared, so the order of the switches counts as well as their
    // presence.
    EXPECT_EQ(fake::State().posix.startedArguments, c.started);
    // Under -g each recorded start must be one without activation. The rows that open through the
    // entry expect no recorded start, so both counts are 0.
    EXPECT_EQ(fake::State().posix.startsWithoutActivation.size(),
              c.started.size());
  }
}

}  // namespace
