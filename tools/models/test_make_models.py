#!/usr/bin/env python3
"""Checks the model tool on small made-up models and prefabs: bad sources are refused with a message,
shapes face outwards, and patching a prefab twice gives what patching it once gave."""
import copy
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_models as mm  # noqa: E402


def build_mesh(prim, palette=None):
    b = mm.MeshBuilder()
    b.add_prim(prim, palette or {}, "test")
    return b


class SourceErrors(unittest.TestCase):
    def test_bad_primitives_are_refused_with_the_reason(self):
        cases = [
            ({"ball": [1, 1, 1]}, "needs one of"),
            ({"box": [1, 0, 1]}, "each above 0"),
            ({"box": [1, 1]}, "each above 0"),
            ({"box": [1, 1, 1], "color": "teal"}, "no colour named 'teal'"),
            ({"box": [1, 1, 1], "color": "#12345G"}, "not a #RRGGBB"),
            ({"box": [1, 1, 1], "color": 7}, "a colour is"),
            ({"cylinder": [1, 1, 1], "seg": 2}, "seg must be"),
            ({"box": [1, 1, 1], "topColor": "teal"}, "no colour named 'teal'"),
        ]
        for prim, message in cases:
            with self.subTest(prim=prim):
                with self.assertRaisesRegex(mm.ModelError, message):
                    build_mesh(prim)

    def test_parts_need_unique_names(self):
        for parts, message in [([{"prims": []}], "needs a name"), ([{"name": "A"}, {"name": "A"}], "two parts")]:
            with self.subTest(parts=parts), self.assertRaisesRegex(mm.ModelError, message):
                mm.part_paths({"parts": parts})


class Shapes(unittest.TestCase):
    def test_every_primitive_is_closed_with_its_faces_turned_outwards(self):
        # The renderer culls back faces only of closed, outward meshes; a wedge's slope runs through
        # the middle of its box, so a face's side cannot be told from that point.
        for kind in sorted(mm.PRIMITIVES):
            for rot in ([0, 0, 0], [30, 45, 10], [180, 90, 0]):
                prim = {kind: [0.6, 1.2, 0.4], "at": [1, 2, 3], "rot": rot}
                b = build_mesh(prim)
                self.assertTrue(b.triangles, kind)
                corner = {}
                ids = [corner.setdefault(tuple(round(x, 6) for x in p), len(corner)) for p in b.vertices]
                edges, volume = {}, 0.0
                for i in range(0, len(b.triangles), 3):
                    t = b.triangles[i:i + 3]
                    for k in range(3):
                        e = (ids[t[k]], ids[t[(k + 1) % 3]])
                        edges[e] = edges.get(e, 0) + 1
                    a, c, d = (mm.sub(b.vertices[j], [1, 2, 3]) for j in t)
                    volume += mm.dot(a, mm.cross(c, d)) / 6
                with self.subTest(kind=kind, rot=rot):
                    self.assertEqual([e for e, n in edges.items() if n != 1 or edges.get((e[1], e[0])) != 1], [])
                    self.assertGreater(volume, 0)

    def test_a_top_colour_paints_only_the_top_face_and_adds_no_triangles(self):
        palette = {"side": "#102030", "lid": "#F0E0D0"}
        for kind in ("box", "cylinder"):
            plain = build_mesh({kind: [1, 2, 1], "color": "side"}, palette)
            b = build_mesh({kind: [1, 2, 1], "at": [0, 1, 0], "color": "side", "topColor": "lid"}, palette)
            with self.subTest(kind=kind):
                self.assertEqual(len(b.triangles), len(plain.triangles))
                lid = mm.parse_color("lid", palette, "test")
                tops = {i for i, c in enumerate(b.colors) if c == lid}
                self.assertTrue(tops)
                self.assertTrue(all(abs(b.vertices[i][1] - 2) < 1e-9 for i in tops))
                # Every triangle is all lid or all side, so the colour does not bleed down the sides.
                for t in range(0, len(b.triangles), 3):
                    self.assertIn(len(tops & set(b.triangles[t:t + 3])), (0, 3))

    def test_a_pointed_cone_has_no_top_cap(self):
        pointed = build_mesh({"cone": [1, 1, 1], "seg": 6})
        cut = build_mesh({"cone": [1, 1, 1], "seg": 6, "top": 0.5})
        self.assertLess(len(pointed.triangles), len(cut.triangles))
        self.assertAlmostEqual(max(v[1] for v in pointed.vertices), 0.5)


