"""A private X server (Xvfb) for one run, and pictures of its screen.

Used by the window test of `scribix run --gui` and by scripts/screenshots.
"""
import os
import re
import subprocess
import time


class Xvfb:
    """Starts Xvfb on a free display number; stops it on exit from the with block."""

    def __init__(self, width=1024, height=768):
        self.size = (width, height)

    def __enter__(self):
        # -noreset: by default the server starts over when its last client leaves, and a client
        # connecting at that moment is refused (each xwininfo below is such a last client).
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % self.size, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()

    def env(self):
        env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def find_window(self, size, process=None, timeout=60.0):
        """The (x, y) of the first mapped window of that client size, waiting for it to appear
        while process (a Popen whose window it is), when given, is still running."""
        pattern = re.compile(r"\s%dx%d\+(-?\d+)\+(-?\d+)\s" % size)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if process is not None and process.poll() is not None:
                _, stderr = process.communicate()
                raise RuntimeError("the program ended (status %d) before its %dx%d window appeared: %s"
                                   % (process.returncode, size[0], size[1], stderr))
            tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.env(), capture_output=True, text=True).stdout
            found = pattern.search(tree)
            if found:
                return int(found.group(1)), int(found.group(2))
            time.sleep(0.02)
        raise RuntimeError("no window of %dx%d appeared" % size)

    def grab(self, window="root"):
        """The screen, or the window of that id (its own contents, whatever covers it), as a Picture."""
        which = ["-root"] if window == "root" else ["-id", window]
        xwd = subprocess.run(["xwd", *which, "-silent"], env=self.env(), capture_output=True, check=True).stdout
        ppm = subprocess.run(["xwdtopnm"], input=xwd, capture_output=True, check=True).stdout
        # A screen with a 32-bit window on it comes out at 16 bits a sample, and a window of
        # greys only as a grey map.
        ppm = subprocess.run(["pamdepth", "255"], input=ppm, capture_output=True, check=True).stdout
        ppm = subprocess.run(["ppmtoppm"], input=ppm, capture_output=True, check=True).stdout
        return Picture(ppm)


class Picture:
    """A binary PPM (P6, 8 bits) with its pixels as (r, g, b)."""

    def __init__(self, ppm):
        fields, at = [], 0
        while len(fields) < 4:
            while ppm[at:at + 1].isspace():
                at += 1
            if ppm[at:at + 1] == b"#":
                at = ppm.index(b"\n", at)
                continue
            end = at
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[at:end])
            at = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit P6 picture: %r" % fields)
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = ppm[at + 1:]
        self.ppm = ppm

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def crop_png(self, path, x, y, width, height):
        """Writes a part of the picture as PNG (through netpbm)."""
        cut = subprocess.run(["pamcut", str(x), str(y), str(width), str(height)], input=self.ppm,
                             capture_output=True, check=True).stdout
        png = subprocess.run(["pnmtopng"], input=cut, capture_output=True, check=True).stdout
        with open(path, "wb") as out:
            out.write(png)
