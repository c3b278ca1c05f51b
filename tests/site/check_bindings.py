#!/usr/bin/env python3
"""Checks the cross-reference's links against where Free Pascal binds names.

Every declaration fpc 3.2.2 takes a hint on (types, routines, methods,
variables, fields, constants, resource strings; not properties and
enumeration values) gets the hint deprecated 'D<n>' in a copy of the tree;
fpc -vw then warns at every use that binds to it, with the use's position.
Each warning is mapped back to its identifier in the original text and
compared with the link the cross-reference (xref_dump) gives that
identifier:

- a link to another declaration than fpc's: a fault;
- a link to a declaration that got its hint where fpc warns of none: a
  fault too (the cross-reference binds where fpc binds elsewhere or not
  at all), but for the places fpc never warns at (a method's heading, a
  property's read and write names, Result and a function's own name);
- a use fpc binds that has no link: declined, counted.

Usage: check_bindings.py XREF_DUMP CLI TREE [--all-compile] [--max-faults N] [--sample N [--seed S]]
  TREE: a folder of units (an fcl package); every unit in it that fpc
  compiles as it stands is compiled with the hints (with --all-compile,
  one it does not compile fails the check). --sample N prints N links
  picked at random with what fpc says of each. Exits 0 when there are
  at most N faults (default 0), 77 when fpc is not installed.
"""
import bisect
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROUTINE_DIRECTIVES = {
    "abstract", "alias", "assembler", "cdecl", "cppdecl", "deprecated", "dispid", "dynamic", "enumerator",
    "experimental", "export", "external", "far", "final", "forward", "inline", "interrupt", "iocheck", "library",
    "local", "message", "mwpascal", "near", "noreturn", "nostackframe", "oldfpccall", "overload", "override",
    "pascal", "platform", "public", "register", "reintroduce", "safecall", "softfloat", "static", "stdcall",
    "syscall", "unimplemented", "varargs", "vectorcall", "virtual", "winapi", "hardfloat", "compilerproc",
    "ms_abi_default", "ms_abi_cdecl", "sysv_abi_default", "sysv_abi_cdecl", "weakexternal", "rtlproc",
    "internproc", "internconst", "unsafe",
}
VISIBILITY = {"private", "protected", "public", "published", "strict", "automated"}
BODY_WORDS = {"record", "class", "object", "interface", "dispinterface", "objcclass", "objcprotocol",
              "objccategory", "cppclass"}
HINTED_KINDS = {"type", "class", "record", "interface", "object", "enumeration", "procedure", "function",
                "constructor", "destructor", "variable", "field", "constant", "resource string"}
WARNING = re.compile(r'^(.*?)\((\d+),(\d+)\) Warning: Symbol "([^"]+)" is deprecated: "D(\d+)"')


class Source:
    """A file's text and tokens (the modern reading's), without blanks and comments."""

    def __init__(self, text, rows):
        self.text = text
        self.tokens = []  # (kind, offset, length, lower text)
        self.directives = []  # where the directives stand
        self.quiet = []  # (offset, whether warnings are off from there): {$warnings off}, {$warn 5043 off}
        for row in rows:
            kind, offset, length = row.split("\t")
            offset, length = int(offset), int(length)
            if kind == "directive":
                self.directives.append(offset)
                d = text[offset:offset + length].decode("latin-1").lower().replace(" ", "")
                if d.startswith(("{$warnings", "{$warn5043", "{$warnsymbol_deprecated")):
                    self.quiet.append((offset, d.endswith(("off}", "-}"))))
            if kind in ("whitespace", "comment", "directive"):
                continue
            word = text[offset:offset + length].decode("latin-1").lower()
            if kind != "symbol":
                self.tokens.append((kind, offset, length, word))
                continue
            # A run of symbols is one token of the reading: ":=" and ".." stay pairs.
            k = 0
            while k < len(word):
                n = 2 if word[k:k + 2] in (":=", "..") else 1
                self.tokens.append((kind, offset + k, n, word[k:k + n]))
                k += n
        self.at = {t[1]: i for i, t in enumerate(self.tokens)}
        self.offsets = [t[1] for t in self.tokens]
        # Each ")"'s "(", and each token's depth in parentheses.
        self.opener, self.closer, self.depth, stack = {}, {}, [], []
        brackets = 0
        for i, t in enumerate(self.tokens):
            if t[3] == "(":
                stack.append(i)
            elif t[3] == ")" and stack:
                self.opener[i] = stack.pop()
                self.closer[self.opener[i]] = i
            brackets += 1 if t[3] == "[" else -1 if t[3] == "]" and brackets > 0 else 0
            self.depth.append(len(stack) + brackets)

    def word(self, i):
        return self.tokens[i][3] if 0 <= i < len(self.tokens) else ""


