// An unattended batch run of the built Halvoren32 without a display, whose second row's target
// lies on a share that only the dial-up connection brings within reach; NetworkManager is the
// mock on a private bus.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/program.h"
#include "connections/nm_mock.h"
#include "support/temp_tree.h"

namespace halvoren::testing {
namespace {

// Makes one row of the batch file: columns 0 to 32, each followed by a tab, the last one too, and
// then CR LF. A column absent from the map is written as an empty cell, which keeps later cells in
// their places; 6 to 8 are such gaps between the "3" of column 5 and the "-1" of column 9. Column
// 31 carries the dial-up switch as -1 or 0, column 32 the connection's name.
std::string BatchLine(int row, const std::string& source, const std::string& target, bool dialUp,
                      const std::string& entry = "") {
  std::map<int, std::string> cells = {{4, "39"},  {5, "3"},   {9, "-1"},  {10, "0"}, {11, "-1"}, {12, "-1"},
                                      {13, "*.*"}, {15, "0"},  {16, "0"},  {17, "0"}, {19, "-1"}, {20, "0"},
                                      {22, "Halvoren.Log"}, {23, "0"}, {25, "0"}, {26, "0"}, {27, "0"},
                                      {28, "0"},  {29, "0"},  {31, dialUp ? "-1" : "0"}, {32, entry}};
  cells[0] = std::to_string(row);
  cells[1] = source;
  cells[2] = ">";
  cells[3] = target;
  std::string line;
  for (int column = 0; column <= 32; ++column) line += (cells.count(column) != 0 ? cells[column] : "") + "\t";
  return line + "\r\n";
}

// The first row's target is a local folder and the second row's lies on the share, so the run has
// to get past a row that needs no line before it reaches one that does.
TEST(DialUpBatchRun, ARowOnAShareBehindTheConnectionIsSynchronisedAndTheLineHungUpAfter) {
  NmMock mock;
  ASSERT_TRUE(mock.Ready());
  TempTree tree;
  tree.AddFolder("runtime");
  // XDG_RUNTIME_DIR is expected to be accessible to its owner alone.
  std::filesystem::permissions(tree.Path("runtime"), std::filesystem::perms::owner_all);
  // The folder is named as GVFS names the mount of //srv/data; the program has to arrive at this
  // same path from the row's "//srv/data/two".
  const std::string share = tree.Path("runtime/gvfs/smb-share:server=srv,share=data");
  // The share as the line brings it, with the row's target folder on it.
  mock.SetShareFolder(share + "/two");

  tree.AddFile("home/RU35Dav.CFG",
               "[Misc Options]\nCompile Date=April 14, 1997\n[File Options]\nCreateSubFolderOption=0\n"
               "DeleteUnmatchedWarningDelay=0\n[Dial-Up Options]\nUse Dial-Up Service=1\nPhone Number=5551234\n"
               "User Name=ann\nRetry Attempts=1\nRetry Interval Seconds=1\n");
  tree.AddFile("src/one/a.txt", "first row");
  tree.AddFile("src/two/b.txt", "second row");
  tree.AddFile("src/two/sub/c.txt", "second row, below");
  tree.AddFolder("tgt/one");
  tree.AddFile("home/NIGHT.SNC", "Batch Directory Synchronization\r\n" +
                                     BatchLine(1, tree.Path("src/one"), tree.Path("tgt/one"), true) +
                                     BatchLine(2, tree.Path("src/two"), "//srv/data/two", true));

  Program program(tree.Path("home"));
  // The program gets the bus address this process uses, so it talks to the mock, and the runtime
  // folder in which the share will appear.
  program.Env = {std::string("DBUS_SYSTEM_BUS_ADDRESS=") + std::getenv("DBUS_SYSTEM_BUS_ADDRESS"),
                 "XDG_RUNTIME_DIR=" + tree.Path("runtime")};
  // Were the share there beforehand, the copied files below would say nothing about the dial.
  ASSERT_FALSE(std::filesystem::exists(share));
  // The dial's status texts are entries of the Messages page, so the run ends with messages.
  EXPECT_EQ(program.Run({"NIGHT.SNC", "AUTORUN"}, tree.Root()), 1) << program.Stderr() << mock.CallLog();

  EXPECT_EQ(ReadWhole(tree.Path("tgt/one/a.txt")), "first row");
  EXPECT_EQ(ReadWhole(share + "/two/b.txt"), "second row");
  EXPECT_EQ(ReadWhole(share + "/two/sub/c.txt"), "second row, below");
  // Both rows have dial-up switched on, yet one dial serves the whole list.
  EXPECT_EQ(mock.DialCount(), 1);
  EXPECT_TRUE(mock.ActivePaths().empty()) << "the connection is still up";

  const std::string err = program.Stderr();
  for (const char* line : {"Dial-up: Dialling 5551234...", "Dial-up: Connected to 5551234",
                           "Dial-up: Connected to //srv/data", "Dial-up: Sync Completed: Disconnect"}) {
    EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
  }
  // The loop above only checks that the texts occur. This one checks the order: the line is hung
  // up after the share was connected, not before.
  EXPECT_LT(err.find("Dial-up: Connected to //srv/data"), err.find("Dial-up: Sync Completed: Disconnect"));
  EXPECT_EQ(err.find("Connection terminated!"), std::string::npos) << "the program's own hang-up is no dropped line";
  // The three are a.txt from the first row, and b.txt and sub/c.txt from the second.
  EXPECT_NE(err.find("Done: There are messages! 3 added"), std::string::npos) << err;
  const std::string log = ReadWhole(tree.Path("home/Halvoren.Log"));
  // Both sides are compared in upper case, so the check does not depend on how the log spells the
  // path.
  EXPECT_NE(AsciiUpper(log).find("//SRV/DATA/TWO"), std::string::npos) << log;
  EXPECT_NE(log.find("b.txt"), std::string::npos) << log;
  EXPECT_NE(log.find("c.txt"), std::string::npos) << log;
}

// Here the connection comes from the rows' last column instead of a phone number in the settings.
// A second profile is offered as well, so that taking just the first one would show in the status
// text checked below.
TEST(DialUpBatchRun, ARowNamingAConnectionDialsThatProfile) {
  NmMock mock;
  ASSERT_TRUE(mock.Ready());
  mock.AddDialProfile("Mobile", "gsm");
  mock.AddDialProfile("Office VPN", "vpn");
  TempTree tree;
  tree.AddFolder("runtime");
  std::filesystem::permissions(tree.Path("runtime"), std::filesystem::perms::owner_all);
  const std::string share = tree.Path("runtime/gvfs/smb-share:server=srv,share=data");
  mock.SetShareFolder(share + "/two");
  // No dial-up in the settings: only the row asks for it, and names its connection.
  tree.AddFile("home/RU35Dav.CFG",
               "[Misc Options]\nCompile Date=April 14, 1997\n[File Options]\nCreateSubFolderOption=0\n"
               "DeleteUnmatchedWarningDelay=0\n[Dial-Up Options]\nRetry Attempts=1\n");
  tree.AddFile("src/one/a.txt", "first row");
  tree.AddFile("src/two/b.txt", "second row");
  tree.AddFolder("tgt/one");
  tree.AddFile("home/NIGHT.SNC", "Batch Directory Synchronization\r\n" +
                                     BatchLine(1, tree.Path("src/one"), tree.Path("tgt/one"), true, "Office VPN") +
                                     BatchLine(2, tree.Path("src/two"), "//srv/data/two", true, "Office VPN"));
  Program program(tree.Path("home"));
  program.Env = {std::string("DBUS_SYSTEM_BUS_ADDRESS=") + std::getenv("DBUS_SYSTEM_BUS_ADDRESS"),
                 "XDG_RUNTIME_DIR=" + tree.Path("runtime")};
  EXPECT_EQ(program.Run({"NIGHT.SNC", "AUTORUN"}, tree.Root()), 1) << program.Stderr() << mock.CallLog();
  EXPECT_EQ(ReadWhole(share + "/two/b.txt"), "second row");
  // Two rows naming the same connection share one dial.
  EXPECT_EQ(mock.DialCount(), 1);
  // The profile itself, not a connection made from manual settings.
  EXPECT_TRUE(mock.LastAddOptions().empty());
  const std::string err = program.Stderr();
  // The status names the profile, where the run with manual settings names the phone number.
  EXPECT_NE(err.find("Dial-up: Connected to Office VPN"), std::string::npos) << err;
  EXPECT_TRUE(mock.ActivePaths().empty());
}

}  // namespace
}  // namespace halvoren::testing
