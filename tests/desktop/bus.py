"""Peers of the program on a desktop.py session's bus: a recorder of what it sends to the taskbar
and to the notification service, a real notification daemon, and a service that never answers.

Run as a program, this file is that silent service (see SilentNotifications)."""

import os
import re
import subprocess
import sys
import time

import desktop

NOTIFICATIONS = "org.freedesktop.Notifications"
LAUNCHER_ENTRY = "com.canonical.Unity.LauncherEntry"


class Message:
    """One message as dbus-monitor printed it: its kind, time, member and the values of its
    body, in order (strings, numbers and booleans; containers flattened)."""

    _HEADER = re.compile(r"^(signal|method call|method return|error) time=([\d.]+) .*?"
                         r"(?:member=(\S+))?$")
    _VALUE = re.compile(r'^\s*(?:variant\s+)?(string|double|boolean|uint32|int32) (.*)$')

    def __init__(self, header):
        match = self._HEADER.match(header)
        self.kind, self.time, self.member = match.group(1), float(match.group(2)), match.group(3)
        self.values = []

    def add(self, line):
        match = self._VALUE.match(line)
        if not match:
            return
        kind, text = match.groups()
        if kind == "string":
            self.values.append(text[1:-1])
        elif kind == "double":
            self.values.append(float(text))
        elif kind == "boolean":
            self.values.append(text == "true")
        else:
            self.values.append(int(text))

    def named(self, key):
        """The value after the string `key` in a dictionary of the body, or None."""
        for index, value in enumerate(self.values[:-1]):
            if value == key:
                return self.values[index + 1]
        return None


class BusMonitor:
    """dbus-monitor recording the launcher entry's signals and the calls to the notification
    service into a file of the session."""

    def __init__(self, session):
        self.path = os.path.join(session.home, f"bus-{time.monotonic_ns()}.log")
        self._log = open(self.path, "w")
        self.process = desktop.spawn(
            ["dbus-monitor", "--session", f"type='signal',interface='{LAUNCHER_ENTRY}'",
             f"type='method_call',interface='{NOTIFICATIONS}',member='Notify'"],
            env=session.env, stdout=self._log, stderr=subprocess.DEVNULL)
        desktop.wait_for("the bus monitor", lambda: os.path.getsize(self.path) > 0)

    def close(self):
        self.process.terminate()
        self.process.wait()
        self._log.close()

    def messages(self):
        found = []
        with open(self.path) as log:
            for line in log:
                if line[:1].isspace():
                    if found:
                        found[-1].add(line)
                elif Message._HEADER.match(line.rstrip("\n")):
                    found.append(Message(line.rstrip("\n")))
        return found

    def launcher_updates(self):
        """(time, progress or None, progress-visible) of every launcher entry update."""
        return [(m.time, m.named("progress"), m.named("progress-visible"))
                for m in self.messages() if m.kind == "signal" and m.member == "Update"]

    def notifications(self):
        """The body of every Notify call: app name, replaced id, icon, summary, body, ..."""
        return [m.values for m in self.messages()
                if m.kind == "method call" and m.member == "Notify"]

    def progress_hidden(self):
        return any(visible is False for _, _, visible in self.launcher_updates())

    def wait_for_progress_hidden(self, seconds):
        """Waits, reading only this log, for the update that hides the taskbar's bar."""
        desktop.wait_for("the taskbar's bar to go", self.progress_hidden, seconds=seconds,
                         interval=0.25)


def start_dunst(session):
    """A real notification daemon on the session's bus, once it owns the service's name."""
    process = desktop.spawn(["dunst"], env=session.env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    desktop.wait_for("dunst on the bus", lambda: name_owned(session, NOTIFICATIONS))
    return process


def start_silent_notifications(session):
    """A process that owns the notification service's name and never answers a call."""
    process = desktop.spawn([sys.executable, os.path.abspath(__file__)], env=session.env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desktop.wait_for("the silent service on the bus", lambda: name_owned(session, NOTIFICATIONS))
    return process


def stop(session, process):
    process.terminate()
    process.wait()
    desktop.wait_for("the service's name to go", lambda: not name_owned(session, NOTIFICATIONS))


def name_owned(session, name):
    return "true" in session.x("dbus-send", "--session", "--print-reply",
                               "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus.NameHasOwner", f"string:{name}",
                               check=False)


INTERFACE = f"""<node><interface name="{NOTIFICATIONS}">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{{sv}}" direction="in"/><arg type="i" direction="in"/>
    <arg type="u" direction="out"/>
  </method>
</interface></node>"""


def silent_notifications():
    """Owns the service's name and takes every call without ever answering it."""
    from gi.repository import Gio, GLib
    unanswered = []
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    bus.register_object("/org/freedesktop/Notifications", node.interfaces[0],
                        lambda *call: unanswered.append(call[-1]), None, None)
    Gio.bus_own_name_on_connection(bus, NOTIFICATIONS, Gio.BusNameOwnerFlags.NONE, None, None)
    GLib.MainLoop().run()


if __name__ == "__main__":
    silent_notifications()