def statement_end(source, i, body_ends=True):
    """The token of the ";" that ends the declaration starting at i (its
    records' and classes' bodies passed), or None when it is not plain."""
    depth = 0
    bodies = 0
    n = len(source.tokens)
    while i < n:
        w = source.word(i)
        if w in ("(", "["):
            depth += 1
        elif w in (")", "]"):
            depth -= 1
            if depth < 0:
                return None
        elif w in BODY_WORDS and depth == 0:
            after = source.word(i + 1)
            prev = source.word(i - 1)
            if not (prev == "of" and w == "object") and after not in ("of", ";") and not (w == "class" and after in ("procedure", "function",
                                                                                             "constructor",
                                                                                             "destructor",
                                                                                             "operator", "var",
                                                                                             "property")):
                # class(TParent); has no body either
                if after == "(":
                    j = i + 1
                    level = 0
                    while j < n:
                        if source.word(j) == "(":
                            level += 1
                        elif source.word(j) == ")":
                            level -= 1
                            if level == 0:
                                break
                        j += 1
                    if source.word(j + 1) == ";":
                        i = j + 1
                        continue
                bodies += 1
        elif w == "end" and depth == 0:
            bodies -= 1
            if bodies < 0:
                return None
        elif w == ";" and depth == 0 and bodies == 0:
            return i
        elif depth == 0 and bodies == 0 and w in ("begin", "implementation", "var", "const", "type"):
            return None
        i += 1
    return None


def heading_end(source, i, member):
    """Past the last ";" of a routine heading's directives, from its name at i."""
    end = statement_end(source, i)
    if end is None:
        return None
    while True:
        w = source.word(end + 1)
        if member and w in VISIBILITY:
            return end
        # A heading whose directives are conditional takes no hint: it would
        # come before some of them, or go uncompiled.
        if end + 1 < len(source.tokens) and any(
                source.tokens[end][1] < d < source.tokens[end + 1][1] for d in source.directives):
            return None
        if w == "[" or (w in ROUTINE_DIRECTIVES and source.word(end + 2) not in (":", ",", "=", ":=")):
            nxt = statement_end(source, end + 1)
            if nxt is None:
                return end
            end = nxt
            continue
        return end


