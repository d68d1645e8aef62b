// Documents read from files or standard input and written back, with the
// messages that say what went wrong.
#ifndef TAMSEL_TOOLS_TAMSEL_DOCUMENTS_H
#define TAMSEL_TOOLS_TAMSEL_DOCUMENTS_H

#include <string>

#include "src/document/Document.h"
#include "tools/tamsel/Arguments.h"
#include "tools/tamsel/FileLock.h"

bool IsStandardInput(const Argument& source);
// The name messages give a source: "<stdin>" for "-".
std::string SourceName(const Argument& source);

enum class IfMissing { Fail, StartEmpty };

// Fills the document from the file, or from standard input for "-". On
// failure reports why (a refused line as FILE:LINE: reason) and gives false.
bool ReadDocument(const Argument& source, IfMissing ifMissing, CTamsel* document);
// Takes the lock on changes to the file, for a command that reads, changes
// and saves it; on failure reports why and gives false.
bool LockForChange(const Argument& file, ChangeLock* lock);
// Saves the document to the file in one step, as ConfigSaveIni does; on
// failure reports why and gives false, the file as it was. A saved file whose
// folder failed to sync is reported as a warning.
bool SaveDocument(CTamsel* document, const Argument& file);
// Writes the bytes a save would write to standard output.
void WriteDocumentToOutput(const CTamsel& document);

#endif
