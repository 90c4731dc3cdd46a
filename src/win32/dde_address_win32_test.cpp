/*
 * Sets the fake registry and checks which DDE service and topic are chosen for an Acrobat or
 * Reader viewer. The first test calls ChooseDdeAddress directly with one registry per case, and
 * the second runs the whole program to see that the chosen address is the one sent to and the one
 * named in the output. Both tests put the current and the earlier release against the same
 * registry, since only the current one may be moved by it. The fake platform's state is shared, so
 * it is reset before each case.
 */
#include "dde_address_win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fake_platform.h"
#include "fake_win32.h"
#include "opening_win32.h"
#include "viewers_win32.h"

namespace {

using namespace win32;
using fake::Request;

// A registry entry is keyed here by the key's path, a bar and the value's name; nothing follows
// the bar in the keys whose unnamed value is meant.
const char* const kUserChoice =
    "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\."
    "pdf\\UserChoice|ProgId";

// The two pointers are not owned. Some cases point them into the test's local `atom`, which
// therefore has to be declared before the table and stay unchanged while it is used.
struct AddressCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> registry;
  const char* service;
  const char* topic;
};

TEST(ChooseDdeAddress, RegisteredNameElseTheTables) {
  // As long as kMaxDdeNameLength allows. `atom + "n"` has 256 characters, one too many, so the
  // cases test both sides of the limit.
  const std::string atom(255, 'n');
  // Service and topic stand or fall together, led by the service. A name without a topic is used
  // with "control", but a topic without a name is ignored. A part that is too long drops both:
  // "Viewer" with a topic of 256 characters gives acroviewR11 and control, not Viewer and control.
  const AddressCase cases[] = {
      {"nothing registered", {}, "acroviewR11", "control"},
      {"the machine's ProgID",
       {{"HKCR\\.pdf|", "AcroExch.Document.DC"},
        {"HKCR\\AcroExch.Document.DC\\shell\\open\\ddeexec\\application|",
         "AcroViewR15"},
        {"HKCR\\AcroExch.Document.DC\\shell\\open\\ddeexec\\topic|",
         "control"}},
       "AcroViewR15",
       "control"},
      {"the user's choice first",
       {{kUserChoice, "Acrobat.Document.DC"},
        {"HKCR\\Acrobat.Document.DC\\shell\\open\\ddeexec\\application|",
         "AcroViewA24"},
        {"HKCR\\.pdf|", "AcroExch.Document.DC"},
        {"HKCR\\AcroExch.Document.DC\\shell\\open\\ddeexec\\application|",
         "AcroViewR15"}},
       "AcroViewA24",
       "control"},
      // The shell would not use the machine's ProgID either.
      {"the user's choice registers no name",
       {{kUserChoice, "Applications\\AcroRd32.exe"},
        {"HKCR\\.pdf|", "AcroExch.Document.DC"},
        {"HKCR\\AcroExch.Document.DC\\shell\\open\\ddeexec\\application|",
         "AcroViewR15"}},
       "acroviewR11",
       "control"},
      {"a topic of its own",
       {{"HKCR\\.pdf|", "x"},
        {"HKCR\\x\\shell\\open\\ddeexec\\application|", "Viewer"},
        {"HKCR\\x\\shell\\open\\ddeexec\\topic|", "System"}},
       "Viewer",
       "System"},
      {"a topic and no name",
       {{"HKCR\\.pdf|", "x"},
        {"HKCR\\x\\shell\\open\\ddeexec\\topic|", "System"}},
       "acroviewR11",
       "control"},
      {"names of 255 characters",
       {{"HKCR\\.pdf|", "x"},
        {"HKCR\\x\\shell\\open\\ddeexec\\application|", atom},
        {"HKCR\\x\\shell\\open\\ddeexec\\topic|", atom}},
       atom.c_str(),
       atom.c_str()},
      {"a name no atom holds",
       {{"HKCR\\.pdf|", "x"},
        {"HKCR\\x\\shell\\open\\ddeexec\\application|", atom + "n"}},
       "acroviewR11",
       "control"},
      {"a topic no atom holds",
       {{"HKCR\\.pdf|", "x"},
        {"HKCR\\x\\shell\\open\\ddeexec\\application|", "Viewer"},
        {"HKCR\\x\\shell\\open\\ddeexec\\topic|", atom + "n"}},
       "acroviewR11",
       "control"},
  };
  // The same viewer serves all the cases, so a difference in the result can come only from the
  // registry. With nothing usable registered, its table entry is acroviewR11.
  const ViewerClass reader11 = ClassifyViewer(
      "C:\\Adobe\\Reader 11.0\\Reader\\AcroRd32.exe", ReleaseCurrent);
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    for (const auto& value : c.registry)
      fake::State().win32.registry.insert(value);
    const DdeAddress current = ChooseDdeAddress(reader11, ReleaseCurrent);
    EXPECT_EQ(current.service, c.service);
    EXPECT_EQ(current.topic, c.topic);
    // The earlier release knows only its table, and reads no registry.
    fake::State().calls.clear();
    const DdeAddress earlier = ChooseDdeAddress(
        ClassifyViewer("C:\\Adobe\\Reader 11.0\\Reader\\AcroRd32.exe",
                       ReleaseEarlier),
        ReleaseEarlier);
    EXPECT_EQ(earlier.service, "acroview");
    EXPECT_EQ(earlier.topic, "control");
    // The list was cleared after the current release's lookup, so an entry here could come only
    // from the earlier release's classification or choice.
    EXPECT_TRUE(fake::State().calls.empty());
  }
}

