"""User paths through the real program on a private desktop, read as a screen reader reads it.

Run with Debian's python (it has pyatspi):
    /usr/bin/python3 tests/desktop/paths.py --program build/arvelon-tally --loopback PROGRAM
        --server PROGRAM --sync-shim LIBRARY --artefacts DIR GROUP
GROUP is one of the TestCase classes below; each runs on a desktop of its own. The window they
drive is window.py's MainWindow; measure.py times counts through the same window.
"""

import argparse
import configparser
import fcntl
import glob
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import bus
import desktop
from desktop import extents, has_state, labelled_by, text_of, wait_for
from window import (COUNT, IDLE_POLL, STOP, TITLE, MainWindow, command_line, evidence, find_all,
                    ink_height, longest_read, popup, primes_up_to, private_desktop,
                    program_windows, read_bytes, role, settled_data, slow_disk, thread_count,
                    thread_states, SCHED_BATCH)

SERVER_PORT = 18473

# This run's options and desktop, set by main.
options = argparse.Namespace()
session = None


def first_processors(count):
    """The first `count` processors this run may use, as taskset's list."""
    return ",".join(str(cpu) for cpu in sorted(os.sched_getaffinity(0))[:count])


class PathCase(unittest.TestCase):
    def setUp(self):
        self.windows = []

    def tearDown(self):
        for window in self.windows:
            window.close()

    def open(self, program=None, **kwargs):
        window = MainWindow(session, program or options.program, **kwargs)
        self.windows.append(window)
        return window

    def evidence(self, label):
        """Keeps a screenshot of a failing step on this run's desktop (window.evidence)."""
        return evidence(session, label)


