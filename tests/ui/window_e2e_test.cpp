// End-to-end runs of the built Halvoren32 with a display: a private Xvfb server, the window
// driven by its access keys through xdotool, and the status line read from the file that the
// test build of the program writes under HALVOREN_STATUS_FILE. Skipped when Xvfb or xdotool is
// missing.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix_file_system.h"
#include "settings/password.h"
#include "support/child_exit.h"
#include "support/read_back.h"
#include "support/temp_tree.h"

extern char** environ;

namespace halvoren {
namespace {

using namespace std::chrono_literals;
using testing::HasLineStartingWith;
using testing::LocalTime;
using testing::ReadWhole;
using testing::SplitLines;
using testing::TempTree;

constexpr auto kTimeout = 120s;
constexpr std::int64_t kLargeFileSize = 300LL * 1024 * 1024;
constexpr std::int64_t kHeldAfterBytes = 1024 * 1024;

// A file's size and FNV-1a hash, so that large files are compared without printing them.
struct FileDigest {
  std::int64_t Size = -1;
  std::uint64_t Hash = 0;
  bool operator==(const FileDigest&) const = default;
};

void PrintTo(const FileDigest& digest, std::ostream* out) {
  *out << digest.Size << " bytes, hash " << std::hex << digest.Hash << std::dec;
}

FileDigest DigestOf(std::istream& in) {
  FileDigest digest;
  if (!in) return digest;
  digest.Size = 0;
  digest.Hash = 14695981039346656037ull;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      digest.Hash = (digest.Hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
    }
    digest.Size += in.gcount();
  }
  return digest;
}

// Size -1 when the file cannot be read.
FileDigest DigestOfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return DigestOf(file);
}

FileDigest DigestOfText(const std::string& text) {
  std::istringstream in(text);
  return DigestOf(in);
}

std::string OnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + tool;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = kTimeout) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return condition();
}

// The process at the other end of a connection to the Unix socket `path` (a leading '\0'
// names an abstract one); 0 when nothing answers there.
pid_t PeerOf(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t length = std::min(path.size(), sizeof(address.sun_path));
  path.copy(address.sun_path, length);
  ucred peer{};
  socklen_t size = sizeof peer;
  const auto addressSize = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
  const bool answered = connect(fd, reinterpret_cast<sockaddr*>(&address), addressSize) == 0 &&
                        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
  close(fd);
  return answered ? peer.pid : 0;
}

// Display `number` is `server`'s: its socket in /tmp/.X11-unix, and the abstract one that
// clients try first, lead to that process.
bool ServedBy(const std::string& number, pid_t server) {
  const std::string path = "/tmp/.X11-unix/X" + number;
  const pid_t abstract = PeerOf(std::string(1, '\0') + path);
  return PeerOf(path) == server && (abstract == 0 || abstract == server);
}

// A started process with its own environment; standard error goes to a file.
class Process {
 public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() { Stop(SIGKILL); }

  // Ends the process with `signal`; one that has not ended five seconds later is killed.
  void Stop(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    (void)Wait(5s);
  }

  // `extraFd` is handed to the child as file descriptor 3 when not negative.
  bool Start(std::vector<std::string> argv, const std::vector<std::string>& env, const std::string& errPath,
             int extraFd = -1) {
    std::vector<char*> argp, envp;
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    for (std::string& e : envCopy) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    const int error = posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) pid_ = 0;
    return error == 0;
  }

  // The exit status, 128 + the signal for a killed process, -1 when it did not end in time.
  int Wait(std::chrono::milliseconds limit = kTimeout) { return testing::WaitForExit(pid_, limit, 10ms); }

  [[nodiscard]] pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
};

