#!/usr/bin/python3
"""End-to-end tests of DrossmoorUpdater.exe in quiet mode under Wine, against a local HTTPS
update server. Each test judges the updater from the outside only: the game folder, its log,
its state file, its exit code and the server's request log.

Run one group:  e2e_test.py -v Rules   (ctest runs each group as updater.e2e.<group>)
Soak length:    DROSSMOOR_SOAK_RUNS (default 12 runs; the nightly setting is a few hundred)
"""

import os
import random
import re
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import (MiB, GameFolder, ReadWatch, UpdateServer, digest, holding,
                         prepare_wine, raw_release, start_windows, WINE, WORK, HELPER, UPDATER)

STOPPED_OLDER = ("Stopped: The update server has an older release than the one you already "
                 "have, so nothing was changed.")
STOPPED_LOCKED = "Stopped: Another Updater is already working in this folder."
STOPPED_RESTARTED = ("Stopped: The Updater couldn't replace itself. Download it again from the "
                     "Drossmoor site.")


def blob(seed, size):
    """Deterministic content that differs per seed."""
    data = bytearray()
    counter = 0
    while len(data) < size:
        data += digest(b"%s/%d" % (seed.encode(), counter)).encode()
        counter += 1
    return bytes(data[:size])


class UpdaterTest(unittest.TestCase):
    server = None

    @classmethod
    def setUpClass(cls):
        os.makedirs(WORK, exist_ok=True)
        prepare_wine()
        cls.server = UpdateServer().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.server.__exit__(None, None, None)

    def setUp(self):
        self.server.files = {}
        self.server.faults = {}
        self.server.chaos = None
        self.server.requests = []

    def folder(self, **kwargs):
        return GameFolder(self.id().rsplit(".", 1)[-1], **kwargs)

    def assertInstalled(self, game, entries):
        for path, _, data in entries:
            self.assertEqual(game.read(path), data, path)

    def assertLogEnds(self, game, *texts):
        self.assertEqual(game.log()[-len(texts):], list(texts))


# A small release: every rule, a sub-folder, an empty file and two paths with one content.
SHARED = blob("shared", 3000)
BASE = [
    ("Drossmoor.exe", "always", blob("game", 70000)),
    ("data/maps/world.dat", "always", blob("world", 300000)),
    ("data/empty.txt", "always", b""),
    ("data/copy one.bin", "always", SHARED),
    ("data/copy two.bin", "always", SHARED),
    ("settings.cfg", "once", b"volume=5\n"),
    ("keys.cfg", "changed", b"jump=space\n"),
]


class FirstRuns(UpdaterTest):
    def test_first_run_installs_everything_and_second_run_reads_nothing(self):
        game = self.folder()
        self.server.publish(7, BASE)
        self.assertEqual(game.run("--quiet"), 0)
        self.assertInstalled(game, BASE)
        self.assertEqual(game.log(), ["Started version 2", "Release 7 has 7 files"] +
                         ["Installed " + path for path, _, _ in BASE] + ["Finished"])
        number, installed, hashes = game.state()
        self.assertEqual(number, 7)
        self.assertEqual(installed, {"keys.cfg": digest(BASE[-1][2])})
        self.assertEqual({k: v[2] for k, v in hashes.items()},
                         {p.lower(): digest(d) for p, _, d in BASE})
        self.assertEqual(game.part_files(), [])
        self.assertFalse(game.exists(".drossmoor-update/lock"))
        self.assertFalse(game.exists(".drossmoor-update/copy.part"))

        watch = ReadWatch(game.path)
        requests = len(self.server.requests)
        self.assertEqual(game.run("--quiet"), 0)
        self.assertEqual(game.log()[-3:], ["Started version 2", "Release 7 has 7 files", "Finished"])
        game_files = {path for path, _, _ in BASE}
        self.assertEqual(watch.read_files() & game_files, set(), "an unchanged file was read")
        self.assertEqual([n for n, _ in self.server.requests[requests:]], ["release.txt"])

        self.assertEqual(game.run("--quiet", "--check-all"), 0)
        # Every "always" file is digested again (the empty one has nothing to read); "once"
        # files exist, and "changed" ones hold their recorded version, so neither is read.
        self.assertEqual(watch.read_files() & game_files,
                         {p for p, rule, d in BASE if rule == "always" and d})
        watch.close()
        self.assertEqual(game.log()[-1], "Finished")

    def test_option_letter_case_matters(self):
        game = self.folder()
        self.server.publish(1, BASE[:2])
        self.assertEqual(game.run("--quiet"), 0)
        watch = ReadWatch(game.path)
        self.assertEqual(game.run("--quiet", "--Check-All", "--check-all=1"), 0)
        self.assertEqual(watch.read_files() & {"Drossmoor.exe"}, set())
        watch.close()


