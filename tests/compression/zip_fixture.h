// A context over the real file system with a scripted host and a zip component, and helpers that
// read and write archives with standard tools (python3's zipfile, Info-ZIP's unzip).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compression/zip_archive_side.h"
#include "compression/compressed_sync.h"
#include "engine/context.h"
#include "support/scripted_host.h"
#include "support/fault_file_system.h"
#include "platform/posix_file_system.h"
#include "support/temp_tree.h"

namespace halvoren::testing {

struct ZipFixture {
  ZipFixture();

  TempTree Tree;
  TempTree Home;
  platform::PosixFileSystem Disk;
  platform::FaultFileSystem Faults{Disk};
  engine::ScriptedHost Host;
  std::unique_ptr<engine::SyncContext> Context;
  std::string PassWordName;
  std::string CompressedExt = ".ZIP";
  std::unique_ptr<compression::ZipComponent> Zip;
  // Put into the context by the tests of whole runs.
  std::unique_ptr<compression::ZipArchiveSide> ArchiveSide;

  engine::SyncContext& Ctx() { return *Context; }
  static std::vector<std::string> Names(const engine::FileList& list);
  // The packed DOS time of a file as a listing sees it.
  std::uint32_t DosTimeOf(const std::string& path);
  // Texts of the Messages page of the report.
  std::vector<std::string> Messages() const;
};

// A file of a tree: its path below the root, its bytes and its packed DOS time.
struct TreeFile {
  std::string Path;
  std::string Bytes;
  std::uint32_t DosTime = 0;
  bool operator==(const TreeFile&) const = default;
};
// Every regular file below `root` except those whose name ends in `skipExt`, sorted by path.
std::vector<TreeFile> Snapshot(platform::FileSystem& fs, const std::string& root, const std::string& skipExt = {});

struct CommandResult {
  int Status = -1;
  std::string Output;
};
// Runs a shell command and collects its standard output and error.
CommandResult Run(const std::string& command);
std::string ShellQuoted(const std::string& text);

// An archive written by python3's zipfile: members given by name (stored as written, paths and
// all) and content, deflated unless `stored`.
void WritePythonZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
                    bool stored = false);
// The same, then each member named in `declaredSizes` is made to declare that size in its local
// header and the central directory (its data is left as it is): a member that holds more or fewer
// bytes than it says, as a damaged or hostile archive has.
// `flagBits` are or-ed into the general-purpose flags of the named members.
void WriteCraftedZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
                     const std::map<std::string, std::uint32_t>& declaredSizes,
                     const std::map<std::string, std::uint16_t>& flagBits = {});
struct PythonMember {
  int CompressType = -1;  // 0 stored, 8 deflated
  int FlagBits = 0;
  std::string Bytes;
};
// The members of an unencrypted archive as python3's zipfile reads them (and checks their CRC).
std::map<std::string, PythonMember> ReadPythonZip(const std::string& path);

// Names of the members through libzip.
std::vector<std::string> MemberNames(platform::FileSystem& fs, const std::string& archive);

std::string ReadFile(const std::string& path);

}  // namespace halvoren::testing
