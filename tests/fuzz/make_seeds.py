#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into corpus/<target>/ beside this script.

The seeds are small files of the kinds the program reads: configuration files, batch files,
report files, password files, zip archives and command lines. Run it again after changing it;
the files are checked in so that a run needs nothing but the build.
"""
import io
import os
import struct
import sys
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CRLF = "\r\n"


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def lines(*items):
    return CRLF.join(items) + CRLF


# ---- configuration files
write("config_fuzzer", "default.cfg", lines(
    "[Misc Options]", "Compile Date=April 14, 1997", "Windows Version=Linux",
    "[Application Options]", "MainLeft=120", "MainTop=80", "ReportLeft=0x40", "ReportTop=90",
    "ShowHint=1", "MenuAutoPopup=0", "SaveSettingsOnExit=1", "DisplayMessages=1", "SortFileLists=-1",
    "ShowBottomMenu=2", "ShowTopMenu=1", "ExpandOptionsDisplay=0",
    "[Compression Options]", "Use Compression=0", "CompressExpand=1", "Compression Speed=2",
    "CompressedFileExt=.zip",
    "[Report Options]", "UseLogFile=1", "ReportLogOverwrite=0", "LogFileName=Night.Log", "LogSize=64000",
    "PreReportFileName=PreSync.Log", "ListUnMatchedFiles=1", "UseReportForm=1",
    "[File Options]", "CheckArchive=1", "CheckReadOnly=0", "CheckHidden=1", "CheckSystem=1",
    "CreateSubFolderOption=1", "UpdateFilesOption=1", "AddFilesOption=1", "IncludeSubFolderOption=1",
    "MinFileSize=0", "MaxFileSize=2048", "UseDatesFromTo=1", "UseDatesAll=0", "UseDatesNoDays=0",
    "UseDateFrom=01/02/1996", "UseDateTo=12/31/2026", "PastDaysCount=7",
    "DeleteUnmatched=1", "ReplicateFolders=1", "DeleteUnmatchedWarningDelay=15", "Ignore Target Space=1",
    "[Include Filter List]", "IncludeString1=*.*", "IncludeString2=*.txt;*.doc",
    "[Exclude File List]", "ExcludeString1=*.tmp", "ExcludeString2=_BLANK_",
    "[Batch File List]", "Batch File1=/home/ann/NIGHT.SNC",
    "[Recent Folder List]", "Recent Folder1=/home/ann/photos", "Recent Folder2=/mnt/backup",
    "[Pro Options]", "Real-Time Monitoring=1", "Pre-Delete Unmatched Files=0", "Pole Source=1",
    "Pole Source Every=30", "Sched Sync=1", "Sched Sync Every=60",
    "[Dial-Up Options]", "Use Dial-Up Service=0", "User Name=ann", "Pass Word=plain old",
    "Phone Number=555 0100", "Retry Attempts=3", "Retry Interval Seconds=0x20", "Use PhoneBook Entry=0"))
write("config_fuzzer", "small.cfg", "; written by hand\n[misc options]\ncompile date=x\n\n"
      "[File Options]\nUseDatesNoDays=1\nPastDaysCount=5\nUseDatesAll=0\nMinFileSize=lots\n")
write("config_fuzzer", "odd.cfg", "[Report Options]\nLogSize=-1\nUseLogFile=maybe\n[File Options]\n"
      "DeleteUnmatchedWarningDelay=0x\nUseDateFrom=31/31/1979\n[Compression Options]\nCompressedFileExt=\n"
      "[Dial-Up Options]\nPass Word=~HV1~\x10tx\n[Application Options]\nMainLeft=0xFFFFFFFF\n")

# Deletion on while the report keys say no list: read twice at start, as "Load Settings" does.
write("config_fuzzer", "deletion_unlisted.cfg", lines(
    "[Misc Options]", "Compile Date=April 14, 1997", "[Report Options]", "ListUnMatchedFiles=0",
    "UseReportForm=0", "[File Options]", "DeleteUnmatched=1"))

# Log names that climb out of the program folder, with a size limit that would delete them.
write("config_fuzzer", "log_outside.cfg", lines(
    "[Report Options]", "LogSize=1", "LogFileName=../../../../../../../../../../etc/passwd",
    "PreReportFileName=../../../../../../../../../../etc/hostname"))

# ---- batch files: a description line and rows of 33 tab-separated cells, each cell followed by a tab
def row(number, source, target, **cells):
    values = [""] * 33
    values[0], values[1], values[2], values[3] = str(number), source, ">", target
    defaults = {4: "39", 5: "3", 6: "01/01/1980", 7: "12/31/2026", 8: "0", 9: "-1", 10: "0", 11: "-1",
                12: "-1", 13: "*.*", 14: "", 15: "0", 16: "0", 17: "-1", 19: "-1", 20: "0",
                22: "Halvoren.Log", 23: "0", 25: "0", 26: "10", 27: "0", 28: "0", 29: "1", 30: "",
                31: "0", 32: ""}
    for column, text in defaults.items():
        values[column] = text
    for column, text in cells.items():
        values[int(column[1:])] = text
    return "".join(value + "\t" for value in values)


write("batch_fuzzer", "night.snc", lines(
    "Nightly backup",
    row(1, "/home/ann/photos/", "/mnt/backup/"),
    row(2, "/home/ann/mail/", "/mnt/backup/mail/", c5="1", c8="14", c27="-1", c25="-1", c13="*.eml"),
    row(3, "/srv/share/", "/mnt/archive/", c10="-1", c28="1", c29="9", c30="\x10t\x05\x10n")))
write("batch_fuzzer", "short.snc", "Short rows\n1\t/a/\t>\t/b/\ttrailing\n2\t/c/\t<\n\n")
write("batch_fuzzer", "bad_numbers.snc", lines(
    "Bad numbers \x10t in the description",
    row(1, "/data/", "/copy/", c4="lots", c15="-5", c16="0x10", c26="99999999999")))

# ---- report files: a header line (caption, time stamp, count, size total) and one line per entry
write("report_fuzzer", "added.hvr", lines(
    "Added Files\t12/24/2026 08:15:00\t2\t3,072\t",
    "notes.txt\t/home/ann/docs/\t1,024\t12/20/2026 10:00\tNew",
    "photo.jpg\t/home/ann/photos/\t2,048\t12/21/2026 11:30\tNew"))
write("report_fuzzer", "messages.hvr", ">Messages\t12/24/2026 08:15:00\t1\t0\t\n"
      "locked.db\t/srv/data/\t0\t\tCould not be read (Permission denied)\n")
write("report_fuzzer", "headless.hvr", "\r\nline without header\r\nsecond\r")

# ---- password files: two lines, each scrambled and escaped
SEED, ADDEND = 0xB7E1, 0x3C6F


def scramble(text):
    key, out = SEED, bytearray()
    for byte in text:
        c = byte ^ (key >> 8)
        out.append(c)
        key = (key + c + ADDEND) & 0xFFFF
    return bytes(out)


def escape(data):
    letters = {0: b"0", 9: b"t", 10: b"n", 13: b"r", 0x10: b"e"}
    out = bytearray()
    for byte in data:
        out += b"\x10" + letters[byte] if byte in letters else bytes([byte])
    return bytes(out)


write("password_fuzzer", "two.pwl", escape(scramble(b"zip secret")) + b"\r\n" + escape(scramble(b"admin")) + b"\r\n")
write("password_fuzzer", "one.pwl", escape(scramble(b"only one")) + b"\n")
write("password_fuzzer", "escapes.pwl", b"\x10" + b"0\x10t\x10n\x10r\x10e\x10s\x10\r\n\x10Z")

# ---- zip archives
def zip_bytes(members, compression=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression) as archive:
        for name, data, *rest in members:
            info = zipfile.ZipInfo(name, date_time=(2026, 12, 20, 10, 0, 0))
            info.compress_type = compression
            if rest:
                info.external_attr = rest[0]
            archive.writestr(info, data)
    return buffer.getvalue()


def zipcrypto(data, password, crc):
    """Traditional PKWARE encryption of a member's data."""
    keys = [0x12345678, 0x23456789, 0x34567890]

    def crc32(value, byte):
        return (zlib.crc32(bytes([byte]), value ^ 0xFFFFFFFF) ^ 0xFFFFFFFF) & 0xFFFFFFFF

    def update(byte):
        keys[0] = crc32(keys[0], byte)
        keys[1] = ((keys[1] + (keys[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        keys[2] = crc32(keys[2], (keys[1] >> 24) & 0xFF)

    for byte in password:
        update(byte)
    header = bytes(range(11)) + bytes([(crc >> 24) & 0xFF])
    out = bytearray()
    for byte in header + data:
        temp = (keys[2] | 2) & 0xFFFF
        out.append(byte ^ (((temp * (temp ^ 1)) >> 8) & 0xFF))
        update(byte)
    return bytes(out)


def encrypted_zip(name, data, password):
    crc = zlib.crc32(data) & 0xFFFFFFFF
    body = zipcrypto(data, password, crc)
    dos_time, dos_date = (10 << 11), ((2026 - 1980) << 9) | (12 << 5) | 20
    name_bytes = name.encode()
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 1, 0, dos_time, dos_date, crc, len(body), len(data),
                        len(name_bytes), 0) + name_bytes
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 1, 0, dos_time, dos_date, crc, len(body),
                          len(data), len(name_bytes), 0, 0, 0, 0, 0x20, 0) + name_bytes
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), len(local) + len(body), 0)
    return local + body + central + end


