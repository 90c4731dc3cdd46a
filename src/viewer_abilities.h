// What a jump can do in the viewers of one family, on either platform: the
// facts that the program acts on and that the documents list per viewer. A
// family's row holds them as one set of these flags.
#ifndef PDFJUMP_VIEWER_ABILITIES_H
#define PDFJUMP_VIEWER_ABILITIES_H

#include <array>
#include <string>

enum ViewerAbility : unsigned {
  // Finds and marks a -s line itself, where it can be reached.
  MarksLine = 1u << 0,
  // Is put at a -s line's place on its page (the browsers).
  PlacesLine = 1u << 1,
  // A later jump reaches the window already open rather than a new one.
  ReusesWindow = 1u << 2,
  // Its start takes the -e command for the way back.
  TakesEditor = 1u << 3,
  // Every call opens a window of its own, so nothing follows its start.
  WindowPerCall = 1u << 4,
  // Is shown the -p page.
  GoesToPage = 1u << 5,
  // Is shown the -d destination, rather than refusing it.
  GoesToDestination = 1u << 6,
  // Its window that shows the document is brought forward after a jump.
  ComesForward = 1u << 7,
  // With -g, the window active before the jump keeps the keyboard.
  StaysBack = 1u << 8,
};

using ViewerAbilities = unsigned;
constexpr ViewerAbilities kNoAbilities = 0;

constexpr bool Can(ViewerAbilities abilities, ViewerAbility ability) {
  return (abilities & ability) != 0;
}

// What a jump does in a viewer, as `pdfjump --viewers` and the documents
// word it: one fact a column, in the order of kJumpFactNames.
constexpr std::size_t kJumpFactCount = 8;
using JumpFacts = std::array<std::string, kJumpFactCount>;
extern const std::array<const char*, kJumpFactCount> kJumpFactNames;
JumpFacts JumpFactsOf(ViewerAbilities abilities);

#endif