def insertion(source, decl):
    """Where the hint of a declaration goes, and its text, or None."""
    i = source.at.get(decl["offset"])
    if i is None:
        return None
    kind = decl["kind"]
    if kind in ("procedure", "function", "constructor", "destructor"):
        end = heading_end(source, i, "." in decl["name"])
        if end is None:
            return None
        # One that has a hint already takes no second.
        first = statement_end(source, i)
        if any(source.word(k) in ("deprecated", "experimental", "platform", "unimplemented")
               for k in range(first or end, end + 1)):
            return None
        return source.tokens[end][1] + 1, " deprecated 'D%d';" % decl["id"]
    end = statement_end(source, i)
    if end is None:
        return None
    # One that has a hint already takes no second.
    if any(source.word(k) in ("deprecated", "experimental", "platform", "unimplemented") for k in range(i, end)):
        return None
    # A variant record's tag ("case Kind: TKind of ...") is no plain field.
    if kind == "field" and any(source.word(k) == "of" and source.depth[k] == source.depth[i] for k in range(i, end)):
        return None
    # fpc takes no hint on "EFoo = class(Exception);", a class without a body.
    if source.word(end - 1) == ")" and any(source.word(k) in BODY_WORDS for k in range(i, end)):
        return None
    # A variable's own directives after it ("cvar; external;") take no hint before them.
    if kind in ("variable", "field") and source.word(end + 1) in ("cvar", "external", "public", "export"):
        return None
    return source.tokens[end][1], " deprecated 'D%d'" % decl["id"]


def run(args, cwd=None):
    return subprocess.run(args, cwd=cwd, capture_output=True, text=True, errors="replace")


def main():
    args = sys.argv[1:]
    max_faults = 0
    for option in ("--sample", "--seed"):
        if option in args:
            i = args.index(option)
            SAMPLE[0 if option == "--sample" else 1] = int(args[i + 1])
            del args[i:i + 2]
    # A fixture's units all compile: one that does not is a fault of its own.
    all_compile = "--all-compile" in args
    if all_compile:
        args.remove("--all-compile")
    if "--max-faults" in args:
        i = args.index("--max-faults")
        max_faults = int(args[i + 1])
        del args[i:i + 2]
    dump, cli, tree = args[0], args[1], os.path.abspath(args[2])
    if shutil.which("fpc") is None:
        print("fpc is not installed (Debian: fp-compiler); skipping")
        return 77
    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, "tree")
        shutil.copytree(tree, copy)
        sources = {}
        listing = run([cli, "-q", "--format", "tokens", copy, "-d", os.path.join(work, "tokens")])
        if listing.returncode not in (0, 1):
            print(listing.stderr)
            return 1
        for folder, _, files in os.walk(copy):
            for f in files:
                path = os.path.join(folder, f)
                rel = os.path.relpath(path, copy)
                tokens = os.path.join(work, "tokens", rel + ".tokens")
                if os.path.exists(tokens):
                    sources[rel] = Source(open(path, "rb").read(), open(tokens).read().splitlines())
        decls, links = read_dump(run([dump, copy]).stdout)
        units = compilable_units(copy, sources, work)
        if all_compile:
            plain = sorted(rel for rel, source in sources.items() if rel.lower().endswith((".pp", ".pas")) and
                           next((t[3] for t in source.tokens), "") == "unit")
            if plain != units:
                print("units fpc does not compile: " + ", ".join(sorted(set(plain) - set(units))))
                return 1
        hinted, shifts = insert_hints(copy, sources, decls)
        bindings, failed = compile_units(copy, units, work)
        hinted_texts = {rel: open(os.path.join(copy, rel), "rb").read() for rel in shifts}
        report = compare(sources, decls, links, hinted, shifts, hinted_texts, bindings, units, failed)
    print(report["text"])
    return 0 if report["faults"] <= max_faults else 1


INACTIVE = {}  # file -> [(offset, end)] of text not compiled


def read_dump(text):
    decls, links = {}, {}
    for line in text.splitlines():
        parts = line.split("\t")
        if parts[0] == "X":
            INACTIVE.setdefault(parts[1], []).append((int(parts[2]), int(parts[2]) + int(parts[3])))
        if parts[0] == "D":
            decls[int(parts[1])] = {"id": int(parts[1]), "file": parts[2], "offset": int(parts[3]),
                                    "length": int(parts[4]), "kind": parts[5], "name": parts[6]}
        elif parts[0] == "L" and int(parts[4]) >= 0:
            links[(parts[1], int(parts[2]))] = int(parts[4])
    return decls, links


