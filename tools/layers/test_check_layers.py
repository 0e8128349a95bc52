#!/usr/bin/env python3
"""The layering check on small trees: what it must refuse and what it must let through."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402


def tree(files):
    root = tempfile.mkdtemp()
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    return root


BASE = {
    "platform/engine/Object.h": "",
    "platform/framework/Fsm.h": '#include "engine/Object.h"\n',
    "shell/Singleton.h": '#include "engine/Object.h"\n',
    "data/Row.h": '#include "shell/Singleton.h"\n',
    "world/GameManager.h": '#include "data/Row.h"\n',
    "world/actors/Boss.h": '#include "world/GameManager.h"\n',
    "screens/UIMainForm.h": '#include "world/GameManager.h"\n',
    "tests/support/Headless.h": "",
    "tests/world/Fixture.h": '#include "screens/UIMainForm.h"\n#include "support/Headless.h"\n',
    "host/Main.cpp": '#include "screens/UIMainForm.h"\n#include "tests/support/Headless.h"\n',
}


class CheckLayers(unittest.TestCase):
    def test_a_tree_that_only_includes_downwards_passes(self):
        self.assertEqual(check_layers.check(tree(BASE)), [])

    def test_includes_against_the_order_fail(self):
        cases = [
            ("data/records/UserProxy.cpp", '#include "world/GameManager.h"\n', "world/, a layer above data/"),
            ("world/Lift.cpp", '#include "screens/UIMainForm.h"\n', "screens/, a layer above world/"),
            ("shell/App.cpp", '#include "host/Main.cpp"\n', "host/, a layer above shell/"),
            ("platform/engine/Log.h", '#include "framework/Fsm.h"\n', "platform/framework/, a layer above"),
            ("platform/tween/Tween.h", '#include "framework/Fsm.h"\n', "beside platform/tween/ in the same layer"),
        ]
        for path, text, message in cases:
            with self.subTest(path=path):
                errors = check_layers.check(tree({**BASE, path: text}))
                self.assertEqual(len(errors), 1, errors)
                self.assertIn(path, errors[0])
                self.assertIn(message, errors[0])

    def test_a_platform_file_cannot_reach_the_game_through_the_root(self):
        # The platform sees only platform/: a game header of the same path is not what it includes.
        files = {**BASE, "platform/engine/Log.h": '#include "shell/Singleton.h"\n'}
        self.assertEqual(check_layers.check(tree(files)), [])

    def test_a_folder_outside_the_order_fails(self):
        errors = check_layers.check(tree({**BASE, "minigames/Spin.cpp": '#include "data/Row.h"\n'}))
        self.assertEqual(len(errors), 1, errors)
        self.assertIn("minigames/: not in the layer order", errors[0])


if __name__ == "__main__":
    unittest.main()
