"""Drives the real program on a private X server and reads it through the accessibility tree."""

import contextlib
import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import time

# The accessibility client reads the bus addresses from the environment when it is first used,
# so a Session sets them before pyatspi is imported (see Session.__enter__).
pyatspi = None

WAIT_SECONDS = 20
PR_SET_PDEATHSIG = 1


class Timeout(AssertionError):
    pass


def wait_for(what, probe, seconds=WAIT_SECONDS, interval=0.05):
    """Calls probe until it returns something true and returns that; fails after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = probe()
        except Exception:  # the tree changes under our feet while windows open and close
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout(f"timed out waiting for {what}")
        time.sleep(interval)


def _die_with_parent():
    """Run in the child before exec: it ends when the test process ends, even when that is
    killed (a CTest timeout), so no X server or bus outlives its session."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def _program_signals(ignored):
    """Run in the program's child before exec: it dies with its parent, and SIGINT and SIGHUP
    start at their defaults, as from an interactive shell, even when this run ignores them (under
    nohup, or in a script's background); those in `ignored` start ignored."""
    def prepare():
        _die_with_parent()
        for number in (signal.SIGINT, signal.SIGHUP):
            signal.signal(number, signal.SIG_IGN if number in ignored else signal.SIG_DFL)
    return prepare


def spawn(command, preexec_fn=_die_with_parent, **kwargs):
    return subprocess.Popen(command, preexec_fn=preexec_fn, **kwargs)


