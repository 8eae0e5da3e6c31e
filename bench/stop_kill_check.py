#!/usr/bin/env python3
"""What an interrupted run left, for bench/stop_kill.sh; prints up to three offending files.

  stop_kill_check.py whole DST SRC BEFORE   files of DST holding neither their source's bytes
                                            (DST/src/x against SRC/x) nor their old ones (BEFORE)
  stop_kill_check.py kept BEFORE DST        files of BEFORE that DST no longer holds
"""
import os
import sys


def files(root):
    for folder, _, names in os.walk(root):
        for name in names:
            yield os.path.relpath(os.path.join(folder, name), root)


def same(a, b):
    try:
        with open(a, "rb") as fa, open(b, "rb") as fb:
            return fa.read() == fb.read()
    except OSError:
        return False


def main():
    mode, shown = sys.argv[1], []
    if mode == "whole":
        dst, src, before = sys.argv[2:5]
        for rel in files(dst):
            source = os.path.join(src, rel[len("src/"):]) if rel.startswith("src/") else None
            path = os.path.join(dst, rel)
            if (source and same(path, source)) or same(path, os.path.join(before, rel)):
                continue
            shown.append(rel)
            if len(shown) == 3:
                break
    elif mode == "kept":
        before, dst = sys.argv[2:4]
        for rel in files(before):
            if not os.path.lexists(os.path.join(dst, rel)):
                shown.append(rel)
                if len(shown) == 3:
                    break
    else:
        sys.exit("mode must be whole or kept")
    print(" ".join(shown))


if __name__ == "__main__":
    main()
