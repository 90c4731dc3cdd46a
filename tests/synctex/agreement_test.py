#!/usr/bin/env python3
"""Forward search by the reader against `synctex view`, on the fixture
document compiled afresh: for every line of every source file (and a few
past the end), by every form of the file's name, the reader's page must be
the first page that `synctex view` gives, or both must give none, and
the box the reader places the line by must be one that it gives on that
page.

    agreement_test.py PROBE WORKDIR

PROBE is the synctex_probe program; WORKDIR is emptied and receives the
compiled document.
"""
import concurrent.futures
import gzip
import os
import re
import shutil
import subprocess
import sys

import pdflatex

HERE = os.path.dirname(os.path.abspath(__file__))
PAST_END = 3  # lines asked for after each file's last line
# The tool keeps its numbers in single precision.
BOX_SLACK = 0.01  # points


def compile_fixture(work):
    if os.path.exists(work):
        shutil.rmtree(work)
    os.makedirs(work)
    for folder in ("doc", "shared"):
        shutil.copytree(os.path.join(HERE, folder), os.path.join(work, folder))
    doc = os.path.join(work, "doc")
    pdflatex.compile_twice(doc, "main.tex")
    return doc


def recorded_inputs(doc):
    with gzip.open(os.path.join(doc, "main.synctex.gz"), "rb") as f:
        names = re.findall(rb"^Input:\d+:(.*)$", f.read(), re.M)
    return [n.decode("utf-8") for n in names]


def source_files(work):
    found = []
    for root, _, files in os.walk(work):
        for name in sorted(files):
            if name.endswith(".tex"):
                found.append(os.path.join(root, name))
    return sorted(found)


def name_forms(work, doc, path, recorded):
    """(form, working directory, PDF argument, source argument) for one file."""
    matches = [r for r in recorded
               if os.path.normpath(r.replace("/./", "/")) == path]
    if not matches:
        sys.exit("not among the recorded inputs: " + path)
    exact = matches[-1]
    plain = exact.replace("/./", "/")
    relative = os.path.relpath(path, doc)
    pdf = os.path.join(doc, "main.pdf")
    forms = [
        ("recorded", doc, "main.pdf", exact),
        ("without /./", "/", pdf, plain),
        ("resolved", doc, pdf, path),
        ("relative", doc, "main.pdf", relative),
        ("./relative", doc, "./main.pdf", "./" + relative),
        ("from the parent", work, "doc/main.pdf", "doc/" + relative),
        ("tail of another tree", doc, pdf, "/elsewhere/project/" + relative),
        ("bare name", doc, "main.pdf", os.path.basename(path)),
        ("other case", doc, "main.pdf", relative.upper()),
    ]
    seen = set()
    unique = []
    for form in forms:
        if form[3] not in seen:
            seen.add(form[3])
            unique.append(form)
    return unique


