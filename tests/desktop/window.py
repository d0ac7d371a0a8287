"""The program's main window as a person and a screen reader meet it, on a desktop.py session.

MainWindow starts a copy of the program on a given session and finds its controls through the
accessibility tree; `evidence` keeps a screenshot of a failing step. Beside them sit the small
readers the tests and the measurements share (files, the program's /proc figures, its X
windows, the ink on a screenshot) and the pieces of an entry point: the common options and the
desktop a run owns.
"""

import argparse
import contextlib
import os
import signal
import subprocess
import sys
import tempfile
import time

import desktop
from desktop import extents, has_state, text_of, wait_for

TITLE = "QUINDEL - Arvelon Tally"
COUNT = "Count Prime Numbers"
STOP = "STOP"
IDLE_POLL = 0.5  # how often a long run is looked at: the tree is not read while it counts


def role(name):
    return getattr(desktop.pyatspi, "ROLE_" + name)


class MainWindow:
    """The program's main window, found by its controls' accessible names."""

    def __init__(self, session, program, extra_env=None, accessible=True, ignored=(),
                 launcher=()):
        self.session = session
        self.app = session.start(program, accessible, extra_env, ignored=ignored,
                                 launcher=launcher)
        self.window = session.wait_window(TITLE)
        if accessible:
            self.frame = self.app.wait(role("FRAME"), TITLE)


    def control(self, kind, name):
        return self.app.wait(role(kind), name, self.frame)

    def button(self, name):
        return self.control("PUSH_BUTTON", name)

    def count_button(self):
        return wait_for("the count button", lambda: self.app.find(role("PUSH_BUTTON"), COUNT)
                        or self.app.find(role("PUSH_BUTTON"), STOP))

    def field(self):
        return self.control("SPIN_BUTTON", None)

    def result(self, caption):
        """The label that follows its caption label in the window."""
        label = self.control("LABEL", caption)
        parent = label.parent
        return parent.getChildAtIndex(label.getIndexInParent() + 1)

    def results(self):
        return tuple(text_of(self.result(c)) for c in
                     ("Last Prime Number:", "Total Number of Prime Numbers:", "Elapsed Time:"))

    def caption(self):
        return self.count_button().name

    def wait_caption(self, caption, interval=0.05):
        wait_for(f'the count button to read "{caption}"', lambda: self.caption() == caption,
                 seconds=120, interval=interval)

    def wait_results(self, last, count):
        """Waits, looking only now and then, until the run has ended with these results."""
        def done():
            return self.caption() == COUNT and self.results()[:2] == (last, count)
        try:
            wait_for(f"the run to end at {last} / {count}", done, seconds=120,
                     interval=IDLE_POLL)
        except desktop.Timeout as error:
            raise AssertionError(f"{error}; labels {self.results()}, button {self.caption()!r}")

    def set_limit(self, text):
        """Selects the field's whole text and types `text` over it."""
        self.session.click(self.field())
        self.session.key("ctrl+a")
        self.session.key("BackSpace")
        if text:
            self.session.type(text)
        wait_for(f"the field to read {text!r}", lambda: text_of(self.field()) == text)

    def choose(self, name):
        self.session.click(self.control("RADIO_BUTTON", name))
        wait_for(f'"{name}" checked', lambda: has_state(
            self.control("RADIO_BUTTON", name), desktop.pyatspi.STATE_CHECKED))

    def focus(self, accessible, keys, most=10):
        """Presses `keys` until `accessible` has the focus."""
        for _ in range(most):
            if has_state(accessible, desktop.pyatspi.STATE_FOCUSED):
                return
            self.session.key(keys)
            time.sleep(0.1)
        raise AssertionError(f"{accessible.name!r} never got the focus by {keys}")

    def count_to(self, limit, last, count):
        self.set_limit(limit)
        self.session.key("Return")
        self.wait_results(last, count)

    def type_save_name(self, typed):
        """Opens the save dialog from "Save to File..." and types `typed` as the name."""
        self.session.click(self.button("Save to File..."))
        wait_for("the save dialog", lambda: self.app.find(role("DIALOG")))
        self.session.type(typed)

    def save_as(self, typed):
        """Saves through the dialog under the name `typed`."""
        self.type_save_name(typed)
        self.session.key("Return")

    def close(self):
        return self.app.close()


