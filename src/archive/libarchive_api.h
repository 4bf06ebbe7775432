// The functions of libarchive the archive words use, looked up when the
// first of them runs (the program does not link libarchive: linked, it maps
// libxml2 and ICU and slows every start).
#pragma once
#include <archive.h>
#include <archive_entry.h>

#include <string>

#include "core/word_api.h"
#include "platform/shared_library.h"

namespace moruka {

// The shared-object name given to the library open; a system with no library under this name
// leaves LibarchiveFor returning null with a reason.
inline constexpr const char* kLibarchiveSoname = "libarchive.so.13";

// One list drives three expansions: the name table handed to the library open, the pointer members
// of Libarchive and the filling in LibarchiveFor, all in the same order. Adding a function here
// adds it to all three. Each name must be declared by archive.h or archive_entry.h, since the
// member's type is taken from that declaration.
#define MORUKA_LIBARCHIVE_FUNCTIONS(X)       \
  X(archive_error_string)                    \
  X(archive_filter_bytes)                    \
  X(archive_read_new)                        \
  X(archive_read_free)                       \
  X(archive_read_support_filter_all)         \
  X(archive_read_support_format_7zip)        \
  X(archive_read_support_format_ar)          \
  X(archive_read_support_format_cab)         \
  X(archive_read_support_format_cpio)        \
  X(archive_read_support_format_empty)       \
  X(archive_read_support_format_iso9660)     \
  X(archive_read_support_format_lha)         \
  X(archive_read_support_format_rar)         \
  X(archive_read_support_format_rar5)        \
  X(archive_read_support_format_tar)         \
  X(archive_read_support_format_xar)         \
  X(archive_read_support_format_zip)         \
  X(archive_read_support_format_warc)        \
  X(archive_read_support_format_raw)         \
  X(archive_read_set_options)                \
  X(archive_read_open_fd)                    \
  X(archive_read_next_header)                \
  X(archive_read_data_block)                 \
  X(archive_format)                          \
  X(archive_entry_pathname)                  \
  X(archive_entry_symlink)                   \
  X(archive_entry_hardlink)                  \
  X(archive_entry_filetype)                  \
  X(archive_entry_mode)                      \
  X(archive_entry_size)                      \
  X(archive_entry_size_is_set)               \
  X(archive_entry_mtime)                     \
  X(archive_entry_mtime_is_set)              \
  X(archive_entry_new)                       \
  X(archive_entry_free)                      \
  X(archive_entry_clear)                     \
  X(archive_entry_copy_pathname)             \
  X(archive_entry_set_size)                  \
  X(archive_entry_set_filetype)              \
  X(archive_entry_set_perm)                  \
  X(archive_entry_set_mtime)                 \
  X(archive_write_new)                       \
  X(archive_write_free)                      \
  X(archive_write_set_format_zip)            \
  X(archive_write_set_format_7zip)           \
  X(archive_write_set_format_pax_restricted) \
  X(archive_write_set_format_cpio_newc)      \
  X(archive_write_set_format_ar_svr4)        \
  X(archive_write_set_format_raw)            \
  X(archive_write_add_filter_gzip)           \
  X(archive_write_add_filter_compress)       \
  X(archive_write_add_filter_bzip2)          \
  X(archive_write_set_options)               \
  X(archive_write_set_bytes_in_last_block)   \
  X(archive_write_open_fd)                   \
  X(archive_write_header)                    \
  X(archive_write_data)                      \
  X(archive_write_close)

// One function pointer per listed function, each named exactly like the library function, so a
// call such as L.archive_read_new() reads like the direct call. The run's state value-initializes
// it, so every pointer starts null; the table is usable only when LibarchiveFor returns it.
struct Libarchive {
// decltype(&::f) takes the pointer type from the header's own prototype, so each call through a
// member gets the same argument and return type checks as a direct call, and a changed prototype
// fails at compile time.
#define MORUKA_MEMBER(f) decltype(&::f) f;
  MORUKA_LIBARCHIVE_FUNCTIONS(MORUKA_MEMBER)
#undef MORUKA_MEMBER
};

// The run's libarchive, opened at the first archive word. Null with
// `reason` when the library or one of its functions is missing.
const Libarchive* LibarchiveFor(Interp& in, std::string& reason);

}  // namespace moruka
