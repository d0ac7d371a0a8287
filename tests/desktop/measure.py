"""Times counts through the real window on a private desktop, and what a long count's list costs.

Run with Debian's python (it has pyatspi):
    /usr/bin/python3 tests/desktop/measure.py --program build/arvelon-tally [--artefacts DIR]
prints the elapsed time of Fast counts to 100000 with and without the accessibility bridge, and
of Fastest counts to 10^7, the resident memory a Fastest count to 10^8 adds with its list, and
the time its save takes, into a folder under the current one. Screenshots of the Fastest counts
go to DIR. With --slow-disk build/tests/support/libsync_shim.so it measures instead how long the
window leaves a screen reader waiting while a list of 78,498 primes is saved to a folder whose
every sync takes 3 s, as on a USB stick. With --fastest [OTHER ...] it times Fastest counts to
10^7 and 10^8, three each, of the program and of the others in turn; with --every-core, Fastest
counts to 10^8 under `taskset -c 0` and on every processor, alternately, and compares their
saved lists.
"""

import filecmp
import os
import shutil
import statistics
import sys
import tempfile
import time

from desktop import text_of, wait_for
from window import MainWindow, command_line, private_desktop, slow_disk, status_bytes


def resident_bytes(pid):
    return status_bytes(pid, "VmRSS")


def busy_period(app, quiet=0.3):
    """Waits, without reading the program, until it has used no processor time for `quiet`
    seconds; returns (seconds from the call to its last busy moment, processor seconds used)."""
    start = time.monotonic()
    first = last = app.cpu_ticks()
    last_busy = start
    while time.monotonic() - last_busy < quiet:
        time.sleep(0.02)
        now = app.cpu_ticks()
        if now != last:
            last, last_busy = now, time.monotonic()
    ticks = os.sysconf("SC_CLK_TCK")
    return last_busy - start, (last - first) / ticks


def measure(session, program):
    """Fast counts to 100000 with the accessibility bridge on and off, three of each, then three
    Fastest counts to 10^7. Qt reads the desktop's accessibility status only at start, so the
    bridge-off copy cannot be read afterwards: Fast counts are timed from outside (press to last
    busy moment, processor time), and each readable copy's own elapsed label is printed after its
    run. Nothing reads the program while it counts."""
    for accessible in (True, False):
        for attempt in range(1, 4):
            window = MainWindow(session, program, accessible=accessible)
            session.activate(window.window)
            session.key("alt+c")
            wall, processor = busy_period(window.app)
            label = ""
            if accessible:
                window.wait_results("99991", "9592")
                label = f", elapsed label {window.results()[2]}"
            bridge = "on " if accessible else "off"
            print(f"Fast to 100000, accessibility {bridge} run {attempt}: busy {wall:.2f} s, "
                  f"processor {processor:.2f} s{label}", flush=True)
            window.close()
    for attempt in range(1, 4):
        window = MainWindow(session, program)
        session.activate(window.window)
        window.choose("Fastest")
        window.set_limit("10000000")
        session.key("Return")
        wall, processor = busy_period(window.app)
        window.wait_results("9999991", "664579")
        print(f"Fastest to 10^7 run {attempt}: busy {wall:.2f} s, processor {processor:.2f} s, "
              f"elapsed label {window.results()[2]}", flush=True)
        session.screenshot(f"fastest-{attempt}")
        window.close()
    window = MainWindow(session, program)
    session.activate(window.window)
    window.choose("Fastest")
    window.set_limit("100000000")
    before = resident_bytes(window.app.process.pid)
    session.key("Return")
    busy_period(window.app)
    window.wait_results("99999989", "5761455")
    gained = resident_bytes(window.app.process.pid) - before
    print(f"Fastest to 10^8 with the list kept: resident memory grew {gained / 2**20:.1f} MiB, "
          f"{gained / 5761455:.2f} bytes a prime; elapsed label {window.results()[2]}", flush=True)
    path = os.path.join(tempfile.mkdtemp(dir=os.getcwd()), "primes.txt")
    window.type_save_name(path)
    started = time.monotonic()
    session.key("Return")
    wait_for("the saved list", lambda: os.path.exists(path), seconds=120, interval=0.005)
    print(f"Saving that list: {time.monotonic() - started:.2f} s from the dialog's Return to the "
          f"file in place, {os.path.getsize(path) / 1e6:.1f} MB", flush=True)
    shutil.rmtree(os.path.dirname(path))
    window.close()