def folders_of(root):
    return sorted(folder for folder, _, files in os.walk(root)
                  if any(f.lower().endswith((".pp", ".pas", ".inc")) for f in files))


def fpc(root, unit, out):
    dirs = folders_of(root)
    command = ["fpc", "-vw", "-FU" + out] + ["-Fu" + d for d in dirs] + ["-Fi" + d for d in dirs] + [unit]
    return run(command, cwd=root)


def compilable_units(root, sources, work):
    """The units of the tree that fpc compiles as they stand."""
    out = os.path.join(work, "plain")
    os.makedirs(out)
    units = []
    for rel, source in sorted(sources.items()):
        first = next((t[3] for t in source.tokens if t[0] != "directive"), "")
        if first != "unit" or not rel.lower().endswith((".pp", ".pas")):
            continue
        if fpc(root, os.path.join(root, rel), out).returncode == 0:
            units.append(rel)
    return units


def insert_hints(root, sources, decls):
    """Puts the hints into the copy; gives the declarations hinted (each
    with its hint's file and offset) and, per file, the insertions
    (original offset, length) to map positions back."""
    by_file = {}
    hinted = {}
    for decl in decls.values():
        if decl["kind"] not in HINTED_KINDS or decl["file"] not in sources:
            continue
        where = insertion(sources[decl["file"]], decl)
        if where is None:
            continue
        by_file.setdefault(decl["file"], {})
        # A list of fields or variables takes one hint, the first's.
        if where[0] in by_file[decl["file"]]:
            text = by_file[decl["file"]][where[0]]
            number = int(re.search(r"D(\d+)", text).group(1))
            decl["shares"] = number
        else:
            by_file[decl["file"]][where[0]] = where[1]
        hinted[decl["id"]] = (decl["file"], where[0])
    shifts = {}
    for rel, inserts in by_file.items():
        data = sources[rel].text
        pieces, last, offsets = [], 0, []
        for offset in sorted(inserts):
            pieces.append(data[last:offset])
            pieces.append(inserts[offset].encode())
            offsets.append((offset, len(inserts[offset])))
            last = offset
        pieces.append(data[last:])
        open(os.path.join(root, rel), "wb").write(b"".join(pieces))
        shifts[rel] = offsets
    return hinted, shifts


def compile_units(root, units, work):
    """fpc's warnings of every hinted use: (file, line, column, name, number)."""
    out = os.path.join(work, "hinted")
    os.makedirs(out)
    bindings, failed = [], []
    # fpc names a file as it found it: its name alone, for one in a unit folder.
    by_name = {}
    for folder, _, files in os.walk(root):
        for f in files:
            by_name.setdefault(f.lower(), []).append(os.path.relpath(os.path.join(folder, f), root))
    for rel in units:
        result = fpc(root, os.path.join(root, rel), out)
        if result.returncode != 0:
            failed.append(rel)
            if os.environ.get("TESSIVO_CHECK_VERBOSE"):
                print("\n".join(l for l in result.stdout.splitlines() if "Error" in l or "Fatal" in l))
        for line in result.stdout.splitlines():
            m = WARNING.match(line)
            if m:
                path = os.path.relpath(os.path.normpath(os.path.join(root, m.group(1))), root)
                if not os.path.exists(os.path.join(root, path)):
                    named = by_name.get(os.path.basename(m.group(1)).lower(), [])
                    if len(named) != 1:
                        continue
                    path = named[0]
                bindings.append((path, int(m.group(2)), int(m.group(3)), m.group(4).lower(), int(m.group(5))))
    return sorted(set(bindings)), failed


def original_offset(hinted_text, shifts, line, column):
    """The offset in the original text of a line and column (from 1) of the
    hinted text, shifts being the insertions (original offset, length)."""
    start = 0
    for _ in range(line - 1):
        start = hinted_text.find(b"\n", start)
        if start < 0:
            return None
        start += 1
    position = start + column - 1
    moved = 0
    for offset, length in shifts:
        if position < offset + moved:
            break
        if position < offset + moved + length:
            return offset  # in a hint: fpc names the token after the use
        moved += length
    return position - moved