class WindowE2ETest : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = OnPath("Xvfb");
    xdotool_ = OnPath("xdotool");
    if (xvfb_.empty() || xdotool_.empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    std::string why;
    for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) {
      if (!StartServer(why)) server_.Stop(SIGTERM);
    }
    ASSERT_FALSE(display_.empty()) << why << "\n" << ReadWhole(Tree.Path("xvfb.err"));
    Tree.AddFolder("home");
    Tree.AddFolder("runtime");
    std::filesystem::permissions(Tree.Path("runtime"), std::filesystem::perms::owner_all);
  }

  void TearDown() override {
    if (HasFailure() && !display_.empty() && !ServedBy(display_.substr(1), server_.Pid())) {
      ADD_FAILURE() << "display " << display_ << " is no longer served by this test's own X server\n"
                    << ReadWhole(Tree.Path("xvfb.err"));
    }
    // Ended by SIGTERM, the server removes its socket from the shared /tmp/.X11-unix.
    server_.Stop(SIGTERM);
  }

  std::vector<std::string> Env() const {
    std::vector<std::string> env = {"DISPLAY=" + display_, "HALVOREN_HOME=" + Tree.Path("home"),
                                    "HALVOREN_STATUS_FILE=" + StatusPath(), "QT_QPA_PLATFORM=xcb", "LC_ALL=C",
                                    "XDG_RUNTIME_DIR=" + Tree.Path("runtime")};
    for (const char* name : {"TZ", "PATH", "HOME", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    return env;
  }

  // A private X server: Xvfb picks a free display itself and writes its number to descriptor
  // 3 once it is ready. Servers started by others with a fixed number do not see that number as
  // taken (the server writes no lock file then), so the display counts as this test's only when
  // both its sockets are answered by this server. Without -noreset the server would start over
  // whenever its last client leaves, dropping a client that is just connecting.
  bool StartServer(std::string& why) {
    const std::string numberFile = Tree.Path("display");
    const int fd = open(numberFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
      why = "cannot write " + numberFile;
      return false;
    }
    const bool started = server_.Start(
        {xvfb_, "-displayfd", "3", "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-fbdir",
         Tree.Path("")}, {},
        Tree.Path("xvfb.err"), fd);
    close(fd);
    if (!started) {
      why = "Xvfb could not be started";
      return false;
    }
    if (!WaitFor([&] { return ReadWhole(numberFile).find('\n') != std::string::npos; }, 20s)) {
      why = "Xvfb named no display";
      return false;
    }
    const std::string number = SplitLines(ReadWhole(numberFile)).front();
    if (!ServedBy(number, server_.Pid())) {
      why = "display :" + number + " is answered by another process";
      return false;
    }
    display_ = ":" + number;
    return true;
  }

  // The distinct colours of a rectangle of the screen, read from the server's frame buffer (an XWD
  // image that -fbdir keeps in a file: a big-endian header, then the colour map, then the pixels
  // in the server's byte order).
  [[nodiscard]] std::size_t ColoursOnScreen(int x, int y, int width, int height) const {
    std::ifstream file(Tree.Path("Xvfb_screen0"), std::ios::binary);
    std::uint32_t header[25] = {};
    for (std::uint32_t& field : header) {
      unsigned char bytes[4] = {};
      file.read(reinterpret_cast<char*>(bytes), 4);
      field = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
    }
    const std::uint32_t headerSize = header[0], bitsPerPixel = header[11], bytesPerLine = header[12];
    const std::uint32_t colourMapEntries = header[19];
    if (!file || bitsPerPixel != 32) return 0;
    std::vector<std::uint32_t> seen;
    for (int row = y; row < y + height; ++row) {
      std::vector<std::uint32_t> line(static_cast<std::size_t>(width));
      file.seekg(static_cast<std::streamoff>(headerSize + colourMapEntries * 12 + std::uint64_t{bytesPerLine} * row) + x * 4);
      file.read(reinterpret_cast<char*>(line.data()), static_cast<std::streamsize>(line.size() * 4));
      if (!file) return 0;
      for (std::uint32_t pixel : line) {
        pixel &= 0xffffff;
        if (std::find(seen.begin(), seen.end(), pixel) == seen.end()) seen.push_back(pixel);
      }
    }
    return seen.size();
  }

  [[nodiscard]] std::string StatusPath() const { return Tree.Path("status.txt"); }
  [[nodiscard]] std::vector<std::string> Statuses() const { return SplitLines(ReadWhole(StatusPath())); }
  [[nodiscard]] bool LastStatusIs(const std::string& text) const {
    const std::vector<std::string> lines = Statuses();
    return !lines.empty() && lines.back() == text;
  }
  [[nodiscard]] bool StatusSeen(const std::string& head) const { return HasLineStartingWith(Statuses(), head); }

  bool StartProgram(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {HALVOREN32_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return program_.Start(argv, Env(), Tree.Path("program.err"));
  }

  // xdotool with the test's display; its standard output.
  std::string Xdo(const std::vector<std::string>& arguments) {
    std::string command = "DISPLAY=" + display_ + " '" + xdotool_ + "'";
    for (const std::string& a : arguments) command += " '" + a + "'";
    command += " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"); pipe != nullptr) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
      pclose(pipe);
    }
    return out;
  }

  // The window whose whole title is `title`, given the input focus; empty when none shows.
  std::string FocusWindow(const std::string& title) {
    std::string id;
    WaitFor([&] {
      const std::vector<std::string> found = SplitLines(Xdo({"search", "--onlyvisible", "--name", "^" + title + "$"}));
      if (found.empty()) return false;
      id = found.front();
      return true;
    }, 30s);
    if (!id.empty()) Xdo({"windowfocus", "--sync", id});
    return id;
  }

  [[nodiscard]] bool Visible(const std::string& title) {
    return !Xdo({"search", "--onlyvisible", "--name", "^" + title + "$"}).empty();
  }

  // The splash is shown for about two seconds after start; the automatic start follows its end.
  void WaitForTheStart() {
    ASSERT_TRUE(WaitFor([&] { return LastStatusIs("Ready"); }, 30s)) << ProgramErr();
    (void)WaitFor([&] { return Visible("About Halvoren"); }, 10s);
    ASSERT_TRUE(WaitFor([&] { return !Visible("About Halvoren"); }, 30s));
  }

  void PressKeys(const std::string& title, const std::string& keys) {
    ASSERT_FALSE(FocusWindow(title).empty()) << "no window \"" << title << "\"";
    Xdo({"key", "--delay", "50", keys});
  }

  // Opens a menu of the main window by its access key and, once the menu is on the screen,
  // chooses its item by the item's key: on a slow machine a key pressed before the menu shows
  // goes to the window instead. The menu is a window that was not there before (one still
  // closing, such as a dialog's completer popup, must not hide it), and keys lost to a window
  // still taking its focus are pressed again while no new window shows.
  void ChooseFromMenu(const std::string& window, const std::string& menuKeys, const std::string& itemKey) {
    const std::vector<std::string> before = ProgramWindows();
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
      PressKeys(window, menuKeys);
      opened = WaitFor([&] { return NewWindowSince(before); }, 10s);
    }
    ASSERT_TRUE(opened) << "the menu did not open";
    Xdo({"key", "--delay", "100", itemKey});
  }

  [[nodiscard]] std::vector<std::string> ProgramWindows() {
    return SplitLines(Xdo({"search", "--onlyvisible", "--class", "Halvoren"}));
  }

  // The titles of the program's windows on the screen, for a failure's message.
  [[nodiscard]] std::string WindowNames() {
    std::string names = "windows shown:\n";
    for (const std::string& id : ProgramWindows()) names += "  " + id + " \"" + Xdo({"getwindowname", id}) + "\"\n";
    return names;
  }

  [[nodiscard]] bool NewWindowSince(const std::vector<std::string>& before) {
    for (const std::string& id : ProgramWindows()) {
      if (std::find(before.begin(), before.end(), id) == before.end()) return true;
    }
    return false;
  }

  // How far the program has read the file at `path`; -1 while it does not hold it open.
  [[nodiscard]] std::int64_t ReadPosition(const std::string& path) const {
    const std::string process = "/proc/" + std::to_string(program_.Pid());
    std::error_code error;
    for (std::filesystem::directory_iterator fd(process + "/fd", error), end; !error && fd != end;
         fd.increment(error)) {
      std::error_code linkError;
      if (std::filesystem::read_symlink(fd->path(), linkError) != path) continue;
      std::ifstream info(process + "/fdinfo/" + fd->path().filename().string());
      for (std::string key; info >> key;) {
        std::int64_t value = 0;
        info >> value;
        if (key == "pos:") return value;
      }
    }
    return -1;
  }

  // Whether the program holds a change watch on the folder at `path`: an inotify descriptor
  // whose record names the folder's inode (the window's only inotify user is the monitor).
  [[nodiscard]] bool WatchesFolder(const std::string& path) const {
    struct stat folder {};
    if (stat(path.c_str(), &folder) != 0) return false;
    std::ostringstream inode;
    inode << "ino:" << std::hex << folder.st_ino;
    const std::string process = "/proc/" + std::to_string(program_.Pid());
    std::error_code error;
    for (std::filesystem::directory_iterator fd(process + "/fd", error), end; !error && fd != end;
         fd.increment(error)) {
      std::error_code linkError;
      if (std::filesystem::read_symlink(fd->path(), linkError) != "anon_inode:inotify") continue;
      std::ifstream info(process + "/fdinfo/" + fd->path().filename().string());
      for (std::string word; info >> word;) {
        if (word == inode.str()) return true;
      }
    }
    return false;
  }

  // Freezes the program as soon as it has read `bytes` of the file at `path`; false when it
  // ended first.
  bool FreezeOnceRead(const std::string& path, std::int64_t bytes) {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    const std::string process = "/proc/" + std::to_string(program_.Pid());
    while (ReadPosition(path) < bytes) {
      if (std::chrono::steady_clock::now() > deadline || !std::filesystem::exists(process)) return false;
      std::this_thread::sleep_for(100us);
    }
    return Freeze();
  }

  bool Freeze() {
    if (program_.Pid() <= 0) return false;
    kill(program_.Pid(), SIGSTOP);
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(program_.Pid()), &info, WSTOPPED | WEXITED | WNOWAIT) != 0) return false;
    return info.si_code == CLD_STOPPED;
  }

  void Thaw() {
    if (program_.Pid() > 0) kill(program_.Pid(), SIGCONT);
  }

  // Lets the frozen program go a millisecond at a time until `condition` holds while it is
  // frozen; false when it ended first or the condition never came.
  bool StepUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Thaw();
      std::this_thread::sleep_for(1ms);
      if (!Freeze()) return false;
    }
    return true;
  }

  std::string ProgramErr() const { return ReadWhole(Tree.Path("program.err")); }

  TempTree Tree;
  Process program_;

 private:
  std::string xvfb_;
  std::string xdotool_;
  std::string display_;
  Process server_;
};

