// Zip archives as the compressed synchronisation meets them: counted, listed, expanded into a
// folder (without a password and with one), and a member deleted. Whatever the archive holds,
// expanding it writes only plain files into the folder it was given.
#include <sys/resource.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "compression/archive.h"
#include "fuzz_home.h"
#include "confined_file_system.h"

namespace {

using halvoren::fuzz::Expect;
using halvoren::fuzz::FuzzHome;
namespace compression = halvoren::compression;

// A small archive can expand to far more than the machine's disk; files stop growing here
// (the write then fails, which the archive layer reports as any write error).
constexpr rlim_t kLargestFile = 16 * 1024 * 1024;

bool InsideOut(const std::string& name) { return name == "out" || name.rfind("out/", 0) == 0; }

void CheckFolder(const FuzzHome& home) {
  for (const std::string& name : home.List()) {
    Expect(name == "FUZZ.ZIP" || InsideOut(name), "expanding wrote outside the target folder");
    Expect(name.find("out/", 0) != 0 || name.find('/', 4) == std::string::npos,
           "expanding made a sub-folder of the target folder");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{kLargestFile, kLargestFile};
  setrlimit(RLIMIT_FSIZE, &limit);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzHome& home = FuzzHome::Get();
  halvoren::fuzz::ClearAfterInput clear;
  home.Write("FUZZ.ZIP", data, size);
  halvoren::fuzz::ConfinedFileSystem disk(home.Root());
  const std::string out = home.Path("out");
  Expect(static_cast<bool>(disk.CreateFolder(out)), "creating the target folder");

  compression::ZipArchive archive(disk, home.Path("FUZZ.ZIP"));
  std::int64_t count = -1;
  const compression::ZipOutcome counted = archive.Count(count);

  std::vector<std::string> names;
  archive.Events.OnListing = [&](const compression::ArchiveMember& member) { names.push_back(member.Name); };
  const compression::ZipOutcome listed = archive.List();
  Expect(counted.Succeeded() == listed.Succeeded(), "counting and listing disagree on the archive");
  if (!listed.Succeeded()) return 0;
  // Of members sharing a name only one is listed; the others are named as passed over.
  Expect(static_cast<std::int64_t>(names.size() + listed.Duplicates.size()) == count,
         "the listing and the count differ");
  for (const std::string& name : names) (void)compression::MemberFileName(name);

  const compression::ZipOutcome plain = archive.Extract({}, out, "");
  CheckFolder(home);
  const compression::ZipOutcome locked = archive.Extract({}, out, "secret");
  CheckFolder(home);
  if (!names.empty()) {
    (void)archive.Extract({names.front()}, out, "");
    CheckFolder(home);
  }
  (void)plain;
  (void)locked;

  // Deleting rewrites the archive through libzip; a failure leaves the old one whole.
  if (!names.empty()) {
    const compression::ZipOutcome deleted = archive.Delete({names.back()});
    if (!deleted.Succeeded()) {
      std::int64_t after = -1;
      (void)archive.Count(after);
      Expect(after == count, "a failed deletion changed the archive");
    }
  }
  return 0;
}
