#include "reuse_posix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "flatpak_entries.h"
#include "opening_posix.h"

namespace {

using namespace posix;
using Argv = std::vector<std::string>;
using Peer = fake::PosixPlatform::BusPeer;

constexpr char kZathuraPath[] = "/org/pwmt/zathura org.pwmt.zathura filename";

class ReuseTest : public testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    Entry("e.pdf", "evince.desktop", "evince %U");
    Entry("o.pdf", "okular.desktop", "okular %U");
    Entry("o2.pdf", "okular.desktop", "okular %U");
    Entry("z.pdf", "zathura.desktop", "zathura %U");
    Entry("x.pdf", "xpdf.desktop", "xpdf %f");
    Entry("x,y.pdf", "xpdf.desktop", "xpdf %f");
    Entry("q.pdf", "qpdfview.desktop", "qpdfview --unique %F");
    Entry("a.pdf", "atril.desktop", "env A=1 atril %U");
    Entry("r.pdf", "xreader.desktop", "xreader %U");
    Entry("m.pdf", "mupdf.desktop", "mupdf %f");
    Entry("f.pdf", "firefox.desktop", "firefox %u");
    Entry("k.pdf", "org.kde.okular.desktop", kFlatpakOkular);
    Entry("s.pdf", "sioyek.desktop", "sioyek %f");
    Entry("p.pdf", "org.gnome.Papers.desktop", "papers %U");
    Entry("fp.pdf", "flatpak-papers.desktop", kFlatpakPapers);
    Entry("fm.pdf", "com.example.MuPDF.desktop",
          "flatpak run --command=mupdf --file-forwarding com.example.MuPDF @@ "
          "%f @@");
    fake::State().posix.executables = {"/usr/bin/xpdf.real"};
  }
  static void Entry(const std::string& document, const std::string& id,
                    const std::string& exec) {
    fake::State().associations[document] = id;
    fake::State().posix.entries[id] = {"Viewer", exec};
  }
  static fake::RunResult Run(const Argv& arguments) {
    Argv argv{"pdfjump"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return fake::Run(kHost, argv);
  }
  // The calls from the first of `from` on, without the lookups before it.
  static constexpr const char* kAskTurn =
      "CallBus org.freedesktop.DBus /org/freedesktop/DBus "
      "org.freedesktop.DBus GetConnectionUnixProcessID "
      "('org.pdfjump.Starting') "
      "-> (u) 500";
  static constexpr const char* kListNames =
      "CallBus org.freedesktop.DBus /org/freedesktop/DBus "
      "org.freedesktop.DBus ListNames () -> (as) 500";
  static Argv CallsFrom(const std::string& from) {
    const Argv& calls = fake::State().calls;
    const auto first = std::find_if(
        calls.begin(), calls.end(),
        [&from](const std::string& c) { return c.rfind(from, 0) == 0; });
    if (first != calls.end()) return Argv(first, calls.end());
    return {};
  }
};

struct StartCase {
  fake::PosixPlatform::BusState bus;
  Argv arguments;
  std::vector<Argv> started;
};

