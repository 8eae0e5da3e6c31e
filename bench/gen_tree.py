#!/usr/bin/env python3
"""Deterministic benchmark trees: the same names, bytes and times on every run.

  gen_tree.py generate DIR --files N --folders F --size BYTES [--seed S]
  gen_tree.py mutate   DIR --files N --folders F --size BYTES --variant V [--seed S]

Files are spread evenly over F folders d0000, d0001, ... (F = 0: all in DIR itself) and named
f000000.dat, ...  `mutate` rewrites every 100th file (at least one) with the same size, the
bytes of variant V and a time V * 2 hours later; variant 0 restores the generated files.
"""
import argparse
import os
import random
import sys

BASE_TIME = 1672531200  # 2023-01-01 00:00:00 UTC; every time is on an even second
POOL_SIZE = 1 << 20
BLOCK = 1 << 20


def pool_for(seed):
    return random.Random(seed).randbytes(POOL_SIZE)


def file_path(root, folders, files, index):
    name = "f%06d.dat" % index
    if folders == 0:
        return os.path.join(root, name)
    per_folder = -(-files // folders)
    return os.path.join(root, "d%04d" % (index // per_folder), name)


def content(pool, index, size, variant):
    head = b"v%03d-%08d|" % (variant, index)
    if size <= POOL_SIZE - len(head):
        start = (index * 7919 + variant * 104729) % (POOL_SIZE - size + 1)
        return (head + pool[start:start + size])[:size]
    return None  # large files are written block by block


def write_file(path, pool, index, size, variant):
    data = content(pool, index, size, variant)
    with open(path, "wb") as out:
        if data is not None:
            out.write(data)
        else:
            written = 0
            block_no = 0
            while written < size:
                shift = (block_no * 4099 + index * 31 + variant * 977) % POOL_SIZE
                block = b"v%03d-%08d-%08d|" % (variant, index, block_no) + pool[shift:] + pool[:shift]
                part = block[:min(BLOCK, size - written)]
                out.write(part)
                written += len(part)
                block_no += 1
    stamp = BASE_TIME + (index % 43200) * 2 + variant * 7200
    os.utime(path, (stamp, stamp))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=["generate", "mutate"])
    parser.add_argument("root")
    parser.add_argument("--files", type=int, required=True)
    parser.add_argument("--folders", type=int, default=0)
    parser.add_argument("--size", type=int, required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--variant", type=int, default=0)
    args = parser.parse_args()
    pool = pool_for(args.seed)

    if args.command == "generate":
        os.makedirs(args.root, exist_ok=True)
        for k in range(args.folders):
            os.makedirs(os.path.join(args.root, "d%04d" % k), exist_ok=True)
        for i in range(args.files):
            write_file(file_path(args.root, args.folders, args.files, i), pool, i, args.size, 0)
    else:
        step = 100 if args.files >= 100 else args.files
        for i in range(0, args.files, step):
            write_file(file_path(args.root, args.folders, args.files, i), pool, i, args.size, args.variant)
    return 0


if __name__ == "__main__":
    sys.exit(main())
