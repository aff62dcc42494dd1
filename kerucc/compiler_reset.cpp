#include "compiler_reset.h"

#include "CpArgValues.h"
#include "cpioutil.h"
#include "definition_parser.h"
#include "lexer.h"
#include "message_table.h"
#include "record_store.h"
#include "source_stack.h"

void ResetMessageCompiler() {
  ResetArgValues();
  CPreset_sources();
  CPreset_lexer();
  DBTreset();
  reset_message_table();
  reset_definition_parser();
  CPreset_ioutil();
}
