// What one fuzz input says: the platform's answers and the argument vector.
//
// Input: pieces separated by NUL bytes. The first piece steers the platform:
// its first byte's bit 0 picks the earlier release, bit 2 the POSIX host,
// bit 3 puts the companion programs (mupdf-gl, xpdf.real) beside the POSIX
// viewers, bit 4 takes the next piece for the Exec line of the last desktop
// entry, bit 5 has mupdf, env and /usr/bin/flatpak missing from PATH,
// bit 6 makes every absolute path fail and bit 7 puts the Windows working
// directory on a UNC share. Its second byte's bit 0 registers a DDE name for
// the machine's .pdf ProgID, bit 1 one for the user's choice, bits 2 and 3
// say how long each started viewer runs, bit 4 makes the Windows working
// directory long, and bits 5 and 6 give POSIX its session bus: 0 none, 1 one
// that answers, 2 one that never does, 3 one that answers with a zathura, an
// okular, a qpdfview and each of the evince family on it showing the first
// argument's document. Each further byte gives the association of one
// argument in turn (modulo the viewers or desktop entries of the host: on
// Windows in its bits 3 and up, on POSIX in bits 1 and up, room for 128
// entries) and, cycling, the outcome of each launch, DDE initialisation,
// connection and execute (bits 0 to 2; POSIX reads only bit 0, a process). The
// remaining pieces are the argument vector, program name first.
#ifndef PDFJUMP_FUZZ_INPUT_H
#define PDFJUMP_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fake_platform.h"

namespace fuzz {

// Where the POSIX fake works: relative paths are taken from there.
inline constexpr char kPosixDirectory[] = "/home/me/docs/";

struct Setting {
  bool earlier = false;         // the earlier release's Windows table
  bool posix = false;           // the POSIX host instead of the Windows one
  bool companions = false;      // mupdf-gl and xpdf.real beside the viewers
  bool missing = false;         // mupdf, env and /usr/bin/flatpak not on PATH
  bool noAbsolutePath = false;  // the platform makes no absolute path
  bool uncDirectory = false;    // Windows works in \\server\share
  bool registered = false;      // HKCR\.pdf's ProgID names a DDE service
  bool userChoice = false;      // so does the ProgID the user chose
  bool longDirectory = false;   // Windows works in a folder of 200 letters
  std::int64_t lifeMs = -1;     // of every started viewer; negative: for good
  std::string exec = "evince %U";  // the last desktop entry's Exec line
  fake::PosixPlatform::BusState bus = fake::PosixPlatform::BusNone;  // POSIX
  // A viewer of each family that is reached on the bus runs, and shows the
  // first argument's document: the path that it records, if any.
  bool viewersRun = false;
  std::string viewersShow;
};

struct Input {
  Setting setting;
  std::vector<std::string> argv;
  // Past the two setting bytes, the bytes that cycle: the associations and
  // the outcomes.
  std::string cycle;
};

Input DecodeInput(const std::uint8_t* data, std::size_t size);

// Which viewer or entry the association of argv[index] picks, before the
// modulo of the host's list.
std::size_t ChoiceOf(const Input& input, std::size_t index);

}  // namespace fuzz

#endif