constexpr const char* kMainTitle = "Halvoren Version " HALVOREN_VERSION;

TEST_F(WindowE2ETest, SynchronizeByItsAccessKeyCopiesTheTreeAndWritesTheLog) {
  Tree.AddFile("Data/notes.txt", "first notes\n", LocalTime(2022, 4, 1));
  Tree.AddFile("Data/deep/inner/list.txt", "a list\n", LocalTime(2022, 4, 2));
  Tree.AddFile("Backup/Data/notes.txt", "older notes\n", LocalTime(2020, 1, 1));
  // Folders on the command line point the panels; the window waits for the user.
  ASSERT_TRUE(StartProgram({Tree.Path("Data"), Tree.Path("Backup")}));
  WaitForTheStart();
  // To the "Synchronize" page through the View menu, then its command by its access key.
  PressKeys(kMainTitle, "alt+v");
  Xdo({"key", "--delay", "100", "s"});
  PressKeys(kMainTitle, "alt+s");
  ASSERT_TRUE(WaitFor([&] { return LastStatusIs("Done!"); })) << ProgramErr();

  EXPECT_EQ(Tree.Read("Backup/Data/notes.txt"), "first notes\n");
  EXPECT_EQ(Tree.Read("Backup/Data/deep/inner/list.txt"), "a list\n");
  const std::string log = ReadWhole(Tree.Path("home/Halvoren.Log"));
  EXPECT_NE(log.find("Synchronization Started: "), std::string::npos) << log;
  EXPECT_NE(log.find("list.txt"), std::string::npos) << log;
  EXPECT_NE(log.find("notes.txt"), std::string::npos) << log;

  PressKeys(kMainTitle, "alt+x");
  EXPECT_EQ(program_.Wait(), 0) << ProgramErr();
}

