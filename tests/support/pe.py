#!/usr/bin/env python3
"""What a Windows .exe declares about itself, read straight from its PE file:
the machine, the imported DLLs, the version resource and the manifest.

    pe.py PROGRAM.exe     prints all four
"""

import re
import struct
import subprocess
import sys

MACHINES = {0x14C: "i386", 0x8664: "x86-64"}
RT_VERSION = 16
RT_MANIFEST = 24


class Image:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, sections, _, _, _, optional_size,
         _) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        # PE32 and PE32+ differ in where the data directories start.
        directories = optional + {0x10B: 96, 0x20B: 112}[magic]
        count = struct.unpack_from("<I", data, directories - 4)[0]
        self.directories = [
            struct.unpack_from("<II", data, directories + 8 * i)
            for i in range(count)]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            (name, virtual_size, address, raw_size,
             raw) = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode(), address,
                                  max(virtual_size, raw_size), raw))

    def offset(self, rva):
        for _, address, size, raw in self.sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError(f"address {rva:#x} in no section")

    def c_string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imports(self):
        """The imported DLLs' names, as the file spells them, in order."""
        rva, size = self.directories[1]
        names = []
        if size == 0:
            return names
        at = self.offset(rva)
        while True:
            descriptor = struct.unpack_from("<IIIII", self.data, at)
            if not any(descriptor):
                return names
            names.append(self.c_string(descriptor[3]))
            at += 20

    def resources(self):
        """{(type, name, language): bytes}; names given by string are
        text, the others numbers."""
        rva, size = self.directories[2]
        found = {}
        if size == 0:
            return found
        base = self.offset(rva)

        def label(entry):
            if entry & 0x80000000 == 0:
                return entry
            at = base + (entry & 0x7FFFFFFF)
            length = struct.unpack_from("<H", self.data, at)[0]
            return self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")

        def walk(directory, path):
            named, numbered = struct.unpack_from("<HH", self.data,
                                                 base + directory + 12)
            for i in range(named + numbered):
                entry, target = struct.unpack_from(
                    "<II", self.data, base + directory + 16 + 8 * i)
                here = path + (label(entry),)
                if target & 0x80000000:
                    walk(target & 0x7FFFFFFF, here)
                else:
                    data_rva, length = struct.unpack_from(
                        "<II", self.data, base + target)
                    start = self.offset(data_rva)
                    found[here] = self.data[start:start + length]

        walk(0, ())
        return found

    def of_type(self, kind):
        return [value for key, value in sorted(self.resources().items(),
                                               key=lambda item: str(item[0]))
                if key[0] == kind]


def _align(position):
    return (position + 3) & ~3


def _version_node(data, at):
    """One VS_VERSIONINFO-shaped node: (key, value bytes, text?, children)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    if length < 6:
        raise ValueError("version node shorter than its header")
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    position = _align(key_end + 2)
    # Text values are counted in UTF-16 units, binary ones in bytes.
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[position:position + value_size]
    position = _align(position + value_size)
    children = []
    while position < end:
        child, next_position = _version_node(data, position)
        children.append(child)
        position = _align(next_position)
    return (key, value, kind == 1, children), end


def version_info(data):
    """The fixed part and the strings of a version resource:
    {"file": (major, minor, patch, build), "product": (...), "flags",
     "os", "type", "strings": {key: text}, "translations": [(lang, cp)]}."""
    (key, fixed, _, children), _ = _version_node(data, 0)
    if key != "VS_VERSION_INFO":
        raise ValueError(f"version resource keyed {key!r}")
    (signature, _, file_ms, file_ls, product_ms, product_ls, _, flags, os,
     kind, _, _, _) = struct.unpack_from("<13I", fixed)
    if signature != 0xFEEF04BD:
        raise ValueError("no VS_FIXEDFILEINFO signature")

    def quad(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    info = {"file": quad(file_ms, file_ls),
            "product": quad(product_ms, product_ls), "flags": flags,
            "os": os, "type": kind, "strings": {}, "translations": []}
    for name, _, _, blocks in children:
        if name == "StringFileInfo":
            for table_name, _, _, strings in blocks:
                info["table"] = table_name
                for string_key, value, _, _ in strings:
                    text = value.decode("utf-16-le")
                    info["strings"][string_key] = text.rstrip("\0")
        elif name == "VarFileInfo":
            for _, value, _, _ in blocks:
                info["translations"] += list(
                    struct.iter_unpack("<HH", value))
    return info


def read(path):
    with open(path, "rb") as file:
        return Image(file.read())


def objdump_imports(objdump, path):
    """The imported DLLs' names as binutils' `objdump -p` lists them, in
    order: the same table read by other hands than Image's."""
    dump = subprocess.run([objdump, "-p", str(path)], check=True,
                          capture_output=True, text=True).stdout
    return re.findall(r"DLL Name: (\S+)", dump)


if __name__ == "__main__":
    for program in sys.argv[1:]:
        image = read(program)
        print(f"{program}: {MACHINES.get(image.machine, hex(image.machine))}")
        print(f"  imports: {', '.join(image.imports())}")
        for resource in image.of_type(RT_VERSION):
            print(f"  version: {version_info(resource)}")
        for resource in image.of_type(RT_MANIFEST):
            print("  manifest:\n" + resource.decode("utf-8"))
