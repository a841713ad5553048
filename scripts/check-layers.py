#!/usr/bin/env python3
"""Checks the core's layers against their CMake files.

Each folder of src/core is a layer whose CMake file names the layers it links. The check
fails when a layer links one that src/core/CMakeLists.txt adds after it (which is also how a
circle would show), when a source includes a header of a layer its own does not reach, or
when the layer order written in src/core/CMakeLists.txt's comment differs from the order the
folders are added in. With --graph it prints each layer and what it links.
"""
import pathlib
import re
import sys

CORE = pathlib.Path(__file__).resolve().parent.parent / "src" / "core"


def layer_order(text):
    match = re.search(r"foreach\(layer ([^)]*)\)", text)
    if match is None:
        sys.exit("src/core/CMakeLists.txt adds no layers with foreach(layer ...)")
    return match.group(1).split()


def written_order(text):
    lines = []
    for line in text.splitlines():
        if line.startswith("#   ") and "->" in line or line.startswith("#   ->"):
            lines.append(line[1:].strip())
    flat = " ".join(lines)
    return [name.strip() for part in flat.split("->") for name in part.split(",") if name.strip()]


def layer_links(order):
    links = {}
    for layer in order:
        text = (CORE / layer / "CMakeLists.txt").read_text()
        call = re.search(r"korvan_add_layer\((\w+)(.*?)\)", text, re.S)
        if call is None or call.group(1) != layer:
            sys.exit(f"src/core/{layer}/CMakeLists.txt does not add the layer {layer}")
        words = call.group(2).split()
        named = []
        if "LINKS" in words:
            for word in words[words.index("LINKS") + 1:]:
                if word.isupper():
                    break
                named.append(word)
        links[layer] = named
    return links


def reach(layer, links):
    seen = set()
    todo = list(links[layer])
    while todo:
        name = todo.pop()
        if name not in seen:
            seen.add(name)
            todo.extend(links.get(name, []))
    return seen


def main():
    top = (CORE / "CMakeLists.txt").read_text()
    order = layer_order(top)
    links = layer_links(order)
    problems = []

    written = written_order(top)
    if written != order:
        problems.append(f"the comment orders the layers {' '.join(written)}, the foreach {' '.join(order)}")

    for position, layer in enumerate(order):
        for name in links[layer]:
            if name not in order:
                problems.append(f"{layer} links {name}, which is no layer")
            elif order.index(name) >= position:
                problems.append(f"{layer} links {name}, which is not below it")

    include = re.compile(r'^\s*#\s*include\s+"(\w+)/')
    for layer in order:
        allowed = reach(layer, links) | {layer}
        for source in sorted((CORE / layer).rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
                match = include.match(line)
                if match and match.group(1) in order and match.group(1) not in allowed:
                    where = source.relative_to(CORE.parent.parent)
                    problems.append(f"{where}:{number} includes {match.group(1)}, which {layer} does not link")

    if "--graph" in sys.argv:
        for layer in order:
            print(f"{layer}: {' '.join(links[layer]) or '-'}")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