// Synchronize pressed the moment the window appears, during the splash, finds no command to run
// on folders the panels do not hold yet; once the start has pointed them, the press runs on them.
TEST_F(WindowE2ETest, SynchronizePressedAsTheWindowAppearsRunsOnlyOnTheFoldersItShows) {
  Tree.AddFile("Data/notes.txt", "first notes\n", LocalTime(2022, 4, 1));
  Tree.AddFolder("Backup");
  ASSERT_TRUE(StartProgram({Tree.Path("Data"), Tree.Path("Backup")}));
  ASSERT_FALSE(FocusWindow(kMainTitle).empty()) << ProgramErr();
  Xdo({"key", "--delay", "50", "alt+v", "s", "alt+s"});
  ASSERT_TRUE(Visible("About Halvoren")) << "the keys came after the splash";
  WaitForTheStart();

  // A refused run says why in a box first, then on the status line.
  const bool boxShown = Visible("Halvoren");
  if (boxShown) {
    PressKeys("Halvoren", "Return");
    (void)WaitFor([&] { return StatusSeen("Run not started"); }, 10s);
  }
  EXPECT_FALSE(boxShown) << "a message box was waiting";
  EXPECT_FALSE(StatusSeen("Run not started")) << ReadWhole(StatusPath());
  EXPECT_FALSE(Tree.Exists("Backup/Data"));

  PressKeys(kMainTitle, "alt+s");
  ASSERT_TRUE(WaitFor([&] { return LastStatusIs("Done!"); })) << ReadWhole(StatusPath()) << ProgramErr();
  EXPECT_EQ(Tree.Read("Backup/Data/notes.txt"), "first notes\n");

  PressKeys(kMainTitle, "alt+x");
  EXPECT_EQ(program_.Wait(), 0) << ProgramErr();
}

TEST_F(WindowE2ETest, StopDuringALargeCopyKeepsTheOldTargetWhole) {
  Tree.AddSizedFile("Big/large.bin", kLargeFileSize, LocalTime(2023, 6, 1), 5);
  const std::string old = "the old copy, which must survive a stopped update\n";
  Tree.AddFile("Backup/Big/large.bin", old, LocalTime(2019, 1, 1));
  ASSERT_TRUE(StartProgram({Tree.Path("Big"), Tree.Path("Backup")}));
  WaitForTheStart();
  PressKeys(kMainTitle, "alt+v");
  Xdo({"key", "--delay", "100", "s"});
  PressKeys(kMainTitle, "alt+s");
  // The source is held from its first megabyte until Stop has been asked: the program is frozen
  // while the Stop key is queued, then let go a millisecond at a time until the question shows
  // (it halts the copy), so the press lands in the middle of the copy on any machine. Stop
  // shares the access key with the disabled Synchronize command.
  const std::string source = std::filesystem::canonical(Tree.Path("Big/large.bin")).string();
  ASSERT_TRUE(FreezeOnceRead(source, kHeldAfterBytes)) << ProgramErr();
  ASSERT_FALSE(FocusWindow(kMainTitle).empty());
  Xdo({"key", "alt+s"});
  ASSERT_TRUE(StepUntil([&] { return Visible("Halvoren"); })) << ProgramErr();
  const std::int64_t read = ReadPosition(source);
  Thaw();
  ASSERT_GE(read, 0) << "the source was no longer open when Stop was asked";
  ASSERT_LT(read, kLargeFileSize) << "the copy ran to its end before Stop was asked";
  PressKeys("Halvoren", "alt+y");
  ASSERT_TRUE(WaitFor([&] { return StatusSeen("Done"); })) << ProgramErr();

  EXPECT_EQ(DigestOfFile(Tree.Path("Backup/Big/large.bin")), DigestOfText(old));
  EXPECT_EQ(Tree.List("Backup"), (std::vector<std::string>{"Big", "Big/large.bin"}));
  EXPECT_NE(ReadWhole(Tree.Path("home/Halvoren.Log")).find("Synchronization Stopped: "), std::string::npos);

  PressKeys(kMainTitle, "alt+x");
  EXPECT_EQ(program_.Wait(), 0) << ProgramErr();
}

// Alt+O opens the Options menu at the first press, though the Options button is on the screen
// too: "S" in the menu then unchecks "Save Settings On Exit", and Exit saves nothing.
TEST_F(WindowE2ETest, TheOptionsMenuOpensAtTheFirstPressOfItsKey) {
  Tree.AddFile("Data/notes.txt", "notes\n", LocalTime(2022, 4, 1));
  Tree.AddFolder("Backup");
  ASSERT_TRUE(StartProgram({Tree.Path("Data"), Tree.Path("Backup")}));
  WaitForTheStart();
  PressKeys(kMainTitle, "alt+o");
  Xdo({"key", "--delay", "100", "s"});
  PressKeys(kMainTitle, "alt+x");
  EXPECT_EQ(program_.Wait(), 0) << ProgramErr();
  EXPECT_FALSE(Tree.Exists("home/RU35Dav.CFG")) << "the settings were saved on exit";
}

