#pragma once

#include "export/CommissioningReport.h"

#include <string>

namespace korvan {

// Writes the report as a PDF of A4 pages at the path with cairo and Pango (text laid out and
// wrapped by Pango, fonts embedded by cairo): a table's header row repeats on every page it
// runs onto, and each page is numbered. Answers an empty text, else the reason.
[[nodiscard]] std::string writeCommissioningReportPdf(const CommissioningReport& report,
                                                      const std::string& path);

// Frees the font caches Pango, cairo and fontconfig keep for the process, so that a leak check
// sees none left: for the end of a program that drew a PDF, never for one that goes on drawing
// text (the desktop program's toolkit shares fontconfig).
void releasePdfFonts();

} // namespace korvan
