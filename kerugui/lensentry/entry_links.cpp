#include "lensentry/entry_links.h"

lens_entry_links& entry_links() {
  static lens_entry_links links;
  return links;
}