// Saved with the monitor on, the window watches the source folder it was started on and
// synchronises a file dropped into it, asking nothing.
TEST_F(WindowE2ETest, ASavedMonitorWatchesTheSourceItStartsOn) {
  Tree.AddFile("home/RU35Dav.CFG", "[Pro Options]\r\nReal-Time Monitoring=1\r\n");
  Tree.AddFile("Inbox/first.txt", "first\n", LocalTime(2022, 1, 1));
  Tree.AddFolder("Outbox");
  ASSERT_TRUE(StartProgram({Tree.Path("Inbox"), Tree.Path("Outbox")}));
  WaitForTheStart();
  // The monitor moves to the folder the automatic start points the panel at, a moment after the
  // splash has gone.
  ASSERT_TRUE(WaitFor([&] { return WatchesFolder(Tree.Path("Inbox")); }, 30s)) << ProgramErr();
  Tree.AddFile("Inbox/dropped.txt", "dropped\n");
  ASSERT_TRUE(WaitFor([&] { return Tree.Exists("Outbox/Inbox/dropped.txt") && LastStatusIs("Ready"); }, 30s))
      << ProgramErr();
  EXPECT_EQ(Tree.Read("Outbox/Inbox/dropped.txt"), "dropped\n");
  EXPECT_EQ(Tree.Read("Outbox/Inbox/first.txt"), "first\n");
  EXPECT_FALSE(Visible("Halvoren")) << "a message box is waiting";

  PressKeys(kMainTitle, "alt+x");
  EXPECT_EQ(program_.Wait(), 0) << ProgramErr();
}

struct UnattendedCase {
  const char* Label;
  const char* Switch;
  bool Copies;
  const char* Summary;
};

class UnattendedWindowTest : public WindowE2ETest, public ::testing::WithParamInterface<UnattendedCase> {};

// The unattended starts with a display run in the window and end by themselves, with the
// console's summary and status.
TEST_P(UnattendedWindowTest, RunsInTheWindowAndEndsWithTheConsolesStatus) {
  const UnattendedCase& c = GetParam();
  Tree.AddFile("Docs/a.txt", "alpha\n", LocalTime(2022, 1, 1));
  Tree.AddFile("Docs/sub/b.txt", "beta\n", LocalTime(2022, 1, 2));
  Tree.AddFolder("Target");
  ASSERT_TRUE(StartProgram({Tree.Path("Docs"), Tree.Path("Target"), c.Switch}));
  ASSERT_EQ(program_.Wait(), 0) << ProgramErr();
  EXPECT_NE(ProgramErr().find(c.Summary), std::string::npos) << ProgramErr();
  EXPECT_TRUE(StatusSeen("Working")) << "the run did not go through the window";
  if (c.Copies) {
    EXPECT_EQ(Tree.Read("Target/Docs/a.txt"), "alpha\n");
    EXPECT_EQ(Tree.Read("Target/Docs/sub/b.txt"), "beta\n");
  } else {
    EXPECT_FALSE(Tree.Exists("Target/Docs/a.txt"));
  }
}

INSTANTIATE_TEST_SUITE_P(Switches, UnattendedWindowTest,
                         ::testing::Values(UnattendedCase{"Autorun", "AUTORUN", true, "Done! 2 added, 0 updated"},
                                           UnattendedCase{"Hidden", "-X", true, "Done! 2 added, 0 updated"},
                                           UnattendedCase{"PreSync", "PRESYNC", false, "Pre-sync report: Done!"}),
                         [](const ::testing::TestParamInfo<UnattendedCase>& tested) { return tested.param.Label; });

// A bad start says why, with a display as without one, before any window opens.
TEST_F(WindowE2ETest, AnUnattendedStartWithAMissingTargetIsRefused) {
  Tree.AddFile("Docs/a.txt", "alpha\n");
  ASSERT_TRUE(StartProgram({Tree.Path("Docs"), Tree.Path("Nowhere"), "AUTORUN"}));
  EXPECT_EQ(program_.Wait(), 3);
  EXPECT_NE(ProgramErr().find("could not start: target folder does not exist"), std::string::npos) << ProgramErr();
  EXPECT_TRUE(Statuses().empty());
}

// A run with messages ends "Done: There are messages!"; a right click on the status line opens
// the report window on its "Messages" page, and that page saved by its keys holds the message.
TEST_F(WindowE2ETest, ARightClickOnTheStatusLineShowsTheRunsMessages) {
  // Same time, different sizes: the run says so on the Messages page and leaves the file.
  Tree.AddFile("Data/notes.txt", "notes\n", LocalTime(2022, 4, 1));
  Tree.AddFile("Backup/Data/notes.txt", "other notes\n", LocalTime(2022, 4, 1));
  ASSERT_TRUE(StartProgram({Tree.Path("Data"), Tree.Path("Backup")}));
  WaitForTheStart();
  PressKeys(kMainTitle, "alt+v");
  Xdo({"key", "--delay", "100", "s"});
  PressKeys(kMainTitle, "alt+s");
  ASSERT_TRUE(WaitFor([&] { return LastStatusIs("Done: There are messages!"); })) << ProgramErr();
  constexpr const char* kReportTitle = "Halvoren - Expanded Reporting Screen";
  EXPECT_FALSE(Visible(kReportTitle));

  // The status line is the left part of the message bar along the window's bottom edge.
  const std::string main = FocusWindow(kMainTitle);
  ASSERT_FALSE(main.empty());
  int width = 0;
  int height = 0;
  for (const std::string& line : SplitLines(Xdo({"getwindowgeometry", "--shell", main}))) {
    if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
    if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
  }
  ASSERT_GT(height, 40);
  Xdo({"mousemove", "--window", main, "--sync", "40", std::to_string(height - 14)});
  Xdo({"click", "3"});
  ASSERT_TRUE(WaitFor([&] { return Visible(kReportTitle); }, 30s)) << "width " << width << "\n" << ProgramErr();

  // File, Save Report: the dialog proposes the page's own name in the program folder.
  PressKeys(kReportTitle, "alt+f");
  Xdo({"key", "--delay", "100", "s"});
  ASSERT_TRUE(WaitFor([&] { return Visible("Save Report"); }, 30s));
  PressKeys("Save Report", "Return");
  ASSERT_TRUE(WaitFor([&] { return Tree.Exists("home/Messages.HVR"); }, 30s)) << ProgramErr();
  ASSERT_TRUE(WaitFor([&] { return !Visible("Save Report"); }, 30s));
  const std::vector<std::string> saved = SplitLines(ReadWhole(Tree.Path("home/Messages.HVR")));
  ASSERT_GE(saved.size(), 2U);
  EXPECT_EQ(saved.front().rfind("Messages\t", 0), 0U) << saved.front();
  EXPECT_TRUE(HasLineStartingWith(saved, "File Size Discrepancy:    notes.txt")) << ReadWhole(Tree.Path("home/Messages.HVR"));

  PressKeys(kMainTitle, "alt+x");
  EXPECT_EQ(program_.Wait(), 0) << ProgramErr();
}

