#!/usr/bin/env python3
"""Writes the fuzz seeds: python3 make_seeds.py DIR (the seeds folder)."""
import sys
# argv[i] takes choice i-1, cycling. choices: 0 none, 1 Sumatra, 2 SUMATRA, 3 Foxit, 4 XChange, 5 Reader 10, 6 Reader 11, 7 Acrobat DC, 8 other, 9 long Foxit, 10 Edge, 11 FIREFOX.EXE, 12 Sumatra\chrome.exe, 13 Vivaldi, 14 PDFXEdit, 15 PDF-XChange folder, 16 Chrome, 17 Brave, 18 sioyek
# outcomes, per launch, DDE start, connect and execute in turn: bit 0 a process, bit 1 DDE starts, bit 2 a server answers or accepts
# life: how long started viewers run, 0 for good, 1 not at all, 2 3.1 s, 3 8 s
# POSIX desktop entries: 0 none, 1 evince, 2 atril, 3 okular, 4 zathura, 5 mupdf, 6 mupdf-gl, 7 mupdf-x11, 8 xpdf, 9 xpdf.real, 10 qpdfview, 11 other, 12 acroread, 13 long okular,
# 14 sh -c wrapper, 15 bash -c wrapper, 16 env mupdf, 17 python3 script, 18 wine, 19 flatpak evince, 20 flatpak okular, 21 flatpak zathura (by app id), 22 flatpak mupdf,
# 23 sh %f, 24 env -u HOME %f, 25 snap okular, 26 firefox-esr, 27 chromium, 28 google-chrome-stable, 29 xreader, 30 the Exec line given after the control piece (exec=...)
# bus (POSIX): 0 none, 1 one that answers, 2 one that never answers, 3 one that answers with a zathura, an okular, a qpdfview and the evince family showing the first argument's document
def ctl(choices, earlier=False, outcomes=None, posix=False, companions=False, missing=False, exec=None, no_absolute=False, unc=False,
        registered=False, user_choice=False, life=0, long_directory=False, bus=0):
    outcomes = outcomes or [7] * len(choices)
    # Bits 1 of the first byte and 7 of the second mean nothing: neither byte
    # may be NUL, which ends the piece.
    first = ((3 if earlier else 2) | (4 if posix else 0) | (8 if companions else 0)
             | (16 if exec is not None else 0) | (32 if missing else 0)
             | (64 if no_absolute else 0) | (128 if unc else 0))
    second = (128 | (1 if registered else 0) | (2 if user_choice else 0) | (life << 2)
              | (16 if long_directory else 0) | (bus << 5))
    # POSIX takes the entry from bits 1 and up, and only bit 0 of an outcome.
    control = bytes([first, second] + [(c << 1) | (o & 1) if posix else (c << 3) | o
                                       for c, o in zip(choices, outcomes)])
    return control if exec is None else control + b"\0" + exec.encode()
