#!/usr/bin/env python3
"""Writes the floor layouts 11002-11010, the sceneries 13001-13010 and the porter rows of the
RecruitmentConfig table from one description, so that the floors share one grid and stay consistent.

Run from anywhere:  python3 tools/floor-layouts/make_floors.py [--check]
With --check nothing is written; the exit code says whether the committed files are current.
Floor 1's layout is hand-made and left alone. Prints each floor's estimated play time.
"""
import copy
import json
import math
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RES = os.path.join(ROOT, "Assets", "GameMain", "Resources")
LEVELS = os.path.join(RES, "Prefabs", "Levels")
SCENERY = os.path.join(RES, "Prefabs", "World", "Scenery")
TABLES = os.path.join(RES, "DataTables")

# Templates.
PAD, PAD_AD, PAD_CAR_GUIDE = 30201, 30204, 30090
PILE, COUNTER, SHIP_COUNTER = 30121, 30101, 30102
BELT, STORAGE, CONVERTER, SIDE_AREA = 30061, 30071, 30031, 30041
OFFICE, CAR, PLANE, RECRUITMENT = 30301, 30401, 30402, 30501
EMPLOYEE = {12: 30051, 15: 30052, 18: 30053, 21: 30081, 22: 30082, 23: 30083}
ARM = {12: 30054, 15: 30055, 18: 30056}

# Sale prices of the "Item" table, and what each goods item turns into at a converter.
PRICE = {12: 5, 13: 9, 14: 13, 15: 17, 16: 21, 17: 25, 18: 29, 19: 33, 20: 37, 21: 30, 22: 50, 23: 70}
TURNS_INTO = {12: 13, 13: 14, 15: 16, 16: 17, 18: 19, 19: 20}
GEAR_PART_PAY = {CAR: 200 / 25, PLANE: 300 / 25}  # coins per gear: vehicle price over gears needed
ITEMS_PER_SECOND = 0.5  # one item per two-second work clip of an awake worker
# Measured against the touch-only bot (tests/world/FloorPaceTest.cpp), which plays as a player who
# never hesitates: workers doze off after a few seconds until the boss slaps them, the boss carries
# no more than so many goods a second between storages, sleepers and counters, and every floor
# begins with the walk to the start pile and ends with the lift's ride.
AWAKE = 0.94
BOSS_ITEMS_PER_SECOND = 2.2
START_SECONDS = 90.0
# The estimate's constants and its figures, for FloorPlayTest, which runs the same clock on the floors
# as the game loads them.
PACE = os.path.join(ROOT, "tools", "floor-layouts", "pace.json")


def r1(v):
    return round(v, 4)


class Layout:
    def __init__(self, level, init_coin, init_diamond, lift_price):
        self.level = level
        self.config = {
            "InitCoin": init_coin,
            "InitDiamond": init_diamond,
            "SuccessItemCount": lift_price,
            "PlayerInitPosition": [0, 0, -7],
            "InitBuildings": [],
            "InitCoinPlaceId": 1,
            "InitUnlockFloors": [1000],
            "LiftUnlockCondition": [],
            "allBuildingConfig": [],
            "allPriceConfig": [],
        }

    def building(self, index, asset, pos, related=None, rot=None, scale=None):
        rec = {"AssetId": asset, "Index": index, "LocalPos": [r1(p) for p in pos],
               "RelativeBuildings": related if related else [-1]}
        if rot is not None:
            rec["LocalRotation"] = rot
        if scale is not None:
            rec["LocalScale"] = scale
        self.config["allBuildingConfig"].append(rec)
        return index

    def pad(self, index, price, pos, unlocks, opens=(), asset=None):
        """A coin pad; a free one is paid by watching an ad."""
        self.config["allPriceConfig"].append({
            "AssetId": asset or (PAD if price > 0 else PAD_AD), "Index": index,
            "LocalPos": [r1(p) for p in pos], "Price": price,
            "UnlockItems": list(unlocks), "UnlockDependence": list(opens)})

    def write(self, check):
        doc = {"name": "Level%d" % self.level,
               "components": [{"type": "LevelConfigAsset", "config": self.config}]}
        return emit(os.path.join(LEVELS, "Level%d#%d.prefab" % (self.level, 11000 + self.level)), doc, check)


def emit(path, doc, check):
    text = json.dumps(doc, indent=1) + "\n"
    old = open(path).read() if os.path.exists(path) else None
    if old == text:
        return True
    if check:
        print("stale: " + os.path.relpath(path, ROOT))
        return False
    with open(path, "w") as f:
        f.write(text)
    return True


# --- the shared grid -------------------------------------------------------------------------------
# Line A runs along z = 3 and line B along z = -3, both towards +x into a storage at x = 0.2; the gear
# line runs along z = 7.46 towards -x into a storage at x = -11.97 (where the boss picks gears); the
# counters stand east, the porters' platforms north.