def claim(source, path, position, name, claimed):
    """Of the identifiers of that name in the position's statement, not
    claimed yet: the one that starts there (fpc names a member's start), the
    one the unit-qualified name there ends in, or the one whose call (or
    itself) ends nearest before it (fpc names the place after a call's
    arguments), or the last before it. exact: whether the first two or a
    call or name that ends right at the position matched."""
    candidates = []
    last = bisect.bisect_right(source.offsets, position)
    first = last
    while first > 0 and not (source.tokens[first - 1][3] in (";", "begin") and source.tokens[first - 1][1] < position):
        first -= 1
    for k in range(first, last):
        kind, offset, length, word = source.tokens[k]
        if word.lstrip("&") == name and (path, offset) not in claimed and \
                not any(a <= offset < b for a, b in INACTIVE.get(path, [])):
            end = offset + length
            if source.word(k + 1) == "(":
                closer = source.closer.get(k + 1)
                if closer is not None:
                    end = source.tokens[closer][1] + 1
            candidates.append((offset, end))
    exact = next((o for o, e in candidates if o == position), None)
    if exact is not None:
        return exact, True
    # A typecast or a procedural variable called: fpc names its "(".
    opened = next((o for o, e in candidates if source.word(source.at[o] + 1) == "(" and
                   source.tokens[source.at[o] + 1][1] == position), None)
    if opened is not None:
        return opened, True
    if not candidates:
        k = source.at.get(position)
        while k is not None and source.word(k + 1) == "." and k + 2 < len(source.tokens):
            k += 2
            if source.word(k).lstrip("&") == name and (path, source.tokens[k][1]) not in claimed:
                return source.tokens[k][1], True
        return None, False
    ending = [(e, o) for o, e in candidates if e <= position]
    if ending:
        e, o = max(ending)
        k = bisect.bisect_left(source.offsets, e)
        return o, k < len(source.offsets) and source.offsets[k] == position
    return candidates[-1][0], False


def compare(sources, decls, links, hints, shifts, hinted_texts, bindings, units, failed):
    """Maps each warning to its identifier and tallies agreement."""
    bound = {}  # (file, offset) -> declaration fpc binds
    claimed = set()
    drift = {}  # per file: the lines fpc counted fewer (it skips some in text not compiled)
    for path, line, column, name, number in bindings:
        source = sources.get(path)
        if source is None:
            continue
        text = hinted_texts.get(path, source.text)
        # At the lines fpc counts; where no identifier of the name is
        # there, a line or a few further down (fpc skips line ends in some
        # text it does not compile), kept for the file's later warnings.
        found = None
        base = drift.get(path, 0)
        for extra in range(base, base + 6):
            position = original_offset(text, shifts.get(path, []), line + extra, column)
            if position is None:
                continue
            best, exact = claim(source, path, position, name, claimed)
            # The line is fpc's unless nothing starts at its column there.
            if extra == base and (best is not None or position in source.at or position in source.directives):
                found = best
                break
            if exact:
                found = best
                drift[path] = extra
                break
        if found is not None:
            claimed.add((path, found))
            bound[(path, found)] = number
    shares = {d["id"]: d.get("shares", d["id"]) for d in decls.values()}
    compiled = set(units) - set(failed)
    agree = declined = 0
    faults = []
    for (path, offset), number in sorted(bound.items()):
        ours = links.get((path, offset))
        if ours is None:
            declined += 1
        elif shares.get(ours, ours) == number and decls[ours]["name"].split(".")[-1].lower() == \
                sources[path].tokens[sources[path].at[offset]][3].lstrip("&"):
            agree += 1
        else:
            faults.append("%s@%d: fpc binds D%d %s, we link %s: %s" % (
                path, offset, number, decls[number]["name"], decls[ours]["name"], line_of(sources[path], offset)))
    silent = 0
    for (path, offset), ours in sorted(links.items()):
        if path not in compiled or ours not in hints or (path, offset) in bound:
            continue
        source = sources[path]
        i = source.at.get(offset)
        if i is None or exempt(source, i, decls[ours], hints):
            continue
        silent += 1
        faults.append("%s@%d: we link %s (D%d), fpc warns of no hinted declaration there: %s" % (
            path, offset, decls[ours]["name"], ours, line_of(source, offset)))
    text = ("%d units compiled (%d failed with the hints), %d declarations hinted, %d uses fpc binds: "
            "%d linked alike, %d declined, %d linked elsewhere; %d links where fpc binds no hinted declaration"
            % (len(units), len(failed), len(hints), len(bound), agree, declined, len(faults) - silent, silent))
    if SAMPLE[0]:
        text += sample_links(sources, decls, links, hints, bound, compiled, shares)
    for fault in faults[:40]:
        text += "\nFAULT: " + fault
    for unit in failed[:10]:
        text += "\nfailed with the hints: " + unit
    return {"text": text, "faults": len(faults)}


