/*
 * Runs the whole program against a fake platform and checks, viewer by viewer, how a found source
 * line reaches the viewer: as start arguments, as a call on the session bus, or not at all, when
 * the page goes instead. The fixture writes the files and arranges a clean fake; a test then adds
 * the bus peers or answers it needs, runs, and compares the printed text with the recorded starts
 * and calls. That order matters, because arranging again discards what was set before.
 */
#include "forward_search_posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "bus_limits_posix.h"
#include "fake_platform.h"
#include "opening_posix.h"
#include "viewers_posix.h"

namespace {

// A run of -s on a document whose SyncTeX file records the source under
// the Input name that each case gives; lines 1 to 3 are on page 1, 4 to 6
// on page 2.
class ForwardSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fake::MakeTestFolder("fs");
    ASSERT_FALSE(folder_.empty());
    document_ = folder_ + "/thesis.pdf";
    ASSERT_TRUE(fake::WriteFile(document_, "%PDF-1.4\n"));
    Arrange("./main.tex");
  }
  void TearDown() override { fake::RemoveTestFolder(folder_); }
  // A fresh fake with a session bus, the entry `exec` as the default
  // viewer, and the source recorded as `input`.
  void Arrange(const std::string& input,
               const std::string& exec = "zathura %U") {
    // Has to come first: the assignments below go into the state that it clears. A test's own
    // peers, bus state or answers must be set after Arrange() for the same reason, and a loop can
    // compare a case's starts without those of the case before.
    fake::Reset();
    fake::State().associations[document_] = "viewer.desktop";
    fake::State().posix.entries["viewer.desktop"] = {"Viewer", exec};
    fake::State().posix.bus = fake::PosixPlatform::BusAnswers;
    // A viewer started hands the line over and ends.
    fake::State().processLifeMs = 10;
    fake::State().posix.activatableNames = {"org.gnome.evince.Daemon",
                                            "org.mate.atril.Daemon",
                                            "org.x.reader.Daemon"};
    ASSERT_TRUE(fake::WriteFile(
        folder_ + "/thesis.synctex",
        fake::SyncTexText(input,
                          "!100\n{1\n[1,1:0,0:10,10,0\nx1,2:0,0\n]\n}1\n"
                          "{2\n[1,4:0,0:10,10,0\nx1,5:0,0\n]\n}2\n",
                          4)));
  }
  // Line() and the expected arguments have the 5 written in, so it is fixed here too. `source` is
  // the name as the user types it and may differ from the recorded one: "main.tex" finds
  // "./main.tex".
  fake::RunResult Run(const std::string& source = "main.tex") {
    return fake::Run(posix::kHost, {"pdfjump", "-s", "5:" + source, document_});
  }
  // Builds the whole expected output, so an extra or missing line fails a test. Line(true,
  // "a.tex") ends in "a.tex:5 -> page 2, marked by the viewer"; with false it ends after "page 2".
  static std::string Line(bool marked, const std::string& source = "main.tex") {
    return "Source line: " + source + ":5\nSyncTeX: " + source +
           ":5 -> page 2" + (marked ? ", marked by the viewer" : "") + "\n";
  }
  // Bus calls are logged as one text: bus name, object path, interface, method, arguments, then
  // the reply's D-Bus signature, here (as) for an array of strings. The tests compare these texts
  // whole, so a blank lost where two literals join would break them.
  static constexpr const char* kListNames =
      "CallBus org.freedesktop.DBus /org/freedesktop/DBus "
      "org.freedesktop.DBus ListNames () -> (as) 500";
  // Whether a run is starting a viewer, asked before a running one is.
  static constexpr const char* kAskTurn =
      "CallBus org.freedesktop.DBus /org/freedesktop/DBus "
      "org.freedesktop.DBus GetConnectionUnixProcessID "
      "('org.pdfjump.Starting') "
      "-> (u) 500";
  static constexpr const char* kListActivatable =
      "CallBus org.freedesktop.DBus /org/freedesktop/DBus "
      "org.freedesktop.DBus ListActivatableNames () -> (as) 500";
  // The calls on the bus and the starts, in order.
  static std::vector<std::string> BusCalls() {
    // Filters the fake's log and keeps its order. "BusSignal" is looked for anywhere in a call,
    // because it stands at different places in WatchBusSignal, BusSignalCame and
    // StopWatchingBusSignal. Starts are kept too, so a viewer started where the bus should have
    // served shows up as an extra entry.
    std::vector<std::string> calls;
    for (const std::string& call : fake::State().calls) {
      if (call.rfind("CallBus", 0) == 0 || call.rfind("Pause", 0) == 0 ||
          call.rfind("StartViewer", 0) == 0 ||
          call.find("BusSignal") != std::string::npos) {
        calls.push_back(call);
      }
    }
    return calls;
  }
  std::string folder_;
  std::string document_;
};