def line(lay, ids, z, workers, side, converters, arm=False):
    """Workers (item ids) beside a belt from x = -9 to -1 and its storage; `side` 1 puts the workers
    north of the belt. Returns (worker ids, belt id, storage id, converter ids)."""
    belt_id, storage_id = ids[0], ids[1]
    lay.building(belt_id, BELT, (-5.0, 0, z), rot=[0, 90, 0], scale=[1, 1, 8.0])
    lay.building(storage_id, STORAGE, (0.2, 0, z), related=[belt_id])
    wids = []
    for n, item in enumerate(workers):
        wid = ids[2 + n]
        asset = ARM[item] if arm else EMPLOYEE[item]
        lay.building(wid, asset, (-7.0 + 2.5 * n, 0, z + 1.6 * side), related=[belt_id],
                     rot=[0, 180 if side > 0 else 0, 0])
        wids.append(wid)
    cids = []
    for n in range(converters):
        cid = ids[2 + len(workers) + n]
        lay.building(cid, CONVERTER, (-3.0 + 1.2 * n, 0, z), rot=[0, 90, 0])
        cids.append(cid)
    return wids, belt_id, storage_id, cids


def gear_line(lay, ids, items):
    belt_id, storage_id = ids[0], ids[1]
    lay.building(belt_id, BELT, (-6.2, 0, 7.46), rot=[0, 270, 0], scale=[1, 1, 8.0])
    lay.building(storage_id, STORAGE, (-11.97, 0, 7.46), related=[belt_id])
    wids = []
    for n, item in enumerate(items):
        wid = ids[2 + n]
        lay.building(wid, EMPLOYEE[item], (-4.5 - 3.0 * n, 0, 9.06), related=[belt_id], rot=[0, 180, 0])
        wids.append(wid)
    return wids


CAR_AT = (-20.2, 0, 11.0)      # its gear drop zone then lies at (-20.7, 0, 6.5)
PLANE_AT = (-16.0, 0, -6.0)    # its two drop zones lie at (-21.2, 0, -9) and (-17.3, 0, -9)


# --- floors 2 and 3: the tutorial's floors ------------------------------------------------------------

def scaled(k):
    return lambda base: max(10, int(round(base * k / 10.0)) * 10)


def floor2(k=1.0):
    p = scaled(k)
    lay = Layout(2, 120, 5, p(600))
    c = lay.config
    c["InitBuildings"] = [1, 11]
    c["LiftUnlockCondition"] = [1006]
    lay.building(2, 30053, (-7.0, 0, 4.6), related=[3], rot=[0, 180, 0])
    lay.building(3, BELT, (-5.0, 0, 3.0), rot=[0, 90, 0], scale=[1, 1, 8.0])
    lay.building(4, STORAGE, (0.2, 0, 3.0), related=[3])
    lay.building(1, PILE, (2.55, 0, -6.7))
    lay.building(5, COUNTER, (9, 0, 4))
    lay.building(7, CONVERTER, (-3, 0, 3.0), rot=[0, 90, 0])
    lay.building(8, 30051, (-7.0, 0, -5.6), related=[9], rot=[0, 0, 0])
    lay.building(9, BELT, (-5.0, 0, -4.0), rot=[0, 90, 0], scale=[1, 1, 8.0])
    lay.building(10, STORAGE, (0.2, 0, -4.0), related=[9])
    lay.building(11, SIDE_AREA, (-8, 0, -5), related=[10])
    lay.building(12, 30051, (-4.5, 0, -5.6), related=[9], rot=[0, 0, 0])
    lay.building(13, RECRUITMENT, (-11.4, 0, 13))
    lay.pad(1000, 60, (5, 0, 0.7), [2, 3, 4], [1001])
    lay.pad(1001, 60, (4, 0, 3), [5], [1002, 1003, 1006])
    lay.pad(1002, p(250), (-3, 0, 5.2), [7])
    lay.pad(1003, p(150), (-7, 0, 8), [13])
    lay.pad(1006, p(400), (2.5, 0, -2.5), [8, 9, 10], [1008])
    lay.pad(1008, 0, (-1.5, 0, -7.5), [12])
    return lay


