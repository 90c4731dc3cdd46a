// The Exec lines of Flathub's evince, okular and Papers as flatpak exports
// them, and the words that each starts with before its app's own, for the
// tests of reading entries and of opening through them.
#ifndef PDFJUMP_FLATPAK_ENTRIES_H
#define PDFJUMP_FLATPAK_ENTRIES_H

#include <string>
#include <vector>

inline constexpr char kFlatpakEvince[] =
    "/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=evince "
    "--file-forwarding org.gnome.Evince @@u %U @@";
inline constexpr char kFlatpakOkular[] =
    "/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=okular "
    "--file-forwarding org.kde.okular @@u %U @@";
inline constexpr char kFlatpakPapers[] =
    "/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=papers "
    "--file-forwarding org.gnome.Papers @@u %U @@";

// What an exported entry runs before the app's arguments.
inline std::vector<std::string> FlatpakRun(const char* command,
                                           const char* app) {
  return {"/usr/bin/flatpak",
          "run",
          "--branch=stable",
          "--arch=x86_64",
          std::string("--command=") + command,
          "--file-forwarding",
          app};
}

inline const std::vector<std::string> kFlatpakEvinceRun =
    FlatpakRun("evince", "org.gnome.Evince");
inline const std::vector<std::string> kFlatpakOkularRun =
    FlatpakRun("okular", "org.kde.okular");
inline const std::vector<std::string> kFlatpakPapersRun =
    FlatpakRun("papers", "org.gnome.Papers");

// `head` followed by `tail`.
inline std::vector<std::string> Then(std::vector<std::string> head,
                                     const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

#endif
