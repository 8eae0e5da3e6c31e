#include "reporting/log_writer.h"

#include <chrono>

#include <cerrno>
#include <utility>

#include "platform/locale_format.h"
#include "reporting/escaped_text.h"
#include "reporting/text_layout.h"

namespace halvoren::reporting {

namespace {

constexpr const char* kSyncLogFallback = "Halvoren.Log";
constexpr const char* kPreSyncFallback = "PreSync.Log";
constexpr const char* kErrorLogName = "HVError.LOG";
constexpr std::size_t kSyncRuleWidth = 49;
constexpr std::size_t kPreSyncRuleWidth = 55;

// Whether a relative name holds a ".." part.
bool LeavesFolder(const std::string& name) {
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

LogWriter::LogWriter(platform::FileSystem& fs, std::string logFolder, LogOptions& options)
    : fs_(fs), logFolder_(std::move(logFolder)), options_(options) {}

LogWriter::~LogWriter() { CloseHandle(); }

std::string LogWriter::SyncLogPath() const { return logFolder_ + options_.LogFileName; }

std::string LogWriter::PreSyncReportPath() const { return logFolder_ + options_.PreReportFileName; }

std::string LogWriter::ErrorLogPath() const { return logFolder_ + kErrorLogName; }

void LogWriter::WriteLogLine(const std::string& text, LogKind kind, bool runStopped,
                             const FileLineColumns& columns) {
  WriteLogLine(text, static_cast<int>(kind), runStopped, columns);
}

void LogWriter::WriteLogLine(const std::string& rawText, int kind, bool runStopped, const FileLineColumns& columns) {
  // A log never fails its caller: even an allocation failure only loses the line.
  try {
    // Every text is one line: a name holding a line feed must not write a second one.
    const std::string text = EscapeControls(rawText);
    if (!options_.UseLogFileCheck && kind != static_cast<int>(LogKind::AppErrorLine)) return;
    switch (static_cast<LogKind>(kind)) {
      case LogKind::OpenSyncLog:
        options_.LogFileName = FixLogName(options_.LogFileName, kSyncLogFallback);
        Open(SyncLogPath(), options_.ReportLogOverwrite);
        WriteRaw(" ");
        WriteRaw(std::string(kSyncRuleWidth, '='));
        WriteRaw("Synchronization Started: " + platform::TimeStampNow());
        break;
      case LogKind::OpenPreSyncReport:
        options_.PreReportFileName = FixLogName(options_.PreReportFileName, kPreSyncFallback);
        Open(PreSyncReportPath(), options_.ReportPreLogOverwrite);
        WriteRaw(" ");
        WriteRaw(std::string(kPreSyncRuleWidth, '='));
        WriteRaw("Pre-Synchronization Report Started: " + platform::TimeStampNow());
        break;
      case LogKind::CloseSyncLog:
      case LogKind::ClosePreSyncReport: {
        if (logOpen_ <= 0) break;
        const bool preSync = static_cast<LogKind>(kind) == LogKind::ClosePreSyncReport;
        const std::string subject = preSync ? "Pre-Synchronization Report " : "Synchronization ";
        WriteRaw(subject + (runStopped ? "Stopped: " : "Completed: ") + platform::TimeStampNow());
        WriteRaw(std::string(preSync ? kPreSyncRuleWidth : kSyncRuleWidth, '='));
        WriteRaw(" ");
        CloseHandle();
        logOpen_ = 0;
        break;
      }
      case LogKind::AddedFileLine:
        if (options_.ReportAddedFilesCheck && logOpen_ > 0) WriteRaw(FormatFileLine(text, options_, columns));
        break;
      case LogKind::UpdatedFileLine:
        if (options_.ReportUpdateFilesCheck && logOpen_ > 0) WriteRaw(FormatFileLine(text, options_, columns));
        break;
      case LogKind::FileErrorLine:
        if (options_.ReportFileErrorsCheck && logOpen_ > 0) WriteRaw(text);
        break;
      case LogKind::FolderLine:
        if (options_.ReportDirectoryCreationCheck && logOpen_ > 0) WriteRaw(text);
        break;
      case LogKind::AppErrorLine:
        if (options_.ReportAppErrorsCheck && logOpen_ > 0) WriteRaw(text);
        AppendErrorLog(text);
        break;
      case LogKind::PlainLine:
      default:
        if (logOpen_ > 0) WriteRaw(text);
        break;
    }
  } catch (...) {
  }
}

void LogWriter::ApplyLogSizeLimit() {
  const std::int64_t limit = options_.MaxLogFileSize;
  if (limit <= 0) return;
  const std::pair<const std::string*, const char*> logs[] = {{&options_.LogFileName, kSyncLogFallback},
                                                              {&options_.PreReportFileName, kPreSyncFallback}};
  for (const auto& [configured, fallback] : logs) {
    // Only the file the log is written to: the configured name with ".Log" forced on it, so a
    // name such as "notes.txt" or the program's own never makes the limit delete that file.
    const std::string name = FixLogName(*configured, fallback);
    // The names come from settings files; one that climbs out of the log folder names no log.
    if (LeavesFolder(name)) continue;
    const std::string path = logFolder_ + name;
    auto entry = fs_.Stat(path, false);
    if (!entry || entry.Value.Kind != platform::EntryKind::File) continue;  // unmeasurable: size 0
    if (entry.Value.Size > limit) (void)fs_.RemoveFile(path);
  }
}

std::string LogWriter::FormatFileLine(const std::string& text, const LogOptions& options,
                                      const FileLineColumns& columns) {
  std::string line = PadRight(text, 15) + '\t';
  if (options.ReportFileSizeCheck) line += '\t' + PadLeft(columns.Size, 9);
  if (options.ReportFileDateCheck) line += '\t' + PadLeft(columns.Date, 9);
  if (options.ReportFileTimeCheck) line += '\t' + PadLeft(columns.Time, 12);
  return line;
}

std::string LogWriter::FixLogName(const std::string& name, const std::string& fallback) {
  if (name.empty()) return fallback;
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? name.substr(0, dot) : name) + ".Log";
}

void LogWriter::Open(const std::string& path, bool overwrite) {
  if (logOpen_ > 0) CloseHandle();
  writeError_ = 0;
  writeErrorPath_.clear();
  auto opened = fs_.OpenWrite(path, !overwrite);
  handle_ = opened ? opened.Value : platform::kNoHandle;
  openPath_ = path;
  if (!opened) NoteFailure(opened.Error, path);
  // Set even when the open failed: the run's lines are then dropped one by one until the close.
  logOpen_ = 1;
}

void LogWriter::WriteRaw(const std::string& line) {
  if (handle_ == platform::kNoHandle) return;
  if (holds_ > 0) {
    // Lines of a folder's transfers go out in blocks: a crash may lose the block being
    // gathered (at most a second's or kBlockBytes' worth), never a file the run copied.
    if (block_.empty()) blockStarted_ = std::chrono::steady_clock::now();
    block_ += line;
    block_ += "\r\n";
    if (block_.size() >= kBlockBytes || std::chrono::steady_clock::now() - blockStarted_ >= kBlockAge) Flush();
    return;
  }
  // Without a hold, one write per line: a line written is in the file, whatever happens to the
  // process afterwards.
  const std::string bytes = line + "\r\n";
  const platform::IoStatus written = fs_.Write(handle_, bytes.data(), bytes.size());
  if (!written) NoteFailure(written.Error, openPath_);
}

void LogWriter::Hold() { ++holds_; }

void LogWriter::Release() {
  if (holds_ > 0 && --holds_ == 0) Flush();
}

void LogWriter::Flush() {
  if (block_.empty()) return;
  if (handle_ != platform::kNoHandle) {
    const platform::IoStatus written = fs_.Write(handle_, block_.data(), block_.size());
    if (!written) NoteFailure(written.Error, openPath_);
  }
  block_.clear();
}

void LogWriter::NoteFailure(int error, const std::string& path) {
  if (writeError_ != 0) return;
  writeError_ = error != 0 ? error : EIO;
  writeErrorPath_ = path;
}

void LogWriter::CloseHandle() {
  Flush();
  if (handle_ == platform::kNoHandle) return;
  (void)fs_.Close(handle_);
  handle_ = platform::kNoHandle;
}

void LogWriter::AppendErrorLog(const std::string& text) {
  auto opened = fs_.OpenWrite(ErrorLogPath(), true);
  if (!opened) {
    NoteFailure(opened.Error, ErrorLogPath());
    return;
  }
  // One write per entry: appends of two processes reporting at once do not interleave.
  const std::string entry = "Error Reported: " + platform::TimeStampNow() + "\r\n" + text + "\r\n\r\n";
  const platform::IoStatus written = fs_.Write(opened.Value, entry.data(), entry.size());
  if (!written) NoteFailure(written.Error, ErrorLogPath());
  (void)fs_.Close(opened.Value);
}

}  // namespace halvoren::reporting