// With a bus that answers, the single-instance forms; without one, or with
// one that does not answer, the forms of before.
TEST_F(ReuseTest, TheBusChoosesTheStart) {
  const auto none = fake::PosixPlatform::BusNone;
  const auto answers = fake::PosixPlatform::BusAnswers;
  const auto silent = fake::PosixPlatform::BusSilent;
  const char* x = "/home/me/docs/x.pdf";
  const StartCase cases[] = {
      {none, {"-p", "3", "o.pdf"}, {{"/usr/bin/okular", "-p", "3", "o.pdf"}}},
      {silent, {"-p", "3", "o.pdf"}, {{"/usr/bin/okular", "-p", "3", "o.pdf"}}},
      {answers,
       {"-p", "3", "o.pdf"},
       {{"/usr/bin/okular", "--unique", "-p", "3", "o.pdf"}}},
      {answers,
       {"-d", "intro", "o.pdf"},
       {{"/usr/bin/okular", "--unique", "o.pdf#intro"}}},
      // --unique takes one file: one start a document.
      {answers,
       {"o.pdf", "o2.pdf"},
       {{"/usr/bin/okular", "--unique", "o.pdf"},
        {"/usr/bin/okular", "--unique", "o2.pdf"}}},
      {none, {"-p", "2", "q.pdf"}, {{"/usr/bin/qpdfview", "q.pdf#2"}}},
      {answers,
       {"-p", "2", "q.pdf"},
       {{"/usr/bin/qpdfview", "--unique", "q.pdf#2"}}},
      {answers, {"q.pdf"}, {{"/usr/bin/qpdfview", "--unique", "q.pdf"}}},
      {none, {"-p", "2", "x.pdf"}, {{"/usr/bin/xpdf", "x.pdf", "2"}}},
      {answers,
       {"-p", "2", "x.pdf"},
       {{"/usr/bin/xpdf", "-remote", "pdfjump", x, "2"}}},
      {answers,
       {"-d", "Chapter 5", "x.pdf"},
       {{"/usr/bin/xpdf.real", "-remote", "pdfjump", x, "+Chapter 5"}}},
      {answers, {"x.pdf"}, {{"/usr/bin/xpdf", "-remote", "pdfjump", x}}},
      // What the server's commands would misread starts a window of its
      // own: a line feed would be a further command.
      {answers, {"x,y.pdf"}, {{"/usr/bin/xpdf", "x,y.pdf"}}},
      {answers,
       {"-d", "a)\nrun(touch x)\n(", "x.pdf"},
       {{"/usr/bin/xpdf.real", "x.pdf", "+a)\nrun(touch x)\n("}}},
      {answers,
       {"-d", "b,c", "x.pdf"},
       {{"/usr/bin/xpdf.real", "x.pdf", "+b,c"}}},
      // The page wins, so the destination is not sent.
      {answers,
       {"-d", "b,c", "-p", "4", "x.pdf"},
       {{"/usr/bin/xpdf", "-remote", "pdfjump", x, "4"}}},
      // The rest start as they did.
      {answers,
       {"-p", "3", "e.pdf"},
       {{"/usr/bin/evince", "-i", "3", "e.pdf"}}},
      {answers,
       {"-d", "intro", "a.pdf"},
       {{"/usr/bin/env", "A=1", "/usr/bin/atril", "-n", "intro", "a.pdf"}}},
      {answers,
       {"-p", "3", "z.pdf"},
       {{"/usr/bin/zathura", "-P", "3", "z.pdf"}}},
      // sioyek hands over through its own server, bus or none; the page
      // from its top is its own command, once it runs.
      {none, {"s.pdf"}, {{"/usr/bin/sioyek", "--reuse-window", "s.pdf"}}},
      {answers, {"s.pdf"}, {{"/usr/bin/sioyek", "--reuse-window", "s.pdf"}}},
      {silent,
       {"-p", "4", "s.pdf"},
       {{"/usr/bin/sioyek", "--reuse-window", "--page", "4", "s.pdf"},
        {"/usr/bin/sioyek", "--execute-command", "goto_page_with_page_number",
         "--execute-command-data", "4"}}},
      {answers,
       {"-p", "4", "s.pdf"},
       {{"/usr/bin/sioyek", "--reuse-window", "--page", "4", "s.pdf"},
        {"/usr/bin/sioyek", "--execute-command", "goto_page_with_page_number",
         "--execute-command-data", "4"}}},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments) + " bus " +
                 std::to_string(c.bus));
    SetUp();
    fake::State().posix.bus = c.bus;
    fake::State().processLifeMs = 10;
    const fake::RunResult result = Run(c.arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(fake::State().posix.startedArguments, c.started);
  }
}

// mupdf and the browsers open a window or a tab a jump, and flatpak keeps
// its forms: the bus is never asked for them.
// They are started, with a bus or none, and waited for as long as what
// follows needs: nothing for a viewer that opens a window for every call.
TEST_F(ReuseTest, ViewersThatAreNotReusedLeaveTheBusAlone) {
  const struct {
    const char* document;
    const char* wait;
  } cases[] = {{"m.pdf", "WaitForProcess 100 300"},
               {"p.pdf", "WaitForProcess 100 300"},
               {"fm.pdf", "WaitForProcess 100 300"},
               {"fp.pdf", "WaitForProcess 100 300"},
               {"f.pdf", "WaitForProcess 100 3000"},
               {"k.pdf", "WaitForProcess 100 3000"}};
  for (const auto& c : cases) {
    for (const auto bus :
         {fake::PosixPlatform::BusAnswers, fake::PosixPlatform::BusNone}) {
      SCOPED_TRACE(c.document);
      SetUp();
      fake::State().posix.bus = bus;
      Run({"-p", "2", c.document});
      EXPECT_EQ(fake::State().posix.startedArguments.size(), 1u);
      for (const std::string& call : fake::State().calls) {
        EXPECT_EQ(call.find("Bus"), std::string::npos) << call;
      }
      EXPECT_EQ(fake::State().calls.back(), c.wait);
    }
  }
}

TEST_F(ReuseTest, WithoutAnAnsweringBusTheWaitIsAsBefore) {
  for (const auto bus :
       {fake::PosixPlatform::BusNone, fake::PosixPlatform::BusSilent}) {
    SetUp();
    fake::State().posix.bus = bus;
    Run({"-p", "3", "z.pdf"});
    EXPECT_EQ(CallsFrom("ConnectSessionBus"),
              (Argv{"ConnectSessionBus 500",
                    "StartViewerWithArguments /usr/bin/zathura",
                    "WaitForProcess 100 3000"}));
    // Given up after 500 ms, with nothing looked up.
    EXPECT_EQ(
        fake::State().nowMs,
        1000u + (bus == fake::PosixPlatform::BusSilent ? 500u : 0u) + 3000u);
  }
}