TEST_F(ForwardSearchTest, EachViewerIsStartedWithItsOwnSearchOverTheBus) {
  struct Case {
    const char* exec;
    const char* input;  // as recorded; the folder is put before a '/'
    std::vector<std::string> started;
  } cases[] = {
      // okular gets the name as recorded, to SyncTeX's own matching.
      {"okular %U",
       "./main.tex",
       {"/usr/bin/okular", "--unique", document_ + "#src:5 ./main.tex"}},
      {"okular %U",
       "/abs/main.tex",
       {"/usr/bin/okular", "--unique", document_ + "#src:5 /abs/main.tex"}},
      // The others run elsewhere: a relative name against the PDF's folder.
      {"qpdfview --unique %F",
       "./main.tex",
       {"/usr/bin/qpdfview", "--unique",
        document_ + "#src:" + folder_ + "/./main.tex:5:0"}},
      {"zathura %U",
       "./main.tex",
       {"/usr/bin/zathura", "--synctex-forward",
        "5:0:" + folder_ + "/./main.tex", document_}},
      {"zathura %U",
       "chapters/../main.tex",
       {"/usr/bin/zathura", "--synctex-forward",
        "5:0:" + folder_ + "/chapters/../main.tex", document_}},
      {"env LANG=C zathura %U",
       "/abs/main.tex",
       {"/usr/bin/env", "LANG=C", "/usr/bin/zathura", "--synctex-forward",
        "5:0:/abs/main.tex", document_}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exec) + " " + c.input);
    Arrange(c.input, c.exec);
    // The name asked for is one that the file's matches.
    const std::string asked =
        std::string(c.input) == "./main.tex" ? "main.tex" : c.input;
    const fake::RunResult result = Run(asked);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, Line(true, asked));
    EXPECT_EQ(fake::State().posix.startedArguments,
              std::vector<std::vector<std::string>>{c.started});
  }
}

// With -g the search's own start keeps the viewer back by its switch, and
// is handed no activation token.
TEST_F(ForwardSearchTest, InTheBackgroundTheSearchKeepsTheViewerBack) {
  // The switches of okular and sioyek come ahead of their other arguments. zathura's list is the
  // same as in a plain run, so for it the difference shows in the printed text and in the
  // activation check.
  const struct {
    const char* exec;
    std::vector<std::string> started;
  } cases[] = {
      {"okular %U",
       {"/usr/bin/okular", "--noraise", "--unique",
        document_ + "#src:5 ./main.tex"}},
      {"sioyek %f",
       {"/usr/bin/sioyek", "--nofocus", "--reuse-window",
        "--forward-search-file", folder_ + "/./main.tex",
        "--forward-search-line", "5", document_}},
      // No switch of its own: the keyboard is handed back on the display.
      {"zathura %U",
       {"/usr/bin/zathura", "--synctex-forward",
        "5:0:" + folder_ + "/./main.tex", document_}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exec);
    Arrange("./main.tex", c.exec);
    const fake::RunResult result = fake::Run(
        posix::kHost, {"pdfjump", "-g", "-s", "5:main.tex", document_});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "Background: on\n" + Line(true));
    EXPECT_EQ(fake::State().posix.startedArguments,
              std::vector<std::vector<std::string>>{c.started});
    // Holds the positions of the starts that got no activation token, counted from 0; {0}
    // therefore means the single start of this run.
    EXPECT_EQ(fake::State().posix.startsWithoutActivation,
              std::set<std::size_t>{0});
  }
}

