// Drives the whole run loop from one byte string (fuzz_input.h), against
// the recording fake platform, and checks every run against an independent
// model of what the program must print, start and send (model.h, with
// model_win32.h and model_posix.h for each host's viewers).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "fuzz_input.h"
#include "model.h"
#include "model_posix.h"
#include "model_win32.h"
#include "opening_posix.h"
#include "opening_win32.h"
#include "run.h"
#include "viewers_win32.h"

namespace {

const Host* chosenHost = nullptr;

// The model cannot tell from the calls alone where the documents of one
// viewer end and an -a lookup begins, so the lookup leaves a mark.
ViewerChoice MarkedChoice(const std::string& name) {
  fake::Note("ChooseViewer " + name);
  return chosenHost->chooseViewer(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const fuzz::Input input = fuzz::DecodeInput(data, size);
  const fuzz::Setting& setting = input.setting;

  fake::Reset();
  fake::Platform& platform = fake::State();
  if (setting.posix) {
    model_posix::SetUp(platform, input);
  } else {
    model_win32::SetUp(platform, input);
  }
  platform.absolutePathSucceeds = !setting.noAbsolutePath;
  platform.outcomes = input.cycle.empty() ? "\x07" : input.cycle;
  platform.processLifeMs = setting.lifeMs;

  std::vector<const char*> pointers;
  for (const std::string& argument : input.argv) {
    pointers.push_back(argument.c_str());
  }
  char* buffer = nullptr;
  std::size_t length = 0;
  std::FILE* out = open_memstream(&buffer, &length);
  if (out == nullptr) return 0;
  chosenHost = setting.posix     ? &posix::kHost
               : setting.earlier ? &win32::kEarlierHost
                                 : &win32::kHost;
  Host host = *chosenHost;
  host.chooseViewer = MarkedChoice;
  const int status =
      RunPdfJump(static_cast<int>(pointers.size()), pointers.data(), host, out);
  std::fclose(out);
  const std::string output(buffer, length);
  std::free(buffer);
  fuzz::CheckRun(input.argv, setting, status, output, platform);
  return 0;
}