@contextlib.contextmanager
def evidence(session, label):
    """Keeps a screenshot of a failing step and names it in the failure."""
    try:
        yield
    except Exception as error:
        path = session.screenshot(label.replace(" ", "_").replace("/", "_"))
        raise AssertionError(f"{error} (screenshot: {path})") from error


# Reading the accessibility tree and the screen.

def slow_disk(shim, folder=None, delay_ms=3000):
    """The environment in which every sync in `folder` takes `delay_ms`, as on a USB stick, or
    every sync of the program without a folder, as on a slow home disk: the sync shim preloaded."""
    environment = {"LD_PRELOAD": os.path.abspath(shim), "ARVELON_SYNC_DELAY_MS": str(delay_ms)}
    if folder is not None:
        environment["ARVELON_SLOW_FOLDER"] = folder
    return environment


def longest_read(accessible, until, interval=0.05):
    """Reads `accessible` as a screen reader does, every `interval` until `until()` holds;
    gives the longest that a read took."""
    longest = 0.0
    while not until():
        started = time.monotonic()
        text_of(accessible)
        longest = max(longest, time.monotonic() - started)
        time.sleep(interval)
    return longest


def find_all(within, kind):
    return desktop.pyatspi.findAllDescendants(
        within, lambda a: kind is None or a.getRole() == kind)


def program_windows(window, popups_only=False):
    """Geometries of the program's visible X windows (only the popups if asked)."""
    session = window.session
    found = []
    for shown in session.x("xdotool", "search", "--onlyvisible", "--pid",
                           str(window.app.process.pid), check=False).split():
        if not popups_only or "Override Redirect State: yes" in session.x("xwininfo", "-id",
                                                                          shown):
            found.append(session.geometry(shown))
    return found


def popup(window):
    """Geometry of the program's open popup menu, or None."""
    menus = program_windows(window, popups_only=True)
    return menus[0] if menus else None


def ink_height(screenshot, field, scale):
    """Height in screen pixels of the dark text inside the field, its frame and arrows left out."""
    x, y, width, height = (round(v * scale) for v in extents(field))
    inset = round(3 * scale)
    arrows = round(20 * scale)
    box = f"{width - 2 * inset - arrows}x{height - 2 * inset}+{x + inset}+{y + inset}"
    trimmed = subprocess.run(
        ["convert", screenshot, "-crop", box, "+repage", "-colorspace", "gray",
         "-threshold", "50%", "-format", "%@", "info:"],
        capture_output=True, text=True, check=True).stdout
    return int(trimmed.split("x")[1].split("+")[0])


# Reading files and the program's process.

def read_bytes(path):
    try:
        with open(path, "rb") as saved:
            return saved.read()
    except FileNotFoundError:
        return None


def primes_up_to(limit):
    composite = bytearray(limit + 1)
    for n in range(2, int(limit ** 0.5) + 1):
        if not composite[n]:
            composite[n * n::n] = b"\x01" * len(range(n * n, limit + 1, n))
    return [n for n in range(2, limit + 1) if not composite[n]]


def status_bytes(pid, field):
    """A figure of /proc/<pid>/status in bytes."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024
    raise AssertionError(f"no {field} line")


def data_in_use(pid):
    """What RLIMIT_DATA is checked against."""
    return status_bytes(pid, "VmData")


def thread_count(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


SCHED_BATCH = 3


def thread_states(pid):
    """{thread id: (processor ticks, nice value, scheduling policy)} from /proc/<pid>/task."""
    states = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except FileNotFoundError:
            continue  # the thread ended meanwhile
        states[int(tid)] = (int(fields[11]) + int(fields[12]), int(fields[16]), int(fields[38]))
    return states


def settled_data(pid):
    """VmData when it has not changed over half a second, else None."""
    before = data_in_use(pid)
    time.sleep(0.5)
    return before if data_in_use(pid) == before else None


# Entry points.

def command_line(description):
    """The options every entry point takes: the program, and where screenshots go."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--program", required=True)
    parser.add_argument("--artefacts", default=tempfile.gettempdir())
    return parser


def private_desktop(artefacts, name, activation=True):
    """The run's own desktop, named `name` in its screenshots. A terminated run still takes it
    down (Session.__exit__)."""
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    return desktop.Session(artefacts, name, activation)
