#!/usr/bin/env python3
"""Checks the include graph against the module graph declared in platform/CMakeLists.txt.

Each `platform_module(<name> DEPENDS <module>...)` line declares an engine module and the modules
it may use. A file in platform/<name>/ may include its own module and the ones it lists; the
declared graph must have no cycle; platform/ includes nothing from toolkit/, game/ or app/,
toolkit/ nothing from game/ or app/, game/ nothing from app/.

Usage: check-includes.py [ROOT]   (default: the repository this script is in). Exit 1 on a fault.
"""
import pathlib
import re
import sys

MODULE_LINE = re.compile(r"^\s*platform_module\(\s*(\w+)((?:\s+DEPENDS(?:\s+\w+)+)?)\s*\)", re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# Layers in the order of dependency: each may include only the ones before it.
LAYERS = ["platform", "toolkit", "game", "app"]


def declared_modules(root):
    text = (root / "platform" / "CMakeLists.txt").read_text()
    graph = {}
    for name, deps in MODULE_LINE.findall(text):
        graph[name] = set(deps.split()[1:]) if deps.strip() else set()
    return graph


def find_cycle(graph):
    state = {}  # 1: on the path being walked, 2: done

    def walk(node, path):
        state[node] = 1
        for dep in sorted(graph.get(node, ())):
            if state.get(dep) == 1:
                return path[path.index(dep):] + [dep]
            if dep not in state:
                cycle = walk(dep, path + [dep])
                if cycle:
                    return cycle
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = walk(node, [node])
            if cycle:
                return cycle
    return None


def sources(folder):
    return sorted(p for p in folder.rglob("*") if p.suffix in (".h", ".cpp") and p.is_file())


def includes(path):
    text = path.read_text(errors="replace")
    for match in INCLUDE.finditer(text):
        yield text.count("\n", 0, match.start()) + 1, match.group(1)


def check(root):
    faults = []
    graph = declared_modules(root)
    if not graph:
        return ["platform/CMakeLists.txt: no platform_module(...) declarations found"]
    for name, deps in sorted(graph.items()):
        for dep in sorted(deps - graph.keys()):
            faults.append(f"platform/CMakeLists.txt: module '{name}' depends on '{dep}', which is not declared")
    folders = {p.name for p in (root / "platform").iterdir() if p.is_dir()}
    for folder in sorted(folders - graph.keys()):
        faults.append(f"platform/{folder}/: folder is not declared as a module in platform/CMakeLists.txt")
    cycle = find_cycle(graph)
    if cycle:
        faults.append("platform/CMakeLists.txt: the module graph has a cycle: " + " -> ".join(cycle))

    for layer_index, layer in enumerate(LAYERS):
        base = root / layer
        if not base.is_dir():
            continue
        for path in sources(base):
            rel = path.relative_to(root).as_posix()
            module = path.relative_to(base).parts[0] if layer == "platform" else None
            for line, target in includes(path):
                top = target.split("/", 1)[0]
                if top in LAYERS and LAYERS.index(top) > layer_index:
                    faults.append(f"{rel}:{line}: includes \"{target}\": {layer}/ may not use {top}/")
                elif layer == "platform" and top == "platform":
                    parts = target.split("/")
                    used = parts[1] if len(parts) > 2 else None
                    if used and used != module and used not in graph.get(module, set()):
                        faults.append(f"{rel}:{line}: includes \"{target}\": module '{module}' does not "
                                      f"declare '{used}' (platform/CMakeLists.txt)")
    return faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-includes: {len(faults)} fault(s) against the declared module graph")
        return 1
    print("check-includes: every include follows the declared module graph")
    return 0


if __name__ == "__main__":
    sys.exit(main())