def measure_slow_save(session, program, shim):
    """The longest of the screen reader's queries, one every 50 ms for 10 s from the save
    dialog's Return, while every sync in the save's folder takes 3 s."""
    folder = tempfile.mkdtemp(dir=session.home)
    path = os.path.join(folder, "primes.txt")
    window = MainWindow(session, program, extra_env=slow_disk(shim, folder))
    window.choose("Fastest")
    window.count_to("1000000", "999983", "78498")
    elapsed = window.result("Elapsed Time:")
    window.save_as(path)
    started = time.monotonic()
    longest = 0.0
    while time.monotonic() - started < 10:
        asked = time.monotonic()
        text_of(elapsed)
        longest = max(longest, time.monotonic() - asked)
        time.sleep(0.05)
    print(f"Saving to a slow disk: the longest query waited {longest:.3f} s; "
          f"the file is {'in place' if os.path.exists(path) else 'missing'}", flush=True)
    window.close()


def timed_fastest(session, program, limit, last, count, launcher=(), save_to=None):
    """One Fastest count to `limit` in a new copy of the program, nothing reading the window
    while it counts; returns its own elapsed label in seconds, after saving the list to
    `save_to` if given."""
    window = MainWindow(session, program, launcher=launcher)
    session.activate(window.window)
    window.choose("Fastest")
    window.set_limit(limit)
    session.key("Return")
    busy_period(window.app)
    window.wait_results(last, count)
    label = window.results()[2]
    if save_to:
        window.save_as(save_to)
        wait_for("the saved list", lambda: os.path.exists(save_to), seconds=120)
    window.close()
    return float(label.split()[0].replace(",", "."))


def measure_fastest(session, programs):
    """Fastest counts to 10^7 and 10^8 with each program in turn, three rounds: the elapsed
    labels and their medians."""
    for limit, last, count in (("10000000", "9999991", "664579"),
                               ("100000000", "99999989", "5761455")):
        times = {program: [] for program in programs}
        for _ in range(3):
            for program in programs:
                times[program].append(timed_fastest(session, program, limit, last, count))
        for program, seconds in times.items():
            print(f"Fastest to {limit}, {program}: {seconds} s, median "
                  f"{statistics.median(seconds)} s", flush=True)


def measure_every_core(session, program):
    """Fastest counts to 10^8 on one processor (taskset -c 0) and on every one, alternately,
    three pairs; both lists are saved and compared byte for byte."""
    folder = tempfile.mkdtemp(dir=os.getcwd())
    ratios = []
    for attempt in range(1, 4):
        paths = [os.path.join(folder, f"{name}-{attempt}.txt") for name in ("one", "every")]
        one = timed_fastest(session, program, "100000000", "99999989", "5761455",
                            launcher=("taskset", "-c", "0"), save_to=paths[0])
        every = timed_fastest(session, program, "100000000", "99999989", "5761455",
                              save_to=paths[1])
        same = filecmp.cmp(*paths, shallow=False)
        ratios.append(every / one)
        print(f"Fastest to 10^8, pair {attempt}: one processor {one} s, every processor "
              f"({len(os.sched_getaffinity(0))}) {every} s, ratio {every / one:.3f}; saved lists "
              f"{'the same' if same else 'DIFFERENT'}", flush=True)
        for path in paths:
            os.remove(path)
    print(f"median ratio {statistics.median(ratios):.3f}", flush=True)
    shutil.rmtree(folder)


def main():
    parser = command_line(__doc__.splitlines()[0])
    parser.add_argument("--slow-disk", metavar="SHIM",
                        help="the sync shim; measures a save to a slow disk alone")
    parser.add_argument("--fastest", nargs="*", metavar="PROGRAM",
                        help="times Fastest counts alone, of --program and these in turn")
    parser.add_argument("--every-core", action="store_true",
                        help="times Fastest to 10^8 on one processor and on every one")
    options = parser.parse_args()
    with private_desktop(options.artefacts, "measure") as session:
        if options.slow_disk:
            measure_slow_save(session, options.program, options.slow_disk)
        elif options.fastest is not None:
            measure_fastest(session, [options.program, *options.fastest])
        elif options.every_core:
            measure_every_core(session, options.program)
        else:
            measure(session, options.program)
    return 0


if __name__ == "__main__":
    sys.exit(main())