class Counting(PathCase):
    """Counts started by mouse and keyboard, typed limits, and the keyboard after a stop."""

    def test_each_method_and_confirmation_counts_to_the_initial_limit(self):
        confirmations = {
            "click": lambda w: session.click(w.count_button()),
            "enter": lambda w: (session.click(w.field()), session.key("Return")),
            "space": lambda w: (w.focus(w.count_button(), "Tab"), session.key("space")),
        }
        for method in ("Slow", "Fast", "Fastest"):
            for how, confirm in confirmations.items():
                with self.subTest(method=method, confirm=how), \
                        self.evidence(f"count-{method}-{how}"):
                    window = self.open()
                    window.choose(method)
                    confirm(window)
                    window.wait_results("99991", "9592")
                    self.assertTrue(window.results()[2].endswith(" s"), window.results())
                    self.assertEqual(window.caption(), COUNT)
                    window.close()
                    self.windows.remove(window)

    def test_typed_limit_is_read_and_kept(self):
        presses = {
            "click": lambda w: session.click(w.count_button()),
            "tab-space": lambda w: (w.focus(w.count_button(), "Tab"), session.key("space")),
            "alt-c": lambda w: session.key("alt+c"),
            "other-window": self.press_after_other_window,
        }
        rows = [("", "0", "0"), ("0x1F", "31", "11"), ("$40", "61", "18"), ("-5", "0", "0"),
                ("  +97", "97", "25"), ("100 ", "0", "0")]
        window = self.open()
        for how, press in presses.items():
            for typed, last, count in rows:
                with self.subTest(press=how, typed=typed), self.evidence(f"limit-{how}-{typed}"):
                    window.count_to("10", "7", "4")
                    window.set_limit(typed)
                    press(window)
                    window.wait_results(last, count)
                    self.assertEqual(text_of(window.field()), typed)

    def press_after_other_window(self, window):
        other = desktop.spawn(["xmessage", "-title", "Other window", "other"],
                                 env=session.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            session.activate(session.wait_window("Other window"))
        finally:
            other.terminate()
            other.wait()
        session.activate(window.window)
        session.click(window.count_button())

    def test_limit_above_the_field_maximum_starts_a_run(self):
        window = self.open()
        with self.evidence("limit-above-maximum"):
            window.set_limit("2147483648")
            session.key("Return")
            window.wait_caption(STOP)
            self.assertEqual(text_of(window.field()), "2147483648")
            session.click(window.count_button())
            window.wait_caption(COUNT, IDLE_POLL)

    def test_space_after_a_stop_starts_again_and_keeps_the_focus(self):
        window = self.open()
        with self.evidence("space-after-stop"):
            window.choose("Infinite")
            button = window.count_button()
            window.focus(button, "Tab")
            for caption in (STOP, COUNT, STOP):
                session.key("space")
                window.wait_caption(caption)
                button = window.count_button()
                self.assertTrue(has_state(button, desktop.pyatspi.STATE_FOCUSED),
                                f"focus left the count button at {caption!r}")
            save = window.control("CHECK_BOX", "Save Prime Number List")
            self.assertTrue(has_state(save, desktop.pyatspi.STATE_CHECKED))
            session.key("space")
            window.wait_caption(COUNT, IDLE_POLL)

    def start_endless_run(self, window):
        window.choose("Infinite")
        session.click(window.count_button())
        window.wait_caption(STOP)

    def assert_ended_in_order(self, window, home=None):
        """The program ends with status 0, leaving no temporary file in `home` (its own)."""
        self.assertEqual(window.app.process.wait(30), 0)
        home = home or window.app.home
        left = [os.path.relpath(os.path.join(folder, name), home)
                for folder, _, names in os.walk(home) for name in names
                if name.endswith(".part") or ("config" in folder.split(os.sep)
                                               and not name.endswith(".ini"))]
        self.assertEqual(left, [])

    def assert_still_running(self, window, seconds, after):
        try:
            status = window.app.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return
        self.fail(f"the program ended {after}, with status {status}")

    def test_a_logout_or_ctrl_c_ends_the_program_in_order(self):
        """SIGHUP during an endless run and SIGINT while idle end the program as File > Exit
        does: promptly, with status 0, leaving no temporary file behind."""
        for name, number, during_run in (("SIGHUP", signal.SIGHUP, True),
                                         ("SIGINT", signal.SIGINT, False)):
            with self.subTest(signal=name), self.evidence(f"signal-{name}"):
                window = self.open()
                if during_run:
                    self.start_endless_run(window)
                time.sleep(1.5)  # the start-up check has opened and written its settings
                os.kill(window.app.process.pid, number)
                self.assert_ended_in_order(window)

    def test_a_signal_ignored_at_start_stays_ignored(self):
        """Started with nohup (SIGHUP ignored) or by a shell that ignores Ctrl+C for it (SIGINT
        ignored), the program counts on through that signal; SIGTERM still ends it in order."""
        for started, number in (("nohup", signal.SIGHUP), ("ctrl-c-ignored", signal.SIGINT)):
            with self.subTest(started=started), self.evidence(f"ignored-{started}"):
                window = self.open(ignored=(number,))
                self.start_endless_run(window)
                os.kill(window.app.process.pid, number)
                self.assert_still_running(window, 2, f"on {signal.Signals(number).name}")
                counted = window.results()[1]
                wait_for("the count to go on", lambda: window.results()[1] != counted,
                         interval=IDLE_POLL)
                self.assertEqual(window.caption(), STOP)
                os.kill(window.app.process.pid, signal.SIGTERM)
                self.assert_ended_in_order(window)

    def test_a_second_sigterm_does_not_cut_the_last_settings_write_short(self):
        """The start-up check's settings write is held up by another holder of the settings
        file's lock; a SIGTERM ends the loop and the program waits for that write, and a second
        SIGTERM then leaves it waiting: once the lock is free, the write lands and the program
        ends with status 0."""
        first = self.open()
        config = os.path.join(first.app.home, "config")
        settings = wait_for("the settings file",
                            lambda: glob.glob(f"{config}/ServiceModules/*.ini"))[0]
        first.close()
        self.windows.remove(first)
        with self.evidence("second-sigterm"), open(settings + ".lock", "w") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            window = self.open(extra_env={"XDG_CONFIG_HOME": config})
            wait_for("the check's write to start",
                     lambda: os.path.exists(settings + ".count-lock"))
            time.sleep(0.5)
            os.kill(window.app.process.pid, signal.SIGTERM)
            session.wait_no_window(TITLE)
            os.kill(window.app.process.pid, signal.SIGTERM)
            self.assert_still_running(window, 2, "on a second SIGTERM during the write")
            os.remove(held.name)
        self.assert_ended_in_order(window, first.app.home)
        stored = configparser.ConfigParser()
        stored.read(settings)
        self.assertEqual(stored["Settings"]["HowMany"], "2")  # this start counted after the first

    def test_a_marker_file_held_or_replaced_by_someone_else_does_not_hold_up_the_window(self):
        """Without a runtime folder the instance marker lives in the shared temporary folder,
        where anyone can make its file first: held exclusively, or a link, it is passed by."""
        temporary = tempfile.mkdtemp(dir=session.home)
        marker = os.path.join(temporary, f"QUINDEL_Arvelon_Tally-{os.getuid()}.lock")
        elsewhere = os.path.join(temporary, "elsewhere")
        env = {"XDG_RUNTIME_DIR": None, "TMPDIR": temporary}
        with open(marker, "w") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            with self.subTest(marker="held"), self.evidence("marker-held"):
                self.open(extra_env=env)
        os.remove(marker)
        os.symlink(elsewhere, marker)
        with self.subTest(marker="a link"), self.evidence("marker-link"):
            self.open(extra_env=env)
            self.assertFalse(os.path.exists(elsewhere), "the link was followed")

    def test_an_every_core_count_leaves_the_window_and_the_desktop_answering(self):
        """A Fastest count keeps one thread busy on each processor the program may use, each at a
        low priority, while the window's thread keeps the normal one: a screen reader's query is
        answered within 150 ms and the File menu opens."""
        window = self.open()
        with self.evidence("every-core"):
            window.choose("Fastest")
            window.set_limit("2000000000")  # far more than the test waits for
            pid = window.app.process.pid
            before = thread_states(pid)
            session.key("Return")
            time.sleep(2)  # nothing reads the window meanwhile
            after = thread_states(pid)
            # Threads that took more than a tenth of their time: the counting ones.
            busy = {tid: state for tid, state in after.items()
                    if state[0] - before.get(tid, (0,))[0] > 2 * os.sysconf("SC_CLK_TCK") // 10}
            busy.pop(pid, None)
            self.assertEqual(len(busy), len(os.sched_getaffinity(pid)), after)
            for tid, (_, nice, policy) in busy.items():
                self.assertTrue(nice >= 10 or policy == SCHED_BATCH, (tid, nice, policy))
            self.assertEqual(after[pid][1:], (0, 0), "the window's thread is not lowered")
            elapsed = window.result("Elapsed Time:")
            waits = []
            for _ in range(5):
                asked = time.monotonic()
                self.assertEqual(text_of(elapsed), "Loading...")
                waits.append(time.monotonic() - asked)
                time.sleep(0.2)
            self.assertLess(max(waits), 0.15, waits)
            session.click(window.app.wait(role("MENU_ITEM"), "File"))
            window.app.wait(role("MENU_ITEM"), "Exit", seconds=2)
            session.screenshot("every-core-file-menu")
            session.key("Escape")
            session.click(window.count_button())
            window.wait_caption(COUNT)

    def test_alt_c_from_the_save_button_leaves_the_focus_on_the_count_button(self):
        window = self.open()
        with self.evidence("alt-c-from-save"):
            window.count_to("100", "97", "25")
            window.choose("Infinite")
            window.focus(window.button("Save to File..."), "Tab")
            session.key("alt+c")
            window.wait_caption(STOP)
            self.assertTrue(has_state(window.count_button(), desktop.pyatspi.STATE_FOCUSED),
                            "the count button lost the focus when the run started")
            session.key("Return")
            window.wait_caption(COUNT, IDLE_POLL)
            self.assertEqual(session.window_ids("Arvelon Tally feedback"), [])


class Display(PathCase):
    """What the window system, the locale, the screen reader and the scale factor show."""

    def test_captions_as_the_window_system_shows_them(self):
        # A copy of the program without license.txt beside it, so that "License..." answers
        # with its box.
        folder = tempfile.mkdtemp(dir=session.home)
        program = shutil.copy(options.program, folder)
        window = self.open(program=program)
        with self.evidence("captions"):
            self.assertEqual(session.window_name(window.window), TITLE)
            session.click(window.button("Send Feedback..."))
            session.wait_window("Arvelon Tally feedback")
            session.type("A message")
            feedback = window.app.wait(role("DIALOG"), "Arvelon Tally feedback")
            email = [t for t in find_all(feedback, role("TEXT"))
                     if not has_state(t, desktop.pyatspi.STATE_MULTI_LINE)][0]
            session.click(email)
            session.type("a b")
            session.click(window.app.wait(role("PUSH_BUTTON"), "Send", feedback))
            session.wait_window("Failure")
            session.key("Return")
            session.wait_no_window("Failure")
            session.key("Escape")
            session.wait_no_window("Arvelon Tally feedback")

            session.click(window.button("About..."))
            about = session.wait_window("About Arvelon Tally")
            session.click(window.app.wait(role("PUSH_BUTTON"), "Info"))
            wait_for("the Info menu", lambda: popup(window))
            session.key("Up")  # the menu's last item, "License..."
            session.key("Return")
            session.wait_window("License")
            session.key("Return")
            session.wait_no_window("License")
            session.activate(about)
            session.key("Escape")
            session.wait_no_window("About Arvelon Tally")

    def test_the_window_belongs_to_its_desktop_entry(self):
        """A dock matches the window to the desktop file: the window's class is the file's
        StartupWMClass, and the window carries the file's id where Plasma and GNOME Shell read
        it; a start with a startup id, as a launcher makes it, ends its startup notification."""
        path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                            "example.quindel.ArvelonTally.desktop")
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(path)
        desktop_id = os.path.basename(path).removesuffix(".desktop")
        window = self.open()
        shown = session.x("xprop", "-id", window.window, "WM_CLASS", "_KDE_NET_WM_DESKTOP_FILE",
                          "_GTK_APPLICATION_ID")
        startup_class = entry["Desktop Entry"]["StartupWMClass"]
        self.assertIn(f'WM_CLASS(STRING) = "{startup_class}", "{startup_class}"', shown)
        for name in ("_KDE_NET_WM_DESKTOP_FILE", "_GTK_APPLICATION_ID"):
            self.assertIn(f'{name}(UTF8_STRING) = "{desktop_id}"', shown)
        self.assertEqual(entry["Desktop Entry"]["StartupNotify"], "true")

        # Started as a launcher starts a desktop file with StartupNotify: once its window shows,
        # the program sends the root window the startup notification's end, which ends the
        # launcher's busy cursor for it.
        with tempfile.TemporaryFile("w+") as log:
            listener = subprocess.Popen(["xev", "-root", "-event", "property"], env=session.env,
                                        stdout=log, stderr=subprocess.DEVNULL)
            try:
                time.sleep(0.5)  # xev has selected the root window's events
                self.open(extra_env={"DESKTOP_STARTUP_ID": "arvelon-test_TIME0"})

                def received():
                    log.seek(0)
                    return "(_NET_STARTUP_INFO_BEGIN)" in log.read()
                wait_for("the end of the startup notification", received)
            finally:
                listener.terminate()
                listener.wait()

    def test_tab_into_each_radio_group_lands_on_its_checked_button(self):
        """From the About button, Tab lands on "Fast", the checked method, then on "Specified:",
        the checked range, and Space there changes nothing; after the Right arrow has chosen
        "Fastest", Tab back lands on it."""
        window = self.open()
        with self.evidence("radio-tab"):
            focused = desktop.pyatspi.STATE_FOCUSED
            checked = desktop.pyatspi.STATE_CHECKED
            fast = window.control("RADIO_BUTTON", "Fast")
            fastest = window.control("RADIO_BUTTON", "Fastest")
            specified = window.control("RADIO_BUTTON", "Specified:")
            window.button("About...").queryComponent().grabFocus()
            wait_for("the About button's focus",
                     lambda: has_state(window.button("About..."), focused))
            session.key("Tab")
            wait_for('"Fast" focused', lambda: has_state(fast, focused))
            session.key("Tab")
            wait_for('"Specified:" focused', lambda: has_state(specified, focused))
            session.key("space")
            self.assertTrue(has_state(specified, checked))
            session.key("shift+Tab")
            wait_for('"Fast" focused again', lambda: has_state(fast, focused))
            session.key("Right")
            wait_for('"Fastest" chosen', lambda: has_state(fastest, checked))
            session.key("Tab")
            wait_for('"Specified:" focused again', lambda: has_state(specified, focused))
            session.key("shift+Tab")
            wait_for('"Fastest" focused', lambda: has_state(fastest, focused))

    def test_the_feedback_choice_by_keyboard_as_a_screen_reader_reads_it(self):
        """The message box has the focus as the window opens; Tab back reaches the like and
        dislike pair, Space and the arrows choose, and the accessibility tree reads two radio
        buttons with their checked state and the text boxes by their captions."""
        window = self.open()
        with self.evidence("feedback-keyboard"):
            session.click(window.button("Send Feedback..."))
            session.wait_window("Arvelon Tally feedback")
            feedback = window.app.wait(role("DIALOG"), "Arvelon Tally feedback")
            like = window.app.wait(role("RADIO_BUTTON"), "I like it!", feedback)
            dislike = window.app.wait(role("RADIO_BUTTON"), "I dislike it!", feedback)
            message = window.app.wait(role("TEXT"), "What did you like or dislike?", feedback)
            window.app.wait(role("TEXT"), "Include my e-mail:", feedback)
            checked = desktop.pyatspi.STATE_CHECKED
            focused = desktop.pyatspi.STATE_FOCUSED
            wait_for("the message box's focus", lambda: has_state(message, focused))
            session.key("shift+Tab")
            wait_for("the like panel's focus", lambda: has_state(like, focused))
            session.key("space")
            wait_for("like checked", lambda: has_state(like, checked))
            self.assertFalse(has_state(dislike, checked))
            session.key("Right")
            wait_for("dislike checked", lambda: has_state(dislike, checked)
                     and has_state(dislike, focused))
            self.assertFalse(has_state(like, checked))
            session.screenshot("feedback-choice-focused")
            session.key("Tab")
            wait_for("the message box's focus again", lambda: has_state(message, focused))
            session.key("Escape")
            session.wait_no_window("Arvelon Tally feedback")

    def test_locales_with_their_own_digits_read_and_step_in_ascii_digits(self):
        for locale in ("ar_EG.UTF-8", "fa_IR.UTF-8", "bn_BD.UTF-8", "hi_IN.UTF-8"):
            with self.subTest(locale=locale), self.evidence(f"locale-{locale}"):
                window = self.open(extra_env={"LANG": locale, "LC_ALL": locale})
                self.assertEqual(text_of(window.field()), "100000")
                session.click(window.count_button())
                window.wait_results("99991", "9592")
                session.click(window.field())
                session.key("Up")
                wait_for('the field to step to "100001"',
                         lambda: text_of(window.field()) == "100001", seconds=5)

    def test_screen_reader_reads_each_result_with_its_caption(self):
        window = self.open()
        with self.evidence("screen-reader"):
            window.count_to("100", "97", "25")
            accessibles = find_all(window.frame, None)
            for caption, matches in (("Last Prime Number:", lambda v: v == "97"),
                                     ("Total Number of Prime Numbers:", lambda v: v == "25"),
                                     ("Elapsed Time:", lambda v: v.endswith(" s"))):
                with self.subTest(caption=caption):
                    readings = [a for a in accessibles
                                if caption not in (a.name, text_of(a))
                                and (matches(a.name) or matches(text_of(a))
                                     or matches(a.name.replace(caption, "").strip()))]
                    self.assertTrue(
                        any(caption in labelled_by(a) or caption in a.name for a in readings),
                        f"no accessible reads the value with its caption {caption!r}")

    def test_field_text_grows_with_the_scale_factor(self):
        heights = {}
        for scale in (1, 1.25, 1.5, 2):
            with self.subTest(scale=scale), self.evidence(f"scale-{scale}"):
                window = self.open(extra_env={"QT_SCALE_FACTOR": str(scale)})
                shot = session.screenshot(f"scale-{scale}")
                heights[scale] = ink_height(shot, window.field(), scale)
                window.close()
                self.windows.remove(window)
        for scale, height in heights.items():
            with self.subTest(scale=scale):
                self.assertAlmostEqual(height, heights[1] * scale, delta=2,
                                       msg=f"ink heights {heights}")

    def test_alt_f4_during_a_run_ends_the_program_at_once(self):
        window = self.open()
        with self.evidence("alt-f4"):
            window.choose("Fast")
            window.choose("Infinite")
            session.click(window.count_button())
            window.wait_caption(STOP)
            session.key("alt+F4")
            self.assertEqual(window.app.process.wait(5), 0)


    def test_help_and_version_answer_on_the_terminal_with_and_without_a_display(self):
        """--help and --version print and end at once, on the desktop and with no display at all;
        without a display and without them, the program says so in one line and ends with
        status 1, not an abort."""
        without = {name: value for name, value in session.env.items()
                   if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        for label, environment in (("on the desktop", session.env), ("no display", without)):
            for argument, expected in (("--help", r"Usage: \S*arvelon-tally \[options\]\n"),
                                       ("--version", r"Arvelon Tally \d+\.\d+\n$")):
                with self.subTest(label=label, argument=argument):
                    answer = subprocess.run([options.program, argument], env=environment,
                                            capture_output=True, text=True, timeout=30)
                    self.assertEqual(answer.returncode, 0, answer.stderr)
                    self.assertRegex(answer.stdout, "^" + expected)
        answer = subprocess.run([options.program], env=without, capture_output=True, text=True,
                                timeout=30)
        self.assertEqual(answer.returncode, 1, answer.stderr)
        self.assertIn('arvelon-tally: no display could be opened (DISPLAY is ""). Start it on a '
                      "desktop, or without one under Xvfb: xvfb-run -a arvelon-tally",
                      answer.stderr)
        self.assertNotIn("Reinstalling", answer.stderr)


class Services(PathCase):
    """The save dialog, the About window and the maker's site on loopback."""

    @classmethod
    def setUpClass(cls):
        os.makedirs(options.artefacts, exist_ok=True)
        cls.server_log = os.path.join(options.artefacts, "maker-server.log")
        with open(cls.server_log, "w") as log:
            cls.server = desktop.spawn(
                [options.server, "--port", str(SERVER_PORT), "--version", "9.9",
                 "--url", "https://www.quindel.example/download/"],
                stdout=log, stderr=subprocess.STDOUT)
        wait_for("the maker server", lambda: "http://" in cls.server_output())

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait()

    @classmethod
    def server_output(cls):
        with open(cls.server_log) as log:
            return log.read()

    def test_save_through_the_file_dialog_writes_the_exact_bytes_and_asks_before_replacing(self):
        folder = tempfile.mkdtemp(dir=session.home)
        path = os.path.join(folder, "primes.txt")
        up_to_10 = bytes.fromhex("EFBBBF 320D0A 330D0A 350D0A 370D0A")
        up_to_20 = up_to_10 + b"11\r\n13\r\n17\r\n19\r\n"
        window = self.open()
        with self.evidence("save"):
            window.count_to("10", "7", "4")
            window.save_as(path)
            wait_for("the saved file", lambda: read_bytes(path) == up_to_10)
            window.count_to("20", "19", "8")
            for answer, expected in (("No", up_to_10), ("Yes", up_to_20)):
                with self.subTest(answer=answer):
                    window.save_as(os.path.join(folder, "primes"))
                    session.wait_window("Confirm Save As")
                    self.assertEqual(read_bytes(path), up_to_10, "written before the question")
                    session.click(window.app.wait(role("PUSH_BUTTON"), answer))
                    session.wait_no_window("Confirm Save As")
                    if answer == "No":  # the dialog asks for another name
                        wait_for("the save dialog again", lambda: window.app.find(role("DIALOG")))
                        session.key("Escape")
                    wait_for("the dialogs to close", lambda: not window.app.find(role("DIALOG")))
                    wait_for("the file's content", lambda: read_bytes(path) == expected)

    def test_a_save_through_a_broken_link_writes_the_file_it_names(self):
        """A name that is a link to a file not made yet: the list lands in that file, and the
        link stays a link."""
        folder = tempfile.mkdtemp(dir=session.home)
        link = os.path.join(folder, "primes.txt")
        os.symlink("missing.txt", link)
        window = self.open()
        with self.evidence("broken-link"):
            window.count_to("10", "7", "4")
            window.save_as(link)
            wait_for("the dialogs to close", lambda: not window.app.find(role("DIALOG")))
            wait_for("the file the link names", lambda: read_bytes(
                os.path.join(folder, "missing.txt")) == bytes.fromhex(
                    "EFBBBF 320D0A 330D0A 350D0A 370D0A"))
            self.assertEqual(os.readlink(link), "missing.txt")
            self.assertEqual(sorted(os.listdir(folder)), ["missing.txt", "primes.txt"])

    def test_a_replaced_file_keeps_its_names_owner_and_attributes(self):
        """Saved over through the dialog, after "replace?": a file with a second name, an ACL and
        an extended attribute keeps its inode, ACL and attribute, and the other name reads the new list
        too; a file of another user keeps its owner and mode."""
        folder = tempfile.mkdtemp(dir=session.home)
        linked = os.path.join(folder, "linked.txt")
        others = os.path.join(folder, "others.txt")
        for path in (linked, others):
            with open(path, "wb") as file:
                file.write(b"the older list")
        os.link(linked, os.path.join(folder, "second name.txt"))
        os.setxattr(linked, "user.origin", b"kept")
        subprocess.run(["setfacl", "-m", "u:nobody:rw", linked], check=True)
        acl = os.getxattr(linked, "system.posix_acl_access")
        if os.geteuid() == 0:
            os.chown(others, 65534, 65534)
        def identity(path):
            stat = os.stat(path)
            return (stat.st_ino if path == linked else None, stat.st_uid, stat.st_mode)
        before = {path: identity(path) for path in (linked, others)}
        whole = bytes.fromhex("EFBBBF 320D0A 330D0A 350D0A 370D0A")
        window = self.open()
        with self.evidence("replaced-file"):
            window.count_to("10", "7", "4")
            for path in (linked, others):
                window.save_as(path)
                session.wait_window("Confirm Save As")
                session.click(window.app.wait(role("PUSH_BUTTON"), "Yes"))
                wait_for("the dialogs to close", lambda: not window.app.find(role("DIALOG")))
                wait_for("the new list", lambda: read_bytes(path) == whole)
                self.assertEqual(identity(path), before[path], path)
            self.assertEqual(read_bytes(os.path.join(folder, "second name.txt")), whole)
            self.assertEqual(os.getxattr(linked, "user.origin"), b"kept")
            self.assertEqual(os.getxattr(linked, "system.posix_acl_access"), acl)
            self.assertEqual(sorted(os.listdir(folder)),
                             ["linked.txt", "others.txt", "second name.txt"])

    def wait_error_box(self, window, starts):
        """The error box's text label whose text starts with `starts`, as a screen reader
        finds it."""
        return wait_for(f"the error box {starts!r}", lambda: desktop.pyatspi.findDescendant(
            window.app.root, lambda a: a.getRole() == role("LABEL")
            and (a.name or "").startswith(starts)))

    def close_error_box(self, window):
        session.click(window.app.wait(role("PUSH_BUTTON"), "OK"))
        session.wait_no_window("Arvelon Tally")

    def assert_still_working(self, window):
        """The window's own controls after the message: a count with the list runs to its end,
        and the file dialog opens and closes."""
        session.key("Escape")
        window.count_to("100", "97", "25")
        session.click(window.button("Save to File..."))
        wait_for("the save dialog", lambda: window.app.find(role("DIALOG")))
        session.key("Escape")
        wait_for("the save dialog to close", lambda: not window.app.find(role("DIALOG")))
        self.assertIsNone(window.app.process.poll(), "the program ended")

    def test_a_save_that_fails_at_once_shows_its_message_alone(self):
        """A folder that does not exist: the message is shown and read, no progress dialog
        appears over it however long it stays, OK closes it, and every control left works."""
        folder = tempfile.mkdtemp(dir=session.home)
        path = os.path.join(folder, "missing", "primes.txt")
        window = self.open()
        with self.evidence("save-fails-at-once"):
            window.count_to("10", "7", "4")
            window.save_as(path)
            message = self.wait_error_box(window, f'Cannot create file "{path}".')
            self.assertIn("No such file or directory", message.name)
            time.sleep(1.5)  # past the progress dialog's 500 ms
            session.screenshot("save-fails-at-once-message")
            self.assertIsNone(window.app.find(role("DIALOG")), "the ended save's progress shows")
            self.assertEqual(len(session.window_ids("Arvelon Tally")), 1,
                             "another window beside the message")
            self.close_error_box(window)
            time.sleep(1.0)
            self.assertFalse(session.window_ids("Arvelon Tally"), "a window came back")
            self.assert_still_working(window)

    def test_a_save_after_a_count_that_kept_no_list_leaves_the_file_and_says_why(self):
        """The save command stays on, but a count without the list leaves nothing to save: no
        file dialog, the older file as it was, and a message that says what to do."""
        folder = tempfile.mkdtemp(dir=session.home)
        path = os.path.join(folder, "primes.txt")
        up_to_10 = bytes.fromhex("EFBBBF 320D0A 330D0A 350D0A 370D0A")
        window = self.open()
        with self.evidence("save-no-list"):
            window.count_to("10", "7", "4")
            window.save_as(path)
            wait_for("the saved file", lambda: read_bytes(path) == up_to_10)
            wait_for("the dialogs to close", lambda: not window.app.find(role("DIALOG")))
            keep = window.control("CHECK_BOX", "Save Prime Number List")
            session.click(keep)
            wait_for("the box unticked",
                     lambda: not has_state(keep, desktop.pyatspi.STATE_CHECKED))
            window.count_to("100000", "99991", "9592")
            save = window.button("Save to File...")
            self.assertTrue(has_state(save, desktop.pyatspi.STATE_SENSITIVE))
            session.click(save)
            self.wait_error_box(window, "The last count kept no list: tick \"Save Prime Number "
                                        "List\" before counting.")
            session.screenshot("save-no-list-message")
            self.assertIsNone(window.app.find(role("DIALOG")), "the file dialog opened")
            self.assertEqual(read_bytes(path), up_to_10)
            self.close_error_box(window)
            self.assertEqual(read_bytes(path), up_to_10)
            self.assertEqual(os.listdir(folder), ["primes.txt"])
            session.click(keep)
            wait_for("the box ticked", lambda: has_state(keep, desktop.pyatspi.STATE_CHECKED))
            self.assert_still_working(window)

    def test_a_save_in_place_keeps_the_older_file_until_the_copy_that_cannot_be_cancelled(self):
        """A name with no room for a temporary suffix beside it, every sync taking 3 s: the list
        goes whole to the state folder first, where Cancel leaves the older file as it was and
        nothing behind; otherwise it is copied over the older file, which the dialog says and
        where it offers Cancel no more, and the file ends with the whole list."""
        folder = tempfile.mkdtemp(dir=session.home)
        state = tempfile.mkdtemp(dir=session.home)
        name = "p" * 246 + ".txt"
        path = os.path.join(folder, name)
        older = b"the older list"
        for ending in ("Cancel", "copy"):
            with self.subTest(ending=ending), self.evidence(f"in-place-{ending}"):
                with open(path, "wb") as file:
                    file.write(older)
                window = self.open(extra_env={**slow_disk(options.sync_shim),
                                              "XDG_STATE_HOME": state})
                window.count_to("10", "7", "4")
                window.save_as(path)
                session.wait_window("Confirm Save As")
                session.click(window.app.wait(role("PUSH_BUTTON"), "Yes"))
                window.app.wait(role("LABEL"), "Writing the file to the disk...")
                cancel = window.app.wait(role("PUSH_BUTTON"), "Cancel")
                if ending == "Cancel":
                    session.click(cancel)
                    wait_for("the save to end", lambda: not window.app.find(role("DIALOG")),
                             seconds=30)
                    self.assertEqual(read_bytes(path), older)
                else:
                    window.app.wait(role("LABEL"), "Writing the file...", seconds=30)
                    self.assertFalse(has_state(cancel, desktop.pyatspi.STATE_SENSITIVE),
                                     "Cancel is still offered while the older file is overwritten")
                    session.screenshot("in-place-copying")
                    session.key("Escape")
                    wait_for("the save to end", lambda: not window.app.find(role("DIALOG")),
                             seconds=30)
                    self.assertEqual(read_bytes(path),
                                     bytes.fromhex("EFBBBF 320D0A 330D0A 350D0A 370D0A"))
                self.assertEqual(os.listdir(folder), [name])
                self.assertEqual(glob.glob(f"{state}/arvelon-tally/*"), [],
                                 "a temporary copy was left")

    def test_a_copy_in_place_cut_short_is_named_once_at_the_next_start(self):
        """The same name, every sync taking 3 s: the program killed once the list is copied over
        the older file, before that copy's sync, leaves the whole list in the state folder; the
        next start says where, once, and the window then counts and saves as ever."""
        folder = tempfile.mkdtemp(dir=session.home)
        path = os.path.join(folder, "p" * 246 + ".txt")
        whole = bytes.fromhex("EFBBBF 320D0A 330D0A 350D0A 370D0A")
        with open(path, "wb") as file:
            file.write(b"the older list, longer than the new one")
        with self.evidence("cut-short-copy"):
            window = self.open(extra_env=slow_disk(options.sync_shim))
            window.count_to("10", "7", "4")
            window.save_as(path)
            session.wait_window("Confirm Save As")
            session.click(window.app.wait(role("PUSH_BUTTON"), "Yes"))
            wait_for("the copy over the older file", lambda: read_bytes(path) == whole,
                     seconds=30)
            window.app.process.kill()
            window.app.process.wait(30)
            staged = glob.glob(f"{session.home}/state/arvelon-tally/*.part")
            self.assertEqual(len(staged), 1, "the whole list is not kept")
            self.assertEqual(read_bytes(staged[0]), whole)

            window = self.open()
            told = f'A save of "{path}" was cut short; the whole list is in "{staged[0]}".'
            wait_for("the message", lambda: desktop.pyatspi.findDescendant(
                window.app.root, lambda a: (a.name or "") == told), seconds=30)
            session.screenshot("cut-short-message")
            session.key("Return")
            wait_for("the message to close", lambda: not window.app.find(role("DIALOG")))
            window.count_to("10", "7", "4")
            window.save_as(os.path.join(folder, "again.txt"))
            wait_for("the next save", lambda: read_bytes(os.path.join(folder, "again.txt"))
                     == whole, seconds=30)
            window.app.process.terminate()
            self.assertEqual(window.app.process.wait(30), 0)
            self.assertEqual(sorted(os.listdir(folder)), sorted([os.path.basename(path),
                                                                 "again.txt"]))

            window = self.open()
            window.count_to("10", "7", "4")
            self.assertIsNone(desktop.pyatspi.findDescendant(
                window.app.root, lambda a: "was cut short" in (a.name or "")),
                "the cut-short save was named again")
            self.assertEqual(read_bytes(staged[0]), whole, "the kept list was removed")

    def test_a_save_to_a_pipe_nobody_reads_ends_at_cancel_and_at_sigterm(self):
        """A reader that opens the pipe and never reads: Cancel ends the save within a second; a
        new count then runs to its end while the reader is drained, and the reader finds the end
        of the file. SIGTERM during such a save ends the program with status 0 within 2 s."""
        folder = tempfile.mkdtemp(dir=session.home)
        pipe = os.path.join(folder, "primes.txt")
        os.mkfifo(pipe)
        for ending in ("Cancel", "SIGTERM"):
            with self.subTest(ending=ending), self.evidence(f"stalled-pipe-{ending}"):
                reader = os.open(pipe, os.O_RDONLY | os.O_NONBLOCK)
                try:
                    window = self.open()
                    window.choose("Fastest")
                    window.count_to("1000000", "999983", "78498")
                    window.save_as(pipe)
                    session.wait_window("Confirm Save As")
                    session.click(window.app.wait(role("PUSH_BUTTON"), "Yes"))
                    cancel = window.app.wait(role("PUSH_BUTTON"), "Cancel")
                    time.sleep(0.5)  # the save waits for the reader, well past the pipe's fill
                    self.assertTrue(window.app.find(role("DIALOG")), "the save did not wait")
                    if ending == "Cancel":
                        session.click(cancel)
                        started = time.monotonic()
                        wait_for("the save to end", lambda: not window.app.find(role("DIALOG")))
                        self.assertLess(time.monotonic() - started, 1.0, "Cancel took too long")
                        drained = self.drain_in_background(reader)
                        window.count_to("100000", "99991", "9592")
                        wait_for("the end of the file", lambda: drained["ended"], seconds=5)
                        self.assertTrue(drained["bytes"].startswith(b"\xEF\xBB\xBF2\r\n3\r\n"))
                    else:
                        window.app.process.send_signal(signal.SIGTERM)
                        self.assertEqual(window.app.process.wait(2), 0)
                finally:
                    os.close(reader)

    @staticmethod
    def drain_in_background(fd):
        """Reads `fd` to its end on a thread of its own; the dict says when it got there."""
        drained = {"bytes": b"", "ended": False}

        def drain():
            while True:
                try:
                    chunk = os.read(fd, 65536)
                except BlockingIOError:
                    time.sleep(0.01)
                    continue
                if not chunk:
                    drained["ended"] = True
                    return
                drained["bytes"] += chunk

        threading.Thread(target=drain, daemon=True).start()
        return drained

    def test_the_update_switch_on_a_slow_disk_leaves_the_window_answering(self):
        """With every sync of the program taking 3 s, Help > "Update Notifications" shows its new
        state at once, the window answers the screen reader within 200 ms while the switch is
        written, and the settings file then holds it."""
        window = self.open(extra_env=slow_disk(options.sync_shim))
        config = os.path.join(window.app.home, "config")
        elapsed = window.result("Elapsed Time:")
        with self.evidence("slow-switch"):
            # The start-up check counts the start and the server's answer, each write synced.
            settings = wait_for("the settings file", lambda: glob.glob(
                f"{config}/ServiceModules/*.ini"), seconds=60)[0]
            session.click(window.app.wait(role("MENU_ITEM"), "Help"))
            switch = window.app.wait(role("MENU_ITEM"), "Update Notifications", seconds=60)
            wait_for("the switch to be offered",
                     lambda: has_state(switch, desktop.pyatspi.STATE_ENABLED), seconds=60)
            self.assertTrue(has_state(switch, desktop.pyatspi.STATE_CHECKED))
            session.click(switch)
            reading_until = time.monotonic() + 2.0
            longest = longest_read(elapsed, lambda: time.monotonic() > reading_until)
            self.assertLess(longest, 0.2, "the window did not answer while the switch was written")
            session.click(window.app.wait(role("MENU_ITEM"), "Help"))
            switch = window.app.wait(role("MENU_ITEM"), "Update Notifications")
            self.assertFalse(has_state(switch, desktop.pyatspi.STATE_CHECKED))
            session.key("Escape")

            def stored():
                values = configparser.ConfigParser()
                values.read(settings)
                return values["Settings"].get("ShowUpdate") == "0"
            wait_for("the switch in the settings file", stored, seconds=30)

    def test_a_save_to_a_slow_disk_leaves_the_window_answering(self):
        """With every sync of the program taking 3 s, as on a slow home disk, the window answers
        the screen reader within 200 ms from the file dialog's end until the save reaches the
        disk; Cancel then leaves the older file as it was, and SIGTERM ends the program with
        status 0 once the sync returns, with nothing left beside the older file either way."""
        folder = tempfile.mkdtemp(dir=session.home)
        path = os.path.join(folder, "primes.txt")
        older = b"the older list"
        for ending in ("Cancel", "SIGTERM"):
            with self.subTest(ending=ending), self.evidence(f"slow-disk-{ending}"):
                with open(path, "wb") as file:
                    file.write(older)
                window = self.open(extra_env=slow_disk(options.sync_shim))
                window.choose("Fastest")
                window.count_to("1000000", "999983", "78498")
                elapsed = window.result("Elapsed Time:")
                window.type_save_name(path)
                session.key("Return")
                longest = longest_read(elapsed, lambda: session.window_ids("Confirm Save As"))
                session.click(window.app.wait(role("PUSH_BUTTON"), "Yes"))
                longest = max(longest, longest_read(elapsed, lambda: window.app.find(
                    role("LABEL"), "Writing the file to the disk...")))
                reading_until = time.monotonic() + 1.0  # and on through the file's sync
                longest = max(longest,
                              longest_read(elapsed, lambda: time.monotonic() > reading_until))
                self.assertLess(longest, 0.2, "the window did not answer while the file was saved")
                if ending == "Cancel":
                    session.click(window.app.wait(role("PUSH_BUTTON"), "Cancel"))
                    window.app.wait(role("LABEL"), "Cancelling...")
                    session.screenshot("slow-disk-cancelling")
                    wait_for("the save to end", lambda: not window.app.find(role("DIALOG")),
                             seconds=30)
                else:
                    window.app.process.send_signal(signal.SIGTERM)
                    self.assertEqual(window.app.process.wait(30), 0)
                session.screenshot(f"slow-disk-{ending}-ended")
                self.assertEqual(read_bytes(path), older)
                self.assertEqual(os.listdir(folder), ["primes.txt"])

    def test_an_endless_run_short_of_memory_stops_with_a_message_and_saves_its_list(self):
        """Under a data limit that leaves room for a few MiB of list, an endless Fastest run stops
        itself before the limit is reached, says why, and its whole list is saved."""
        folder = tempfile.mkdtemp(dir=session.home)
        path = os.path.join(folder, "primes.txt")
        # Two processors, whatever the machine: every further worker's stack would take room
        # from the few MiB that the limit leaves the list.
        window = self.open(launcher=("taskset", "-c", first_processors(2)))
        with self.evidence("memory-short"):
            window.choose("Fastest")
            pid = window.app.process.pid
            threads = thread_count(pid)
            # A first run makes the worker's stack, which later runs reuse once its thread has
            # ended, and grows the allocation arena to what a run needs besides its list.
            window.count_to("100", "97", "25")
            wait_for("the first worker to end", lambda: thread_count(pid) == threads)
            # The start-up check's thread, a second after the window opened, takes a stack too.
            time.sleep(2)
            in_use = wait_for("the program's memory to settle", lambda: settled_data(pid))
            # The process's own limits leave the 64 MiB floor alone.
            margin, room = 64 << 20, 4 << 20
            limit = in_use + room + margin
            hard = resource.prlimit(pid, resource.RLIMIT_DATA)[1]
            resource.prlimit(pid, resource.RLIMIT_DATA, (limit, hard))
            window.choose("Infinite")
            session.click(window.count_button())
            message = wait_for("the message", lambda: desktop.pyatspi.findDescendant(
                window.app.root, lambda a: "not enough memory" in (a.name or "")),
                seconds=300, interval=IDLE_POLL)
            resource.prlimit(pid, resource.RLIMIT_DATA, (hard, hard))
            session.screenshot("memory-short-message")
            message = message.name
            count = int(window.results()[1])
            self.assertGreater(count, 1000, "the list was refused before it grew")
            self.assertIn(f"the count stopped after {count} primes", message)
            session.key("Return")
            window.wait_caption(COUNT)
            window.save_as(path)
            saved = wait_for("the saved list", lambda: read_bytes(path), seconds=60)
            self.assertTrue(saved.startswith(b"\xef\xbb\xbf") and saved.endswith(b"\r\n"))
            primes = [int(line) for line in saved[3:].split(b"\r\n")[:-1]]
            # The window counted the prime whose append was refused; the list holds all before.
            self.assertEqual(len(primes), count - 1)
            self.assertEqual(primes, primes_up_to(primes[-1]))
            self.assertIn(f"holds the first {len(primes)} of them, up to {primes[-1]},",
                          message)

    def test_update_notice_appears_top_right_with_the_version(self):
        window = self.open(program=options.loopback)
        with self.evidence("update-notice"):
            window.app.wait(role("LABEL"), "Click to download Arvelon Tally 9.9", seconds=10)
            # Once it has expanded, the notice's 320 x 68 sits 5 pixels from the top and the
            # right edge of the 1280 pixels wide screen.
            notice = wait_for("the notice at its full size", lambda: [
                g for g in program_windows(window) if g[2:] == (320, 68)])
            self.assertEqual(notice[0][:2], (1280 - 320 - 5, 5))

    def test_feedback_reaches_the_server(self):
        window = self.open(program=options.loopback)
        with self.evidence("feedback"):
            session.click(window.button("Send Feedback..."))
            session.wait_window("Arvelon Tally feedback")
            feedback = window.app.wait(role("DIALOG"), "Arvelon Tally feedback")
            session.click(window.app.wait(None, "I like it!", feedback))
            memo = [t for t in find_all(feedback, role("TEXT"))
                    if has_state(t, desktop.pyatspi.STATE_MULTI_LINE)][0]
            session.click(memo)
            session.type("Counts fast")
            session.click(window.app.wait(role("PUSH_BUTTON"), "Send", feedback))
            session.wait_window("Success")
            self.assertIn("feedback = I like it!", self.server_output())
            self.assertIn("Counts fast", self.server_output())
            session.key("Return")
            session.wait_no_window("Arvelon Tally feedback")

    def test_about_window_info_menu_and_close(self):
        window = self.open()
        with self.evidence("about"):
            session.click(window.button("About..."))
            about = session.wait_window("About Arvelon Tally")
            info = window.app.wait(role("PUSH_BUTTON"), "Info")
            session.click(info)
            x, y, _, height = extents(info)
            menu = wait_for("the Info menu", lambda: popup(window))
            self.assertEqual(menu[:2], (x, y + height), "the menu is not under its button")
            listed = wait_for("the Info menu in the accessibility tree",
                              lambda: window.app.find(role("POPUP_MENU"))
                              or window.app.find(role("MENU")))
            self.assertEqual([item.name for item in find_all(listed, role("MENU_ITEM"))],
                             ["Acknowledgements...", "How to uninstall...", "License..."])
            session.key("Down")
            session.key("Return")
            wait_for("the acknowledgements page", lambda: window.app.opened() == [
                "https://www.quindel.example/blog/credits-and-acknowledgements/"])
            session.activate(about)
            session.key("alt+F4")  # the window manager's close action
            session.wait_no_window("About Arvelon Tally")
            self.assertIsNone(window.app.process.poll())



class LongCounts(PathCase):
    """A long count's progress on the taskbar and in its labels' descriptions, and the desktop
    notification of its end, against a real notification daemon (dunst), a service that never
    answers and none at all, on a bus that starts no service by itself. The counts run on one
    processor, long enough to be announced (10 s) on the fastest one."""

    without_activation = True
    LIMIT = "250000000"
    SECONDS = 600  # what a count here may take on a slow, busy machine

    def open_counting(self):
        """A window set for a long Fastest count, and a recorder of what it tells the bus."""
        monitor = bus.BusMonitor(session)
        self.addCleanup(monitor.close)
        window = self.open(launcher=("taskset", "-c", first_processors(1)))
        window.choose("Fastest")
        window.set_limit(self.LIMIT)
        return window, monitor

    def run_service(self, start):
        process = start(session)
        self.addCleanup(bus.stop, session, process)

    def other_window_active(self):
        other = desktop.spawn(["xmessage", "-title", "Other window", "other"], env=session.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (other.terminate(), other.wait()))
        session.activate(session.wait_window("Other window"))

    def assert_progress_shown_in_order(self, monitor):
        updates = monitor.launcher_updates()
        shown = [progress for _, progress, visible in updates if visible]
        self.assertGreaterEqual(len(set(shown)), 3, updates)
        self.assertEqual(shown, sorted(shown), updates)
        self.assertTrue(all(0 <= p <= 1 for p in shown), updates)
        self.assertIs(updates[-1][2], False, updates)
        self.assertEqual([visible for _, _, visible in updates].count(False), 1, updates)
        times = [t for t, _, _ in updates]
        busiest = max(sum(1 for u in times if t <= u < t + 1) for t in times)
        self.assertLessEqual(busiest, 10, updates)

    def assert_announced_once(self, monitor, window):
        last, count, _ = window.results()
        notices = monitor.notifications()
        self.assertEqual(len(notices), 1, notices)
        app, _, icon, summary, body = notices[0][:5]
        self.assertEqual((app, icon, summary), ("Arvelon Tally", "example.quindel.ArvelonTally",
                                                "Count finished"))
        self.assertRegex(body, rf"^{count} primes up to {self.LIMIT}; the last is {last}\. "
                               r"Time: (\d+ min )?\d+ s\.$")
        self.assertEqual(notices[0][5:], ["default", "Count finished", "desktop-entry",
                                          "example.quindel.ArvelonTally", -1])

    def test_a_long_count_shows_its_progress_and_announces_its_end_while_the_user_is_away(self):
        self.run_service(bus.start_dunst)
        window, monitor = self.open_counting()
        with self.evidence("long-count-away"):
            session.key("Return")
            time.sleep(3)  # nothing reads the window meanwhile
            label = window.result("Last Prime Number:")
            self.assertRegex(label.description, r"^\d+% done")
            self.assertEqual(text_of(label), "Loading...")
            x, y, _, height = extents(label)
            session.x("xdotool", "mousemove", str(x + 20), str(y + height // 2))
            time.sleep(2)
            session.screenshot("tooltip-over-loading")
            self.other_window_active()
            monitor.wait_for_progress_hidden(self.SECONDS)
            window.wait_caption(COUNT)
            self.assertEqual(label.description, "")
            self.assert_progress_shown_in_order(monitor)
            desktop.wait_for("the notice", monitor.notifications)
            self.assert_announced_once(monitor, window)
            session.screenshot("notice-of-the-end")
            session.x("dunstctl", "action", "0")
            wait_for("the window back in front",
                     lambda: session.x("xdotool", "getactivewindow") == window.window)

    def test_the_largest_limits_tell_their_share_and_never_a_short_time_left(self):
        """Fastest to 10^12, 2^63 and 18446744073709551614, the largest limit that is not
        endless: each description gives its share, and past a lifetime any time left reads
        "more than a year"."""
        window = self.open(launcher=("taskset", "-c", first_processors(1)))
        label = window.result("Last Prime Number:")
        window.choose("Fastest")
        for limit, lifetimes in (("1000000000000", False), ("9223372036854775808", True),
                                 ("18446744073709551614", True)):
            with self.subTest(limit=limit), self.evidence(f"largest-limit-{limit}"):
                window.set_limit(limit)
                session.click(window.count_button())
                window.wait_caption(STOP)
                time.sleep(3)  # nothing reads the window meanwhile
                description = label.description
                self.assertRegex(description, r"^0% done(, about .+ left)?$")
                if lifetimes and "about" in description:
                    self.assertEqual(description, "0% done, about more than a year left")
                session.click(window.count_button())
                window.wait_caption(COUNT)

    def test_an_endless_count_says_how_far_it_has_got(self):
        """An endless Fastest count: the results' description and tooltip give the number it has
        passed and the time, changing as it goes, while the labels stay "Loading..."; nothing
        after the stop."""
        window = self.open(launcher=("taskset", "-c", first_processors(1)))
        with self.evidence("endless-count"):
            window.choose("Fastest")
            window.choose("Infinite")
            session.click(window.count_button())
            time.sleep(3)  # nothing reads the window meanwhile
            label = window.result("Last Prime Number:")
            endless = r"^Counting: past (\d+) after (\d+) s$"
            first = re.match(endless, label.description)
            self.assertTrue(first, label.description)
            self.assertEqual(text_of(label), "Loading...")
            x, y, _, height = extents(label)
            session.x("xdotool", "mousemove", str(x + 20), str(y + height // 2))
            time.sleep(2)
            session.screenshot("tooltip-of-an-endless-count")
            later = re.match(endless, label.description)
            self.assertTrue(later, label.description)
            self.assertGreater(int(later.group(1)), int(first.group(1)))
            self.assertGreater(int(later.group(2)), int(first.group(2)))
            self.assertEqual(window.count_button().description, label.description)
            session.click(window.count_button())
            window.wait_caption(COUNT)
            wait_for("the description to go", lambda: label.description == "")

    def test_nothing_is_announced_while_the_window_is_active_or_after_a_stop(self):
        self.run_service(bus.start_dunst)
        window, monitor = self.open_counting()
        with self.evidence("long-count-active"):
            session.key("Return")
            monitor.wait_for_progress_hidden(self.SECONDS)
            window.wait_caption(COUNT)
            self.assert_progress_shown_in_order(monitor)
            session.key("Return")
            time.sleep(11)
            session.key("Return")  # stop
            window.wait_caption(COUNT)
            time.sleep(2)
            self.assertEqual(monitor.notifications(), [])

    def assert_an_unanswered_notice_changes_nothing(self, label):
        """The count ends while the user is away and its notice goes nowhere: the results are
        shown, no box opens and the window answers a screen reader throughout."""
        window, monitor = self.open_counting()
        with self.evidence(label):
            session.key("Return")
            self.other_window_active()
            ended_at = []

            def three_seconds_after_the_end():
                if not ended_at and monitor.progress_hidden():
                    ended_at.append(time.monotonic())
                return bool(ended_at) and time.monotonic() > ended_at[0] + 3

            longest = longest_read(window.result("Elapsed Time:"), three_seconds_after_the_end,
                                   interval=0.25)
            self.assertLess(longest, 1.0)
            self.assertEqual(window.caption(), COUNT)
            self.assertRegex(window.results()[1], r"^\d+$")
            self.assertEqual(len(monitor.notifications()), 1)
            self.assertIsNone(window.app.find(role("DIALOG")))
            self.assertEqual(len(program_windows(window)), 1, program_windows(window))

    def test_a_notification_service_that_never_answers_changes_nothing(self):
        self.run_service(bus.start_silent_notifications)
        self.assert_an_unanswered_notice_changes_nothing("silent-service")

    def test_no_notification_service_at_all_changes_nothing(self):
        self.assertFalse(bus.name_owned(session, bus.NOTIFICATIONS))
        self.assert_an_unanswered_notice_changes_nothing("no-service")


def main():
    global session
    parser = command_line(__doc__.splitlines()[0])
    parser.add_argument("--loopback", help="the program built for the loopback server")
    parser.add_argument("--server", help="the maker-server program")
    parser.add_argument("--sync-shim", help="the library that slows down or records syncs")
    known, rest = parser.parse_known_args(namespace=options)
    # A group that needs a bus without service activation gets one for its whole desktop.
    activation = not any(getattr(globals().get(group.split(".")[0]), "without_activation", False)
                         for group in rest)
    with private_desktop(known.artefacts, "-".join(rest) or "all", activation) as session:
        result = unittest.main(argv=[sys.argv[0], "-v", *rest], exit=False).result
        return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