SAMPLE = [0, 1]  # how many links to sample (--sample N), and the seed (--seed S)


def sample_links(sources, decls, links, hints, bound, compiled, shares):
    """Links picked at random, each with what fpc says of it: the same
    binding, another (a fault), or nothing it can say (to be read by hand)."""
    import random
    picked = random.Random(SAMPLE[1]).sample(sorted(links.items()), min(SAMPLE[0], len(links)))
    counts = {}
    text = ""
    for (path, offset), ours in sorted(picked):
        if (path, offset) in bound:
            verdict = "fpc: the same" if shares.get(ours, ours) == bound[(path, offset)] else "fpc: ANOTHER"
        elif ours not in hints:
            verdict = "by hand: a %s takes no hint" % decls[ours]["kind"]
        elif path not in compiled:
            verdict = "by hand: not in a unit fpc compiled"
        else:
            verdict = "by hand: fpc warns of nothing here"
        counts[verdict.split(":")[0]] = counts.get(verdict.split(":")[0], 0) + 1
        target = decls[ours]
        where = sources.get(target["file"])
        text += "\n[%s] %s:%d %s -> %s %s at %s:%d\n    use:  %s\n    decl: %s" % (
            verdict, path, line_number(sources[path], offset), sources[path].word(sources[path].at.get(offset, -1)), target["kind"],
            target["name"], target["file"], line_number(where, target["offset"]) if where else 0,
            line_of(sources[path], offset), line_of(where, target["offset"]) if where else "")
    return "\nsample of %d links: %s%s" % (len(picked), counts, text)


def line_number(source, offset):
    return source.text.count(b"\n", 0, offset) + 1


def warned(source, offset):
    """Whether fpc shows warnings at that offset (no {$warnings off} before it)."""
    state = True
    for at, off in source.quiet:
        if at > offset:
            break
        state = not off
    return state


def line_of(source, offset):
    start = source.text.rfind(b"\n", 0, offset) + 1
    end = source.text.find(b"\n", offset)
    return source.text[start:end if end >= 0 else len(source.text)].decode("latin-1").strip()[:120]