TEST_F(ForwardSearchTest, ARunningZathuraIsSentTheLineCountedFromZero) {
  fake::PosixPlatform::BusPeer zathura;
  zathura.process = 42;
  // The key is object path, interface and property in one text. The value has to equal the
  // document's path, since that answer is how the run recognises the zathura that shows it.
  zathura.properties["/org/pwmt/zathura org.pwmt.zathura filename"] = document_;
  fake::State().posix.busPeers["org.pwmt.zathura.PID-42"] = zathura;
  const fake::RunResult result = Run();
  EXPECT_EQ(result.output, Line(true));
  EXPECT_EQ(BusCalls(),
            (std::vector<std::string>{
                kAskTurn, kListNames,
                "CallBus org.pwmt.zathura.PID-42 /org/pwmt/zathura "
                "org.freedesktop.DBus.Properties Get ('org.pwmt.zathura', "
                "'filename') -> (v) 500",
                "CallBus org.pwmt.zathura.PID-42 /org/pwmt/zathura "
                "org.pwmt.zathura SynctexView ('" +
                    folder_ + "/./main.tex', 4, 0) -> (b) 500"}));
  EXPECT_TRUE(fake::State().posix.startedArguments.empty());
}

// A running okular that shows the document opens it at the source
// reference, which it reads decoded; qpdfview has no method for a line, so
// its start hands the line over as before.
TEST_F(ForwardSearchTest, ARunningOkularOpensItAtTheSourceReference) {
  // The name has characters that must be encoded in the reference: ':' becomes %3A, a blank %20,
  // '/' %2F and '%' %25. Left bare, the "%41" would be decoded to "A" and okular would look for
  // "ch 1A.tex". The '#' stays as it is, since it separates document and reference.
  Arrange("./ch 1%41.tex", "okular %U");
  fake::PosixPlatform::BusPeer okular;
  okular.textAnswers["/okular currentDocument"] = document_;
  fake::State().posix.busPeers["org.kde.okular"] = okular;
  EXPECT_EQ(Run("ch 1%41.tex").output, Line(true, "ch 1%41.tex"));
  EXPECT_EQ(fake::State().posix.answeredCalls,
            (std::vector<std::string>{
                "CallBus org.kde.okular /okular org.kde.okular openDocument ('"
                "file://" +
                document_ + "#src%3A5%20.%2Fch%201%2541.tex') -> () 500"}));
  EXPECT_TRUE(fake::State().posix.startedArguments.empty());

  Arrange("./main.tex", "qpdfview --unique %F");
  fake::State().posix.busPeers["local.qpdfview"] = {};
  fake::State().processLifeMs = 10;
  EXPECT_EQ(Run().output, Line(true));
  EXPECT_TRUE(fake::State().posix.answeredCalls.empty());
  EXPECT_EQ(fake::State().posix.startedArguments,
            (std::vector<std::vector<std::string>>{
                {"/usr/bin/qpdfview", "--unique",
                 document_ + "#src:" + folder_ + "/./main.tex:5:0"}}));
}

