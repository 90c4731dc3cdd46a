"""What an X display shows: screenshots and the colour of a few points, read
from outside the programs on it with ImageMagick's `import`."""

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


def grab(display):
    """The whole screen of `display`."""
    data = subprocess.run(
        ["import", "-display", display, "-window", "root", "-depth", "8",
         "ppm:-"], check=True, stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL, timeout=30).stdout
    return parse_ppm(data)


def save(display, path):
    subprocess.run(["import", "-display", display, "-window", "root",
                    str(path)], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=30)


def probe_points(image):
    """The centre and four points around it, well inside a page that fills
    most of the screen's height."""
    cx, cy = image.width // 2, image.height // 2
    dx, dy = image.width // 20, image.height // 8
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


def shown(image, palette):
    """The palette key that every probe point agrees on, or None."""
    keys = {nearest(image.at(x, y), palette) for x, y in probe_points(image)}
    return keys.pop() if len(keys) == 1 else None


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
