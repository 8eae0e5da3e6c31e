/*
 * Checks how mount table text is parsed and how paths are assigned to the drive or share they lie
 * on. Most tests feed one fixed table through ParseMounts and RealMounts and ask their questions
 * of that list, so the results do not depend on the machine's own mounts. The network tests add
 * made-up GVFS folders through XDG_RUNTIME_DIR, and the last test asks for the real drive list and
 * checks just what must hold on any machine.
 */
#include "platform/mounts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/temp_tree.h"

namespace halvoren::platform {
namespace {

using testing::ScopedEnv;
using testing::TempTree;

// Seventeen proper lines and a malformed one. /data/archive is mounted twice, and one share is
// mounted from a folder inside it, //nas/media/films.
const char* const kMountsText =
    "/dev/sda1 / ext4 rw,relatime 0 0\n"
    "proc /proc proc rw,nosuid 0 0\n"
    "sysfs /sys sysfs rw 0 0\n"
    "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
    "devtmpfs /dev devtmpfs rw 0 0\n"
    "tmpfs /dev/shm tmpfs rw 0 0\n"
    "tmpfs /run tmpfs rw 0 0\n"
    "tmpfs /run/user/1000 tmpfs rw 0 0\n"
    "tmpfs /tmp tmpfs rw 0 0\n"
    "overlay /var/lib/box overlay rw 0 0\n"
    "/dev/sda2 /home ext4 rw 0 0\n"
    "/dev/sdb1 /mnt2 ext4 rw 0 0\n"
    "/dev/sdc1 /media/me/USB\\040Stick vfat rw 0 0\n"
    "/dev/sdd1 /data/archive xfs rw 0 0\n"
    "//fileserver/Public /home/me/public cifs rw 0 0\n"
    "//nas/media/films /home/me/films cifs rw 0 0\n"
    "/dev/sde1 /data/archive xfs ro 0 0\n"
    "malformed-line\n";

std::vector<MountEntry> Mounts() { return RealMounts(ParseMounts(kMountsText)); }

TEST(MountsTest, ParseDecodesEscapes) {
  // Mount tables write special characters as a backslash and three octal digits: 040 is a space,
  // 011 a tab, 012 a newline and 134 the backslash itself.
  const std::vector<MountEntry> parsed = ParseMounts("/dev/x /mnt/a\\040b\\011c\\012d\\134e vfat rw 0 0\n");
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].Source, "/dev/x");
  EXPECT_EQ(parsed[0].MountPoint, "/mnt/a b\tc\nd\\e");
  EXPECT_EQ(parsed[0].Type, "vfat");
  // The line without fields is skipped and does not end the parse.
  EXPECT_EQ(ParseMounts(kMountsText).size(), 17u);
}

TEST(MountsTest, RealMountsLeavePseudoFileSystemsOut) {
  std::vector<std::string> points;
  for (const MountEntry& mount : Mounts()) points.push_back(mount.MountPoint);
  // Of 17 mounts, seven system ones go and the two on /data/archive become one, which leaves nine.
  // The type alone does not decide: tmpfs stays on /tmp but goes on /run. The later archive mount
  // takes the place of the earlier one in the order.
  const std::vector<std::string> expected = {"/",         "/tmp",          "/var/lib/box",         "/home",
                                             "/mnt2",     "/media/me/USB Stick", "/data/archive", "/home/me/public",
                                             "/home/me/films"};
  EXPECT_EQ(points, expected);
  // The later of two mounts on one point is the visible one.
  const auto mounts = Mounts();
  auto archive = std::find_if(mounts.begin(), mounts.end(),
                              [](const MountEntry& m) { return m.MountPoint == "/data/archive"; });
  ASSERT_NE(archive, mounts.end());
  EXPECT_EQ(archive->Source, "/dev/sde1");
}

TEST(MountsTest, NetworkPaths) {
  struct Case {
    const char* Path;
    bool Network;
    const char* Root;
  };
  // A network path has exactly two leading slashes and then a server name. Its root ends after the
  // share, or after the server when no share is given, without a trailing slash.
  const Case cases[] = {
      {"//server/share/rest/of/it", true, "//server/share"},
      {"//server/share", true, "//server/share"},
      {"//server/share/", true, "//server/share"},
      {"//server", true, "//server"},
      {"/local/path", false, ""},
      {"///local", false, ""},
      {"//", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(IsNetworkPath(c.Path), c.Network);
    EXPECT_EQ(NetworkRoot(c.Path), c.Root);
  }
}

TEST(MountsTest, DriveRoot) {
  struct Case {
    const char* Path;
    const char* Root;
  };
  // The longest mount point wins, so /home/me/public beats /home. It must end at a path separator,
  // which is why /data/archiveold falls to "/". Doubled and trailing slashes are ignored, and a
  // relative path has no root.
  const Case cases[] = {
      {"/home/me/docs", "/home"},
      {"/home", "/home"},
      {"/home/me/public/x/y", "/home/me/public"},
      {"/mnt2/backup", "/mnt2"},
      {"/mnt/backup/2024", "/mnt/backup"},
      {"/media/me/USB Stick/photos", "/media/me/USB Stick"},
      // A media folder is the root even while nothing is mounted there.
      {"/media/me/Other/photos", "/media/me/Other"},
      {"/run/media/me/CARD/DCIM", "/run/media/me/CARD"},
      {"/media/me", "/"},
      {"/data/archiveold/x", "/"},
      {"/data/archive/", "/data/archive"},
      {"/usr//lib/", "/"},
      {"//server/share/dir", "//server/share"},
      {"relative/path", ""},
  };
  const auto mounts = Mounts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(DriveRoot(c.Path, mounts), c.Root);
  }
}

