// The single writer of the three logs: the sync log, the pre-sync report and the error log, all
// in the program folder. It never reports a failure to its caller.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace halvoren::reporting {

enum class LogKind : int {
  OpenSyncLog = 1,
  CloseSyncLog = 2,
  AddedFileLine = 3,
  UpdatedFileLine = 4,
  FileErrorLine = 5,
  PlainLine = 6,
  OpenPreSyncReport = 7,
  ClosePreSyncReport = 8,
  FolderLine = 9,
  AppErrorLine = 10,
};

// The log options, named after the controls that show them.
struct LogOptions {
  bool UseLogFileCheck = true;
  std::string LogFileName = "Halvoren.Log";
  std::string PreReportFileName = "PreSync.Log";
  bool ReportLogOverwrite = false;
  bool ReportPreLogOverwrite = false;
  bool ReportAddedFilesCheck = true;
  bool ReportUpdateFilesCheck = true;
  bool ReportFileErrorsCheck = true;
  bool ReportAppErrorsCheck = true;
  bool ReportDirectoryCreationCheck = true;
  bool ReportEmptyFoldersCheck = true;
  bool ReportFileSizeCheck = true;
  bool ReportFileDateCheck = true;
  bool ReportFileTimeCheck = true;
  std::int64_t MaxLogFileSize = 32000;
};

// The size, date and time texts of the file being transferred (the current work-list row).
struct FileLineColumns {
  std::string Size;
  std::string Date;
  std::string Time;
};

class LogWriter {
 public:
  // `logFolder` ends with '/'. `options` is read at every call, so changes between calls count.
  LogWriter(platform::FileSystem& fs, std::string logFolder, LogOptions& options);
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // `runStopped` decides the closing line of kinds 2 and 8; `columns` feeds kinds 3 and 4. The
  // text is written with its control characters escaped (EscapeControls): one call, one line.
  void WriteLogLine(const std::string& text, LogKind kind, bool runStopped = false,
                    const FileLineColumns& columns = {});
  void WriteLogLine(const std::string& text, int kind, bool runStopped = false,
                    const FileLineColumns& columns = {});

  // The log size limit applied at configuration load: a log longer than MaxLogFileSize is
  // deleted; a limit of 0 or less leaves every log alone. A log is the file an open writes to
  // (FixLogName of the configured name), never a file named only by the configuration.
  void ApplyLogSizeLimit();

  // While held (holds nest), lines are gathered and written in blocks instead of one write
  // each; the last Release, a close and Flush write what was gathered. LogHold holds for a scope.
  void Hold();
  void Release();
  void Flush();

  [[nodiscard]] int LogOpen() const { return logOpen_; }
  // The first failure to open or write a log since the last sync log or pre-sync report was
  // opened: the errno (0 when none) and the file. Callers are never told otherwise.
  [[nodiscard]] int WriteError() const { return writeError_; }
  [[nodiscard]] const std::string& WriteErrorPath() const { return writeErrorPath_; }
  [[nodiscard]] const std::string& LogFolder() const { return logFolder_; }
  [[nodiscard]] std::string SyncLogPath() const;
  [[nodiscard]] std::string PreSyncReportPath() const;
  [[nodiscard]] std::string ErrorLogPath() const;

  // The file line of kinds 3 and 4: text padded to 15, a TAB, then the enabled columns.
  [[nodiscard]] static std::string FormatFileLine(const std::string& text, const LogOptions& options,
                                                  const FileLineColumns& columns);
  // The name fix of an open: empty gives `fallback`, any extension becomes ".Log".
  [[nodiscard]] static std::string FixLogName(const std::string& name, const std::string& fallback);

 private:
  void Open(const std::string& path, bool overwrite);
  void WriteRaw(const std::string& line);
  void CloseHandle();
  void AppendErrorLog(const std::string& text);

  platform::FileSystem& fs_;
  std::string logFolder_;
  LogOptions& options_;
  platform::FileHandle handle_ = platform::kNoHandle;
  int logOpen_ = 0;
  std::string openPath_;
  int writeError_ = 0;
  std::string writeErrorPath_;

  void NoteFailure(int error, const std::string& path);

  static constexpr std::size_t kBlockBytes = 32 * 1024;
  static constexpr std::chrono::seconds kBlockAge{1};
  int holds_ = 0;
  std::string block_;
  std::chrono::steady_clock::time_point blockStarted_{};
};

class LogHold {
 public:
  explicit LogHold(LogWriter& log) : log_(log) { log_.Hold(); }
  ~LogHold() { log_.Release(); }
  LogHold(const LogHold&) = delete;
  LogHold& operator=(const LogHold&) = delete;

 private:
  LogWriter& log_;
};

}  // namespace halvoren::reporting