// The evince family: the daemon finds the viewer that shows the document,
// or starts one; its window is sent the line once it has loaded it.
// Nothing is started here.
TEST_F(ForwardSearchTest, TheEvinceFamilyGoesThroughItsDaemon) {
  const std::string uri = "file://" + document_;
  // Source, then line and column, then a time. The line stays 5, unlike in zathura's bus method,
  // and the time is 0 in a plain run.
  const std::string sync =
      " SyncView ('" + folder_ + "/./main.tex', (5, 0), 0) -> () 500";
  // These texts stop inside the argument list, right after the URI, so that each case can close
  // them with "', false)" to ask or "', true)" to have the document opened.
  const std::string evince =
      " /org/gnome/evince/Daemon org.gnome.evince.Daemon FindDocument ('" + uri;
  const std::string atril =
      " /org/mate/atril/Daemon org.mate.atril.Daemon FindDocument ('" + uri;
  const std::string xreader =
      " /org/x/reader/Daemon org.x.reader.Daemon FindDocument ('" + uri;
  struct Case {
    const char* name;
    const char* exec;
    bool running;  // the daemon knows the document already
    // The viewer's interface prefix, object path and application object.
    const char* viewer;
    const char* path;
    const char* application;
    // In the started cases the watch for DocumentLoaded stands before the call that starts the
    // viewer. Set up afterwards, it could miss the signal of a viewer that loads quickly, and the
    // run would wait its whole time. The watch is stopped last, after the line is sent.
    std::vector<std::string> calls;
  } cases[] = {
      {"evince, running",
       "evince %U",
       true,
       "org.gnome.evince",
       "/org/gnome/evince",
       "/Evince",
       {kListNames, kListActivatable, kAskTurn,
        "CallBus org.gnome.evince.Daemon" + evince + "', false) -> (s) 500",
        "CallBus :1.7 /org/gnome/evince/Evince "
        "org.gnome.evince.Application GetWindowList () -> (ao) 500",
        "CallBus :1.7 /org/gnome/evince/Window/0 "
        "org.gnome.evince.Window" +
            sync}},
      // Both of evince's names are asked before either starts one.
      {"evince, started",
       "evince %U",
       false,
       "org.gnome.evince",
       "/org/gnome/evince",
       "/Evince",
       {kListNames, kListActivatable, kAskTurn,
        "CallBus org.gnome.evince.Daemon" + evince + "', false) -> (s) 500",
        "CallBus org.gnome.Evince.Daemon" + evince + "', false) -> (s) 500",
        "WatchBusSignal org.gnome.evince.Window DocumentLoaded " + uri,
        "CallBus org.gnome.evince.Daemon" + evince +
            "', true) -> (s) 5000 starting",
        "BusSignalCame 1", "Pause 300",
        "CallBus :1.7 /org/gnome/evince/Evince "
        "org.gnome.evince.Application GetWindowList () -> (ao) 500",
        "CallBus :1.7 /org/gnome/evince/Window/0 "
        "org.gnome.evince.Window" +
            sync,
        "StopWatchingBusSignal 1"}},
      {"atril, started",
       "atril %U",
       false,
       "org.mate.atril",
       "/org/mate/atril",
       "/Atril",
       {kListNames, kListActivatable, kAskTurn,
        "CallBus org.mate.atril.Daemon" + atril + "', false) -> (s) 500",
        "WatchBusSignal org.mate.atril.Window DocumentLoaded " + uri,
        "CallBus org.mate.atril.Daemon" + atril +
            "', true) -> (s) 5000 starting",
        "BusSignalCame 1", "Pause 300",
        "CallBus :1.7 /org/mate/atril/Atril "
        "org.mate.atril.Application GetWindowList () -> (ao) 500",
        "CallBus :1.7 /org/mate/atril/Window/0 "
        "org.mate.atril.Window" +
            sync,
        "StopWatchingBusSignal 1"}},
      {"xreader, running",
       "xreader %U",
       true,
       "org.x.reader",
       "/org/x/reader",
       "/Xreader",
       {kListNames, kListActivatable, kAskTurn,
        "CallBus org.x.reader.Daemon" + xreader + "', false) -> (s) 500",
        "CallBus :1.7 /org/x/reader/Xreader "
        "org.x.reader.Application GetWindowList () -> (ao) 500",
        "CallBus :1.7 /org/x/reader/Window/0 org.x.reader.Window" + sync}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arrange("./main.tex", c.exec);
    const std::string viewer = c.viewer;
    const std::string path = c.path;
    const std::string daemon = viewer + ".Daemon " + uri;
    if (c.running) {
      // Answers FindDocument with false, as the document is already open. ":1.7" is a unique bus
      // name, and the window calls then go to it and no longer to the daemon.
      fake::State().posix.documentOwners[daemon] = ":1.7";
    } else {
      // Answers once the daemon is told to start a viewer; the question with false finds nobody.
      // The new peer brings its signal along, which ends the wait as "BusSignalCame 1".
      fake::State().posix.startedOwners[daemon] = ":1.7";
      fake::State().posix.startedBusPeers[":1.7"].signals = {
          viewer + ".Window DocumentLoaded " + uri};
    }
    fake::State().posix.objectPaths[":1.7 " + path + c.application +
                                    " GetWindowList"] = {path + "/Window/0"};
    const fake::RunResult result = Run();
    EXPECT_EQ(result.output, Line(true));
    EXPECT_EQ(BusCalls(), c.calls);
  }
  // With -g the line is sent as of long ago: a window manager that prevents
  // focus stealing leaves the keyboard where it is.
  Arrange("./main.tex", "evince %U");
  fake::State().posix.documentOwners["org.gnome.evince.Daemon " + uri] = ":1.7";
  fake::State().posix.objectPaths
      [":1.7 /org/gnome/evince/Evince "
       "GetWindowList"] = {"/org/gnome/evince/Window/0"};
  fake::Run(posix::kHost, {"pdfjump", "-g", "-s", "5:main.tex", document_});
  EXPECT_EQ(BusCalls().back(),
            "CallBus :1.7 /org/gnome/evince/Window/0 org.gnome.evince.Window "
            "SyncView ('" +
                folder_ + "/./main.tex', (5, 0), 1) -> () 500");
}

// A missing DocumentLoaded costs time but not the line. The run cannot tell a viewer that is slow
// from one that does not signal, so it waits out its limit and sends anyway.
TEST_F(ForwardSearchTest, AStartedViewerThatDoesNotSignalIsSentTheLineLate) {
  Arrange("./main.tex", "evince %U");
  const std::string uri = "file://" + document_;
  fake::State().posix.startedOwners["org.gnome.evince.Daemon " + uri] = ":1.7";
  fake::State()
      .posix.objectPaths[":1.7 /org/gnome/evince/Evince GetWindowList"] = {
      "/org/gnome/evince/Window/0"};
  const std::uint64_t start = fake::State().nowMs;
  EXPECT_EQ(Run().output, Line(true));
  // The whole wait for the load, then the line all the same.
  EXPECT_GE(fake::State().nowMs - start, posix::kDaemonStartMs);
  // The watch is released on this path too, and being the last call it leaves SyncView as the one
  // before it.
  EXPECT_EQ(BusCalls().back(), "StopWatchingBusSignal 1");
  EXPECT_EQ(BusCalls()[BusCalls().size() - 2].rfind(
                "CallBus :1.7 /org/gnome/evince/Window/0 "
                "org.gnome.evince.Window SyncView",
                0),
            0u);
  EXPECT_TRUE(fake::State().posix.startedArguments.empty());
}

// Whenever the viewer's own search cannot be reached, or would misread
// the name, the viewer gets the page, as for -p, and the line says so.
TEST_F(ForwardSearchTest, ThePageWhereTheViewerCannotSearch) {
  // Text, because it goes straight into the expected arguments. Its form differs by viewer: "-P 2"
  // for zathura, "-p 2" for okular, "-i 2" for evince and papers, "#2" after the document for
  // qpdfview. In these rows okular and qpdfview also get --unique when the bus answers and go
  // without it when there is none.
  const std::string page = "2";
  struct Case {
    const char* name;
    const char* exec;
    // Take "a#b.tex" for okular: the reference would read "#src:5 a#b.tex", and split at the last
    // '#' it would leave "b.tex" in place of the source. The byte 0xff is refused because it
    // occurs nowhere in valid UTF-8.
    const char* input;
    fake::PosixPlatform::BusState bus;
    std::vector<std::string> started;
  } cases[] = {
      {"no bus: zathura",
       "zathura %U",
       "./main.tex",
       fake::PosixPlatform::BusNone,
       {"/usr/bin/zathura", "-P", page, document_}},
      {"no bus: okular",
       "okular %U",
       "./main.tex",
       fake::PosixPlatform::BusNone,
       {"/usr/bin/okular", "-p", page, document_}},
      {"no bus: qpdfview",
       "qpdfview %F",
       "./main.tex",
       fake::PosixPlatform::BusNone,
       {"/usr/bin/qpdfview", document_ + "#" + page}},
      {"no bus: evince",
       "evince %U",
       "./main.tex",
       fake::PosixPlatform::BusNone,
       {"/usr/bin/evince", "-i", page, document_}},
      // Papers has no forward search of its own, bus or none.
      {"papers",
       "papers %U",
       "./main.tex",
       fake::PosixPlatform::BusAnswers,
       {"/usr/bin/papers", "-i", page, document_}},
      {"a bus that does not answer",
       "zathura %U",
       "./main.tex",
       fake::PosixPlatform::BusSilent,
       {"/usr/bin/zathura", "-P", page, document_}},
      // okular reads the digits after "src:" as the line, trims the name
      // and splits at the last '#'.
      {"okular: a name from a digit",
       "okular %U",
       "2ch.tex",
       fake::PosixPlatform::BusAnswers,
       {"/usr/bin/okular", "--unique", "-p", page, document_}},
      {"okular: a name with '#'",
       "okular %U",
       "a#b.tex",
       fake::PosixPlatform::BusAnswers,
       {"/usr/bin/okular", "--unique", "-p", page, document_}},
      {"okular: a name with a blank at its end",
       "okular %U",
       "main.tex ",
       fake::PosixPlatform::BusAnswers,
       {"/usr/bin/okular", "--unique", "-p", page, document_}},
      {"qpdfview: a name with #src:",
       "qpdfview %F",
       "a#src:b.tex",
       fake::PosixPlatform::BusAnswers,
       {"/usr/bin/qpdfview", "--unique", document_ + "#" + page}},
      // D-Bus and the viewers take text.
      {"zathura: a name that is not UTF-8",
       "zathura %U",
       "\xff.tex",
       fake::PosixPlatform::BusAnswers,
       {"/usr/bin/zathura", "-P", page, document_}},
      {"mupdf has no search of its own",
       "mupdf %f",
       "./main.tex",
       fake::PosixPlatform::BusAnswers,
       {"/usr/bin/mupdf", document_, page}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arrange(c.input, c.exec);
    // Overrides the answering bus that Arrange() sets, so it must follow that call.
    fake::State().posix.bus = c.bus;
    const std::string asked =
        std::string(c.input) == "./main.tex" ? "main.tex" : c.input;
    const fake::RunResult result = Run(asked);
    EXPECT_EQ(result.status, 0);
    // Falling back is no failure: the status is 0, and the missing "marked by the viewer" is how
    // the user learns that the page was shown.
    EXPECT_EQ(result.output, Line(false, asked));
    EXPECT_EQ(fake::State().posix.startedArguments,
              std::vector<std::vector<std::string>>{c.started});
  }
}

TEST_F(ForwardSearchTest, TheEvinceFamilyWithoutItsDaemonGetsThePage) {
  // None running, and none that the bus can start.
  Arrange("./main.tex", "evince %U");
  fake::State().posix.activatableNames.clear();
  EXPECT_EQ(Run().output, Line(false));
  EXPECT_EQ(fake::State().posix.startedArguments,
            (std::vector<std::vector<std::string>>{
                {"/usr/bin/evince", "-i", "2", document_}}));
  // One that the bus can start but that never takes the document: the
  // page after all.
  Arrange("./main.tex", "evince %U");
  EXPECT_EQ(Run().output, Line(true));
  EXPECT_EQ(fake::State().posix.startedArguments,
            (std::vector<std::vector<std::string>>{
                {"/usr/bin/evince", "-i", "2", document_}}));
}

// sioyek takes the line on its command line and needs no bus for it; its
// page is shown from its top by a second start, never after a found line.
TEST_F(ForwardSearchTest, SioyekSearchesWithABusOrNone) {
  // The second of the two starts that a page takes. It names no document and carries a command
  // with its data, so it relies on the first start having opened the document.
  const std::vector<std::string> page = {"/usr/bin/sioyek", "--execute-command",
                                         "goto_page_with_page_number",
                                         "--execute-command-data", "2"};
  struct Case {
    const char* name;
    const char* input;
    fake::PosixPlatform::BusState bus;
    bool marked;
    // A list of starts and not one argument list: a found line takes one start, the page two, and
    // their order is checked. A page start after a found line would move the view off it, so an
    // extra entry must fail.
    std::vector<std::vector<std::string>> started;
  } cases[] = {
      {"no bus",
       "./main.tex",
       fake::PosixPlatform::BusNone,
       true,
       {{"/usr/bin/sioyek", "--reuse-window", "--forward-search-file",
         folder_ + "/./main.tex", "--forward-search-line", "5", document_}}},
      {"a bus that does not answer",
       "/abs/main.tex",
       fake::PosixPlatform::BusSilent,
       true,
       {{"/usr/bin/sioyek", "--reuse-window", "--forward-search-file",
         "/abs/main.tex", "--forward-search-line", "5", document_}}},
      {"a bus",
       "./main.tex",
       fake::PosixPlatform::BusAnswers,
       true,
       {{"/usr/bin/sioyek", "--reuse-window", "--forward-search-file",
         folder_ + "/./main.tex", "--forward-search-line", "5", document_}}},
      {"a name that is not UTF-8: the page",
       "\xff.tex",
       fake::PosixPlatform::BusNone,
       false,
       {{"/usr/bin/sioyek", "--reuse-window", "--page", "2", document_}, page}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arrange(c.input, "sioyek %f");
    fake::State().posix.bus = c.bus;
    fake::State().processLifeMs = 10;
    const std::string asked =
        std::string(c.input) == "./main.tex" ? "main.tex" : c.input;
    const fake::RunResult result = Run(asked);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, Line(c.marked, asked));
    EXPECT_EQ(fake::State().posix.startedArguments, c.started);
  }
}

// The bus answers here, so it is the Flatpak command that turns the search into the page, even for
// sioyek, which needs no bus. The page switch goes after the application's name and before the
// "@@" mark: what stands between the marks is taken as files to forward into the sandbox, and "-P
// 2" must not be.
TEST_F(ForwardSearchTest, InFlatpakThePage) {
  Arrange("./main.tex",
          "/usr/bin/flatpak run --branch=stable --arch=x86_64 "
          "--command=zathura --file-forwarding org.pwmt.zathura @@u %U @@");
  EXPECT_EQ(Run().output, Line(false));
  EXPECT_EQ(fake::State().posix.startedArguments,
            (std::vector<std::vector<std::string>>{
                {"/usr/bin/flatpak", "run", "--branch=stable", "--arch=x86_64",
                 "--command=zathura", "--file-forwarding", "org.pwmt.zathura",
                 "-P", "2", "@@u", document_, "@@"}}));
  const std::vector<std::string> sioyek = {
      "/usr/bin/flatpak", "run", "--command=sioyek", "--file-forwarding",
      "com.github.ahrm.sioyek"};
  Arrange("./main.tex",
          "flatpak run --command=sioyek --file-forwarding "
          "com.github.ahrm.sioyek @@ %f @@");
  fake::State().processLifeMs = 10;
  EXPECT_EQ(Run().output, Line(false));
  std::vector<std::string> first = sioyek;
  first.insert(first.end(),
               {"--reuse-window", "--page", "2", "@@", document_, "@@"});
  // This start forwards no file, so it has no "@@" marks at all.
  std::vector<std::string> then = sioyek;
  then.insert(then.end(), {"--execute-command", "goto_page_with_page_number",
                           "--execute-command-data", "2"});
  EXPECT_EQ(fake::State().posix.startedArguments,
            (std::vector<std::vector<std::string>>{first, then}));
}

// Pure text work, so "/d/x.pdf" need not exist. In "\xc3(.tex" the first byte opens a two-byte
// UTF-8 character and '(' cannot continue it, so the name is refused like the empty one.
TEST(AbsoluteSource, RelativeNamesGoAgainstTheDocumentsFolder) {
  const struct {
    const char* input;
    std::optional<std::string> source;
  } cases[] = {
      {"main.tex", std::string("/d/main.tex")},
      {"./main.tex", std::string("/d/./main.tex")},
      {"../src/a.tex", std::string("/d/../src/a.tex")},
      {"/w/main.tex", std::string("/w/main.tex")},
      {"", std::nullopt},
      {"\xc3(.tex", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(posix::AbsoluteSource("/d/x.pdf", c.input), c.source) << c.input;
  }
}

}  // namespace
