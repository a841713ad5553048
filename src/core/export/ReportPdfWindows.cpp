#include "export/ReportPdf.h"

namespace korvan {

// The Windows build of the command line has no cairo and Pango: it writes the HTML report,
// which prints to PDF from any browser.
std::string writeCommissioningReportPdf(const CommissioningReport&, const std::string&) {
    return "this build writes the report as HTML only (-o REPORT.html); print it to PDF from a browser";
}

void releasePdfFonts() {}

} // namespace korvan
