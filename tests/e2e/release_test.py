#!/usr/bin/env python3
"""The release zip of this build: what it holds, what each of its programs
declares about itself, that the unpacked program does its job under Wine
when found on PATH, as a user would install it, and the winget and Scoop
manifests written beside the zips, read back as YAML and JSON."""

import fcntl
import hashlib
import json
import os
import re
import shutil
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile
from pathlib import Path

import yaml

import pe
from standins import StandIn
from texts import SUMATRA, USAGE
from winebed import Bed

VERSION = os.environ["PDFJUMP_VERSION"]
ARCH = os.environ["PDFJUMP_ARCH"]
SOURCE = Path(os.environ["PDFJUMP_SOURCE_DIR"])
BUILD = Path(os.environ["PDFJUMP_BUILD_DIR"])
FOLDER = f"pdfjump-{VERSION}-{ARCH}"
RELEASE = Path(os.environ["PDFJUMP_RELEASE_DIR"])
RELEASE_URL = os.environ["PDFJUMP_RELEASE_URL"].replace(
    "{version}", VERSION).rstrip("/")
ARCHES = ["win64", "win32"]
WINGET_ARCH = {"win64": "x64", "win32": "x86"}
SCOOP_ARCH = {"win64": "64bit", "win32": "32bit"}
WINGET_ID = re.compile(r"^[^.\s\\/:*?\"<>|\x01-\x1f]{1,32}"
                       r"(\.[^.\s\\/:*?\"<>|\x01-\x1f]{1,32}){1,7}$")
MACHINE = {"win32": 0x14C, "win64": 0x8664}[ARCH]
# What the built programs are, by name in the zip.
BUILT = {"pdfjump.exe": os.environ["PDFJUMP_EXE"],
         "pdfjump-earlier.exe": os.environ["PDFJUMP_EARLIER_EXE"]}
IMPORTS = ["advapi32.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll",
           "shlwapi.dll", "user32.dll"]
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10 and 11
}
VFT_APP = 1
VOS_NT_WINDOWS32 = 0x40004


def setUpModule():
    global bed, package, unpacked, fresh
    # A zip of its own, so that the test needs no earlier packaging step and
    # leaves the build's own zip alone; its manifests go to a release folder
    # of its own too.
    out = BUILD / "release_test"
    shutil.rmtree(out, ignore_errors=True)
    fresh = out / "release"
    subprocess.run([os.environ["PDFJUMP_CPACK"], "--config",
                    str(BUILD / "CPackConfig.cmake"), "-B", str(out),
                    "-D", f"CPACK_PDFJUMP_RELEASE_DIR={fresh}"],
                   check=True, stdout=subprocess.DEVNULL)
    package = out / f"{FOLDER}.zip"
    bed = Bed()
    shutil.rmtree(bed.host("release"), ignore_errors=True)
    with zipfile.ZipFile(package) as archive:
        archive.extractall(bed.host("release"))
    unpacked = bed.host("release/" + FOLDER)


class Package(unittest.TestCase):
    def test_zip_holds_both_programs_the_readme_and_the_licence(self):
        with zipfile.ZipFile(package) as archive:
            self.assertIsNone(archive.testzip())
            names = archive.namelist()
        self.assertEqual(sorted(names),
                         sorted(f"{FOLDER}/{name}" for name in
                                ("LICENSE", "README.md", "pdfjump.exe",
                                 "pdfjump-earlier.exe")))
        for name, built in BUILT.items():
            self.assertEqual((unpacked / name).read_bytes(),
                             Path(built).read_bytes(), name)
        for name in ("README.md", "LICENSE"):
            self.assertEqual((unpacked / name).read_bytes(),
                             (SOURCE / name).read_bytes(), name)
        licence = (unpacked / "LICENSE").read_text()
        self.assertTrue(licence.startswith("MIT License\n"))
        self.assertIn("Copyright (c) 2026 the pdfjump developers", licence)


