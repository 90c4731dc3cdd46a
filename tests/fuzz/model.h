// The model's walk of one run, and what both platforms' models share: the
// failure report and the cursor over what the run printed and asked.
#ifndef PDFJUMP_FUZZ_MODEL_H
#define PDFJUMP_FUZZ_MODEL_H

#include <cstddef>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "fuzz_input.h"
#include "request.h"

namespace fuzz {

[[noreturn]] void Fail(const char* what, const std::string& detail);
void Require(bool holds, const char* what, const std::string& detail = "");

// Walks the output, the launches and the executed texts of one run in step
// with the arguments.
struct Check {
  const std::string& out;
  const fake::Platform& platform;
  const std::vector<std::size_t>& lookupAt;   // each lookup's place in calls
  const std::vector<std::size_t>& lookupEnd;  // and where its calls end
  std::size_t at = 0;                         // in the output
  std::size_t lookups = 0;     // FindAssociatedExecutable calls seen
  std::size_t launches = 0;    // launches seen
  std::size_t executed = 0;    // executed texts matched
  std::size_t entryOpens = 0;  // opens through a desktop entry seen
  // What the run must have asked of the platform so far: scripted outcomes
  // taken, connects, processes closed.
  std::size_t outcomes = 0;
  std::size_t connects = 0;
  std::size_t closes = 0;
  std::size_t busConnects = 0;  // POSIX: documents that ask the session bus
  std::size_t reached = 0;      // POSIX: calls that running viewers answered
  std::vector<std::string> said = {};  // the editor lines said once a run

  // The next scripted outcome, as the fake hands them out.
  bool Take(unsigned bit);
  void Line(const std::string& expected);
  bool Next(const std::string& expected) const;
};

// Characters as the limits count them: every byte but a UTF-8 continuation
// byte.
std::size_t Characters(const std::string& text);
bool Has(const std::string& text, char c);
bool StartsWith(const std::string& text, const std::string& prefix);

// RFC 3986: a byte stays itself when it is unreserved (ALPHA, DIGIT and
// "-._~") or one of `more`; every other byte is %XX in upper-case hex.
std::string Percent(const std::string& text, const std::string& more);
// In a file URL's path, a segment's characters (pchar) but ';', as GLib's
// URLs have it.
extern const char kUrlSegment[];
// The fragment after a document's URL: the browsers read it as search
// parameters, so a destination keeps only the unreserved characters.
std::string UrlFragment(const OpenRequest& request);

std::string NoAbsolutePath(const std::string& path);

// Checks a whole run of the program on `argv`.
void CheckRun(const std::vector<std::string>& argv, const Setting& setting,
              int status, const std::string& out,
              const fake::Platform& platform);

}  // namespace fuzz

#endif
