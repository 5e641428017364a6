#!/usr/bin/env python3
"""Random input against the real program on an X display (run it under xvfb-run).

Each seed gives replayable streams of actions: the program is started again and again (each run
with its own stream, numbered in the log), each time with a settings file drawn from good and
hostile ones, and driven with xdotool: clicks,
drags, keys, typed text, menus, resizes and moves, and projects and sources opened through the
choosers, good ones among hostile ones. Every action is logged, with the seed and its number.

It fails on a sanitizer report, a crash (a signal, or an exit status other than 0), a hang (no
answer to the window manager's ping within 10 s) or a memory runaway (resident size above
--memory-mb).

  random_input.py --program SONABIND --demo SONABIND_DEMO_PROJECT --ping X_PING
                  [--seeds 1,2] [--seconds 30] [--log FILE] [--work DIR]

--seconds is the time per seed. The same seed replays the same actions; what the program does
with them can still differ with timing.
"""
import argparse
import os
import random
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

HANG_SECONDS = 10
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "SUMMARY: UndefinedBehaviorSanitizer", "ERROR: UndefinedBehaviorSanitizer")
# A render of a hostile project may be long: the program's files stop growing here (writes then
# fail, as on a full disk), so the run never fills the machine's disk.
FILE_SIZE_LIMIT = 64 * 1024 * 1024


class Failure(Exception):
    pass


class Log:
    def __init__(self, path):
        self.file = open(path, "w", encoding="utf-8") if path else None
        self.lines = []

    def __call__(self, text):
        line = "%8.2f %s" % (time.monotonic() - START, text)
        self.lines.append(line)
        if self.file:
            self.file.write(line + "\n")
            self.file.flush()


START = time.monotonic()
LAST_DRIVER = [None]


# ---- Files: sources, projects and settings, good and hostile ----------------------------------

def wav_bytes(rate, channels, bits, frames, rng, data_size=None, fmt_size=16, tag=1):
    width = bits // 8
    block = channels * width
    if bits == 8:
        body = bytes(rng.randrange(256) for _ in range(frames * block))
    else:
        body = b"".join(struct.pack("<h", rng.randrange(-32768, 32768)) for _ in range(frames * channels))
    size = len(body) if data_size is None else data_size
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * max(block, 1), block, bits)
    # A chunk size past the file claims bytes that are not there; a small one above 16 is padded.
    if fmt_size < 1024:
        fmt = fmt[:fmt_size] + b"\0" * max(fmt_size - 16, 0)
    chunks = b"fmt " + struct.pack("<I", fmt_size) + fmt + b"data" + struct.pack("<I", size) + body
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def make_sources(folder, rng):
    """Good and hostile WAV files; returns their paths."""
    good = [("tone8.wav", wav_bytes(8000, 1, 8, 8000, rng)),
            ("tone16.wav", wav_bytes(11025, 2, 16, 11025, rng)),
            ("short.wav", wav_bytes(44100, 1, 16, 10, rng))]
    bad = [("claims_more.wav", wav_bytes(8000, 1, 8, 100, rng, data_size=0x7FFFFFF0)),
           ("no_channels.wav", wav_bytes(8000, 0, 8, 0, rng)),
           ("rate_zero.wav", wav_bytes(0, 1, 8, 100, rng)),
           ("odd_bits.wav", wav_bytes(8000, 1, 12, 100, rng)),
           ("huge_fmt.wav", wav_bytes(8000, 1, 8, 100, rng, fmt_size=0x7FFFFFFF)),
           ("not_pcm.wav", wav_bytes(8000, 1, 16, 100, rng, tag=85)),
           ("empty.wav", b""),
           ("text.wav", b"not a wave file at all\n" * 10)]
    truncated = wav_bytes(22050, 2, 16, 5000, rng)
    bad.append(("truncated.wav", truncated[:rng.randrange(12, len(truncated))]))
    paths = []
    for name, data in good + bad:
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        paths.append(path)
    return paths


VIEW_BYTES = 40
SLOT_PATHS_AT = 2 * VIEW_BYTES + 5 * 4 + 4  # the views, the selections, the slot count
SLOT_BYTES = 296


