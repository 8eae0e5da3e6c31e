// The share service's names and outcomes: //server/share as GIO's smb:// address and back, and
// GIO's errors of a mount as the outcomes the dial-up log tells apart.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include "connections/gio_share_service.h"
#include "connections/share_service.h"
#include "platform/mounts.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace halvoren::testing {
namespace {

using connections::ShareOutcome;

TEST(ShareNames, SharesBecomeSmbAddressesAndBack) {
  struct Case {
    const char* Share;
    const char* Uri;
  };
  for (const Case& c : std::vector<Case>{{"//srv/data", "smb://srv/data/"},
                                         {"//srv/data/sub/deeper", "smb://srv/data/"},
                                         {"//127.0.0.1:4455/data", "smb://127.0.0.1:4455/data/"},
                                         {"//srv", ""},
                                         {"//srv/", ""},
                                         {"///data", ""},
                                         {"/srv/data", ""},
                                         {"", ""}}) {
    EXPECT_EQ(connections::SmbUriOf(c.Share), c.Uri) << c.Share;
  }
  for (const Case& c : std::vector<Case>{{"//srv/data", "smb://srv/data/"},
                                         {"//srv/data", "smb://srv/data/sub/"},
                                         {"//srv/data", "smb://ann@srv/data/"},
                                         {"//srv/data", "smb://srv/data"},
                                         {"//127.0.0.1:4455/data", "smb://127.0.0.1:4455/data/"},
                                         {"", "smb://srv/"},
                                         {"", "sftp://srv/data/"},
                                         {"", "file:///srv/data/"}}) {
    EXPECT_EQ(connections::ShareOfSmbUri(c.Uri), c.Share) << c.Uri;
  }
}

TEST(ShareOutcomes, GioErrorsOfAMountMapToTheLoggedOutcomes) {
  struct Case {
    int Code;
    bool AskedAgain;
    ShareOutcome Outcome;
  };
  for (const Case& c : std::vector<Case>{
           {-1, false, ShareOutcome::Connected},
           {G_IO_ERROR_ALREADY_MOUNTED, false, ShareOutcome::Connected},
           {G_IO_ERROR_PERMISSION_DENIED, false, ShareOutcome::PasswordRefused},
           // The logon was offered, the server asked again, the operation was aborted.
           {G_IO_ERROR_FAILED_HANDLED, true, ShareOutcome::PasswordRefused},
           {G_IO_ERROR_FAILED, true, ShareOutcome::PasswordRefused},
           {G_IO_ERROR_NOT_FOUND, false, ShareOutcome::Failed},
           {G_IO_ERROR_HOST_NOT_FOUND, false, ShareOutcome::Failed},
           {G_IO_ERROR_NOT_SUPPORTED, false, ShareOutcome::Failed},
           {G_IO_ERROR_CANCELLED, false, ShareOutcome::Failed},
           {G_IO_ERROR_TIMED_OUT, false, ShareOutcome::Failed},
       }) {
    EXPECT_EQ(connections::ShareOutcomeOfMount(c.Code, c.AskedAgain), c.Outcome) << c.Code;
  }
}

TEST(GioShares, NoShareNamedIsNoAddressAndNothingIsMounted) {
  connections::GioShareService shares;
  EXPECT_EQ(shares.Connect("", {}, nullptr).Outcome, ShareOutcome::NoAddress);
  EXPECT_EQ(shares.Connect("//srv", {}, nullptr).Outcome, ShareOutcome::Failed);
  EXPECT_EQ(shares.Disconnect("//nobody/nothing", nullptr).Outcome, ShareOutcome::Failed);
}

// A real share: Samba's smbd serving a temporary folder and gvfsd on a private session bus, both
// started by smb_share_test.sh, which names the share and its logon in the environment.
TEST(GioSmbShare, ARefusedPasswordThenTheRightOneMountsAndTheShareDisconnects) {
  const char* share = std::getenv("HALVOREN_SMB_SHARE");
  const char* user = std::getenv("HALVOREN_SMB_USER");
  const char* password = std::getenv("HALVOREN_SMB_PASSWORD");
  if (share == nullptr || user == nullptr || password == nullptr) GTEST_SKIP() << "no SMB share set up";
  connections::GioShareService shares;
  int rounds = 0;
  const auto counted = [&] { ++rounds; };

  const connections::ShareResult refused = shares.Connect(share, {user, "not the password", "WORKGROUP"}, counted);
  EXPECT_EQ(refused.Outcome, ShareOutcome::PasswordRefused) << refused.Message;
  EXPECT_TRUE(shares.ConnectedShares().empty());

  const connections::ShareResult mounted = shares.Connect(share, {user, password, "WORKGROUP"}, counted);
  ASSERT_EQ(mounted.Outcome, ShareOutcome::Connected) << mounted.Message;
  EXPECT_GT(rounds, 0);  // the caller's events went on while it waited
  EXPECT_EQ(shares.ConnectedShares(), std::vector<std::string>{share});
  // The program reaches the share's files by its //server/share name through the mount, and the
  // drive box lists it, as the dial-up wait and "Map Network Drive" rely on.
  const std::optional<std::string> local = platform::LocalPath(std::string(share) + "/hello.txt");
  ASSERT_TRUE(local.has_value()) << "the mounted share is not found under its name";
  std::ifstream file(*local);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "from the server\n") << *local;
  const std::vector<std::string> drives = platform::DriveList();
  EXPECT_NE(std::find(drives.begin(), drives.end(), share), drives.end());
  // Mounted already is connected, without asking for the logon again.
  EXPECT_EQ(shares.Connect(share, {user, "", ""}, nullptr).Outcome, ShareOutcome::Connected);

  const connections::ShareResult gone = shares.Disconnect(share, nullptr);
  EXPECT_EQ(gone.Outcome, ShareOutcome::Connected) << gone.Message;
  EXPECT_TRUE(shares.ConnectedShares().empty());
  EXPECT_FALSE(platform::LocalPath(share).has_value());

  const std::string unknown = std::string(share) + "-none";
  EXPECT_EQ(shares.Connect(unknown, {user, password, "WORKGROUP"}, nullptr).Outcome, ShareOutcome::Failed);
}

}  // namespace
}  // namespace halvoren::testing