def floor3(k=1.0):
    p = scaled(k)
    lay = Layout(3, 400, 10, p(1200))
    c = lay.config
    c["InitBuildings"] = [1]
    c["LiftUnlockCondition"] = [1006, 1007, 1011]
    lay.building(2, 30051, (-7.0, 0, 4.6), related=[3], rot=[0, 180, 0])
    lay.building(3, BELT, (-5.0, 0, 3.0), rot=[0, 90, 0], scale=[1, 1, 8.0])
    lay.building(27, STORAGE, (0.2, 0, 3.0), related=[3])
    lay.building(1, PILE, (2.55, 0, -6.7))
    lay.building(5, COUNTER, (9, 0, 4))
    lay.building(7, OFFICE, (9, 0, 10))
    lay.building(8, CONVERTER, (-3, 0, 3.0), rot=[0, 90, 0])
    lay.building(9, 30055, (-7.0, 0, -4.6), related=[10], rot=[0, 0, 0])
    lay.building(10, BELT, (-5.0, 0, -3.0), rot=[0, 90, 0], scale=[1, 1, 8.0])
    lay.building(11, STORAGE, (0.2, 0, -3.0), related=[10])
    lay.building(12, 30055, (-4.5, 0, -4.6), related=[10], rot=[0, 0, 0])
    lay.building(13, CONVERTER, (-3, 0, -3.0), rot=[0, 90, 0])
    gear_line(lay, [15, 16, 14, 17], [21, 21])
    lay.building(18, CAR, CAR_AT)
    lay.pad(1000, 80, (5, 0, 0.7), [2, 3, 27], [1001])
    lay.pad(1001, 80, (4, 0, 3), [5], [1002, 1005])
    lay.pad(1002, p(150), (6, 0, 9), [7], [1004, 1006])
    lay.pad(1004, p(300), (-1, 0, 10.5), [14, 15, 16, 17], [1011])
    lay.pad(1011, p(400), (-9.64, 0, 4), [18], asset=PAD_CAR_GUIDE)
    lay.pad(1005, p(250), (-3, 0, 5.2), [8])
    lay.pad(1006, p(400), (2.5, 0, -2.5), [9, 10, 11], [1007, 1008])
    lay.pad(1007, p(350), (-4.5, 0, -6.4), [12])
    lay.pad(1008, 0, (-3, 0, -0.8), [13])
    return lay


# --- floors 4 to 10 ----------------------------------------------------------------------------------

FLOORS = {
    # level: line A goods, line B goods, gear-line goods, gear parts, ship counter
    4: dict(a=12, b=15, gears=[21, 21], parts=[CAR], ship=False),
    5: dict(a=15, b=12, gears=[21, 22], parts=[PLANE], ship=True),
    6: dict(a=15, b=18, gears=[21, 21], parts=[CAR], ship=True),
    7: dict(a=18, b=15, gears=[22, 23], parts=[PLANE], ship=True),
    8: dict(a=18, b=15, gears=[21, 22], parts=[CAR], ship=True),
    9: dict(a=18, b=18, gears=[22, 23], parts=[PLANE], ship=True),
    10: dict(a=18, b=15, gears=[21, 22, 23], parts=[CAR, PLANE], ship=True),
}

# Estimated minutes of play per floor (see estimate_minutes); the later floors' prices are scaled to it.
TARGET_MINUTES = {2: 5.5, 3: 5.5, 4: 6.0, 5: 6.5, 6: 7.0, 7: 7.5, 8: 8.3, 9: 9.0, 10: 10.0}


def later_floor(level, k):
    f = FLOORS[level]
    p = scaled(k)
    lay = Layout(level, 2 * p(300) + p(100), 10 + 2 * (level - 4), p(9000))
    c = lay.config
    c["InitBuildings"] = [1]
    lay.building(1, PILE, (-7.5, 0, -10))
    lay.building(5, COUNTER, (9, 0, 4))
    lay.building(6, OFFICE, (9, 0, 10))
    lay.building(7, RECRUITMENT, (-11.4, 0, 16))
    # line A: buildings 10-19, line B: 20-29, gear line: 30-39, gear parts 40+, ship counter 50
    wa, _, _, ca = line(lay, [11, 12, 10, 13, 14, 15], 3.0, [f["a"], f["a"]], 1, 2)
    wb, _, _, cb = line(lay, [21, 22, 20, 23, 24, 25], -3.0, [f["b"], f["b"]], -1, 2, arm=True)
    wg = gear_line(lay, [31, 32] + [30 + 3 + n for n in range(len(f["gears"]))], f["gears"])
    parts = []
    for n, part in enumerate(f["parts"]):
        parts.append(lay.building(40 + n, part, CAR_AT if part == CAR else PLANE_AT))
    if f["ship"]:
        lay.building(50, SHIP_COUNTER, (9, 0, -6))

    lay.pad(1000, p(300), (5, 0, 0.7), [wa[0], 11, 12], [1001])
    lay.pad(1001, p(300), (4, 0, 3), [5], [1002, 1003, 1005, 1006])
    lay.pad(1002, p(600), (5.5, 0, 11), [6])
    lay.pad(1003, p(500), (-6, 0, 11.5), [7])
    lay.pad(1005, p(500), (-4.5, 0, 5.4), [wa[1]], [1007])
    lay.pad(1007, p(900), (-2, 0, 0), [ca[0]], [1008])
    lay.pad(1008, 0, (-4.8, 0, 0), [ca[1]])
    lay.pad(1006, p(1200), (2.5, 0, -2.5), [wb[0], 21, 22], [1009, 1010, 1004] + ([1012] if f["ship"] else []))
    lay.pad(1009, p(900), (-4.5, 0, -6.8), [wb[1]])
    lay.pad(1010, p(1400), (-1.8, 0, -6.8), [cb[0]], [1015])
    lay.pad(1015, p(1800), (-7.6, 0, 0), [cb[1]])
    if f["ship"]:
        lay.pad(1012, p(2000), (6.5, 0, -3.5), [50])
    lay.pad(1004, p(1500), (-1, 0, 10.5), [wg[0], 31, 32], [1011, 1013])
    lay.pad(1013, p(900), (-10, 0, 10.5), wg[1:])
    first = parts[0]
    # The part comes before the gear line's second worker: gears with nowhere to go fill the boss's stack.
    lay.pad(1011, p(800), (-16, 0, 4) if f["parts"][0] == CAR else (-13, 0, -2), [first],
            [1014] if len(parts) > 1 else [])
    if len(parts) > 1:
        lay.pad(1014, p(1500), (-13, 0, -2), [parts[1]])
    c["LiftUnlockCondition"] = [1011, 1006] + ([1012] if f["ship"] else []) + ([1014] if len(parts) > 1 else [])
    return lay