TEST_F(ReuseTest, ZathuraThatShowsTheDocumentIsSentThePage) {
  fake::State().posix.bus = fake::PosixPlatform::BusAnswers;
  Peer other;
  other.properties[kZathuraPath] = "/home/me/docs/other.pdf";
  Peer showing;
  showing.process = 77;
  showing.properties[kZathuraPath] = "/home/me/docs/z.pdf";
  fake::State().posix.busPeers = {{"org.pwmt.zathura.PID-55", other},
                                  {"org.pwmt.zathura.PID-77", showing},
                                  {"org.kde.okular", Peer()}};
  const fake::RunResult result = Run({"-p", "3", "z.pdf", "-p", "0", "z.pdf"});
  EXPECT_EQ(result.output, "Page: 3\nPage: 0\n");
  EXPECT_TRUE(fake::State().posix.startedArguments.empty());
  // The page's index from 0; without a page nothing is sent.
  EXPECT_EQ(fake::State().posix.numberCalls,
            Argv{"org.pwmt.zathura.PID-77 GotoPage 2"});
  // Each document's look: no run starting, then each zathura asked.
  const std::string filename =
      " /org/pwmt/zathura org.freedesktop.DBus.Properties Get "
      "('org.pwmt.zathura', 'filename') -> (v) 500";
  const Argv look = {"ConnectSessionBus 500",
                     "ResolveCommandLineFile z.pdf",
                     kAskTurn,
                     kListNames,
                     "CallBus org.pwmt.zathura.PID-55" + filename,
                     "CallBus org.pwmt.zathura.PID-77" + filename};
  Argv expected = look;
  expected.insert(expected.end(),
                  {"CallBus org.pwmt.zathura.PID-77 /org/pwmt/zathura "
                   "org.pwmt.zathura GotoPage (2) -> (b) 500",
                   "CloseSessionBus 9", "FindAssociatedExecutable z.pdf",
                   "ReadDesktopEntry zathura.desktop", "FindProgram zathura",
                   "ConnectDisplay"});
  expected.insert(expected.end(), look.begin(), look.end());
  expected.push_back("CloseSessionBus 9");
  EXPECT_EQ(CallsFrom("ConnectSessionBus"), expected);
  // Nothing was started, so nothing was waited for.
  EXPECT_EQ(fake::State().nowMs, 1000u);
}

// okular, qpdfview and the evince family that show the document are sent
// the page or the destination by one call of their own, and nothing is
// started; one that does not answer is started as before.
struct RunningCase {
  const char* what;
  Argv arguments;
  std::map<std::string, Peer> peers;
  Argv reached;  // the calls that the running viewer answered
  bool started;
};

Peer Showing(const std::string& path, const std::string& document) {
  Peer peer;
  peer.textAnswers[path + " currentDocument"] = document;
  return peer;
}

