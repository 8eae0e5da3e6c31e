/*
 * Writes zip archives through python3's zipfile and reads them back the same way, giving tests a
 * second implementation to compare the zip component with. The writers put member contents into
 * scratch files, encode names as hex and hand both to a script through the shell. A script that
 * ends with a non-zero status becomes an exception carrying its output. Reading goes the other
 * way: the script prints a line of four fields for each member, and the C++ side parses them into
 * a map. The fixture's constructor wires a context and its zip objects over temporary trees.
 */
#include "zip_fixture.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "compression/archive.h"

namespace halvoren::testing {

namespace {

// The loop variable is unsigned because a negative char shifted right would index before the digit
// table. Byte 0xE9 gives "e9", high half first.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text.push_back(digits[c >> 4]);
    text.push_back(digits[c & 15]);
  }
  return text;
}

// Takes two digits at a time, so "612f" becomes "a/" and a single digit left at the end is
// dropped. A pair that does not start with a hex digit makes std::stoi throw.
std::string Unhex(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Runs a python3 script given as text with `args`.
CommandResult RunPython(const std::string& script, const std::string& args) {
  // The tree has to live until Run returns, since python3 opens the script from it. `args` is
  // added to the command unquoted, so callers quote each path themselves.
  TempTree scratch;
  scratch.AddFile("script.py", script);
  return Run("python3 " + ShellQuoted(scratch.Path("script.py")) + " " + args);
}

}  // namespace

ZipFixture::ZipFixture() {
  // The context comes first because both zip objects are built on it, and the archive side also
  // takes the zip component. The declaration order in the struct then destroys them in reverse.
  Context = std::make_unique<engine::SyncContext>(Faults, Host, Home.Root());
  Context->SourcePanel.Folder = Tree.Path("src");
  Context->TargetPanel.Folder = Tree.Path("dst");
  Context->Pump.Interval = {};
  Zip = std::make_unique<compression::ZipComponent>(*Context, PassWordName, CompressedExt);
  ArchiveSide = std::make_unique<compression::ZipArchiveSide>(*Context, *Zip);
}

std::vector<std::string> ZipFixture::Names(const engine::FileList& list) {
  std::vector<std::string> names;
  for (const auto& item : list.Items) names.push_back(item.FileName);
  return names;
}

std::uint32_t ZipFixture::DosTimeOf(const std::string& path) {
  auto entry = Disk.Stat(path, false);
  if (!entry) throw std::runtime_error("no such file: " + path);
  return entry.Value.DosTime;
}

std::vector<std::string> ZipFixture::Messages() const { return Context->Reports.Page(reporting::kMessages).Lines(); }

std::vector<TreeFile> Snapshot(platform::FileSystem& fs, const std::string& root, const std::string& skipExt) {
  std::vector<TreeFile> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    if (!skipExt.empty() && path.ends_with(skipExt)) continue;
    auto stat = fs.Stat(path, false);
    // The path is kept relative to the root so that trees in different places can compare equal. A
    // file whose Stat fails stays in the list with time 0.
    files.push_back({std::filesystem::relative(entry.path(), root).string(), ReadFile(path),
                     stat ? stat.Value.DosTime : 0});
  }
  // Directory iteration has no fixed order; without the sort two equal trees could compare as
  // different.
  std::sort(files.begin(), files.end(), [](const TreeFile& a, const TreeFile& b) { return a.Path < b.Path; });
  return files;
}

CommandResult Run(const std::string& command) {
  CommandResult result;
  // The redirection is appended to the text, so in a command such as "a; b" it covers only b. If
  // the pipe cannot be opened, the result keeps its status of -1.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Output.append(buffer, got);
  const int status = pclose(pipe);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
      // quote added and the string reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

void WritePythonZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
                    bool stored) {
  // Contents go through files: a member of some megabytes is longer than one argument may be.
  TempTree contents;
  std::string args = ShellQuoted(path) + (stored ? " 0" : " 8");
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::string file = "m" + std::to_string(i);
    contents.AddFile(file, members[i].second);
    // Hex holds no colon, so the script's split at the first colon is right even when the file
    // path contains one. Member "a/b" is passed as 612f62:'<path>'.
    args += " " + Hex(members[i].first) + ":" + ShellQuoted(contents.Path(file));
  }
  // The fixed member time has an even second because DOS times count in steps of two seconds.
  const CommandResult result = RunPython(R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as archive:
    for item in sys.argv[3:]:
        name, data = item.split(":", 1)
        info = zipfile.ZipInfo(bytes.fromhex(name).decode("utf-8", "surrogateescape"), (2021, 3, 4, 5, 6, 8))
        info.compress_type = int(sys.argv[2])
        archive.writestr(info, open(data, "rb").read())
)",
                                         args);
  if (result.Status != 0) throw std::runtime_error("python3 zipfile failed: " + result.Output);
}

void WriteCraftedZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
                     const std::map<std::string, std::uint32_t>& declaredSizes,
                     const std::map<std::string, std::uint16_t>& flagBits) {
  WritePythonZip(path, members);
  if (declaredSizes.empty() && flagBits.empty()) return;
  std::string args = ShellQuoted(path);
  // The leading letter tells sizes from flags and is cut off before the hex is decoded: size 5 for
  // member "a" travels as s61:5.
  for (const auto& [name, size] : declaredSizes) args += " s" + Hex(name) + ":" + std::to_string(size);
  for (const auto& [name, bits] : flagBits) args += " f" + Hex(name) + ":" + std::to_string(bits);
  // The script finds the end record by its last signature and walks the central directory from
  // there. Each entry is 46 bytes plus name, extra field and comment, so a five-letter name with
  // neither of the others puts the next entry 51 bytes on. Both headers are patched alike, and a
  // name that matches no member changes nothing.
  const CommandResult result = RunPython(R"(import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
sizes = {bytes.fromhex(n[1:]): int(s) for n, s in (a.split(":") for a in sys.argv[2:]) if n[0] == "s"}
flags = {bytes.fromhex(n[1:]): int(s) for n, s in (a.split(":") for a in sys.argv[2:]) if n[0] == "f"}
end = data.rfind(b"PK\x05\x06")
count, = struct.unpack_from("<H", data, end + 10)
offset, = struct.unpack_from("<I", data, end + 16)
for _ in range(count):
    name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, offset + 28)
    local, = struct.unpack_from("<I", data, offset + 42)
    name = bytes(data[offset + 46:offset + 46 + name_len])
    if name in sizes:
        struct.pack_into("<I", data, offset + 24, sizes[name])
        struct.pack_into("<I", data, local + 22, sizes[name])
    if name in flags:
        struct.pack_into("<H", data, offset + 8, struct.unpack_from("<H", data, offset + 8)[0] | flags[name])
        struct.pack_into("<H", data, local + 6, struct.unpack_from("<H", data, local + 6)[0] | flags[name])
    offset += 46 + name_len + extra_len + comment_len
open(sys.argv[1], "wb").write(data)
)",
                                         args);
  if (result.Status != 0) throw std::runtime_error("python3 failed: " + result.Output);
}

std::map<std::string, PythonMember> ReadPythonZip(const std::string& path) {
  const CommandResult result = RunPython(R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    for info in archive.infolist():
        data = archive.read(info)
        print(info.filename.encode("utf-8", "surrogateescape").hex(), info.compress_type, info.flag_bits, data.hex() or "-")
)",
                                         ShellQuoted(path));
  if (result.Status != 0) throw std::runtime_error("python3 zipfile failed: " + result.Output);
  std::map<std::string, PythonMember> members;
  std::istringstream lines(result.Output);
  std::string name;
  PythonMember member;
  std::string data;
  while (lines >> name >> member.CompressType >> member.FlagBits >> data) {
    // An empty member is printed as "-" because >> skips white space: with an empty field it would
    // take the next line's name as this member's data.
    member.Bytes = data == "-" ? std::string() : Unhex(data);
    // Of members with the same name, the last one listed stays in the map.
    members[Unhex(name)] = member;
  }
  return members;
}

std::vector<std::string> MemberNames(platform::FileSystem& fs, const std::string& archive) {
  compression::ZipArchive zip(fs, archive);
  std::vector<std::string> names;
  // The handler has to be in place before List() runs, as the names are gathered only through it.
  // The result of List() is not looked at.
  zip.Events.OnListing = [&](const compression::ArchiveMember& member) { names.push_back(member.Name); };
  (void)zip.List();
  return names;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace halvoren::testing