# --- sceneries ---------------------------------------------------------------------------------------

def scenery(level, template, west, east, south, north):
    d = copy.deepcopy(template)
    d["name"] = "Floor%dScenery" % level
    cx, cz = (west + east) / 2.0, (south + north) / 2.0
    w, h = east - west, north - south
    ground = next(ch for ch in d["children"] if ch["name"] == "Ground")
    ground["transform"] = {"localPosition": [r1(cx), 0, r1(cz)], "localScale": [r1(w / 10.0), 1, r1(h / 10.0)]}
    tint = [0.7255, 0.7843, 0.8039, 1]
    tint[level % 3] = r1(tint[level % 3] - 0.04 * ((level - 1) % 4))
    ground["components"][1]["sharedMaterials"][0]["color"] = tint
    walls = next(ch for ch in d["children"] if ch["name"] == "Walls")
    spec = {"North": ([r1(cx), 1, north], [w, 2, 0.5]), "South": ([r1(cx), 1, south], [w, 2, 0.5]),
            "West": ([west, 1, r1(cz)], [0.5, 2, h]), "East": ([east, 1, r1(cz)], [0.5, 2, h])}
    for wall in walls["children"]:
        pos, size = spec[wall["name"]]
        wall["transform"] = {"localPosition": pos}
        wall["components"] = [{"type": "BoxCollider", "size": size}]
    d["children"] = [ch for ch in d["children"] if ch["name"] not in ("NavGround", "Decor")]
    d["children"].insert(1, {"name": "NavGround", "transform": {"localPosition": [r1(cx), -0.05, r1(cz)]},
                             "components": [{"type": "NavMeshBoxSource", "obstacle": False,
                                             "size": [w, 0.1, h]}]})
    d["children"].insert(3, decor(level, west, east, south, north))
    exit_x, arrival_x = LIFTS[level]
    arrival_z = south + 2.5 + FRONT_APRON
    for name, pos in (("ExitLift", [exit_x, 0, r1(north - 1.8)]), ("ArrivalLift", [arrival_x, 0, r1(arrival_z)])):
        lift = next(ch for ch in d["children"] if ch["name"] == name)
        lift["transform"] = dict(lift.get("transform", {}), localPosition=pos)
    return d


def solid(name, mesh, pos, scale, color, rot=None):
    t = {"localPosition": [r1(v) for v in pos], "localScale": [r1(v) for v in scale]}
    if rot:
        t["localRotation"] = rot
    return {"name": name, "transform": t,
            "components": [{"type": "MeshFilter", "mesh": mesh},
                           {"type": "MeshRenderer", "sharedMaterials": [{"name": name, "color": color}]}]}