TEST_F(ReuseTest, ARunningViewerThatShowsTheDocumentIsSentTheJump) {
  const std::string o = "/home/me/docs/o.pdf";
  const std::string okular = "CallBus org.kde.okular /okular org.kde.okular ";
  const std::string qpdfview =
      "CallBus local.qpdfview /MainWindow local.qpdfview.MainWindow "
      "jumpToPageOrOpenInNewTab ('/home/me/docs/q.pdf'";
  // What brings its window forward after the jump, but not with -g.
  const std::string raise =
      "CallBus local.qpdfview /MainWindow local.qpdfview.MainWindow "
      "raiseAndActivate () -> () 500";
  const std::string evince =
      "CallBus :1.7 /org/gnome/evince/Evince org.gnome.evince.Application "
      "Reload (";
  Peer silentOkular = Showing("/okular", o);
  silentOkular.silent = true;
  Peer refusing;
  refusing.refusingMethods.insert("jumpToPageOrOpenInNewTab");
  Peer deaf;
  deaf.unansweredMethods.insert("Reload");
  const RunningCase cases[] = {
      {"okular --unique: the page from 1",
       {"-p", "3", "o.pdf"},
       {{"org.kde.okular", Showing("/okular", o)}},
       {okular + "goToPage (3) -> () 500"},
       false},
      {"okular of its own process: the destination, encoded",
       {"-d", "Chapter 5%", "o.pdf"},
       {{"org.kde.okular", Showing("/okular", "/home/me/docs/other.pdf")},
        {"org.kde.okular-77", Showing("/okular", o)}},
       {"CallBus org.kde.okular-77 /okular org.kde.okular openDocument "
        "('file:///home/me/docs/o.pdf#Chapter%205%25') -> () 500"},
       false},
      {"okular asked for nothing more",
       {"o.pdf"},
       {{"org.kde.okular", Showing("/okular", o)}},
       {},
       false},
      {"okular showing another document",
       {"-p", "3", "o.pdf"},
       {{"org.kde.okular", Showing("/okular", "/home/me/docs/o2.pdf")}},
       {},
       true},
      {"okular that does not answer",
       {"-p", "3", "o.pdf"},
       {{"org.kde.okular", silentOkular}},
       {},
       true},
      {"qpdfview: the page",
       {"-p", "2", "q.pdf"},
       {{"local.qpdfview", Peer()}},
       {qpdfview + ", 2) -> (b) 500", raise},
       false},
      {"qpdfview: no page",
       {"q.pdf"},
       {{"local.qpdfview", Peer()}},
       {qpdfview + ") -> (b) 500", raise},
       false},
      {"qpdfview -g: left where it is",
       {"-g", "-p", "2", "q.pdf"},
       {{"local.qpdfview", Peer()}},
       {qpdfview + ", 2) -> (b) 500"},
       false},
      // Asked before the turn and in it, then started.
      {"qpdfview that cannot open it",
       {"-p", "2", "q.pdf"},
       {{"local.qpdfview", refusing}},
       {qpdfview + ", 2) -> (b) 500", qpdfview + ", 2) -> (b) 500"},
       true},
      {"qpdfview not running", {"-p", "2", "q.pdf"}, {}, {}, true},
      {"evince: the page's index from 0",
       {"-p", "3", "e.pdf"},
       {{"org.gnome.evince.Daemon", Peer()}, {":1.7", Peer()}},
       {evince + "['page-index': <2>], 0) -> () 500"},
       false},
      // The oldest timestamp: no request of the user's to bring it forward.
      {"evince -g: the page, from long ago",
       {"-g", "-p", "3", "e.pdf"},
       {{"org.gnome.evince.Daemon", Peer()}, {":1.7", Peer()}},
       {evince + "['page-index': <2>], 1) -> () 500"},
       false},
      {"evince: the destination",
       {"-d", "Chapter 5", "e.pdf"},
       {{"org.gnome.evince.Daemon", Peer()}, {":1.7", Peer()}},
       {evince + "['named-dest': <'Chapter 5'>], 0) -> () 500"},
       false},
      {"evince asked for nothing more",
       {"e.pdf"},
       {{"org.gnome.evince.Daemon", Peer()}, {":1.7", Peer()}},
       {evince + "[], 0) -> () 500"},
       false},
      {"evince that does not answer",
       {"-p", "3", "e.pdf"},
       {{"org.gnome.evince.Daemon", Peer()}, {":1.7", deaf}},
       {},
       true},
      {"atril, through env",
       {"-p", "1", "a.pdf"},
       {{"org.mate.atril.Daemon", Peer()}, {":1.7", Peer()}},
       {"CallBus :1.7 /org/mate/atril/Atril org.mate.atril.Application "
        "Reload (['page-index': <0>], 0) -> () 500"},
       false},
      {"xreader",
       {"-p", "1", "r.pdf"},
       {{"org.x.reader.Daemon", Peer()}, {":1.7", Peer()}},
       {"CallBus :1.7 /org/x/reader/Xreader org.x.reader.Application "
        "Reload (['page-index': <0>], 0) -> () 500"},
       false},
  };
  for (const RunningCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    fake::State().posix.bus = fake::PosixPlatform::BusAnswers;
    fake::State().processLifeMs = 10;
    fake::State().posix.busPeers = c.peers;
    for (const char* daemon :
         {"org.gnome.evince.Daemon", "org.mate.atril.Daemon",
          "org.x.reader.Daemon"}) {
      for (const char* document : {"e.pdf", "a.pdf", "r.pdf"}) {
        fake::State()
            .posix.documentOwners[std::string(daemon) +
                                  " file:///home/me/docs/" + document] = ":1.7";
      }
    }
    const fake::RunResult result = Run(c.arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(fake::State().posix.answeredCalls, c.reached);
    EXPECT_EQ(fake::State().posix.startedArguments.size(), c.started ? 1u : 0u);
    // Reached at once: no start was waited for.
    if (!c.started) {
      EXPECT_EQ(
          std::count(fake::State().calls.begin(), fake::State().calls.end(),
                     "TakeBusName org.pdfjump.Starting 500 4000"),
          0);
    }
  }
}

// A zathura that has stopped answering costs its own wait, and the one
// after it that shows the document is still asked.
TEST_F(ReuseTest, AStoppedZathuraDoesNotHideTheOneThatShowsTheDocument) {
  fake::State().posix.bus = fake::PosixPlatform::BusAnswers;
  Peer stopped;
  stopped.silent = true;
  Peer showing;
  showing.properties[kZathuraPath] = "/home/me/docs/z.pdf";
  fake::State().posix.busPeers = {{"org.pwmt.zathura.PID-11", stopped},
                                  {"org.pwmt.zathura.PID-77", showing}};
  const fake::RunResult result = Run({"-p", "3", "z.pdf"});
  EXPECT_EQ(result.output, "Page: 3\n");
  EXPECT_TRUE(fake::State().posix.startedArguments.empty());
  EXPECT_EQ(fake::State().posix.numberCalls,
            Argv{"org.pwmt.zathura.PID-77 GotoPage 2"});
  EXPECT_EQ(fake::State().nowMs, 1000u + 500u);
}

struct ZathuraCase {
  const char* what;
  std::string shown;  // the running zathura's document
  bool silent;        // it takes every call's whole time
  std::uint64_t registersAfterMs;
  std::int64_t lifeMs;  // of the zathura started
  bool started;
  std::uint64_t waitedMs;  // from the start to the end of the wait
};

TEST_F(ReuseTest, ZathuraIsStartedWhenNoneShowsTheDocument) {
  const ZathuraCase cases[] = {
      {"another document", "/home/me/docs/other.pdf", false, 230, -1, true,
       240},
      {"the same name elsewhere", "/home/me/z.pdf", false, 0, -1, true, 0},
      {"one that does not answer", "/home/me/docs/z.pdf", true, 100, -1, true,
       100},
      {"never ready: the whole wait", "/home/me/docs/other.pdf", false, 5000,
       -1, true, 3000},
      {"ended before it was ready", "/home/me/docs/other.pdf", false, 5000, 70,
       true, 70},
  };
  for (const ZathuraCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    fake::Platform& state = fake::State();
    state.posix.bus = fake::PosixPlatform::BusAnswers;
    state.processLifeMs = c.lifeMs;
    Peer running;
    running.properties[kZathuraPath] = c.shown;
    running.silent = c.silent;
    state.posix.busPeers = {{"org.pwmt.zathura.PID-55", running}};
    Peer started;
    started.properties[kZathuraPath] = "/home/me/docs/z.pdf";
    state.posix.startedBusPeers = {{"org.pwmt.zathura.PID-100", started}};
    state.posix.startedRegistersAfterMs = c.registersAfterMs;
    const fake::RunResult result = Run({"-p", "3", "z.pdf"});
    // One that gave no sign in time is said to.
    EXPECT_EQ(result.output,
              std::string("Page: 3\n") +
                  (c.waitedMs == 3000 ? "zathura gave no sign within 3000 ms "
                                        "that it shows 'z.pdf'\n"
                                      : ""));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(state.posix.startedArguments,
              (std::vector<Argv>{{"/usr/bin/zathura", "-P", "3", "z.pdf"}}));
    EXPECT_TRUE(state.posix.numberCalls.empty());
    // Asked every 20 ms, by its own name, until it answers.
    EXPECT_EQ(state.nowMs - state.startedAtMs, c.waitedMs);
    const Argv waits = CallsFrom("StartViewerWithArguments");
    if (c.waitedMs > 0 && c.waitedMs < 3000 && c.lifeMs < 0) {
      EXPECT_EQ(waits.at(1), "IsProcessRunning 100");
      EXPECT_EQ(waits.at(2),
                "CallBus org.pwmt.zathura.PID-100 /org/pwmt/zathura "
                "org.freedesktop.DBus.Properties Get ('org.pwmt.zathura', "
                "'filename') -> (v) 500");
      EXPECT_EQ(waits.at(3), "WaitForProcess 100 20");
    }
    EXPECT_EQ(waits.back(), "CloseSessionBus 9");
  }
}

// A zathura found that does not answer for the page is started anew; one
// that answers that there is no such page is left so, as its command line
// would leave it.
TEST_F(ReuseTest, ZathuraThatDoesNotTakeThePage) {
  for (const bool answers : {false, true}) {
    SCOPED_TRACE(answers);
    SetUp();
    fake::State().posix.bus = fake::PosixPlatform::BusAnswers;
    fake::State().processLifeMs = 5;
    Peer showing;
    showing.properties[kZathuraPath] = "/home/me/docs/z.pdf";
    if (answers) {
      showing.numberAnswers["GotoPage 8"] = false;
    } else {
      showing.unansweredMethods.insert("GotoPage");
    }
    fake::State().posix.busPeers = {{"org.pwmt.zathura.PID-55", showing}};
    Run({"-p", "9", "z.pdf"});
    EXPECT_EQ(fake::State().posix.startedArguments.size(), answers ? 0u : 1u);
  }
}

struct ReadyCase {
  const char* what;
  Argv arguments;
  std::map<std::string, Peer> running;
  std::map<std::string, Peer> added;  // by the process started
  std::uint64_t registersAfterMs;
  std::int64_t lifeMs;
  std::uint64_t waitedMs;
};

Peer Process(std::uint32_t id) {
  Peer peer;
  peer.process = id;
  return peer;
}

Peer Signals(const std::string& signal) {
  Peer peer;
  peer.signals.insert(signal);
  return peer;
}

// The wait ends when the viewer started owns its name, or has signalled the
// document loaded; a second instance that hands the document over ends.
TEST_F(ReuseTest, TheWaitEndsWhenTheViewerStartedIsReady) {
  const std::string loaded =
      "org.gnome.evince.Window DocumentLoaded file:///home/me/docs/e.pdf";
  const ReadyCase cases[] = {
      {"okular owns its name",
       {"o.pdf"},
       {},
       {{"org.kde.okular", Process(100)}},
       400,
       -1,
       400},
      {"another okular owns it: ours hands over and ends",
       {"o.pdf"},
       {{"org.kde.okular", Process(55)}},
       {},
       0,
       150,
       150},
      {"qpdfview",
       {"q.pdf"},
       {},
       {{"local.qpdfview", Process(100)}},
       20,
       -1,
       20},
      {"evince signals the document loaded",
       {"e.pdf"},
       {},
       {{":1.7", Signals(loaded)}},
       900,
       -1,
       900},
      {"another document loaded is no sign",
       {"e.pdf"},
       {},
       {{":1.7", Signals("org.gnome.evince.Window DocumentLoaded "
                         "file:///home/me/docs/other.pdf")}},
       100,
       -1,
       3000},
      {"atril's own interface",
       {"a.pdf"},
       {},
       {{":1.7", Signals("org.mate.atril.Window DocumentLoaded "
                         "file:///home/me/docs/a.pdf")}},
       60,
       -1,
       60},
      {"xreader's own interface",
       {"r.pdf"},
       {},
       {{":1.7", Signals("org.x.reader.Window DocumentLoaded "
                         "file:///home/me/docs/r.pdf")}},
       60,
       -1,
       60},
      {"xpdf that never holds the document: the whole wait",
       {"x.pdf"},
       {},
       {},
       0,
       -1,
       3000},
      {"xpdf that ends", {"x.pdf"}, {}, {}, 0, 40, 40},
  };
  for (const ReadyCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    fake::Platform& state = fake::State();
    state.posix.bus = fake::PosixPlatform::BusAnswers;
    state.posix.busPeers = c.running;
    state.posix.startedBusPeers = c.added;
    state.posix.startedRegistersAfterMs = c.registersAfterMs;
    state.processLifeMs = c.lifeMs;
    Run(c.arguments);
    ASSERT_EQ(state.posix.startedArguments.size(), 1u);
    EXPECT_EQ(state.nowMs - state.startedAtMs, c.waitedMs);
    // The turn is held from before the start to the end of the wait.
    const Argv& calls = state.calls;
    const auto taken =
        std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
          return call.rfind("TakeBusName", 0) == 0;
        });
    const auto start =
        std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
          return call.rfind("StartViewerWithArguments", 0) == 0;
        });
    EXPECT_LT(taken, start);
    EXPECT_EQ(calls.back(), "CloseSessionBus 9");
  }
}