// The registered topic is "Control" with a capital, unlike the table's "control", so the expected
// topic also tells which source was used.
TEST(ChooseDdeAddress, RegisteredNameIsWhereTheRunSendsAndWhatItNames) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "earlier" : "current");
    fake::Reset();
    fake::State().win32.registry = {
        {"HKCR\\.pdf|", "AcroExch.Document.DC"},
        {"HKCR\\AcroExch.Document.DC\\shell\\open\\ddeexec\\application|",
         "AcroViewA21"},
        {"HKCR\\AcroExch.Document.DC\\shell\\open\\ddeexec\\topic|",
         "Control"}};
    fake::State().associations["a.pdf"] =
        "C:\\Program Files\\Adobe\\Acrobat DC\\Acrobat\\Acrobat.exe";
    // SendDdeExecute repeats a failed connect only while the started viewer's process runs, so the
    // life of that process decides whether the earlier release's run goes on trying.
    fake::State().processLifeMs = 0;
    // DDE, answer, accepted; DDE, no answer. The registered server is
    // asked before any start; the earlier release starts the viewer first.
    fake::State().outcomes = std::string("\x07\x07\x07\x07\x03", 5);
    // The launch comes ahead of the earlier release's first exchange and takes an outcome of its
    // own, which makes six against five.
    if (earlier) fake::State().outcomes.insert(0, "\x07");
    const fake::RunResult result =
        fake::Run(earlier ? win32::kEarlierHost : win32::kHost,
                  {"pdfjump", "-p", "4", "a.pdf"});
    const std::string service = earlier ? "acroview" : "AcroViewA21";
    const std::string topic = earlier ? "control" : "Control";
    // One name only: the second exchange finds no server, so it ends before any execute.
    EXPECT_EQ(fake::State().win32.executedServices,
              std::vector<std::string>{service});
    EXPECT_EQ(fake::State().win32.executedTopics,
              std::vector<std::string>{topic});
    // Acrobat's page numbers start at 0 in DocGoTo, so page 4 on the command line is sent as 3.
    EXPECT_EQ(
        result.output,
        "Page: 4\ncmd: [DocOpen(\"a.pdf\")]\ncmd: [DocGoTo(\"a.pdf\",3)]\n"
        "No answer from DDE service '" +
            service + "': 'a.pdf' not shown at the page\n" +
            // The running viewer took it, and its commands cannot bring it
            // forward.
            (earlier ? ""
                     : "Focus: Acrobat or Reader cannot be brought forward; "
                       "its window may stay behind\n"));
    // A registered server that answers makes a start needless, hence none for the current release.
    EXPECT_EQ(fake::State().win32.launches.size(), earlier ? 1u : 0u);
  }
}
}  // namespace