def decor(level, west, east, south, north):
    """The hall's walls and the yard in front of it: looks only, no colliders (the invisible walls stop
    the boss). The yard lies just below the hall's floor so that it gets no floor tiles."""
    cx, cz = (west + east) / 2.0, (south + north) / 2.0
    w, h = east - west, north - south
    wall = [0.88, 0.84, 0.76, 1]
    side = [0.82, 0.78, 0.70, 1]
    skirting = [0.42, 0.47, 0.53, 1]
    kids = [
        solid("BackWall", "Cube", [cx, 1.6, north + 0.5], [w + 1.5, 3.2, 0.5], wall),
        solid("BackSkirting", "Cube", [cx, 0.2, north + 0.23], [w + 1.0, 0.4, 0.06], skirting),
        solid("WestWall", "Cube", [west - 0.5, 1.6, cz + 0.25], [0.5, 3.2, h + 1.0], side),
        solid("WestSkirting", "Cube", [west - 0.23, 0.2, cz], [0.06, 0.4, h], skirting),
        solid("EastWall", "Cube", [east + 0.5, 1.6, cz + 0.25], [0.5, 3.2, h + 1.0], side),
        solid("EastSkirting", "Cube", [east + 0.23, 0.2, cz], [0.06, 0.4, h], skirting),
        # The open front: a low kerb with a yellow edge, the hall's floor slab below it.
        solid("Kerb", "Cube", [cx, 0.12, south - 0.3], [w + 1.5, 0.24, 0.6], [0.60, 0.62, 0.64, 1]),
        solid("KerbEdge", "Cube", [cx, 0.25, south - 0.3], [w + 1.5, 0.03, 0.6], [0.96, 0.76, 0.18, 1]),
        solid("Pavement", "Plane", [cx, -0.1, south - 2.0], [(w + 50) / 10.0, 1, 0.28], [0.70, 0.70, 0.68, 1]),
        solid("Road", "Plane", [cx, -0.1, south - 7.0], [(w + 50) / 10.0, 1, 0.72], [0.30, 0.32, 0.35, 1]),
        solid("Grass", "Plane", [cx, -0.11, cz - 6], [(w + 60) / 10.0, 1, (h + 60) / 10.0],
              [0.46, 0.64, 0.36, 1]),
    ]
    x = west - 20
    i = 0
    while x < east + 20:
        kids.append(solid("Lane%d" % i, "Cube", [x, -0.085, south - 7.0], [2.2, 0.02, 0.22], [0.95, 0.93, 0.86, 1]))
        x += 5
        i += 1
    for i, x in enumerate(range(int(west) - 14, int(east) + 15, 5)):
        z = south - 12.5 - (i % 2) * 1.5
        green = [0.28 + 0.04 * (i % 3), 0.52 + 0.03 * (i % 2), 0.26, 1]
        kids.append(solid("Trunk%d" % i, "Cylinder", [x, 0.5, z], [0.35, 0.6, 0.35], [0.45, 0.32, 0.22, 1]))
        kids.append(solid("Crown%d" % i, "Sphere", [x, 1.9, z], [2.0, 1.8, 2.0], green))
    # Windows along the back wall let daylight in.
    x = west + 3.0
    i = 0
    while x < east - 2:
        kids.append(solid("Window%d" % i, "Cube", [x, 2.0, north + 0.23], [2.6, 1.1, 0.06], [0.64, 0.80, 0.92, 1]))
        x += 6
        i += 1
    kids += backdrop(west, east, north) + floor_lines(west, east, south, north)
    if level == 1:
        kids += first_hall_props()
    return {"name": "Decor", "children": kids}


def backdrop(west, east, north):
    """The works behind the hall: a taller block with a saw-tooth roof, chimneys and silos, so that the
    top of a portrait screen shows a factory rather than an empty field."""
    cx, w = (west + east) / 2.0, east - west
    z0 = north + 0.75
    brick, trim = [0.66, 0.42, 0.34, 1], [0.45, 0.30, 0.26, 1]
    glass, roof = [0.58, 0.74, 0.86, 1], [0.40, 0.42, 0.46, 1]
    kids = [solid("RearBlock", "Cube", [cx, 4.5, z0 + 5], [w + 1.5, 9, 10], brick),
            solid("RearRoof", "Cube", [cx, 9.05, z0 + 5], [w + 1.5, 0.1, 10], roof),
            solid("RearCornice", "Cube", [cx, 9.1, z0 - 0.05], [w + 1.7, 0.3, 0.3], trim)]
    # Saw-tooth roof lights: dark glass facing the hall, their backs in the roof's grey.
    for i in range(4):
        z = z0 + 1.6 + 2.4 * i
        kids.append(solid("Skylight%d" % i, "Cube", [cx, 9.45, z], [w + 1.0, 0.1, 1.0],
                          [0.30, 0.42, 0.52, 1], rot=[-40, 0, 0]))
        kids.append(solid("Ridge%d" % i, "Cube", [cx, 9.45, z + 0.42], [w + 1.0, 0.75, 0.12], [0.62, 0.63, 0.66, 1]))
    x, i = west + 2.0, 0
    while x < east - 1:
        kids.append(solid("UpperWindow%d" % i, "Cube", [x, 5.6, z0 - 0.03], [1.8, 1.6, 0.06], glass))
        x += 4
        i += 1
    for i, (x, z) in enumerate(((west + 4.5, z0 + 7.5), (east - 5.0, z0 + 6.5))):
        kids.append(solid("Chimney%d" % i, "Cylinder", [x, 8.0, z], [1.4, 8.0, 1.4], [0.78, 0.76, 0.74, 1]))
        kids.append(solid("ChimneyBand%d" % i, "Cylinder", [x, 14.6, z], [1.46, 0.6, 1.46], [0.82, 0.26, 0.22, 1]))
    for i, x in enumerate((cx - 3.5, cx + 0.5)):
        kids.append(solid("Silo%d" % i, "Cylinder", [x, 6.5, z0 + 12.5], [3.0, 6.5, 3.0], [0.80, 0.82, 0.84, 1]))
        kids.append(solid("SiloTop%d" % i, "Sphere", [x, 13.0, z0 + 12.5], [3.0, 1.6, 3.0], [0.70, 0.72, 0.75, 1]))
    return kids