struct IdleCase {
  const char* what;
  std::string holds;  // by the process started
  std::uint64_t holdsAfterMs;
  std::uint64_t busyForMs;
  std::int64_t lifeMs;
  std::uint64_t waitedMs;
};

// xpdf's server is ready once it holds the document and has gone idle:
// it took its name on the X server after showing the document.
TEST_F(ReuseTest, XpdfIsReadyOnceItHoldsTheDocumentAndIsIdle) {
  const std::string x = "/home/me/docs/x.pdf";
  const IdleCase cases[] = {
      {"it holds it from the start, busy for 100 ms", x, 0, 100, -1, 160},
      {"its opening is what takes long", x, 200, 100, -1, 260},
      {"its showing is what takes long", x, 0, 900, -1, 960},
      {"another file held is no sign", "/home/me/docs/y.pdf", 0, 0, -1, 3000},
      {"never idle: the whole wait", x, 0, 5000, -1, 3000},
      {"a client that hands over and ends", "", 0, 10, 30, 30},
  };
  for (const IdleCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    fake::Platform& state = fake::State();
    state.posix.bus = fake::PosixPlatform::BusAnswers;
    state.posix.startedHolds = c.holds;
    state.posix.startedRegistersAfterMs = c.holdsAfterMs;
    state.posix.startedBusyForMs = c.busyForMs;
    state.processLifeMs = c.lifeMs;
    Run({"-p", "2", "x.pdf"});
    ASSERT_EQ(state.posix.startedArguments.size(), 1u);
    EXPECT_EQ(state.nowMs - state.startedAtMs, c.waitedMs);
    EXPECT_EQ(state.calls.back(), "CloseSessionBus 9");
  }
  // The document asked for by its absolute path, the time only then.
  SetUp();
  fake::State().posix.bus = fake::PosixPlatform::BusAnswers;
  fake::State().posix.startedHolds = x;
  fake::State().posix.startedRegistersAfterMs = 20;
  Run({"x.pdf"});
  const Argv calls = CallsFrom("StartViewerWithArguments");
  const Argv expected = {"StartViewerWithArguments /usr/bin/xpdf",
                         "IsProcessRunning 100",
                         "ProcessHoldsFile 100 " + x,
                         "WaitForProcess 100 20",
                         "IsProcessRunning 100",
                         "ProcessHoldsFile 100 " + x,
                         "ProcessCpuNs 100",
                         "WaitForProcess 100 20"};
  ASSERT_GE(calls.size(), expected.size());
  EXPECT_EQ(Argv(calls.begin(), calls.begin() + 8), expected);
}

