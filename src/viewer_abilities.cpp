#include "viewer_abilities.h"

const std::array<const char*, kJumpFactCount> kJumpFactNames = {
    "page", "destination",     "line",    "reused",
    "-e",   "window per call", "forward", "-g"};

namespace {

std::string YesOrNo(bool yes) { return yes ? "yes" : "no"; }

// Where a -s jump lands: the line marked, the line at the top, or only the
// page found.
std::string LineFact(ViewerAbilities abilities) {
  if (Can(abilities, MarksLine)) return "marked by the viewer";
  if (Can(abilities, PlacesLine)) return "at the line";
  return Can(abilities, GoesToPage) ? "page only" : "no";
}

}  // namespace

JumpFacts JumpFactsOf(ViewerAbilities abilities) {
  return {YesOrNo(Can(abilities, GoesToPage)),
          YesOrNo(Can(abilities, GoesToDestination)),
          LineFact(abilities),
          YesOrNo(Can(abilities, ReusesWindow)),
          YesOrNo(Can(abilities, TakesEditor)),
          YesOrNo(Can(abilities, WindowPerCall)),
          YesOrNo(Can(abilities, ComesForward)),
          YesOrNo(Can(abilities, StaysBack))};
}
