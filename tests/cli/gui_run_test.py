"""`scribix run --gui` under Xvfb on the bundled example: the progress window appears centred,
and a picture taken part way through the fill shows the record gauge filled with its colour up
to its share and its background past it; the run then ends normally. Ctrl-C while the window
is up cancels at the next record, as without --gui: the document is kept and listed, exit 3.
Without a display, `run --gui` and `design --gui` say so and exit 2.

    gui_run_test.py SCRIBIX SOURCE_DIR
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(sys.argv[2], "scripts", "lib"))
from xvfb import Xvfb  # noqa: E402

FUCHSIA, INFO_BK = (255, 0, 255), (255, 255, 225)
# Where the record gauge's inside is in the window: inside the window's own frame (3-pixel
# border, 19-pixel caption), the panel at (5, 3), the gauge at (12, 79) in it, inside its 1-pixel
# frame; a row above its percentage text.
GAUGE_X, GAUGE_Y, GAUGE_WIDTH = 3 + 5 + 12 + 1, 3 + 19 + 3 + 79 + 2, 331


def filled_share(picture, x, y):
    """How many pixels of the gauge row are filled; None when the row is not a gauge part way."""
    row = [picture.pixel(x + i, y) for i in range(GAUGE_WIDTH)]
    filled = 0
    while filled < GAUGE_WIDTH and row[filled] == FUCHSIA:
        filled += 1
    if not 0 < filled < GAUGE_WIDTH or any(p != INFO_BK for p in row[filled:]):
        return None
    return filled


def expect_no_display(scribix, example):
    """No display, a display name that is none, one that is not there, and a Qt platform that
    does not exist: each is told before Qt starts (which would end the process), with exit 2."""
    bare = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    cases = [({}, "no display"),
             ({"DISPLAY": "garbage"}, "DISPLAY=garbage names no X11 display"),
             ({"DISPLAY": "nohost.invalid:0"}, "the X11 display nohost.invalid:0 cannot be opened"),
             ({"QT_QPA_PLATFORM": "nosuch"}, "QT_QPA_PLATFORM=nosuch: Qt has no platform plugin nosuch (it has ")]
    for more, reason in cases:
        for args in (["run", "--gui", os.path.join(example, "sales.dfm")],
                     ["design", "--gui", os.path.join(example, "sales.dfm")]):
            done = subprocess.run([scribix, *args], env={**bare, **more}, capture_output=True, text=True, timeout=60)
            assert done.returncode == 2, (more, args, done.returncode, done.stderr)
            assert "--gui: cannot show windows: " + reason in done.stderr, (more, done.stderr)


def expect_interrupt_cancels(scribix, example, x):
    with tempfile.TemporaryDirectory() as out:
        run = subprocess.Popen(
            [scribix, "run", "--gui", "--template", os.path.join(example, "sales.docx"),
             "--db", os.path.join(example, "sales.db"), "--sql", "select a.* from sales a, sales b, sales c limit 1000000",
             "--out", out],
            env=x.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            x.find_window((365, 158), run)
            run.send_signal(signal.SIGINT)
            stdout, stderr = run.communicate(timeout=120)
        finally:
            if run.poll() is None:
                run.kill()
        assert run.returncode == 3, (run.returncode, stderr)
        assert "cancelled" in stderr, stderr
        document = os.path.join(out, "0001-Document1.docx")
        assert stdout == document + "\n", stdout
        assert os.path.getsize(document) > 0


def main():
    scribix, source = sys.argv[1], sys.argv[2]
    example = os.path.join(source, "examples", "sales")
    expect_no_display(scribix, example)
    with tempfile.TemporaryDirectory() as out, Xvfb() as x:
        # The example's sales, written over and over, so that the window stays up a while.
        run = subprocess.Popen(
            [scribix, "run", "--gui", "--template", os.path.join(example, "sales.docx"),
             "--db", os.path.join(example, "sales.db"), "--sql", "select a.* from sales a, sales b limit 40000",
             "--titles", "--out", out],
            env=x.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            left, top = x.find_window((365, 158), run)
            width, height = x.size
            assert (left, top) == ((width - 365) // 2, (height - 158) // 2), (left, top)
            share = None
            deadline = time.monotonic() + 60
            while share is None and time.monotonic() < deadline:
                share = filled_share(x.grab(), left + GAUGE_X, top + GAUGE_Y)
            assert share is not None, "no picture showed the record gauge part way"
            stdout, stderr = run.communicate(timeout=120)
        finally:
            if run.poll() is None:
                run.kill()
        assert run.returncode == 0, stderr
        assert stdout.strip().endswith("0001-Document1.docx"), stdout
        expect_interrupt_cancels(scribix, example, x)
    print("record gauge filled over %d of %d pixels when grabbed" % (share, GAUGE_WIDTH))


if __name__ == "__main__":
    main()