BACKUP_NAME = r"\.\d{8}-\d{6}\.bak"


class Rules(UpdaterTest):
    def test_each_rule_against_each_kind_of_local_file(self):
        # name: (rule, what is on disk before, release content, installed?, backed up?)
        old = b"old content 1"
        new = b"new content 2"
        cases = {
            "always missing":       ("always", None, new, True, False),
            "always matching":      ("always", new, new, False, False),
            "always same size":     ("always", old, new, True, False),
            "always other size":    ("always", b"x", new, True, False),
            "once missing":         ("once", None, new, True, False),
            "once same size":       ("once", old, new, False, False),
            "once other size":      ("once", b"x", new, False, False),
            "changed missing":      ("changed", None, new, True, False),
            "changed matching":     ("changed", new, new, False, False),
            "changed same size":    ("changed", old, new, True, True),
            "changed other size":   ("changed", b"x", new, True, True),
        }
        game = self.folder()
        entries = []
        for name, (rule, before, data, _, _) in cases.items():
            path = "table/" + name.replace(" ", "-") + ".txt"
            entries.append((path, rule, data))
            if before is not None:
                game.write(path, before)
        self.server.publish(1, entries)
        self.assertEqual(game.run("--quiet", "--install"), 0)
        log = game.log()
        names = game.files()
        for (name, (rule, before, data, installs, backs_up)), (path, _, _) in zip(cases.items(), entries):
            with self.subTest(name):
                self.assertEqual(game.read(path), data if installs else before)
                self.assertEqual("Installed " + path in log, installs)
                backups = [n for n in names if re.fullmatch(re.escape(path) + BACKUP_NAME, n)]
                self.assertEqual(len(backups), 1 if backs_up else 0)
                if backs_up:
                    self.assertEqual(game.read(backups[0]), before)
                    self.assertIn("Backed up %s to %s" % (path.split("/")[-1],
                                                          backups[0].split("/")[-1]), log)
        _, installed, _ = game.state()
        self.assertEqual(installed, {p.lower(): digest(d) for p, rule, d in entries
                                     if rule == "changed"})

    def test_player_edits_of_changed_file_are_kept_until_a_new_version_comes(self):
        game = self.folder()
        self.server.publish(1, [("keys.cfg", "changed", b"jump=space\n")])
        self.assertEqual(game.run("--quiet"), 0)
        game.write("keys.cfg", b"jump=w\n")
        self.assertEqual(game.run("--quiet"), 0)
        self.assertEqual(game.read("keys.cfg"), b"jump=w\n")
        self.assertEqual(game.files(), ["keys.cfg"])

        self.server.publish(2, [("keys.cfg", "changed", b"jump=space\nrun=shift\n")])
        self.assertEqual(game.run("--quiet"), 0)
        self.assertEqual(game.read("keys.cfg"), b"jump=space\nrun=shift\n")
        backups = [n for n in game.files() if n != "keys.cfg"]
        self.assertEqual(len(backups), 1)
        self.assertRegex(backups[0], "^keys.cfg" + BACKUP_NAME + "$")
        stamp = time.strptime(backups[0][9:24], "%Y%m%d-%H%M%S")
        self.assertLess(abs(time.mktime(stamp) - time.time()), 120)
        self.assertEqual(game.read(backups[0]), b"jump=w\n")
        self.assertEqual(game.log()[-4:], ["Release 2 has 1 files",
                                           "Backed up keys.cfg to " + backups[0],
                                           "Installed keys.cfg", "Finished"])
        self.assertEqual(game.state()[1], {"keys.cfg": digest(b"jump=space\nrun=shift\n")})

    def test_backups_and_shared_copies_reach_the_disk_before_the_moves(self):
        # A power cut after the write-through move must not find a backup or an installed copy
        # that never left the write cache: the run must flush both before moving anything.
        if not shutil.which("strace"):
            self.skipTest("strace is not installed")
        if subprocess.run(["strace", "-qq", "-o", os.devnull, "true"]).returncode != 0:
            self.skipTest("this machine does not let strace trace programs")
        game = self.folder()
        game.write("keys.cfg", b"jump=w\n")
        self.server.publish(1, [("keys.cfg", "changed", b"jump=space\n"),
                                ("data/one.bin", "always", SHARED),
                                ("data/two.bin", "always", SHARED)])
        trace = game / "fsync.txt"
        command = ["strace", "-f", "-y", "-qq", "-e", "trace=fsync,fdatasync", "-o", trace,
                   WINE, game.updater, "--quiet", "--install"]
        self.assertEqual(subprocess.run(command, stdin=subprocess.DEVNULL, timeout=180).returncode, 0)
        with open(trace) as f:
            flushed = [os.path.basename(m) for m in re.findall(r"fsync\(\d+<([^>]*)>\) = 0", f.read())]
        os.remove(trace)
        backups = [n for n in game.files() if re.fullmatch("keys.cfg" + BACKUP_NAME, n)]
        self.assertEqual(len(backups), 1)
        self.assertIn(backups[0], flushed)
        self.assertIn("copy.part", flushed)

    def test_folder_where_a_file_should_go_stops_before_anything_is_installed(self):
        game = self.folder()
        os.makedirs(game / "data/world.dat")
        self.server.publish(1, [("a.txt", "always", b"a"), ("data/world.dat", "always", b"w")])
        self.assertEqual(game.run("--quiet", "--install"), 1)
        self.assertLogEnds(game, "Stopped: There's a folder where this file should go: " +
                           game.windows("data/world.dat"))
        self.assertFalse(game.exists("a.txt"))

    def test_older_release_changes_nothing_and_an_equal_one_checks_again(self):
        game = self.folder()
        self.server.publish(5, BASE)
        self.assertEqual(game.run("--quiet"), 0)
        state = game.state_text()
        game.write("data/maps/world.dat", b"damaged")
        self.server.publish(4, [(p, r, d + b"!") for p, r, d in BASE])
        self.assertEqual(game.run("--quiet"), 1)
        self.assertLogEnds(game, "Release 4 has 7 files", STOPPED_OLDER)
        self.assertEqual(game.state_text(), state)
        self.assertEqual(game.read("data/maps/world.dat"), b"damaged")
        self.assertEqual(game.read("Drossmoor.exe"), BASE[0][2])

        self.server.publish(5, BASE)
        self.assertEqual(game.run("--quiet"), 0)
        self.assertLogEnds(game, "Release 5 has 7 files", "Installed data/maps/world.dat",
                           "Finished")
        self.assertInstalled(game, BASE)

    def test_newer_manifest_refreshes_its_program_and_leftover_parts_are_removed(self):
        game = self.folder()
        entries = [("tools/Viewer.EXE", "always", b"program"),
                   ("tools/Viewer.EXE.MANIFEST", "always", b"<assembly/>")]
        self.server.publish(1, entries)
        self.assertEqual(game.run("--quiet"), 0)
        os.utime(game / "tools/Viewer.EXE", (time.time() - 3600,) * 2)
        game.write(".drossmoor-update/" + "0" * 64 + ".part", b"left by an earlier run")
        os.makedirs(game / ".drossmoor-update/kept.part")
        self.assertEqual(game.run("--quiet"), 0)
        self.assertLogEnds(game, "Changed the date on Viewer.EXE so Windows uses its new manifest",
                           "Finished")
        self.assertGreater(os.stat(game / "tools/Viewer.EXE").st_mtime,
                           os.stat(game / "tools/Viewer.EXE.MANIFEST").st_mtime)
        self.assertEqual(game.part_files(), ["kept.part"])
        self.assertEqual(game.run("--quiet"), 0)
        self.assertLogEnds(game, "Release 1 has 2 files", "Finished")


