"""What an X display shows, read from outside the programs on it: its
top-level windows (xwininfo), screenshots and the colour of a few points
(ImageMagick's `import`)."""

import re
import subprocess
import time


class Image:
    def __init__(self, width, height, pixels):
        self.width = width
        self.height = height
        self.pixels = pixels  # RGB, 8 bits each, row after row

    def at(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self.pixels[offset:offset + 3])

    def ppm(self):
        return b"P6 %d %d 255\n" % (self.width, self.height) + self.pixels


def parse_ppm(data):
    """An Image from binary PPM (P6) bytes; comments in the header allowed."""
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1  # the single blank after the maximum value
    magic, width, height, maximum = fields
    if magic != b"P6" or maximum != b"255":
        raise ValueError(f"not an 8-bit P6 image: {magic!r} {maximum!r}")
    width, height = int(width), int(height)
    pixels = data[pos:pos + width * height * 3]
    if len(pixels) != width * height * 3:
        raise ValueError("PPM data cut short")
    return Image(width, height, pixels)


def grab(display, tries=5):
    """The whole screen of `display`. import fails now and then while
    windows come and go on a busy machine; it is asked again then."""
    for attempt in range(tries):
        result = subprocess.run(
            ["import", "-display", display, "-window", "root", "-depth", "8",
             "ppm:-"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            timeout=30)
        if result.returncode == 0:
            return parse_ppm(result.stdout)
        time.sleep(0.1)
    raise RuntimeError(f"import of {display} failed {tries} times: "
                       f"{result.stderr.decode(errors='replace').strip()}")


def save(display, path):
    subprocess.run(["import", "-display", display, "-window", "root",
                    str(path)], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=30)


def probe_points(x, y, width, height):
    """The centre and four points around it, well inside a page that fills
    most of the height of the box at (x, y)."""
    cx, cy = x + width // 2, y + height // 2
    dx, dy = width // 20, height // 8
    return [(cx, cy), (cx - dx, cy - dy), (cx + dx, cy - dy),
            (cx - dx, cy + dy), (cx + dx, cy + dy)]


def nearest(colour, palette, tolerance=60):
    """The key of the palette colour within `tolerance` (per channel) of
    `colour`, or None when none is that close."""
    best, best_distance = None, None
    for key, candidate in palette.items():
        distance = max(abs(a - b) for a, b in zip(colour, candidate))
        if best_distance is None or distance < best_distance:
            best, best_distance = key, distance
    return best if best_distance <= tolerance else None


def shown(image, palette, box=None):
    """The palette key that every probe point of `box` (x, y, width,
    height; the whole image when None) agrees on, or None."""
    points = probe_points(*(box or (0, 0, image.width, image.height)))
    if not all(0 <= x < image.width and 0 <= y < image.height
               for x, y in points):
        return None
    keys = {nearest(image.at(x, y), palette) for x, y in points}
    return keys.pop() if len(keys) == 1 else None


def windows(display):
    """(id, name, x, y, width, height) of each top-level window of
    `display`; the name as xwininfo gives it: a title in quotes, or
    "(has no name)"."""
    listing = subprocess.run(
        ["xwininfo", "-display", display, "-root", "-children"], check=True,
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
        timeout=10).stdout
    return [(match[1], match[2], *(int(v) for v in match.group(5, 6, 3, 4)))
            for match in re.finditer(
                r"^\s+(0x[0-9a-f]+) (.*?): \(.*?\)\s+(\d+)x(\d+)"
                r"\+(-?\d+)\+(-?\d+)", listing, re.M)]


def viewable(display, window):
    """Whether window `window` (its id) is mapped and all its parents are;
    False for one that is gone."""
    info = subprocess.run(["xwininfo", "-display", display, "-id", window],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True, timeout=10).stdout
    return "IsViewable" in info


def wait_for(display, palette, expected=None, timeout=15.0, settle=0.8):
    """Polls the screen until it has shown one palette key for `settle`
    seconds: `expected`, or any key when that is None. Gives up after
    `timeout` seconds. Gives the key shown last (None for no page) and that
    Image."""
    deadline = time.monotonic() + timeout
    key, since = None, None
    while True:
        image = grab(display)
        current = shown(image, palette)
        now = time.monotonic()
        unwanted = expected is not None and current != expected
        if current is None or current != key or unwanted:
            key, since = current, now
        elif now - since >= settle:
            return current, image
        if now >= deadline:
            return current, image
        time.sleep(0.15)


def first_seen(display, palette, expected, timeout=15.0):
    """Polls the screen until it shows palette key `expected`. Gives the
    monotonic time it was first seen, or None after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if shown(grab(display), palette) == expected:
            return time.monotonic()
        time.sleep(0.05)
    return None


def page_box(image, colour, tolerance=60):
    """(x, y, width, height) of the page of `colour` that covers the middle
    of the screen, found along the middle row and then along a column near
    the page's right edge, where a line's mark or a page number is not;
    None when the middle is not that colour."""
    def near(x, y):
        return max(abs(a - b) for a, b in
                   zip(image.at(x, y), colour)) <= tolerance

    row = image.height // 2
    xs = [x for x in range(image.width) if near(x, row)]
    if not xs:
        return None
    left, right = xs[0], xs[-1]
    column = left + (right - left) * 7 // 8
    ys = [y for y in range(image.height) if near(column, y)]
    return left, ys[0], right - left + 1, ys[-1] - ys[0] + 1


def tint(colour, base, tinge, tolerance=12):
    """How much of `tinge` is blended over `base` in `colour` (0 none, 1
    all), or None when `colour` is no such blend."""
    offsets = [t - b for t, b in zip(tinge, base)]
    spread = sum(d * d for d in offsets)
    share = sum((c - b) * d
                for c, b, d in zip(colour, base, offsets)) / spread
    worst = max(abs(c - b - share * d)
                for c, b, d in zip(colour, base, offsets))
    return share if worst <= tolerance else None
