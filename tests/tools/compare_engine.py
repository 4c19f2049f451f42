#!/usr/bin/env python3
"""The 3D view beside the game engine: for each level, a frame of the view
(view3d_shot) and one of dsda-doom's software renderer at 640x480 from the
player 1 start, the status bar and the weapon hidden, monsters left out and the things of a
single player's game at skill 3 shown,
compared pixel by pixel. A pixel agrees when no channel differs by more than
the tolerance; the figure is printed per level, with a picture of the
disagreeing pixels (red) written beside the two frames.

    tests/tools/compare_engine.py BUILD_DIR OUT_DIR [WAD:LEVEL:WARP ...]

The default levels are freedoom1's E1M1, E1M4 and freedoom2's MAP01, and,
with ZANT_HERETIC_IWAD set, that IWAD's E1M1 and E2M1. Needs
Xvfb, xwd and dsda-doom; exits with 77 (skipped) when one is missing.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

TOLERANCE = 16
DEFAULT = [
    "/usr/share/games/doom/freedoom1.wad:E1M1:1 1",
    "/usr/share/games/doom/freedoom1.wad:E1M4:1 4",
    "/usr/share/games/doom/freedoom2.wad:MAP01:1",
]
ENGINE = shutil.which("dsda-doom") or "/usr/games/dsda-doom"
CONFIG = """screenblocks 11
hud_displayed 0
dsda_hide_weapon 1
render_wipescreen 0
usegamma 0
dsda_show_messages 0
dsda_exhud 0
render_doom_lightmaps 1
"""


def read_xwd(path):
    d = open(path, "rb").read()
    h = struct.unpack(">25I", d[:100])
    off, w, hh, bpl = h[0] + h[19] * 12, h[4], h[5], h[12]
    px = []
    for y in range(hh):
        row = d[off + y * bpl: off + y * bpl + w * 4]
        px.extend((row[i + 2], row[i + 1], row[i]) for i in range(0, w * 4, 4))
    return w, hh, px


def read_ppm(path):
    d = open(path, "rb").read()
    parts = d.split(b"\n", 3)
    w, h = map(int, parts[1].split())
    px = parts[3]
    return w, h, [(px[i], px[i + 1], px[i + 2]) for i in range(0, w * h * 3, 3)]


def write_png(path, w, h, px):
    raw = b"".join(b"\x00" + bytes(c for p in px[y * w:(y + 1) * w] for c in p) for y in range(h))

    def chunk(t, data):
        return struct.pack(">I", len(data)) + t + data + struct.pack(">I", zlib.crc32(t + data) & 0xFFFFFFFF)

    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                           chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def is_heretic(wad):
    """A WAD whose directory holds a Heretic monster's sprite."""
    d = open(wad, "rb").read(12)
    count, offset = struct.unpack("<ii", d[4:12])
    with open(wad, "rb") as f:
        f.seek(offset)
        directory = f.read(16 * count)
    return any(directory[i + 8:i + 16].rstrip(b"\0") == b"IMPXA1" for i in range(0, len(directory), 16))


def engine_frame(display, home, wad, warp, out):
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=home)
    cmd = [ENGINE] + (["-heretic"] if is_heretic(wad) else []) + ["-iwad", wad, "-config", os.path.join(home, "compare.cfg"), "-warp"] + warp.split() + [
        "-skill", "3", "-nomonsters", "-nosound", "-nomusic", "-vidmode", "sw", "-geom", "640x480w"]
    game = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=home)
    try:
        window = ""
        for _ in range(100):
            time.sleep(0.2)
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "dsda"], env=env,
                               capture_output=True, text=True)
            if r.stdout.strip():
                window = r.stdout.split()[0]
                break
        if not window:
            raise RuntimeError("the engine's window did not open")
        time.sleep(2.5)   # the level is entered and drawn
        subprocess.run(["xwd", "-silent", "-id", window, "-out", out], env=env, check=True)
    finally:
        game.kill()
        game.wait()


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    build, outdir = sys.argv[1], sys.argv[2]
    levels = sys.argv[3:]
    if not levels:
        levels = list(DEFAULT)
        heretic = os.environ.get("ZANT_HERETIC_IWAD")
        if heretic:
            levels += [heretic + ":E1M1:1 1", heretic + ":E2M1:2 1"]
    for tool in ("Xvfb", "xwd", "xdotool"):
        if not shutil.which(tool):
            print("skipped: %s is not installed" % tool)
            return 77
    if not os.path.exists(ENGINE):
        print("skipped: dsda-doom is not installed")
        return 77
    os.makedirs(outdir, exist_ok=True)
    home = tempfile.mkdtemp(prefix="compare3d.")
    os.chmod(home, 0o700)
    open(os.path.join(home, "compare.cfg"), "w").write(CONFIG)
    display = ":%d" % (200 + os.getpid() % 500)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "800x600x24"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    time.sleep(1)
    total = agreeing = 0
    try:
        for spec in levels:
            wad, level, warp = spec.split(":")
            ours = os.path.join(outdir, level + "-view.ppm")
            theirs = os.path.join(outdir, level + "-engine.xwd")
            subprocess.run([os.path.join(build, "view3d_shot"), wad, level, ours, "--as-played"], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            engine_frame(display, home, wad, warp, theirs)
            w, h, a = read_xwd(theirs)
            _, _, b = read_ppm(ours)
            same = [max(abs(p[k] - q[k]) for k in range(3)) <= TOLERANCE for p, q in zip(a, b)]
            n = sum(same)
            total += len(same)
            agreeing += n
            write_png(os.path.join(outdir, level + "-engine.png"), w, h, a)
            write_png(os.path.join(outdir, level + "-view.png"), w, h, b)
            write_png(os.path.join(outdir, level + "-differ.png"), w, h,
                      [p if s else (255, 0, 0) for p, s in zip(((v[0] // 3, v[1] // 3, v[2] // 3) for v in a), same)])
            print("%s %s: %.1f%% of the pixels agree" % (os.path.basename(wad), level, 100.0 * n / len(same)))
    finally:
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)
    print("all: %.1f%% of the pixels agree (tolerance %d per channel)" % (100.0 * agreeing / total, TOLERANCE))
    return 0


if __name__ == "__main__":
    sys.exit(main())