class StartUp(UpdaterTest):
    def test_which_folders_look_like_a_game_folder(self):
        # name: (files besides the updater, updater's name, options, exit code)
        cases = {
            "only the updater":           ([], "DrossmoorUpdater.exe", [], 0),
            "updater under another name": ([], "Setup (2).EXE", [], 0),
            "updater's own files":        (["DrossmoorUpdater.log", "DrossmoorUpdater.exe.old"],
                                           "DrossmoorUpdater.exe", [], 0),
            "an unrelated file":          (["notes.txt"], "DrossmoorUpdater.exe", [], 2),
            "own prefix in other case":   (["drossmoorupdater.txt"], "DrossmoorUpdater.exe", [], 2),
            "unrelated file and game":    (["notes.txt", "Drossmoor.exe"], "DrossmoorUpdater.exe", [], 0),
            "unrelated file, --install":  (["notes.txt"], "DrossmoorUpdater.exe", ["--install"], 0),
            "unrelated file, --Install":  (["notes.txt"], "DrossmoorUpdater.exe", ["--Install"], 2),
        }
        self.server.publish(1, [("readme.txt", "always", b"hello")])
        for name, (files, updater, options, code) in cases.items():
            with self.subTest(name):
                game = GameFolder("looks-" + name.replace(" ", "-").replace(",", ""),
                                  updater_name=updater)
                for file in files:
                    game.write(file, b"")
                self.assertEqual(game.run("--quiet", *options), code)
                if code == 2:
                    self.assertEqual(game.log(), ["Started version 2",
                                                  "Stopped: the game isn't in this folder"])
                    self.assertFalse(game.exists(".drossmoor-update"))
                    self.assertEqual(sorted(os.listdir(game.path)),
                                     sorted(files + [updater, "DrossmoorUpdater.log"]))
                else:
                    self.assertEqual(game.read("readme.txt"), b"hello")
                    self.assertLogEnds(game, "Installed readme.txt", "Finished")

    def test_failures_end_with_exit_code_one_and_their_message(self):
        other_key = os.path.join(WORK, "other-key.pem")
        if not os.path.exists(other_key):
            from e2e_support import release_tool
            subprocess.run([sys.executable, release_tool.__file__, "keygen", "--private",
                            other_key], check=True, stdout=subprocess.DEVNULL)
        from e2e_support import release_tool
        foreign = release_tool.sign_body(release_tool.load_private_key(other_key),
                                         b"Drossmoor release\nformat=1\nnumber=1\n"
                                         b"file|always|1|" + b"0" * 64 + b"|a.txt\n")
        # name: (release.txt or None, the last log line)
        cases = {
            "no release list": (None, "Stopped: The update server answered with error 404."),
            "foreign signature": (foreign, "Stopped: The release list isn't signed by Drossmoor, "
                                           "so nothing was changed."),
        }
        for name, (release, last) in cases.items():
            with self.subTest(name):
                game = GameFolder("fails-" + name.replace(" ", "-"))
                self.server.files = {"release.txt": release} if release else {}
                self.assertEqual(game.run("--quiet"), 1)
                self.assertEqual(game.log(), ["Started version 2", last])
                self.assertFalse(game.exists(".drossmoor-update/lock"))

    def test_work_folder_that_is_a_file_stops_the_run(self):
        game = self.folder()
        game.write(".drossmoor-update", b"not a folder")
        self.server.publish(1, [("readme.txt", "always", b"hello")])
        self.assertEqual(game.run("--quiet"), 1)
        self.assertLogEnds(game, "Stopped: Can't write to the game folder. If it's in Program "
                                 "Files, move it somewhere else, such as C:\\Games.")
        self.assertFalse(game.exists("readme.txt"))