// Without a bus xpdf is started as ever, and nothing is asked of it.
TEST_F(ReuseTest, XpdfWithoutABusIsLeftTheWholeWait) {
  fake::State().posix.startedHolds = "/home/me/docs/x.pdf";
  Run({"-p", "2", "x.pdf"});
  EXPECT_EQ(fake::State().posix.startedArguments,
            (std::vector<Argv>{{"/usr/bin/xpdf", "x.pdf", "2"}}));
  EXPECT_EQ(fake::State().nowMs - fake::State().startedAtMs, 3000u);
  EXPECT_TRUE(CallsFrom("ProcessHoldsFile").empty());
}

struct ServerCase {
  const char* what;
  fake::PosixPlatform::BusState bus;
  std::set<std::string> running;  // servers that answer before the start
  std::set<std::string> added;    // by the process started
  std::uint64_t upAfterMs;
  std::int64_t lifeMs;
  std::uint64_t waitedMs;
};

// sioyek is ready once its local server answers, bus or none. A server that
// answers before the start is the running sioyek: the one started hands its
// document over and ends, and the wait is for that.
TEST_F(ReuseTest, SioyekIsReadyWhenItsServerAnswers) {
  const auto none = fake::PosixPlatform::BusNone;
  const auto answers = fake::PosixPlatform::BusAnswers;
  const ServerCase cases[] = {
      {"its server comes up", none, {}, {"sioyek"}, 130, -1, 140},
      {"its server comes up, with a bus",
       answers,
       {},
       {"sioyek"},
       130,
       -1,
       140},
      {"it hands over to the running one and ends",
       none,
       {"sioyek"},
       {},
       0,
       150,
       150},
      {"the running one's server is no sign of ours",
       answers,
       {"sioyek"},
       {},
       0,
       -1,
       3000},
      {"another server's name is no sign", none, {}, {"other"}, 0, -1, 3000},
      {"no server: the whole wait", none, {}, {}, 0, -1, 3000},
      {"it ends before its server is up", none, {}, {"sioyek"}, 500, 60, 60},
  };
  for (const ServerCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    fake::Platform& state = fake::State();
    state.posix.bus = c.bus;
    state.posix.localServers = c.running;
    state.posix.startedLocalServers = c.added;
    state.posix.startedRegistersAfterMs = c.upAfterMs;
    state.processLifeMs = c.lifeMs;
    Run({"s.pdf"});
    ASSERT_EQ(state.posix.startedArguments.size(), 1u);
    EXPECT_EQ(state.nowMs - state.startedAtMs, c.waitedMs);
    // Asked before the start, then polled.
    const Argv calls = CallsFrom("LocalServerAnswers");
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "LocalServerAnswers sioyek");
    EXPECT_EQ(calls[1], "StartViewerWithArguments /usr/bin/sioyek");
    // With a bus, the start's turn is held through the wait.
    const bool turn = std::find(state.calls.begin(), state.calls.end(),
                                "TakeBusName org.pdfjump.Starting 500 4000") !=
                      state.calls.end();
    EXPECT_EQ(turn, c.bus == answers);
  }
}

