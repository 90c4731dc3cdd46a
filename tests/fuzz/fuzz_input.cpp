/*
 * Cuts raw bytes at each NUL into platform settings, an optional Exec line, the argument vector
 * and the cycle bytes. Short input decodes too, as settings without a byte keep their defaults.
 * ChoiceOf then works on the decoded Input.
 */
#include "fuzz_input.h"

namespace fuzz {

Input DecodeInput(const std::uint8_t* data, std::size_t size) {
  // Starting with one empty piece keeps front() and back() valid even when size is 0.
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      pieces.emplace_back();
    } else {
      pieces.back() += static_cast<char>(data[i]);
    }
  }
  const std::string& control = pieces.front();
  Input input;
  Setting& setting = input.setting;
  bool fuzzedExec = false;
  if (!control.empty()) {
    setting.earlier = (control[0] & 1) != 0;
    setting.posix = (control[0] & 4) != 0;
    setting.companions = (control[0] & 8) != 0;
    // Needs a second piece, or pieces[1] and begin() + 2 below would be out of range.
    fuzzedExec = (control[0] & 16) != 0 && pieces.size() > 1;
    setting.missing = (control[0] & 32) != 0;
    setting.noAbsolutePath = (control[0] & 64) != 0;
    setting.uncDirectory = (control[0] & 128) != 0;
  }
  if (control.size() > 1) {
    setting.registered = (control[1] & 1) != 0;
    setting.userChoice = (control[1] & 2) != 0;
    const std::int64_t lives[] = {-1, 0, 3100, 8000};
    // The cast avoids a negative char; 0x0C gives index 3, so 8000.
    setting.lifeMs = lives[(static_cast<unsigned char>(control[1]) >> 2) & 3];
    setting.longDirectory = (control[1] & 16) != 0;
    const unsigned bus = (static_cast<unsigned char>(control[1]) >> 5) & 3;
    setting.bus = bus == 0   ? fake::PosixPlatform::BusNone
                  : bus == 2 ? fake::PosixPlatform::BusSilent
                             : fake::PosixPlatform::BusAnswers;
    setting.viewersRun = bus == 3;
  }
  if (fuzzedExec) setting.exec = pieces[1];
  input.argv.assign(pieces.begin() + (fuzzedExec ? 2 : 1), pieces.end());
  input.cycle = control.size() > 2 ? control.substr(2) : "";
  const std::vector<std::string>& argv = input.argv;
  if (setting.viewersRun && argv.size() > 1 && !argv[1].empty() &&
      !setting.noAbsolutePath) {
    // Joined as plain text: a.pdf becomes /home/me/docs/a.pdf, and ../ stays unresolved.
    setting.viewersShow =
        argv[1][0] == '/' ? argv[1] : kPosixDirectory + argv[1];
  }
  return input;
}

std::size_t ChoiceOf(const Input& input, std::size_t index) {
  const std::string& cycle = input.cycle;
  if (cycle.empty()) return 1;
  // The index must be 1 or more, since 0 would wrap around; with three cycle bytes, argv[4] reuses
  // the first.
  const auto byte =
      static_cast<unsigned char>(cycle[(index - 1) % cycle.size()]);
  // POSIX reads only bit 0 of an outcome: the desktop entries get the rest.
  return input.setting.posix ? byte >> 1 : byte >> 3;
}

}  // namespace fuzz