def exempt(source, i, target, hints):
    """The places fpc warns of nothing at: a routine's heading, a
    property's specifiers, Result and a function's own name, and what
    comes before the hint in the declaring file (a class used in its own
    body, or after its forward declaration)."""
    word = source.word(i)
    if not warned(source, source.tokens[i][1]):
        return True
    # fpc takes no hint on a class's constants, and warns of none in an
    # exception handler's "on E: T".
    if target["kind"] == "constant" and "." in target["name"]:
        return True
    if source.word(i - 1) == "on" or (source.word(i - 1) == ":" and source.word(i - 3) == "on"):
        return True
    # Nor at a function's own name inside it (its result).
    if target["kind"] == "function" and word == target["name"].split(".")[-1].lower() and \
            source.word(i + 1) in (":=", ".", "["):
        return True
    hint = hints.get(target["id"])
    if hint and hint[0] == target["file"] and source.tokens[i][1] < hint[1]:
        return True
    if word == "result":
        return True
    if source.word(i + 1) == ":=" and word == target["name"].split(".")[-1].lower():
        return True
    k = i - 1
    while k > 1 and source.word(k) == "." and source.tokens[k - 1][0] == "identifier":
        k -= 2
    if source.word(k) in ("read", "write", "stored", "implements", "index", "default"):
        return True
    # A routine named but not called (a method pointer assigned, passed).
    if target["kind"] in ("procedure", "function", "constructor", "destructor") and source.word(i + 1) != "(" and \
            (source.word(k) in (":=", ",", "(") or source.word(i + 1) in (",", ")")):
        return True
    # Nor at a routine's address, @P or @X.P.
    k = i - 1
    while k > 0 and source.word(k) == "." and source.tokens[k - 1][0] == "identifier":
        k -= 2
    if source.word(k) == "@":
        return True
    j = i
    while j > 0 and (source.word(j - 1) in (".", ">") or source.tokens[j - 1][0] == "identifier"):
        if source.word(j - 1) == ">":  # generic parameters: TList<T>.Add
            while j > 0 and source.word(j - 1) != "<":
                j -= 1
        j -= 1
    if source.word(j - 1) in ("procedure", "function", "constructor", "destructor", "operator"):
        return True
    # fpc 3.2.2 warns of no type in a heading's parameters or result, in a
    # property's heading, among a class's ancestors, after ^ or class of.
    if target["kind"] in ("type", "class", "record", "interface", "object", "enumeration"):
        if source.word(i - 1) == "^" or (source.word(i - 1) == "of" and source.word(i - 2) == "class"):
            return True
        # Nor at the type a helper extends: "class helper for TFoo".
        if source.word(i - 1) == "for" and source.word(i - 2) == "helper":
            return True
        if source.word(i + 1) in ("(", "<"):  # a typecast, a specialisation
            return True
        # Nor in a specialisation: "specialize TVector<TPair>".
        if source.word(i - 1) in ("specialize", "<", ","):
            k = i - 1
            while k > 0 and source.word(k) not in (";", "=", "specialize", "<"):
                k -= 1
            if source.word(k) in ("specialize", "<"):
                return True
        # Nor of a class in its own methods' declarations.
        name = target["name"].split(".")[-1].lower()
        for k in range(i - 1, 0, -1):
            if source.word(k) in ("procedure", "function", "constructor", "destructor") and \
                    source.depth[k] == 0 and source.word(k + 2) == "." and source.word(i - 1) == ":":
                if source.word(k + 1) == name:
                    return True
                break
        k = i - 1
        while k >= 0:
            w = source.word(k)
            if w == ")":
                k = source.opener.get(k, 0) - 1
                continue
            if w == "]":
                while k > 0 and source.word(k) != "[":
                    k -= 1
                k -= 1
                continue
            if w == "=" and source.word(k - 1) == "operator":
                return True
            if w in ("(", "["):
                if source.word(k - 1) in BODY_WORDS or source.word(k - 1) in ("abstract", "sealed"):
                    return True  # an ancestor
                if source.word(k - 1) == "default":
                    return True
                k -= 1
                continue
            if w == ";" and source.depth[k] == 0:
                return False
            if w in ("procedure", "function", "constructor", "destructor", "operator", "property"):
                return True
            if w in ("begin", "var", "const", "type", "end", "=") and source.depth[k] == 0:
                return False
            k -= 1
    return False


if __name__ == "__main__":
    sys.exit(main())
