#!/usr/bin/env python3
"""Runs every command the README shows, so that none of them goes stale.

    readme_commands.py ROOT BUILD

Each line of an indented code block is a command, or a usage synopsis (it
shows [OPTION] brackets), which is only listed. The converter's commands run
in a scratch folder holding the files they name (a unit, a source tree, an
HTML and a Markdown document), with the build's programs first on PATH: each
must succeed and write what it names. scripts/run.sh runs from a scratch copy
of the tree's scripts whose set-up does nothing, without a display, as on a
headless machine. The whole suite's command is what CI runs (.ci/run). Any
other command fails this test until it is taught how to run it.
Exit status 77 (skipped) without pandoc or the documents' programs.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

ROOT, BUILD = (os.path.abspath(p) for p in sys.argv[1:3])
NOTES_HTML = """<!DOCTYPE html>
<html><head><title>Notes</title></head>
<body><h1>Notes</h1>
<pre><code class="language-pascal">program Hello;
begin
  WriteLn('Hello');
end.
</code></pre>
</body></html>
"""
NOTES_MD = """# Notes

```pascal
program Hello;
begin
  WriteLn('Hello');
end.
```
"""


def readme_commands():
    """The lines of the README's indented code blocks."""
    commands = []
    previous_blank = in_block = False
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as readme:
        for line in readme:
            line = line.rstrip("\n")
            if not line.strip():
                previous_blank = True
                continue
            in_block = line.startswith("    ") and (previous_blank or in_block)
            if in_block:
                commands.append(line.strip())
            previous_blank = False
    return commands


def scratch_folder():
    work = tempfile.mkdtemp(prefix="tessivo-readme-")
    shutil.copy(os.path.join(ROOT, "tests", "data", "sample.pas"), os.path.join(work, "unit.pas"))
    shutil.copytree(os.path.join(ROOT, "tests", "site", "fixture"), os.path.join(work, "src"))
    with open(os.path.join(work, "notes.html"), "w", encoding="utf-8") as f:
        f.write(NOTES_HTML)
    with open(os.path.join(work, "notes.md"), "w", encoding="utf-8") as f:
        f.write(NOTES_MD)
    return work


def outputs(args):
    """The files and folders a converter command says it writes."""
    named = []
    for flag in ("-o", "-d"):
        if flag in args[:-1]:
            named.append(args[args.index(flag) + 1])
    return [n for n in named if n != "-"]


def run_converter(command, work, environment):
    result = subprocess.run(["bash", "-c", command], cwd=work, env=environment, capture_output=True, timeout=300)
    if result.returncode != 0:
        return f"exit status {result.returncode}: {result.stderr.decode(errors='replace').strip()}"
    for name in outputs(shlex.split(command)):
        path = os.path.join(work, name)
        if not os.path.exists(path) or (os.path.isfile(path) and os.path.getsize(path) == 0):
            return f"wrote no {name}"
        if os.path.isdir(path) and not os.path.exists(os.path.join(path, "index.html")):
            return f"made no {name}/index.html"
        if ("--code-blocks" in command or "tessivohtml-pandoc" in command) and \
                b'class="tv-k"' not in open(path, "rb").read():
            return f"{name} has no highlighted block"
    return None


def run_run_sh(environment, setup_fails=False):
    """scripts/run.sh as a headless machine runs it, the set-up left out
    (or failing, when asked)."""
    root = tempfile.mkdtemp(prefix="tessivo-run-")
    os.makedirs(os.path.join(root, "scripts"))
    shutil.copy(os.path.join(ROOT, "scripts", "run.sh"), os.path.join(root, "scripts", "run.sh"))
    with open(os.path.join(root, "scripts", "setup.sh"), "w") as stub:
        stub.write("#!/usr/bin/env bash\necho 'the set-up and build say this only when they fail'\n" +
                   ("exit 1\n" if setup_fails else ""))
    os.makedirs(os.path.join(root, "build"))
    for part in ("app", "cli"):
        if os.path.isdir(os.path.join(BUILD, part)):
            os.symlink(os.path.join(BUILD, part), os.path.join(root, "build", part))
    os.makedirs(os.path.join(root, "tests", "data"))
    shutil.copy(os.path.join(ROOT, "tests", "data", "sample.pas"), os.path.join(root, "tests", "data"))
    headless = {k: v for k, v in environment.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    result = subprocess.run(["bash", "scripts/run.sh"], cwd=root, env=headless, capture_output=True, timeout=120)
    said = result.stdout.decode(errors="replace") + result.stderr.decode(errors="replace")
    page = os.path.join(root, "build", "sample.html")
    problem = None
    if setup_fails:
        if result.returncode == 0 or "say this only when they fail" not in said:
            problem = "a failed set-up was not shown, or not reported as a failure"
    elif result.returncode != 0:
        problem = f"exit status {result.returncode}: {said.strip()}"
    elif "say this only when they fail" in said:
        problem = "it showed the set-up's output although nothing failed"
    elif not os.path.exists(page) or b"<PRE" not in open(page, "rb").read():
        problem = "it wrote no page of the sample"
    elif page not in said:
        problem = "it did not name the page it wrote: " + said.strip()
    shutil.rmtree(root, ignore_errors=True)
    return problem


def main():
    if not shutil.which("pandoc") or not os.path.exists(os.path.join(BUILD, "cli", "tessivohtml-pandoc")):
        print("pandoc or tessivohtml-pandoc missing: skipped")
        return 77
    environment = dict(os.environ)
    # The pandoc filter is built beside the converter.
    environment["PATH"] = os.pathsep.join([os.path.join(BUILD, "cli"), environment.get("PATH", "")])
    ci = open(os.path.join(ROOT, ".ci", "run"), encoding="utf-8").read()
    work = scratch_folder()
    failures = []
    ran = 0
    for command in readme_commands():
        first = command.split()[0]
        if re.search(r"\[[A-Z-]", command):
            print("synopsis:", command)
            continue
        if command == "bash scripts/run.sh":
            problem = run_run_sh(environment) or run_run_sh(environment, setup_fails=True)
        elif command == "bash scripts/test.sh":
            problem = None if re.search(r"^bash scripts/test\.sh$", ci, re.M) else "CI does not run it"
        elif first in ("tessivohtml-cli", "pandoc"):
            problem = run_converter(command, work, environment)
        else:
            problem = "no test runs it; teach tests/readme/readme_commands.py how"
        ran += 1
        print(("FAILED: " if problem else "ok: ") + command + (f"\n    {problem}" if problem else ""))
        if problem:
            failures.append(command)
    shutil.rmtree(work, ignore_errors=True)
    if ran == 0:
        print("the README shows no command")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
