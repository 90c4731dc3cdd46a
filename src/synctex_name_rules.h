// How a source name compares with a SyncTeX file's Input: names: the one
// choice that the reader, the name rules and each platform's host share.
#ifndef PDFJUMP_SYNCTEX_NAME_RULES_H
#define PDFJUMP_SYNCTEX_NAME_RULES_H

// Windows: ASCII letters without regard to case, and '\' the same as '/'.
enum SyncTexNameRules {
  SyncTexNamesPosix,
  SyncTexNamesWindows,
};

#endif
