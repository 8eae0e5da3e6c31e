// The password file "Halvoren.PWL" as the start reads it with the default configuration, and
// the stored-text forms it is made of. What is read must be written back and read again as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/context.h"
#include "support/scripted_host.h"
#include "fuzz_home.h"
#include "confined_file_system.h"
#include "settings/config_file.h"
#include "settings/password.h"
#include "settings/settings_state.h"

namespace {

using halvoren::fuzz::Expect;
using halvoren::fuzz::FuzzHome;
namespace settings = halvoren::settings;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzHome& home = FuzzHome::Get();
  halvoren::fuzz::ClearAfterInput clear;
  home.Write(settings::kPasswordFileName, data, size);
  halvoren::fuzz::ConfinedFileSystem disk(home.Root());

  const settings::StoredPasswords read = settings::ReadPasswordFile(disk, home.Root());
  Expect(read.FileFound, "an existing password file was not found");

  // The start: the default configuration (missing here) brings the passwords with it.
  {
    halvoren::engine::ScriptedHost host;
    halvoren::engine::SyncContext context(disk, host, home.Root());
    settings::SettingsState state;
    settings::LoadStartupSettings(context, state, disk, settings::DefaultConfigFilePath(home.Root()));
    Expect(state.PassWordName == read.Compression && state.AdminPassword == read.Administrative,
           "the start took other passwords than the file holds");
  }

  // The forms the file is made of are exact inverses for any text.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Expect(settings::UnscramblePassword(settings::ScramblePassword(text)) == text, "scrambling is not undone");
  Expect(settings::ScramblePassword(text).size() == text.size(), "scrambling changed the length");
  Expect(settings::UnescapeStoredText(settings::EscapeStoredText(text)) == text, "escaping is not undone");
  Expect(settings::UnescapeStoredText(settings::EscapeStoredText(text, true)) == text,
         "escaping with blanks is not undone");
  Expect(settings::PasswordFromStored(settings::StoredPassword(text)) == text, "a stored password is not undone");
  Expect(settings::DialUpPasswordFromProfile(settings::ProtectDialUpPassword(text)) == text,
         "a protected dial-up password is not undone");

  // Written back and read again: the same two passwords.
  Expect(static_cast<bool>(settings::WritePasswordFile(disk, home.Root(), read.Compression, read.Administrative)),
         "writing the password file failed");
  const settings::StoredPasswords again = settings::ReadPasswordFile(disk, home.Root());
  Expect(again.Compression == read.Compression && again.Administrative == read.Administrative,
         "the passwords changed on writing");
  return 0;
}
