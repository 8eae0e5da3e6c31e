/*
 * Writes configuration files through the settings code, loads them again and checks both the
 * stored text and the state that results. Most tests put INI text into the fixture's home folder,
 * run one of the load functions over it, then compare the engine options, the settings state and
 * the message boxes raised. The save tests go the other way and parse the written file with
 * ProfileFile, so the raw keys are judged apart from the rules a load applies. A fixture carries
 * its options from one load to the next, which some tests rely on and others avoid by building a
 * new fixture for each case.
 */
#include "settings/config_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "engine/listing_read_ahead.h"
#include "engine/option_entries.h"
#include "platform/dos_time.h"
#include "platform/locale_format.h"
#include "platform/text.h"
#include "settings/password.h"
#include "settings/profile_file.h"
#include "settings_fixture.h"

namespace halvoren::settings {
namespace {

using engine::Option;
using engine::SetOption;
using testing::LocalTime;
using testing::PasswordScramblingTo;
using testing::SecondRun;
using testing::SettingsFixture;

struct ConfigFileTest : ::testing::Test, SettingsFixture {
  // Parses the file from disk again without applying any loading rule, so a test sees the raw
  // values and not the defaults or corrections that ReadConfigFile would put in their place.
  ProfileFile Written(const std::string& path) { return ProfileFile::Load(Disk, path); }
  // Replaces the named file and loads it over the state the fixture already has. ReadConfigFile
  // does not ask for a Compile Date, so the text may be a bare section; the commands that do ask
  // are tested separately.
  void Load(const std::string& name, const std::string& text) {
    WriteHomeFile(name, text);
    ReadConfigFile(Ctx(), Settings, Faults, Home.Path(name), false, DefaultConfig());
  }
};

// Every key away from its default, so that a key lost on the way shows.
void SetEveryKey(SettingsFixture& f, const std::string& dialUpPassword) {
  // The engine options go through SetOption, so that the rules tied to an option run as well. The
  // log options and the settings state are plain fields and are assigned directly.
  engine::SyncContext& c = f.Ctx();
  SettingsState& s = f.Settings;
  // Raised while the options are set and put back to 0 at the end of them, so that switching on
  // replication and deletion here happens with the context quiet.
  c.QuietLevel = 1;
  SetOption(c, Option::UseCompression, true);
  SetOption(c, Option::CompressExpand, 1);
  SetOption(c, Option::CompressionSpeed, 2);
  SetOption(c, Option::CompressedFileExt, "arc");
  SetOption(c, Option::DisplayMessages, false);
  reporting::LogOptions& log = c.LogOptions;
  log.UseLogFileCheck = false;
  log.ReportLogOverwrite = true;
  log.ReportPreLogOverwrite = true;
  log.ReportEmptyFoldersCheck = false;
  log.ReportUpdateFilesCheck = false;
  log.ReportAddedFilesCheck = false;
  log.ReportFileDateCheck = false;
  log.ReportFileTimeCheck = false;
  log.ReportFileSizeCheck = false;
  log.ReportFileErrorsCheck = false;
  log.ReportAppErrorsCheck = false;
  log.ReportDirectoryCreationCheck = false;
  log.LogFileName = "Mine.Log";
  log.PreReportFileName = "Before.Log";
  log.MaxLogFileSize = 5000;
  SetOption(c, Option::UseDatesFromTo, true);
  SetOption(c, Option::UseDateFrom, "03/04/05");
  SetOption(c, Option::UseDateTo, "06/07/08");
  SetOption(c, Option::PastDaysCount, "9");
  // CheckReadOnly is left on here, and so is AddFilesOption in the lines after; the round trip
  // expects both to come back true.
  SetOption(c, Option::CheckArchive, false);
  SetOption(c, Option::CheckSystem, false);
  SetOption(c, Option::CheckHidden, false);
  SetOption(c, Option::CreateSubFolder, false);
  SetOption(c, Option::UpdateFilesOption, false);
  SetOption(c, Option::IncludeSubFolderOption, false);
  SetOption(c, Option::MaxFileSize, "5000");
  SetOption(c, Option::MinFileSize, "10");
  // DeleteUnmatched and ListUnMatchedFiles are not set by name anywhere in this function. They
  // come on along with the deletion options, and the round trip checks both after loading.
  SetOption(c, Option::ReplicateFolders, true);
  SetOption(c, Option::DeletionDelay, 25);
  SetOption(c, Option::DeleteUnMatchPriorToSync, true);
  SetOption(c, Option::IgnoreTargetSpace, true);
  SetOption(c, Option::IncludeString, "*.txt");
  SetOption(c, Option::ExcludeString, ".bak;.tmp");
  c.QuietLevel = 0;
  s.TodayFromEnabled = true;

  // Both left edges get the same number because a start-up load fills both from the one MainLeft
  // key. HomeLeft is also what a save falls back on when MainLeft lies beyond the screen.
  s.MainLeft = 123;
  s.HomeLeft = 123;
  s.MainTop = 77;
  s.ReportLeft = 11;
  s.ReportTop = 22;
  s.ShowHint = true;
  s.MenuAutoPopup = false;
  s.ShowBottomMenu = 4;
  s.ShowTopMenu = 1;
  s.ExpandOptionsDisplay = true;
  s.SaveSettingsOnExit = false;
  s.SortFileLists = true;
  s.CopiesInFlight = 3;
  // The selected entry is neither the first nor the last, and one entry is blank. After a save and
  // a load the selected one leads and the blank is gone, giving *.txt, *.*, *.doc.
  s.IncludeItems = {"*.*", "*.txt", "", "*.doc"};
  s.IncludeSelected = 1;
  // Here the blank entry is a real choice, to exclude nothing, so unlike the include list it has
  // to survive the round trip.
  s.ExcludeItems = {".bak;.tmp", "", "~"};
  s.ExcludeSelected = 0;
  s.BatchFileLoadList = {"/x/a.SNC", "/x/b.SNC", ""};
  s.RecentFolders = {"A >> B", "C >> D", "", ""};
  // This is the live switch of the monitor. It is what a save stores, while a load puts the stored
  // value into MonitorAtStart.
  s.MonitorSourceDriveCheck = true;
  s.PoleEvery = true;
  s.PoleSecs = "30";
  s.RunSyncSched = true;
  s.RunSyncEveryMin = "15";
  s.UseRAS = true;
  s.UserName = "me";
  s.PassWord = dialUpPassword;
  s.PhoneNumber = "555-1";
  s.CBNumber = "555-2";
  s.Domain = "dom";
  s.DeviceName = "modem";
  s.RedialAttempts = "3";
  s.RedialInterval = "90";
  // Entry 1 of this list is Office. The load looks the name up from the stored index, so a reader
  // needs the same list in place beforehand.
  s.PhoneBookEntries = {"Use manual settings", "Office"};
  s.PhoneBookEntry = 1;
}

// Saves a state in which nearly every key differs from its default, loads it into a second,
// untouched state and compares field by field. It then saves that second state and compares the
// two files as whole texts, which also catches keys that have no expectation of their own.
TEST_F(ConfigFileTest, AWrittenConfigurationReadsBackEveryKey) {
  // Scrambled bytes that a line cannot hold, and blanks at the ends that a value loses.
  const std::string dialUp = " " + PasswordScramblingTo('\r') + PasswordScramblingTo('\n') + PasswordScramblingTo('\0') + " ";
  SetEveryKey(*this, dialUp);
  // The two passwords live in a file of their own in the program folder, not in the configuration.
  // It must exist before the start-up load below, which reads both.
  ASSERT_TRUE(WritePasswordFile(Faults, Home.Root(), "zip pass", "admin pass"));
  ASSERT_TRUE(WriteConfigFile(Ctx(), Settings, Faults, DefaultConfig()));
  // The password must not appear in readable form in the file.
  EXPECT_EQ(Written(DefaultConfig()).ReadString("Dial-Up Options", "Pass Word", "").find(dialUp), std::string::npos);

  // The second run has its own context, settings and host but works on the same folder, so a value
  // expected below can only have come through the files.
  SecondRun next(*this);
  // Must be filled before ReadProConfig, which turns the stored index 1 into the name Office
  // through this list.
  next.Settings.PhoneBookEntries = {"Use manual settings", "Office"};
  // Three readers are needed for the one file: this one for the general options, the window and
  // the passwords, ReadProConfig for the monitor, schedule and dial-up keys, and
  // ReadReportWindowPosition for the report window.
  LoadStartupSettings(next.Ctx(), next.Settings, Faults, DefaultConfig());
  next.Ctx().QuietLevel = 1;  // the splash is shown
  ReadProConfig(next.Ctx(), next.Settings, Faults, DefaultConfig(), DefaultConfig());
  next.Ctx().QuietLevel = 0;
  ReadReportWindowPosition(next.Settings, Faults, DefaultConfig());
  // Loading deletion together with replication must not ask or tell the user anything; the notice
  // belongs to switching it on by hand.
  EXPECT_TRUE(next.Host.Boxes.empty());
  EXPECT_EQ(next.Host.ReplicateNotices, 0);

  const engine::SyncOptions& o = next.Ctx().Options;
  EXPECT_TRUE(o.UseCompression);
  EXPECT_EQ(o.CompressExpand, engine::CompressDirection::ExpandSource);
  EXPECT_EQ(o.CompressionSpeed, engine::CompressionSpeedChoice::Fastest);
  EXPECT_EQ(o.CompressedFileExt, "arc");
  // The option keeps the extension as typed, while the settings hold the form with a leading point
  // that is put behind a file name.
  EXPECT_EQ(next.Settings.CompressedExt, ".arc");
  EXPECT_FALSE(o.DisplayMessages);
  const reporting::LogOptions& log = next.Ctx().LogOptions;
  EXPECT_FALSE(log.UseLogFileCheck);
  EXPECT_TRUE(log.ReportLogOverwrite);
  EXPECT_TRUE(log.ReportPreLogOverwrite);
  EXPECT_FALSE(log.ReportEmptyFoldersCheck || log.ReportUpdateFilesCheck || log.ReportAddedFilesCheck ||
               log.ReportFileDateCheck || log.ReportFileTimeCheck || log.ReportFileSizeCheck ||
               log.ReportFileErrorsCheck || log.ReportAppErrorsCheck || log.ReportDirectoryCreationCheck);
  EXPECT_EQ(log.LogFileName, "Mine.Log");
  EXPECT_EQ(log.PreReportFileName, "Before.Log");
  EXPECT_EQ(log.MaxLogFileSize, 5000);
  EXPECT_TRUE(o.UseReportForm);
  // On although the default is off and nothing set it by name: deletion needs this list, so it
  // holds the list on.
  EXPECT_TRUE(o.ListUnMatchedFiles);
  EXPECT_TRUE(o.UseDatesFromTo);
  EXPECT_EQ(o.UseDateFrom, "03/04/05");
  EXPECT_EQ(o.UseDateTo, "06/07/08");
  // The typed text and the packed label must name the same day, since the load fills both from one
  // stored number.
  EXPECT_EQ(o.DateFromLabel, engine::ParseTypedDate("03/04/05"));
  EXPECT_TRUE(next.Settings.TodayFromEnabled);
  EXPECT_EQ(o.PastDaysCount, "9");
  EXPECT_FALSE(o.CheckArchive);
  EXPECT_TRUE(o.CheckReadOnly);
  EXPECT_FALSE(o.CheckSystem);
  EXPECT_FALSE(o.CheckHidden);
  EXPECT_FALSE(o.CreateSubFolder);
  EXPECT_FALSE(o.UpdateFilesOption);
  EXPECT_TRUE(o.AddFilesOption);
  EXPECT_FALSE(o.IncludeSubFolderOption);
  EXPECT_EQ(o.MaxFileSize, "5000");
  EXPECT_EQ(o.MinFileSize, "10");
  EXPECT_TRUE(o.DeleteUnmatched);
  EXPECT_TRUE(o.ReplicateFolders);
  EXPECT_EQ(o.DeletionDelay, 25);
  EXPECT_TRUE(o.DeleteUnMatchPriorToSync);
  EXPECT_TRUE(o.IgnoreTargetSpace);

  const SettingsState& s = next.Settings;
  EXPECT_EQ(s.MainLeft, 123);
  EXPECT_EQ(s.HomeLeft, 123);
  EXPECT_EQ(s.MainTop, 77);
  EXPECT_EQ(s.ReportLeft, 11);
  EXPECT_EQ(s.ReportTop, 22);
  EXPECT_TRUE(s.ShowHint);
  EXPECT_FALSE(s.MenuAutoPopup);
  EXPECT_EQ(s.ShowBottomMenu, 4);
  EXPECT_EQ(s.ShowTopMenu, 1);
  EXPECT_TRUE(s.ExpandOptionsDisplay);
  EXPECT_FALSE(s.SaveSettingsOnExit);
  EXPECT_TRUE(s.SortFileLists);
  EXPECT_EQ(s.CopiesInFlight, 3);
  // The settings keep the number as configured and the engine state holds the number in effect.
  // They agree here because 3 is within the permitted range.
  EXPECT_EQ(next.Ctx().State.CopiesInFlight, 3);
  EXPECT_EQ(s.IncludeItems, (std::vector<std::string>{"*.txt", "*.*", "*.doc"}));
  EXPECT_EQ(o.IncludeString, "*.txt");
  EXPECT_EQ(s.ExcludeItems, (std::vector<std::string>{".bak;.tmp", "", "~"}));
  EXPECT_EQ(o.ExcludeString, ".bak;.tmp");
  // The one selected text is split at the semicolon into the separate endings to be excluded.
  EXPECT_EQ(o.ExcludeList, (std::vector<std::string>{".bak", ".tmp"}));
  EXPECT_EQ(s.BatchFileLoadList, (std::vector<std::string>{"/x/a.SNC", "/x/b.SNC", ""}));
  const std::string pair = Ctx().SourcePanel.Folder + " >> " + Ctx().TargetPanel.Folder;
  // Saving puts the current source and target pair in front, so the two old entries move down by
  // one place and the last place stays empty.
  EXPECT_EQ(s.RecentFolders, (std::array<std::string, 4>{pair, "A >> B", "C >> D", ""}));
  EXPECT_EQ(s.RecentFolderVisible, (std::array<bool, 4>{true, true, true, false}));
  EXPECT_TRUE(s.RecentSeparatorVisible);
  EXPECT_TRUE(s.MonitorAtStart);
  EXPECT_FALSE(s.MonitorSourceDriveCheck) << "loading asks the start to switch the monitor on";
  EXPECT_TRUE(s.PoleEvery);
  EXPECT_EQ(s.PoleSecs, "30");
  EXPECT_TRUE(s.RunSyncSched);
  EXPECT_EQ(s.RunSyncEveryMin, "15");
  EXPECT_TRUE(s.UseRAS);
  EXPECT_TRUE(s.DialUpControlsEnabled);
  EXPECT_EQ(s.UserName, "me");
  EXPECT_EQ(s.PassWord, dialUp);
  EXPECT_EQ(s.PhoneNumber, "555-1");
  EXPECT_EQ(s.CBNumber, "555-2");
  EXPECT_EQ(s.Domain, "dom");
  EXPECT_EQ(s.DeviceName, "modem");
  EXPECT_EQ(s.RedialAttempts, "3");
  EXPECT_EQ(s.RedialInterval, "90");
  EXPECT_EQ(s.PhoneBookEntry, 1);
  EXPECT_EQ(s.DialUpEntryName, "Office");
  EXPECT_EQ(s.PassWordName, "zip pass");
  EXPECT_EQ(s.AdminPassword, "admin pass");
  // With a password read from the password file, the control for saving one is switched off.
  EXPECT_FALSE(s.SavePasswordEnabled);

  // Saving what was loaded writes the same file again: no key drifts.
  next.Settings.MonitorSourceDriveCheck = next.Settings.MonitorAtStart;
  // The monitor switch is copied back first because a load leaves it off and sets the start
  // request instead, so the file would otherwise differ in that key. The recent folders hold still
  // because the current pair is already the first entry.
  ASSERT_TRUE(WriteConfigFile(next.Ctx(), next.Settings, Faults, Home.Path("again.CFG")));
  EXPECT_EQ(Home.Read("again.CFG"), Home.Read("RU35Dav.CFG"));
}

// Pins the names and order of the keys in a new file, then loads a file that has almost no keys
// over a changed state and checks that the missing ones fall back to their defaults instead of
// keeping what was there.
TEST_F(ConfigFileTest, AFreshFileHoldsEachGroupsKeysInItsOrder) {
  ASSERT_TRUE(WriteConfigFile(Ctx(), Settings, Faults, Home.Path("fresh.CFG")));
  const ProfileFile file = Written(Home.Path("fresh.CFG"));
  // Lists the keys of a section in file order. The comparisons below are of whole vectors, so an
  // added, missing, renamed or moved key fails the test.
  auto keys = [&](const char* section) {
    std::vector<std::string> names;
    for (const auto& [key, value] : file.SectionEntries(section)) names.push_back(key);
    return names;
  };
  EXPECT_EQ(keys("Compression Options"),
            (std::vector<std::string>{"Use Compression", "CompressExpand", "Compression Speed", "CompressedFileExt"}));
  EXPECT_EQ(keys("Report Options"),
            (std::vector<std::string>{"UseLogFile", "ReportLogOverwrite", "ReportPreLogOverwrite",
                                      "ReportEmptyFolders", "ReportUpdateFiles", "ReportAddedFiles",
                                      "ReportFileDate", "ReportFileTime", "ReportFileSize", "ReportFileErrors",
                                      "ReportAppErrors", "ReportDirCreation", "LogFileName", "PreReportFileName",
                                      "LogSize", "UseReportForm", "ListUnMatchedFiles"}));
  EXPECT_EQ(keys("File Options"),
            (std::vector<std::string>{"UseDatesFromTo", "UseDateFrom", "UseDateTo", "TodayFrom", "UseDatesNoDays",
                                      "PastDaysCount", "UseDatesAll", "CheckArchive", "CheckReadOnly", "CheckSystem",
                                      "CheckHidden", "IncludeString", "CreateSubFolderOption", "UpdateFilesOption",
                                      "AddFilesOption", "IncludeSubFolderOption", "MaxFileSize", "MinFileSize",
                                      "DeleteUnmatched", "DeleteUnmatchedWarningDelay", "ReplicateFolders",
                                      "Ignore Target Space"}));
  EXPECT_EQ(keys("Pro Options"),
            (std::vector<std::string>{"Real-Time Monitoring", "Pre-Delete Unmatched Files", "Pole Source",
                                      "Pole Source Every", "Sched Sync", "Sched Sync Every"}));
  EXPECT_EQ(keys("Dial-Up Options"),
            (std::vector<std::string>{"Use Dial-Up Service", "User Name", "Pass Word", "Phone Number",
                                      "CallBack Number", "Domain", "Device Name", "Retry Attempts",
                                      "Retry Interval Seconds", "Use PhoneBook Entry"}));
  // The copies in flight left to the machine are not written, so older files stay as they were.
  EXPECT_EQ(file.ReadString("Application Options", "CopiesInFlight", "absent"), "absent");
  // A file without the keys loads every switch and flag at its default.
  SetEveryKey(*this, "");
  // These two are turned against their defaults by hand, because SetEveryKey does not set them by
  // name. The load has to bring them back to on and off.
  SetOption(Ctx(), Option::UseReportForm, false);
  SetOption(Ctx(), Option::ListUnMatchedFiles, true);
  Load("empty.CFG", "[Misc Options]\r\nCompile Date=x\r\n");
  using L = reporting::LogOptions;
  const L defaults;
  // Member pointers let the one loop compare all twelve switches with a default-constructed
  // LogOptions. SetEveryKey has turned each of them the other way, so a switch the load skips
  // would differ.
  for (bool L::*field : {&L::UseLogFileCheck, &L::ReportLogOverwrite, &L::ReportPreLogOverwrite,
                         &L::ReportEmptyFoldersCheck, &L::ReportUpdateFilesCheck, &L::ReportAddedFilesCheck,
                         &L::ReportFileDateCheck, &L::ReportFileTimeCheck, &L::ReportFileSizeCheck,
                         &L::ReportFileErrorsCheck, &L::ReportAppErrorsCheck, &L::ReportDirectoryCreationCheck}) {
    EXPECT_EQ(Ctx().LogOptions.*field, defaults.*field);
  }
  EXPECT_EQ(Ctx().LogOptions.LogFileName, "Halvoren.Log");
  EXPECT_EQ(Ctx().LogOptions.PreReportFileName, "PreSync.Log");
  EXPECT_EQ(Ctx().LogOptions.MaxLogFileSize, 32000);
  // This is a reference into the live context, so the checks after the later loads and saves in
  // this test see the new values without fetching the options again.
  const engine::SyncOptions& o = Ctx().Options;
  EXPECT_TRUE(o.CheckArchive && o.CheckReadOnly && o.CheckSystem && o.CheckHidden && o.CreateSubFolder &&
              o.UpdateFilesOption && o.AddFilesOption && o.IncludeSubFolderOption);
  EXPECT_TRUE(o.UseReportForm);
  EXPECT_FALSE(o.ListUnMatchedFiles);
  EXPECT_EQ(o.MaxFileSize, "0");
  EXPECT_EQ(o.MinFileSize, "0");
  EXPECT_FALSE(o.DeleteUnmatched);
  EXPECT_EQ(o.DeletionDelay, 10);
  EXPECT_FALSE(o.ReplicateFolders);
  EXPECT_FALSE(o.UseCompression);
  EXPECT_EQ(o.CompressExpand, engine::CompressDirection::CompressTarget);
  EXPECT_EQ(o.CompressionSpeed, engine::CompressionSpeedChoice::Normal);
  EXPECT_EQ(o.CompressedFileExt, "ZIP");
  EXPECT_EQ(Settings.CompressedExt, ".ZIP");
  // An empty extension loads, and is saved, as the default one.
  SetOption(Ctx(), Option::CompressedFileExt, "arc");
  // The extension is arc before this load, so ZIP can only come from the rule for an empty value
  // and not from the state before it.
  Load("noext.CFG", "[Misc Options]\r\nCompile Date=x\r\n[Compression Options]\r\nCompressedFileExt=\r\n");
  EXPECT_EQ(o.CompressedFileExt, "ZIP");
  EXPECT_EQ(Settings.CompressedExt, ".ZIP");
  SetOption(Ctx(), Option::CompressedFileExt, "");
  // The save replaces the empty extension in the live option as well as in the file, so the run
  // that goes on and the next one use the same ending.
  ASSERT_TRUE(WriteConfigFile(Ctx(), Settings, Faults, Home.Path("noext.CFG")));
  EXPECT_EQ(Written(Home.Path("noext.CFG")).ReadString("Compression Options", "CompressedFileExt", ""), "ZIP");
  EXPECT_EQ(o.CompressedFileExt, "ZIP");
  // Assigned directly and not through SetOption, so no rule of the option runs and the checks
  // below depend on ReadProConfig alone resetting them.
  Ctx().Options.DeleteUnMatchPriorToSync = true;
  Ctx().Options.IgnoreTargetSpace = true;
  // Resets both flags from one call although their keys lie in different sections: Pre-Delete
  // Unmatched Files under Pro Options, Ignore Target Space under File Options.
  ReadProConfig(Ctx(), Settings, Faults, Home.Path("empty.CFG"), DefaultConfig());
  EXPECT_FALSE(o.DeleteUnMatchPriorToSync);
  EXPECT_FALSE(o.IgnoreTargetSpace);
  EXPECT_EQ(Settings.RedialAttempts, "1");
  EXPECT_EQ(Settings.RedialInterval, "60");
  EXPECT_EQ(Settings.PhoneBookEntry, 0);
}

// Loads a file in an older, hand-edited form and saves over it. Names in odd case, hexadecimal
// numbers, bare line feeds and dates as text must be understood, and the foreign section, the note
// and the user's spelling of the keys must outlive the save.
TEST_F(ConfigFileTest, AFileWrittenByHandLoadsAndKeepsItsUnknownLines) {
  // The dates are text where the present form is a packed number, which is what sets off the
  // migration. MainLeft is given as 64 to show that this load leaves it alone, and the exclude
  // keys 0 and 7 show that gaps in the numbering do no harm.
  WriteHomeFile("hand.cfg",
                "[misc options]\n"
                "compile date=April 14, 1997\n"
                "[Somebody Else]\n"
                "their key=their value\n"
                "[file OPTIONS]\n"
                "usedatesfromto=1\n"
                "USEDATESALL=0\n"
                "UseDateFrom=1/1/1997\n"
                "UseDateTo=4/14/1997\n"
                "checkarchive=0X0\n"
                "deleteunmatchedwarningdelay=0x1F\n"
                "MaxFileSize=100\n"
                "; the user's own note\n"
                "[application options]\n"
                "MainLeft=0x40\n"
                "[exclude file list]\n"
                "0=_BLANK_\n"
                "7=.bak\n");
  SetOption(Ctx(), Option::UseDatesFromTo, true);  // the mode in effect decides about the message
  // Late in the evening: the migrated upper bound is the day itself at midnight.
  Time.Wall = LocalTime(2025, 7, 4, 23, 30);
  // Goes through the menu command, so the lower-case compile date in the file also has to pass the
  // check for a recognised configuration.
  ASSERT_TRUE(LoadSettingsCommand(Ctx(), Settings, Faults, Home.Path("hand.cfg"), DefaultConfig()));

  const std::uint32_t today = platform::PackDosDateTime({2025, 7, 4, 0, 0, 0});
  // Built with the same platform functions as the message, so that the comparison holds whatever
  // date and time format the machine uses.
  const std::string warning =
      "For compatibility reasons, dates are now being stored as integers in the INI file.\n\n"
      "Updating To-From dates to: " +
      platform::ShortDateText(platform::kDosTimeFloor) + " " + platform::LongTimeText(platform::kDosTimeFloor) +
      " and " + platform::ShortDateText(today) + " " + platform::LongTimeText(today) +
      " respectively.\n\nPlease verify To-From dates being used in the File Options screen.";
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{warning});
  const engine::SyncOptions& o = Ctx().Options;
  EXPECT_TRUE(o.UseDatesFromTo);
  // The old text 1/1/1997 is not converted. The lower bound becomes the earliest DOS date and the
  // upper bound becomes today.
  EXPECT_EQ(o.UseDateFrom, "01/01/80");
  EXPECT_EQ(o.UseDateTo, engine::TypedDateText(today));
  EXPECT_EQ(o.DateFromLabel, platform::kDosTimeFloor);
  EXPECT_EQ(o.DateToLabel, today);
  EXPECT_FALSE(o.CheckArchive);
  // 0x1F is 31. A number may be given in hexadecimal, but the save below writes it in decimal.
  EXPECT_EQ(o.DeletionDelay, 31);
  EXPECT_EQ(o.MaxFileSize, "100");
  EXPECT_EQ(Settings.MainLeft, 50) << "only the start-up load places the window";
  EXPECT_EQ(Settings.ExcludeItems, (std::vector<std::string>{"", ".bak"}));
  // One load causes one refresh of the display, and the quiet level is back at 0 so that later
  // messages are not swallowed.
  EXPECT_EQ(Refreshes, 1);
  EXPECT_EQ(Ctx().QuietLevel, 0);