class Interruptions(UpdaterTest):
    BIG = blob("big", 3 * MiB + 12345)

    def test_three_failed_attempts_then_success(self):
        game = self.folder()
        self.server.publish(1, [("data/big.bin", "always", self.BIG)])
        self.server.fail(self.BIG, ("status", 503), ("drop", 100000), ("cut", 5000))
        self.assertEqual(game.run("--quiet"), 0)
        self.assertEqual(game.read("data/big.bin"), self.BIG)
        name = "file-%s.bin" % digest(self.BIG)
        attempts = [t for t in game.log() if t.startswith("Attempt ")]
        self.assertEqual(len(attempts), 3, attempts)
        self.assertEqual(attempts[0], "Attempt 1 for data/big.bin: The update server answered "
                                      "with error 503 for %s." % name)
        self.assertTrue(attempts[1].startswith("Attempt 2 for data/big.bin: "), attempts[1])
        self.assertEqual(attempts[2], "Attempt 3 for data/big.bin: The download of %s stopped "
                                      "early." % name)
        self.assertLogEnds(game, "Installed data/big.bin", "Finished")
        ranges = self.server.requests_for(self.BIG)
        self.assertEqual(len(ranges), 4)
        self.assertIsNone(ranges[1])
        # After the drop and the cut the download resumes where the partial file ends.
        self.assertRegex(ranges[3] or "", r"^bytes=\d+-$")
        self.assertGreater(int(ranges[3][6:-1]), int((ranges[2] or "bytes=0-")[6:-1]))

    def test_four_failed_attempts_stop_with_the_fourth_message(self):
        game = self.folder()
        self.server.publish(1, [("data/big.bin", "always", self.BIG)])
        self.server.fail(self.BIG, *[("status", 500)] * 3, ("status", 502))
        started = time.monotonic()
        self.assertEqual(game.run("--quiet"), 1)
        self.assertGreater(time.monotonic() - started, 6)  # pauses of 1, 2 and 3 seconds
        name = "file-%s.bin" % digest(self.BIG)
        message = "The update server answered with error 502 for %s." % name
        attempts = [t for t in game.log() if t.startswith("Attempt ")]
        self.assertEqual(attempts[:3], ["Attempt %d for data/big.bin: The update server answered "
                                        "with error 500 for %s." % (n, name) for n in (1, 2, 3)])
        self.assertEqual(attempts[3:], ["Attempt 4 for data/big.bin: " + message])
        self.assertLogEnds(game, "Attempt 4 for data/big.bin: " + message, "Stopped: " + message)
        self.assertFalse(game.exists("data/big.bin"))

    def test_damaged_download_is_deleted_and_fetched_again_from_the_start(self):
        game = self.folder()
        self.server.publish(1, [("big.bin", "always", self.BIG)])
        self.server.fail(self.BIG, ("corrupt",))
        self.assertEqual(game.run("--quiet"), 0)
        self.assertEqual(game.read("big.bin"), self.BIG)
        self.assertIn("Attempt 1 for big.bin: The download of big.bin was damaged.", game.log())
        self.assertEqual(self.server.requests_for(self.BIG), [None, None])

    def test_killed_download_resumes_from_the_partial_file(self):
        game = self.folder()
        self.server.publish(1, [("big.bin", "always", self.BIG)])
        self.server.fail(self.BIG, ("slow", 400000))
        process = game.start("--quiet")
        part = game / (".drossmoor-update/%s.part" % digest(self.BIG))
        deadline = time.monotonic() + 60
        while not (os.path.exists(part) and os.path.getsize(part) > 200000):
            self.assertLess(time.monotonic(), deadline, "the download did not start")
            time.sleep(0.05)
        process.kill()
        process.wait()
        kept = os.path.getsize(part)
        self.assertGreater(kept, 0)
        self.assertFalse(any(t.startswith("Stopped") for t in game.log()))
        self.assertEqual(game.run("--quiet"), 0)
        self.assertEqual(game.read("big.bin"), self.BIG)
        ranges = self.server.requests_for(self.BIG)
        self.assertEqual(len(ranges), 2)
        self.assertGreaterEqual(int(ranges[1][6:-1]), kept)
        self.assertEqual(game.part_files(), [])