// A file of the source list, picked and dragged with the mouse onto the target list, is
// synchronised into the target folder once the question is answered, and only that file. The
// list is filled with files so that the pointer lands on one of them, whichever row it is.
TEST_F(WindowE2ETest, AFileDraggedOntoTheTargetListIsCopiedThere) {
  for (int i = 0; i < 40; ++i) {
    Tree.AddFile("Data/file-" + std::to_string(100 + i) + ".txt", "contents " + std::to_string(i) + "\n",
                 LocalTime(2022, 4, 1));
  }
  Tree.AddFolder("Backup");
  ASSERT_TRUE(StartProgram({Tree.Path("Data"), Tree.Path("Backup")}));
  WaitForTheStart();
  const std::string window = FocusWindow(kMainTitle);
  ASSERT_FALSE(window.empty()) << ProgramErr();
  int x = 0, y = 0, width = 0, height = 0;
  for (const std::string& line : SplitLines(Xdo({"getwindowgeometry", "--shell", window}))) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (key == "X") x = value;
    if (key == "Y") y = value;
    if (key == "WIDTH") width = value;
    if (key == "HEIGHT") height = value;
  }
  ASSERT_GT(width, 0);
  // Inside the source file list (the lower part of the left panel), and inside the target list.
  const int fromX = x + width / 18, fromY = y + height * 7 / 10;
  const int toX = x + width * 3 / 4, toY = y + height * 7 / 10;
  Xdo({"mousemove", "--sync", std::to_string(fromX), std::to_string(fromY)});
  Xdo({"click", "1"});
  std::this_thread::sleep_for(300ms);
  Xdo({"mousedown", "1"});
  for (int step = 1; step <= 20; ++step) {
    Xdo({"mousemove", "--sync", std::to_string(fromX + (toX - fromX) * step / 20), std::to_string(fromY)});
    std::this_thread::sleep_for(20ms);
  }
  Xdo({"mousemove", "--sync", std::to_string(toX), std::to_string(toY)});
  std::this_thread::sleep_for(200ms);
  Xdo({"mouseup", "1"});
  // The question "Are you sure you want to Synchronize Source file: ...?", answered Yes.
  ASSERT_TRUE(WaitFor([&] { return Visible("Halvoren"); }, 30s)) << ProgramErr();
  PressKeys("Halvoren", "alt+y");
  ASSERT_TRUE(WaitFor([&] { return !Tree.List("Backup").empty(); })) << ProgramErr();
  const std::vector<std::string> copied = Tree.List("Backup");
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(Tree.Read("Backup/" + copied.front()), Tree.Read("Data/" + copied.front()));
  const std::string log = ReadWhole(Tree.Path("home/Halvoren.Log"));
  EXPECT_NE(log.find("     1 Files added."), std::string::npos) << log;

  PressKeys(kMainTitle, "alt+x");
  EXPECT_EQ(program_.Wait(), 0) << ProgramErr();
}