class Patching(unittest.TestCase):
    MODELS = {
        "man": {"palette": {"skin": "#F0C0A0"},
                "prims": [{"tint": True, "sphere": [0.4, 0.4, 0.4], "at": [0, 1.5, 0], "color": "skin"},
                          {"box": [0.5, 0.6, 0.3], "at": [0, 1.0, 0], "color": "#203060"}],
                "parts": [{"name": "ArmL", "at": [-0.3, 1.2, 0], "prims": [{"box": [0.1, 0.4, 0.1]}]},
                          {"name": "ArmR", "at": [0.3, 1.2, 0], "prims": [{"box": [0.1, 0.4, 0.1]}]}],
                "clips": {"wave": {"ArmL": {"rot": [[0, [0, 0, 0]], [1, [90, 0, 0]]]}}}},
        "brick": {"prims": [{"box": [1, 1, 1], "color": "#AA3322"}]},
    }

    @staticmethod
    def prefab():
        return {"name": "Unit", "components": [{"type": "Animator", "controller": {"layers": [
                    {"name": "Base Layer", "states": [{"name": "Wave", "length": 2,
                                                       "tracks": [{"path": "Body", "property": "Scale", "keys": []}]}]}]}}],
                "children": [{"name": "Body", "transform": {"localScale": [2, 4, 1]},
                              "components": [{"type": "MeshFilter", "mesh": "Capsule"},
                                             {"type": "MeshRenderer", "materials": [{"name": "skin", "color": "#112233"}]}]},
                             {"name": "Old", "components": [{"type": "MeshFilter", "mesh": "Cube"},
                                                            {"type": "MeshRenderer"}]},
                             {"name": "Block", "transform": {"localScale": [2, 2, 2]},
                              "components": [{"type": "MeshFilter", "mesh": "Cube"},
                                             {"type": "MeshRenderer", "materials": [{"name": "m", "color": "#33445580"}]}]}]}

    BINDING = {"looks": [{"node": "Body", "model": "man", "hide": ["../Old"]}, {"node": "Block", "model": "brick"}],
               "animations": [{"animator": "", "model": "man", "look": "Body/Look", "clips": {"Wave": "wave"}}]}

    def patch(self, prefab, writer):
        binding = copy.deepcopy(self.BINDING)
        binding["looks"][0]["hide"] = []
        binding["looks"].append({"node": "Old", "model": None})
        mm.patch_prefab("unit", prefab, [binding], self.MODELS, writer)
        return prefab

    def test_the_look_undoes_the_scale_and_keeps_the_tinted_part_on_the_node(self):
        writer = mm.Writer()
        p = self.patch(self.prefab(), writer)
        body = mm.find_node(p, "Body", "t")
        look = mm.find_node(body, "Look", "t")
        self.assertEqual(look["transform"]["localScale"], [0.5, 0.25, 1.0])
        filt = next(c for c in body["components"] if c["type"] == "MeshFilter")
        rend = next(c for c in body["components"] if c["type"] == "MeshRenderer")
        self.assertTrue(filt["mesh"].startswith("Models/man/tint-"))
        self.assertEqual(rend["materials"][0]["color"], "#112233")  # the game's skin colour still shows
        self.assertNotIn("enabled", rend)
        self.assertFalse(next(c for c in mm.find_node(p, "Old", "t")["components"] if c["type"] == "MeshRenderer")["enabled"])
        # The two arms are one mesh.
        arms = [next(c["mesh"] for c in mm.find_node(look, a, "t")["components"] if c["type"] == "MeshFilter")
                for a in ("ArmL", "ArmR")]
        self.assertEqual(arms[0], arms[1])

    def test_a_one_piece_model_becomes_the_node_mesh_under_a_white_material(self):
        p = self.patch(self.prefab(), mm.Writer())
        block = mm.find_node(p, "Block", "t")
        self.assertNotIn("children", block)
        rend = next(c for c in block["components"] if c["type"] == "MeshRenderer")
        self.assertEqual(rend["materials"][0]["color"], [1, 1, 1, 0x80 / 255.0])  # alpha kept for fading

    def test_clips_add_tracks_beside_the_hand_made_ones_scaled_to_the_state(self):
        p = self.patch(self.prefab(), mm.Writer())
        state = p["components"][0]["controller"]["layers"][0]["states"][0]
        self.assertEqual([t["path"] for t in state["tracks"]], ["Body", "Body/Look/ArmL"])
        self.assertEqual([k["time"] for k in state["tracks"][1]["keys"]], [0, 2.0])

    def test_patching_twice_changes_nothing(self):
        writer = mm.Writer()
        once = self.patch(self.prefab(), writer)
        twice = self.patch(copy.deepcopy(once), writer)
        self.assertEqual(once, twice)

    def test_a_clip_on_a_missing_state_or_part_is_refused(self):
        for clips, message in [({"Jump": "wave"}, "no state 'Jump'"), ({"Wave": "dance"}, "no clip 'dance'")]:
            b = {"animations": [{"animator": "", "model": "man", "clips": clips}]}
            with self.subTest(clips=clips), self.assertRaisesRegex(mm.ModelError, message):
                mm.patch_prefab("unit", self.prefab(), [b], self.MODELS, mm.Writer())
        bad = copy.deepcopy(self.MODELS)
        bad["man"]["clips"]["wave"] = {"Leg": {"rot": [[0, [0, 0, 0]]]}}
        with self.assertRaisesRegex(mm.ModelError, "part 'Leg'"):
            mm.patch_prefab("unit", self.prefab(), [self.BINDING | {"looks": []}], bad, mm.Writer())


if __name__ == "__main__":
    unittest.main()