class InUse(UpdaterTest):
    def test_running_game_or_open_target_stops_before_anything_is_replaced(self):
        old = [("Drossmoor.exe", "always", b"game 1"), ("a.txt", "always", b"a 1"),
               ("data/world.dat", "always", b"world 1")]
        new = [(p, r, d.replace(b"1", b"2")) for p, r, d in old]
        # name: (the held file, the last log line)
        cases = {
            "game running": ("Drossmoor.exe", "Stopped: Close the game, then try again."),
            "target open": ("data/world.dat", "Stopped: Another program is using data/world.dat. "
                                              "Close it, then try again."),
        }
        for name, (held, last) in cases.items():
            with self.subTest(name):
                game = GameFolder("in-use-" + name.replace(" ", "-"))
                self.server.publish(1, old)
                self.assertEqual(game.run("--quiet"), 0)
                self.server.publish(2, new)
                with holding(game / held, share="read"):
                    self.assertEqual(game.run("--quiet"), 1)
                self.assertLogEnds(game, last)
                self.assertInstalled(game, old)
                self.assertEqual(game.run("--quiet"), 0)
                self.assertInstalled(game, new)


class DiskSpace(UpdaterTest):
    def test_shortfall_is_rounded_up_to_whole_megabytes(self):
        mount = os.path.join(WORK, "small-disk")
        os.makedirs(mount, exist_ok=True)
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=56m", "tmpfs", mount],
                                capture_output=True, text=True)
        if result.returncode != 0:
            self.skipTest("can't mount a small tmpfs here (needs root): " + result.stderr.strip())
        try:
            self._check_shortfalls(mount)
        finally:
            subprocess.run(["umount", "-l", mount], check=False)

    def test_sizes_that_add_up_past_64_bits_do_not_look_free(self):
        # 18 of the largest sizes and one more add up to 2 to the power 64 exactly: a sum that
        # wrapped around would need only the margin and try to download.
        lines = ["file|always|999999999999999999|%s|big%02d.bin" % ("a" * 64, i) for i in range(18)]
        lines.append("file|always|446744073709551634|%s|last.bin" % ("b" * 64))
        self.server.files = {"release.txt": raw_release(1, lines)}
        game = self.folder()
        self.assertEqual(game.run("--quiet"), 1)
        last = game.log()[-1]
        figure = re.fullmatch(r"Stopped: Not enough disk space\. Free up another (\d+) MB and try "
                              r"again\.", last)
        self.assertTrue(figure, last)
        self.assertGreater(int(figure.group(1)), (2 ** 64 - 2 ** 50) // MiB)
        self.assertEqual([n for n, _ in self.server.requests], ["release.txt"])

    def _check_shortfalls(self, mount):
        game = GameFolder("game", root=mount)
        self.server.publish(1, [("readme.txt", "always", b"hello")])
        self.assertEqual(game.run("--quiet"), 0)  # log, state and work folder now exist
        # name: (bytes needed beyond the free space, the message's MB figure or None to pass)
        cases = {
            "exactly enough": (0, None),
            "one byte short": (1, 1),
            "one byte under a MiB short": (MiB - 1, 1),
            "one MiB short": (MiB, 2),
            "one MiB and a byte short": (MiB + 1, 2),
        }
        for number, (name, (short, figure)) in enumerate(cases.items(), 2):
            with self.subTest(name):
                stats = os.statvfs(game.path)
                free = stats.f_bavail * stats.f_frsize
                # The sizes in the list are all the check looks at; the file itself is never asked for.
                size = free - 50 * MiB + short
                self.server.files = {"release.txt": raw_release(number, [
                    "file|always|%d|%s|big.bin" % (size, "a" * 64)])}
                self.assertEqual(game.run("--quiet"), 1)
                last = game.log()[-1]
                if figure is None:
                    self.assertFalse(last.startswith("Stopped: Not enough disk space"), last)
                else:
                    self.assertEqual(last, "Stopped: Not enough disk space. Free up another %d MB "
                                           "and try again." % figure)


class SelfUpdate(UpdaterTest):
    def wait_for_log(self, game, count, timeout=90):
        """Waits until the log holds count lines that end a run."""
        deadline = time.monotonic() + timeout
        while True:
            ends = [t for t in game.log() if t == "Finished" or t.startswith("Stopped")]
            if len(ends) >= count and not game.exists(".drossmoor-update/lock"):
                return
            self.assertLess(time.monotonic(), deadline, game.log())
            time.sleep(0.2)

    def restart_command_line(self, game):
        """The command line that the stand-in for the new updater was started with."""
        deadline = time.monotonic() + 60
        while not game.exists("command-line.txt"):
            self.assertLess(time.monotonic(), deadline, "the new updater was not started")
            time.sleep(0.1)
        time.sleep(0.5)
        return game.read("command-line.txt").decode()

    def test_started_through_its_short_name_it_still_knows_itself(self):
        with open(HELPER, "rb") as f:
            stand_in = f.read()
        game = GameFolder("short name test")
        game.write("Drossmoor.exe", b"the game")
        self.server.publish(3, [("DrossmoorUpdater.exe", "always", stand_in)])
        long_path = game.windows("DrossmoorUpdater.exe")
        short_path = game.short_path("DrossmoorUpdater.exe")
        self.assertNotEqual(short_path.lower(), long_path.lower())
        process = start_windows(short_path, "--quiet")
        self.assertEqual(process.wait(180), 0, game.log())
        self.assertEqual(self.restart_command_line(game), '"%s" --restarted --quiet' % long_path)
        self.assertEqual(game.log(), ["Started version 2", "Release 3 has 1 files",
                                      "Updating the Updater"])

    def test_restart_carries_the_options(self):
        with open(HELPER, "rb") as f:
            stand_in = f.read()
        for options in (["--quiet"], ["--quiet", "--install", "--check-all"]):
            with self.subTest(" ".join(options)):
                game = GameFolder("restart" + "".join(options))
                if "--install" in options:
                    game.write("notes.txt", b"not a game folder")
                else:
                    game.write("Drossmoor.exe", b"the game")
                # Another letter case than the running file's name: still the updater.
                self.server.publish(3, [("drossmoorupdater.EXE", "always", stand_in),
                                        ("readme.txt", "always", b"hello")])
                self.assertEqual(game.run(*options), 0)
                self.assertEqual(self.restart_command_line(game),
                                 '"%s" %s' % (game.windows("DrossmoorUpdater.exe"),
                                              " ".join(["--restarted"] + options)))
                self.assertEqual(game.read("DrossmoorUpdater.exe"), stand_in)
                with open(UPDATER, "rb") as f:
                    self.assertEqual(game.read("DrossmoorUpdater.exe.old"), f.read())
                self.assertEqual(game.log(), ["Started version 2", "Release 3 has 2 files",
                                              "Updating the Updater"])
                self.assertFalse(game.exists("readme.txt"))
                self.assertEqual(game.state()[0], 3)

    def test_new_updater_finishes_the_update(self):
        with open(UPDATER, "rb") as f:
            newer = f.read() + b"\0another build"
        game = self.folder()
        entries = [("DrossmoorUpdater.exe", "always", newer)] + BASE
        self.server.publish(4, entries)
        self.assertEqual(game.run("--quiet"), 0)
        self.wait_for_log(game, 1)
        self.assertInstalled(game, entries)
        self.assertFalse(game.exists("DrossmoorUpdater.exe.old"))
        self.assertEqual(game.log(), ["Started version 2", "Release 4 has 8 files",
                                      "Updating the Updater", "Started version 2",
                                      "Release 4 has 8 files"] +
                         ["Installed " + p for p, _, _ in BASE] + ["Finished"])

    def test_restarted_updater_never_replaces_itself_again(self):
        with open(UPDATER, "rb") as f:
            original = f.read()
        game = self.folder()
        self.server.publish(5, [("DrossmoorUpdater.exe", "always", original + b"\0yet another")])
        self.assertEqual(game.run("--quiet", "--restarted"), 1)
        self.assertLogEnds(game, "Release 5 has 1 files", STOPPED_RESTARTED)
        self.assertEqual(game.read("DrossmoorUpdater.exe"), original)
        self.assertFalse(game.exists("DrossmoorUpdater.exe.old"))

    def test_failed_move_into_place_puts_the_old_updater_back(self):
        with open(UPDATER, "rb") as f:
            original = f.read()
        newer = original + b"\0another build"
        game = self.folder()
        self.server.publish(6, [("DrossmoorUpdater.exe", "always", newer)])
        part = ".drossmoor-update/%s.part" % digest(newer)
        game.write(part, newer)
        # Readers may share it, but nobody may move it away.
        with holding(game / part, share="read"):
            self.assertEqual(game.run("--quiet"), 1)
        last = game.log()[-1]
        self.assertTrue(last.startswith("Stopped: Can't replace %s: "
                                        % game.windows("DrossmoorUpdater.exe")), last)
        self.assertIn("Updating the Updater", game.log())
        self.assertEqual(game.read("DrossmoorUpdater.exe"), original)
        self.assertFalse(game.exists("DrossmoorUpdater.exe.old"))


class Lock(UpdaterTest):
    def test_second_updater_gives_up_after_about_ten_seconds(self):
        game = self.folder()
        big = blob("lock", 2 * MiB)
        self.server.publish(1, [("big.bin", "always", big)])
        self.server.fail(big, ("slow", 100000))
        first = game.start("--quiet")
        deadline = time.monotonic() + 60
        while not game.exists(".drossmoor-update/lock"):
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.05)
        started = time.monotonic()
        self.assertEqual(game.run("--quiet"), 1)
        waited = time.monotonic() - started
        self.assertGreater(waited, 9.5)
        self.assertLess(waited, 30)
        self.assertIn(STOPPED_LOCKED, game.log())
        self.assertEqual(first.wait(120), 0)
        self.assertEqual(game.read("big.bin"), big)
        self.assertEqual(game.log()[-1], "Finished")
        self.assertFalse(game.exists(".drossmoor-update/lock"))