  // Saves over the same file, since keeping foreign lines and spellings can only show on a file
  // that already has them.
  ASSERT_TRUE(WriteConfigFile(Ctx(), Settings, Faults, Home.Path("hand.cfg")));
  const std::string saved = Home.Read("hand.cfg");
  const std::vector<std::string> kept = {"[Somebody Else]\r\ntheir key=their value\r\n", "; the user's own note\r\n",
                                         "usedatesfromto=1\r\n", "checkarchive=0\r\n",
                                         "deleteunmatchedwarningdelay=31\r\n"};
  for (const std::string& text : kept) EXPECT_NE(saved.find(text), std::string::npos) << text;
  EXPECT_EQ(saved.find("UseDatesFromTo"), std::string::npos) << "a key is changed where it stands, not added";
  // The file came in with bare line feeds. Equal counts mean that each line, the user's own
  // included, now ends in a carriage return and a line feed.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), std::count(saved.begin(), saved.end(), '\r'));
  const ProfileFile profile(saved);
  // This is 1 January 1980 as a packed DOS date: year 0, month 1 and day 1 give 1 * 32 + 1 = 33 in
  // the upper 16 bits, and 33 * 65536 = 2162688. The lookup finds the key although section and key
  // are spelled differently in the file.
  EXPECT_EQ(profile.ReadString("File Options", "UseDateFrom", ""), "2162688");
  EXPECT_EQ(profile.ReadString("Misc Options", "Windows Version", ""), "Linux");
}

// Each case loads a short text into a fixture of its own and checks the rule named with it. In the
// case of the long extension the limit of ten counts the point, so abcdefghijklm leaves a point
// and nine letters.
TEST_F(ConfigFileTest, LoadingFollowsTheRulesOfEachKey) {
  // Early in a month, so that the past days reach into the month before.
  const std::int64_t now = LocalTime(2025, 3, 3, 0, 0, 1);
  const std::uint32_t today = platform::PackDosDateTime({2025, 3, 3, 0, 0, 0});
  struct Case {
    const char* Name;
    std::string Text;
    std::function<void(SettingsFixture&)> Check;
  } cases[] = {
      {"From-To and All both on load as All", "[File Options]\nUseDatesFromTo=1\nUseDatesAll=1\n",
       [](SettingsFixture& f) {
         // All wins over From-To when both are on, so exactly one mode is left and the date field
         // for From-To is disabled with it.
         EXPECT_TRUE(f.Ctx().Options.UseDatesAll);
         EXPECT_FALSE(f.Ctx().Options.UseDatesFromTo);
         EXPECT_FALSE(f.Settings.TodayFromEnabled);
       }},
      {"no mode on selects All", "[File Options]\nUseDatesFromTo=0\nUseDatesNoDays=0\nUseDatesAll=0\n",
       [](SettingsFixture& f) { EXPECT_TRUE(f.Ctx().Options.UseDatesAll); }},
      {"Today and Past recomputes the window",
       "[File Options]\nUseDatesNoDays=1\nPastDaysCount=5\nUseDatesAll=0\n",
       [today](SettingsFixture& f) {
         EXPECT_TRUE(f.Ctx().Options.UseDatesNoDays);
         // Five days before 3 March 2025 is 26 February, as that February has 28 days. The window
         // is computed from the clock at the load, so a stored window cannot go stale.
         EXPECT_EQ(f.Ctx().Options.DateFromLabel, platform::PackDosDateTime({2025, 2, 26, 0, 0, 0}));
         EXPECT_EQ(f.Ctx().Options.DateToLabel, today);
       }},
      {"packed dates become typed dates",
       "[File Options]\nUseDatesFromTo=1\nUseDatesAll=0\nUseDateFrom=" +
           std::to_string(engine::ParseTypedDate("03/04/05")) + "\nUseDateTo=0x" + "3F2A0000" + "\n",
       [](SettingsFixture& f) {
         EXPECT_EQ(f.Ctx().Options.UseDateFrom, "03/04/05");
         // The upper half 0x3F2A of the packed number holds year 31 counted from 1980, month 9 and
         // day 10, which is 10 September 2011 in the order month, day, year.
         EXPECT_EQ(f.Ctx().Options.UseDateTo, "09/10/11");
         EXPECT_TRUE(f.Settings.TodayFromEnabled);
       }},
      {"zero dates are the defaults", "[File Options]\nUseDatesFromTo=1\nUseDatesAll=0\nUseDateFrom=0\nUseDateTo=0\n",
       [today](SettingsFixture& f) {
         // A stored 0 is no date at all. It gives the earliest DOS date below and today above, and
         // does so without the migration message.
         EXPECT_EQ(f.Ctx().Options.DateFromLabel, platform::kDosTimeFloor);
         EXPECT_EQ(f.Ctx().Options.DateToLabel, today);
       }},
      {"date text outside From-To mode: no message", "[File Options]\nUseDateFrom=01/02/1996\n",
       [today](SettingsFixture& f) {
         // The text dates are replaced just as in From-To mode. The message is left out because
         // the dates have no effect in the mode that is on.
         EXPECT_TRUE(f.Host.Boxes.empty());
         EXPECT_EQ(f.Ctx().Options.UseDateFrom, "01/01/80");
         EXPECT_EQ(f.Ctx().Options.UseDateTo, engine::TypedDateText(today));
       }},
      {"extension with a point", "[Compression Options]\nCompressedFileExt=.arc\n",
       [](SettingsFixture& f) { EXPECT_EQ(f.Settings.CompressedExt, ".arc"); }},
      {"empty extension is ZIP", "[Compression Options]\nCompressedFileExt=\n",
       [](SettingsFixture& f) {
         EXPECT_EQ(f.Ctx().Options.CompressedFileExt, "ZIP");
         EXPECT_EQ(f.Settings.CompressedExt, ".ZIP");
       }},
      {"extension cut to ten characters", "[Compression Options]\nCompressedFileExt=abcdefghijklm\n",
       [](SettingsFixture& f) { EXPECT_EQ(f.Settings.CompressedExt, ".abcdefghi"); }},
      {"list values: first of a repeated key, empty values absent, blank lines",
       "[Exclude File List]\n1=.a\n1=.b\n2=\n3=x=_BLANK_\n0=.c\n"
       "[Include Filter List]\n1=*.txt\n2=\n"
       "[Batch File List]\n0=/a.SNC\n",
       [](SettingsFixture& f) {
         // Entries keep the order of the file, not of their numbers, so key 0 comes last. The
         // second key 1 is ignored, the empty key 2 counts as absent, and x=_BLANK_ reads as the
         // blank entry.
         EXPECT_EQ(f.Settings.ExcludeItems, (std::vector<std::string>{".a", "", ".c"}));
         EXPECT_EQ(f.Ctx().Options.ExcludeString, ".a");
         // *.* is added when the file does not have it, so the user can always get back to all
         // files. The batch list likewise gets a blank entry at its end.
         EXPECT_EQ(f.Settings.IncludeItems, (std::vector<std::string>{"*.txt", "*.*"}));
         EXPECT_EQ(f.Settings.BatchFileLoadList, (std::vector<std::string>{"/a.SNC", ""}));
         EXPECT_EQ(f.Settings.BatchFileLoadText, "") << "no active batch list";
       }},
      {"empty file: the lists hold their one entry", "",
       [](SettingsFixture& f) {
         EXPECT_EQ(f.Settings.IncludeItems, std::vector<std::string>{"*.*"});
         EXPECT_EQ(f.Settings.ExcludeItems, std::vector<std::string>{""});
         EXPECT_EQ(f.Settings.BatchFileLoadList, std::vector<std::string>{""});
       }},
      {"deletion loaded without its notice", "[File Options]\nDeleteUnmatched=1\nReplicateFolders=1\n"
                                             "DeleteUnmatchedWarningDelay=7\n",
       [](SettingsFixture& f) {
         EXPECT_EQ(f.Host.ReplicateNotices, 0);
         EXPECT_TRUE(f.Ctx().Options.DeleteUnmatched);
         EXPECT_TRUE(f.Ctx().Options.ReplicateFolders);
         EXPECT_EQ(f.Ctx().Options.DeletionDelay, 7);
       }},
      {"replication only with deletion", "[File Options]\nDeleteUnmatched=0\nReplicateFolders=1\n",
       [](SettingsFixture& f) { EXPECT_FALSE(f.Ctx().Options.ReplicateFolders); }},
      {"recent folders: empty entries hidden", "[Recent Folder List]\nRecent Folder2=a >> b\nRecent Folder3=\n",
       [](SettingsFixture& f) {
         // Key names count from 1 and the array from 0, so Recent Folder2 is element 1. The
         // separator stays hidden here although that entry is shown.
         EXPECT_EQ(f.Settings.RecentFolderVisible, (std::array<bool, 4>{false, true, false, false}));
         EXPECT_FALSE(f.Settings.RecentSeparatorVisible);
         EXPECT_EQ(f.Settings.RecentFolders[1], "a >> b");
       }},
      {"numbers that are none give defaults", "[Report Options]\nLogSize=lots\nUseLogFile=maybe\n"
                                              "[File Options]\nDeleteUnmatchedWarningDelay=0x\n",
       [](SettingsFixture& f) {
         // A value that does not parse gives the default of its key and not 0. That matters for
         // the 0x without digits too: the delay stays at 10 instead of vanishing.
         EXPECT_EQ(f.Ctx().LogOptions.MaxLogFileSize, 32000);
         EXPECT_TRUE(f.Ctx().LogOptions.UseLogFileCheck);
         EXPECT_EQ(f.Ctx().Options.DeletionDelay, 10);
       }},
      {"no copies in flight given: the machine's number", "",
       [](SettingsFixture& f) {
         // 0 in the settings means that the number is left to the machine. It is kept as 0, so
         // that a later save does not fix the number of this machine in the file.
         EXPECT_EQ(f.Settings.CopiesInFlight, 0);
         EXPECT_EQ(f.Ctx().State.CopiesInFlight, engine::DefaultCopiesInFlight());
       }},
      {"one copy in flight: one file after another", "[Application Options]\nCopiesInFlight=1\n",
       [](SettingsFixture& f) { EXPECT_EQ(f.Ctx().State.CopiesInFlight, 1); }},
      {"copies in flight that are none: the machine's number",
       "[Application Options]\nCopiesInFlight=-4\n",
       [](SettingsFixture& f) { EXPECT_EQ(f.Ctx().State.CopiesInFlight, engine::DefaultCopiesInFlight()); }},
      {"copies in flight beyond reason are cut", "[Application Options]\nCopiesInFlight=100000\n",
       [](SettingsFixture& f) { EXPECT_EQ(f.Ctx().State.CopiesInFlight, engine::kMostCopiesInFlight); }},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, since a value left by one case could otherwise pass for the
    // result of the next.
    SettingsFixture f;
    // The clock must be set before the load, because the load works out today and the past days
    // from it.
    f.Time.Wall = now;
    f.WriteHomeFile("case.cfg", c.Text);
    ReadConfigFile(f.Ctx(), f.Settings, f.Faults, f.Home.Path("case.cfg"), false, f.DefaultConfig());
    SCOPED_TRACE(c.Name);
    c.Check(f);
  }
}

// Deleting unmatched items works from the UnMatched list. A load that finds DeleteUnmatched on
// already (the default file at start, then "Load Settings" or "-C") must not switch the list or
// the report form off under it: the run would then delete nothing with the option checked.
TEST_F(ConfigFileTest, ALoadLeavingDeletionOnKeepsTheUnmatchedList) {
  // The first text does not mention the list at all, which still counts as a request to switch it
  // off because that is the default of the missing key. The second switches list and report form
  // off outright, and the third adds replication.
  const char* const seconds[] = {
      "[File Options]\nDeleteUnmatched=1\n",
      "[Report Options]\nListUnMatchedFiles=0\nUseReportForm=0\n[File Options]\nDeleteUnmatched=1\n",
      "[Report Options]\nListUnMatchedFiles=0\n[File Options]\nDeleteUnmatched=1\nReplicateFolders=1\n",
  };
  for (const char* second : seconds) {
    SCOPED_TRACE(second);
    SettingsFixture f;
    f.WriteHomeFile("first.cfg", "[File Options]\nDeleteUnmatched=1\n");
    f.WriteHomeFile("second.cfg", second);
    ReadConfigFile(f.Ctx(), f.Settings, f.Faults, f.Home.Path("first.cfg"), false, f.DefaultConfig());
    // The second load runs over the state the first one left, with deletion already on. On a new
    // fixture deletion would be switched on by this load itself and the case would not arise.
    ReadConfigFile(f.Ctx(), f.Settings, f.Faults, f.Home.Path("second.cfg"), false, f.DefaultConfig());
    EXPECT_TRUE(f.Ctx().Options.DeleteUnmatched);
    EXPECT_TRUE(f.Ctx().Options.ListUnMatchedFiles);
    EXPECT_TRUE(f.Ctx().Options.UseReportForm);
    EXPECT_FALSE(f.ControlsNow()[ControlId::ListUnMatchedFiles]) << "the list stays locked while deletion is on";
    EXPECT_FALSE(f.ControlsNow()[ControlId::UseReportForm]);
  }
  // Switched off by the load, the list follows its own key again.
  SettingsFixture f;
  // Starts again from a new fixture. Both loads are needed here as well, because the list has to
  // be locked on before its release can be seen.
  f.WriteHomeFile("first.cfg", "[File Options]\nDeleteUnmatched=1\n");
  f.WriteHomeFile("second.cfg", "[Report Options]\nListUnMatchedFiles=0\n[File Options]\nDeleteUnmatched=0\n");
  ReadConfigFile(f.Ctx(), f.Settings, f.Faults, f.Home.Path("first.cfg"), false, f.DefaultConfig());
  ReadConfigFile(f.Ctx(), f.Settings, f.Faults, f.Home.Path("second.cfg"), false, f.DefaultConfig());
  EXPECT_FALSE(f.Ctx().Options.DeleteUnmatched);
  EXPECT_FALSE(f.Ctx().Options.ListUnMatchedFiles);
  // With deletion off the control can be used again, so the user decides about the list once more.
  EXPECT_TRUE(f.ControlsNow()[ControlId::ListUnMatchedFiles]);
}

// A size limit that is no number of bytes would exclude every file: the load refuses it with a
// message naming the key, keeps the limit it had, and remembers the refusal until the next load.
// Which texts are numbers of bytes is SizeLimitValid's rule, tested with it; here each key once
// refused and once taken.
TEST_F(ConfigFileTest, ASizeLimitThatIsNoNumberOfBytesIsRefused) {
  struct Case {
    const char* Key;
    const char* Value;
    bool Taken;
  } cases[] = {
      {"MaxFileSize", "10 MB", false},
      {"MinFileSize", "-5", false},
      {"MaxFileSize", "1048576", true},
      {"MinFileSize", "200", true},
      // Kept as written: a leading zero switches the limit off.
      {"MaxFileSize", "0100", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Key << "=" << c.Value);
    SettingsFixture f;
    // Neither limit is at its default of 0, so a refused value that keeps the old limit can be
    // told from one that falls back to the default.
    SetOption(f.Ctx(), Option::MinFileSize, "7");
    SetOption(f.Ctx(), Option::MaxFileSize, "7000");
    f.WriteHomeFile("SIZE.CFG", std::string("[File Options]\n") + c.Key + "=" + c.Value + "\n");
    ReadConfigFile(f.Ctx(), f.Settings, f.Faults, f.Home.Path("SIZE.CFG"), false, f.DefaultConfig());
    const engine::SyncOptions& o = f.Ctx().Options;
    // Picks the option the case is about and, below it, the other one, so that the same checks
    // serve both keys.
    const std::string& loaded = std::string(c.Key) == "MinFileSize" ? o.MinFileSize : o.MaxFileSize;
    const std::string& other = std::string(c.Key) == "MinFileSize" ? o.MaxFileSize : o.MinFileSize;
    EXPECT_EQ(other, "0") << "the other key is missing: its default";
    if (c.Taken) {
      // Compared as text: 0100 must stay 0100 and not become 100, because the leading zero has a
      // meaning of its own.
      EXPECT_EQ(loaded, c.Value);
      EXPECT_TRUE(f.Settings.RefusedSetting.empty());
      EXPECT_TRUE(f.BoxTexts().empty());
      continue;
    }
    EXPECT_EQ(loaded, std::string(c.Key) == "MinFileSize" ? "7" : "7000") << "the limit stays as it was";
    ASSERT_EQ(f.BoxTexts().size(), 1u);
    const std::string box = f.BoxTexts().front();
    // The message has to quote both the key and the refused value, and the file as well, so that
    // the user can find the line to change.
    EXPECT_NE(box.find(std::string(c.Key) + " '" + c.Value + "'"), std::string::npos) << box;
    EXPECT_NE(box.find(f.Home.Path("SIZE.CFG")), std::string::npos) << box;
    // The refusal is also kept as text, so that code running after the load can tell that it
    // happened without looking at the boxes.
    EXPECT_EQ(f.Settings.RefusedSetting, box);

    f.WriteHomeFile("GOOD.CFG", "[File Options]\nMaxFileSize=100\n");
    ReadConfigFile(f.Ctx(), f.Settings, f.Faults, f.Home.Path("GOOD.CFG"), false, f.DefaultConfig());
    EXPECT_TRUE(f.Settings.RefusedSetting.empty()) << "a later load that takes everything clears it";
  }
  // Both refused: each is shown, the lower limit first, and its refusal is the one kept.
  SettingsFixture f;
  f.WriteHomeFile("BOTH.CFG", "[File Options]\nMaxFileSize=big\nMinFileSize=small\n");
  ReadConfigFile(f.Ctx(), f.Settings, f.Faults, f.Home.Path("BOTH.CFG"), false, f.DefaultConfig());
  // The file names the upper limit first, but the checks run in their own order, so the lower
  // limit is reported first.
  ASSERT_EQ(f.BoxTexts().size(), 2u);
  EXPECT_NE(f.BoxTexts()[0].find("MinFileSize 'small'"), std::string::npos) << f.BoxTexts()[0];
  EXPECT_NE(f.BoxTexts()[1].find("MaxFileSize 'big'"), std::string::npos) << f.BoxTexts()[1];
  EXPECT_EQ(f.Settings.RefusedSetting, f.BoxTexts()[0]);
}

// Which logs the limit deletes (none for 0 or less, only longer ones) is the log writer's rule,
// tested there; a load applies the limit it read.
TEST_F(ConfigFileTest, LogSizeLimitDeletesOnlyLongerLogs) {
  // The limit is 100, so a log of 101 goes and one of exactly 100 stays. The loaded text gives no
  // log names, and the load therefore works on the two default ones.
  Home.AddSizedFile("Halvoren.Log", 101);
  Home.AddSizedFile("PreSync.Log", 100);
  Load("logs.cfg", "[Report Options]\nLogSize=100\n");
  EXPECT_FALSE(Home.Exists("Halvoren.Log"));
  EXPECT_TRUE(Home.Exists("PreSync.Log"));
}

// The log names are file names of the program folder: a name that climbs out of it never makes
// the size limit delete a file elsewhere.
TEST_F(ConfigFileTest, LogSizeLimitStaysInTheProgramFolder) {
  Tree.AddSizedFile("victim.Log", 100);
  Tree.AddSizedFile("other.txt", 100);
  // Root ends in a slash, which has to go before the last part of the path can be taken as the
  // folder's name.
  std::string home = Home.Root();
  home.pop_back();
  // Leaves the program folder, names it and leaves it again. With folders /t/h/ and /t/x/ the
  // finished path is ../h/../x/, which leads to the second one, so looking at the first step alone
  // would not be enough to judge it.
  const std::string up = "../" + home.substr(home.rfind('/') + 1) + "/../";
  const std::string treeRoot = Tree.Root().substr(0, Tree.Root().size() - 1);
  const std::string tree = up + treeRoot.substr(treeRoot.rfind('/') + 1) + "/";
  Load("climb.cfg", "[Report Options]\nLogSize=1\nLogFileName=" + tree + "victim.Log\nPreReportFileName=" + tree +
                        "other.txt\n");
  EXPECT_TRUE(Tree.Exists("victim.Log"));
  EXPECT_TRUE(Tree.Exists("other.txt"));
  // A name holding ".." only as part of a name stays inside, and the limit applies to it.
  Home.AddSizedFile("a..b.Log", 100);
  // Two points within a name are no step upward. A rule that merely searched for them would refuse
  // this name and leave the log to grow.
  Load("dots.cfg", "[Report Options]\nLogSize=1\nLogFileName=a..b.Log\n");
  EXPECT_FALSE(Home.Exists("a..b.Log"));
}

// Loads the same text as a named file, through the menu command for the default file and at
// start-up. The named file changes neither window, passwords nor page; the menu command adds the
// passwords and the page, and the start-up load also places the window.
TEST_F(ConfigFileTest, OnlyTheDefaultFileMovesTheWindowReadsPasswordsAndPicksThePage) {
  const std::string text = "[Misc Options]\nCompile Date=x\n[Application Options]\nMainLeft=0x1F\nMainTop=5\n"
                           "ShowTopMenu=2\nShowBottomMenu=3\nExpandOptionsDisplay=1\n";
  ASSERT_TRUE(WritePasswordFile(Faults, Home.Root(), "zip", "adm"));
  WriteHomeFile("other.CFG", text);
  ASSERT_TRUE(LoadSettingsCommand(Ctx(), Settings, Faults, Home.Path("other.CFG"), DefaultConfig()));
  EXPECT_EQ(Settings.MainLeft, 50);
  // The password file is already there, so the empty name shows that the load of another file did
  // not look at it.
  EXPECT_EQ(Settings.PassWordName, "");
  EXPECT_TRUE(Settings.SavePasswordEnabled);
  EXPECT_EQ(Settings.ShowTopMenu, 0);
  EXPECT_EQ(Settings.ShowBottomMenu, 0);
  EXPECT_FALSE(Settings.ExpandOptionsDisplay);

  WriteHomeFile("RU35Dav.CFG", text);
  LoadDefaultSettingsCommand(Ctx(), Settings, Faults, DefaultConfig());
  EXPECT_EQ(Settings.MainLeft, 50) << "the menu command is not the main window's start-up load";
  EXPECT_EQ(Settings.PassWordName, "zip");
  EXPECT_EQ(Settings.AdminPassword, "adm");
  EXPECT_FALSE(Settings.SavePasswordEnabled);
  EXPECT_EQ(Settings.ShowTopMenu, 2);
  EXPECT_EQ(Settings.ShowBottomMenu, 3);
  EXPECT_TRUE(Settings.ExpandOptionsDisplay);

  LoadStartupSettings(Ctx(), Settings, Faults, DefaultConfig());
  // 0x1F is 31. The start-up load also sets HomeLeft, which a later save can fall back on.
  EXPECT_EQ(Settings.MainLeft, 31);
  EXPECT_EQ(Settings.HomeLeft, 31);
  EXPECT_EQ(Settings.MainTop, 5);
}

// Covers the keys that ReadProConfig treats specially: the monitor, which becomes a request to the
// start, a password stored without scrambling, and dial-up values that are no number or out of
// range.
TEST_F(ConfigFileTest, ProConfigReadsTheMonitorAsAStartRequestAndPlainPasswords) {
  WriteHomeFile("pro.cfg",
                "[Pro Options]\nReal-Time Monitoring=1\n[Dial-Up Options]\nPass Word=plain old\n"
                "Retry Attempts=lots\nUse PhoneBook Entry=9\n");
  ReadProConfig(Ctx(), Settings, Faults, Home.Path("pro.cfg"), DefaultConfig());
  EXPECT_TRUE(Settings.MonitorAtStart);
  EXPECT_FALSE(Settings.MonitorSourceDriveCheck);
  EXPECT_TRUE(Settings.ProOptionsEnabled);
  // A value that is not in scrambled form is taken as it stands, so files holding a plain password
  // keep working.
  EXPECT_EQ(Settings.PassWord, "plain old");
  EXPECT_EQ(Settings.RedialAttempts, "1");
  EXPECT_EQ(Settings.RedialInterval, "60");
  // The index is kept although the list has no entry 9. The name is left empty, so no wrong entry
  // gets dialled.
  EXPECT_EQ(Settings.PhoneBookEntry, 9);
  EXPECT_EQ(Settings.DialUpEntryName, "");
  EXPECT_FALSE(Settings.DialUpControlsEnabled);
}

// A save does not copy the state blindly. It corrects the extension and the window position, in
// the live state as well, and tidies each of the three lists by a rule of its own.
TEST_F(ConfigFileTest, SavingAppliesItsOwnRules) {
  SetOption(Ctx(), Option::CompressedFileExt, "");
  Settings.ScreenWidth = 1024;
  // Beyond the screen width of 1024, so the window would come up out of sight at the next start.
  // The save stores HomeLeft, 60, in its place.
  Settings.MainLeft = 1524;
  Settings.HomeLeft = 60;
  Settings.ExcludeItems = {"", ".tmp", ""};
  Settings.ExcludeSelected = 1;
  Settings.IncludeItems = {"", "*.a", "", "*.b"};
  Settings.BatchFileLoadList = {"", "/one.SNC", "", "/two.SNC"};
  ASSERT_TRUE(WriteConfigFile(Ctx(), Settings, Faults, DefaultConfig()));
  const ProfileFile profile = Written(DefaultConfig());
  EXPECT_EQ(profile.ReadString("Compression Options", "CompressedFileExt", ""), "ZIP");
  EXPECT_EQ(Ctx().Options.CompressedFileExt, "ZIP");
  EXPECT_EQ(profile.ReadInteger("Application Options", "MainLeft", 0), 60);
  EXPECT_EQ(Settings.MainLeft, 60);
  using Entries = std::vector<std::pair<std::string, std::string>>;
  // The selected .tmp moves to the front and the two blank entries become one, stored as _BLANK_
  // because an empty value counts as absent on loading.
  EXPECT_EQ(profile.SectionEntries("Exclude File List"), (Entries{{"0", ".tmp"}, {"1", "_BLANK_"}}));
  // Blank include entries are left out and the rest is numbered without gaps, so *.b is 2 here
  // although it stood at index 3.
  EXPECT_EQ(profile.SectionEntries("Include Filter List"), (Entries{{"1", "*.a"}, {"2", "*.b"}}));
  // The batch list skips blanks too, but its keys are the positions in the list: the second file
  // stood at index 3 and keeps that number.
  EXPECT_EQ(profile.SectionEntries("Batch File List"), (Entries{{"1", "/one.SNC"}, {"3", "/two.SNC"}}));

  SecondRun next(*this);
  ReadConfigFile(next.Ctx(), next.Settings, Faults, DefaultConfig(), false, DefaultConfig());
  EXPECT_EQ(next.Settings.ExcludeItems, (std::vector<std::string>{".tmp", ""}));
}

// Runs the cases one after another on the same settings and the same file. The file therefore
// still holds the keys of the case before, and a save has to remove those that are now empty as
// well as write the new ones.
TEST_F(ConfigFileTest, SavingPutsTheCurrentPairFirstAmongTheRecentFolders) {
  const std::string pair = Ctx().SourcePanel.Folder + " >> " + Ctx().TargetPanel.Folder;
  // The pair in capitals must be recognised as the same folders. The result shows it in its
  // current spelling, so the match also replaces the old text.
  std::string upper = platform::UpperCase(pair);
  using Entries = std::array<std::string, 4>;
  // A new pair pushes entries down only as far as the first gap: in a, b, blank, d the gap takes
  // up b and d stays where it is. A known pair changes places with the first entry.
  struct Case {
    const char* Name;
    Entries Before;
    Entries After;
  } cases[] = {
      {"new pair shifts the others down", {"a", "b", "", "d"}, {pair, "a", "b", "d"}},
      {"new pair drops the fourth", {"a", "b", "c", "d"}, {pair, "a", "b", "c"}},
      {"pair as entry 3 swaps with entry 1", {"a", "b", upper, "d"}, {pair, "b", "a", "d"}},
      {"pair as entry 1 stays", {upper, "b", "", ""}, {pair, "b", "", ""}},
      {"empty menu", {"", "", "", ""}, {pair, "", "", ""}},
  };
  for (const Case& c : cases) {
    Settings.RecentFolders = c.Before;
    // A pattern that does not match the entries, so that a save which recomputed the visibility
    // would be noticed.
    Settings.RecentFolderVisible = {true, false, true, false};
    ASSERT_TRUE(WriteConfigFile(Ctx(), Settings, Faults, DefaultConfig())) << c.Name;
    EXPECT_EQ(Settings.RecentFolders, c.After) << c.Name;
    EXPECT_EQ(Settings.RecentFolderVisible, (std::array<bool, 4>{true, false, true, false})) << c.Name;
    const ProfileFile profile = Written(DefaultConfig());
    for (std::size_t n = 0; n < 4; ++n) {
      const std::string key = "Recent Folder" + std::to_string(n + 1);
      // An empty entry must have no key at all, even where an earlier case has written one. The
      // fourth case, for example, has to drop keys 3 and 4 left by the third.
      EXPECT_EQ(profile.HasKey("Recent Folder List", key), !c.After[n].empty()) << c.Name << " " << key;
    }
  }
  // The result counts from 1 like the key names, so 0 is free to mean that no entry matches. The
  // comparison ignores case.
  EXPECT_EQ(RecentFolderIndex(Settings, "A"), 0);
  Settings.RecentFolders = {"x", "Folder >> There", "", ""};
  EXPECT_EQ(RecentFolderIndex(Settings, "folder >> THERE"), 2);
}

// While a batch list is active the options belong to its rows, and a save stores those of row 1
// and not the ones set in the context. CheckArchive is on by default, so the 0 in the file can
// only come from the row.
TEST_F(ConfigFileTest, WithAnActiveBatchListTheSavedOptionsAreRowOnes) {
  FillActiveRow(1, Tree.Path("src"), Tree.Path("dst"));
  Settings.Batch.Active.SetCell(1, kColAttributes, "1");  // read-only only
  Settings.Batch.RunBatchListEnabled = true;
  Ctx().Options.RunBatchList = true;
  ASSERT_TRUE(WriteConfigFile(Ctx(), Settings, Faults, DefaultConfig()));
  const ProfileFile profile = Written(DefaultConfig());
  EXPECT_EQ(profile.ReadString("File Options", "CheckArchive", ""), "0");
  EXPECT_EQ(profile.ReadString("File Options", "CheckReadOnly", ""), "1");
  EXPECT_EQ(Settings.Batch.Display.SyncButtonCaption, "&Synchronize Batch List");
}

// A file counts as a configuration if it has a Compile Date that is not empty; the text itself
// does not matter. Both loading commands have to refuse other files without changing an option,
// and they differ in whether they say so.
TEST_F(ConfigFileTest, AFileWithoutCompileDateIsNotLoaded) {
  struct Case {
    const char* Text;
    bool Recognised;
  } cases[] = {
      {"[Misc Options]\nCompile Date=April 14, 1997\n[File Options]\nCheckArchive=0\n", true},
      {"[misc options]\ncompile date=anything\n[File Options]\nCheckArchive=0\n", true},
      {"[Misc Options]\nCompile Date=\n[File Options]\nCheckArchive=0\n", false},
      {"[File Options]\nCheckArchive=0\n", false},
      {"not a profile at all\x01\x02", false},
  };
  for (const Case& c : cases) {
    SettingsFixture f;
    f.WriteHomeFile("x.cfg", c.Text);
    const std::string path = f.Home.Path("x.cfg");
    EXPECT_EQ(HasCompileDate(f.Faults, path), c.Recognised) << c.Text;
    EXPECT_EQ(LoadSwitchSettings(f.Ctx(), f.Settings, f.Faults, path, f.DefaultConfig()), c.Recognised);
    EXPECT_TRUE(f.Host.Boxes.empty()) << "-C stays silent";
    // Set again because the load by switch just above has already cleared it for a recognised
    // file. Without this the check below could not tell whether the menu command loaded anything.
    f.Ctx().Options.CheckArchive = true;
    EXPECT_EQ(LoadSettingsCommand(f.Ctx(), f.Settings, f.Faults, path, f.DefaultConfig()), c.Recognised);
    EXPECT_EQ(f.Ctx().Options.CheckArchive, !c.Recognised) << c.Text;
    if (!c.Recognised) {
      EXPECT_EQ(f.BoxTexts(), std::vector<std::string>{"Unrecognizable Configurtation File!"});
      EXPECT_EQ(f.Refreshes, 0);
    }
  }
  // A file that does not exist is simply no configuration, and asking about it is no error.
  EXPECT_FALSE(HasCompileDate(Faults, Home.Path("missing.cfg")));
}

// Makes one disk operation fail at a time and expects a message, the old content unchanged and
// nothing else left in the folder.
TEST_F(ConfigFileTest, AFileThatCannotBeWrittenStaysAsItWas) {
  const std::string before = "[Misc Options]\r\nCompile Date=April 14, 1997\r\n[Mine]\r\nkeep=1\r\n";
  struct Case {
    platform::FaultOp Op;
    // Rename is among them because the new text is moved into place at the end. Read is there
    // because the old file has to be read for its foreign lines: if a failed read passed for an
    // empty file, the save would wipe them out.
    int Error;
  } cases[] = {{platform::FaultOp::OpenWrite, EACCES}, {platform::FaultOp::Write, ENOSPC},
               {platform::FaultOp::Rename, EACCES}, {platform::FaultOp::Read, EIO}};
  for (const Case& c : cases) {
    WriteHomeFile("RU35Dav.CFG", before);
    Host.Boxes.clear();
    Faults.Clear();
    // Armed after the file is put back and the earlier fault cleared, so that the failure hits the
    // save and not the preparation.
    Faults.FailNth(c.Op, 1, c.Error);
    EXPECT_FALSE(WriteConfigFile(Ctx(), Settings, Faults, DefaultConfig()));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Unable to write to " + DefaultConfig()});
    EXPECT_EQ(Home.Read("RU35Dav.CFG"), before);
    // The file must be alone in the folder, so a partly written one under another name has to be
    // removed after the failure.
    EXPECT_EQ(Home.List(), std::vector<std::string>{"RU35Dav.CFG"});
  }
}

// A retry field that is no number ends the save at its key. What came before it is still stored,
// and the keys after it are missing. A load is more lenient and takes the default for such a
// value.
TEST_F(ConfigFileTest, ANumberFieldThatIsNoNumberStopsTheSaveAtItsKey) {
  struct Case {
    std::string Attempts;
    std::string Interval;
    std::string Shown;
    bool AttemptsWritten;
  } cases[] = {{"three", "60", "three", false}, {"3", "1 min", "1 min", true}, {"", "60", "", false}};
  for (const Case& c : cases) {
    SettingsFixture f;
    f.WriteHomeFile("RU35Dav.CFG", "[Mine]\nkeep=1\n");
    f.Settings.DeviceName = "modem";
    f.Settings.RedialAttempts = c.Attempts;
    f.Settings.RedialInterval = c.Interval;
    // False does not mean here that the file is unchanged, as it does after a disk error: the
    // checks below find the keys written up to the faulty one.
    EXPECT_FALSE(WriteConfigFile(f.Ctx(), f.Settings, f.Faults, f.DefaultConfig()));
    EXPECT_EQ(f.BoxTexts(), std::vector<std::string>{"'" + c.Shown + "' is not a valid integer value"});
    const ProfileFile profile = ProfileFile::Load(f.Disk, f.DefaultConfig());
    EXPECT_EQ(profile.ReadString("Mine", "keep", ""), "1");
    EXPECT_EQ(profile.ReadString("Misc Options", "Compile Date", ""), kCompileDate);
    EXPECT_EQ(profile.ReadString("Dial-Up Options", "Device Name", ""), "modem");
    // Attempts come before the interval. With 3 and 1 min the attempts are stored and the save
    // stops one key later; with three or an empty field it stops at the attempts.
    EXPECT_EQ(profile.HasKey("Dial-Up Options", "Retry Attempts"), c.AttemptsWritten);
    EXPECT_FALSE(profile.HasKey("Dial-Up Options", "Retry Interval Seconds"));
    EXPECT_FALSE(profile.HasKey("Dial-Up Options", "Use PhoneBook Entry"));
  }
}

// An active batch list holds back the save even when saving on exit is switched on. Not saving by
// choice counts as success, so the result is true in each case and closing can go on.
TEST_F(ConfigFileTest, ClosingSavesOnlyWhenAskedAndNoBatchListIsActive) {
  struct Case {
    bool SaveOnExit;
    bool RunBatchList;
    bool Saved;
  } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
  for (const Case& c : cases) {
    // Removed before each case, so that a file found afterwards was written by this call.
    Home.Remove("RU35Dav.CFG");
    Settings.SaveSettingsOnExit = c.SaveOnExit;
    Ctx().Options.RunBatchList = c.RunBatchList;
    EXPECT_TRUE(SaveSettingsOnClose(Ctx(), Settings, Faults, DefaultConfig()));
    EXPECT_EQ(Home.Exists("RU35Dav.CFG"), c.Saved);
  }
}

TEST_F(ConfigFileTest, LogNamesStayInTheProgramFolder) {
  // A victim beside the program folder, longer than any limit.
  Tree.AddSizedFile("victim.txt", 500);
  Tree.AddSizedFile("victim2.txt", 500);
  const std::string up = "../" + std::string(Tree.Root()).substr(std::string(Tree.Root()).rfind('/') + 1) + "/";
  // What follows the last slash is kept, so /etc/passwd becomes passwd. Where that leaves no
  // usable file name, as with logs/ or two points, the default name is taken.
  struct Case {
    std::string Given;
    std::string Expected;
  } cases[] = {
      {up + "victim.txt", "victim.txt"}, {"/etc/passwd", "passwd"}, {"logs/", "Halvoren.Log"},
      {"..", "Halvoren.Log"},            {"Night.Log", "Night.Log"},
  };
  for (const Case& c : cases) {
    Load("logs.cfg", "[Report Options]\nLogFileName=" + c.Given + "\nPreReportFileName=" + up +
                         "victim2.txt\nLogSize=1\n");
    EXPECT_EQ(Ctx().LogOptions.LogFileName, c.Expected) << c.Given;
    EXPECT_EQ(Ctx().LogOptions.PreReportFileName, "victim2.txt");
    // The path in use is the program folder plus the reduced name, so the log is also written
    // there and not merely named so.
    EXPECT_EQ(Ctx().Log.SyncLogPath(), Home.Path(c.Expected)) << c.Given;
  }
  EXPECT_TRUE(Tree.Exists("victim.txt")) << "the size limit deleted a file outside the program folder";
  EXPECT_TRUE(Tree.Exists("victim2.txt"));
}

// Saves once without and once with a dial-up password and looks at the permission bits on disk.
// The stored password is only scrambled, so the file must be closed to other users.
TEST_F(ConfigFileTest, AConfigurationHoldingAPasswordIsWrittenForItsOwnerAlone) {
  for (const std::string& password : {std::string(), std::string("dial secret")}) {
    Settings.PassWord = password;
    // The length goes into the name, giving cfg0.CFG and cfg11.CFG. Each save thus creates a new
    // file and does not take over the permissions of the other.
    const std::string path = Home.Path("cfg" + std::to_string(password.size()) + ".CFG");
    ASSERT_TRUE(WriteConfigFile(Ctx(), Settings, Faults, path));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    if (password.empty()) {
      // Asks for at least one bit for group or others and names no exact mode, since the usual
      // bits depend on the umask of the process.
      EXPECT_NE(info.st_mode & 0077, 0u) << "a file without a secret keeps the usual bits";
    } else {
      EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
  }
}

}  // namespace
}  // namespace halvoren::settings
