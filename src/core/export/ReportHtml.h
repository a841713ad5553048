#pragma once

#include "export/CommissioningReport.h"

#include <string>

namespace korvan {

// The report as one self-contained HTML page (its style inline, nothing fetched), laid out to
// print on A4 and on Letter alike: the page size is left to the printer, tables take the
// page's width, their header rows repeat on every page and no row is split.
[[nodiscard]] std::string commissioningReportHtml(const CommissioningReport& report);

} // namespace korvan