seeds = {
 "sumatra_page": (ctl([1]), ["pdfjump", "-p", "3", "a.pdf"]),
 "sumatra_dest_blank": (ctl([1]), ["pdfjump", "-d", "Chapter 5", "my docs\\a b.pdf"]),
 "foxit_page_then_dest": (ctl([3]), ["pdfjump", "-p", "12", "a.pdf", "-p", "0", "-d", "x", "b.pdf"]),
 "xchange_quote": (ctl([4]), ["pdfjump", "-p", '2" /x "', "a.pdf", "-d", "d", "b.pdf"]),
 "reader11_dest": (ctl([6, 6, 6, 6]), ["pdfjump", "-d", "intro", "a.pdf", "-p", "007", "b.pdf"]),
 "earlier_reader11": (ctl([6, 5, 7], earlier=True), ["pdfjump", "-p", "2147483648", "a.pdf", "-p", "4294967297", "b.pdf"]),
 "acrobat_quote_dest": (ctl([7, 7, 7]), ["pdfjump", "-d", 'a") ][DocClose("x', "a.pdf"]),
 "acrobat_quote_path": (ctl([8, 8, 8]), ["pdfjump", "-p", "2", 'a"b.pdf']),
 "no_association_and_txt": (ctl([0, 1, 1]), ["pdfjump", "missing.pdf", "notes.txt", "after.pdf"]),
 "usage_trailing_option": (ctl([1]), ["pdfjump", "a.pdf", "-p"]),
 "usage_alone": (ctl([1]), ["C:\\tools\\pdfjump.exe"]),
 "version_alone": (ctl([1]), ["pdfjump", "--version"]),
 "help_alone": (ctl([1]), ["pdfjump", "-h"]),
 "version_then_document": (ctl([1]), ["pdfjump", "--version", "a.pdf", "--help", "b.pdf"]),
 "launch_and_dde_fail": (ctl([7, 7, 7, 7], outcomes=[6, 1, 5, 3]), ["pdfjump", "-p", "5", "a.pdf", "b.pdf"]),
 "odd_options": (ctl([1, 2]), ["pdfjump", "-", "x", "-x", "y", "--p", "7", "", "-p", "", "-d", "", "a.pdf"]),
 "backslashes": (ctl([4, 3, 1, 4]), ["pdfjump", "-p", "3\\", "dir\\\\", "-p", "4", "C:\\a b\\c.PDF"]),
 "long_destination": (ctl([1]), ["pdfjump", "-d", "y" * 260, "a.pdf"]),
 "long_sumatra_parameters": (ctl([1]), ["pdfjump", "-p", "1" + "x" * 254, "d" * 255 + ".pdf"]),
 "long_acrobat_command": (ctl([7]), ["pdfjump", "-d", "z" * 250, "p" * 241 + ".pdf", "q" * 242 + ".pdf"]),
 "posix_pages": (ctl([1, 3, 4, 5, 8, 10, 11], posix=True), ["pdfjump", "-p", "07x", "a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf", "f.pdf", "g.pdf"]),
 "posix_names": (ctl([2, 3, 6, 9, 11, 12], posix=True), ["pdfjump", "-d", "Chapter 5", "a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf", "f.pdf"]),
 "posix_companions": (ctl([5, 8, 7, 5], posix=True, companions=True), ["pdfjump", "-d", "two words", "a.pdf", "b.pdf", "-d", "x", "c.pdf", "-d", "12", "d.pdf"]),
 "posix_okular_refusals": (ctl([3, 3, 3], posix=True), ["pdfjump", "-d", " +4 ", "a.pdf", "-d", "x#y", "b.pdf"]),
 "posix_refusals": (ctl([4, 10, 5], posix=True), ["pdfjump", "-d", "intro", "a.pdf", "b.pdf", "c.pdf"]),
 "posix_long_viewer": (ctl([13, 0, 1], posix=True, outcomes=[6, 7, 1]), ["pdfjump", "-d", "d" * 259, "p" * 255 + ".pdf", "missing.pdf", "notes.txt"]),
 "acrobat_registered_running": (ctl([7, 8], registered=True), ["pdfjump", "-p", "2", "a.pdf", "-d", "intro", "b.pdf"]),
 "reader_own_silent_then_up": (ctl([6, 5, 6], outcomes=[3, 7, 6]), ["pdfjump", "-p", "4", "a.pdf", "b.pdf", "c.pdf"]),
 "reader_running_unknown_started": (ctl([5, 8, 6], earlier=True), ["pdfjump", "-d", "x", "a.pdf", "b.pdf", "c.pdf"]),
 "acrobat_outside_code_page": (ctl([7, 7, 7, 7]), ["pdfjump", "caf\u00e9.pdf".encode(), "-d", "\u00a7 2".encode(), "\u00e9t\u00e9.pdf".encode(), "-d", "\u4e2d".encode(), "b.pdf", "\u4e2d.pdf".encode()]),
 "unicode_limits": (ctl([1, 3, 7]), ["pdfjump", "-d", ("\u4e2d" * 259).encode(), ("\u00e9" * 255 + ".pdf").encode(), ("\u00e9" * 256 + ".pdf").encode(), "-p", "2", ("\U0001F4C4" * 255 + ".pdf").encode()]),
 "close_outside_code_page": (ctl([7, 7]), ["pdfjump", "-c", "\u0410\u043d\u0430\\a.pdf".encode(), "-c", "caf\u00e9.pdf".encode()]),
 "sumatra_running": (ctl([1, 2, 1]), ["pdfjump", "-p", "3", "a.pdf", "-p", "0", "-d", "Chapter 5", "my docs\\b.pdf", "-d", 'say "hi"', "C:\\c.pdf"]),
 "sumatra_refused_then_silent": (ctl([1] * 7, outcomes=[7, 7, 3, 7, 7, 3, 7]), ["pdfjump", "-d", "intro", "a.pdf", "b.pdf", "c.pdf"]),
 "sumatra_long_directory": (ctl([1, 1], long_directory=True), ["pdfjump", "-d", "d" * 100, "a.pdf", "-p", "7", "b" * 120 + ".pdf"]),
 "sumatra_unc": (ctl([1, 1], unc=True), ["pdfjump", "-d", "sec2", "a.pdf", "-p", "2", "b.pdf"]),
 "sumatra_no_absolute_path": (ctl([1], no_absolute=True), ["pdfjump", "-p", "4", "a.pdf"]),
 "source_lines": (ctl([1, 7, 3]), ["pdfjump", "-s", "42:ch2.tex", "a.pdf", "-s", "7:3:C:\\t\\ch2.tex", "b.pdf", "-p", "2", "c.pdf", "-s", "0:x", "-s", "9:", "c.pdf"]),
 # The folder C:d is missing, which the file system says before the name's
 # last part is too long.
 "source_line_missing_folder": (ctl([1]), ["pdfjump", "-s", "6:+3:C", ("C:d//b/b" + "\u00e9" * 150 + ".pdf").encode()]),
 "source_line_folders": (ctl([1, 1, 1, 1], posix=True), ["pdfjump", "-s", "3:a.tex", ("/tmp/" + "\u00e9" * 150 + ".pdf").encode(), ("\u00e9" * 150 + "/x.pdf").encode(), "/dev/null/a.pdf", "/nowhere/" + "n" * 250 + ".pdf"]),
 "posix_source_lines": (ctl([1, 19], posix=True), ["pdfjump", "-d", "intro", "-s", "2147483647:a b.tex", "a.pdf", "b.pdf", "-s", "2147483648:x.tex"]),
 "long_path_skipped": (ctl([9]), ["pdfjump", "r" * 256 + ".pdf", "-p", "2", "a.pdf"]),
 "posix_wrappers": (ctl([14, 15, 17, 18, 11, 23, 1], posix=True), ["pdfjump", "-p", "2", "a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf", "f.pdf", "g.pdf"]),
 "posix_env_snap": (ctl([16, 25, 16, 24], posix=True, companions=True), ["pdfjump", "-d", "Chapter 5", "a.pdf", "b.pdf", "-p", "3", "c.pdf", "d.pdf"]),
 "posix_flatpak": (ctl([19, 20, 21, 22, 19, 20, 22, 19], posix=True), ["pdfjump", "-p", "2", "a.pdf", "/x/b.pdf", "c.pdf", "d.pdf", "-p", "0", "-d", "Chapter 5", "e.pdf", "-d", "intro", "f.pdf"]),
 "posix_flatpak_marker": (ctl([19, 22, 20], posix=True), ["pdfjump", "-d", "@@u", "a.pdf", "-d", "@@", "b.pdf"]),
 "posix_missing_programs": (ctl([16, 19, 22, 5], posix=True, missing=True), ["pdfjump", "-p", "2", "a.pdf", "b.pdf", "c.pdf", "d.pdf"]),
 "posix_exec_shell_options": (ctl([30, 30], posix=True, exec="sh -eo pipefail -c 'mupdf \"$1\"' sh %f"), ["pdfjump", "-p", "2", "a.pdf", "b.pdf"]),
 "posix_exec_env_split": (ctl([30], posix=True, exec="env -iu HOME --split-string='mupdf %f'"), ["pdfjump", "a.pdf"]),
 "posix_exec_flatpak_shell": (ctl([30], posix=True, exec="flatpak run --command=bash --file-forwarding org.example.App -e @@ %f @@"), ["pdfjump", "a.pdf"]),
 "posix_exec_options": (ctl([30, 30], posix=True, exec="'/opt/my viewer/evince' %i --caption %c --fullscreen %U"), ["pdfjump", "-d", "x", "a.pdf", "-p", "4", "b.pdf"]),
 "posix_exec_env_flatpak": (ctl([30], posix=True, exec="env GDK_BACKEND=x11 flatpak run --file-forwarding org.pwmt.zathura --fork @@ %F @@"), ["pdfjump", "-p", "9", "a b.pdf"]),
 "posix_exec_quoted_code": (ctl([30], posix=True, exec='"%f" --view'), ["pdfjump", "-p", "1", "a.pdf"]),
 "browsers_awkward": (ctl([0, 0, 10, 0, 0, 11, 12, 13]), ["pdfjump", "-d", "a+b&page=2#x", "my doc #1 100%41;.pdf", "-p", "3", "..\\Ana L\xed\\x.pdf", "a.pdf", "C:/d/b.pdf"]),
 "browsers_unc_earlier": (ctl([0, 0, 0, 0, 10, 0, 0, 13], earlier=True, unc=True), ["pdfjump", "-p", "0", "-d", "Chapter 5", "x y.pdf", "-p", "05x", "b.pdf"]),
 "browser_no_absolute_path": (ctl([0, 0, 11, 10], no_absolute=True), ["pdfjump", "-p", "2", "a.pdf", "b.pdf"]),
 "browser_long_url": (ctl([0, 0, 10, 0, 0, 10]), ["pdfjump", "-d", " " * 100, "a.pdf", "-p", "1", " " * 166 + ".pdf"]),
 "browsers_chrome_brave": (ctl([0, 0, 16, 0, 0, 17, 0, 17]), ["pdfjump", "-p", "3", "a b.pdf", "-d", "Chapter 5", "C:\\d\\b.pdf", "-c", "c.pdf"]),
 "posix_browsers": (ctl([0, 0, 26, 0, 0, 27, 28], posix=True), ["pdfjump", "-d", "sec 2;?#%41", "my doc #1 100%.pdf", "-p", "4", "\xc3\xad.pdf", "/abs/a.pdf"]),
 "posix_browser_no_absolute_path": (ctl([0, 0, 27, 26], posix=True, no_absolute=True), ["pdfjump", "-d", "intro", "a.pdf", "b.pdf"]),
 "cold_start_server_late": (ctl([7] * 8, outcomes=[7, 3, 3, 3, 3, 3, 7, 7]), ["pdfjump", "-p", "3", "a.pdf", "b.pdf"]),
 "cold_start_no_server": (ctl([6, 7], outcomes=[7, 3]), ["pdfjump", "-d", "intro", "a.pdf", "b.pdf"]),
 "cold_start_viewer_ends": (ctl([8, 8, 8], outcomes=[7, 3, 3], life=2), ["pdfjump", "a.pdf", "-p", "1", "b.pdf"]),
 "cold_start_viewer_gone": (ctl([7, 7], outcomes=[7, 3], life=1), ["pdfjump", "-p", "2", "a.pdf"]),
 "registered_names": (ctl([6, 7, 5], registered=True), ["pdfjump", "-p", "2", "a.pdf", "b.pdf", "c.pdf"]),
 "registered_user_choice": (ctl([7, 6], registered=True, user_choice=True, outcomes=[7, 7, 3, 7]), ["pdfjump", "-d", "x", "a.pdf", "b.pdf"]),
 "registered_earlier": (ctl([6, 7], earlier=True, registered=True, user_choice=True), ["pdfjump", "-p", "9", "a.pdf", "b.pdf"]),
 "xchange_editor": (ctl([14, 15, 14]), ["pdfjump", "-p", "4", "a.pdf", "b.pdf", "-p", "0", "-d", "x", "c.pdf"]),
 # -c: each value's choice is at its own place among the arguments.
 "close_every_family": (ctl([0, 0, 0, 7, 7, 0, 1, 0, 3, 0, 10, 0, 15, 0, 4]), ["pdfjump", "-p", "3", "-c", "a.pdf", "a.pdf", "-c", "b.pdf", "-c", "c.pdf", "-c", "d.pdf", "-c", "e.pdf", "-c", "f.pdf"]),
 "close_no_server": (ctl([0, 6, 0, 5, 0, 8], outcomes=[3] * 6), ["pdfjump", "-c", "a.pdf", "-c", "b.pdf", "-d", "x", "c.pdf"]),
 "close_server_goes": (ctl([0, 7, 0, 7], outcomes=[7, 7, 3, 3, 2, 0]), ["pdfjump", "-c", "a.pdf", "-c", "b.pdf"]),
 "close_quote": (ctl([0, 8, 0, 7]), ["pdfjump", "-c", 'a"b.pdf', "-c", "b.pdf"]),
 "close_registered": (ctl([0, 6, 0, 5], registered=True, user_choice=True), ["pdfjump", "-c", "a.pdf", "-p", "2", "b.pdf"]),
 "close_registered_earlier": (ctl([0, 6], earlier=True, registered=True), ["pdfjump", "-c", "a.pdf"]),
 "close_full_paths": (ctl([0, 7, 0, 7, 0, 7, 0, 7], unc=True), ["pdfjump", "-c", "C:\\t\\a.pdf", "-c", "\\\\s\\h\\b.pdf", "-c", "c/d.pdf", "-c", "e" * 240 + ".pdf", "-c", "f" * 255 + ".pdf"]),
 "close_no_absolute_path": (ctl([0, 7, 0, 1], no_absolute=True), ["pdfjump", "-c", "b.pdf", "-c", "a.pdf"]),
 "close_lookups": (ctl([0, 1, 0, 0, 0, 0, 0]), ["pdfjump", "-c", "r" * 256 + ".pdf", "-c", "missing.pdf", "-p", "2", "-c"]),
 "posix_bus_forms": (ctl([3, 10, 8, 9, 1, 2, 4, 3], posix=True, companions=True, bus=1), ["pdfjump", "-p", "3", "a.pdf", "b.pdf", "c.pdf", "-p", "0", "-d", "Chapter 5", "d.pdf", "e.pdf", "f.pdf", "x,y.pdf", "-d", "a)\nrun(x)", "g.pdf"]),
 "posix_xreader": (ctl([29, 29, 29, 29], posix=True), ["pdfjump", "-p", "05x", "a.pdf", "-p", "0", "-d", "Chapter 5", "b b.pdf", "-d", "", "c.pdf", "-d", "a)\nrun(x)", "d.pdf"]),
 "sioyek_page_dest": (ctl([18, 18, 18]), ["pdfjump", "-p", "3", "a.pdf", "-p", "0", "-d", "intro", "b.pdf", "c b.pdf"]),
 "posix_exec_sioyek": (ctl([30, 30, 30], posix=True, exec="sioyek %f"), ["pdfjump", "-p", "3", "a.pdf", "-d", "intro", "b.pdf", "c.pdf"]),
 "posix_exec_sioyek_env_bus": (ctl([30, 30], posix=True, bus=1, exec="env QT=1 sioyek %f"), ["pdfjump", "-p", "12", "a b.pdf", "b.pdf"]),
 "posix_exec_sioyek_flatpak": (ctl([30, 30], posix=True, exec="/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=sioyek --file-forwarding com.github.ahrm.sioyek @@ %f @@"), ["pdfjump", "-p", "2", "a.pdf", "b.pdf"]),
 "posix_exec_papers": (ctl([30, 30, 30], posix=True, exec="papers %U"), ["pdfjump", "-p", "4", "a.pdf", "-d", "Chapter 5", "b b.pdf", "c.pdf"]),
 "posix_exec_papers_flatpak": (ctl([30, 30], posix=True, bus=1, exec="/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=papers --file-forwarding org.gnome.Papers @@u %U @@"), ["pdfjump", "-p", "2", "a.pdf", "-d", "@@", "b.pdf"]),
 "posix_xreader_bus": (ctl([29, 29, 29], posix=True, bus=1), ["pdfjump", "-p", "3", "a.pdf", "-p", "0", "-d", "intro", "b.pdf", "-d", "", "c.pdf"]),
 "posix_bus_silent": (ctl([3, 10, 8, 4], posix=True, bus=2), ["pdfjump", "-p", "2", "a.pdf", "b.pdf", "c.pdf", "d.pdf"]),
 "posix_bus_zathura_shows": (ctl([4, 4, 3, 4], posix=True, bus=3), ["pdfjump", "-p", "5", "a.pdf", "b.pdf", "a.pdf", "-p", "0", "a.pdf", "-d", "x", "a.pdf"]),
 # The document shown comes first: only the first argument is.
 "posix_bus_okular_shows": (ctl([3] * 6, posix=True, bus=3), ["pdfjump", "a.pdf", "-p", "5", "a.pdf", "-d", "Chapter 5%", "a.pdf", "b.pdf", "-d", b"x\xff", "-p", "0", "a.pdf", "-e", "ed %f", "b.pdf"]),
 "posix_bus_qpdfview_runs": (ctl([10] * 4, posix=True, bus=3, life=1), ["pdfjump", "a b.pdf", "-p", "5", "a b.pdf", "c.pdf", "-p", "0", "\xff.pdf"]),
 "posix_bus_evince_family_shows": (ctl([1, 1, 2, 29, 1, 2], posix=True, bus=3, life=2), ["pdfjump", "a.pdf", "-p", "5", "a.pdf", "-d", "Chapter 5", "a.pdf", "b.pdf", "-p", "0", "-d", b"\xc3", "a.pdf", "-d", "", "a.pdf"]),
 "posix_bus_no_absolute_path": (ctl([8, 4, 16], posix=True, bus=3, no_absolute=True), ["pdfjump", "-p", "2", "a.pdf", "b.pdf", "c.pdf"]),
 "posix_sioyek_editor": (ctl([30, 30, 30, 30, 30], posix=True, exec="sioyek %f"), ["pdfjump", "-e", "'/opt/my ed/ed' \"say \\\"hi\\\"\" +%l %f 100%%", "-p", "3", "a.pdf", "-e", "ed +%l5 %f", "b.pdf", "-e", "ed %f 50%%3", "c.pdf", "-e", "ed %f ''", "d.pdf", "-e", "ed --at=%f:%l", "e.pdf"]),
 "posix_sioyek_editor_env_bus": (ctl([30, 30], posix=True, bus=1, exec="env A=1 sioyek %f"), ["pdfjump", "-e", "emacsclient +%l %f", "-p", "2", "a.pdf", "b.pdf"]),
 "sioyek_editor": (ctl([18, 18, 18]), ["pdfjump", "-e", '"C:\\my ed\\ed.exe" "%f" -l %l 100%%', "-p", "3", "a.pdf", "-e", "ed %l5", "b.pdf", "c.pdf"]),
 "sumatra_editor": (ctl([1, 1, 3, 7, 10]), ["pdfjump", "-e", '"C:\\my ed\\ed.exe" "%f" -l %l 100%% x\\%f', "-p", "3", "a.pdf", "-e", "ed %x", "b.pdf", "c.pdf", "d.pdf", "e.pdf"]),
 "sumatra_editor_running": (ctl([1, 2, 1], outcomes=[7, 7, 3]), ["pdfjump", "-e", "ed.exe %f:%l", "-d", "intro", "a.pdf", "b.pdf", "-e", 'ed "a""b"', "c.pdf"]),
 "sumatra_editor_long": (ctl([1, 1]), ["pdfjump", "-e", "e" * 470 + " %f", "a.pdf", "-e", "e" * 200 + ' "%f"', "-d", "d" * 200, "b.pdf"]),
 "posix_editor": (ctl([4, 3, 1, 19, 11, 20, 21, 16], posix=True), ["pdfjump", "-e", "'/my ed/ed' +%l \"%f\" 'it'\\''s' 100%% ''", "-p", "2", "a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf", "f.pdf", "g.pdf", "h.pdf"]),
 "posix_editor_refusals": (ctl([4, 4, 3, 4], posix=True), ["pdfjump", "-e", "ed %%{line}", "a.pdf", "-e", "ed | x", "b.pdf", "-e", 'ed "$x"', "c.pdf", "-e", "nvim -c \"VimtexInverseSearch %l '%f'\"", "d.pdf"]),
 "posix_editor_bus": (ctl([4, 3, 4, 3], posix=True, bus=3), ["pdfjump", "-e", "emacsclient +%l %f", "-p", "2", "a.pdf", "b.pdf", "a.pdf", "c.pdf"]),
 "posix_editor_bus_answers": (ctl([3, 4, 10], posix=True, bus=1), ["pdfjump", "-e", "ed %f %l", "a.pdf", "b.pdf", "c.pdf"]),
 "posix_okular_running_unsent_dest": (ctl([3, 3, 3], posix=True, bus=3, life=3), ["pdfjump", "\xffa.pdf", "-d", "a.pdf", "-e", "ed %f", "\xffa.pdf"]),
 "posix_okular_running_unsent_dest_shown": (ctl([3, 3, 3], posix=True, bus=3), ["pdfjump", "\xffa.pdf", "-e", "ed %f", "-d", "sec", "\xffa.pdf", "b.pdf"]),
 "close_posix": (ctl([0, 1, 0, 11, 0, 14, 0, 0, 0, 13], posix=True), ["pdfjump", "-c", "a.pdf", "-c", "b.pdf", "-c", "c.pdf", "-c", "missing.pdf", "-c", "notes.txt"]),
 # -a: a name, a path, a value that finds none; each governs what follows.
 "viewer_named_windows": (ctl([1, 10, 10]), ["pdfjump", "a.pdf", "-a", "x" * 260, "b.pdf", "-a", "", "-p", "3", "c.pdf", "-a", "SumatraPDF", "b.pdf"]),
 "viewer_path_windows": (ctl([10, 10]), ["pdfjump", "a.pdf", "-a", "nosuch", "-d", "x", "b.pdf", "-c", "c.pdf", "-a", "", "a.pdf", "-a", "C:\\Tools\\SumatraPDF.exe", "a.pdf"]),
 "viewer_path_between_defaults": (ctl([6, 6, 6, 6], outcomes=[7, 7, 7, 5]), ["pdfjump", "a.pdf", "-a", "C:\\Tools\\SumatraPDF.exe", "b.pdf", "-a", "", "c.pdf"]),
 "viewer_named_posix": (ctl([1, 1], posix=True), ["pdfjump", "-a", "nosuch", "-p", "2", "a.pdf", "-c", "b.pdf", "-a", "", "c.pdf", "-a", "Zathura", "a.pdf"]),
 "viewer_path_posix": (ctl([1, 1], posix=True), ["pdfjump", "-a", "./no\nsuch", "b.pdf", "notes.txt", "-a", "/usr/bin/okular", "-d", "intro", "a.pdf"]),
 "viewers_alone": (ctl([1]), ["pdfjump", "--viewers"]),
 "viewers_alone_posix": (ctl([1], posix=True), ["pdfjump", "--viewers"]),
 # -g, no value: for the documents to its right, SumatraPDF running and started, Foxit, Edge, a running Acrobat.
 "background_windows": (ctl([1, 1, 3, 10, 7], registered=True), ["pdfjump", "a.pdf", "-g", "-p", "3", "b.pdf", "c.pdf", "-g", "d.pdf", "e.pdf"]),
 "background_last": (ctl([1]), ["pdfjump", "a.pdf", "-g"]),
 "background_posix_running": (ctl([10, 4, 3, 1, 2], posix=True, bus=3), ["pdfjump", "-g", "-p", "5", "a b.pdf", "a b.pdf", "a b.pdf", "a b.pdf", "a b.pdf"]),
 "background_posix_started": (ctl([10, 4, 3, 1, 2, 5, 8, 26], posix=True, bus=1), ["pdfjump", "-g", "-p", "5", "a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf", "f.pdf", "g.pdf", "h.pdf"])
}
for name, (control, args) in seeds.items():
    open(sys.argv[1] + "/" + name, "wb").write(b"\0".join([control] + [(a if isinstance(a, bytes) else a.encode("latin-1")) for a in args]))
