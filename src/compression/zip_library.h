// libzip, loaded at the first archive a run opens. A run without archives (nearly every
// unattended one) then never maps it, nor the compression and crypto libraries it brings.
#pragma once

#include <zip.h>

#include <string>

namespace halvoren::compression {

#define HALVOREN_ZIP_FUNCTIONS(X) \
  X(zip_close) \
  X(zip_delete) \
  X(zip_discard) \
  X(zip_encryption_method_supported) \
  X(zip_error_code_system) \
  X(zip_error_code_zip) \
  X(zip_error_fini) \
  X(zip_error_init) \
  X(zip_error_set) \
  X(zip_error_strerror) \
  X(zip_error_system_type) \
  X(zip_error_to_data) \
  X(zip_fclose) \
  X(zip_file_add) \
  X(zip_file_extra_field_delete_by_id) \
  X(zip_file_extra_field_get_by_id) \
  X(zip_file_extra_field_set) \
  X(zip_file_get_error) \
  X(zip_file_get_external_attributes) \
  X(zip_file_replace) \
  X(zip_file_set_encryption) \
  X(zip_file_set_external_attributes) \
  X(zip_file_set_mtime) \
  X(zip_fopen_index) \
  X(zip_fread) \
  X(zip_get_error) \
  X(zip_get_num_entries) \
  X(zip_open_from_source) \
  X(zip_register_cancel_callback_with_state) \
  X(zip_set_default_password) \
  X(zip_set_file_compression) \
  X(zip_source_free) \
  X(zip_source_function) \
  X(zip_source_function_create) \
  X(zip_source_make_command_bitmap) \
  X(zip_source_seek_compute_offset) \
  X(zip_stat_index) \
  X(zip_stat_init)

struct ZipLibrary {
#define HALVOREN_ZIP_MEMBER(name) decltype(&::name) name = nullptr;
  HALVOREN_ZIP_FUNCTIONS(HALVOREN_ZIP_MEMBER)
#undef HALVOREN_ZIP_MEMBER
};

// The library with every function bound; null, with `error` set, when it cannot be loaded. Loaded
// once; safe to call from several threads.
[[nodiscard]] const ZipLibrary* LoadZipLibrary(std::string& error);

}  // namespace halvoren::compression
