// The database table file: any bytes end in a table or a refusal; a table read is written
// back and its text read again.
#include "fuzz_files.h"
#include "textout/database/cdb_table.h"
#include "textout/textout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A plain text file is imported with the delimiter ',' and its first line as headings.
  cdb_ask.prompt_int = [](int descriptor, int& answer) {
    answer = descriptor == 105 ? ',' : 1;
    return 0;
  };
  const std::string path = fuzz_write("table.cdb", data, size);
  cdb_table table;
  if (cdb_read_table(path, table) == 0) {
    cdb_table again;
    cdb_read_table(fuzz_write("again.cdb", cdb_file_text(table)), again);
  }
  cdb_reset();
  return 0;
}