text = b"The quick brown fox jumps over the lazy dog.\n" * 8
write("archive_fuzzer", "deflated.zip", zip_bytes([("notes.txt", text), ("empty.txt", b""),
                                                   (".hidden", b"h", 0x02)]))
write("archive_fuzzer", "stored.zip", zip_bytes([("photo.jpg", bytes(range(256))), ("readme.txt", b"plain\n", 0x01)],
                                                zipfile.ZIP_STORED))
write("archive_fuzzer", "paths.zip", zip_bytes([("docs/", b""), ("docs/a.txt", b"a"), ("../evil.txt", b"e"),
                                                ("..", b""), ("dir\\win.txt", b"w"), ("/abs.txt", b"x"),
                                                ("unix.sh", b"#!/bin/sh\n", (0o100555 << 16))]))
write("archive_fuzzer", "bzip2.zip", zip_bytes([("b.txt", text)], zipfile.ZIP_BZIP2))
write("archive_fuzzer", "lzma.zip", zip_bytes([("l.txt", text)], zipfile.ZIP_LZMA))
write("archive_fuzzer", "secret.zip", encrypted_zip("secret.txt", b"kept under a password\n", b"secret"))
write("archive_fuzzer", "other_password.zip", encrypted_zip("other.txt", b"another password\n", b"other"))
write("archive_fuzzer", "empty.zip", zip_bytes([]))

# ---- command lines: one argument per line
write("command_line_fuzzer", "pair.txt", "./photos\n/mnt/backup\nAUTORUN\n-I\n-O\n")
write("command_line_fuzzer", "batch.txt", "NIGHT.SNC\nAUTORUN\n-D30\n-S15\n-C:NIGHT.CFG\n")
write("command_line_fuzzer", "hidden.txt", "/data/my-old-X\n/copy/\n-X\n-R\nMIN\n-S$7FFF\n-Sxyz\n")
write("command_line_fuzzer", "short.txt", "-a\n-u\n-S\n-D\n-C:\n-C:ab\n-S 99999999999\n")
sys.exit(0)
