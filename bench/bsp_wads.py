"""WAD files for the node builder benchmarks: one-level PWADs cut out of an
IWAD, and synthetic levels made of copies of one level side by side."""
import struct
import sys

PLAYER_STARTS = {1, 2, 3, 4, 11}
DATA = ["THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS", "NODES", "SECTORS", "REJECT",
        "BLOCKMAP"]


def read_wad(path):
    data = open(path, "rb").read()
    kind, count, offset = struct.unpack_from("<4sii", data, 0)
    entries = []
    for i in range(count):
        start, size, name = struct.unpack_from("<ii8s", data, offset + 16 * i)
        entries.append((name.rstrip(b"\0").decode("latin-1"), data[start:start + size]))
    return kind, entries


def write_wad(path, entries, kind=b"PWAD"):
    body = bytearray()
    directory = bytearray()
    position = 12
    for name, data in entries:
        directory += struct.pack("<ii8s", position, len(data), name.encode("latin-1"))
        body += data
        position += len(data)
    with open(path, "wb") as f:
        f.write(struct.pack("<4sii", kind, len(entries), position))
        f.write(body)
        f.write(directory)


def level_entries(entries, marker):
    for i, (name, _) in enumerate(entries):
        if name == marker:
            level = {entries[i + 1 + k][0]: entries[i + 1 + k][1] for k in range(10)
                     if i + 1 + k < len(entries) and entries[i + 1 + k][0] in DATA}
            return level
    raise SystemExit(f"no level {marker}")


def level_markers(entries):
    return [n for n, _ in entries
            if (len(n) == 4 and n[0] == "E" and n[2] == "M" and n[1].isdigit() and n[3].isdigit())
            or (len(n) == 5 and n.startswith("MAP") and n[3:].isdigit())]


def one_level(iwad, marker, out):
    """The level as a PWAD of its own, with all eleven entries."""
    _, entries = read_wad(iwad)
    level = level_entries(entries, marker)
    write_wad(out, [(marker, b"")] + [(n, level.get(n, b"")) for n in DATA])


def records(data, size):
    return [data[i:i + size] for i in range(0, len(data), size)]


def copies(iwad, marker, n, out):
    """n copies of the level in a grid of columns x rows, as square as n
    allows, with a gap of 256 units, centred on the origin, with the player
    starts of the first copy only (one level, one set of starts). Prints the
    number of linedefs, or refuses when the copies cannot be held in the
    16-bit coordinates and object numbers."""
    _, entries = read_wad(iwad)
    level = level_entries(entries, marker)
    vertexes = [struct.unpack("<hh", r) for r in records(level["VERTEXES"], 4)]
    linedefs = [list(struct.unpack("<7h", r)) for r in records(level["LINEDEFS"], 14)]
    sidedefs = records(level["SIDEDEFS"], 30)
    sectors = level["SECTORS"]
    things = records(level["THINGS"], 10)
    # Only the vertexes the linedefs use count for the extent.
    used = {v for l in linedefs for v in (l[0], l[1])}
    xs = [vertexes[v][0] for v in used]
    ys = [vertexes[v][1] for v in used]
    width, height = max(xs) - min(xs) + 256, max(ys) - min(ys) + 256
    columns = 1
    while columns * columns < n:
        columns += 1
    rows = (n + columns - 1) // columns
    total_w, total_h = columns * width, rows * height
    if total_w > 65000 or total_h > 65000:
        raise SystemExit(f"{n} copies do not fit in 16-bit coordinates ({total_w} x {total_h})")
    if n * len(linedefs) > 32767 or n * len(sidedefs) > 32767 or n * len(vertexes) > 32767:
        raise SystemExit(f"{n} copies exceed 32767 objects")
    out_v, out_l, out_s, out_sec, out_t = bytearray(), bytearray(), bytearray(), bytearray(), bytearray()
    sector_count = len(sectors) // 26
    for k in range(n):
        ox = -total_w // 2 + (k % columns) * width - min(xs)
        oy = -total_h // 2 + (k // columns) * height - min(ys)
        for x, y in vertexes:
            out_v += struct.pack("<hh", x + ox, y + oy)
        for l in linedefs:
            m = list(l)
            m[0] += k * len(vertexes)
            m[1] += k * len(vertexes)
            for s in (5, 6):
                if m[s] != -1:
                    m[s] += k * len(sidedefs)
            out_l += struct.pack("<7h", *m)
        for s in sidedefs:
            x, y = struct.unpack_from("<hh", s, 0)
            sector, = struct.unpack_from("<h", s, 28)
            out_s += s[:28] + struct.pack("<h", sector + k * sector_count)
        out_sec += sectors
        for t in things:
            x, y, _, kind = struct.unpack_from("<hhhh", t, 0)
            # One set of player starts (the four players' and the
            # deathmatch ones), those of the first copy.
            if k > 0 and kind in PLAYER_STARTS:
                continue
            out_t += struct.pack("<hh", x + ox, y + oy) + t[4:]
    write_wad(out, [(marker, b""), ("THINGS", bytes(out_t)), ("LINEDEFS", bytes(out_l)),
                    ("SIDEDEFS", bytes(out_s)), ("VERTEXES", bytes(out_v)), ("SEGS", b""), ("SSECTORS", b""),
                    ("NODES", b""), ("SECTORS", bytes(out_sec)), ("REJECT", b""), ("BLOCKMAP", b"")])
    print(n * len(linedefs))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "markers":
        print(" ".join(level_markers(read_wad(sys.argv[2])[1])))
    elif command == "one":
        one_level(sys.argv[2], sys.argv[3], sys.argv[4])
    elif command == "copies":
        copies(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5])