// The page's own command goes to the sioyek that is ready, after the start.
TEST_F(ReuseTest, SioyekIsSentThePageOnceItsServerAnswers) {
  fake::State().posix.startedLocalServers = {"sioyek"};
  fake::State().posix.startedRegistersAfterMs = 40;
  Run({"-p", "6", "s.pdf"});
  const Argv calls = CallsFrom("StartViewerWithArguments");
  EXPECT_EQ(calls, (Argv{"StartViewerWithArguments /usr/bin/sioyek",
                         "IsProcessRunning 100", "LocalServerAnswers sioyek",
                         "WaitForProcess 100 20", "IsProcessRunning 100",
                         "LocalServerAnswers sioyek", "WaitForProcess 100 20",
                         "IsProcessRunning 100", "LocalServerAnswers sioyek",
                         "StartViewerWithArguments /usr/bin/sioyek",
                         "WaitForProcess 100 3000"}));
}

// With a bus, the page's command is sent before the start's turn is let go:
// a later run, waiting for the turn, would otherwise have its page
// overtaken by this one.
TEST_F(ReuseTest, SioyekTakesThePageInTheStartsTurn) {
  fake::State().posix.bus = fake::PosixPlatform::BusAnswers;
  fake::State().posix.startedLocalServers = {"sioyek"};
  fake::State().posix.startedRegistersAfterMs = 40;
  Run({"-p", "6", "s.pdf"});
  const std::vector<Argv>& started = fake::State().posix.startedArguments;
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1], (Argv{"/usr/bin/sioyek", "--execute-command",
                              "goto_page_with_page_number",
                              "--execute-command-data", "6"}));
  // The turn's calls: taken, both starts, then the bus closed.
  Argv order;
  for (const std::string& call : CallsFrom("TakeBusName")) {
    for (const char* kind :
         {"TakeBusName", "StartViewerWithArguments", "CloseSessionBus"}) {
      if (call.rfind(kind, 0) == 0) order.push_back(kind);
    }
  }
  EXPECT_EQ(order, (Argv{"TakeBusName", "StartViewerWithArguments",
                         "StartViewerWithArguments", "CloseSessionBus"}));
}

// The signal is watched before the start, so that it cannot be missed, and
// the watch is let go before the bus.
TEST_F(ReuseTest, EvinceIsWatchedFromBeforeItsStart) {
  fake::State().posix.bus = fake::PosixPlatform::BusAnswers;
  fake::State().posix.startedBusPeers = {
      {":1.7", Signals("org.gnome.evince.Window DocumentLoaded "
                       "file:///home/me/docs/e.pdf")}};
  Run({"-p", "2", "e.pdf"});
  // No evince shows it: the daemons find none, before the turn and in it.
  const std::string find =
      " /org/gnome/evince/Daemon org.gnome.evince.Daemon FindDocument "
      "('file:///home/me/docs/e.pdf', false) -> (s) 500";
  const std::string daemons[] = {"CallBus org.gnome.evince.Daemon" + find,
                                 "CallBus org.gnome.Evince.Daemon" + find};
  EXPECT_EQ(
      CallsFrom("ResolveCommandLineFile"),
      (Argv{"ResolveCommandLineFile e.pdf", kAskTurn, daemons[0], daemons[1],
            "TakeBusName org.pdfjump.Starting 500 4000", daemons[0], daemons[1],
            "WatchBusSignal org.gnome.evince.Window DocumentLoaded "
            "file:///home/me/docs/e.pdf",
            "StartViewerWithArguments /usr/bin/evince", "IsProcessRunning 100",
            "BusSignalCame 1", "StopWatchingBusSignal 1",
            "CloseSessionBus 9"}));
}