class Resources(unittest.TestCase):
    def test_each_program_declares_its_version_and_manifest(self):
        version = tuple(int(part) for part in VERSION.split(".")) + (0,)
        descriptions = set()
        for name in BUILT:
            with self.subTest(program=name):
                image = pe.read(unpacked / name)
                self.assertEqual(image.machine, MACHINE)
                self.assertEqual(sorted(dll.lower() for dll in
                                        image.imports()), IMPORTS)
                versions = image.of_type(pe.RT_VERSION)
                self.assertEqual(len(versions), 1)
                info = pe.version_info(versions[0])
                self.assertEqual(info["file"], version)
                self.assertEqual(info["product"], version)
                self.assertEqual(info["type"], VFT_APP)
                self.assertEqual(info["os"], VOS_NT_WINDOWS32)
                self.assertEqual(info["flags"], 0)
                strings = info["strings"]
                self.assertEqual(strings["OriginalFilename"], name)
                self.assertEqual(strings["InternalName"], name[:-4])
                self.assertEqual(strings["FileVersion"], VERSION)
                self.assertEqual(strings["ProductVersion"], VERSION)
                self.assertEqual(strings["ProductName"], "pdfjump")
                self.assertIn("PDF", strings["FileDescription"])
                descriptions.add(strings["FileDescription"])
                # The table's name is the language and code page it claims.
                self.assertEqual(info["translations"], [(0x409, 1200)])
                self.assertEqual(info["table"], "040904b0")

                # The loader reads the manifest of an .exe from ID 1.
                manifests = {key[1]: value for key, value in
                             image.resources().items()
                             if key[0] == pe.RT_MANIFEST}
                self.assertEqual(list(manifests), [1])
                root = ElementTree.fromstring(manifests[1])
                levels = root.findall(
                    ".//{urn:schemas-microsoft-com:asm.v3}"
                    "requestedExecutionLevel")
                self.assertEqual([e.attrib for e in levels],
                                 [{"level": "asInvoker", "uiAccess": "false"}])
                systems = root.findall(
                    ".//{urn:schemas-microsoft-com:compatibility.v1}"
                    "supportedOS")
                self.assertEqual({e.attrib["Id"] for e in systems},
                                 SUPPORTED_OS)
        self.assertEqual(len(descriptions), 2)

    def test_the_reader_agrees_with_objdump_on_the_imports(self):
        # The checks above lean on pe.py; binutils reads the same table.
        listed = pe.objdump_imports(os.environ["PDFJUMP_OBJDUMP"],
                                    unpacked / "pdfjump.exe")
        self.assertEqual(pe.read(unpacked / "pdfjump.exe").imports(), listed)


class Unpacked(unittest.TestCase):
    def run_on_path(self, words):
        """Runs `words` in cmd /c in C:\\docs with the unpacked folder on
        PATH, as after installing it."""
        return bed.run("cmd", ["/c", *words], extra_env={
            "WINEPATH": bed.win("release/" + FOLDER)})

    def test_usage_from_the_unpacked_folder(self):
        for name in BUILT:
            with self.subTest(program=name):
                program = bed.win(f"release/{FOLDER}/{name}")
                result = bed.run(program, [])
                self.assertEqual(result.lines, USAGE.format(name=program))
                self.assertEqual(result.status, 0)

    def test_found_on_path_it_opens_a_document_at_its_page(self):
        viewer = StandIn(bed, SUMATRA).associate()
        bed.write("docs/a.pdf")
        result = self.run_on_path(["pdfjump", "-p", "3", "a.pdf"])
        self.assertEqual(result.lines, "Page: 3\n")
        self.assertEqual(result.status, 0)
        viewer.wait_until_ended()
        self.assertEqual([s["cmdline"].decode() for s in viewer.starts()],
                         [f'"{viewer.windows_path}" -reuse-instance -page 3 '
                          f'"a.pdf"'])


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def read_manifests(release):
    """The winget manifests of this version (version, default locale,
    installer) and the Scoop manifest, as YAML and JSON parse them."""
    winget = release / "winget" / VERSION
    names = sorted(p.name for p in winget.iterdir())
    documents = {}
    for name in names:
        with open(winget / name, encoding="utf-8") as f:
            documents[name] = yaml.safe_load(f)
    with open(release / "scoop" / "pdfjump.json", encoding="utf-8") as f:
        scoop = json.load(f)
    return documents, scoop


