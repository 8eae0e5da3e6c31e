// The archive layer as the engine's archive side: the folder pass, the run start and the report
// deletion reach the zip component through it.
#pragma once

#include "compression/compressed_sync.h"
#include "engine/archive_side.h"

namespace halvoren::compression {

// Works through `zip`; the context and the component must outlive the side's registration in
// the context (engine::Registration over SyncContext::Archive).
class ZipArchiveSide final : public engine::ArchiveSide {
 public:
  ZipArchiveSide(engine::SyncContext& context, ZipComponent& zip) : context_(context), zip_(zip) {}

  void ClearFileList() override;
  void ListArchiveSide(engine::Side side) override;
  bool ListingFailed() const override { return zip_.ListFailed; }
  void ViewsOff() override;
  void PrepareFolder(engine::Side side) override;
  // The file goes into the archive in the folder's one operation; a name the archive cannot take
  // beside the others is refused now, so that it is never counted as added.
  int AddFile(const std::string& path, const std::string& text) override;
  // Members are extracted one by one as they are chosen, so that each counts only once written.
  int ExtractFile(const std::string& member, const std::string& text) override;
  int ProcessFolder(engine::Side archiveSide) override;
  std::optional<std::vector<std::string>> StoredFiles() override { return zip_.LastStored; }
  std::string FolderArchive(const std::string& folder) override;
  int DeleteMembers(const std::string& archive, const std::vector<std::string>& names) override;
  void Abort() override { zip_.Abort(); }

 private:
  engine::SyncContext& context_;
  ZipComponent& zip_;
};

}  // namespace halvoren::compression
