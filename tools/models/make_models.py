#!/usr/bin/env python3
"""Builds the game's low-poly models from their sources and wires them into the prefabs.

  python3 tools/models/make_models.py [--check]

Sources: tools/models/src/*.json, one model each (see tools/models/README.md). A model is a tree of
named parts; each part holds primitives (box, cylinder, cone, sphere, wedge) with colours and
transforms, and clips key the parts' transforms over an animator state.
Bindings (tools/models/bindings.json) say which prefab node shows which model and which animator
states play which clips. Written: Assets/GameMain/Resources/Models/<model>/<part>.mesh (identical
meshes are written once and shared) and the patched prefabs. With --check nothing is written; the
exit code says whether the committed files are what the sources make.
"""
import copy
import fnmatch
import glob
import hashlib
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
RES = os.path.join(ROOT, "Assets", "GameMain", "Resources")
PREFABS = os.path.join(RES, "Prefabs")
OUT = os.path.join(RES, "Models")
SRC = os.path.join(HERE, "src")
BINDINGS = os.path.join(HERE, "bindings.json")
LOOK = "Look"
MATERIAL = "Models/Vertex"
PRIMITIVES = {"box", "cylinder", "cone", "sphere", "wedge"}


class ModelError(Exception):
    pass


# ---- small vector maths ----

def sub(a, b):
    return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]


def add(a, b):
    return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def euler(deg):
    """The engine's Euler rotation as a 3x3 matrix: R = Ry * Rx * Rz."""
    x, y, z = (math.radians(d) for d in deg)
    cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
    ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
    rz = [[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]]

    def mul(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]

    return mul(mul(ry, rx), rz)


def apply(m, v):
    return [m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]]


# ---- colours ----

def parse_color(value, palette, where):
    if isinstance(value, str) and not value.startswith("#"):
        if value not in palette:
            raise ModelError(f"{where}: no colour named '{value}' in the palette")
        value = palette[value]
    if isinstance(value, str):
        h = value[1:]
        if len(h) not in (6, 8) or any(c not in "0123456789abcdefABCDEF" for c in h):
            raise ModelError(f"{where}: '{value}' is not a #RRGGBB colour")
        c = [int(h[i:i + 2], 16) / 255.0 for i in range(0, len(h), 2)]
        return c + [1.0] if len(c) == 3 else c
    if isinstance(value, list) and len(value) in (3, 4) and all(isinstance(x, (int, float)) for x in value):
        return [float(x) for x in value] + ([1.0] if len(value) == 3 else [])
    raise ModelError(f"{where}: a colour is a palette name, '#RRGGBB' or [r, g, b(, a)]")


# ---- primitives, in a unit box centred on the origin ----

