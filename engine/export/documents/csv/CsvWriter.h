#pragma once

#include <memory>

#include "engine/export/documents/DocumentWriter.h"

namespace sw::exporter {

// The CSV table ("CSV", code 3): a header line and one quoted record per message with the
// author's id and name, the date, the text, the attachments and the reactions. Cells are kept
// exact; with ExportContext::csvForSpreadsheets a cell that a spreadsheet would evaluate (one
// starting with =, +, -, @, a tab or a carriage return) is written with a leading ' instead.
std::unique_ptr<DocumentWriter> createCsvWriter();

}  // namespace sw::exporter