// A batch list opened through the "Run Batch Lists" pane and run from the window leaves the
// targets and the log as the run without a window leaves them.
TEST_F(WindowE2ETest, ABatchListRunFromThePaneMatchesTheRunWithoutAWindow) {
  for (int row = 1; row <= 3; ++row) {
    const std::string n = std::to_string(row);
    Tree.AddFile("Src" + n + "/file" + n + ".txt", "row " + n + "\n", LocalTime(2022, 3, row));
    Tree.AddFile("Src" + n + "/sub/deep" + n + ".txt", "deep " + n + "\n", LocalTime(2022, 4, row));
    Tree.AddFile("Dst" + n + "/old" + n + ".txt", "kept " + n + "\n", LocalTime(2021, 1, 1));
  }
  std::string list = "Three rows\r\n";
  for (int row = 1; row <= 3; ++row) {
    const std::string n = std::to_string(row);
    list += n + "\t" + Tree.Path("Src" + n + "/") + "\t>\t" + Tree.Path("Dst" + n + "/") + "\t";
    for (int cell = 4; cell < 33; ++cell) list += "\t";
    list += "\r\n";
  }
  Tree.AddFile("lists/Three.SNC", list);
  const std::string listPath = Tree.Path("lists/Three.SNC");
  const auto targets = [&] {
    std::vector<std::string> all;
    for (int row = 1; row <= 3; ++row) {
      const std::string folder = "Dst" + std::to_string(row);
      for (const std::string& entry : Tree.List(folder)) {
        all.push_back(folder + "/" + entry + (Tree.IsFolder(folder + "/" + entry) ? "" : "=" + Tree.Read(folder + "/" + entry)));
      }
    }
    return all;
  };
  // Dates, times, sizes and free space differ from run to run; the rest of a log does not.
  const auto logWithoutFigures = [&](const std::string& home) {
    std::string text = ReadWhole(Tree.Path(home + "/Halvoren.Log"));
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
        while (i + 1 < text.size() && (std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0 ||
                                       text[i + 1] == ',' || text[i + 1] == '.' || text[i + 1] == ':')) {
          ++i;
        }
        out += '#';
      } else {
        out += text[i];
      }
    }
    return out;
  };

  // The run without a window, in a home of its own.
  Tree.AddFolder("console-home");
  {
    Process console;
    std::vector<std::string> env = {"HALVOREN_HOME=" + Tree.Path("console-home"), "LC_ALL=C"};
    for (const char* name : {"TZ", "PATH", "HOME"}) {
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    ASSERT_TRUE(console.Start({HALVOREN32_PATH, listPath, "AUTORUN"}, env, Tree.Path("console.err")));
    ASSERT_EQ(console.Wait(), 0) << ReadWhole(Tree.Path("console.err"));
  }
  const std::vector<std::string> expected = targets();
  const std::string expectedLog = logWithoutFigures("console-home");
  ASSERT_FALSE(expectedLog.empty());
  for (int row = 1; row <= 3; ++row) {
    const std::string n = std::to_string(row);
    ASSERT_TRUE(Tree.Exists("Dst" + n + "/Src" + n + "/sub/deep" + n + ".txt")) << ReadWhole(Tree.Path("console.err"));
  }
  // The targets as they were before.
  for (int row = 1; row <= 3; ++row) {
    const std::string n = std::to_string(row);
    std::filesystem::remove_all(Tree.Path("Dst" + n));
    Tree.AddFile("Dst" + n + "/old" + n + ".txt", "kept " + n + "\n", LocalTime(2021, 1, 1));
  }

  // The window: the option panes shown, the pane through the View menu, its Open, the file
  // typed into the dialog.
  ASSERT_TRUE(StartProgram({}));
  WaitForTheStart();
  PressKeys(kMainTitle, "alt+p");
  ChooseFromMenu(kMainTitle, "alt+v", "u");
  PressKeys(kMainTitle, "alt+n");
  ASSERT_FALSE(FocusWindow("Open Batch File").empty()) << ProgramErr();
  Xdo({"type", "--delay", "10", listPath});
  Xdo({"key", "--delay", "100", "Return"});
  ASSERT_TRUE(WaitFor([&] { return !Visible("Open Batch File"); }, 30s));
  // The Synchronize page, and its command, which now runs the batch list.
  ChooseFromMenu(kMainTitle, "alt+v", "s");
  PressKeys(kMainTitle, "alt+s");
  ASSERT_TRUE(WaitFor([&] { return StatusSeen("Done"); })) << ReadWhole(StatusPath()) << ProgramErr();

  EXPECT_EQ(targets(), expected);
  EXPECT_EQ(logWithoutFigures("home"), expectedLog);

  PressKeys(kMainTitle, "alt+x");
  EXPECT_EQ(program_.Wait(), 0) << ProgramErr();
}

