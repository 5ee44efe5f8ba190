# Runs a command in a terminal window and shoots the window at each stage the command
# announces (screen_io.hand_shake), with a time bound for the whole run.
import os
import shutil
import stat
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def work_dir(prefix):
    """A directory both root and the sway user can use, with a copy of these helpers."""
    d = tempfile.mkdtemp(prefix=prefix)
    os.chmod(d, 0o777)
    for f in os.listdir(HERE):
        if f.endswith(".py"):
            shutil.copy(os.path.join(HERE, f), d)
            os.chmod(os.path.join(d, f), 0o755)
    return d


def run_stages(host, name, argv, work, shots, timeout=90, settle=0.6, font=None, label=None):
    """Starts argv in terminal name; returns {stage: png path} for every stage seen."""
    for f in ("stage", "ack"):
        try:
            os.remove(os.path.join(work, f))
        except OSError:
            pass
    host.start(name, argv, font=font)
    seen = {}
    deadline = time.time() + timeout
    try:
        host.find_window()
        while time.time() < deadline:
            try:
                stage = open(os.path.join(work, "stage")).read()
            except OSError:
                stage = None
            if stage and stage not in seen:
                time.sleep(settle)
                path = os.path.join(shots, f"{label or name}-{stage}.png")
                try:
                    host.shoot(path)
                    seen[stage] = path
                except Exception as e:  # a window that went away: no shot
                    seen[stage] = None
                    print(f"  {name}: no shot of {stage}: {e}")
                with open(os.path.join(work, "ack.tmp"), "w") as f:
                    f.write(stage)
                os.chmod(os.path.join(work, "ack.tmp"), 0o666)
                os.replace(os.path.join(work, "ack.tmp"), os.path.join(work, "ack"))
                if stage == "done":
                    break
            time.sleep(0.05)
    finally:
        host.stop_terminal()
    return seen


def ensure_writable(path):
    os.chmod(path, os.stat(path).st_mode | stat.S_IWOTH | stat.S_IROTH)