class Soak(UpdaterTest):
    """Runs the updater over and over against a flaky server, killing some runs at random
    moments, across a few releases. At every stop each game file must hold a whole version
    (the one before or the one being installed), and every release must end installed byte
    for byte. DROSSMOOR_SOAK_RUNS sets how many runs (default 12)."""

    PATHS = [("Drossmoor.exe", "always"), ("data/a.dat", "always"), ("data/b.dat", "always"),
             ("data/sub/c.dat", "always"), ("keys.cfg", "changed"), ("settings.cfg", "once")]

    def release(self, version, rng):
        entries = []
        for path, rule in self.PATHS:
            if path == "data/sub/c.dat" and version % 3 == 0:
                continue  # a file that leaves the release now and then: it is kept
            size = 0 if rule != "always" else rng.randrange(200000, 1500000)
            entries.append((path, rule, blob("%s@%d" % (path, version), size) +
                            b"version %d\n" % version))
        return entries

    def test_flaky_server_and_kills_never_leave_a_mixed_file(self):
        runs_wanted = int(os.environ.get("DROSSMOOR_SOAK_RUNS", "12"))
        seed = int(os.environ.get("DROSSMOOR_SOAK_SEED", str(int(time.time()))))
        rng = random.Random(seed)
        counts = {"runs": 0, "kills": 0, "faults": 0, "releases": 0, "attempt lines": 0}

        def chaos(name):
            if rng.random() < 0.3:
                counts["faults"] += 1
                return rng.choice([("drop", rng.randrange(0, 400000)),
                                   ("cut", rng.randrange(0, 400000)),
                                   ("status", rng.choice([500, 502, 503]))])
            return ("slow", MiB)  # slow enough that a kill can land mid-download

        game = self.folder()
        before = {}  # path -> content the folder held when the current release was published
        history = {}  # path -> every content a release gave it
        version = 0
        while counts["runs"] < runs_wanted or version < 2:
            version += 1
            counts["releases"] += 1
            entries = self.release(version, rng)
            self.server.publish(version, entries)
            now = {p: d for p, _, d in entries}
            for path, data in now.items():
                history.setdefault(path, set()).add(data)
            self.server.chaos = chaos
            for _ in range(30):
                code = self.one_run(game, rng, counts)
                self.check_whole_versions(game, before, now, history, seed)
                if code == 0 and counts["runs"] >= min(runs_wanted, version * 4):
                    break
            self.server.chaos = None
            self.assertEqual(game.run("--quiet"), 0, "seed %d" % seed)
            counts["runs"] += 1
            self.assertEqual(game.log()[-1], "Finished")
            for path, rule, data in entries:
                if rule != "once" or path not in before:
                    self.assertEqual(game.read(path), data, "seed %d: %s" % (seed, path))
            before = {p: game.read(p) for p in game.files() if not p.endswith(".bak")}
        counts["attempt lines"] = sum(t.startswith("Attempt ") for t in game.log())
        print("\nsoak (seed %d): %s" % (seed, ", ".join("%d %s" % (v, k) for k, v in counts.items())),
              file=sys.stderr)

    def one_run(self, game, rng, counts):
        counts["runs"] += 1
        process = game.start("--quiet")
        if rng.random() < 0.5:
            try:
                return process.wait(rng.uniform(0.3, 3.0))
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                counts["kills"] += 1
        else:
            process.wait(180)
        deadline = time.monotonic() + 15
        while game.exists(".drossmoor-update/lock"):
            self.assertLess(time.monotonic(), deadline, "the lock outlived its process")
            time.sleep(0.05)
        return process.returncode

    def check_whole_versions(self, game, before, now, history, seed):
        for path in game.files():
            data = game.read(path)
            if path.endswith(".bak"):
                original = re.sub(BACKUP_NAME + "$", "", path)
                self.assertIn(data, history[original], "seed %d: backup %s" % (seed, path))
                continue
            allowed = {before.get(path), now.get(path)} - {None}
            self.assertIn(data, allowed, "seed %d: %s holds a mix" % (seed, path))


if __name__ == "__main__":
    unittest.main()