// Started unattended for the tray, the program lives as an icon in a real notification area: the
// icon shows the program's picture, its tip shows under the pointer and counts down to the next
// run, a change in the source reaches the target at the next (shortened) minute, and Show and
// Exit through the icon's menu ask for the administrative password.
TEST_F(WindowE2ETest, AnUnattendedMinStartLivesInTheTrayAndRunsEveryMinute) {
  const std::string openbox = OnPath("openbox");
  const std::string trayer = OnPath("trayer");
  if (openbox.empty() || trayer.empty()) GTEST_SKIP() << "openbox or trayer is not installed";
  Tree.AddFile("Inbox/first.txt", "first\n", LocalTime(2022, 1, 1));
  Tree.AddFolder("Outbox");
  platform::PosixFileSystem fs;
  ASSERT_TRUE(settings::WritePasswordFile(fs, Tree.Path("home/"), "", "secret"));
  Process windowManager;
  Process tray;
  ASSERT_TRUE(windowManager.Start({openbox}, Env(), Tree.Path("openbox.err")));
  // A notification area started while the window manager is still taking the screen may not
  // show; on a busy machine it is given a second and a third start.
  bool trayShown = false;
  for (int start = 0; start < 3 && !trayShown; ++start) {
    tray.Stop(SIGKILL);
    ASSERT_TRUE(tray.Start({trayer, "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"},
                           Env(), Tree.Path("trayer.err")));
    trayShown = WaitFor([&] { return !Xdo({"search", "--onlyvisible", "--class", "trayer"}).empty(); }, 15s);
  }
  ASSERT_TRUE(trayShown) << ReadWhole(Tree.Path("trayer.err")) << ReadWhole(Tree.Path("openbox.err"));

  std::vector<std::string> env = Env();
  env.push_back("HALVOREN_MINUTE_SECONDS=4");
  ASSERT_TRUE(program_.Start({HALVOREN32_PATH, Tree.Path("Inbox"), Tree.Path("Outbox"), "AUTORUN", "MIN", "-S1"}, env,
                             Tree.Path("program.err")));
  ASSERT_TRUE(WaitFor([&] { return Tree.Exists("Outbox/Inbox/first.txt") && StatusSeen("Done"); }, 60s))
      << ProgramErr();

  // Only the icon shows: the window has no place on the desktop.
  std::string icon;
  std::vector<std::string> iconShown;
  ASSERT_TRUE(WaitFor([&] {
    iconShown = SplitLines(Xdo({"search", "--onlyvisible", "--class", "Halvoren"}));
    if (iconShown.size() != 1) return false;
    icon = iconShown.front();
    return true;
  }, 30s)) << ProgramErr() << [&] {
    std::string names = "windows shown:";
    for (const std::string& window : iconShown) names += " [" + Xdo({"getwindowname", window}) + "]";
    return names;
  }();
  EXPECT_FALSE(Visible(kMainTitle));
  // The icon shows the program's picture, not an empty square of the tray's colour.
  const auto geometryOf = [&](const std::string& window) {
    std::map<std::string, int> values;
    for (const std::string& line : SplitLines(Xdo({"getwindowgeometry", "--shell", window}))) {
      const std::size_t equals = line.find('=');
      if (equals != std::string::npos && line.compare(0, equals, "WINDOW") != 0) {
        values[line.substr(0, equals)] = std::stoi(line.substr(equals + 1));
      }
    }
    return values;
  };
  std::map<std::string, int> iconAt = geometryOf(icon);
  ASSERT_EQ(iconAt.count("WIDTH"), 1u) << Xdo({"getwindowgeometry", "--shell", icon});
  EXPECT_TRUE(WaitFor([&] { return ColoursOnScreen(iconAt["X"], iconAt["Y"], iconAt["WIDTH"], iconAt["HEIGHT"]) > 4; }, 10s))
      << ColoursOnScreen(iconAt["X"], iconAt["Y"], iconAt["WIDTH"], iconAt["HEIGHT"]) << " colours";
  // The pointer resting on the icon brings its tip up, whatever "Show Hints" says of the window.
  {
    const std::vector<std::string> before = ProgramWindows();
    bool tipShown = false;
    for (int attempt = 0; attempt < 3 && !tipShown; ++attempt) {
      Xdo({"mousemove", "--window", icon, "5", "5"});
      Xdo({"mousemove", "--window", icon, "11", "11"});
      tipShown = WaitFor([&] { return NewWindowSince(before); }, 5s);
    }
    EXPECT_TRUE(tipShown) << WindowNames();
    Xdo({"mousemove", "600", "600"});
    EXPECT_TRUE(WaitFor([&] { return ProgramWindows() == before; }, 20s)) << WindowNames();
  }

  // The tip counts the seconds down to the next run.
  const std::string tips = StatusPath() + ".tips";
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<std::string> lines = SplitLines(ReadWhole(tips));
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (lines[i - 1] == "Halvoren (Run in approx. 3 Secs)" && lines[i] == "Halvoren (Run in approx. 2 Secs)") return true;
    }
    return false;
  }, 30s)) << ReadWhole(tips);

  // A file dropped into the source reaches the target at the next minute.
  Tree.AddFile("Inbox/dropped.txt", "dropped\n");
  ASSERT_TRUE(WaitFor([&] { return Tree.Exists("Outbox/Inbox/dropped.txt"); }, 30s)) << ProgramErr();
  EXPECT_EQ(Tree.Read("Outbox/Inbox/dropped.txt"), "dropped\n");

  // The icon's menu opens over it: one more window of the program shows.
  const auto openMenu = [&] {
    const std::vector<std::string> before = ProgramWindows();
    Xdo({"mousemove", "--window", icon, "11", "11", "click", "3"});
    return WaitFor([&] { return NewWindowSince(before); }, 10s);
  };
  // "Show", the first item, brings the window back after the password.
  ASSERT_TRUE(openMenu()) << ProgramErr();
  Xdo({"key", "--delay", "100", "Down", "Return"});
  // Keys typed while a loaded machine is still mapping the prompt can be lost: while the prompt
  // stays, its field is cleared and the password typed again.
  bool shownAgain = false;
  for (int attempt = 0; attempt < 3 && !shownAgain; ++attempt) {
    ASSERT_FALSE(FocusWindow("Password Dialog").empty()) << ProgramErr();
    Xdo({"key", "--delay", "50", "ctrl+a", "BackSpace"});
    Xdo({"type", "--delay", "20", "secret"});
    Xdo({"key", "Return"});
    shownAgain = WaitFor([&] { return Visible(kMainTitle); }, 10s);
    if (!Visible("Password Dialog")) break;
  }
  ASSERT_TRUE(shownAgain || WaitFor([&] { return Visible(kMainTitle); }, 20s)) << WindowNames() << ProgramErr();
  // Back from its parked place, on the screen.
  const std::string shown = FocusWindow(kMainTitle);
  const std::vector<std::string> geometry = SplitLines(Xdo({"getwindowgeometry", "--shell", shown}));
  const auto x = std::find_if(geometry.begin(), geometry.end(), [](const std::string& line) { return line.rfind("X=", 0) == 0; });
  ASSERT_NE(x, geometry.end());
  EXPECT_LT(std::stoi(x->substr(2)), 1280);

  // Exit from the icon's menu: the password first, a wrong one keeps the prompt and the program.
  ASSERT_TRUE(openMenu()) << ProgramErr();
  // "Exit" is the menu's last item.
  Xdo({"key", "--delay", "100", "Up", "Return"});
  ASSERT_FALSE(FocusWindow("Password Dialog").empty()) << ProgramErr();
  Xdo({"type", "--delay", "20", "wrong"});
  Xdo({"key", "Return"});
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(Visible("Password Dialog"));
  ASSERT_FALSE(FocusWindow("Password Dialog").empty());
  Xdo({"type", "--delay", "20", "secret"});
  Xdo({"key", "Return"});
  EXPECT_EQ(program_.Wait(30s), 0) << ProgramErr();
}

}  // namespace
}  // namespace halvoren