// A run that would start a viewer waits until the run before it has its
// own one ready (or has held the turn for longest it can), and then looks
// for a running zathura. A jump to a zathura that shows the document waits
// for nobody, unless a run is starting a viewer: the zathura found may be
// that one, still loading the document at that run's page.
struct TurnCase {
  const char* what;
  const char* document;
  bool shown;  // a zathura shows it from the start
  std::uint64_t heldMs;
  std::uint64_t startedAtMs;  // 0: nothing started
  std::uint64_t endedAtMs;
  int looks;  // for a running viewer that shows it
};

TEST_F(ReuseTest, ARunWaitsItsTurnToStart) {
  const TurnCase cases[] = {
      {"okular after the other run", "o.pdf", false, 1200, 2200, 2200, 1},
      {"past the longest a run holds it", "o.pdf", false, 9000, 5000, 5000, 1},
      // Before the turn, and again in it.
      {"zathura started, no run before it", "z.pdf", false, 0, 1000, 1000, 2},
      {"zathura started after the other run", "z.pdf", false, 1200, 2200, 2200,
       1},
      {"zathura that shows it, while a run starts one", "z.pdf", true, 1200, 0,
       2200, 1},
      {"zathura that shows it, no run starting", "z.pdf", true, 0, 0, 1000, 1},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    fake::State().posix.bus = fake::PosixPlatform::BusAnswers;
    fake::State().processLifeMs = 0;
    fake::State().posix.turnHeldUntilMs = 1000 + c.heldMs;
    if (c.shown) {
      Peer showing;
      showing.properties[kZathuraPath] = "/home/me/docs/z.pdf";
      fake::State().posix.busPeers = {{"org.pwmt.zathura.PID-55", showing}};
    }
    Run({"-p", "3", c.document});
    EXPECT_EQ(fake::State().startedAtMs, c.startedAtMs);
    EXPECT_EQ(fake::State().nowMs, c.endedAtMs);
    EXPECT_EQ(fake::State().posix.startedArguments.size(),
              c.startedAtMs ? 1u : 0u);
    EXPECT_EQ(fake::State().posix.numberCalls.size(), c.shown ? 1u : 0u);
    const Argv calls = CallsFrom("ConnectSessionBus");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), kListNames), c.looks);
  }
}

// A viewer running already keeps the editor command it started with: a
// zathura that shows the document is sent the jump, and a second okular
// only hands the document over (and ends at once, doing nothing, when it is
// given a command), so it goes without one. Each says so, also when the
// hand-over is not seen in time; a fresh start takes the command.
TEST_F(ReuseTest, ARunningViewerKeepsItsEditorCommand) {
  const std::string keeps =
      " was running already and keeps the editor command it started with\n";
  Peer showing;
  showing.process = 77;
  showing.properties[kZathuraPath] = "/home/me/docs/z.pdf";
  const struct {
    const char* name;
    std::map<std::string, Peer> peers;
    Argv arguments;
    std::string output;
    std::vector<Argv> started;
    std::uint32_t lifeMs = 10;  // of the process started
  } cases[] = {
      {"zathura showing the document",
       {{"org.pwmt.zathura.PID-77", showing}},
       {"-e", "ed %f", "-p", "3", "z.pdf"},
       "Editor: ed %f\nPage: 3\nInverse search: zathura" + keeps,
       {}},
      {"no zathura shows it",
       {},
       {"-e", "ed %f", "-p", "3", "z.pdf"},
       "Editor: ed %f\nPage: 3\n",
       {{"/usr/bin/zathura", "-x", "'ed' %{input}", "-P", "3", "z.pdf"}}},
      {"okular running",
       {{"org.kde.okular", Process(55)}},
       {"-e", "ed %f", "-p", "3", "o.pdf"},
       "Editor: ed %f\nPage: 3\nInverse search: okular" + keeps,
       {{"/usr/bin/okular", "--unique", "-p", "3", "o.pdf"}}},
      {"okular running, the hand-over not seen in time",
       {{"org.kde.okular", Process(55)}},
       {"-e", "ed %f", "-p", "3", "o.pdf"},
       "Editor: ed %f\nPage: 3\nokular gave no sign within 3000 ms that it "
       "shows 'o.pdf'\nInverse search: okular" +
           keeps,
       {{"/usr/bin/okular", "--unique", "-p", "3", "o.pdf"}},
       5000},
      {"okular not running",
       {},
       {"-e", "ed %f", "-p", "3", "o.pdf"},
       "Editor: ed %f\nPage: 3\n",
       {{"/usr/bin/okular", "--editor-cmd", "'ed' %f", "--unique", "-p", "3",
         "o.pdf"}}},
      {"okular running, no command asked",
       {{"org.kde.okular", Process(55)}},
       {"-p", "3", "o.pdf"},
       "Page: 3\n",
       {{"/usr/bin/okular", "--unique", "-p", "3", "o.pdf"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    fake::State().posix.bus = fake::PosixPlatform::BusAnswers;
    fake::State().posix.busPeers = c.peers;
    fake::State().processLifeMs = c.lifeMs;
    const fake::RunResult result = Run(c.arguments);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(fake::State().posix.startedArguments, c.started);
  }
}

}  // namespace