def unit_faces(kind, seg, top):
    """Convex unit shapes as polygons (lists of points, any winding)."""
    faces = []
    if kind == "box":
        c = [[x, y, z] for x in (-0.5, 0.5) for y in (-0.5, 0.5) for z in (-0.5, 0.5)]
        for quad in ((0, 1, 3, 2), (4, 5, 7, 6), (0, 1, 5, 4), (2, 3, 7, 6), (0, 2, 6, 4), (1, 3, 7, 5)):
            faces.append([c[i] for i in quad])
    elif kind == "wedge":
        # Full height at the back (-z), sloping to nothing at the front (+z).
        b = [[-0.5, -0.5, -0.5], [0.5, -0.5, -0.5], [0.5, -0.5, 0.5], [-0.5, -0.5, 0.5]]
        t = [[-0.5, 0.5, -0.5], [0.5, 0.5, -0.5]]
        faces += [b, [b[0], b[1], t[1], t[0]], [t[0], t[1], b[2], b[3]], [b[0], t[0], b[3]], [b[1], t[1], b[2]]]
    elif kind in ("cylinder", "cone"):
        rt = 0.5 if kind == "cylinder" else 0.5 * top
        ring = [(math.cos(2 * math.pi * i / seg), math.sin(2 * math.pi * i / seg)) for i in range(seg)]
        lo = [[0.5 * c, -0.5, 0.5 * s] for c, s in ring]
        hi = [[rt * c, 0.5, rt * s] for c, s in ring]
        faces.append(lo)
        if rt > 1e-6:
            faces.append(hi)
        for i in range(seg):
            j = (i + 1) % seg
            faces.append([lo[i], lo[j], hi[j], hi[i]] if rt > 1e-6 else [lo[i], lo[j], [0, 0.5, 0]])
    elif kind == "sphere":
        rings = max(2, seg // 2)
        pts = [[[0.5 * math.sin(math.pi * r / rings) * math.cos(2 * math.pi * i / seg), 0.5 * math.cos(math.pi * r / rings),
                 0.5 * math.sin(math.pi * r / rings) * math.sin(2 * math.pi * i / seg)] for i in range(seg)]
               for r in range(rings + 1)]
        for r in range(rings):
            for i in range(seg):
                j = (i + 1) % seg
                poly = [pts[r][i], pts[r][j], pts[r + 1][j], pts[r + 1][i]]
                if r == 0:
                    poly = [pts[0][0], pts[1][j], pts[1][i]]
                elif r == rings - 1:
                    poly = [pts[r][i], pts[r][j], pts[rings][0]]
                faces.append(poly)
    return faces


class MeshBuilder:
    def __init__(self):
        self.vertices, self.colors, self.triangles = [], [], []

    def empty(self):
        return not self.triangles

    def add_prim(self, prim, palette, where, pre=None):
        kind = next((k for k in PRIMITIVES if k in prim), None)
        if kind is None:
            raise ModelError(f"{where}: a primitive needs one of {sorted(PRIMITIVES)}")
        size = prim[kind]
        if not (isinstance(size, list) and len(size) == 3 and all(isinstance(v, (int, float)) and v > 0 for v in size)):
            raise ModelError(f"{where}: '{kind}' is its size [x, y, z], each above 0")
        seg = int(prim.get("seg", {"sphere": 8, "cylinder": 10, "cone": 10}.get(kind, 4)))
        if seg < 3 or seg > 48:
            raise ModelError(f"{where}: seg must be 3-48")
        rot = euler(prim.get("rot", [0, 0, 0]))
        at = prim.get("at", [0, 0, 0])
        color = parse_color(prim.get("color", "#FFFFFF"), palette, where)
        # A second colour on the top face costs no triangles, where a thin plate on top costs a box.
        top_color = parse_color(prim["topColor"], palette, where) if "topColor" in prim else color

        def place(p):
            q = add(apply(rot, [p[0] * size[0], p[1] * size[1], p[2] * size[2]]), at)
            return pre(q) if pre else q

        faces = unit_faces(kind, seg, float(prim.get("top", 0)))
        # Faces turn away from a point inside the solid: the mean of its corners. The middle of the
        # box it fills will not do: a wedge's slope runs through it.
        corners = [p for face in faces for p in face]
        centre = place([sum(p[i] for p in corners) / len(corners) for i in range(3)])
        for face in faces:
            pts = [place(p) for p in face]
            base = len(self.vertices)
            self.vertices += pts
            self.colors += [top_color if all(p[1] == 0.5 for p in face) else color] * len(pts)
            for k in range(1, len(pts) - 1):
                a, b, c = base, base + k, base + k + 1
                n = cross(sub(pts[k], pts[0]), sub(pts[k + 1], pts[0]))
                if dot(n, n) < 1e-14:
                    continue
                mid = [(pts[0][i] + pts[k][i] + pts[k + 1][i]) / 3 for i in range(3)]
                if dot(n, sub(mid, centre)) < 0:
                    b, c = c, b
                self.triangles += [a, b, c]

    def text(self):
        def num(v):
            r = round(v, 4)
            return "0" if r == 0 else repr(r).rstrip("0").rstrip(".") if "." in repr(r) else repr(r)

        def vec(v):
            return "[" + ",".join(num(x) for x in v) + "]"

        # The same corner of neighbouring faces is one vertex only when its colour matches too.
        uniq, index, remap = [], {}, []
        for p, c in zip(self.vertices, self.colors):
            key = (vec(p), vec(c))
            if key not in index:
                index[key] = len(uniq)
                uniq.append(key)
            remap.append(index[key])
        tris = [remap[i] for i in self.triangles]
        lines = ['{"vertices": [' + ",".join(k[0] for k in uniq) + "],",
                 ' "colors": [' + ",".join(k[1] for k in uniq) + "],",
                 ' "triangles": [' + ",".join(str(i) for i in tris) + "]}"]
        return "\n".join(lines) + "\n"


# ---- model sources ----

def load_sources():
    models = {}
    for path in sorted(glob.glob(os.path.join(SRC, "*.json"))):
        name = os.path.splitext(os.path.basename(path))[0]
        try:
            with open(path, encoding="utf-8") as f:
                models[name] = json.load(f)
        except (OSError, ValueError) as e:
            raise ModelError(f"{path}: {e}")
    resolved = {}

    def resolve(name, seen=()):
        if name in resolved:
            return resolved[name]
        if name not in models:
            raise ModelError(f"model '{name}' has no source in {SRC}")
        if name in seen:
            raise ModelError(f"model '{name}' extends itself")
        m = copy.deepcopy(models[name])
        if "extends" in m:
            base = copy.deepcopy(resolve(m["extends"], seen + (name,)))
            base["palette"] = {**base.get("palette", {}), **m.get("palette", {})}
            parts = {p.get("name", ""): p for p in walk_parts(base)}
            for extra in m.get("add", []):
                if extra.get("to", "") not in parts:
                    raise ModelError(f"model '{name}': no part '{extra.get('to')}' to add to")
                target = parts[extra["to"]]
                target.setdefault("prims", []).extend(extra.get("prims", []))
                target.setdefault("parts", []).extend(extra.get("parts", []))
            drop = set(m.get("drop", []))
            for p in walk_parts(base):
                p["prims"] = [q for q in p.get("prims", []) if q.get("id") not in drop]
            base["clips"] = {**base.get("clips", {}), **m.get("clips", {})}
            m = base
        m.pop("extends", None)
        resolved[name] = m
        return m

    return {n: resolve(n) for n in models}


def walk_parts(part, path=""):
    yield part
    for child in part.get("parts", []):
        yield from walk_parts(child)


def part_paths(model):
    """Part name -> path below the model's root object."""
    out = {}

    def go(part, path):
        for child in part.get("parts", []):
            n = child.get("name")
            if not n or "/" in n:
                raise ModelError(f"a part needs a name without '/'")
            if n in out:
                raise ModelError(f"two parts are named '{n}'")
            out[n] = path + n
            go(child, path + n + "/")

    go(model, "")
    return out


# ---- output ----

class Writer:
    def __init__(self):
        self.files = {}        # relative path under Models/ -> text
        self.by_content = {}   # text -> resource name

    def mesh(self, model, part, builder):
        text = builder.text()
        if text in self.by_content:
            return self.by_content[text]
        rel = f"{model}/{part}.mesh"
        if rel in self.files:
            rel = f"{model}/{part}-{hashlib.sha1(text.encode()).hexdigest()[:6]}.mesh"
        self.files[rel] = text
        self.by_content[text] = "Models/" + rel[:-5]
        return self.by_content[text]


def find_node(root, path, where):
    node = root
    for name in [p for p in path.split("/") if p]:
        kids = [c for c in node.get("children", []) if c.get("name") == name]
        if len(kids) != 1:
            raise ModelError(f"{where}: no single child '{name}' on the way to '{path}'")
        node = kids[0]
    return node


def scale_of(node):
    s = node.get("transform", {}).get("localScale", [1, 1, 1])
    if any(abs(v) < 1e-6 for v in s):
        raise ModelError(f"node '{node.get('name')}' has a zero scale; a model cannot sit below it")
    return s


def r4(v):
    return [round(x, 4) + 0.0 for x in v]


def look_object(model_name, model, part, writer, name, where, tint_all=False):
    """The object tree of one part: its own primitives as a mesh, its children below."""
    obj = {"name": name}
    if part.get("at") or part.get("rot"):
        obj["transform"] = {}
        if part.get("at"):
            obj["transform"]["localPosition"] = part["at"]
        if part.get("rot"):
            obj["transform"]["localRotation"] = part["rot"]
    prims = [p for p in part.get("prims", []) if tint_all is None or not (tint_all or p.get("tint")) or name != LOOK]
    if prims:
        b = MeshBuilder()
        for i, p in enumerate(prims):
            b.add_prim(p, model.get("palette", {}), f"{where} part '{name}' primitive {i}")
        obj["components"] = [{"type": "MeshFilter", "mesh": writer.mesh(model_name, name, b)},
                             {"type": "MeshRenderer", "sharedMaterials": [MATERIAL]}]
    kids = [look_object(model_name, model, c, writer, c["name"], where) for c in part.get("parts", [])]
    if kids:
        obj["children"] = kids
    return obj


def whiten(material):
    """The material with its colour taken out (the mesh's vertices carry it); alpha and the rest stay."""
    if not isinstance(material, dict):
        return MATERIAL
    out = dict(material)
    c = material.get("color")
    alpha = 1.0
    if isinstance(c, list) and len(c) == 4:
        alpha = c[3]
    elif isinstance(c, str) and len(c) == 9:
        alpha = int(c[7:9], 16) / 255.0
    out["color"] = "#FFFFFF" if alpha >= 1 else [1, 1, 1, alpha]
    return out


def disable_renderers(node):
    for c in node.get("components", []):
        if c.get("type") in ("MeshRenderer", "SkinnedMeshRenderer"):
            c["enabled"] = False


def apply_look(prefab, look, models, writer, where):
    node = find_node(prefab, look.get("node", ""), where)
    name = look.get("model")
    if name is None:
        # Only hides what a model elsewhere in the prefab now shows.
        disable_renderers(node)
        for hidden in look.get("hide", []):
            disable_renderers(find_node(node, hidden, where))
        return node, None
    if name not in models:
        raise ModelError(f"{where}: no model '{name}'")
    model = models[name]
    if look.get("resetScale"):
        # The game sets this node's scale to one when it shows it; the model must not rely on it.
        node.get("transform", {}).pop("localScale", None)
    s = scale_of(node)
    offset = look.get("at", [0, 0, 0])
    inv = [1.0 / v for v in s]
    for hidden in look.get("hide", []):
        disable_renderers(find_node(node, hidden, where))
    if "children" in node:
        node["children"] = [c for c in node["children"] if c.get("name") != LOOK]
        if not node["children"]:
            del node["children"]

    types = [c.get("type") for c in node.get("components", [])]
    flags = {bool(p.get("tint")) for p in model.get("prims", [])}
    if (not model.get("parts") and "MeshFilter" in types and "MeshRenderer" in types and not look.get("keepMesh")
            and not look.get("noTint") and len(flags) <= 1 and abs(float(look.get("scaleModel", 1)) - 1) < 1e-9):
        # A model of one piece becomes the node's own mesh: no object more to move, copy or draw.
        keep_colour = bool(look.get("tint")) or flags == {True}
        turn = euler(look.get("rot", [0, 0, 0]))
        b = MeshBuilder()
        for i, p in enumerate(model.get("prims", [])):
            if look.get("white"):
                p = {**p, "color": "#FFFFFF"}
            b.add_prim(p, model.get("palette", {}), f"{where} primitive {i}",
                       pre=lambda q: [(v + offset[k]) * inv[k] for k, v in enumerate(apply(turn, q))])
        mesh = writer.mesh(name, "x".join(f"{v:g}" for v in s) if s != [1, 1, 1] else "Look", b)
        for c in node.get("components", []):
            if c.get("type") == "MeshFilter":
                c["mesh"] = mesh
            elif c.get("type") == "MeshRenderer":
                c.pop("enabled", None)
                if not keep_colour:
                    slots = [k for k in ("materials", "sharedMaterials") if c.get(k)]
                    for k in slots:
                        c[k] = [whiten(m) for m in c[k]]
                    if not slots:
                        c["sharedMaterials"] = [MATERIAL]
        return node, model

    # Tinted primitives of the root go into the node's own mesh, under the node's own material,
    # so the colours the game sets on it still show.
    tinted = [] if look.get("noTint") else [p for p in model.get("prims", []) if p.get("tint") or look.get("tint")]
    if look.get("white"):
        # A silhouette in the node's own material colour (ghosts the game fades).
        tinted = [{**p, "color": "#FFFFFF"} for p in tinted]
    has_renderer = any(c.get("type") in ("MeshRenderer", "SkinnedMeshRenderer") for c in node.get("components", []))
    if tinted:
        if not has_renderer:
            raise ModelError(f"{where}: model '{name}' has tinted primitives but node '{look.get('node', '')}' no renderer")
        b = MeshBuilder()
        for i, p in enumerate(tinted):
            b.add_prim(p, model.get("palette", {}), f"{where} tinted primitive {i}",
                       pre=lambda q: [(q[k] + offset[k]) * inv[k] for k in range(3)])
        mesh = writer.mesh(name, "tint-" + "x".join(f"{v:g}" for v in s), b)
        for c in node.get("components", []):
            if c.get("type") == "SkinnedMeshRenderer":
                c["sharedMesh"] = mesh
                c.pop("enabled", None)
            elif c.get("type") == "MeshFilter":
                c["mesh"] = mesh
            elif c.get("type") == "MeshRenderer":
                c.pop("enabled", None)
    elif not look.get("keepRenderer"):
        disable_renderers(node)

    obj = look_object(name, model, {**model, "at": None, "rot": None}, writer, LOOK, where,
                      None if look.get("noTint") else bool(look.get("tint")))
    t = {}
    if any(abs(v) > 1e-9 for v in offset):
        t["localPosition"] = r4([offset[k] * inv[k] for k in range(3)])
    k = float(look.get("scaleModel", 1))
    if any(abs(v * k - 1) > 1e-9 for v in s):
        t["localScale"] = r4([v * k for v in inv])
    if look.get("rot"):
        t["localRotation"] = look["rot"]
    if t:
        obj["transform"] = t
    if "children" in obj or "components" in obj:
        node.setdefault("children", []).append(obj)
    return node, model


def apply_clips(prefab, anim, models, where):
    animator_node = find_node(prefab, anim.get("animator", ""), where)
    model = models.get(anim.get("model"))
    if model is None:
        raise ModelError(f"{where}: no model '{anim.get('model')}'")
    prefix = anim.get("look", LOOK)
    paths = part_paths(model)
    animators = [c for c in animator_node.get("components", []) if c.get("type") == "Animator"]
    if not animators and anim.get("create"):
        # A looping state of its own, for parts that move whenever the unit is shown (rollers).
        state = anim["create"]
        animators = [{"type": "Animator", "controller": {"parameters": [], "layers": [
            {"name": "Base Layer", "defaultState": state["state"],
             "states": [{"name": state["state"], "clip": state["state"], "length": state.get("length", 1), "loop": True}]}]}}]
        animator_node.setdefault("components", []).append(animators[0])
    if len(animators) != 1 or not isinstance(animators[0].get("controller"), dict):
        raise ModelError(f"{where}: node '{anim.get('animator', '')}' has no animator with an inline controller")
    layers = animators[0]["controller"].get("layers", [])
    for key, clip_name in anim.get("clips", {}).items():
        layer_name, _, state_name = key.rpartition(".")
        layer_name = layer_name or "Base Layer"
        layer = next((l for l in layers if l.get("name", "Base Layer") == layer_name), None)
        state = next((s for s in (layer or {}).get("states", []) if s.get("name") == state_name), None)
        if state is None:
            raise ModelError(f"{where}: no state '{key}' on the animator at '{anim.get('animator', '')}'")
        clip = model.get("clips", {}).get(clip_name)
        if clip is None:
            raise ModelError(f"{where}: model '{anim.get('model')}' has no clip '{clip_name}'")
        length = float(state.get("length", 1))
        kept = [t for t in state.get("tracks", []) if not (t["path"] == prefix or t["path"].startswith(prefix + "/"))]
        made = []
        for part, props in clip.items():
            if part != "" and part not in paths:
                raise ModelError(f"{where}: clip '{clip_name}' moves a part '{part}' the model lacks")
            path = prefix + ("/" + paths[part] if part else "")
            for prop, keys in props.items():
                prop_name = {"at": "Position", "rot": "Rotation", "scale": "Scale"}.get(prop)
                if prop_name is None:
                    raise ModelError(f"{where}: clip '{clip_name}' keys '{prop}'; use at, rot or scale")
                made.append({"path": path, "property": prop_name,
                             "keys": [{"time": round(k[0] * length, 4), "value": k[1]} for k in keys]})
        if kept or made:
            state["tracks"] = kept + made
        else:
            state.pop("tracks", None)


def build(models=None):
    """Returns ({relative file: text}, {prefab file: patched object}) for everything the sources make."""
    models = models if models is not None else load_sources()
    with open(BINDINGS, encoding="utf-8") as f:
        bindings = json.load(f)
    writer = Writer()
    prefabs = {}
    for b in bindings:
        matched = sorted(glob.glob(os.path.join(PREFABS, b["prefab"])))
        if not matched:
            raise ModelError(f"bindings: no prefab matches '{b['prefab']}'")
        for path in matched:
            rel = os.path.relpath(path, PREFABS).replace(os.sep, "/")
            if rel not in prefabs:
                try:
                    with open(path, encoding="utf-8") as f:
                        prefabs[rel] = json.load(f)
                except (OSError, ValueError) as e:
                    raise ModelError(f"{rel}: {e}")
            patch_prefab(rel, prefabs[rel], [b], models, writer)
    return writer, prefabs


def patch(rel, prefab):
    """Applies the bindings of the prefab at `rel` (below Prefabs/) to `prefab`, for generators that
    write prefabs this tool also shows models in."""
    models = load_sources()
    writer, _ = build(models)
    with open(BINDINGS, encoding="utf-8") as f:
        bindings = json.load(f)
    mine = [b for b in bindings if fnmatch.fnmatch(rel, b["prefab"])]
    patch_prefab(rel, prefab, mine, models, writer)
    return prefab


def patch_prefab(rel, prefab, bindings, models, writer):
    for b in bindings:
        for look in b.get("looks", []):
            apply_look(prefab, look, models, writer, rel)
        for anim in b.get("animations", []):
            apply_clips(prefab, anim, models, rel)


def prefab_text(obj):
    return json.dumps(obj, indent=1, ensure_ascii=False) + "\n"


def main(argv):
    check = "--check" in argv
    try:
        writer, prefabs = build()
    except ModelError as e:
        print(f"make_models: {e}", file=sys.stderr)
        return 2
    wanted = {os.path.join(OUT, rel): text for rel, text in writer.files.items()}
    wanted[os.path.join(OUT, "Vertex.mat")] = '{"name": "Vertex", "color": "#FFFFFF"}\n'
    for rel, obj in prefabs.items():
        wanted[os.path.join(PREFABS, rel)] = prefab_text(obj)
    stale = [p for p in glob.glob(os.path.join(OUT, "**", "*.mesh"), recursive=True) if p not in wanted]
    differ = []
    for path, text in sorted(wanted.items()):
        try:
            with open(path, encoding="utf-8") as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            differ.append(path)
            if not check:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
    if not check:
        for p in stale:
            os.remove(p)
    meshes = len(writer.files)
    size = sum(len(t) for t in writer.files.values())
    print(f"{len(load_sources())} models, {meshes} meshes ({size // 1024} KiB), {len(prefabs)} prefabs")
    if check and (differ or stale):
        for p in differ:
            print(f"out of date: {os.path.relpath(p, ROOT)}", file=sys.stderr)
        for p in stale:
            print(f"not made by the sources: {os.path.relpath(p, ROOT)}", file=sys.stderr)
        print("run python3 tools/models/make_models.py", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