TEST(MountsTest, IsDriveRoot) {
  struct Case {
    const char* Path;
    bool Root;
  };
  // A trailing slash makes no difference. /mnt and the user's folder under /media merely hold
  // media and are no roots themselves.
  const Case cases[] = {
      {"/", true},         {"/home", true},           {"/home/", true},  {"/home/me", false},
      {"/mnt", false},     {"/media/me/USB Stick", true}, {"//s/share", true}, {"//s/share/", true},
      {"//s/share/x", false},
  };
  const auto mounts = Mounts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(IsDriveRoot(c.Path, mounts), c.Root);
  }
}

TEST(MountsTest, OnAbsentMediumOnlyForMediaFoldersWithNothingMounted) {
  struct Case {
    const char* Path;
    bool Absent;
  };
  // Absent means that the path lies in a media folder and nothing is mounted there; /media/me
  // itself names no medium and does not count.
  const Case cases[] = {
      {"/media/me/USB Stick/photos", false}, {"/media/me/Other/photos", true}, {"/media/me/Other", true},
      {"/run/media/me/CARD", true},          {"/mnt/backup/2024", true},       {"/mnt2/backup", false},
      {"/home/me/docs", false},              {"/media/me", false},             {"//server/share/dir", false},
  };
  const auto mounts = Mounts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(OnAbsentMedium(c.Path, mounts), c.Absent);
  }
}

class NetworkMountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.AddFolder("gvfs/smb-share:server=nas2,share=music,user=me");
    // Here the port comes first in the folder name, so the parts have to be found by key and not
    // by position.
    tree_.AddFolder("gvfs/smb-share:port=4455,server=nas3,share=docs");
  }
  // Has to stay declared before runtime_, whose initializer uses it; members are built in the
  // order of their declaration.
  TempTree tree_;
  // No share is reached through a GVFS folder the test did not make.
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", tree_.Root()};
};

TEST_F(NetworkMountTest, DriveRootAvailable) {
  const auto mounts = Mounts();
  EXPECT_TRUE(DriveRootAvailable("/media/me/USB Stick", mounts));
  EXPECT_FALSE(DriveRootAvailable("/media/me/Other", mounts));
  EXPECT_TRUE(DriveRootAvailable("/", mounts));
  // No mount in the table has this path. It counts as available because the folder exists, while
  // the missing one below does not.
  EXPECT_TRUE(DriveRootAvailable(tree_.Root(), mounts));
  EXPECT_FALSE(DriveRootAvailable(tree_.Path("missing"), mounts));
  // Server and share names are compared without regard to case, both for mounts in the table and
  // for GVFS folders.
  EXPECT_TRUE(DriveRootAvailable("//FileServer/public", mounts));
  EXPECT_TRUE(DriveRootAvailable("//NAS2/Music", mounts));
  EXPECT_FALSE(DriveRootAvailable("//fileserver/private", mounts));
  // A server on a port of its own is that server and port, not the server on the usual port.
  EXPECT_TRUE(DriveRootAvailable("//nas3:4455/docs", mounts));
  EXPECT_FALSE(DriveRootAvailable("//nas3/docs", mounts));
}

TEST_F(NetworkMountTest, LocalPathThroughTheShareMount) {
  struct Case {
    const char* Path;
    // No value means that the path cannot be reached locally at present; a local path comes back
    // unchanged.
    std::optional<std::string> Local;
  };
  const std::string gvfs = tree_.Path("gvfs/smb-share:server=nas2,share=music,user=me");
  // The rest of the path is appended to the folder where the share is mounted:
  // //nas2/music/song.ogg becomes song.ogg inside the GVFS folder. PublicX must not match the
  // share Public, although its name begins the same.
  const Case cases[] = {
      {"/home/me/x", "/home/me/x"},
      {"//fileserver/Public", "/home/me/public"},
      {"//FileServer/public/a/b.txt", "/home/me/public/a/b.txt"},
      {"//fileserver/PublicX/a", std::nullopt},
      // A mount of a folder inside a share serves only that folder.
      {"//nas/media/films/f.mkv", "/home/me/films/f.mkv"},
      {"//nas/media/music", std::nullopt},
      {"//nas2/music/song.ogg", gvfs + "/song.ogg"},
      {"//nas2/other", std::nullopt},
      {"//nas3:4455/docs/a.txt", tree_.Path("gvfs/smb-share:port=4455,server=nas3,share=docs") + "/a.txt"},
      {"//nas3/docs/a.txt", std::nullopt},
  };
  const auto mounts = Mounts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(LocalPath(c.Path, mounts), c.Local);
  }
}

TEST(MountsTest, DriveListHoldsRootAndHomeOnce) {
  TempTree tree;
  // A fresh folder as home, so that its entry in the list can be told from the machine's own
  // drives.
  ScopedEnv home("HOME", tree.Root());
  const std::vector<std::string> drives = DriveList();
  EXPECT_NE(std::find(drives.begin(), drives.end(), "/"), drives.end());
  // Cuts the closing slash of Root(), which the drive list does not carry.
  const std::string homeFolder = tree.Root().substr(0, tree.Root().size() - 1);
  EXPECT_EQ(std::count(drives.begin(), drives.end(), homeFolder), 1);
  std::vector<std::string> sorted = drives;
  std::sort(sorted.begin(), sorted.end());
  // The list depends on the machine, so beyond root and home the check is that no drive occurs
  // twice; sorting puts equal ones side by side.
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

}  // namespace
}  // namespace halvoren::platform
