/*
 * Checks the launch helpers by the exact platform calls they make, then checks through a whole run
 * that a failed start does not stop the documents after it.
 */
#include "launch_win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fake_platform.h"
#include "fake_win32.h"
#include "opening_win32.h"

namespace {

using namespace win32;
using fake::Request;

// The third start yields process 0, which must be neither waited on nor closed, so its StartViewer
// entry stands alone. "(none)" in the log stands for null parameters.
TEST(LaunchViewer, WaitsOnAStartedViewerOnly) {
  fake::Reset();
  LaunchViewer("C:\\v\\SumatraPDF.exe", "-reuse-instance  \"a.pdf\"");
  LaunchViewer("C:\\Acro\\Acrobat.exe", nullptr);
  fake::State().nextProcess = 0;
  LaunchViewer("C:\\gone\\viewer.exe", nullptr);
  EXPECT_EQ(fake::State().calls,
            (std::vector<std::string>{
                "StartViewer C:\\v\\SumatraPDF.exe | -reuse-instance  "
                "\"a.pdf\"",
                "WaitForProcess 100 3000", "CloseProcess 100",
                "StartViewer C:\\Acro\\Acrobat.exe | (none)",
                "WaitForProcess 100 3000", "CloseProcess 100",
                "StartViewer C:\\gone\\viewer.exe | (none)"}));
}

TEST(LaunchViewer, FailedLaunchLeavesTheRunGoing) {
  fake::Reset();
  fake::State().associations["a.pdf"] = "C:\\gone\\SumatraPDF.exe";
  fake::State().associations["b.pdf"] = "C:\\gone\\SumatraPDF.exe";
  fake::State().nextProcess = 0;
  // With no server answering, neither document can be handed to a running SumatraPDF, so both must
  // come to a start.
  fake::State().win32.ddeServerAnswers = false;
  const fake::RunResult result =
      fake::Run(win32::kHost, {"pdfjump", "-p", "2", "a.pdf", "b.pdf"});
  EXPECT_EQ(result.output, "Page: 2\n");
  EXPECT_EQ(result.status, 0);
  std::size_t starts = 0;
  for (const std::string& call : fake::State().calls) {
    if (call.rfind("StartViewer", 0) == 0) ++starts;
  }
  EXPECT_EQ(starts, 2u);
}
}  // namespace