def put(data, offset, fmt, value):
    data[offset:offset + struct.calcsize(fmt)] = struct.pack(fmt, value)


def make_projects(folder, demo_tool, sources, rng):
    """The demo project and hostile variants of it; returns their paths."""
    subprocess.run([demo_tool, folder], check=True, stdout=subprocess.DEVNULL)
    demo = os.path.join(folder, "demo.sbp")
    with open(demo, "rb") as f:
        base = f.read()
    variants = {}

    def variant(name, change):
        data = bytearray(base)
        change(data)
        variants[name] = bytes(data)

    for view in (0, VIEW_BYTES):
        variant("top_row_max_%d.sbp" % view, lambda d, v=view: put(d, v, "<i", 2147483647))
        variant("left_max_%d.sbp" % view, lambda d, v=view: put(d, v + 8, "<i", 2147483647))
        variant("left_negative_%d.sbp" % view, lambda d, v=view: put(d, v + 8, "<i", -5000))
    for zoom in (1e-300, 1e300, float("nan"), float("inf"), -1.0, 0.0):
        variant("zoom_%r.sbp" % zoom, lambda d, z=zoom: (put(d, 12, "<d", z), put(d, VIEW_BYTES + 12, "<d", z)))
        variant("show_all_%r.sbp" % zoom, lambda d, z=zoom: (put(d, 20, "<d", z), put(d, VIEW_BYTES + 20, "<d", 0.5)))
    for i, source in enumerate(sources):
        encoded = source.encode()[:259]
        variant("source_%d.sbp" % i,
                lambda d, p=encoded: d.__setitem__(slice(SLOT_PATHS_AT, SLOT_PATHS_AT + 260), p + b"\0" * (260 - len(p))))
    variant("empty.sbp", lambda d: d.__delitem__(slice(0, len(d))))
    for n in range(4):
        cut = rng.randrange(1, len(base))
        variant("cut_%d.sbp" % n, lambda d, c=cut: d.__delitem__(slice(c, len(d))))
    for n in range(6):
        flips = [(rng.randrange(len(base)), rng.randrange(256)) for _ in range(rng.randrange(1, 12))]
        variant("flipped_%d.sbp" % n, lambda d, f=flips: [d.__setitem__(i, b) for i, b in f])
    paths = [demo]
    for name, data in sorted(variants.items()):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        paths.append(path)
    return paths


HOSTILE_SETTINGS = [
    "w=100000\nh=100000", "w=16000\nh=16000", "w=1\nh=1", "w=-100\nh=-100",
    "x=2000000000\ny=2000000000", "x=-2000000000\ny=-2000000000\nw=2147483647\nh=2147483647",
    "mg1=1e-300\nmg2=1e300", "mg1=nan\nmg2=-inf", "dt=-5\nbf=-1", "dt=2147483647\nbf=2147483647",
    "track_out=0\ntrack_in=100000", "div=-2147483648", "div=2147483647", "c1=-1\nc2=2147483647",
    "f1=1", "cur=/nonexistent/folder", "change=1", "change=1\nf1=1\nw=300\nh=200",
]


def settings_text(rng):
    roll = rng.random()
    if roll < 0.2:
        return None  # no settings file
    if roll < 0.35:
        return "[Window]\nx=100\ny=80\nw=900\nh=650\nchange=%d\n" % rng.randrange(2)
    if roll < 0.42:
        return "".join(chr(rng.randrange(1, 256)) for _ in range(rng.randrange(1, 400)))
    text = "[Window]\n" + rng.choice(HOSTILE_SETTINGS) + "\n"
    if rng.random() < 0.4:
        text += "[fmt]\nsrate=%d\nch=%d\nbit=%d\n" % (rng.choice([0, -1, 8000, 44100, 2147483647]),
                                                     rng.choice([0, 1, 2, 99]), rng.choice([0, 8, 16, 24]))
    return text


# ---- The display -----------------------------------------------------------------------------

def xdo(*args, check=False):
    result = subprocess.run(["xdotool"] + [str(a) for a in args], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, timeout=20)
    if check and result.returncode != 0:
        raise Failure("xdotool %s failed" % " ".join(map(str, args)))
    return result.stdout.split()