def floor_lines(west, east, south, north):
    """A yellow walkway line painted just inside the hall's walls."""
    yellow, inset, width = [0.95, 0.78, 0.20, 1], 0.8, 0.14
    cx, cz = (west + east) / 2.0, (south + north) / 2.0
    w, h = east - west - 2 * inset, north - south - 2 * inset
    return [solid("LineNorth", "Cube", [cx, 0.01, north - inset], [w, 0.02, width], yellow),
            solid("LineSouth", "Cube", [cx, 0.01, south + inset], [w, 0.02, width], yellow),
            solid("LineWest", "Cube", [west + inset, 0.01, cz], [width, 0.02, h], yellow),
            solid("LineEast", "Cube", [east - inset, 0.01, cz], [width, 0.02, h], yellow)]


def first_hall_props():
    """Stock and tools along floor 1's walls, clear of its buildings, pads, lifts and walks, so that the
    hall looks at work before its first pad is paid."""
    crate, barrel = [0.8, 0.6, 0.8], [0.62, 0.45, 0.62]
    kids = []
    # Crates on pallets left of the exit lift, two high.
    for i, (x, z, high) in enumerate(((-6.6, 12.0, 2), (-5.7, 12.1, 1), (-2.6, 12.0, 2))):
        for k in range(high):
            kids.append(solid("Crate%d_%d" % (i, k), "Models/crate/0.8x0.6x0.8", [x, 0.33 + 0.6 * k, z], crate,
                              [1, 1, 1, 1], [0, 8 * k, 0]))
        kids.append(solid("Pallet%d" % i, "Cube", [x, 0.03, z], [0.95, 0.06, 0.95], [0.62, 0.44, 0.26, 1]))
    # Oil drums right of it.
    for i, (x, z, color) in enumerate(((5.0, 12.2, [0.20, 0.45, 0.75, 1]), (5.7, 12.3, [0.20, 0.45, 0.75, 1]),
                                       (5.35, 11.6, [0.80, 0.30, 0.22, 1]))):
        kids.append(solid("Drum%d" % i, "Cylinder", [x, 0.45, z], [0.6, 0.45, 0.6], color))
    # A shelf of stock against the back wall.
    orange, steel = [0.93, 0.52, 0.16, 1], [0.35, 0.40, 0.46, 1]
    for i, x in enumerate((7.2, 9.8)):
        kids.append(solid("RackPost%d" % i, "Cube", [x, 1.1, 12.3], [0.12, 2.2, 0.6], orange))
    for i, y in enumerate((0.15, 1.05, 1.95)):
        kids.append(solid("RackShelf%d" % i, "Cube", [8.5, y, 12.3], [2.7, 0.08, 0.62], steel))
    for i, (x, y) in enumerate(((7.8, 0.19), (8.9, 0.19), (7.9, 1.09), (9.1, 1.09), (8.4, 1.99))):
        kids.append(solid("Stock%d" % i, "Models/package/0.7x0.45x0.6", [x, y + 0.225, 12.3], [0.7, 0.45, 0.6],
                          [1, 1, 1, 1]))
    # Tyres and a pallet of crates by the front corners.
    for i, (x, y) in enumerate(((-4.6, 0.33), (-3.8, 0.33), (-4.2, 0.93))):
        kids.append(solid("FrontCrate%d" % i, "Models/crate/0.8x0.6x0.8", [x, y, -12.6], crate, [1, 1, 1, 1],
                          [0, 6 * i, 0]))
    # Work zones painted round the two lines the first pads build.
    for i, (x0, x1, z0, z1) in enumerate(((-9.8, 1.6, 1.9, 5.6), (-9.8, 1.6, -5.6, -1.9))):
        cx, cz, w, h = (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0
        zone = [0.90, 0.72, 0.22, 1]
        kids += [solid("Zone%dN" % i, "Cube", [cx, 0.01, z1], [w, 0.02, 0.1], zone),
                 solid("Zone%dS" % i, "Cube", [cx, 0.01, z0], [w, 0.02, 0.1], zone),
                 solid("Zone%dW" % i, "Cube", [x0, 0.01, cz], [0.1, 0.02, h], zone),
                 solid("Zone%dE" % i, "Cube", [x1, 0.01, cz], [0.1, 0.02, h], zone)]
    kids.append(solid("FrontPallet", "Cube", [-4.2, 0.03, -12.6], [1.8, 0.06, 0.95], [0.62, 0.44, 0.26, 1]))
    for i, (x, z) in enumerate(((4.6, -12.7), (5.3, -12.6))):
        kids.append(solid("FrontDrum%d" % i, "Cylinder", [x, 0.45, z], barrel, [0.20, 0.55, 0.35, 1]))
    # The boss walks round the stock, not through it.
    for i, (pos, size) in enumerate((([-6.15, 0.6, 12.05], [1.9, 1.2, 1.0]), ([-2.6, 0.6, 12.0], [1.0, 1.2, 1.0]),
                                     ([5.35, 0.45, 12.0], [1.5, 0.9, 1.4]), ([8.5, 1.1, 12.3], [2.8, 2.2, 0.7]),
                                     ([-4.2, 0.6, -12.6], [1.8, 1.2, 1.0]), ([4.95, 0.45, -12.65], [1.4, 0.9, 0.8]))):
        kids.append({"name": "StockBlock%d" % i, "transform": {"localPosition": pos},
                     "components": [{"type": "BoxCollider", "size": size}]})
    return kids


# Floor 1's hall fits its few buildings closely (the counters' trucks keep the east side), so the floor
# looks busy from the start.
# Units of hall floor between the front kerb and the arrival lift beyond the lift's own 2.5: the game
# camera shows the ground in front of the boss, and at a floor's start that should be hall, not road.
FRONT_APRON = 2.5
BOUNDS = {1: (-12, 15, -11.5 - FRONT_APRON, 13), 2: (-15, 15, -14 - FRONT_APRON, 18),
          3: (-28, 15, -14 - FRONT_APRON, 18)}
for _l in range(4, 11):
    BOUNDS[_l] = (-28, 15, -14 - FRONT_APRON, 20)
# x of the exit lift against the back wall and of the arrival lift by the front: the exit lift stands
# near the middle, between the HUD's button columns, clear of the porters' row behind which it waits.
LIFTS = {1: (1.5, 0), 2: (1.5, 0)}
for _l in range(3, 11):
    LIFTS[_l] = (4.0, 0)


# --- porter platforms ------------------------------------------------------------------------------

PORTER_SPOTS = {2: [(-10, 11), (-5, 11)]}
PORTER_BASE = [(600, 450, 360), (1200, 900, 720), (1800, 1350, 1080)]  # hire, push cart, shoes


def porter_prices(level, k):
    """Each porter's (hire, push cart, shoes) prices: floor 2's are set by hand, the later floors' follow
    the floor's price scale, so that porters cost about what its middle pads do."""
    if level == 2:
        return [(200, 200, 150), (400, 300, 250)]
    p = scaled(k if level >= 4 else 1.0)
    return [tuple(p(v) for v in b) for b in PORTER_BASE]


def recruitment_rows(scales):
    head = ["#\tId\tCardLevelId\tPorterId\tUnlockPrice\tPushcartPrice\tShoesPrice\tInitPosition\tInitEular",
            "#|Id|CardLevelId|PorterId|UnlockPrice|PushcartPrice|ShoesPrice|InitPosition|InitEular"]
    rows = []
    for level in range(1, 11):
        spots = PORTER_SPOTS.get(level, [(-10, 14), (-5, 14), (0, 14)])
        for n, ((x, z), (u, c, s)) in enumerate(zip(spots, porter_prices(level, scales.get(level, 1.0)))):
            rows.append((level, n + 1, u, c, s, "%g,0,%g" % (x, z), "0,0,0"))
    lines = head + ["|%d|%d|%d|%d|%d|%d|%s|%s" % ((i + 1,) + r) for i, r in enumerate(rows)]
    return "\n".join(lines) + "\n", rows


def first_upgrade_price(level):
    """The cheapest first step in the factory office on the floor, or None."""
    best = None
    with open(os.path.join(TABLES, "FactoryUpgradeConfig.txt")) as f:
        for line in f:
            if line.startswith("#"):
                continue
            cols = line.strip().strip("|").split("|")
            if int(cols[1]) == level and int(cols[3]) == 1:
                best = int(cols[4]) if best is None else min(best, int(cols[4]))
    return best


# --- a rough play-time estimate ---------------------------------------------------------------------

def estimate_minutes(cfg, templates, porters=(), upgrade=None):
    """Minutes from the start pile to the paid lift for a player who buys whatever is cheapest as soon
    as the coins suffice: the floor's coin pads (ad pads are left), each porter's hire, cart and shoes
    once the recruitment building stands, one step in the factory office, and the lift once it opens."""
    recs = {b["Index"]: b for b in cfg["allBuildingConfig"]}
    pads = {p["Index"]: p for p in cfg["allPriceConfig"]}
    built = set(cfg["InitBuildings"])
    open_pads = [i for i in cfg["InitUnlockFloors"] if pads[i]["Price"] > 0]
    paid = set()
    steps = []  # each hired porter's steps still for sale
    office_bought = upgrade is None
    coins, t = float(cfg["InitCoin"]), START_SECONDS

    def stands(asset):
        return any(recs[i]["AssetId"] == asset for i in built)

    def rate():
        has_counter = stands(COUNTER) or stands(SHIP_COUNTER)
        parts = [recs[i]["AssetId"] for i in built if recs[i]["AssetId"] in (CAR, PLANE)]
        values = []
        for i in built:
            item = templates.get(recs[i]["AssetId"])
            if item is None:
                continue
            belt = recs[i]["RelativeBuildings"][0]
            if belt not in built:
                continue
            bz = recs[belt]["LocalPos"][2]
            for j in built:  # converters standing on this worker's belt
                if recs[j]["AssetId"] == CONVERTER and abs(recs[j]["LocalPos"][2] - bz) < 0.5 and item in TURNS_INTO:
                    item = TURNS_INTO[item]
            if item in (21, 22, 23):
                if parts:
                    values.append(max(GEAR_PART_PAY[p] for p in parts))
            elif has_counter:
                values.append(PRICE[item])
        if not values:
            return 0.0
        # Few workers keep the boss waiting; many keep him running.
        return sum(values) * min(ITEMS_PER_SECOND * AWAKE, BOSS_ITEMS_PER_SECOND / len(values))

    while True:
        offers = [(pads[i]["Price"], "pad", i) for i in open_pads]
        offers += [(s[0], "porter", n) for n, s in enumerate(steps) if s]
        if not office_bought and stands(OFFICE):
            offers.append((upgrade, "office", None))
        if set(cfg["LiftUnlockCondition"]) <= paid:
            offers.append((cfg["SuccessItemCount"], "lift", None))
        if not offers:
            return math.inf
        price, kind, key = min(offers, key=lambda o: o[0])
        if coins < price:
            r = rate()
            if r <= 0:
                return math.inf
            t += (price - coins) / r
            coins = price
        coins -= price
        if kind == "lift":
            return t / 60.0
        if kind == "pad":
            open_pads.remove(key)
            paid.add(key)
            built.update(pads[key]["UnlockItems"])
            open_pads += [i for i in pads[key]["UnlockDependence"] if pads[i]["Price"] > 0]
            if any(recs[i]["AssetId"] == RECRUITMENT for i in pads[key]["UnlockItems"]):
                steps = [list(p) for p in porters]
        elif kind == "porter":
            steps[key].pop(0)
        else:
            office_bought = True


def floor_minutes(lay, k, templates):
    return estimate_minutes(lay.config, templates, porter_prices(lay.level, k), first_upgrade_price(lay.level))


def main():
    check = "--check" in sys.argv
    ok = True
    templates = {}
    for item, asset in list(EMPLOYEE.items()) + list(ARM.items()):
        templates[asset] = item
    with open(os.path.join(LEVELS, "Level1#11001.prefab")) as f:
        one = json.load(f)["components"][0]["config"]
    makers = {2: floor2, 3: floor3}
    layouts, scales = [], {}
    last_lift = one["SuccessItemCount"]
    for level in range(2, 11):
        make = makers.get(level, lambda k, level=level: later_floor(level, k))
        lo, hi = 0.05, 20.0  # price scale: bisect to the floor's target time
        for _ in range(40):
            k = (lo + hi) / 2
            if floor_minutes(make(k), k, templates) > TARGET_MINUTES[level]:
                hi = k
            else:
                lo = k
        lay = make(lo)
        while lay.config["SuccessItemCount"] <= last_lift:  # the lift's price grows floor by floor
            lo *= 1.02
            lay = make(lo)
        last_lift = lay.config["SuccessItemCount"]
        layouts.append(lay)
        scales[level] = lo
    for lay in layouts:
        ok &= lay.write(check)
    with open(os.path.join(SCENERY, "Floor1Scenery#13001.prefab")) as f:
        base = json.load(f)
    for level in range(1, 11):
        doc = scenery(level, base, *BOUNDS[level])
        ok &= emit(os.path.join(SCENERY, "Floor%dScenery#%d.prefab" % (level, 13000 + level)), doc, check)
    text, _ = recruitment_rows(scales)
    path = os.path.join(TABLES, "RecruitmentConfig.txt")
    if open(path).read() != text:
        if check:
            print("stale: " + os.path.relpath(path, ROOT))
            ok = False
        else:
            open(path, "w").write(text)
    estimates = {}
    for level, cfg, k in [(1, one, 1.0)] + [(lay.level, lay.config, scales[lay.level]) for lay in layouts]:
        hires = any(b["AssetId"] == RECRUITMENT for b in cfg["allBuildingConfig"])
        porters = porter_prices(level, k) if hires else []
        cost = sum(p["Price"] for p in cfg["allPriceConfig"]) + cfg["SuccessItemCount"]
        minutes = estimate_minutes(cfg, templates, porters, first_upgrade_price(level))
        estimates[str(level)] = round(minutes, 2)
        print("floor %2d: pads+lift %6d coins, porters %5d, about %.1f min" %
              (level, cost, sum(map(sum, porters)), minutes))
    pace = {"itemsPerSecond": ITEMS_PER_SECOND, "awake": AWAKE, "bossItemsPerSecond": BOSS_ITEMS_PER_SECOND,
            "startSeconds": START_SECONDS, "minutes": estimates}
    ok &= emit(PACE, pace, check)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
