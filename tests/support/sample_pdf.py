#!/usr/bin/env python3
"""A small PDF whose pages can be told apart by colour alone: each page is one
solid colour edge to edge, and some pages have named destinations.

    sample_pdf.py OUT.pdf
"""

import sys

# Page number -> colour (0-255 RGB); far apart, and none of them grey, so that
# the viewer's own background never passes for a page.
PAGE_COLOURS = {
    1: (220, 0, 0),
    2: (0, 170, 0),
    3: (0, 0, 230),
    4: (240, 220, 0),
    5: (200, 0, 200),
    6: (0, 210, 210),
}
# Destination name -> page number. Kept in the name tree's sort order.
DESTINATIONS = {
    "Chapter 5": 5,
    "intro": 2,
    "sec2": 4,
}
PAGE_WIDTH, PAGE_HEIGHT = 300, 400


def _pdf_string(text):
    escaped = (text.replace("\\", "\\\\").replace("(", "\\(")
               .replace(")", "\\)"))
    return f"({escaped})"


def build(first_label=None, bands=None):
    """The document's bytes. With `first_label`, the pages are labelled
    with numbers from that one on, so that a page's label is not its
    number. `bands` maps a page to black boxes drawn on it, each (left,
    top, width, height) in points from the page's top left corner, such
    as the box of a line that a viewer is to show."""
    count = len(PAGE_COLOURS)
    # Objects: 1 catalog, 2 page tree, 3 font, 4 name tree of destinations,
    # then a page and its content stream for each page.
    page_obj = {n: 5 + 2 * (n - 1) for n in PAGE_COLOURS}
    objects = {}
    objects[1] = "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 4 0 R >> >>"
    if first_label is not None:
        objects[1] = objects[1][:-2] + (
            f"/PageLabels << /Nums [0 << /S /D /St {first_label} >>] >> >>")
    kids = " ".join(f"{page_obj[n]} 0 R" for n in sorted(PAGE_COLOURS))
    objects[2] = f"<< /Type /Pages /Kids [{kids}] /Count {count} >>"
    names = " ".join(
        f"{_pdf_string(name)} [{page_obj[page]} 0 R /Fit]"
        for name, page in sorted(DESTINATIONS.items()))
    objects[3] = ("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                  "/Encoding /WinAnsiEncoding >>")
    objects[4] = f"<< /Names [{names}] >>"
    for n, (r, g, b) in sorted(PAGE_COLOURS.items()):
        # The number in the top corner is for people looking at a
        # screenshot; the middle of the page stays one colour.
        content = (f"{r / 255:.4f} {g / 255:.4f} {b / 255:.4f} rg "
                   f"0 0 {PAGE_WIDTH} {PAGE_HEIGHT} re f\n"
                   f"1 1 1 rg BT /F1 36 Tf 16 {PAGE_HEIGHT - 48} Td "
                   f"(page {n}) Tj ET\n")
        for left, top, width, height in (bands or {}).get(n, []):
            content += (f"0 0 0 rg {left} {PAGE_HEIGHT - top - height} "
                        f"{width} {height} re f\n")
        objects[page_obj[n]] = (
            f"<< /Type /Page /Parent 2 0 R "
            f"/MediaBox [0 0 {PAGE_WIDTH} {PAGE_HEIGHT}] "
            f"/Resources << /Font << /F1 3 0 R >> >> "
            f"/Contents {page_obj[n] + 1} 0 R >>")
        objects[page_obj[n] + 1] = (
            f"<< /Length {len(content)} >>\nstream\n{content}endstream")

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += f"{number} 0 obj\n{objects[number]}\nendobj\n".encode("latin-1")
    xref = len(out)
    size = max(objects) + 1
    out += f"xref\n0 {size}\n0000000000 65535 f \n".encode()
    for number in range(1, size):
        out += f"{offsets[number]:010d} 00000 n \n".encode()
    out += (f"trailer\n<< /Size {size} /Root 1 0 R >>\n"
            f"startxref\n{xref}\n%%EOF\n").encode()
    return bytes(out)


def write(path):
    with open(path, "wb") as f:
        f.write(build())


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: sample_pdf.py OUT.pdf")
    write(sys.argv[1])