def visible_windows(pid):
    # A name of at least one character leaves out the root window, which also matches the pid.
    return xdo("search", "--all", "--pid", pid, "--onlyvisible", "--name", ".")


def geometry(window):
    out = xdo("getwindowgeometry", "--shell", window)
    values = dict(item.split("=", 1) for item in out if "=" in item)
    try:
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])
    except (KeyError, ValueError):
        return None


class Program:
    def __init__(self, args, work, log):
        self.args = args
        self.work = work
        self.log = log
        self.process = None
        self.stderr_path = None
        self.frame = None

    def start(self, session):
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)  # the real X display, not the tests' offscreen one
        env["PATH"] = os.path.join(self.work, "bin") + os.pathsep + env.get("PATH", "")
        env["XDG_CONFIG_HOME"] = os.path.join(self.work, "config")
        # Recovery copies of killed sessions stay here, not in the user's own state folder.
        env["XDG_STATE_HOME"] = os.path.join(self.work, "state")
        env["XDG_RUNTIME_DIR"] = os.path.join(self.work, "runtime")
        self.stderr_path = os.path.join(self.work, "stderr-%d.txt" % session)

        def limits():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_SIZE_LIMIT, FILE_SIZE_LIMIT))
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

        with open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen([os.path.join(self.work, "sonabind")], cwd=self.work, env=env,
                                            stdin=subprocess.DEVNULL, stdout=err, stderr=err, preexec_fn=limits)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            self.check_alive()
            windows = visible_windows(self.process.pid)
            if windows:
                self.frame = windows[0]
                return
            time.sleep(0.1)
        raise Failure("no window appeared within 60 s")

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def stderr_text(self):
        try:
            with open(self.stderr_path, "r", encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def check_reports(self):
        text = self.stderr_text()
        for mark in SANITIZER_MARKS:
            if mark in text:
                raise Failure("sanitizer report (%s):\n%s" % (mark, text[-6000:]))

    def check_alive(self):
        self.check_reports()
        if self.process.poll() is not None:
            code = self.process.returncode
            if code != 0:
                raise Failure("the program ended with status %d:\n%s" % (code, self.stderr_text()[-4000:]))

    def check_answers(self):
        windows = visible_windows(self.process.pid)
        if not windows or not self.alive():
            return
        result = subprocess.run([self.args.ping, str(HANG_SECONDS * 1000)] + windows)
        if result.returncode == 1 and self.alive():
            raise Failure("hang: no answer to a ping for %d s" % HANG_SECONDS)

    def resident_mb(self):
        try:
            with open("/proc/%d/status" % self.process.pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1]) // 1024
        except (OSError, ValueError):
            pass
        return None

    def check_memory(self):
        try:
            with open("/proc/%d/status" % self.process.pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        mb = int(line.split()[1]) // 1024
                        if mb > self.args.memory_mb:
                            raise Failure("memory runaway: %d MB resident" % mb)
        except (OSError, ValueError):
            pass

    def top_window(self):
        """The newest visible window of the program (a dialog over the frame, or the frame)."""
        windows = visible_windows(self.process.pid)
        return windows[-1] if windows else None

    def stop(self):
        """Ends the program as a user would; kills it only when it stays in a dialog."""
        if not self.alive():
            return
        for attempt in range(6):
            window = self.top_window()
            if window:
                xdo("mousemove", "--window", window, 20, 20)
            xdo("key", "Escape", "Escape")
            time.sleep(0.2)
            if self.frame:
                xdo("mousemove", "--window", self.frame, 60, 60)
            xdo("key", "ctrl+q")
            for _ in range(30):
                if not self.alive():
                    return
                time.sleep(0.1)
            # A discard question: No (the right-hand button of Yes, No, Cancel is not No, so use the
            # keyboard: Tab to No, then Return).
            window = self.top_window()
            if window and window != self.frame:
                xdo("mousemove", "--window", window, 20, 20)
                xdo("key", "Tab", "Return")
                time.sleep(0.5)
                if not self.alive():
                    return
            self.check_answers()
        self.log("the program did not end from its menu; killed")
        self.process.kill()
        self.process.wait()
        self.process = None


# ---- Actions ---------------------------------------------------------------------------------

KEYS = ["F4", "F5", "F6", "F7", "F8", "F1", "Delete", "Escape", "Return", "Tab", "space", "Left", "Right",
        "Up", "Down", "Prior", "Next", "Home", "End", "BackSpace", "alt+f", "alt+e", "alt+v", "alt+h",
        "ctrl+z", "ctrl+y", "ctrl+shift+z", "ctrl+s", "ctrl+n", "a", "s", "o", "p", "d", "c", "v", "r",
        "t", "m", "x", "w", "1", "0", "minus", "period", "shift+Tab", "ctrl+a"]


class Driver:
    def __init__(self, program, rng, log, projects, sources):
        self.program = program
        self.rng = rng
        self.log = log
        self.projects = projects
        self.sources = sources
        self.count = 0
        self.long_session = False
        self.dialogs = 0
        self.peak_mb = 0
        self.last_mb = 0

    def point_in(self, window):
        g = geometry(window)
        if not g:
            return None
        _, _, w, h = g
        return self.rng.randrange(max(w, 1)), self.rng.randrange(max(h, 1))

    def focus_top(self):
        window = self.program.top_window()
        if window:
            g = geometry(window)
            if g:
                xdo("mousemove", "--window", window, max(g[2] // 2, 1), max(g[3] // 2, 1))
        return window

    def type_text(self, text):
        xdo("type", "--delay", 5, text)

    def act(self):
        rng = self.rng
        self.count += 1
        kinds = ["click", "drag", "key", "keys", "type", "open_project", "open_source", "render",
                 "resize", "move", "menu", "wait"]
        weights = [18, 10, 20, 6, 4, 6, 5, 3, 4, 2, 6, 2]
        if self.long_session:
            # Window sizes up to 8K either way, and dialogs opened and closed again and again.
            kinds += ["resize_big", "dialog"]
            weights += [3, 12]
        kind = rng.choices(kinds, weights=weights)[0]
        window = self.program.top_window()
        if not window:
            return
        if kind == "click":
            p = self.point_in(window)
            button = rng.choice([1, 1, 1, 3])
            self.log("%d click %d at %s in %s" % (self.count, button, p, window))
            if p:
                xdo("mousemove", "--window", window, p[0], p[1])
                xdo("click", button)
        elif kind == "drag":
            a, b = self.point_in(window), self.point_in(window)
            control = rng.random() < 0.3
            self.log("%d drag %s -> %s%s" % (self.count, a, b, " with ctrl" if control else ""))
            if a and b:
                xdo("mousemove", "--window", window, a[0], a[1])
                if control:
                    xdo("keydown", "ctrl")
                xdo("mousedown", 1)
                for step in range(1, 5):
                    xdo("mousemove", "--window", window, a[0] + (b[0] - a[0]) * step // 4,
                        a[1] + (b[1] - a[1]) * step // 4)
                    time.sleep(0.02)
                xdo("mouseup", 1)
                if control:
                    xdo("keyup", "ctrl")
        elif kind in ("key", "keys"):
            # A long session keeps its one program run: no File menu, whose last item ends it.
            choices = [k for k in KEYS if k != "alt+f"] if self.long_session else KEYS
            keys = [rng.choice(choices) for _ in range(1 if kind == "key" else rng.randrange(2, 6))]
            self.log("%d keys %s" % (self.count, " ".join(keys)))
            self.focus_top()
            xdo("key", *keys)
        elif kind == "type":
            text = "".join(rng.choice("0123456789.-e ab") for _ in range(rng.randrange(1, 12)))
            self.log("%d type %r" % (self.count, text))
            self.focus_top()
            self.type_text(text)
        elif kind == "open_project":
            path = rng.choice(self.projects)
            self.log("%d open project %s" % (self.count, os.path.basename(path)))
            self.focus_top()
            xdo("key", "ctrl+o")
            time.sleep(0.8)
            self.focus_top()
            xdo("key", "ctrl+a")
            self.type_text(path)
            xdo("key", "Return")
        elif kind == "open_source":
            path = rng.choice(self.sources)
            self.log("%d open source %s" % (self.count, os.path.basename(path)))
            frame = self.program.frame
            g = geometry(frame)
            if g:
                xdo("mousemove", "--window", frame, rng.randrange(30, max(g[2], 31)), int(g[3] * 0.8))
                xdo("click", 3)
                time.sleep(0.3)
                xdo("key", "o")
                time.sleep(0.8)
                self.focus_top()
                xdo("key", "ctrl+a")
                self.type_text(path)
                xdo("key", "Return")
        elif kind == "render":
            name = os.path.join(self.program.work, "out%d.wav" % rng.randrange(3))
            self.log("%d render to %s" % (self.count, os.path.basename(name)))
            self.focus_top()
            xdo("key", "F4")
            time.sleep(0.5)
            self.focus_top()
            xdo("key", "ctrl+a")
            self.type_text(name)
            xdo("key", "Return")
        elif kind == "resize":
            w, h = rng.randrange(50, 2600), rng.randrange(50, 1600)
            self.log("%d resize the frame to %d x %d" % (self.count, w, h))
            xdo("windowsize", self.program.frame, w, h)
        elif kind == "resize_big":
            w, h = rng.choice([(7680, 4320), (4320, 7680), (3840, 2160), (2160, 3840), (7680, 60), (60, 7680)])
            self.log("%d resize the frame to %d x %d" % (self.count, w, h))
            xdo("windowsize", self.program.frame, w, h)
        elif kind == "dialog":
            key = rng.choice(["F4", "F4", "alt+f p"])  # the output dialog, the settings dialog
            self.dialogs += 1
            self.log("%d dialog %d: %s, then Escape" % (self.count, self.dialogs, key))
            self.focus_top()
            xdo("key", *key.split())
            time.sleep(0.15)
            self.focus_top()
            xdo("key", "Escape")
        elif kind == "move":
            x, y = rng.randrange(-3000, 3000), rng.randrange(-2000, 2000)
            self.log("%d move the frame to %d, %d" % (self.count, x, y))
            xdo("windowmove", self.program.frame, x, y)
        elif kind == "menu":
            menus = ["alt+e", "alt+v", "alt+h"] if self.long_session else ["alt+f", "alt+e", "alt+v", "alt+h"]
            keys = [rng.choice(menus),
                    rng.choice(["Down", "Down Down", "Up", "Right"]), "Return"]
            self.log("%d menu %s" % (self.count, " ".join(keys)))
            self.focus_top()
            for k in keys:
                xdo("key", *k.split())
        else:
            pause = rng.uniform(0.2, 1.0)
            self.log("%d wait %.1f s" % (self.count, pause))
            time.sleep(pause)
        time.sleep(rng.uniform(0.02, 0.15))


def run_seed(args, seed, log):
    rng = random.Random(seed)
    work = tempfile.mkdtemp(prefix="sonabind-random-%d-" % seed, dir=args.work)
    for folder in ("bin", "config", "runtime", "files"):
        os.makedirs(os.path.join(work, folder), mode=0o700)
    shutil.copy2(args.program, os.path.join(work, "sonabind"))
    readme = os.path.join(os.path.dirname(args.program), "readme.txt")
    if os.path.exists(readme):
        shutil.copy2(readme, os.path.join(work, "readme.txt"))
    # No desktop program opens the read-me here: the program shows its own window.
    stub = os.path.join(work, "bin", "xdg-open")
    with open(stub, "w") as f:
        f.write("#!/bin/sh\nexit 3\n")
    os.chmod(stub, 0o755)
    files = os.path.join(work, "files")
    sources = make_sources(files, rng)
    projects = make_projects(files, args.demo, sources, rng)
    sources += [os.path.join(files, n) for n in sorted(os.listdir(files)) if n.endswith(".wav") and
                os.path.join(files, n) not in sources]

    program = Program(args, work, log)
    driver = Driver(program, rng, log, projects, sources)
    driver.long_session = args.long_session
    deadline = time.monotonic() + args.seconds
    session = 0
    try:
        while time.monotonic() < deadline:
            session += 1
            text = settings_text(rng)
            settings = os.path.join(work, "sonabind.ini")
            if text is None:
                if os.path.exists(settings):
                    os.remove(settings)
                log("seed %d session %d: no settings file" % (seed, session))
            else:
                with open(settings, "w", encoding="latin-1") as f:
                    f.write(text)
                log("seed %d session %d: settings %r" % (seed, session, text[:120]))
            program.start(session)
            # Each run of the program draws its actions from a stream of its own, so that a run
            # cut short (the program closed by one of its own actions) leaves the next ones as
            # they were: seed and run number replay a run.
            driver.rng = random.Random(seed * 100003 + session)
            actions = driver.rng.randrange(20, 80) if not args.long_session else 10 ** 9
            last_probe = time.monotonic()
            started = time.monotonic()
            baseline = None  # resident size after the first minute of a long session
            for _ in range(actions):
                if time.monotonic() >= deadline:
                    break
                driver.act()
                program.check_alive()
                if not program.alive():
                    log("the program ended (exit status 0)")
                    break
                if time.monotonic() - last_probe > 1.0:
                    program.check_memory()
                    program.check_answers()
                    last_probe = time.monotonic()
                    if args.long_session:
                        rss = program.resident_mb()
                        if baseline is None and time.monotonic() - started >= 60 and rss:
                            baseline = rss
                            log("resident after the first minute: %d MB" % rss)
                        elif baseline and rss and rss > 1.5 * baseline:
                            raise Failure("memory grew from %d MB to %d MB" % (baseline, rss))
                        if rss:
                            driver.peak_mb = max(driver.peak_mb, rss)
                            driver.last_mb = rss
            program.stop()
            if program.process is not None:
                program.check_alive()
            program.check_reports()
    finally:
        if program.alive():
            program.process.kill()
            program.process.wait()
    shutil.rmtree(work, ignore_errors=True)
    LAST_DRIVER[0] = driver
    return driver.count, session


def main():
    parser = argparse.ArgumentParser(description="Random input against the real program.")
    parser.add_argument("--program", required=True)
    parser.add_argument("--demo", required=True, help="sonabind-demo-project")
    parser.add_argument("--ping", required=True, help="x_ping")
    parser.add_argument("--seeds", default="1,2")
    parser.add_argument("--seconds", type=float, default=30.0, help="per seed")
    parser.add_argument("--memory-mb", type=int, default=3000)
    parser.add_argument("--log")
    parser.add_argument("--work", default=None)
    parser.add_argument("--long-session", action="store_true",
                        help="one program run for the whole time (restarted only when it ends), with 8K "
                             "resizes and dialogs opened and closed; fails when resident memory passes 1.5 "
                             "times its value after the first minute")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("random_input: no DISPLAY; run it under xvfb-run")
    for tool in ("xdotool",):
        if not shutil.which(tool):
            sys.exit("random_input: %s is missing (scripts/setup.sh installs it)" % tool)
    log = Log(args.log)
    total_actions = 0
    total_sessions = 0
    for seed in [int(s) for s in args.seeds.split(",") if s]:
        log("seed %d: %.0f s" % (seed, args.seconds))
        try:
            actions, sessions = run_seed(args, seed, log)
        except Failure as failure:
            log("FAILED, seed %d: %s" % (seed, failure))
            print("\n".join(log.lines[-60:]), file=sys.stderr)
            print("random_input: seed %d failed: %s" % (seed, failure), file=sys.stderr)
            return 1
        total_actions += actions
        total_sessions += sessions
    minutes = (time.monotonic() - START) / 60
    if args.long_session:
        print("random_input: %d dialogs; resident memory peak %d MB, last %d MB" %
              (LAST_DRIVER[0].dialogs, LAST_DRIVER[0].peak_mb, LAST_DRIVER[0].last_mb))
    print("random_input: %d actions in %d program runs, seeds %s, %.1f minutes, no failure" %
          (total_actions, total_sessions, args.seeds, minutes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