def _start_with_fd(command, env, name):
    """Starts a daemon that writes one line (display number or bus address) to a pipe."""
    read_end, write_end = os.pipe()
    process = spawn(command + [str(write_end)], env=env, pass_fds=(write_end,),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        line = pipe.readline().strip()
    if not line:
        process.kill()
        raise RuntimeError(f"{name} did not start")
    return process, line


# A session bus like the desktop's, which starts no service on demand: a service is there only
# while a test runs it.
BUS_WITHOUT_ACTIVATION = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class Session:
    """A private desktop: Xvfb, openbox, a session bus and the accessibility bus.

    One per process: the accessibility client binds to the first bus it meets. Its session bus
    starts services on demand unless `activation` is False."""

    def __init__(self, artefacts, name, activation=True):
        self.artefacts = artefacts
        self.name = name
        self.activation = activation
        self.processes = []
        self.home = tempfile.mkdtemp(prefix="arvelon-desk-")
        self.env = {}

    def __enter__(self):
        global pyatspi
        base = {k: v for k, v in os.environ.items()
                if not k.startswith(("QT_", "DBUS_", "AT_SPI", "XDG_", "WAYLAND"))}
        base.pop("DISPLAY", None)
        xvfb, number = _start_with_fd(
            ["Xvfb", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-displayfd"],
            base, "Xvfb")
        self.processes.append(xvfb)
        base["DISPLAY"] = ":" + number
        bus, address = _start_with_fd(
            ["dbus-daemon", *self._bus_configuration(), "--nofork", "--print-address"], base,
            "dbus-daemon")
        self.processes.append(bus)
        base["DBUS_SESSION_BUS_ADDRESS"] = address
        for folder in ("config", "runtime", "cache", "data", "state"):
            os.makedirs(os.path.join(self.home, folder), mode=0o700)
        base.update(HOME=self.home, XDG_CONFIG_HOME=f"{self.home}/config",
                    XDG_RUNTIME_DIR=f"{self.home}/runtime", XDG_CACHE_HOME=f"{self.home}/cache",
                    XDG_DATA_HOME=f"{self.home}/data", XDG_STATE_HOME=f"{self.home}/state")
        self.env = base
        self.processes.append(spawn(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=base,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        self._start_window_manager()
        os.environ.update(base)
        wait_for("the accessibility bus", lambda: self._a11y_bus_address())
        import pyatspi as module
        pyatspi = module
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.home, ignore_errors=True)

    def _bus_configuration(self):
        if self.activation:
            return ["--session"]
        path = os.path.join(self.home, "session-bus.conf")
        with open(path, "w") as configuration:
            configuration.write(BUS_WITHOUT_ACTIVATION)
        return [f"--config-file={path}"]

    def _start_window_manager(self, attempts=3):
        """Starts openbox; on a loaded machine it now and then gives up at start, so it gets
        another chance."""
        log_path = os.path.join(self.home, "openbox.log")
        for _ in range(attempts):
            with open(log_path, "w") as log:
                openbox = spawn(["openbox", "--sm-disable"], env=self.env,
                                           stdout=log, stderr=log)
            self.processes.append(openbox)
            with contextlib.suppress(Timeout):
                wait_for("the window manager",
                         lambda: openbox.poll() is not None or self._wm_running())
            if openbox.poll() is None and self._wm_running():
                return
        with open(log_path) as log:
            raise RuntimeError(f"openbox did not start: {log.read()}")

    def _wm_running(self):
        result = self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
        return "window id" in result

    def _a11y_bus_address(self):
        return self.x("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                      "/org/a11y/bus", "org.a11y.Bus.GetAddress", check=False).count("unix:")

    def x(self, *command, check=True):
        """Runs an X client (xdotool, xprop, import) on this display; returns its output."""
        result = subprocess.run(command, env=self.env, capture_output=True, text=True,
                                timeout=30)
        if check and result.returncode != 0:
            raise RuntimeError(f"{command} failed: {result.stderr.strip()}")
        return result.stdout.strip()

    def screenshot(self, label):
        """Saves the whole screen as <artefacts>/<session name>-<label>.png; returns the path."""
        os.makedirs(self.artefacts, exist_ok=True)
        path = os.path.join(self.artefacts, f"{self.name}-{label}.png")
        self.x("import", "-window", "root", path)
        return path

    def start(self, program, accessible=True, extra_env=None, args=(), ignored=(), launcher=()):
        """Starts the program with a home, settings and runtime folder of its own, and a URL
        handler that only records what it is asked to open (App.opened). In `extra_env` a value
        of None removes the variable. SIGINT and SIGHUP start at their defaults unless named in
        `ignored`. `launcher` is a command that runs the program in its turn, such as taskset's
        (it must keep the process: App follows the pid it starts)."""
        home = tempfile.mkdtemp(dir=self.home)
        for folder in ("config", "runtime", "bin"):
            os.makedirs(os.path.join(home, folder), mode=0o700)
        opener = os.path.join(home, "bin", "xdg-open")
        with open(opener, "w") as script:
            script.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> {home}/opened\n')
        os.chmod(opener, 0o755)
        env = dict(self.env)
        env.update(HOME=home, XDG_CONFIG_HOME=f"{home}/config",
                   XDG_RUNTIME_DIR=f"{home}/runtime",
                   PATH=f"{home}/bin:{os.environ.get('PATH', '/usr/bin:/bin')}")
        if accessible:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        for name, value in (extra_env or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        process = spawn([*launcher, program, *args], _program_signals(ignored), env=env,
                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return App(self, home, process, accessible)


    # Windows, by their caption as the window system shows it.

    def window_ids(self, title):
        found = self.x("xdotool", "search", "--onlyvisible", "--name", title, check=False)
        return [w for w in found.split() if self.window_name(w) == title]

    def window_name(self, window):
        return self.x("xdotool", "getwindowname", window, check=False)

    def wait_window(self, title, seconds=WAIT_SECONDS):
        return wait_for(f'a window captioned "{title}"', lambda: self.window_ids(title),
                        seconds)[0]

    def wait_no_window(self, title):
        wait_for(f'the window "{title}" to close', lambda: not self.window_ids(title))

    def geometry(self, window):
        """(x, y, width, height) of an X window on the screen."""
        out = self.x("xdotool", "getwindowgeometry", "--shell", window)
        values = dict(line.split("=") for line in out.splitlines())
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def activate(self, window):
        self.x("xdotool", "windowactivate", "--sync", window)

    # Input.

    def key(self, *keys):
        self.x("xdotool", "key", "--clearmodifiers", *keys)

    def type(self, text):
        self.x("xdotool", "type", "--delay", "20", "--", text)

    def click_at(self, x, y):
        # The X server handles the move before the click; --sync would hang when the pointer
        # is already there.
        self.x("xdotool", "mousemove", str(x), str(y), "click", "1")

    def click(self, accessible):
        x, y, width, height = extents(accessible)
        self.click_at(x + width // 2, y + height // 2)


class App:
    """A running copy of the program and its accessible application."""

    def __init__(self, session, home, process, accessible):
        self.session = session
        self.home = home
        self.process = process
        self._root = None
        if accessible:
            self._root = wait_for("the program on the accessibility bus", self._find_root)

    @property
    def root(self):
        if self._root is None:
            raise AssertionError("the program was started without the accessibility bridge")
        return self._root

    def cpu_ticks(self):
        with open(f"/proc/{self.process.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])

    def _find_root(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is not None and application.get_process_id() == self.process.pid:
                application.set_cache_mask(pyatspi.Atspi.Cache.NONE)
                return application
        return None

    def find(self, role, name=None, within=None, showing=True):
        """The first accessible of the role (any if None) and the exact name (any if None)
        below `within`, or None."""
        def matches(acc):
            return ((role is None or acc.getRole() == role) and (name is None or acc.name == name)
                    and (not showing or acc.getState().contains(pyatspi.STATE_SHOWING)))
        return pyatspi.findDescendant(within or self.root, matches)

    def wait(self, role, name=None, within=None, seconds=WAIT_SECONDS):
        return wait_for(f"{role} {name!r}", lambda: self.find(role, name, within), seconds)

    def close(self, seconds=10):
        if self.process.poll() is None:
            self.process.terminate()
        try:
            self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        with self.process.stdout:
            return self.process.stdout.read()

    def opened(self):
        """What the program asked the desktop to open, one entry a line."""
        try:
            with open(os.path.join(self.home, "opened")) as record:
                return record.read().splitlines()
        except FileNotFoundError:
            return []


# Reading accessibles.

def extents(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def text_of(accessible):
    """The accessible's text interface content, or its name when it has none."""
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return accessible.name
    return text.getText(0, -1)


def has_state(accessible, state):
    return accessible.getState().contains(state)


def labelled_by(accessible):
    """Names of the accessibles that label this one."""
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names
