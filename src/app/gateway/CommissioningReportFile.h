#pragma once

#include "app/LoopCheck.h"

#include <QString>
#include <vector>

namespace korvan::gui {

class Session;

// File / "Commissioning Report…": the report of the open project, from what this run of the
// program knows (the gateway it reached, the last loop check), written as an HTML page or, for
// a name ending in .pdf, as A4 pages through Qt's PDF writer. Answers an empty text, else why
// it could not be written.
[[nodiscard]] QString writeCommissioningReportFile(Session& session,
                                                   const std::vector<LoopCheckRow>* loopCheck,
                                                   const QString& path);

} // namespace korvan::gui
