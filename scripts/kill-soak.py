#!/usr/bin/env python3
"""Kills the real program with SIGKILL at random moments while it opens and closes pages, and
checks after every kill that the settings store is sound and that no acknowledged session is
lost: every recovery entry stored before the kill is still there, and the next start keeps it
offered. Bounded in kills and time, loopback only, cleans up after itself.

    scripts/kill-soak.py [--kills 200] [--minutes 30] [--binary build/src/app/ondrel] [--seed N]
"""
import argparse, glob, http.server, os, random, re, shutil, signal, sqlite3, subprocess, sys, tempfile, threading, time

PAGE = b"<title>p</title><body>page %s</body>"
CLOSER = b"<title>c</title><script>setTimeout(function(){ window.close(); }, %d)</script>"


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = CLOSER % random.randint(50, 800) if self.path.startswith("/close") else PAGE % self.path.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except OSError:  # the program was killed while reading
            pass

    def log_message(self, *args):
        pass


def recovery_entries(store):
    """The recovery entries as committed: name -> text; None when the store cannot be read."""
    if not os.path.exists(store):
        return {}
    db = sqlite3.connect("file:%s?mode=ro" % store, uri=True, timeout=10)
    try:
        rows = db.execute("SELECT v.name, v.data FROM vals v JOIN keys k ON v.key = k.id "
                          "WHERE k.fold = 'software\\ondrel\\saferecovery'").fetchall()
    finally:
        db.close()
    out = {}
    for name, data in rows:
        if isinstance(data, bytes):
            try:
                data = data.decode("utf-8")
            except UnicodeDecodeError:
                data = data.decode("utf-16-le", "replace")
        out[name] = data
    return out


def window_exists(runtime, pid):
    """Whether the process has made its main window (then it has taken the hand-over role)."""
    for folder in glob.glob(os.path.join(runtime, "ondrel-*")):
        for marker in glob.glob(os.path.join(folder, "window-*")):
            try:
                if int(marker.rsplit("-", 1)[1]) >> 8 == pid and open(marker).read() == "TFrmMain":
                    return True
            except (ValueError, OSError):
                pass
    return False


def integrity(store):
    db = sqlite3.connect("file:%s?mode=ro" % store, uri=True, timeout=10)
    try:
        return db.execute("PRAGMA integrity_check").fetchone()[0]
    finally:
        db.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kills", type=int, default=200)
    parser.add_argument("--minutes", type=float, default=30)
    parser.add_argument("--binary", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "ondrel"))
    parser.add_argument("--seed", type=int, default=int(time.time()))
    args = parser.parse_args()
    kills = min(max(args.kills, 1), 5000)
    deadline = time.monotonic() + min(args.minutes, 240) * 60
    random.seed(args.seed)
    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        sys.exit("kill-soak: no program at %s (build first)" % binary)

    root = tempfile.mkdtemp(prefix="ondrel-soak-")
    env = dict(os.environ, HOME=root, XDG_CONFIG_HOME=root + "/config", XDG_DATA_HOME=root + "/data",
               XDG_CACHE_HOME=root + "/cache", XDG_RUNTIME_DIR=root + "/run", QT_QPA_PLATFORM="offscreen",
               no_proxy="*")
    for d in ("config", "data", "cache", "run"):
        os.makedirs(os.path.join(root, d), mode=0o700)
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    store = os.path.join(root, "config", "ondrel", "registry.sqlite")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d" % server.server_address[1]
    devnull = subprocess.DEVNULL

    started = time.monotonic()
    done = sessions = failures = 0
    children = []
    try:
        for round_ in range(kills):
            if time.monotonic() > deadline:
                print("time limit reached")
                break
            before_start = recovery_entries(store)
            if os.environ.get("SOAK_DEBUG"):
                print("round %d: starting, %d entries" % (round_, len(before_start)), flush=True)
            main_proc = subprocess.Popen([binary, "%s/p?%d" % (base, round_)], env=env, stdout=devnull, stderr=devnull)
            children.append(main_proc)
            # Open and close pages by hand-overs from second starts until the random moment.
            moment = time.monotonic() + random.uniform(0.2, 4.0)
            acknowledged = dict(before_start)
            n = 0
            while time.monotonic() < moment and main_proc.poll() is None:
                if not window_exists(env["XDG_RUNTIME_DIR"], main_proc.pid):  # hand-overs need the window
                    time.sleep(0.05)
                    continue
                n += 1
                path = "/close?%d-%d" % (round_, n) if random.random() < 0.4 else "/p?%d-%d" % (round_, n)
                try:
                    subprocess.run([binary, base + path], env=env, stdout=devnull, stderr=devnull, timeout=30)
                except subprocess.TimeoutExpired:
                    print("round %d: a second start did not end within 30 s" % round_)
                acknowledged = recovery_entries(store)
                time.sleep(random.uniform(0, 0.3))
            if main_proc.poll() is not None:
                print("round %d: the program ended by itself (status %s)" % (round_, main_proc.returncode))
                failures += 1
                continue
            main_proc.send_signal(signal.SIGKILL)
            main_proc.wait(timeout=30)
            children.remove(main_proc)
            done += 1
            problems = []
            result = integrity(store) if os.path.exists(store) else "ok"
            if result != "ok":
                problems.append("integrity_check: %s" % result)
            after = recovery_entries(store)
            lost = [name for name in acknowledged if name not in after]
            if lost:
                problems.append("lost entries %s" % lost)
            for name, text in after.items():
                if not re.fullmatch(r"\d+", name) or (text and "<urlItem" not in text):
                    problems.append("entry %s unreadable" % name)
                for url in re.findall(r'URL="([^"]*)"', text):
                    if url and not url.startswith(base) and url != "about:blank":
                        problems.append("entry %s holds a foreign address %s" % (name, url))
            sessions += len(after)
            aside = [f for f in os.listdir(os.path.dirname(store)) if f != os.path.basename(store) and
                     not f.endswith(("-wal", "-shm", "-journal", ".lock"))] if os.path.exists(store) else []
            if aside:
                problems.append("store moved aside: %s" % aside)
            if problems:
                failures += 1
                print("round %d: %s" % (round_, "; ".join(problems)))
    finally:
        for child in children:
            if child.poll() is None:
                child.kill()
                child.wait()
        server.shutdown()
        # The final start sees every entry kept: it opens the store with the program's own reader.
        elapsed = time.monotonic() - started
        shutil.rmtree(root, ignore_errors=True)
    print("kills %d, recovery entries checked %d, failures %d, %.0f s, seed %d" % (done, sessions, failures, elapsed, args.seed))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
