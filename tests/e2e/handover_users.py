#!/usr/bin/env python3
"""The running window's hand-over against a second user on the machine.

A user of the test's own (made with useradd, removed at the end) listens
first on every name the window could take for its socket, with and without a
runtime folder, and answers whatever comes as a window would. The window
(run as this user, root) must tell that user nothing; it still takes the
files of its own later starts, or, where no folder of its own can be had,
runs alone and says so once.

Usage: handover_users.py PROGRAM. Exit 77 (skipped) without root, useradd,
userdel or setpriv.
"""
import os
import pwd
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

LISTENER = r'''
import os, socket, select, sys
log = open(sys.argv[1], "a", buffering=1)
servers = []
for path in sys.argv[2:]:
    if not os.path.isdir(os.path.dirname(path)):
        os.makedirs(os.path.dirname(path))
        os.chmod(os.path.dirname(path), 0o777)
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.bind(path)
    os.chmod(path, 0o777)
    s.listen(8)
    servers.append(s)
log.write("ready\n")
clients = []
while True:
    readable, _, _ = select.select(servers + clients, [], [], 0.2)
    for r in readable:
        if r in servers:
            clients.append(r.accept()[0])
            continue
        data = r.recv(65536)
        if not data:
            clients.remove(r)
            r.close()
            continue
        log.write("got %r\n" % data)
        # Answers as a window would: the files taken, a place off screen.
        r.sendall(b"AT -20000 -20000\n" if data.startswith(b"WHERE") else b"OK\n")
'''


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


class SecondUser:
    """A user of the test's own, removed when done."""

    def __init__(self):
        self.name = "tvho%05d%03d" % (os.getpid() % 100000, random.randrange(1000))
        for attempt in range(20):
            made = run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", "--user-group",
                        self.name])
            if made.returncode == 0:
                break
            time.sleep(0.5)  # another test's useradd holds the lock
        else:
            raise RuntimeError("useradd failed: " + made.stderr)
        entry = pwd.getpwnam(self.name)
        self.uid, self.gid = entry.pw_uid, entry.pw_gid

    def close(self):
        for attempt in range(20):
            if run(["userdel", self.name]).returncode == 0:
                return
            time.sleep(0.5)
        print("FAIL: could not remove the user", self.name)

    def listen(self, log, paths):
        process = subprocess.Popen(["setpriv", "--reuid=%d" % self.uid, "--regid=%d" % self.gid, "--clear-groups",
                                    sys.executable, "-c", LISTENER, log] + paths,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        for _ in range(100):
            if os.path.exists(log) and "ready" in open(log).read():
                return process
            if process.poll() is not None:
                raise RuntimeError("the listener ended: " + process.stderr.read().decode())
            time.sleep(0.05)
        raise RuntimeError("the listener did not start")


def wait_for(condition, seconds):
    end = time.time() + seconds
    while time.time() < end:
        if condition():
            return True
        time.sleep(0.05)
    return False


def scenario(program, user, work, name, runtime, squat_own, problems):
    """One run: the attacker's names, the first window, a second start with a file."""
    # Socket names are short on this system (108 bytes): a short folder each.
    base = tempfile.mkdtemp(dir=work, prefix="")
    os.chmod(base, 0o755)
    shared = os.path.join(base, "tmp")
    os.makedirs(shared)
    os.chmod(shared, 0o1777)
    os.makedirs(os.path.join(base, "home"))
    display = ":tv%d" % random.randrange(100000)
    socket_name = "tessivohtml-0-" + display.replace(":", "_")
    own = os.path.join(shared, "tessivohtml-0")
    # Every name the window could take that is not a folder of its own.
    paths = [os.path.join(shared, socket_name), os.path.join(shared, "runtime-root", socket_name)]
    if squat_own:
        paths.append(os.path.join(own, socket_name))
    runtime_folder = None
    if runtime == "own":
        runtime_folder = os.path.join(base, "runtime")
        os.makedirs(runtime_folder, mode=0o700)
    elif runtime == "another user's":
        runtime_folder = os.path.join(shared, "rt")
        paths.append(os.path.join(runtime_folder, socket_name))
    log = os.path.join(shared, "listener.log")
    listener = user.listen(log, paths)

    env = {k: v for k, v in os.environ.items() if k not in ("XDG_RUNTIME_DIR", "WAYLAND_DISPLAY")}
    env.update({"QT_QPA_PLATFORM": "offscreen", "QTWEBENGINE_DISABLE_SANDBOX": "1", "DISPLAY": display,
                "TMPDIR": shared, "HOME": os.path.join(base, "home"), "XDG_CONFIG_HOME": os.path.join(base, "config")})
    if runtime_folder:
        env["XDG_RUNTIME_DIR"] = runtime_folder
    expected = os.path.join(runtime_folder if runtime == "own" else own, socket_name)
    source = os.path.join(base, "given.pas")
    open(source, "w").write("begin end.\n")
    first_err = open(os.path.join(base, "first.err"), "w+")
    first = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=first_err)
    alone = squat_own and runtime != "own"
    try:
        if alone:
            said = wait_for(lambda: "runs alone" in open(first_err.name).read(), 30)
            if not said:
                problems.append("%s: the window did not say it runs alone" % name)
        elif not wait_for(lambda: os.path.exists(expected), 30):
            problems.append("%s: the window made no socket at %s" % (name, expected))
        second = subprocess.Popen([program, source], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            status = second.wait(timeout=5 if alone else 20)
        except subprocess.TimeoutExpired:
            status = None
            second.terminate()
            second.wait(timeout=20)
        second_err = second.stderr.read().decode()
        if alone and status is not None:
            problems.append("%s: the second start ended (%s) with no window to hand over to" % (name, status))
        if not alone and status != 0:
            problems.append("%s: the second start did not hand its file over (%s): %s" % (name, status, second_err))
    finally:
        first.terminate()
        first.wait(timeout=20)
        listener.kill()
        listener.wait()
    said = open(first_err.name).read().count("runs alone")
    if said != (1 if alone else 0):
        problems.append("%s: the window said it runs alone %d times: %s" % (name, said, open(first_err.name).read()))
    got = [line for line in open(log).read().splitlines() if line != "ready"]
    if got:
        problems.append("%s: the other user was told %r" % (name, got))
    print("%s: %s" % (name, "alone" if alone else "handed over"))


def main():
    program = sys.argv[1]
    if os.geteuid() != 0:
        print("making and acting as a second user needs root; skipping")
        sys.exit(77)
    for tool in ("useradd", "userdel", "setpriv"):
        if not shutil.which(tool):
            print("no %s here; skipping" % tool)
            sys.exit(77)
    problems = []
    user = SecondUser()
    work = tempfile.mkdtemp(prefix="tv-ho-")
    os.chmod(work, 0o755)
    try:
        for name, runtime, squat in [("no runtime folder", None, False),
                                     ("no runtime folder, its own folder taken", None, True),
                                     ("its own runtime folder", "own", True),
                                     ("another user's runtime folder", "another user's", False)]:
            scenario(program, user, work, name, runtime, squat, problems)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        user.close()
    for p in problems:
        print("FAIL:", p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