class Manifests(unittest.TestCase):
    def check(self, release, arches):
        """The manifests in `release` describe exactly the zips of `arches`
        there, each by the SHA-256 of its bytes."""
        documents, scoop = read_manifests(release)
        by_type = {d["ManifestType"]: d for d in documents.values()}
        self.assertEqual(sorted(by_type),
                         ["defaultLocale", "installer", "version"])
        version, locale, installer = (by_type["version"],
                                      by_type["defaultLocale"],
                                      by_type["installer"])
        identifier = version["PackageIdentifier"]
        self.assertRegex(identifier, WINGET_ID)
        # winget-pkgs names each file after the identifier and its type.
        self.assertEqual(sorted(documents), sorted([
            f"{identifier}.yaml", f"{identifier}.installer.yaml",
            f"{identifier}.locale.{version['DefaultLocale']}.yaml"]))
        for document in documents.values():
            self.assertEqual(document["PackageIdentifier"], identifier)
            self.assertEqual(document["PackageVersion"], VERSION)
            self.assertEqual(document["ManifestVersion"], "1.6.0")
        self.assertEqual(locale["PackageLocale"], version["DefaultLocale"])
        for field in ("Publisher", "PackageName", "License",
                      "ShortDescription"):
            self.assertIsInstance(locale[field], str, field)
            self.assertTrue(locale[field].strip(), field)
        self.assertEqual(installer["InstallerType"], "zip")
        self.assertEqual(installer["NestedInstallerType"], "portable")
        self.assertEqual([i["Architecture"] for i in installer["Installers"]],
                         [WINGET_ARCH[arch] for arch in arches])

        for field in ("version", "description", "homepage", "license"):
            self.assertIsInstance(scoop[field], str, field)
            self.assertTrue(scoop[field].strip(), field)
        self.assertEqual(scoop["version"], VERSION)
        self.assertEqual(scoop["bin"], "pdfjump.exe")
        self.assertEqual(sorted(scoop["architecture"]),
                         sorted(SCOOP_ARCH[arch] for arch in arches))
        checkver = scoop["checkver"]
        self.assertTrue(checkver["url"])
        future = scoop["autoupdate"]["architecture"]

        for arch, entry in zip(arches, installer["Installers"]):
            with self.subTest(arch=arch):
                folder = f"pdfjump-{VERSION}-{arch}"
                name = f"{folder}.zip"
                digest = sha256(release / name)
                url = f"{RELEASE_URL}/{name}"
                with zipfile.ZipFile(release / name) as archive:
                    held = set(archive.namelist())
                self.assertEqual(entry["InstallerUrl"], url)
                self.assertEqual(entry["InstallerSha256"], digest.upper())
                nested = entry["NestedInstallerFiles"]
                self.assertEqual(nested, [{
                    "RelativeFilePath": f"{folder}\\pdfjump.exe",
                    "PortableCommandAlias": "pdfjump"}])
                self.assertIn(nested[0]["RelativeFilePath"].replace("\\", "/"),
                              held)

                own = scoop["architecture"][SCOOP_ARCH[arch]]
                self.assertEqual(own, {"url": url, "hash": digest,
                                       "extract_dir": folder})
                self.assertIn(f"{folder}/{scoop['bin']}", held)
                found = re.search(checkver["regex"], name)
                if arch == "win64":
                    self.assertEqual(found.group(1), VERSION)
                for field in ("url", "extract_dir"):
                    self.assertEqual(
                        future[SCOOP_ARCH[arch]][field].replace("$version",
                                                                VERSION),
                        own[field])

    def test_written_from_the_zip_just_made(self):
        self.assertEqual((fresh / f"{FOLDER}.zip").read_bytes(),
                         package.read_bytes())
        self.check(fresh, [ARCH])

    def test_release_folder_of_both_architectures(self):
        # What `cpack --preset win32` and `win64` gathered; another run's
        # packaging may be writing it, so it is read under their lock.
        with open(f"{RELEASE}.lock", "a") as lock:
            fcntl.lockf(lock, fcntl.LOCK_EX)
            present = [arch for arch in ARCHES if
                       (RELEASE / f"pdfjump-{VERSION}-{arch}.zip").exists()]
            if present != ARCHES:
                self.skipTest(f"{RELEASE} holds no zip of "
                              f"{sorted(set(ARCHES) - set(present))}: run "
                              "cpack --preset win32 and --preset win64")
            self.check(RELEASE, ARCHES)


if __name__ == "__main__":
    unittest.main()
