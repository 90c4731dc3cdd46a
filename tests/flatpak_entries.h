// The Exec lines of Flathub's evince and okular as flatpak exports them,
// for the tests of reading entries and of opening through them.
#ifndef PDFJUMP_FLATPAK_ENTRIES_H
#define PDFJUMP_FLATPAK_ENTRIES_H

inline constexpr char kFlatpakEvince[] =
    "/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=evince "
    "--file-forwarding org.gnome.Evince @@u %U @@";
inline constexpr char kFlatpakOkular[] =
    "/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=okular "
    "--file-forwarding org.kde.okular @@u %U @@";

#endif