def tool_answer(cwd, pdf, source, line):
    """The first page that `synctex view` gives and the boxes (h, v, H) it
    gives on that page, or (None, [])."""
    out = subprocess.run(
        ["synctex", "view", "-i", "%d:0:%s" % (line, source), "-o", pdf],
        cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    results = re.findall(rb"^Page:(-?\d+)$.*?^h:([-\d.]+)$\s*^v:([-\d.]+)$"
                         rb"\s*^W:[-\d.]+$\s*^H:([-\d.]+)$", out, re.M | re.S)
    if not results:
        return None, []
    page = int(results[0][0])
    return page, [tuple(float(x) for x in r[1:]) for r in results
                  if int(r[0]) == page]


def tool_page(cwd, pdf, source, line):
    return tool_answer(cwd, pdf, source, line)[0]


def tool_pages(cwd, pdf, source, line):
    out = subprocess.run(
        ["synctex", "view", "-i", "%d:0:%s" % (line, source), "-o", pdf],
        cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return [int(p) for p in re.findall(rb"^Page:(-?\d+)$", out, re.M)]


def probe_pages(probe, cwd, pdf, source, lines):
    queries = "".join("%d\t%s\n" % (line, source) for line in lines)
    out = subprocess.run([probe, pdf, "-"], cwd=cwd, input=queries.encode(),
                         stdout=subprocess.PIPE, check=True).stdout
    answers = out.decode().splitlines()
    if len(answers) != len(lines):
        sys.exit("the probe gave %d answers to %d queries" % (len(answers), len(lines)))
    pages = []
    for answer in answers:
        m = re.fullmatch(r"Page:(\d+)", answer)
        pages.append(int(m.group(1)) if m else None)
    return pages, answers


def probe_records(probe, cwd, pdf, source, lines):
    """(line asked, page, recorded Input name, line of the record, its box
    or None) for each page that the reader finds."""
    queries = "".join("%d\t%s\n" % (line, source) for line in lines)
    out = subprocess.run([probe, "-r", pdf, "-"], cwd=cwd, input=queries.encode(),
                         stdout=subprocess.PIPE, check=True).stdout
    records = []
    for line, answer in zip(lines, out.decode().splitlines()):
        m = re.fullmatch(r"Page:(\d+)\tLine:(\d+)\tBox:(none|[-\d.,]+)"
                         r"\tInput:(.*)", answer)
        if m:
            box = (None if m.group(3) == "none"
                   else tuple(float(x) for x in m.group(3).split(",")))
            records.append((line, int(m.group(1)), m.group(4), int(m.group(2)),
                            box))
    return records


def check_records_find_their_page(pool, doc, records):
    """The name and line that a viewer is handed, the recorded Input name and
    the line whose record answered, lead synctex view to the same page."""
    asked = sorted({(name, line, page) for name, line, page in records})
    pages = pool.map(lambda r: tool_page(doc, os.path.join(doc, "main.pdf"), r[0], r[1]),
                     asked)
    return ["record %s:%d: synctex view %s, reader page %d" % (name, line, got, page)
            for (name, line, page), got in zip(asked, pages) if got != page], len(asked)


def check_page_top(probe, doc):
    """The reader's top of the pages (pdfTeX keeps them in object streams)
    is the upper edge of every page's MediaBox as Ghostscript reads it."""
    if shutil.which("gs") is None:
        print("page top not checked: no Ghostscript")
        return []
    boxes = subprocess.run(
        ["gs", "-q", "-dNODISPLAY", "-dNOSAFER", "-dBATCH", "-dNOPAUSE", "-c",
         "(main.pdf) (r) file runpdfbegin 1 1 pdfpagecount "
         "{ pdfgetpage /MediaBox pget pop == } for quit"],
        cwd=doc, stdout=subprocess.PIPE, check=True, timeout=60).stdout.decode()
    tops = {max(float(n) for n in box.split()[1::2])
            for box in re.findall(r"\[([^\]]*)\]", boxes)}
    out = subprocess.run([probe, "-t", os.path.join(doc, "main.pdf")],
                         stdout=subprocess.PIPE, check=True).stdout.decode()
    print("page top: %s, Ghostscript's %s" % (out.strip(), sorted(tops)))
    m = re.fullmatch(r"Top:([-\d.]+)\n", out)
    if len(tops) != 1 or not m or abs(float(m.group(1)) - tops.pop()) > 0.001:
        return ["the reader's page top %r is not Ghostscript's" % out]
    return []


def check_fixture_still_covers(doc, tool_at):
    """The layout the table is meant to cover, read from the tool itself."""
    problems = []
    main = open(os.path.join(doc, "main.tex"), encoding="utf-8").read().splitlines()
    include = main.index("\\include{chapter}") + 1
    chapter = os.path.join(doc, "chapter.tex")
    chapter_lines = len(open(chapter, encoding="utf-8").read().splitlines())
    chapter_pages = {p for line in range(1, chapter_lines + 1)
                     for p in tool_at(doc, "chapter.tex", line)}
    include_pages = tool_at(doc, "main.tex", include)
    if not include_pages or include_pages[0] != max(chapter_pages):
        problems.append("the \\include line does not answer the chapter's last page")
    long_line = next(i for i, text in enumerate(main, 1) if len(text) > 1000)
    if len(set(tool_at(doc, "main.tex", long_line))) < 2:
        problems.append("the long line no longer lands on two pages")
    text = open(chapter, encoding="utf-8").read().splitlines()
    closes = [i for i, t in enumerate(text, 1) if t.strip() == "\\]"]
    if not any(tool_at(doc, "chapter.tex", i)[:1] and tool_at(doc, "chapter.tex", i - 1)[:1]
               and tool_at(doc, "chapter.tex", i)[0] < tool_at(doc, "chapter.tex", i - 1)[0]
               for i in closes):
        problems.append("no display answers the page before its own")
    return problems


def main():
    probe, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    doc = compile_fixture(work)
    recorded = recorded_inputs(doc)
    jobs = []
    for path in source_files(work):
        count = len(open(path, encoding="utf-8").read().splitlines())
        lines = list(range(1, count + 1 + PAST_END))
        for form in name_forms(work, doc, path, recorded):
            jobs.append((os.path.relpath(path, work), form, lines))

    pool = concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2)
    failures = []
    records = []
    compared = 0
    found = 0
    placed = 0
    print("%-28s %-22s %6s %6s %6s" % ("file", "name form", "lines", "pages", "agree"))
    for name, (form, cwd, pdf, source), lines in jobs:
        answers_tool = list(pool.map(lambda l: tool_answer(cwd, pdf, source, l),
                                     lines))
        expected = [page for page, _ in answers_tool]
        got, answers = probe_pages(probe, cwd, pdf, source, lines)
        agree = sum(1 for e, g in zip(expected, got) if e == g)
        compared += len(lines)
        found += sum(1 for e in expected if e is not None)
        print("%-28s %-22s %6d %6d %6d" % (name, form, len(lines),
                                          sum(1 for e in expected if e), agree))
        for line, e, g, a in zip(lines, expected, got, answers):
            if e != g:
                failures.append("%s line %d as %r (cwd %s, -o %s): synctex view %s, reader %s"
                                % (name, line, source, cwd, pdf, e, a))
        for line, page, recorded, record_line, box in probe_records(
                probe, cwd, pdf, source, lines):
            index = lines.index(line)
            if page != got[index]:
                failures.append("%s line %d as %r: -r gave page %d" % (name, line, source, page))
            tool_boxes = answers_tool[index][1]
            if box is None or not any(
                    all(abs(a - b) <= BOX_SLACK for a, b in zip(box, tool_box))
                    for tool_box in tool_boxes):
                failures.append("%s line %d as %r: synctex view's boxes %s, reader's %s"
                                % (name, line, source, tool_boxes, box))
            placed += 1
            records.append((recorded, record_line, page))
    print("%d queries compared, %d of them with a page, %d boxes" % (compared, found, placed))
    wrong, asked = check_records_find_their_page(pool, doc, records)
    failures += wrong
    print("%d records asked again by their Input name and line" % asked)

    tool_at = lambda cwd, source, line: tool_pages(cwd, "main.pdf", source, line)
    failures += check_fixture_still_covers(doc, tool_at)
    failures += check_page_top(probe, doc)
    if found < compared // 2:
        failures.append("fewer than half of the queries found a page")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
