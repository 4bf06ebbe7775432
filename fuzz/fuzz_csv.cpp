// The CSV engine: parsing never fails, and writing is stable: what we write
// reads back to the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  moruka::TCsvDb db;
  db.LoadCsv(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string once = db.ToCsv();
  moruka::TCsvDb again;
  again.LoadCsv(once);
  if (again.ToCsv() != once) std::abort();
  db.LoadTabText(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)db.ToTabText();
  return 0;
}
