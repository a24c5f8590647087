"""The windows of `scribix` under a real window manager (openbox) on a private X server: the
progress window of `run --gui` has a frame with its caption and no close, minimise or maximise
button, and stands centred on the screen; Escape in it cancels the fill, which ends with the
records written so far. The about box of `design --gui` gets the manager's frame with a close
button and closes by Escape.

    window_manager_test.py SCRIBIX SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(sys.argv[2], "scripts", "lib"))
from xvfb import Xvfb  # noqa: E402

CAPTION = (0x99, 0xB4, 0xD1)  # clActiveCaption, the caption bar the window draws


def prop(x, window, name):
    return subprocess.run(["xprop", "-id", window, name], env=x.env(), capture_output=True, text=True).stdout


def window_named(x, pattern, process, timeout=60.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError("the program ended (status %d) before its window %r appeared"
                               % (process.returncode, pattern))
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern], env=x.env(),
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[-1]
        time.sleep(0.05)
    raise RuntimeError("no window %r appeared" % pattern)


def geometry(x, window):
    info = subprocess.run(["xwininfo", "-id", window], env=x.env(), capture_output=True, text=True).stdout
    return [int(re.search(key + r":\s+(-?\d+)", info).group(1))
            for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]


def key(x, window, name):
    """Activates the window through the manager and presses a key, as the keyboard does."""
    subprocess.run(["xdotool", "windowactivate", "--sync", window], env=x.env(), capture_output=True)
    subprocess.run(["xdotool", "key", name], env=x.env(), check=True)


def progress_window(x, scribix, example, out):
    run = subprocess.Popen(
        [scribix, "run", "--gui", "--template", os.path.join(example, "sales.docx"), "--db",
         os.path.join(example, "sales.db"), "--sql", "select a.* from sales a, sales b, sales c", "--titles",
         "--out", out], env=x.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        window = window_named(x, "^正在进行打印$", run)
        time.sleep(0.5)  # managed and painted
        left, top, width, height = geometry(x, window)
        assert (width, height) == (365, 158), (width, height)
        extents = prop(x, window, "_NET_FRAME_EXTENTS")
        assert re.search(r"= 0, 0, 0, 0", extents), "the manager framed the window: " + extents
        assert (left, top) == ((x.size[0] - 365) // 2, (x.size[1] - 158) // 2), (left, top)
        # The caption at the left of the caption bar, once painted, and nothing right of it, where
        # a title bar's buttons would be.
        deadline = time.monotonic() + 30
        while True:
            picture = x.grab()
            caption = [picture.pixel(left + i, top + 3 + 9) for i in range(3, 120)]
            if CAPTION in caption and sum(p != CAPTION for p in caption) > 3:
                break
            assert time.monotonic() < deadline, "the caption bar was not painted: %r" % caption[:8]
            time.sleep(0.1)
        row = [picture.pixel(left + i, top + 3 + 9) for i in range(250, 362)]
        assert all(p == CAPTION for p in row), "something drawn at the right of the caption: %r" % row
        # Alt+F4, the manager's close, leaves it; Escape cancels the fill.
        key(x, window, "alt+F4")
        time.sleep(0.3)
        assert run.poll() is None, "the window's close from the manager ended the run"
        key(x, window, "Escape")
        stdout, stderr = run.communicate(timeout=120)
    finally:
        if run.poll() is None:
            run.kill()
    assert run.returncode == 3 and "scribix run: cancelled" in stderr, (run.returncode, stderr)
    assert stdout.strip().endswith("0001-Document1.docx"), stdout


def about_box(x, scribix, example, folder):
    form = os.path.join(folder, "sales.dfm")
    shutil.copyfile(os.path.join(example, "sales.dfm"), form)
    design = subprocess.Popen([scribix, "design", "--gui", form], env=x.env(), cwd=folder,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        window = window_named(x, "scribix design", design)
        for k in ("Down", "Tab"):
            key(x, window, k)
        subprocess.run(["xdotool", "type", "About"], env=x.env(), check=True)
        key(x, window, "ctrl+Return")
        box = window_named(x, "^Scribix $", design)
        time.sleep(0.3)
        actions = prop(x, box, "_NET_WM_ALLOWED_ACTIONS")
        assert "_NET_WM_ACTION_CLOSE" in actions, actions
        assert "MAXIMIZE" not in actions, actions
        extents = prop(x, box, "_NET_FRAME_EXTENTS")
        assert not re.search(r"= 0, 0, 0, 0", extents), "the about box has no frame: " + extents
        key(x, box, "Escape")
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--name", "^Scribix $"], env=x.env(),
                capture_output=True).stdout.strip():
            time.sleep(0.05)
        assert time.monotonic() < deadline, "Escape did not close the about box"
    finally:
        design.terminate()
        design.wait()


def main():
    scribix, source = sys.argv[1], sys.argv[2]
    if not shutil.which("openbox"):
        print("openbox is not installed (scripts/setup installs it)")
        return 77
    example = os.path.join(source, "examples", "sales")
    with tempfile.TemporaryDirectory() as folder, Xvfb() as x:
        home = os.path.join(folder, "home")
        os.makedirs(home)
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(x.env(), HOME=home),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 20  # openbox owns the screen once it names itself
            while "_NET_SUPPORTING_WM_CHECK(WINDOW)" not in subprocess.run(
                    ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=x.env(), capture_output=True,
                    text=True).stdout:
                assert time.monotonic() < deadline and wm.poll() is None, "openbox did not start"
                time.sleep(0.05)
            progress_window(x, scribix, example, folder)
            about_box(x, scribix, example, folder)
        finally:
            wm.terminate()
            wm.wait()
    print("progress window: own frame, no buttons, centred; about box: the manager's frame with close")
    return 0


if __name__ == "__main__":
    sys.exit(main())
